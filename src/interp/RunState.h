// RunState: the state of the run in progress, and the check every
// evaluation step makes. PollInterrupt, called at every evaluation and
// simplification step, stops a run that is about to exhaust the heap or
// the stack, takes ESC, and on every 40th call makes the word "Working" on
// the message line blink.
//
// The lowest part of the interpreter: every part that runs steps (the walk,
// the engines, the lists, the simplifier, the runner) counts its polls here
// and reads the run's limits here, and this part calls none of them.
//
// Owns ErrorLine, StackBase, FunctionWithoutValue, PollCount, WorkingShown
// and WorkingSuppressed (which only the modules set): the main loop, batch
// runs, the modules and the tests read and reset them by name, so they
// stay single variables. Sets Interrupted (platform/RunSignals.h) on ESC.
// Errors: "Formula is too complex to evaluate--check for infinite
// recursion", "Computing interrupted--press any key to continue".
#pragma once

#include <string>

#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"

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
// The Working line that the run of an entry writes before it starts
// (`shown`) and clears when it ends.
void WriteWorkingLine(bool shown);
