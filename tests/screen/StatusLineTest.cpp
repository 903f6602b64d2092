/*
 * Checks screen saving, the free-memory test and its figure, and frame drawing by calling them
 * directly and reading back the console's cells and window bounds. Screen, heap budget and text
 * colour are globals shared by these tests, so a test that changes the budget or colour puts it
 * back at its end.
 */
#include <gtest/gtest.h>

#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

TEST(StatusLine, SavedScreensComeBackExactly) {
  InitConsole();
  SaveStartupScreen();
  SetWindow(10, 5, 30, 8);
  TextAttr = 0x1E;
  GotoXY(3, 2);
  WriteText("abc");
  ScreenCell before[ScreenRows][ScreenColumns];
  std::copy(&TextScreen[0][0], &TextScreen[0][0] + ScreenRows * ScreenColumns, &before[0][0]);
  int x = WhereX(), y = WhereY();
  SaveScreen();
  // Two saves are held here: the start-up screen and this one. RestoreScreen takes back the newer,
  // RestoreStartupScreen the last.
  EXPECT_EQ(SavedScreenCount(), 2);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  RestoreScreen();
  for (int r = 0; r < ScreenRows; ++r)
    for (int c = 0; c < ScreenColumns; ++c) {
      EXPECT_EQ(TextScreen[r][c].ch, before[r][c].ch);
      EXPECT_EQ(TextScreen[r][c].attr, before[r][c].attr);
    }
  EXPECT_EQ(WindowLeft(), 10);
  EXPECT_EQ(WindowBottom(), 8);
  EXPECT_EQ(WhereX(), x);
  EXPECT_EQ(WhereY(), y);
  RestoreStartupScreen();
  EXPECT_EQ(SavedScreenCount(), 0);
  TextAttr = 0x07;
}

// With 15000 bytes free, a request for 10000 passes and 10001 fails, so 5000 bytes must stay in
// reserve.
TEST(StatusLine, NotEnoughMemoryKeepsAReserve) {
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 15000);
  EXPECT_FALSE(NotEnoughMemory(10000));
  EXPECT_TRUE(NotEnoughMemory(10001));
  SetHeapBudget(budget);
}

TEST(StatusLine, FreeMemoryFigureFitsSevenColumns) {
  EXPECT_EQ(FreeMemoryText(16384), "  16384");
  EXPECT_EQ(FreeMemoryText(9999999), "9999999");
  // 67108864 / 1024 = 65536, shown in K because eight digits would overflow the field.
  EXPECT_EQ(FreeMemoryText(67108864), " 65536K");
}

TEST(StatusLine, FrameDrawsDoubleLines) {
  InitConsole();
  DrawFrame(5, 10, 75, 12);
  EXPECT_EQ(TextScreen[8][3].ch, 201);
  EXPECT_EQ(TextScreen[8][75].ch, 187);
  EXPECT_EQ(TextScreen[12][3].ch, 200);
  EXPECT_EQ(TextScreen[12][75].ch, 188);
  EXPECT_EQ(TextScreen[8][40].ch, 205);
  EXPECT_EQ(TextScreen[10][3].ch, 186);
  EXPECT_EQ(WindowLeft(), 5);
  EXPECT_EQ(WindowTop(), 10);
}
