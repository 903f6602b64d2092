#include "interp/Evaluator.h"

#include <gtest/gtest.h>

#include "TempFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "interp/Dispatch.h"
#include "interp/EntryRunner.h"
#include "modules/Graphics2D.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "value/OperatorTable.h"

namespace {

struct EvalCase {
  const char* entry;
  const char* expected;
};

// Numbers, constants, the operators of the value layer and the element-wise
// rules over lists.
const EvalCase Values[] = {
    {"2*PI", "6.283185"},
    {"3\\6", "2"},
    {"7 MOD 3", "1"},
    {"2^10", "1024"},
    {"\x8C*\x8C", "-1"},  // î*î: a complex result without imaginary part shows as a real
    {"SIN(0)+COS(0)", "1"},
    {"(1,2,3)+10", "(11,12,13)"},
    {"10-(1,2)", "(9,8)"},
    {"(1,2,3)*(4,5)", "(4,10)"},
    {"-(1,2)", "(-1,-2)"},
    {"SQRT((4,9))", "(2,3)"},
    {"ISALIST((1,2))", "TRUE"},
    {"ISBIGNUM(2)", "FALSE"},
    {"UNDEFINED+1", "UNDEFINED"},
    {"UNDEFINED==UNDEFINED", "TRUE"},
    {"'a'<'b'", "TRUE"},
    {"DET(5)", "5"},
    {"TRACE(5)", "5"},
    {"ROWS(5)", "1"},
    {"QR(5)", "UNDEFINED"},
    {"RANK(0)", "0"},
    {"DENOMINATOR(0.5)", "0.5"},
    {"NUMERATOR(0.5)", "0.5"},
    {"FLOAT(FIX(0.5))", "0.5"},
    {"RED+WHITE", "19"},
    {"INDEPTH", "5"},
    {"TRUE AND FALSE", "FALSE"},
    {"1<2", "TRUE"},
};

TEST_F(InterpTest, ValuesOfOperators) {
  for (const EvalCase& c : Values) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(RunText(c.entry), c.expected);
  }
}

// Operators on unknowns go to the simplifier; constants fold.
const EvalCase Formulas[] = {
    {"x+x", "2*X"},       {"x*(y+1)", "X+X*Y"}, {"(x*y)^2", "X\xFD*Y\xFD"},
    {"1/x^2", "1/X\xFD"}, {"x==x", "TRUE"},     {"x<>x", "FALSE"},
    {"NOT(NOT(x))", "X"}, {"SIN(x)", "SIN(X)"}, {"TRUE AND x", "X"},
};

TEST_F(InterpTest, FormulasOverUnknowns) {
  for (const EvalCase& c : Formulas) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(RunText(c.entry), c.expected);
  }
}

// TRUE OR x and FALSE AND x never look at x: a call with the wrong number
// of arguments there raises nothing.
TEST_F(InterpTest, ShortCircuitSkipsTheSecondOperand) {
  EXPECT_EQ(RunText("f(x) = x"), "Function Defined");
  EXPECT_EQ(RunText("TRUE OR f(1,2)"), "TRUE");
  EXPECT_EQ(RunText("FALSE AND f(1,2)"), "FALSE");
  EXPECT_EQ(RunText("FALSE OR f(1,2)"), "error: Function F requires 1 variable(s)");
  EXPECT_EQ(RunText("TRUE OR x"), "TRUE");
}

const EvalCase Messages[] = {
    {"SIN('abc')", "error: SIN cannot be applied to a string"},
    {"'a'+'b'", "error: + cannot be applied to a string"},
    {"EVAL(x)", "error: Use EVAL only at the beginning of a definition"},
    {"SIN((1,'a',3))", "error: SIN cannot be applied to a string"},
};

TEST_F(InterpTest, Messages) {
  for (const EvalCase& c : Messages) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(RunText(c.entry), c.expected);
  }
}

// Cells built by hand for what the compiler refuses to make.
TEST_F(InterpTest, RefusedOperatorCells) {
  struct {
    int op;
    const char* message;
  } rows[] = {
      {OP_NO_OP, "BUG -- null op code encountered"},
      {OP_IF, "Cannot use IF in calculator mode"},
      {OP_EXIT, "Cannot use EXIT in calculator mode"},
  };
  for (const auto& row : rows) {
    Cell* node = NewOpCell(row.op, nullptr, nullptr);
    bool copy = false;
    Cell* result = nullptr;
    Evaluate(copy, false, true, node, result);
    EXPECT_EQ(ErrorText, row.message);
    EXPECT_EQ(result, nullptr);
    ErrorText.clear();
    FreeCells(node);
  }
  EvaluatingInput = true;  // inside a procedure the statements run
  Cell* node = NewOpCell(OP_PROCEDURE, nullptr, nullptr);
  bool copy = false;
  Cell* result = nullptr;
  Evaluate(copy, false, true, node, result);
  EXPECT_EQ(ErrorText, "PROCEDURE unexpected");
  FreeCells(node);
  node = NewOpCell(OP_END, nullptr, nullptr);
  ErrorText.clear();
  Evaluate(copy, false, true, node, result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value.kind, ValueKind::End);
  FreeCells(result);
  FreeCells(node);
  EvaluatingInput = false;
  Evaluate(copy, false, true, nullptr, result);
  EXPECT_EQ(ErrorText, "Nothing inside ( ) to compute");
}

// Share mode hands out constants and stored values themselves; copy mode
// always gives a fresh cell.
TEST_F(InterpTest, OwnershipFlag) {
  Cell* code = NewValueCell(RealValue(2.0));
  bool share = true;
  Cell* result = nullptr;
  Evaluate(share, false, true, code, result);
  EXPECT_EQ(result, code);
  EXPECT_FALSE(share);
  bool copy = false;
  Evaluate(copy, false, true, code, result);
  EXPECT_NE(result, code);
  EXPECT_FALSE(copy);
  FreeCells(result);
  FreeCells(code);

  // ValuesOnly: a name gives UNDEFINED without being looked up.
  Cell* name = NewNameCell("NOBODY", nullptr);
  share = true;
  Evaluate(share, true, true, name, result);
  EXPECT_TRUE(CellIsUndefined(result));
  EXPECT_TRUE(share);
  FreeCells(result);
  FreeCells(name);
}

TEST_F(InterpTest, NoticesReplaceTheValue) {
  EXPECT_EQ(RunText("AXISON"), "Axes will show on next graphics screen");
  EXPECT_TRUE(PictureSettings.axes);
  EXPECT_EQ(RunText("AXISOFF"), "Axes will not show on next graphics screen");
  EXPECT_FALSE(PictureSettings.axes);
  EXPECT_EQ(RunText("KEEPLINE"), "Line style or color will not change automatically");
  EXPECT_EQ(RunText("VARYLINE"), "Line style or color will change automatically");
  EXPECT_EQ(RunText("DEGREE"), "Degree mode set");
  EXPECT_EQ(RunText("SIN(30)"), "0.5");
  EXPECT_EQ(RunText("RADIAN"), "Radian mode set");
  EXPECT_EQ(RunText("SETINDEPTH(9)"), "Integration depth reset");
  EXPECT_EQ(RunText("INDEPTH"), "9");
  EXPECT_EQ(RunText("SETINTOL(0)"), "Integration tolerance reset to default value");
  PictureSettings.axes = true;
}

// A module this version does not carry answers plainly.
TEST_F(InterpTest, ModulesNotCarriedAnswerPlainly) {
  ModuleNotAvailable(OP_EIG);
  EXPECT_EQ(ErrorText, "EIG is not available in this version of QK");
  ErrorText.clear();
}

TEST_F(InterpTest, TraceWritesEveryStep) {
  std::string path = TempFileFor("trace.txt");
  std::remove(path.c_str());
  SetPrinterFile(path);
  TraceOn = true;
  EXPECT_EQ(RunText("1+2"), "3");
  TraceOn = false;
  ClosePrinter();
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::string trace = s.str();
  // The two operands at depth 1, then the sum at depth 0.
  EXPECT_NE(trace.find(" 1: "), std::string::npos) << trace;
  EXPECT_NE(trace.find(" 0: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("OUT: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("TRUE"), std::string::npos) << trace;
  EXPECT_EQ(EvalDepth, 0);
}

// A million evaluation steps leave nothing behind on the heap.
TEST_F(InterpTest, MillionStepsLeaveTheHeapAsItWas) {
  EXPECT_EQ(RunText("a = 2"), "2");
  EXPECT_EQ(RunText("f(x) = x*x+1"), "Function Defined");
  // A call, a list and a product; the poll counter, started far below its
  // refresh mark, counts the steps of one run.
  PollCount = -1000;
  EXPECT_EQ(RunText("b = 4"), "4");
  EXPECT_EQ(RunText("f(a)+(a,3)*b"), "(13,17)");
  int perRun = PollCount + 1000;
  EXPECT_GT(perRun, 20);
  long before = HeapBlocks();
  EditLine* line = BuildTestEntry("f(a)+(a,3)*b");
  ResolveParameters = true;
  for (long steps = 0; steps < 1000000; steps += perRun) {
    bool copy = false;
    Cell* result = nullptr;
    Evaluate(copy, false, true, line->code, result);
    ASSERT_TRUE(ErrorText.empty()) << ErrorText;
    FreeCells(result);
  }
  FreeTestEntry(line);
  EXPECT_EQ(HeapBlocks(), before);
  EXPECT_EQ(StackTop, 0);
}

// A module that asks for values only gets UNDEFINED for every name in a
// formula, however plain the formula's numbers are.
TEST_F(InterpTest, ValuesOnlyLeavesNamesUnlookedAt) {
  EXPECT_EQ(RunText("x = 2"), "2");
  for (const char* text : {"x+1", "2*3+x", "1+2"}) {
    EditLine* line = BuildTestEntry(text);
    Value v;
    EvaluateToValue(false, true, line->code, v);
    EXPECT_EQ(v.kind, std::string(text) == "1+2" ? ValueKind::Real : ValueKind::Undefined) << text;
    FreeTestEntry(line);
  }
}

}  // namespace
