#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lang/LineRecord.h"
#include "platform/Console.h"
#include "screen/LineStore.h"
#include "screen/ProgramRun.h"

namespace {

// Reports, when the key script runs out, the piece numbers of the current
// window's records: the dumped screen does not show them.
void ReportPieceNumbers() {
  for (const EditLine* l = FirstLine; l; l = l->next)
    std::fprintf(stderr, "%d;", l->piece);
  std::fflush(stderr);
}

TEST(PieceNumbers, JoiningAnEmptyLineKeepsTheContinuationsInOrder) {
  // A comment of 84 characters takes two rows; Enter at the end of its
  // first row leaves an empty line holding the second row, and Backspace
  // joins that empty line back: its record goes, and the second row is
  // piece 2 again.
  std::string comment = "//";
  for (int i = 0; i < 27; ++i)
    comment += " ab";
  const std::string script = "<F10>" + comment + "<Up><End><Enter><BS>";
  EXPECT_EXIT(RunProgram(script, ReportPieceNumbers), ::testing::ExitedWithCode(0), "^1;2;$");
}

}  // namespace
