// CompiledRoutine: FUNCTIONs of plain numbers compiled to one instruction
// array and run by one loop. A FUNCTION whose lines are IF, ELSE, ELSE IF,
// END and RETURN on formulas of Real constants, its own parameters, the
// Real-by-Real operators and calls of such FUNCTIONs (itself among them)
// is pure: it reads no variable of the calculator and changes nothing. Its
// instructions work on a stack of Reals, the parameters in the frame's
// slots and the constants in the instruction; a call pushes a frame on an
// array, not on the C++ stack.
//
// Because nothing such a routine does can be seen until its value is
// given, a run that meets anything it does not take (a value that is no
// Real, a result that is not defined, a key waiting, a recursion deeper
// than the general runner may go) gives up having changed nothing (but
// for the Working line's blinking), its polls not yet counted, and the
// caller runs the call through the general runner as ever, which does all
// of it from the start. A run that ends gives the value and the polls the
// general runner counts for the same lines, step for step (the compiler
// counts each line's cells as the walk does).
//
// The runner of routine lines (Statement) is its one caller, through the
// seam below: it hands over a routine's steps when asked (RoutineStepsOf)
// and asks for a call's value (CompiledValueOf). The forms live for one
// outermost call, as the runner's plans do (ForgetCompiledRoutines).
//
// Owns its state in one record (CompiledRoutine.cpp): the routines
// compiled in this run, their instructions, the value stack and the
// frames. Sets no error of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interp/PlainNumber.h"

struct Cell;
struct EditLine;

// A step of a routine's plan as the runner made it, in the runner's terms.
enum class RoutineStepKind : uint8_t {
  If,          // false: to `jump` (an ELSE or the END)
  Else,        // in order: on to `chainEnd` + 1; as a branch: its condition, or none
  EndIf,       // nothing
  Return,      // the line's code is RETURN of one formula
  EndRoutine,  // a FUNCTION ended without a RETURN value
  Other,       // anything else: the routine is not compiled
};

struct RoutineStep {
  RoutineStepKind kind = RoutineStepKind::Other;
  const Cell* code = nullptr;  // the line's code
  size_t jump = 0;
  size_t chainEnd = 0;
  bool plainElse = false;
};

// The seam the runner fills: the steps of `procedure`'s plan, false when
// it has none (its failure is the pending error, which stops the compiler).
using RoutineStepsSource = bool (*)(EditLine* procedure, std::vector<RoutineStep>& steps);

// The value of a call of the FUNCTION `procedure` on `values` (one plain
// cell per parameter; left as they are), made at routine depth `depth`
// (the runner's, this call counted), by its compiled form: true with
// the value and the polls the general runner would count for the call's
// lines, not yet counted but for the `refreshes` of the Working line that
// they made due and the run showed as it went (CountPollsShown counts
// them); false, with nothing changed but such refreshes, when the call
// must be made by the general runner.
bool CompiledValueOf(EditLine* procedure, const Cell* values, int depth, RoutineStepsSource stepsOf,
                     PlainNumber& value, long& polls, long& refreshes);

// CompiledValueOf in two halves, for a caller that makes one call again and
// again on Reals while nothing it depends on moves (the lines, the names,
// the store and heap, the trace, the routine depth: a FOR loop on slots):
// the call prepared once, with `arguments` values, at routine depth
// `depth` (false, and nothing prepared, where CompiledValueOf would give
// up before the run), then each value on its arguments (one Real per
// parameter), as CompiledValueOf gives it.
struct CompiledCall {
  int entry = -1;
  int depth = 0;
};
bool PrepareCompiledCall(EditLine* procedure, int arguments, int depth, RoutineStepsSource stepsOf,
                         CompiledCall& call);
bool CompiledCallValue(const CompiledCall& call, const Real6* arguments, PlainNumber& value,
                       long& polls, long& refreshes);

// The compiled runs that gave their value, since the program started.
long CompiledRuns();

// Forgets every compiled routine (the runner's plans are dropped).
void ForgetCompiledRoutines();

// The deepest recursion a compiled run takes before it leaves the call to
// the general runner (which reports what it reports there).
constexpr int CompiledFramesKept = 1000;
