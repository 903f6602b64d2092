#include "app/Batch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSession.h"
#include "interp/Evaluator.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "value/Settings.h"

namespace {

// One session: every row sees what the rows before it defined.
const BatchCase Session[] = {
    {"x+x", "2*X\n", ""},
    {"x*(y+1)", "X+X*Y\n", ""},
    {"(x*y)^2", "X²*Y²\n", ""},
    {"1/x^2", "1/X²\n", ""},
    {"x==x", "TRUE\n", ""},
    {"x<>x", "FALSE\n", ""},
    {"y+x", "X+Y\n", ""},
    {"x-2*y", "X-2*Y\n", ""},
    {"x-y/2", "X-0.5*Y\n", ""},
    {"TRUE OR x", "TRUE\n", ""},
    {"f(x,y) = x-y", "Function Defined\n", ""},
    {"f(5,2)", "3\n", ""},
    {"f(1)", "", "Function F requires 2 variable(s)\n"},
    {"TRUE OR f(1)", "TRUE\n", ""},
    {"x = 3", "3\n", ""},
    {"x(2)", "6\n", ""},
    {"x(2)+1", "7\n", ""},
    {"g(t) = EVAL(t+t)", "Function Defined\n", ""},
    {"g(4)", "8\n", ""},
    {"g(z)", "2*Z\n", ""},
    {"2*π", "6.283185\n", ""},
    {"'abc'", "'abc'\n", ""},
    {"(1,'b')", "(1,'b')\n", ""},
    {"DEGREE", "Degree mode set\n", ""},
    {"SIN(30)", "0.5\n", ""},
    {"RADIAN", "Radian mode set\n", ""},
    {"SETINTOL(0)", "Integration tolerance reset to default value\n", ""},
    {"SETINDEPTH(9)", "Integration depth reset\n", ""},
    {"SETSOLVETOL(-1)", "Tolerance for solving algorithm reset to default\n", ""},
    {"AXISOFF", "Axes will not show on next graphics screen\n", ""},
    {"AXISON", "Axes will show on next graphics screen\n", ""},
    {"SIN('abc')", "", "SIN cannot be applied to a string\n"},
    {"SIN(x) = 2", "", "The reserved word SIN cannot be a function name\n"},
    {"   // only a note", "", ""},
    {"h() = h()+1", "Function Defined\n", ""},
    {"h()", "", "Formula is too complex to evaluate--check for infinite recursion\n"},
    {"k(n) = k(n)+1", "Function Defined\n", ""},
    {"k(1)", "", "Too many function variables stored\n"},
    {"ANS", "0.5\n", ""},  // notices and failures leave ANS alone
};

// Faults found by a new user and by fuzzing the batch path: each row failed
// before its mend (cut values, silent wrong input, internal messages).
const BatchCase UserFaults[] = {
    {"2×3", "6\n", ""},  // × ÷ − read as * / -; they were dropped (23)
    {"2÷4", "0.5\n", ""},
    {"5−1", "4\n", ""},
    {"1→2", "", "Cannot use the character → (U+2192) at position 2\n"},
    {"a€b", "", "Cannot use the character € (U+20AC) at position 2\n"},
    {"''=''", "", "Cannot interpret ''='' . Should '=' be '=='?\n"},
    {"''=1", "", "Cannot interpret ''=1 . Should '=' be '=='?\n"},
    {"!()", "", "Nothing inside ( ) to compute\n"},
    {"\"()", "", "Nothing inside ( ) to compute\n"},
    {"(X,!())", "", "Nothing inside ( ) to compute\n"},
    {"x'a'", "", "Cannot interpret X ... '\n"},
    // DISPLAY neither waits nor cuts in batch, and leaves no cell behind
    // when its value also set an error.
    {"DISPLAY(&10^60)",
     "Value displayed\n1000000000000000000000000000000000000000000000000000000000000\n", ""},
    {"DISPLAY(1<TRUE)", "", "Only numbers, booleans or strings can be compared\n"},
    {"DISPLAY('a'<1)", "", "Only numbers, booleans or strings can be compared\n"},
    {"TABLE(x*&10^40,x,1,1,1)",
     "X                         X*(10^40)\n"
     "1                         10000000000000000000000000000000000000000\n\n",
     ""},
    {"2", "2\n", ""},
    // A stored formula whose names gain a meaning later is computed again.
    {"q = SIN(p)+r(2)", "R(2)+SIN(P)\n", ""},
    {"q", "R(2)+SIN(P)\n", ""},
    {"p = 0", "0\n", ""},
    {"r(t) = t*10", "Function Defined\n", ""},
    {"q", "20\n", ""},
    {"m = (n, (n, 1))", "(N,(N,1))\n", ""},
    {"n = 5", "5\n", ""},
    {"m", "(5,(5,1))\n", ""},
};

class BatchTest : public BatchSession {};

TEST_F(BatchTest, UserAndFuzzFaults) { RunSession(UserFaults); }

// A value prints whole on its line, however long (the screen shows all
// 2568 digits of 1000!; batch printed 252 and "...").
TEST_F(BatchTest, LongValuesPrintWhole) {
  std::string digits = Run("&1000!");
  EXPECT_EQ(digits.size(), 2568u);
  EXPECT_EQ(digits.find("..."), std::string::npos);
  std::string list = Run("LIST(k,k,1,300)");
  EXPECT_EQ(list.substr(list.size() - 8), "299,300)");
}

// Bounds around a name without a value were evaluated twice a level, so
// 26 levels took 25 s; at 32 (near the token limit) this test would run for hours.
TEST_F(BatchTest, NestedRangesAroundAnUnknownTakeLinearTime) {
  for (const char* op : {"LIST", "SUM", "PRODUCT"}) {
    SCOPED_TRACE(op);
    std::string e = "w";
    for (int i = 0; i < 32; ++i)
      e = std::string(op) + "(1,k,1," + e + ")";
    std::string text = Run(e.c_str());
    EXPECT_EQ(text.substr(text.size() - 7), "STEP 1)") << text.substr(0, 80);
  }
  EXPECT_EQ(Run("LIST(1,k,1,LIST(1,j,1,v))"),
            "LIST(1, K = 1 TO LIST(1, J = 1 TO V STEP 1) STEP 1)");
  EXPECT_EQ(Run("v = 2"), "2");
  EXPECT_EQ(Run("SUM(k,k,1,SUM(1,j,1,v))"), "3");
}

// A NUL in a line is refused as a character: "y\0y=3" stored 3 in y.
TEST_F(BatchTest, NulIsRefused) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RunBatchEntry(std::string("y\0y=3", 5)));
  EXPECT_FALSE(RunBatchEntry(std::string("SIN\0X", 5)));
  EXPECT_TRUE(RunBatchEntry("y"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Y\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot use the character (U+0000) at position 2\n"
            "Cannot use the character (U+0000) at position 4\n");
}

TEST_F(BatchTest, EntriesPrintAsTheMessageLineShowsThem) { RunSession(Session); }

TEST_F(BatchTest, EntriesLongerThanALineCanHoldAreRefused) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunBatchEntry("1" + std::string(2047, ' ')));
  EXPECT_FALSE(RunBatchEntry(std::string(2049, '1')));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Entry is longer than 2048 characters\n");
}

TEST_F(BatchTest, OutputKeepsNulCharacters) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(RunBatchEntry("CHR(0)"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("'\0'\n", 4));
  // TABLE writes its rows with the same writer.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(RunBatchEntry("TABLE(CHR(x), x, 0, 0, 1)"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string("'\0'\n", 4)),
            std::string::npos);
}

TEST_F(BatchTest, ExitStatus) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunBatchEntries({"1+1", "2+2"}), 0);
  EXPECT_EQ(RunBatchEntries({"1+1", "SIN('a')", "2+2"}), 1);
  std::istringstream in("1+1\n\n   \nq = 4\r\nq*2\n");
  EXPECT_EQ(RunBatchStream(in), 0);
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "2\n4\n2\n4\n2\n4\n8\n");
  EXPECT_EQ(err, "SIN cannot be applied to a string\n");
}

}  // namespace
