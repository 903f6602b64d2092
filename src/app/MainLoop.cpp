#include "app/MainLoop.h"

#include <cstdio>
#include <cstdlib>

#include "display/FormulaWriter.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/RunEntry.h"
#include "interp/Statement.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/EquationSolver.h"
#include "modules/GraphDisplay.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/PrintEcho.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

void ResetPass() {
  ErrorText.clear();
  EvaluatingInput = false;
  GraphShowing = false;
  NoticeText.clear();
  StackBase = 0;
  ReleaseTemporaries();
  ErrorLine = nullptr;
  FunctionWithoutValue.clear();
  Interrupted = false;
  ForgetImplicitStarts();
}

void RunPassEntry(EditLine* entry, PassResult& result) {
  RunCompiledEntry(entry, result.label, result.value, true);
  if (GraphShowing)
    FinishGraphDisplay();
}

// Redraws the entry just finished (from the line above the cursor) in the normal colour.
static void RedrawEntry() {
  if (CurrentLine->prev && Cursor.y > 1)
    DrawLogicalLine(CurrentLine->prev, Cursor.y - 1, false);
}

// The failure lies in the subroutine window: take the user to the failing
// line there and show it highlighted from the start of its logical line.
static void ShowFailureInSubroutine() {
  SwitchWindow();
  Cursor.entryDirty = false;  // the calculator entry's state must not compile a line here
  if (ErrorLine && ErrorLine->endOfLines) {
    FreeLine(ErrorLine);
    ErrorLine = nullptr;
  }
  while (CurrentLine != ErrorLine && CurrentLine->prev)
    CursorUp();
  while (CurrentLine != ErrorLine && CurrentLine->next)
    CursorDown();
  do {
    CursorHome();
    GotoXY(1, Cursor.y);
    DrawLineHighlighted(CurrentLine);
    CursorDown();
  } while (CurrentLine->piece > 1);
  PreviousLogicalLine();
  CursorHome();
  ShowMessage(ErrorText);
  PlaceCursor();
}

// Marks the entry above the cursor as failed: compile state 3 on its first piece.
static void MarkEntryFailed(PassResult& result) {
  ShowMessage(ErrorText);
  result.label = " ";
  if (CurrentLine->prev)
    FirstPiece(CurrentLine->prev)->state = StateError;
}

// Shows the result on the message line and frees its value.
static void ShowResultLine(PassResult& result) {
  ConsoleWindow saved = SaveConsoleWindow();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  GotoXY(1, 1);
  ClearToLineEnd();
  if (result.label.empty() && result.value) {
    ShowValueLine(result.value);
  } else {
    ShowLabel(result.label, "  ");
  }
  FreeCells(result.value);
  RestoreConsoleWindow(saved);
}

bool MemoryIsLow(long figure) { return figure <= LowMemoryWarning; }

void WarnLowMemory(long figure) {
  SaveScreen();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
  WriteChar(7);
  WriteText("Available memory is only " + std::to_string(figure) + " bytes. You may increase\r\n");
  WriteText("available memory by erasing some old input from the calculator window or\r\n");
  WriteText("some procedures from the subroutine window or by pressing Shift-F9 to change\r\n");
  WriteText("the storage location of the last graph from memory to disk.   If you do not\r\n");
  WriteText("increase available memory, QK may suddenly stop working.\r\n");
  WriteText("\r\n");
  WriteText("Push any key to continue");
  GetKey();
  RestoreScreen();
}

// What Ctrl-K copies: a value as a batch run prints it, whole, a matrix in
// its brace form (the file form; the screen's " Matrix(2,2)" would not read
// back). A label ("Function Defined") is no result to copy and leaves the
// last one.
static void KeepLastResult(const PassResult& result) {
  if (!result.label.empty() || !result.value)
    return;
  std::string firstLine, text;
  bool overflowed = false;
  WriteCells(result.value, firstLine, text, overflowed, false, true, WholeValueWidth, true,
             FileMode, nullptr, true);
  KeepResultForCopy(Cp437ToUtf8(text));
}

// One pass of the loop; false when the user asked to quit.
static bool RunPass() {
  ResetPass();
  EditLine* entry = ReadEntry();
  if (!entry)
    return false;
  if (Boxes.echoOn)
    EchoEntry(entry);
  if (!entry->code && !entry->errorText) {
    RedrawEntry();
    return true;
  }
  PassResult result;
  RunPassEntry(entry, result);
  if (ErrorText.empty()) {
    KeepLastResult(result);
    RedrawEntry();
    if (!NoticeText.empty())
      ShowMessage(NoticeText);
  } else if (ErrorLine && !Interrupted) {
    FreeCells(result.value);  // what a run left beside its error is not shown
    ShowFailureInSubroutine();
    return true;
  } else {
    MarkEntryFailed(result);
  }
  ShowResultLine(result);
  ShowFreeMemory(FreeMemoryFigure);
  if (MemoryIsLow(FreeMemoryFigure))
    WarnLowMemory(FreeHeap());
  return true;
}

void RunMainLoop() {
  while (RunPass()) {
  }
  QuitProgram();
}

void QuitProgram() {
  TextAttr = 0x07;
  RestoreStartupScreen();
  GotoXY(1, 1);
  if (std::FILE* f = std::fopen(LastGraphFile.c_str(), "r")) {
    std::fclose(f);
    std::remove(LastGraphFile.c_str());
  }
  StopBackend();
  std::exit(0);
}
