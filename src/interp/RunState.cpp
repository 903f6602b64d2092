#include "interp/RunState.h"

#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

EditLine* ErrorLine = nullptr;
int StackBase = 0;
std::string FunctionWithoutValue;
int PollCount = 0;
bool WorkingShown = false;
bool WorkingSuppressed = false;

constexpr int EscapeKey = Keys::Escape;
constexpr const char* WorkingLine = "Working          Press <ESC> to interrupt computing";
constexpr const char* BlankWorkingLine = "                 Press <ESC> to interrupt computing";

// Writes a text on the message line and puts the console window and the
// cursor back where they were.
static void WriteMessageLine(const char* text, bool showMemory) {
  ConsoleWindow saved = SaveConsoleWindow();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  GotoXY(1, 1);
  ClearToLineEnd();
  WriteText(text);
  if (showMemory)
    ShowFreeMemory(FreeMemoryFigure);
  RestoreConsoleWindow(saved);
}

static void RefreshWorking() {
  if (GraphShowing && !BatchMode) {
    FlushScreenSoon();  // a long graph shows as far as it is drawn
    return;
  }
  if (GraphShowing || WorkingSuppressed || BatchMode)
    return;
  WriteMessageLine(WorkingShown ? WorkingLine : BlankWorkingLine, true);
  WorkingShown = !WorkingShown;
  FlushScreenSoon();
}

void CountPollsWithRefresh(long steps) {
  while (steps > 0) {
    long toRefresh = PollsPerRefresh - PollCount;
    if (steps < toRefresh) {
      PollCount += static_cast<int>(steps);
      return;
    }
    steps -= toRefresh;
    PollCount = 0;
    RefreshWorking();
  }
}

void ShowWorkingRefresh() { RefreshWorking(); }

// CountPollsWithRefresh's count in one step: the first refresh comes
// after PollsPerRefresh - PollCount polls, the others after every
// PollsPerRefresh.
void CountPollsShown(long steps, long shown) {
  long toRefresh = PollsPerRefresh - PollCount;
  if (steps < toRefresh) {
    PollCount += static_cast<int>(steps);
    return;
  }
  long after = steps - toRefresh;
  long due = 1 + after / PollsPerRefresh;
  PollCount = static_cast<int>(after % PollsPerRefresh);
  for (long k = shown; k < due; ++k)
    RefreshWorking();
}

void PollInterruptSlow() {
  if (NotEnoughMemory(0) || StackLeft() < EvaluationStackReserve) {
    SetError("Formula is too complex to evaluate--check for infinite recursion");
    return;
  }
  if (KeyPressed()) {
    // Typed keys only: a paste waiting is left whole for the editor (the
    // poll once took the first characters of each pasted line).
    int key = ReadTypedKey();
    // A two-code key is dropped whole, so that its second code is not read as ESC.
    if (key == 0 && KeyPressed())
      ReadTypedKey();
    if (key == EscapeKey) {
      SetError("Computing interrupted--press any key to continue");
      Interrupted = true;
      return;
    }
  }
  if (!ErrorText.empty())
    return;
  if (++PollCount < PollsPerRefresh)
    return;
  PollCount = 0;
  RefreshWorking();
}

void WriteWorkingLine(bool shown) { WriteMessageLine(shown ? WorkingLine : "", false); }
