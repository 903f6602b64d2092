// Backend: the hooks the console and the run's state call, handed to the
// backend that shows the screen through BackendHooks, and the cursor as the
// program last asked for it. Below the console and both backends, it calls
// nothing but the routines the backends put in the record.
#include "platform/Backend.h"

BackendHookRoutines BackendHooks;

namespace {
bool CursorShown = true;  // as the program last asked, whether a terminal runs or not
}  // namespace

void BackendFlush() {
  if (BackendHooks.flush)
    BackendHooks.flush();
}

void BackendTone(int hertz, int milliseconds) {
  if (BackendHooks.tone)
    BackendHooks.tone(hertz, milliseconds);
}

void BackendShowCursor(bool visible) {
  CursorShown = visible;
  if (BackendHooks.placeCursor)
    BackendHooks.placeCursor();
}

bool BackendCursorShown() { return CursorShown; }

bool HeadlessRunning() { return BackendHooks.headless; }

void StopBackend() {
  if (BackendHooks.stopTerminal)
    BackendHooks.stopTerminal();
  if (BackendHooks.stopScript)
    BackendHooks.stopScript();
}
