#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Console.h"
#include "screen/LineStore.h"
#include "screen/ProgramRun.h"

namespace {

// Reports, when the key script runs out, which rows of the line area show
// highlighted text: the dumped screen carries characters only.
void ReportHighlightedRows() {
  for (int row = 1; row <= ScreenRows; ++row) {
    const ScreenCell& cell = TextScreen[row - 1][1];
    if (cell.ch != ' ' && cell.attr == LineAttr.highlight)
      std::fprintf(stderr, "highlighted %d;", row);
  }
  std::fflush(stderr);
}

TEST(Highlight, ErrorDeepInARoutineIsHighlightedInTheSubroutineWindow) {
  // A calls B, and B's second line fails: after the message the subroutine
  // window shows that line, and only it, in the highlight colour.
  const std::string script =
      "<F10>PROCEDURE A<Enter>x = 1<Enter>B(2)<Enter>END<Enter>"
      "PROCEDURE B(n)<Enter>y = n<Enter>z = SIN('a')<Enter>END<F10>A<Enter><Space>";
  EXPECT_EXIT(RunProgram(script, ReportHighlightedRows), ::testing::ExitedWithCode(0),
              "^highlighted 11;$");
}

TEST(Highlight, AFailedEntryStaysHighlighted) {
  // A key typed ahead while an entry computes is read by the interrupt
  // poll, so each computing Enter is followed by a dump, which waits.
  EXPECT_EXIT(RunProgram("1+2<Enter><dump>SIN('a')<Enter><dump><Space>", ReportHighlightedRows),
              ::testing::ExitedWithCode(0), "^highlighted 7;$");
}

}  // namespace
