#include "modules/StartUp.h"

#include <string>

#include "platform/Console.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

constexpr uint8_t FrameAttr = 0x03;  // cyan frames
constexpr uint8_t LabelAttr = 0x0B;  // light cyan labels

static void Put(int column, int row, uint8_t c, uint8_t attr = FrameAttr) {
  TextScreen[row - 1][column - 1] = ScreenCell{c, attr};
}

static void PutText(int column, int row, const std::string& text, uint8_t attr = LabelAttr) {
  for (size_t i = 0; i < text.size(); ++i)
    Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

static void HorizontalRule(int row, uint8_t left, uint8_t right) {
  Put(1, row, left);
  for (int x = 2; x < ScreenColumns; ++x) Put(x, row, 196);  // ─
  Put(ScreenColumns, row, right);
}

static void Sides(int fromRow, int toRow, int column) {
  for (int y = fromRow; y <= toRow; ++y) Put(column, y, 179);  // │
}

static void BlankScreen() {
  for (auto& row : TextScreen)
    for (auto& cell : row) cell = ScreenCell{' ', NormalAttr};
}

void DrawCalculatorScreen() {
  BlankScreen();
  HorizontalRule(1, 218, 191);  // ┌ ┐
  PutText(3, 1, " QK Calculator ");
  Sides(2, 24, 1);
  Sides(2, 24, ScreenColumns);
  HorizontalRule(5, 195, 180);  // ├ ┤
  Put(50, 5, 194);              // ┬
  Sides(6, 22, 50);
  PutText(52, 5, " Variables ");
  HorizontalRule(23, 195, 180);
  Put(50, 23, 193);  // ┴
  Put(59, 23, 194);
  Put(59, 24, 179);
  PutText(60, 24, "Free:");
  HorizontalRule(25, 192, 217);  // └ ┘
  PutText(2, 2, "F1 Help  F2 Subroutine window  Ctrl-Q Quit", LabelAttr);
  PutText(2, 3, "Enter runs the entry", LabelAttr);
}

void DrawSubroutineScreen() {
  BlankScreen();
  HorizontalRule(1, 218, 191);
  PutText(3, 1, " QK Subroutine window ");
  Sides(2, 24, 1);
  Sides(2, 24, ScreenColumns);
  HorizontalRule(4, 195, 180);
  HorizontalRule(25, 192, 217);
  PutText(2, 2, "F2 Calculator window", LabelAttr);
}

void InitStartUpModule() {
  SaveStartupScreen();
  InitWindows();
  TextAttr = NormalAttr;
  // The subroutine screen's image waits on the stack above the start-up screen.
  DrawSubroutineScreen();
  InCalculatorScreen = false;
  SetGeometry(WindowId::Subroutine);
  RedrawStatus();
  GotoXY(1, 1);
  SaveScreen();
  DrawCalculatorScreen();
  InCalculatorScreen = true;
  RedrawStatus();
  SetGeometry(WindowId::Calculator);
  long figure = 0;
  ShowFreeMemory(figure);
  GotoXY(1, 1);
}
