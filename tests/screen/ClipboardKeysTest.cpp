// Ctrl-K and Alt-K: what reaches the clipboard is the text that reads back.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Backend.h"
#include "screen/ProgramRun.h"

namespace {

void ReportClipboard() { std::fprintf(stderr, "[%s]\n", ClipboardText().c_str()); }

// The last value, whole and in the batch form (a matrix in braces, a
// string quoted); a label such as "Function Defined" leaves it.
TEST(ClipboardKeys, CtrlKCopiesTheLastValue) {
  EXPECT_EXIT(RunProgram("{1,2;3,4}<Enter><dump><Esc><C-K>", ReportClipboard),
              ::testing::ExitedWithCode(0), "^\\[\\{1,2;3,4\\}\\]\n$");
  EXPECT_EXIT(RunProgram("'it''s π'<Enter><dump>f(x) = x<Enter><dump><C-K>", ReportClipboard),
              ::testing::ExitedWithCode(0), "^\\['it''s π'\\]\n$");
  EXPECT_EXIT(RunProgram("<C-K>", ReportClipboard), ::testing::ExitedWithCode(0), "^\\[\\]\n$");
}

// The logical line under the cursor, its pieces joined as the compiler
// reads them (a Tab's break only lays the line out; its indent stays), in UTF-8.
TEST(ClipboardKeys, AltKCopiesTheLogicalLine) {
  EXPECT_EXIT(RunProgram("1+2<Tab>+3√4<Home><A-K>", ReportClipboard), ::testing::ExitedWithCode(0),
              "^\\[1\\+2 \\+3√4\\]\n$");
}

}  // namespace
