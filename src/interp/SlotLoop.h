// SlotLoop: FOR loops run on slots. A FOR loop whose body is lines that
// assign formulas of Reals to names, IF / ELSE / ELSE IF / END, WHILE,
// REPEAT / UNTIL, EXIT and FOR loops of such lines, with the Real-by-Real
// operators, the one-operand routines of the dispatch rows (SIN, SQRT ...)
// and calls of FUNCTIONs that CompiledRoutine compiles, is compiled once to
// an instruction array over registers: its variables' numbers in slots,
// the constants and the values on their way. It runs turn after turn with
// the very routines, order and polls of the steps it stands for.
//
// It hands back to the runner at the step it cannot take (a result that is
// not defined, a value that leaves the Reals, a call the compiled routines
// do not give, a key waiting, the routine's RETURN): the records get the
// slots' numbers back, the loop stack is left as the runner would have it
// there (the loops' counts as NextFor leaves them, the FOR loops started in
// the body on top), and the runner carries out that very step, so nothing
// is done twice. The conditions of ELSE IF are the runner's to take once
// one of them cannot be had on the slots (it hands its branch-taker over).
//
// The runner (Statement) is its one caller, through RunLoopOnSlots and
// ForgetLoopOnSlots; it calls nothing above it but the runner's routines
// handed to it (SlotLoopRunner). Owns its state in one record
// (SlotLoop.cpp): the loops compiled for the plans of the outermost call
// in progress and the count of lines run.
#pragma once

#include <cstddef>
#include <vector>

#include "interp/CompiledRoutine.h"
#include "interp/RoutinePlan.h"

struct PlainRun;

// The runner's routines a loop on slots uses: the routine depth of the
// routine running it, the steps of a routine's plan (for the compiled
// calls), and the branch an IF takes from the ELSE at `target` on
// (the runner's TakeBranch).
struct SlotLoopRunner {
  int depth = 0;
  RoutineStepsSource stepsOf = nullptr;
  size_t (*takeBranch)(const Plan& plan, size_t target, PlainRun& run) = nullptr;
};

// The FOR loop on top of `loops`, planned at step `f` of `plan`, from the
// first line of its body: the step the runner goes on with (`f` + 1 when
// the slots do not take it, having done nothing). A loop refused already,
// as the lines and the store stand, costs a look.
size_t RunLoopOnSlots(const Plan& plan, size_t f, std::vector<ForLoop>& loops, PlainRun& run,
                      const SlotLoopRunner& runner);

// The plans are dropped: every compiled loop is forgotten.
void ForgetLoopOnSlots();

// Whether a call of `procedure` with `arguments` takes its arguments'
// values (the runner's CallFunctionOnValues, and a call on slots): a
// FUNCTION, as many arguments as parameters, none of them a %-parameter.
bool TakesPlainArguments(const EditLine* procedure, const Cell* arguments);

// The lines of FOR loops that ran on slots, since the program started.
long LinesRunOnSlots();
