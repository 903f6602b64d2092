// PlainEngine: the engine for plain numbers. Most of what a program
// computes is numbers from numbers: an operator cell whose operands, down
// to the leaves, are constants, variables and parameters holding a number
// and calls of FUNCTIONs on such. The engine works such a tree out on the
// C++ stack, with no cell for any intermediate value, by the very value
// routines and in the very order of the general walk (Evaluator), which
// stays the one fallback: the same result, the same number of steps (each
// is a poll), nothing else changed. Whatever it meets that it does not
// take (a string, a big number, a list, a formula, an error) makes it give
// up before anything is changed, and the general walk does the work.
//
// The general walk meets it at two points, an operator cell and a name
// cell (below), and its sums at the compact forms of their terms, all
// through the walk's seam PlainPath (Evaluator.h); the compiled terms of
// sums read their leaves through SumLeaves (CompiledSum.h). This part fills
// both when the program starts. The runner of routine lines (Statement),
// above it, calls it by name at the plain values of its steps, their
// compact forms and the calls noted.
//
// Owns its state in one record (PlainEngine.cpp): the hold on operators it
// gave up on, the calls it ran and noted, the binding of a FUNCTION's
// formula to its arguments, the routine last asked for its formula. Sets
// no error of its own: a routine that reports makes it give up.
#pragma once

#include <cstdint>

#include "interp/PlainForm.h"
#include "interp/PlainNumber.h"
#include "platform/Keyboard.h"
#include "value/ValueRecord.h"

struct Cell;

// An operator cell for the general walk: its value by the engine where it
// and everything under it are plain numbers; otherwise ExecuteOperator
// carries it out, with the engine held off for the cells beneath (it found
// that they are not plain this time). `valuesOnly` is the walk's alone.
void EvaluateOperatorCell(bool valuesOnly, bool final, Cell* code, Cell*& result);
// A name cell for the general walk: a call the engine ran and gave up after
// gives the value it gave; any other name goes to EvaluateName, a call
// starting afresh (the hold lifted).
void EvaluateNameCell(bool& owned, bool final, Cell* code, Cell*& result);

// The plain-number path on its own, for the runners of lines: the value of
// `code` (any cell kind) when it and everything under it are plain numbers
// and nothing stands in the way (no trace, no key waiting, room to spare),
// with `steps` the evaluation steps the general path would take for it
// (its polls, not yet counted: the caller counts them with CountPolls once
// it has decided to take the value). False, with nothing changed, otherwise.
bool PlainNumberOf(const Cell* code, PlainNumber& n, long& steps);

// A runner of many plain steps in a row (a PlainRun, PlainNumber.h) makes
// the checks that open the plain path once, and again only after something
// they depend on may have moved.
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
// The compact form of a routine line x[i] = formula: the formula's, with
// the element it writes (x a name, i a constant or a name); null where the
// line has none.
PlainForm* NewPlainElementForm(const Cell* target, const Cell* code);
// The element such a form writes, as IndexedAssign finds it, for a step of
// a run that PlainRunOpen has just found open: true with the variable, the
// element's number and cell (a plain number, which IndexedAssign replaces
// by the value) and the index's `steps` (not yet counted); false where the
// general path must assign (and reports what it finds).
struct VariableRecord;
bool PlainElementTarget(PlainForm* form, VariableRecord*& record, int& i, Cell*& element,
                        long& steps);

// The plain path runs a call of a FUNCTION of the subroutine window whose
// arguments are plain numbers (inside a run of routines). A call it ran
// and whose value it could not use is noted, with the line's routine
// depth, until the general path takes its value in place of calling again.
// A caller that took the value PlainNumberOf gave forgets the calls noted
// for it; the runner forgets those of a line once the line is done.
// `depth` is the routine depth of the line (ProcedureDepth()).
// The elements x[i] of list variables the plain path read, since the
// program started.
long PlainElementsRead();

void ForgetCallsTakenNoted();
void ForgetCallsOfLineNoted(int depth);

// ---- the engine's state: one record, changed by PlainEngine.cpp alone;
// the runner's inline checks below read the depth of the calls noted.

struct EditLine;
struct PlainBinding;  // a FUNCTION's parameters bound to its arguments

// A call the engine ran, kept until its value is taken: by the engine
// again, or by the general walk in place of the call when the engine gave
// up after the call had run. The calls of a line are forgotten when the
// line is done, so the depths never fall from the bottom to the top, and
// the calls of the line being evaluated lie on top.
struct CallRun {
  const Cell* call;
  int depth;     // the routine depth of the line being evaluated
  bool touched;  // made or read by the plain evaluation in progress at that depth
  bool plain;
  PlainNumber value;  // the value when plain
  Cell* cell;         // any other value (owned)
};
constexpr int CallRunsKept = 256;  // a call per level of a recursion such as FIB(n-1) + FIB(n-2)

// The routine asked last whether it returns a formula without calls, in a
// run of routines (whose plans stay as they are while it lasts).
struct PlainForm;
struct FormulaNote {
  const EditLine* procedure = nullptr;
  uint32_t run = 0;
  uint32_t lines = 0;  // LineChanges then
  const Cell* formula = nullptr;
  PlainForm* form = nullptr;  // its compact form over the parameters (owned), or null
  bool formMade = false;      // the form was asked for
};

// What the engine asks of the runner of routine lines (Statement), which
// fills it when the program starts (Statement.cpp): the engine reaches
// the runner through this alone, so the runner calls the engine and the
// engine never calls it back by name. The routines are Statement.h's of
// the same names.
struct VariableRecord;
struct RoutineRunnerSeam {
  int (*procedureDepth)() = nullptr;
  uint32_t (*procedureRun)() = nullptr;
  const Cell* (*returnedFormulaOf)(EditLine* procedure) = nullptr;
  bool (*hiddenByACall)(const VariableRecord* record) = nullptr;
  bool (*takesPlainArguments)(const EditLine* procedure, const Cell* arguments) = nullptr;
  void (*callFunctionOnValues)(EditLine* procedure, Cell* values, bool& plain, PlainNumber& value,
                               Cell*& result) = nullptr;
};

struct PlainEngineState {
  RoutineRunnerSeam runner;
  // Operators the engine gave up on this time whose general evaluation is
  // under way: what lies beneath them is not tried again. A call starts
  // afresh (its lines are not part of the tree held back).
  int held = 0;
  int callsHeld = 0;  // an evaluation that keeps calls as formulas (EVAL) is in progress
  const PlainBinding* binding = nullptr;  // a FUNCTION's formula worked out on its arguments
  CallRun callRuns[CallRunsKept];
  int callRunCount = 0;
  int notedCallsDepth = 0;  // the depth of the newest call noted; 0 when none is
  FormulaNote lastFormula;
  long elementsRead = 0;  // x[i] taken, since the program started (PlainElementsRead)
};
extern constinit PlainEngineState Engine;

inline void ForgetCallsTaken(int depth) {
  if (Engine.notedCallsDepth >= depth)
    ForgetCallsTakenNoted();
}
inline void ForgetCallsOfLine(int depth) {
  if (Engine.notedCallsDepth >= depth)
    ForgetCallsOfLineNoted(depth);
}

// PlainNumberOf for a caller that takes the value at once: the calls the
// engine ran for it are forgotten (ForgetCallsTaken at the line's `depth`).
inline bool PlainValueTaken(const Cell* code, PlainNumber& n, long& steps, int depth) {
  if (!PlainNumberOf(code, n, steps))
    return false;
  ForgetCallsTaken(depth);
  return true;
}

// ---- a compact form's value, inline for the runner of a routine's lines

// The value of a form beyond its common case: the names resolved again,
// values that are not all Reals (PlainFormValue's answers).
int FormValueOfAnyKind(PlainForm* form, PlainNumber& n, long& steps);
// The value of the form's element k (its names resolved at `names`), as
// FormValueOfAnyKind reads the leaf; false where it is no plain number.
bool FormElementValue(const PlainForm& form, int k, PlainNumber& n);

namespace PlainForms {

// The value of a form that is one leaf, a constant, or a variable or an
// element resolved at `names` that holds a plain number (y of l = l | y,
// the value of x[i] = FALSE, IF s[p]); false where FormValueOfAnyKind must
// decide.
[[gnu::always_inline]] inline bool LeafValueOf(const PlainForm& form, PlainNumber& n) {
  FormOperand leaf = form.value;
  if (leaf.source == FormSource::Constant) {
    n = form.constants[leaf.slot];
    return true;
  }
  if (!form.resolved || !form.found || form.names != NameChanges)
    return false;
  if (leaf.source == FormSource::Element)
    return FormElementValue(form, leaf.slot, n);
  if (leaf.source != FormSource::Variable)
    return false;
  const Cell* value = form.records[leaf.slot]->value;
  if (!value || value->kind != CellKind::Constant || !IsPlainNumberKind(value->value.kind))
    return false;
  n = PlainNumber{value->value.kind, value->value.re, value->value.im};
  return true;
}

}  // namespace PlainForms

// PlainFormValue: the form's value as PlainNumberInRun
// would give it, for a step of a run that PlainRunOpen has just found open:
// 1 with `n` and `steps` (not yet counted); 0 when the value is no plain
// number this time (the general path evaluates it); -1 when the form cannot
// tell (the caller walks the code with PlainNumberInRun).
// (No routine line runs while a FUNCTION's formula is worked out with its
// parameters bound, so the common case needs no look at that.)
inline int PlainFormValue(PlainForm* form, PlainNumber& n, long& steps) {
  if (form->fast && form->names == NameChanges) [[likely]] {
    steps = form->steps;
    if (PlainForms::RealFormValueOf<false>(*form, n))
      return 1;
  } else if (form->operatorCount == 0 && PlainForms::LeafValueOf(*form, n)) {
    steps = form->steps;
    return 1;
  }
  return FormValueOfAnyKind(form, n, steps);
}

// The runner's one question to the engine for a step: the plain value of
// its formula `code` (its compact form `form` first, where it has one), for
// a step of the run `run`, which it opens as PlainRunOpen does. True with
// `n` and `steps` (not yet counted); false, with nothing changed, when the
// general walk must evaluate it (or, with `code` null, when the form could
// not tell).
inline bool PlainStepValue(const Cell* code, PlainForm* form, PlainRun& run, PlainNumber& n,
                           long& steps) {
  if (!PlainRunOpen(run))
    return false;
  int known = form ? PlainFormValue(form, n, steps) : -1;
  if (known < 0)
    known = code && PlainNumberInRun(code, n, steps);
  return known == 1;
}
