#include "app/Batch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/BatchSession.h"
#include "platform/ProgramState.h"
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

class BatchTest : public BatchSession {};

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
  EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string("'\0'\n", 4)), std::string::npos);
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
