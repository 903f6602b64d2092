#include "platform/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The characters of screen row `row` (1-based), columns `from` to `to`.
std::string ScreenText(int row, int from = 1, int to = ScreenColumns) {
  std::string text;
  for (int x = from; x <= to; x++)
    text += static_cast<char>(TextScreen[row - 1][x - 1].ch);
  return text;
}

// A screen full of dots and a 4 x 3 window at columns 3 to 6, rows 2 to 4,
// so that a write outside the window shows as a missing dot.
class ConsoleWindow : public testing::Test {
protected:
  void SetUp() override {
    InitConsole();
    for (auto& row : TextScreen)
      for (ScreenCell& cell : row)
        cell = {'.', 0x07};
    SetWindow(3, 2, 6, 4);
  }
  void ExpectWindow(const char* row1, const char* row2, const char* row3) {
    EXPECT_EQ(ScreenText(1, 1, 8), "........");
    EXPECT_EQ(ScreenText(2, 1, 8), std::string("..") + row1 + "..");
    EXPECT_EQ(ScreenText(3, 1, 8), std::string("..") + row2 + "..");
    EXPECT_EQ(ScreenText(4, 1, 8), std::string("..") + row3 + "..");
    EXPECT_EQ(ScreenText(5, 1, 8), "........");
  }
};

TEST_F(ConsoleWindow, CornersAndClipping) {
  EXPECT_EQ(WindowLeft(), 3);
  EXPECT_EQ(WindowBottom(), 4);
  EXPECT_EQ(WindowWidth(), 4);
  EXPECT_EQ(WindowHeight(), 3);
  SetWindow(0, -3, 200, 30);
  EXPECT_EQ(WindowLeft(), 1);
  EXPECT_EQ(WindowTop(), 1);
  EXPECT_EQ(WindowRight(), 80);
  EXPECT_EQ(WindowBottom(), 25);
  SetWindow(10, 5, 3, 2);  // corners the wrong way round: one cell
  EXPECT_EQ(WindowWidth(), 1);
  EXPECT_EQ(WindowHeight(), 1);
}

TEST_F(ConsoleWindow, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  WriteText("abcdefgh");
  EXPECT_EQ(WhereX(), 1);  // the last column moves the cursor to the next row
  EXPECT_EQ(WhereY(), 3);
  ExpectWindow("abcd", "efgh", "....");
  TextAttr = 0x1E;
  WriteText("ijklmn");  // "l" fills the bottom row: the window scrolls at once
  ExpectWindow("efgh", "ijkl", "mn  ");
  EXPECT_EQ(TextScreen[3][4].attr, 0x1E);
  EXPECT_EQ(TextScreen[3][5].attr, 0x1E);  // the blank row takes TextAttr
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleWindow, ControlCodes) {
  WriteText("ab\rX\nY");  // 13 back to column 1, 10 down in the same column
  ExpectWindow("Xb..", ".Y..", "....");
  WriteText("\r\b\b");  // 8 stops at column 1
  EXPECT_EQ(WhereX(), 1);
  GotoXY(1, 3);
  WriteText("\n");  // 10 on the bottom row scrolls
  ExpectWindow(".Y..", "....", "    ");
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleWindow, GotoOutsideIsIgnored) {
  GotoXY(2, 3);
  GotoXY(5, 1);
  GotoXY(0, 1);
  GotoXY(1, 4);
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(ConsoleWindow, ClearWindowAndLineEnd) {
  WriteText("abcdefghij");
  GotoXY(2, 2);
  ClearToLineEnd();
  ExpectWindow("abcd", "e   ", "ij..");
  EXPECT_EQ(WhereX(), 2);
  ClearWindow();
  ExpectWindow("    ", "    ", "    ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(ConsoleWindow, InsertAndDeleteRows) {
  WriteText("1111222233");
  GotoXY(3, 2);
  InsertRow();
  ExpectWindow("1111", "    ", "2222");
  EXPECT_EQ(WhereX(), 3);  // the cursor stays
  DeleteRow();
  ExpectWindow("1111", "2222", "    ");
  GotoXY(1, 1);
  DeleteRow();
  ExpectWindow("2222", "    ", "    ");
  GotoXY(1, 3);
  WriteText("x");
  GotoXY(1, 3);
  InsertRow();  // on the bottom row: the row itself becomes blank
  ExpectWindow("2222", "    ", "    ");
}

TEST(Console, WholeScreenBottomRightScrolls) {
  InitConsole();
  WriteText("top");
  GotoXY(80, 25);
  WriteText("z");
  EXPECT_EQ(ScreenText(24, 80, 80), "z");
  EXPECT_EQ(ScreenText(25), std::string(80, ' '));
  EXPECT_EQ(ScreenText(1, 1, 3), "   ");
}

}  // namespace
