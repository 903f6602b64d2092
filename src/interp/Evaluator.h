// Evaluator: turns compiled code (trees of cells) into results by a plain
// recursive walk: Evaluate looks at the kind of one code cell, and
// ExecuteOperator carries out one operator cell by its operator number,
// calling the arithmetic of the value layer, the module handlers, the
// simplifier for operands that are not plain values, or code of its own for
// lists, short-circuit logic, constants and settings.
//
// Ownership flag `owned` of Evaluate: on entry true means the caller accepts
// a result shared with the code or a variable's value (share mode), false
// that it wants a fresh result (copy mode; one read-only false serves all
// such callers). On return false means shared: the caller must neither
// change nor free it; true means the caller owns it and frees it with
// FreeCells. Evaluate only ever clears the flag. A shared result may still
// be linked to its successors in the code; callers read it as one cell.
//
// Switches handed on unchanged to every nested evaluation: `valuesOnly`
// (names, lists, index selections and matrices give a fresh UNDEFINED
// without being looked at; only the modules ask for it) and `final` (false
// while a definition that begins with EVAL is simplified: RANDOM is kept as
// a formula and procedure calls as names).
//
// Owns ResolveParameters, EvalDepth and the seam PlainPath through which
// it reaches the engine for plain numbers (below); fills the simplifier's
// seam (Simplifier.h) when the program starts.
// Errors: once ErrorText is set every Evaluate returns an empty result at
// once, operators drop their remaining operands and the partial results are
// freed, so the whole entry unwinds to the entry runner.
#pragma once

#include "platform/Keyboard.h"
#include "value/ValueRecord.h"

struct Cell;

extern bool ResolveParameters;  // parameter references are looked up on the VariableStack
extern int EvalDepth;  // nesting depth of Evaluate; 0 between entries (the trace prints it)

// The engine for plain numbers (PlainEngine) stands above the walk and
// hands back to it (ExecuteOperator, EvaluateName) whatever it does not
// take. The walk and its sums (ListString) reach it through this record
// alone, which the engine fills when the program starts (PlainEngine.cpp);
// until then the walk does all the work itself: an operator cell goes to
// ExecuteOperator, a name cell to EvaluateName, the plain path is shut.
struct PlainForm;
struct PlainNumber;
struct PlainRun;
struct PlainPathSeam {
  // The walk's operator and name cells: PlainEngine.h's EvaluateOperatorCell
  // and EvaluateNameCell.
  void (*operatorCell)(bool valuesOnly, bool final, Cell* code, Cell*& result);
  void (*nameCell)(bool& owned, bool final, Cell* code, Cell*& result);
  // The checks that open the plain path (PlainPathOpen).
  bool (*pathOpen)();
  // A term of a sum or product in compact form: made (null where it has
  // none), its value as PlainStepValue gives it without the code, freed.
  PlainForm* (*newForm)(const Cell* code);
  bool (*formValue)(PlainForm* form, PlainRun& run, PlainNumber& n, long& steps);
  void (*freeForm)(PlainForm* form);
};
extern constinit PlainPathSeam PlainPath;

// Code outside the walk evaluates through one of two routines:
// EvaluateCopy, for a result of its own, and EvaluateShared, where reading a
// cell of the code or of a variable in place is enough.
//
// The walk's own step, for the walk and the call machinery (Calls,
// PlainEngine): evaluates one code cell (its successors are not looked at)
// into `result`. `owned` going in: true lets the result be shared (a cell of
// the code or of a variable's value), false asks for a fresh copy. Coming
// out of a shared evaluation: true when the result is fresh after all (the
// caller frees it), false when it is shared. `valuesOnly` refuses names and
// formulas (UNDEFINED for them); `final` is the simplifier's last pass.
void Evaluate(bool& owned, bool valuesOnly, bool final, Cell* code, Cell*& result);
// `code` evaluated where its result may be shared. True when `result` is the
// caller's own (free it with FreeCells), false when it is a cell of the code
// or of a variable's value, to be read and left as it is.
bool EvaluateShared(Cell* code, Cell*& result, bool final = true);
// Carries out one operator cell; only Evaluate calls it. `result` is a new
// chain (or null for commands and statements without a value).
void ExecuteOperator(bool valuesOnly, bool final, Cell* node, Cell*& result);
// A fresh result of `code` (copy mode), with `final` as Evaluate takes it;
// the caller owns it and frees it with FreeCells. Null after an error (any
// partial result is freed). Every module that wants a value of its own
// takes it here.
Cell* EvaluateCopy(Cell* code, bool final = true);
// For the modules: the Value of `code` evaluated in share mode with final
// true; UNDEFINED after an error or when the result is not a constant. A
// String comes as a copy with its own text block, a BigNumber as a copy
// with its own digits (`keepBig`) or converted to a float as FLOAT does;
// the caller releases v with ReleaseValue.
void EvaluateToValue(bool keepBig, bool valuesOnly, Cell* code, Value& v);
// Whether evaluating the chain `c` could change a variable's value: a call
// (a routine's bare name too), a command or any operator that is not pure
// but the constants and switches, or a matrix, anywhere in it. An operand
// shared with a variable is copied before such a chain is evaluated, lest
// it be freed under the operator.
bool MayChangeValues(const Cell* c);
// DISPLAY: shows the first operand's value in a message box and leaves the
// notice "Value displayed".
void DisplayValue(Cell* node);
