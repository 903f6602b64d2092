#include "modules/ColourTiming.h"

#include "lang/OperatorTable.h"
#include "modules/Modules.h"

void InitColourTimingModule() {}

void WaitCommand(const Value&) { ModuleNotAvailable(OP_WAIT); }
void SetColourCommand(const Value&, int which) {
  constexpr int Ops[] = {OP_SETCOLOR, OP_SETBKCOLOR, OP_AXISCOLOR};
  ModuleNotAvailable(Ops[(which - 1) % 3]);
}
