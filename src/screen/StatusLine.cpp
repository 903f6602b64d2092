// StatusLine: saved screens, status texts and the small screen services.
#include "screen/StatusLine.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "compile/StatementCompiler.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

// Draws the status texts around the line area and changes which of the two windows is live. The
// texts are derived from GraphState, the insert and angle modes and the free heap, and
// InCalculatorScreen decides where they go. A switch stores the live cursor and line pointers in
// the current window's slot, then RestoreWindow loads the other's image, slot and geometry before
// refreshing the texts.
GraphPlace GraphState = GraphPlace::None;
bool InCalculatorScreen = true;
long FreeMemoryFigure = 0;
int HeaderLeft = CalcHeaderLeft, HeaderTop = CalcHeaderTop, HeaderRight = CalcHeaderRight,
    HeaderBottom = CalcHeaderBottom;

namespace {

// The three last-graph place labels, 20 characters each.
const std::string PlaceInMemory = "Last Graph in Memory";
const std::string PlaceOnDisk = "\xC1Last Graph on Disk\xD9";
const std::string PlaceNotSaved = "Last Graph Not Saved";

}  // namespace

void Beep() { Tone(500, 100); }

std::string FreeMemoryText(long bytes) {
  std::string text = std::to_string(bytes);
  // Seven digits still fit; 12345678 does not and becomes 12056K, padded with one blank.
  if (text.size() > 7)
    text = std::to_string(bytes / 1024) + "K";
  return std::string(text.size() < 7 ? 7 - text.size() : 0, ' ') + text;
}

// Writes text at a 1-based column and row of the screen, characters only.
static void PutScreenText(int column, int row, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    PutScreenChar(column - 1 + static_cast<int>(i), row - 1, static_cast<uint8_t>(text[i]));
}

void ShowFreeMemory(long& figure) {
  if (!InCalculatorScreen || GraphShowing)
    return;
  ConsoleWindow saved = SaveConsoleWindow();
  figure = FreeHeap();
  SetWindow(60, MessageRow, 79, MessageRow);
  // Column 7 of a window that starts at column 60 is screen column 66.
  GotoXY(7, 1);
  WriteText(FreeMemoryText(figure));
  RestoreConsoleWindow(saved);
}

static const char* GraphKeyText() {
  // Both texts are 14 characters long, so either one fully overwrites the other.
  return GraphInMemory(GraphState) || GraphOnDisk(GraphState) ? "F9  Last Graph" : "No Last Graph ";
}

static const std::string& PlaceLabel() {
  // An erased graph still reads as in memory here, although GraphKeyText no longer offers F9 for
  // it.
  if (GraphInMemory(GraphState) || GraphState == GraphPlace::Erased)
    return PlaceInMemory;
  if (GraphOnDisk(GraphState) || GraphState == GraphPlace::DiskHidden)
    return PlaceOnDisk;
  return PlaceNotSaved;
}

void RedrawStatus() {
  const char* mode = Cursor.insertMode ? "Insert   " : "Overwrite";
  if (InCalculatorScreen) {
    PutScreenText(2, 4, mode);
    PutScreenText(14, 4, NumberSettings.degreeMode ? "Degree" : "Radian");
    PutScreenText(63, 2, GraphKeyText());
    PutScreenText(61, 25, PlaceLabel());
  } else {
    PutScreenText(67, 3, mode);
    PutScreenText(47, 2, GraphKeyText());
  }
}

void ShowInsertMode(std::string_view text) {
  if (InCalculatorScreen)
    PutScreenText(2, 4, std::string(text));
  else
    PutScreenText(67, 3, std::string(text));
}

void RestoreWindow(WindowId window) {
  // This has to be cleared before ShowFreeMemory below, which does nothing while a graph is
  // showing.
  GraphShowing = false;  // the text screen is what shows from here on
  HidePicture();
  RestoreScreen();
  const WindowSlot& slot = SlotOf(window);
  Cursor.x = slot.cursorX;
  Cursor.y = slot.cursorY;
  CurrentLine = slot.currentLine;
  FirstLine = slot.firstLine;
  Cursor.lineLength = slot.lineLength;
  bool calc = window == WindowId::Calculator;
  CurrentWindow = window;
  // RedrawStatus and ShowFreeMemory choose their screen by this flag, so it is set before they
  // run.
  InCalculatorScreen = calc;
  HeaderLeft = calc ? CalcHeaderLeft : SubHeaderLeft;
  HeaderTop = calc ? CalcHeaderTop : SubHeaderTop;
  HeaderRight = calc ? CalcHeaderRight : SubHeaderRight;
  HeaderBottom = calc ? CalcHeaderBottom : SubHeaderBottom;
  SetGeometry(window);
  // The image dates from when the window was left; modes or the graph's place may have changed
  // since.
  RedrawStatus();
  if (calc) {
    long figure = 0;
    ShowFreeMemory(figure);
  }
  // The slot's position counts inside the line area, so this must follow SetGeometry.
  GotoXY(Cursor.x, Cursor.y);
}

void SwitchWindow() {
  // If the screen cannot be saved, the current window stays as it is.
  if (!SaveScreenBelowTop())
    return;
  // Stored before RestoreWindow, which overwrites these same globals with the other window's
  // values.
  SlotOf(CurrentWindow) = WindowSlot{CurrentLine, FirstLine, Cursor.x, Cursor.y, Cursor.lineLength};
  RestoreWindow(CurrentWindow == WindowId::Calculator ? WindowId::Subroutine
                                                      : WindowId::Calculator);
}

void ShowText(bool asError, std::string_view text) {
  // The cut applies to both paths; a pending error raises no beep or box here.
  text = text.substr(0, 80);
  if (asError) {
    SetError(text);
    return;
  }
  Beep();
  ShowMessage(text);
}
