// StatusLine: saved screens, status texts and the small screen services.
#include "screen/StatusLine.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "app/ProgramState.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/StatementCompiler.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "screen/LineEditor.h"
#include "screen/LineRecord.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

uint8_t GraphState = 6;  // no last graph yet
bool InCalculatorScreen = true;
int HeaderLeft = CalcHeaderLeft, HeaderTop = CalcHeaderTop, HeaderRight = CalcHeaderRight,
    HeaderBottom = CalcHeaderBottom;

namespace {

struct SavedScreen {
  ScreenCell cells[ScreenRows][ScreenColumns];  // the whole text screen
  uint8_t cursorX, cursorY;                     // cursor inside the console window, 1-based
  uint8_t minX, minY, maxX, maxY;               // the console window's corners, 0-based
  SavedScreen* below;                           // the record saved before this one
};

SavedScreen* Top = nullptr;
SavedScreen* StartupScreen = nullptr;

// The three last-graph place labels, 20 characters each.
const std::string PlaceInMemory = "Last Graph in Memory";
const std::string PlaceOnDisk = "\xC1Last Graph on Disk\xD9";
const std::string PlaceNotSaved = "Last Graph Not Saved";

SavedScreen* CaptureScreen() {
  SavedScreen* s = new (HeapTake(sizeof(SavedScreen))) SavedScreen;
  std::memcpy(s->cells, TextScreen, sizeof(TextScreen));
  s->cursorX = static_cast<uint8_t>(WhereX());
  s->cursorY = static_cast<uint8_t>(WhereY());
  s->minX = static_cast<uint8_t>(WindowLeft() - 1);
  s->minY = static_cast<uint8_t>(WindowTop() - 1);
  s->maxX = static_cast<uint8_t>(WindowRight() - 1);
  s->maxY = static_cast<uint8_t>(WindowBottom() - 1);
  s->below = Top;
  return s;
}

void PutBack(const SavedScreen* s) {
  std::memcpy(TextScreen, s->cells, sizeof(TextScreen));
  SetWindow(s->minX + 1, s->minY + 1, s->maxX + 1, s->maxY + 1);
  GotoXY(s->cursorX, s->cursorY);
}

[[noreturn]] void HaltOnScreen(const char* line) {
  ClearWindow();
  WriteText(line);
  Halt(line);
}

}  // namespace

bool NotEnoughMemory(long n) { return StackLeft() < 4096 || FreeHeap() < n + 5000; }

void SaveStartupScreen() {
  Top = CaptureScreen();
  StartupScreen = Top;
}

void SaveScreen() {
  if (NotEnoughMemory(4000))
    HaltOnScreen("Not enough memory to save screen--must halt");
  Top = CaptureScreen();
}

void RestoreScreen() {
  if (!Top || (Top == StartupScreen && !QuitRequested))
    HaltOnScreen("BUG -- attempt to restore a screen when none saved");
  SavedScreen* s = Top;
  PutBack(s);
  Top = s->below;
  if (s == StartupScreen)
    StartupScreen = nullptr;
  HeapGive(s);
}

void RestoreStartupScreen() {
  // The records above are abandoned, not restored; they are given back so
  // that nothing is left behind at exit.
  while (Top && Top != StartupScreen) {
    SavedScreen* s = Top;
    Top = s->below;
    HeapGive(s);
  }
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  if (Top)
    RestoreScreen();
}

int SavedScreenCount() {
  int n = 0;
  for (SavedScreen* s = Top; s; s = s->below)
    ++n;
  return n;
}

int GetKey() {
  int c = ReadKey();
  if (c == 0)
    return 300 + ReadKey();
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}

void Beep() { Tone(500, 100); }

void DrawFrame(int x1, int y1, int x2, int y2) {
  SetWindow(x1, y1, x2, y2);
  ClearWindow();
  auto put = [](int col, int row, uint8_t c) {
    if (col < 1 || col > ScreenColumns || row < 1 || row > ScreenRows)
      return;
    TextScreen[row - 1][col - 1] = ScreenCell{c, TextAttr};
  };
  put(x1 - 1, y1 - 1, 201);
  put(x2 + 1, y1 - 1, 187);
  put(x1 - 1, y2 + 1, 200);
  put(x2 + 1, y2 + 1, 188);
  for (int x = x1; x <= x2; ++x) {
    put(x, y1 - 1, 205);
    put(x, y2 + 1, 205);
  }
  for (int y = y1; y <= y2; ++y) {
    put(x1 - 1, y, 186);
    put(x2 + 1, y, 186);
  }
}

void PutScreenChar(int column, int row, uint8_t c) {
  if (column < 0 || column >= ScreenColumns || row < 0 || row >= ScreenRows)
    return;
  TextScreen[row][column].ch = c;
}

std::string FreeMemoryText(long bytes) {
  std::string text = std::to_string(bytes);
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
  int x1 = WindowLeft(), y1 = WindowTop(), x2 = WindowRight(), y2 = WindowBottom();
  int cx = WhereX(), cy = WhereY();
  figure = FreeHeap();
  SetWindow(60, MessageRow, 79, MessageRow);
  GotoXY(7, 1);
  WriteText(FreeMemoryText(figure));
  SetWindow(x1, y1, x2, y2);
  GotoXY(cx, cy);
}

static const char* GraphKeyText() { return GraphState <= 3 ? "F9  Last Graph" : "No Last Graph "; }

static const std::string& PlaceLabel() {
  if (GraphState <= 1 || GraphState == 5)
    return PlaceInMemory;
  if (GraphState <= 4)
    return PlaceOnDisk;
  return PlaceNotSaved;
}

void RedrawStatus() {
  const char* mode = InsertMode ? "Insert   " : "Overwrite";
  if (InCalculatorScreen) {
    PutScreenText(2, 4, mode);
    PutScreenText(14, 4, DegreeMode ? "Degree" : "Radian");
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
  GraphShowing = false;  // the text screen is what shows from here on
  HidePicture();
  RestoreScreen();
  const WindowSlot& slot = SlotOf(window);
  CursorX = slot.cursorX;
  CursorY = slot.cursorY;
  CurrentLine = slot.currentLine;
  FirstLine = slot.firstLine;
  LineLength = slot.lineLength;
  bool calc = window == WindowId::Calculator;
  CurrentWindow = window;
  InCalculatorScreen = calc;
  HeaderLeft = calc ? CalcHeaderLeft : SubHeaderLeft;
  HeaderTop = calc ? CalcHeaderTop : SubHeaderTop;
  HeaderRight = calc ? CalcHeaderRight : SubHeaderRight;
  HeaderBottom = calc ? CalcHeaderBottom : SubHeaderBottom;
  SetGeometry(window);
  RedrawStatus();
  if (calc) {
    long figure = 0;
    ShowFreeMemory(figure);
  }
  GotoXY(CursorX, CursorY);
}

void SwitchWindow() {
  SavedScreen* other = Top;
  // Only the start-up screen below: there is no other window's image.
  if (!other || other == StartupScreen)
    return;
  SaveScreen();
  SlotOf(CurrentWindow) = WindowSlot{CurrentLine, FirstLine, CursorX, CursorY, LineLength};
  SavedScreen* left = Top;
  left->below = other->below;
  other->below = left;
  Top = other;
  RestoreWindow(CurrentWindow == WindowId::Calculator ? WindowId::Subroutine
                                                      : WindowId::Calculator);
}

void ShowText(bool asError, std::string_view text) {
  text = text.substr(0, 80);
  if (asError) {
    SetError(text);
    return;
  }
  Beep();
  ShowMessage(text);
}

namespace {

bool IsPlainExpression(const EditLine* line) {
  const Cell* t = line->targets;
  return line->state == StatePlain && t && t->kind == CellKind::Name && !t->next && !t->args &&
         std::string_view(t->name) == "ANS";
}

// Runs the compiled code and leaves a chain of its own in `result`.
void RunInputCode(Cell* code, Cell*& result) {
  bool owned = true;
  Cell* value = nullptr;
  Evaluate(owned, false, true, code, value);
  if (!ErrorText.empty()) {
    if (owned)
      FreeCells(value);
    return;
  }
  result = owned ? value : CopyCell(value);
}

}  // namespace

void EvaluateInputLineInScope(std::string_view text, std::string& error, Cell*& result) {
  bool evaluating = EvaluatingInput;
  EvaluatingInput = true;
  ErrorText.clear();
  error.clear();
  result = nullptr;
  EditLine* line = NewDetachedLine(text);
  CompileEntry(LastPiece(line), WindowId::Calculator);
  if (!line->errorText && !IsPlainExpression(line) && line->state != StateEmpty)
    SetLineError(line, "Entry line includes assignment to variable or function name");
  if (!line->errorText && line->code)
    RunInputCode(line->code, result);
  if (line->errorText) {
    error = *line->errorText;
  } else if (!ErrorText.empty()) {
    error = ErrorText;
    ErrorText.clear();
  }
  FreeDetachedLine(line);
  EvaluatingInput = evaluating;
}

void EvaluateInputLine(std::string_view text, std::string& error, Cell*& result) {
  VariableRecord* scope = ScopeBase;
  ScopeBase = nullptr;
  EvaluateInputLineInScope(text, error, result);
  ScopeBase = scope;
}
