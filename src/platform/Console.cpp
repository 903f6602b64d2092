// Console: window, cursor and writes over TextScreen, the program's 80 x 25
// cell screen. Its window rules: writing the window's last column moves the
// cursor to column 1 of the next row, and a move below the bottom row
// scrolls the window up one row (so writing its bottom-right cell scrolls it
// at once).
#include "platform/Console.h"

#include <cstring>
#include <new>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Backend.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"

// Writes land in TextScreen at Top + CursorY, Left + CursorX; the backend is called just for
// tones, cursor visibility and flushes. SetWindow homes the cursor, so code that restores a window
// must call GotoXY after it. WriteChar moves the cursor and leaves row changes to LineFeed, which
// steps down or scrolls through PullRowsUp. Saved screens form a linked list from SavedTop through
// `below`, and StartupRecord marks the record that RestoreScreen pops only while quitting.
ScreenCell TextScreen[ScreenRows][ScreenColumns];
uint8_t TextAttr = 0x07;

namespace {

// The console window and the cursor in it.
struct WindowAndCursor {
  // The window, 0-based screen corners, inclusive.
  int left = 0, top = 0, right = ScreenColumns - 1, bottom = ScreenRows - 1;
  // The cursor, 0-based inside the window.
  int cursorX = 0, cursorY = 0;
};
WindowAndCursor Window;

constexpr int BellHertz = 800;  // the tone of character 7
constexpr int BellMilliseconds = 100;

void BlankCells(int row, int from, int to) {
  for (int x = from; x <= to; x++)
    TextScreen[row][x] = {' ', TextAttr};
}

void CopyWindowRow(int fromRow, int toRow) {
  std::copy(&TextScreen[fromRow][Window.left], &TextScreen[fromRow][Window.right] + 1,
            &TextScreen[toRow][Window.left]);
}

// Rows `row` to Bottom - 1 move up one; the bottom row becomes blank.
void PullRowsUp(int row) {
  for (int y = row; y < Window.bottom; y++)
    CopyWindowRow(y + 1, y);
  BlankCells(Window.bottom, Window.left, Window.right);
}

void LineFeed() {
  if (Window.top + Window.cursorY < Window.bottom)
    Window.cursorY++;
  else
    PullRowsUp(Window.top);
}

}  // namespace

void InitConsole() {
  TextAttr = 0x07;
  for (auto& row : TextScreen)
    for (ScreenCell& cell : row)
      cell = ScreenCell{};
  SetWindow(1, 1, ScreenColumns, ScreenRows);
}

void SetWindow(int x1, int y1, int x2, int y2) {
  Window.left = std::clamp(x1, 1, ScreenColumns) - 1;
  Window.top = std::clamp(y1, 1, ScreenRows) - 1;
  Window.right = std::max(std::clamp(x2, 1, ScreenColumns) - 1, Window.left);
  Window.bottom = std::max(std::clamp(y2, 1, ScreenRows) - 1, Window.top);
  Window.cursorX = 0;
  Window.cursorY = 0;
}

int WindowLeft() { return Window.left + 1; }
int WindowTop() { return Window.top + 1; }
int WindowRight() { return Window.right + 1; }
int WindowBottom() { return Window.bottom + 1; }
int WindowWidth() { return Window.right - Window.left + 1; }
int WindowHeight() { return Window.bottom - Window.top + 1; }

ConsoleWindow SaveConsoleWindow() {
  return {WindowLeft(), WindowTop(), WindowRight(), WindowBottom(), WhereX(), WhereY()};
}

void RestoreConsoleWindow(const ConsoleWindow& w) {
  // The window comes first: SetWindow homes the cursor, and GotoXY checks its position against the
  // new size.
  SetWindow(w.x1, w.y1, w.x2, w.y2);
  GotoXY(w.cursorX, w.cursorY);
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight())
    return;
  Window.cursorX = x - 1;
  Window.cursorY = y - 1;
}

int WhereX() { return Window.cursorX + 1; }
int WhereY() { return Window.cursorY + 1; }

void ClearWindow() {
  for (int y = Window.top; y <= Window.bottom; y++)
    BlankCells(y, Window.left, Window.right);
  Window.cursorX = 0;
  Window.cursorY = 0;
}

void ClearToLineEnd() {
  BlankCells(Window.top + Window.cursorY, Window.left + Window.cursorX, Window.right);
}

void InsertRow() {
  for (int y = Window.bottom; y > Window.top + Window.cursorY; y--)
    CopyWindowRow(y - 1, y);
  BlankCells(Window.top + Window.cursorY, Window.left, Window.right);
}

void DeleteRow() { PullRowsUp(Window.top + Window.cursorY); }

void WriteChar(uint8_t c) {
  switch (c) {
  case 7:
    Tone(BellHertz, BellMilliseconds);
    return;
  case 8:
    if (Window.cursorX > 0)
      Window.cursorX--;
    return;
  case 10:
    LineFeed();
    return;
  case 13:
    Window.cursorX = 0;
    return;
  }
  TextScreen[Window.top + Window.cursorY][Window.left + Window.cursorX] = {c, TextAttr};
  if (Window.left + Window.cursorX < Window.right) {
    Window.cursorX++;
    return;
  }
  Window.cursorX = 0;
  LineFeed();
}

void WriteText(std::string_view text) {
  for (char c : text)
    WriteChar(static_cast<uint8_t>(c));
}

long TonesAsked = 0;

void Tone(int hertz, int milliseconds) {
  ++TonesAsked;
  if (!HeadlessRunning())
    BackendTone(hertz, milliseconds);
}

void Delay(int milliseconds) {
  if (HeadlessRunning() || milliseconds <= 0)
    return;
  // Shows what has been written so far before the pause, or the wait would pass over an outdated
  // display.
  BackendFlush();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ShowCursor(bool visible) { BackendShowCursor(visible); }

void FlushScreen() { BackendFlush(); }

void FlushScreenSoon() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastDraw;
  Clock::time_point now = Clock::now();
  // A call that comes too early is dropped, not postponed, so the final state of a computation
  // still needs a FlushScreen.
  if (now - lastDraw < std::chrono::milliseconds(100))
    return;
  lastDraw = now;
  BackendFlush();
}

void DrawFrame(int x1, int y1, int x2, int y2) {
  SetWindow(x1, y1, x2, y2);
  ClearWindow();
  // The frame uses the corners as given, not as clipped by SetWindow, so its off-screen cells must
  // be dropped here. For (1,1)-(80,25) the whole frame falls outside and nothing of it is drawn.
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

// ---------------------------------------------------------------- the saved-screen stack

namespace {

struct SavedScreen {
  ScreenCell cells[ScreenRows][ScreenColumns];  // the whole text screen
  uint8_t cursorX, cursorY;                     // cursor inside the console window, 1-based
  uint8_t minX, minY, maxX, maxY;               // the console window's corners, 0-based
  SavedScreen* below;                           // the record saved before this one
};

// The stack itself: its top, and the start-up screen's record at its bottom.
struct SavedScreenStack {
  SavedScreen* top = nullptr;      // the record restored next; each one owns the rest below it
  SavedScreen* startup = nullptr;  // the bottom record while it is there, else null
};
SavedScreenStack Saved;

SavedScreen* CaptureScreen() {
  SavedScreen* s = new (HeapTake(sizeof(SavedScreen))) SavedScreen;
  std::memcpy(s->cells, TextScreen, sizeof(TextScreen));
  s->cursorX = static_cast<uint8_t>(WhereX());
  s->cursorY = static_cast<uint8_t>(WhereY());
  s->minX = static_cast<uint8_t>(WindowLeft() - 1);
  s->minY = static_cast<uint8_t>(WindowTop() - 1);
  s->maxX = static_cast<uint8_t>(WindowRight() - 1);
  s->maxY = static_cast<uint8_t>(WindowBottom() - 1);
  s->below = Saved.top;
  return s;
}

void PutBack(const SavedScreen* s) {
  std::memcpy(TextScreen, s->cells, sizeof(TextScreen));
  // The record holds 0-based corners and SetWindow takes 1-based ones; the cursor is stored
  // 1-based and needs no shift.
  SetWindow(s->minX + 1, s->minY + 1, s->maxX + 1, s->maxY + 1);
  GotoXY(s->cursorX, s->cursorY);
}

// Puts the top record back and gives it up; the start-up screen's only on
// the way out (RestoreStartupScreen).
void RestoreTop() {
  SavedScreen* s = Saved.top;
  PutBack(s);
  Saved.top = s->below;
  if (s == Saved.startup)
    Saved.startup = nullptr;
  HeapGive(s);
}

[[noreturn]] void HaltOnScreen(const char* line) {
  ClearWindow();
  WriteText(line);
  Halt(line);
}

}  // namespace

void SaveStartupScreen() {
  Saved.top = CaptureScreen();
  Saved.startup = Saved.top;
}

void SaveScreen() {
  if (NotEnoughMemory(4000))
    HaltOnScreen("Not enough memory to save screen--must halt");
  Saved.top = CaptureScreen();
}

void RestoreScreen() {
  if (!Saved.top || Saved.top == Saved.startup)
    HaltOnScreen("BUG -- attempt to restore a screen when none saved");
  RestoreTop();
}

void RestoreStartupScreen() {
  // The records above are abandoned, not restored; they are given back so
  // that nothing is left behind at exit.
  while (Saved.top && Saved.top != Saved.startup) {
    SavedScreen* s = Saved.top;
    Saved.top = s->below;
    HeapGive(s);
  }
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  if (Saved.top)
    RestoreTop();
}

int SavedScreenCount() {
  int n = 0;
  for (SavedScreen* s = Saved.top; s; s = s->below)
    ++n;
  return n;
}

bool SaveScreenBelowTop() {
  SavedScreen* other = Saved.top;
  // Only the start-up screen below: there is no other window's image.
  if (!other || other == Saved.startup)
    return false;
  SaveScreen();
  SavedScreen* left = Saved.top;
  left->below = other->below;
  other->below = left;
  Saved.top = other;
  return true;
}
