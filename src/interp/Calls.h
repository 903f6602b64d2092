// Calls: what a name means at run time, and calls of one-line functions
// with their arguments on the VariableStack.
//
// Owns VariableStack and StackTop. The stack holds 50 evaluated argument
// values, each the head of a chain the stack owns (its own successor link
// cleared). With n arguments pushed, argument 1 is entry StackTop, argument
// n entry StackTop - n + 1; a parameter reference k means entry
// StackTop - k + 1 of the innermost call. Entries up to StackBase
// (interp/RunState.h, reset to 0 by the main loop) belong to an outer
// context: parameter references do not reach them and ReleaseTemporaries
// keeps them. DropNewestVariable, which removes the newest record of the
// store, lives with the store in names/VariableStore.h.
// Errors: "Function F requires 2 variable(s)", "Too many function variables
// stored", "BUG -- Variable Stack Underflow", "BUG--NAME was made into a
// name".
#pragma once

#include <cstdint>

struct Cell;
struct VariableRecord;
struct EditLine;

constexpr int VariableStackSize = 50;  // the argument counts of all calls in progress together

extern Cell* VariableStack[VariableStackSize + 1];  // entries 1..50; entry 0 unused
extern int StackTop;                                // topmost entry in use; 0 when empty

// A name cell: a variable's value (shared when `owned` allows and the value
// is a constant, list or matrix), a function call, a procedure call, or for
// an unknown name the name itself with its arguments evaluated.
void EvaluateName(bool& owned, bool final, Cell* cell, Cell*& result);
// What the calls of names ask of the runner of routine lines (Statement),
// which fills it when the program starts: they reach the runner through
// this alone. The routines are Statement.h's of the same names.
struct RoutineCallSeam {
  uint32_t (*procedureRun)() = nullptr;
  void (*callProcedure)(Cell* call, EditLine* procedure, Cell*& result) = nullptr;
};
extern constinit RoutineCallSeam RoutineCalls;
// The PROCEDURE or FUNCTION a name cell with arguments calls, as EvaluateName
// would find it now, when that is known without a search: no record of the
// name is bound and the name met this procedure before in the same run of
// routines with nothing changed since. Null otherwise (EvaluateName decides).
EditLine* KnownProcedureOf(const Cell* cell);
// Whether the name would be a call of a FUNCTION of the subroutine window
// once EvaluateName has looked it up (no record, no built-in word of that name).
bool NamesAFunction(const Cell* cell);
// Evaluates `arguments` (the call's chain, left as it is), checks their
// number, pushes them, evaluates the body as a copy and pops them.
void CallFunction(bool final, Cell* arguments, VariableRecord* record, Cell*& result);
// Pushes the first n cells of `chain`, which the stack takes over; the rest
// of the chain, or all of it after an error, is freed.
void PushArguments(Cell* chain, int n);
// Pops and frees n entries; refuses to go below StackBase.
void PopArguments(int n);
// Frees every entry above StackBase; StackTop := StackBase.
void ReleaseTemporaries();
// A copy of the argument a parameter reference means, or of the reference
// itself when no running call reaches it (a definition simplified by EVAL).
void ResolveParameter(const Cell* reference, Cell*& result);
