// Characters typed that code page 437 cannot hold, or glyphs that stand for
// control codes: the editor beeps and inserts nothing (2×3 gave 23 and 1→2
// gave 12, silently); × ÷ − type * / -.
#include <gtest/gtest.h>

#include <cstdio>

#include "lang/LineRecord.h"
#include "platform/Console.h"
#include "screen/LineStore.h"
#include "screen/ProgramRun.h"

namespace {

void ReportLineAndTones() {
  std::fprintf(stderr, "[%s] tones %ld\n", FirstLine->text.c_str(), TonesAsked);
}

TEST(RefusedCharacters, BeepAndInsertNothing) {
  EXPECT_EXIT(RunProgram("1→2€3×4÷5−6", ReportLineAndTones), ::testing::ExitedWithCode(0),
              "^\\[123\\*4/5-6\\] tones 2\n$");
}

}  // namespace
