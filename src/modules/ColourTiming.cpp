#include "modules/ColourTiming.h"

#include <algorithm>
#include <cmath>

#include "platform/ProgramState.h"
#include "interp/RunEntry.h"
#include "value/OperatorTable.h"
#include "modules/Modules.h"
#include "platform/Console.h"
#include "value/ValueRecord.h"

constexpr int WaitSliceMilliseconds = 50;  // how often a wait looks at the keyboard

void InitColourTimingModule() {}

void WaitCommand(const Value& v) {
  double seconds = IsRealKind(v.kind) ? ToDouble(v.re) : -1;
  if (seconds < 0 || seconds > MaxWaitSeconds) {
    SetError("WAIT needs a number of seconds from 0 to 3600");
    return;
  }
  for (long left = std::lround(seconds * 1000); left > 0 && ErrorText.empty();
       left -= WaitSliceMilliseconds) {
    Delay(static_cast<int>(std::min<long>(left, WaitSliceMilliseconds)));
    PollInterrupt();
  }
}

void SetColourCommand(const Value&, int which) {
  constexpr int Ops[] = {OP_SETCOLOR, OP_SETBKCOLOR, OP_AXISCOLOR};
  ModuleNotAvailable(Ops[(which - 1) % 3]);
}
