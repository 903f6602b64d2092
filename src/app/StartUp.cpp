#include "app/StartUp.h"

#include <cstdlib>

#include "modules/Modules.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"

static void* OverlayBuffer = nullptr;  // held for the program's life

static void ReleaseOverlayBuffer() {
  HeapGive(OverlayBuffer);
  OverlayBuffer = nullptr;
}

std::string OverlayLoadMessage(bool fileFound, long freeHeap, bool managerOk) {
  if (!fileFound)
    return "Cannot load overlay file QK4.OVR";
  if (freeHeap < OverlayBufferSize)
    return "Not enough memory to run QK";
  if (!managerOk)
    return "BUG--Overlay error";
  return {};
}

void StartProgram() {
  WriteText("Loading QK\r\n");
  // The modules are linked into the program, so the file is always found
  // and the manager cannot fail; the buffer still comes out of the budget.
  std::string message = OverlayLoadMessage(true, FreeHeap(), ModuleOrder[16] != nullptr);
  if (!message.empty())
    Halt(message);
  OverlayBuffer = HeapTake(OverlayBufferSize);
  std::atexit(ReleaseOverlayBuffer);
  InitModules();
}
