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
// Owns ResolveParameters, EvalDepth, AxesOn and VaryLineStyle.
// Errors: once ErrorText is set every Evaluate returns an empty result at
// once, operators drop their remaining operands and the partial results are
// freed, so the whole entry unwinds to the entry runner.
#pragma once

#include "platform/Keyboard.h"
#include "value/ValueRecord.h"

struct Cell;

extern bool ResolveParameters;  // parameter references are looked up on the VariableStack
extern int EvalDepth;       // nesting depth of Evaluate; 0 between entries (the trace prints it)
extern bool AxesOn;         // the next graphics screen draws axes; true at start
extern bool VaryLineStyle;  // line style or colour changes between curves; true at start

// Evaluates one code cell (its successors are not looked at) into `result`.
void Evaluate(bool& owned, bool valuesOnly, bool final, Cell* code, Cell*& result);
// Carries out one operator cell; only Evaluate calls it. `result` is a new
// chain (or null for commands and statements without a value).
void ExecuteOperator(bool valuesOnly, bool final, Cell* node, Cell*& result);
// A fresh result of `code` (copy mode), with `final` as Evaluate takes it;
// the caller owns it and frees it with FreeCells. Empty after an error.
Cell* EvaluateCopy(Cell* code, bool final = true);
// For the modules: the Value of `code` evaluated in share mode with final
// true; UNDEFINED after an error or when the result is not a constant. A
// String comes as a copy with its own text block, a BigNumber as a copy
// with its own digits (`keepBig`) or converted to a float as FLOAT does;
// the caller releases v with ReleaseValue.
void EvaluateToValue(bool keepBig, bool valuesOnly, Cell* code, Value& v);
// DISPLAY: shows the first operand's value in a message box and leaves the
// notice "Value displayed".
void DisplayValue(Cell* node);

// The plain-number path on its own, for the runners of lines: the value of
// `code` (any cell kind) when it and everything under it are plain numbers
// and nothing stands in the way (no trace, no key waiting, room to spare),
// with `steps` the evaluation steps the general path would take for it
// (its polls, not yet counted: the caller counts them with CountPolls once
// it has decided to take the value). False, with nothing changed, otherwise.
// A plain number holds nothing but its kind and its two parts.
struct PlainNumber {
  ValueKind kind;
  Real6 re, im;
};
// The kinds a plain number has: they hold no heap, and the operators the
// plain path takes map them to themselves.
inline bool IsPlainNumberKind(ValueKind k) {
  constexpr unsigned Kinds =
      1u << unsigned(ValueKind::Real) | 1u << unsigned(ValueKind::Complex) |
      1u << unsigned(ValueKind::HexInteger) | 1u << unsigned(ValueKind::BinInteger) |
      1u << unsigned(ValueKind::Boolean) | 1u << unsigned(ValueKind::Undefined);
  return k == ValueKind::Real || (unsigned(k) < 32 && (Kinds >> unsigned(k) & 1u) != 0);
}
bool PlainNumberOf(const Cell* code, PlainNumber& n, long& steps);

// A runner of many plain steps in a row (the lines of a routine) makes the
// checks that open the plain path once, and again only after something
// they depend on may have moved: a step of the general path, a step that
// took heap (the runner says so by clearing `open`). Between those only a
// key can arrive, and that is looked at for every step.
struct PlainRun {
  bool open = false;  // the checks held at the last look and nothing has moved since
};
// The checks that open the plain path, made whole: no trace, no key
// waiting, stack and heap to spare, no error pending.
bool PlainPathOpen();
// True when the plain path may be taken for the next step of the run.
inline bool PlainRunOpen(PlainRun& run) {
  if (run.open && !KeyPressed())
    return true;
  run.open = PlainPathOpen();
  return run.open;
}
// PlainNumberOf for a step of a run that PlainRunOpen has just found open.
bool PlainNumberInRun(const Cell* code, PlainNumber& n, long& steps);
// A routine line's formula in compact form, for the runner that meets the
// same line again and again: made once from the code (constants as plain
// numbers, operators by their class, the steps the general path counts for
// it fixed), its variables resolved to their records once and trusted
// while no lookup can find another record (NameChanges stands still). Only
// formulas of constants, names without arguments and the operators the
// plain path takes (AND and OR aside, whose steps depend on their values)
// have one. The runner owns each form it makes and frees it.
struct PlainForm;
PlainForm* NewPlainForm(const Cell* code);  // null: the formula has no compact form
void FreePlainForm(PlainForm* form);
// PlainFormValue (interp/PlainForm.h): the form's value as PlainNumberInRun
// would give it, for a step of a run that PlainRunOpen has just found open:
// 1 with `n` and `steps` (not yet counted); 0 when the value is no plain
// number this time (the general path evaluates it); -1 when the form cannot
// tell (the caller walks the code with PlainNumberInRun).

// The plain path runs a call of a FUNCTION of the subroutine window whose
// arguments are plain numbers (inside a run of routines). A call it ran
// and whose value it could not use is noted, with the line's routine
// depth, until the general path takes its value in place of calling again.
// A caller that took the value PlainNumberOf gave forgets the calls noted
// for it; the runner forgets those of a line once the line is done.
// `depth` is the routine depth of the line (ProcedureDepth()).
extern int NotedCallsDepth;  // the depth of the newest call noted; 0 when none is
void ForgetCallsTakenNoted();
void ForgetCallsOfLineNoted(int depth);
inline void ForgetCallsTaken(int depth) {
  if (NotedCallsDepth >= depth)
    ForgetCallsTakenNoted();
}
inline void ForgetCallsOfLine(int depth) {
  if (NotedCallsDepth >= depth)
    ForgetCallsOfLineNoted(depth);
}
