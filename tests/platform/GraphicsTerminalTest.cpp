#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/ScreenDiff.h"

namespace {

// What curses wrote since the last call.
std::string Written(std::FILE* out, long& from) {
  std::fflush(out);
  long end = std::ftell(out);
  std::string text(static_cast<size_t>(end - from), '\0');
  std::fseek(out, from, SEEK_SET);
  size_t n = std::fread(text.data(), 1, text.size(), out);
  text.resize(n);
  std::fseek(out, end, SEEK_SET);
  from = end;
  return text;
}

// While the picture shows, rows 1 to 24 are its cells and only row 25 comes
// from the text screen; taking it away repaints the text screen in full.
TEST(GraphicsTerminal, PictureRowsAndTheWayBack) {
  RequestGraphicsMode(GraphicsMode::Braille);
  ChooseGraphicsDisplay(-1, -1);
  ASSERT_EQ(ActiveGraphicsMode(), GraphicsMode::Braille);
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  ASSERT_TRUE(out && in);
  // A UTF-8 locale for the Braille characters, and 25 rows (terminfo says 24).
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  ASSERT_TRUE(StartOffscreenTerminal("xterm-256color", out, in));
  InitConsole();
  for (int r = 0; r < ScreenRows; r++)
    for (int c = 0; c < ScreenColumns; c++)
      TextScreen[r][c].ch = r == ScreenRows - 1 ? 'Z' : 'Q';
  long from = 0;
  RedrawOffscreen(true);
  EXPECT_NE(Written(out, from).find("QQQQ"), std::string::npos);

  ResetGraphicsState();
  ClearDevice();
  DrawLine(0, 100, 639, 100);
  ShowPicture();
  RedrawOffscreen(false);
  std::string shown = Written(out, from);
  EXPECT_NE(shown.find("\u2809"), std::string::npos);  // the line: the top dots of its cells
  EXPECT_EQ(shown.find('Q'), std::string::npos);
  EXPECT_NE(shown.find("\x1b[?25l"), std::string::npos) << "no text cursor on the picture";
  TextScreen[ScreenRows - 1][5].ch = 'Y';
  RedrawOffscreen(false);
  EXPECT_NE(Written(out, from).find('Y'), std::string::npos);

  HidePicture();
  RedrawOffscreen(false);
  std::string back = Written(out, from);
  EXPECT_NE(back.find("QQQQ"), std::string::npos);
  EXPECT_NE(back.find("\x1b[?25h"), std::string::npos) << "the cursor back on the text screen";

  StopOffscreenTerminal();
  unsetenv("LC_ALL");
  unsetenv("LINES");
  unsetenv("COLUMNS");
  std::setlocale(LC_ALL, "C");
  std::fclose(out);
  std::fclose(in);
  ClearDevice();
  RequestGraphicsMode(GraphicsMode::Auto);
  ChooseGraphicsDisplay(-1, -1);
}

}  // namespace
