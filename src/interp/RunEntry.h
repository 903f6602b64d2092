// RunEntry: runs one compiled line by its compile state and keeps the user
// informed while it runs.
//
// An assignment or a plain expression (target ANS) is evaluated and stored,
// a definition stores a function body (simplified once when it begins with
// EVAL), a statement line is evaluated. PollInterrupt, called at every
// evaluation and simplification step, stops a run that is about to exhaust
// the heap or the stack, takes ESC, and on every 40th call makes the word
// "Working" on the message line blink.
//
// Owns ErrorLine, StackBase, FunctionWithoutValue, PollCount, WorkingShown
// and WorkingSuppressed (which only the
// modules set). Sets Interrupted (platform/RunSignals.h) on ESC.
// Errors: "Formula is too complex to evaluate--check for infinite
// recursion", "Computing interrupted--press any key to continue", "BUG --
// Cannot Assign value to ...", and those of the code run and of DefineName.
#pragma once

#include <string>

#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"

struct Cell;
struct EditLine;

// The state of the run in progress that the interpreter sets and the main
// loop reads and resets at the top of every pass.
extern EditLine* ErrorLine;  // failing line of the subroutine window, or null
extern int StackBase;        // VariableStack entries above it are released
// The first FUNCTION of a run that ended without a RETURN value (the
// statement runner sets it; batch --strict reports it).
extern std::string FunctionWithoutValue;

extern int PollCount;           // polls since the Working line was last written
extern bool WorkingShown;       // which of the two Working lines is written next
extern bool WorkingSuppressed;  // set by the modules: the Working line is left alone

// Stack the evaluator keeps in hand at every step: enough to report, unwind
// and free whatever a step builds below its last poll, also under the
// sanitizers' larger frames.
constexpr long EvaluationStackReserve = 256L * 1024;

// The run of a compiled entry that the main loop, batch runs and the tests
// share: `label` and `result` are emptied; a compile error (the line's error
// text) becomes the pending error; otherwise the entry runs with
// ExecuteEntry. With `working` the Working line is written first and
// cleared afterwards (unless a graph shows or a routine failed). `result` is
// the caller's to free.
void RunCompiledEntry(EditLine* entry, std::string& label, Cell*& result, bool working);
// The run without the screen. `label` is set for a definition or a notice;
// `result` is a new chain the caller owns (for an assignment, a copy of the
// value stored), or null.
void ExecuteEntry(EditLine* line, std::string& label, Cell*& result);
// A line of a routine: ExecuteEntry with the result dropped, and an
// assignment's value stored without a copy for a result nobody shows.
void RunRoutineLine(EditLine* line);
// The check at every step: memory and stack, ESC, the Working line. The
// common path (room left, no key waiting, no error, no refresh due) is
// inline; everything else is PollInterruptSlow, which does the whole check.
void PollInterruptSlow();
constexpr int PollsPerRefresh = 40;  // the Working line blinks at this pace
inline void PollInterrupt() {
  if (RoomToEvaluate(EvaluationStackReserve) && !KeyPressed() && ErrorText.empty() &&
      PollCount + 1 < PollsPerRefresh) {
    ++PollCount;
    return;
  }
  PollInterruptSlow();
}
// The polls of `steps` evaluation steps that the evaluator took on plain
// values with no key waiting, no error and room to spare (none of which a
// step on plain values changes): only the count and the Working line's
// refreshes, as many as the steps one by one would have made.
void CountPollsWithRefresh(long steps);
inline void CountPolls(long steps) {
  if (PollCount + steps < PollsPerRefresh) {
    PollCount += static_cast<int>(steps);
    return;
  }
  CountPollsWithRefresh(steps);
}
// For a run that counts its polls when it ends (a compiled routine): one
// refresh of the Working line that its polls so far have made due, shown
// while it runs, and then CountPolls of all its steps but for the
// refreshes it showed so.
void ShowWorkingRefresh();
void CountPollsShown(long steps, long shown);
