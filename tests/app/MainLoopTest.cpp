/*
 * Checks the low-memory limit and the text of the warning screen. The screen test runs in a child
 * process, where the exhausted key script ends the run and the end hook prints the top rows to
 * stderr for EXPECT_EXIT to match.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/MainLoop.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "screen/StatusLine.h"

namespace {

TEST(MainLoop, WarnsAtSixteenKilobytesAndBelow) {
  EXPECT_TRUE(MemoryIsLow(16384));
  EXPECT_TRUE(MemoryIsLow(0));
  EXPECT_FALSE(MemoryIsLow(16385));
}

// Prints the first rows of the screen when the key script runs out.
void PrintTopRows() {
  for (int row = 0; row < 8; ++row) {
    std::string text;
    for (const ScreenCell& c : TextScreen[row])
      text += static_cast<char>(c.ch);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    std::fprintf(stderr, "%s|", text.c_str());
  }
  std::fflush(stderr);
}

TEST(MainLoop, LowMemoryWarningScreen) {
  auto warn = [] {
    std::string message;
    InitConsole();
    StartHeadlessBackend("", false, message);
    // The hook must be set before WarnLowMemory, which does not return here.
    SetBackendEndHook(PrintTopRows);
    SaveStartupScreen();
    SaveScreen();
    WarnLowMemory(12345);  // waits for a key; the empty script ends the run there
  };
  EXPECT_EXIT(warn(), ::testing::ExitedWithCode(0),
              "^Available memory is only 12345 bytes. You may increase\\|"
              "available memory by erasing some old input from the calculator window or\\|"
              "some procedures from the subroutine window or by pressing Shift-F9 to change\\|"
              "the storage location of the last graph from memory to disk.   If you do not\\|"
              "increase available memory, QK may suddenly stop working.\\|"
              "\\|Push any key to continue\\|\\|$");
}

}  // namespace
