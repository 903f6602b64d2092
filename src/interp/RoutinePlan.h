// RoutinePlan: the records of a routine's plan as the runner of routine
// lines (Statement) makes them, and the FOR loop in progress, for the
// runner and for the FOR loops it runs on slots (SlotLoop), which read the
// same plan. Owns nothing: the runner owns the plans and their steps'
// forms, and the loop stack of each routine it runs. The count of a FOR
// loop (LoopValue, ForInRange) is here so that both round it alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "value/Real6.h"
#include "value/ValueRecord.h"

struct Cell;
struct EditLine;
struct PlainForm;

// What the runner does at a line of a routine.
enum class StepKind : uint8_t {
  Line,       // an assignment, expression or definition: run as an entry
  Statement,  // INPUT, WRITE, GRAPHICS, TEXT, PAUSE: evaluated, the value dropped
  If,         // false: to `jump`, the next ELSE or the END
  Else,       // reached in order: the branch before it ran, on to `chainEnd` + 1
  EndIf,
  While,     // false: to `jump`, past the END
  EndWhile,  // back to `jump`, the WHILE
  Repeat,
  Until,    // false: back to `jump`, the first line after REPEAT
  For,      // no turn at all: to `jump`, past the END
  EndFor,   // another turn: back to `jump`, the first line of the body
  Exit,     // to `jump`, past the innermost loop
  ExitFor,  // the same, leaving a FOR
  Return,
  EndRoutine,
};

struct Step {
  EditLine* line = nullptr;  // first piece of the logical line (owned by the window)
  StepKind kind = StepKind::Line;
  size_t jump = 0;      // as StepKind says
  size_t chainEnd = 0;  // Else: the END of its IF
  // Line: its formula, If/While/Until: its condition in compact form (owned;
  // null when it has none), made when the step first runs with the lines as
  // they stood then (LineChanges).
  mutable PlainForm* form = nullptr;
  mutable bool formMade = false;
  mutable bool plainLine = false;  // Line: an assignment of a formula to a name
  bool plainElse = false;          // Else: no IF after it (its condition is the constant TRUE)
  mutable uint32_t formLines = 0;
  // Line: x[i] = formula (its form the formula's with x[i]), l = l | y (y's).
  mutable bool elementLine = false;
  mutable bool appendLine = false;
};

// The lines of one routine with their jumps, found once per outermost call.
struct Plan {
  std::vector<Step> steps;
  // A FUNCTION whose first line returns a formula without calls in it
  // (1), or not (0); -1 until asked.
  mutable int8_t returnsFormula = -1;
};

// A FOR loop in progress: its variable and its limits, fixed when it started.
// The variable's values are reckoned from where the count started, not by
// adding the step again and again, so that 0 TO 1 STEP 0.1 keeps its eleven
// turns; a value the body gave the variable restarts the count from there.
struct ForLoop {
  Cell* variable;  // the FOR line's variable cell (in its code)
  Value end;       // plain reals; they own nothing
  Value step;
  Value from;      // where the count started
  long turns = 0;  // steps taken since then
  Value last;      // the value the loop gave the variable last
};

// Whether the value v is still within a loop ending at `end` by `step`: a
// small allowance forgives the rounding of a fractional step at the end.
inline bool ForInRange(double v, double end, double step) {
  long double past = (static_cast<long double>(v) - end) / step;
  return past <= 1e-9L;
}

// from + turns * step rounded to a Real: a whole number up to 2^39 is one as
// it stands (zero as +0, as ToReal6 gives it), the commonest count.
inline Real6 LoopValue(long double v) {
  constexpr long double Whole = 549755813888.0L;  // 2^39: within the 40-bit significand
  if (v != 0 && v >= -Whole && v <= Whole) {
    auto k = static_cast<int64_t>(v);
    if (static_cast<long double>(k) == v)
      return Real6{static_cast<double>(k)};
  }
  return ToReal6(v);
}

// The value of the variable at the loop's turn `turns` counted from `from`.
inline Real6 ForValueAt(double from, long turns, double step) {
  return LoopValue(from + turns * static_cast<long double>(step));
}
