#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "screen/LineRecord.h"
#include "screen/LineStore.h"

namespace {

// Reports, when the key script runs out, the piece numbers of the current
// window's records: the dumped screen does not show them.
void ReportPieceNumbers() {
  for (const EditLine* l = FirstLine; l; l = l->next)
    std::fprintf(stderr, "%d;", l->piece);
  std::fflush(stderr);
}

void RunProgram(const std::string& script) {
  std::string message;
  InitConsole();
  if (!StartHeadlessBackend(script, false, message))
    std::exit(3);
  SetBackendEndHook(ReportPieceNumbers);
  StartProgram();
  RunMainLoop();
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
  EXPECT_EXIT(RunProgram(script), ::testing::ExitedWithCode(0), "^1;2;$");
}

}  // namespace
