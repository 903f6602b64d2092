// Console: window, cursor and writes over TextScreen, with the window rules
// of a DOS text console: writing the window's last column moves the cursor
// to column 1 of the next row, and a move below the bottom row scrolls the
// window up one row (so writing its bottom-right cell scrolls it at once).
#include "platform/Console.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Backend.h"

ScreenCell TextScreen[ScreenRows][ScreenColumns];
uint8_t TextAttr = 0x07;

namespace {

// The window, 0-based screen corners, inclusive.
int Left = 0, Top = 0, Right = ScreenColumns - 1, Bottom = ScreenRows - 1;
// The cursor, 0-based inside the window.
int CursorX = 0, CursorY = 0;

constexpr int BellHertz = 800;  // the tone of character 7
constexpr int BellMilliseconds = 100;

void BlankCells(int row, int from, int to) {
  for (int x = from; x <= to; x++)
    TextScreen[row][x] = {' ', TextAttr};
}

void CopyWindowRow(int fromRow, int toRow) {
  std::copy(&TextScreen[fromRow][Left], &TextScreen[fromRow][Right] + 1, &TextScreen[toRow][Left]);
}

// Rows `row` to Bottom - 1 move up one; the bottom row becomes blank.
void PullRowsUp(int row) {
  for (int y = row; y < Bottom; y++)
    CopyWindowRow(y + 1, y);
  BlankCells(Bottom, Left, Right);
}

void LineFeed() {
  if (Top + CursorY < Bottom)
    CursorY++;
  else
    PullRowsUp(Top);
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
  Left = std::clamp(x1, 1, ScreenColumns) - 1;
  Top = std::clamp(y1, 1, ScreenRows) - 1;
  Right = std::max(std::clamp(x2, 1, ScreenColumns) - 1, Left);
  Bottom = std::max(std::clamp(y2, 1, ScreenRows) - 1, Top);
  CursorX = 0;
  CursorY = 0;
}

int WindowLeft() { return Left + 1; }
int WindowTop() { return Top + 1; }
int WindowRight() { return Right + 1; }
int WindowBottom() { return Bottom + 1; }
int WindowWidth() { return Right - Left + 1; }
int WindowHeight() { return Bottom - Top + 1; }

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight())
    return;
  CursorX = x - 1;
  CursorY = y - 1;
}

int WhereX() { return CursorX + 1; }
int WhereY() { return CursorY + 1; }

void ClearWindow() {
  for (int y = Top; y <= Bottom; y++)
    BlankCells(y, Left, Right);
  CursorX = 0;
  CursorY = 0;
}

void ClearToLineEnd() { BlankCells(Top + CursorY, Left + CursorX, Right); }

void InsertRow() {
  for (int y = Bottom; y > Top + CursorY; y--)
    CopyWindowRow(y - 1, y);
  BlankCells(Top + CursorY, Left, Right);
}

void DeleteRow() { PullRowsUp(Top + CursorY); }

void WriteChar(uint8_t c) {
  switch (c) {
  case 7:
    Tone(BellHertz, BellMilliseconds);
    return;
  case 8:
    if (CursorX > 0)
      CursorX--;
    return;
  case 10:
    LineFeed();
    return;
  case 13:
    CursorX = 0;
    return;
  }
  TextScreen[Top + CursorY][Left + CursorX] = {c, TextAttr};
  if (Left + CursorX < Right) {
    CursorX++;
    return;
  }
  CursorX = 0;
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
  BackendFlush();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ShowCursor(bool visible) { BackendShowCursor(visible); }

void FlushScreen() { BackendFlush(); }

void FlushScreenSoon() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point lastDraw;
  Clock::time_point now = Clock::now();
  if (now - lastDraw < std::chrono::milliseconds(100))
    return;
  lastDraw = now;
  BackendFlush();
}
