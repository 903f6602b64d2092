// Routines of the subroutine window, run in-process: the lines are compiled
// as the window compiles them, called from calculator entries, and their
// WRITE lines read from standard output (batch mode).
#include "interp/Statement.h"

#include <gtest/gtest.h>

#include "TempFiles.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "interp/CompiledRoutine.h"
#include "interp/EntryRunner.h"
#include "interp/PlainEngine.h"
#include "interp/Simplifier.h"
#include "interp/SlotLoop.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"

namespace {

class StatementTest : public InterpTest {
protected:
  std::vector<EditLine*> lines;  // the subroutine window, one piece a line
  EditLine* oldFirst = nullptr;

  void SetUp() override {
    InterpTest::SetUp();
    BatchMode = true;
    oldFirst = SubroutineSlot.firstLine;
  }
  void TearDown() override {
    FreeLines();
    SubroutineSlot.firstLine = oldFirst;
    BatchMode = false;
    InterpTest::TearDown();
  }
  void FreeLines() {
    for (EditLine* line : lines)
      FreeLine(line);
    lines.clear();
    SubroutineSlot.firstLine = nullptr;
  }
  // Makes `text` the subroutine window and compiles its lines.
  void Window(std::initializer_list<const char*> text) {
    WindowOf(std::vector<std::string>(text.begin(), text.end()));
  }
  void WindowOf(const std::vector<std::string>& text) {
    FreeLines();
    lines = CompiledSubroutineLines(text);
    SubroutineSlot.firstLine = lines.empty() ? nullptr : lines.front();
  }
  // Runs an entry; what it printed, then its result line.
  std::string Output(const char* entry) {
    testing::internal::CaptureStdout();
    std::string result = RunText(entry);
    return testing::internal::GetCapturedStdout() + result;
  }
  // The index of ErrorLine among the window's lines, -1 when it is none of them.
  int ErrorIndex() {
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k] == ErrorLine)
        return static_cast<int>(k);
    return -1;
  }
};

// The numbers a variable holds, exactly (the shown value has 7 digits).
std::string ExactValue(std::string name) {
  for (char& ch : name)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const VariableRecord* record = FindVariable(name);
  const Cell* v = record ? record->value : nullptr;
  if (!v)
    return "none";
  std::ostringstream out;
  out << int(v->kind) << ' ' << int(v->value.kind) << ' ' << std::hexfloat << ToDouble(v->value.re)
      << ' ' << ToDouble(v->value.im) << (v->next ? " ..." : "");
  return out.str();
}

const std::initializer_list<const char*> Recursion = {
    "FUNCTION FACT(n)",  //
    "IF n <= 1",         //
    "  RETURN 1",        //
    "END",               //
    "RETURN n*FACT(n-1)",
    "END",
    "",
    "FUNCTION FIB(n)",  //
    "IF n < 2 THEN",    //
    "  RETURN n",       //
    "END",              //
    "RETURN FIB(n-1) + FIB(n-2)",
    "END",
};

TEST_F(StatementTest, RecursiveFunctionsInFormulas) {
  Window(Recursion);
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"FACT(1)", "1"},
      {"FACT(10)", "3628800"},
      {"FIB(0)", "0"},
      {"FIB(15)", "610"},
      {"2*FACT(3)+1", "13"},
      {"FACT(FIB(5))", "120"},
      {"FACT(3, 4)", "error: Function FACT requires 1 variable(s)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunText(c.entry), c.shown) << c.entry;
  EXPECT_EQ(FindVariable("N"), nullptr);  // the parameters lived for their calls only
  EXPECT_EQ(RunText("ANS"), "120");       // a call in a formula is a plain entry
}

TEST_F(StatementTest, ProceduresWriteAndNestedLoopsExit) {
  Window({
      "PROCEDURE GRID(last)",
      "FOR i = 1 TO last",
      "  j = 0",
      "  WHILE TRUE",
      "    j = j + 1",
      "    IF j > i THEN",
      "      EXIT",
      "    END",
      "  END",
      "  WRITE('row ', i, ': ', j, i*j)",
      "  IF i == 3",
      "    EXIT",
      "  END",
      "END",
      "k = 0",
      "REPEAT",
      "  k = k + 4",
      "UNTIL k > 9",
      "PAUSE",  // nothing to wait for without a screen
      "WRITE(k, i)",
      "END",
  });
  EXPECT_EQ(Output("GRID(5)"),
            "row 1: 2 2\nrow 2: 3 6\nrow 3: 4 12\n12 3\nSubroutine Procedure executed");
  EXPECT_EQ(Output("GRID(0)"), "12 1\nSubroutine Procedure executed");  // no turn of the FOR
  Window({"PROCEDURE NULS", "WRITE('a'|CHR(0)|'b', 1)", "END"});
  EXPECT_EQ(Output("NULS"), std::string("a\0b1\n", 5) + "Subroutine Procedure executed");
  // A RETURN alone leaves a procedure early; in a function it gives UNDEFINED.
  Window({"PROCEDURE EARLY(a)", "IF a > 1", "RETURN", "END", "WRITE(a)", "END", "FUNCTION NOTHING",
          "RETURN", "END"});
  EXPECT_EQ(Output("EARLY(1)"), "1\nSubroutine Procedure executed");
  EXPECT_EQ(Output("EARLY(5)"), "Subroutine Procedure executed");
  EXPECT_EQ(Output("NOTHING()"), "UNDEFINED");
}

TEST_F(StatementTest, ForCountsUpDownAndRefusesAZeroStep) {
  Window({
      "PROCEDURE COUNT(a, b, s)",
      "n = 0",
      "FOR t = a TO b STEP s",
      "  n = n + 1",
      "END",
      "WRITE(n, t)",
      "END",
      "PROCEDURE SKIP",  // the body moves the variable on by itself
      "n = 0",
      "FOR t = 1 TO 10",
      "  t = t + 2",
      "  n = n + 1",
      "END",
      "WRITE(n, t)",
      "END",
  });
  struct Case {
    const char* entry;
    const char* output;
  } cases[] = {
      {"COUNT(1, 10, 1)", "10 11\n"},
      {"COUNT(5, 1, -2)", "3 -1\n"},
      {"COUNT(0, 1, 0.25)", "5 1.25\n"},
      {"COUNT(1, 0, 1)", "0 1\n"},
      {"COUNT(3, 3, -1)", "1 2\n"},
      // fractional steps keep their last turn despite rounding
      {"COUNT(0, 1, 0.1)", "11 1.1\n"},
      {"COUNT(1, 0, -0.1)", "11 -0.1\n"},
      {"COUNT(0, 100, 0.01)", "10001 100.01\n"},
      {"SKIP", "4 13\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Output(c.entry), std::string(c.output) + "Subroutine Procedure executed") << c.entry;
  EXPECT_EQ(Output("COUNT(1, 2, 0)"), "error: FOR cannot count with a STEP of 0");
  EXPECT_EQ(ErrorIndex(), 2);
  EXPECT_EQ(Output("COUNT(1, 'a', 1)"), "error: FOR limits and STEP must be real numbers: 'a'");
}

TEST_F(StatementTest, IfElseChains) {
  Window({
      "FUNCTION KIND(x)",
      "IF x < 0",
      "  RETURN 'negative'",
      "ELSE IF x == 0",
      "  RETURN 'zero'",
      "ELSE IF x < 10",
      "  k = 'small'",
      "ELSE",
      "  k = 'large'",
      "END",
      "RETURN k",
      "END",
  });
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {{"KIND(-2)", "'negative'"},
               {"KIND(0)", "'zero'"},
               {"KIND(3)", "'small'"},
               {"KIND(99)", "'large'"},
               {"KIND(y)", "error: IF condition is neither TRUE nor FALSE: Y<0"}};
  for (const Case& c : cases)
    EXPECT_EQ(RunText(c.entry), c.shown) << c.entry;
  EXPECT_EQ(ErrorIndex(), 1);
}

TEST_F(StatementTest, ParametersAreLocalToTheirCall) {
  Window({
      "FUNCTION ADD(x, y)",  // x shadows the calculator's x
      "x = x + y",
      "RETURN x + SEEN",
      "END",
      "FUNCTION SEEN",  // sees the calculator's variables, not its caller's parameters
      "RETURN y",
      "END",
      "FUNCTION NOVALUE(a)",
      "b = a",
      "END",
      "FUNCTION KEEPS(n)",  // the calculator's N made by SETN does not hide the parameter
      "SETN",
      "RETURN n",
      "END",
      "PROCEDURE SETN",
      "n = 5",
      "END",
  });
  EXPECT_EQ(RunText("KEEPS(1)"), "1");
  EXPECT_EQ(RunText("n"), "5");
  EXPECT_EQ(RunText("x = 100"), "100");
  EXPECT_EQ(RunText("ADD(1, 2)"), "3+Y");
  EXPECT_EQ(RunText("y = 7"), "7");
  EXPECT_EQ(RunText("ADD(1, 2)"), "10");
  EXPECT_EQ(RunText("x"), "100");
  EXPECT_EQ(RunText("NOVALUE(4)"), "UNDEFINED");  // no RETURN
  EXPECT_EQ(RunText("b"), "4");
}

// A FUNCTION called in a formula runs once, whichever way the formula is
// worked out: where the plain-number path has run a call and then cannot
// go on (the value is a list, a later operand is not a number, a condition
// is not TRUE or FALSE), the rest takes the call's value as it came.
TEST_F(StatementTest, ACallInAFormulaRunsOnce) {
  struct Case {
    const char* lines;  // the lines of CASE before its RETURN, ';' between lines
    const char* shown;  // CASE's value: {r, calls} as shown
  } cases[] = {
      {"r = 1 + TWICE(3)", "(7,1)"},
      {"r = TWICE(1) + PAIR(2)", "((4,4),2)"},
      {"r = PAIR(1) + TWICE(2)", "((5,5),2)"},
      {"s = {1, 2};r = TWICE(1) + s", "((3,4),1)"},
      {"r = TWICE(TWICE(1)) * 2 + TWICE(0)", "(8,3)"},
      {"r = PAIR(TWICE(1) + 1)", "((3,3),2)"},
      {"r = SUM(TWICE(i) + 1, i, 1, 3)", "(15,3)"},
      {"r = 0;FOR k = 1 TO 3;r = r + TWICE(k) - TWICE(k);END", "(0,6)"},
      {"r = 0;IF TWICE(1) > 1;r = 1;END", "(1,1)"},
      {"r = NONE(1) + 1", "(UNDEFINED,1)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text = {"FUNCTION CASE", "calls = 0"};
    for (std::string_view rest = c.lines; !rest.empty();) {
      size_t cut = rest.find(';');
      text.emplace_back(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? "" : rest.substr(cut + 1);
    }
    for (const char* line :
         {"RETURN {r, calls}", "END", "FUNCTION TWICE(x)", "calls = calls + 1", "RETURN 2*x", "END",
          "FUNCTION PAIR(x)", "calls = calls + 1", "RETURN {x, x}", "END", "FUNCTION NONE(x)",
          "calls = calls + 1", "RETURN", "END"})
      text.emplace_back(line);
    WindowOf(text);
    EXPECT_EQ(RunText("CASE"), c.shown) << c.lines;
  }
  // A condition that is no TRUE or FALSE is told with the value the one call gave.
  WindowOf({"FUNCTION ASKIF", "calls = 0", "IF TWICE(1)", "END", "END", "FUNCTION ASKWHILE",
            "calls = 0", "WHILE NONE(1) > 0", "END", "END", "FUNCTION TWICE(x)",
            "calls = calls + 1", "RETURN 2*x", "END", "FUNCTION NONE(x)", "calls = calls + 1",
            "RETURN", "END"});
  EXPECT_EQ(RunText("ASKIF"), "error: IF condition is neither TRUE nor FALSE: 2");
  EXPECT_EQ(RunText("calls"), "1");
  EXPECT_EQ(RunText("ASKWHILE"), "error: WHILE condition is neither TRUE nor FALSE: UNDEFINED");
  EXPECT_EQ(RunText("calls"), "1");
}

// A FUNCTION that only returns a formula is worked out on its arguments
// as its call would see them: its parameters, the last of a repeated name,
// and the calculator's variables, but not its caller's parameters.
TEST_F(StatementTest, AFormulaFunctionSeesWhatItsCallWouldSee) {
  Window({
      "FUNCTION SQ(a)",
      "RETURN a*a + b",
      "END",
      "FUNCTION SQC(a)",
      "RETURN a*a + c",
      "END",
      "FUNCTION TWO(a, a)",
      "RETURN a",
      "END",
      "FUNCTION OUTER(b)",  // its b is hidden from SQ
      "RETURN SQ(2) + 0*b",
      "END",
      "FUNCTION OUTERC(c)",
      "RETURN SQC(2) + 0*c",
      "END",
      "FUNCTION USES(x)",
      "RETURN SQ(x) + TWO(1, x) + SQ(a + 1)",
      "END",
  });
  EXPECT_EQ(RunText("b = 10"), "10");
  EXPECT_EQ(RunText("a = 100"), "100");
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"OUTER(5)", "14"},    // the calculator's b
      {"OUTERC(5)", "4+C"},  // no c to be seen: a formula
      {"USES(3)", "10233"},  // 9+10 + 3 + 101*101+10
      {"a", "100"},          // the parameter left the calculator's a alone
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunText(c.entry), c.shown) << c.entry;
}

TEST_F(StatementTest, PercentParametersTakeTheFormula) {
  Window({
      "PROCEDURE TABLE2(%f, n)",
      "FOR x = 1 TO n",
      "  WRITE(x, %f)",
      "END",
      "END",
      "PROCEDURE SCALED(a)",
      "TABLE2(a*x, 2)",  // the caller's a goes into the formula
      "END",
  });
  EXPECT_EQ(Output("TABLE2(x^2 + 1, 3)"), "1 2\n2 5\n3 10\nSubroutine Procedure executed");
  EXPECT_EQ(Output("SCALED(10)"), "1 10\n2 20\nSubroutine Procedure executed");
  EXPECT_EQ(RunText("f(t) = TABLE2(t*x, 1)"), "Function Defined");
  // The one-line function's parameter is put in.
  EXPECT_EQ(Output("f(3)"), "1 3\nSubroutine Procedure executed");
}

// A failure takes the user to its line: the innermost routine's failing
// line, or the heading that cut a routine short.
TEST_F(StatementTest, ErrorsNameTheirLine) {
  struct Case {
    std::initializer_list<const char*> window;
    const char* entry;
    const char* message;
    int line;  // index in the window
  } cases[] = {
      {{"PROCEDURE A", "x = 1", "B(2)", "END", "PROCEDURE B(n)", "C(n)", "END", "PROCEDURE C(m)",
        "q = m", "w = SIN('a')", "END"},
       "A",
       "SIN cannot be applied to a string",
       9},
      {{"PROCEDURE A", "ELSE", "END"}, "A", "ELSE without IF", 1},
      {{"PROCEDURE A", "WHILE TRUE", "UNTIL TRUE", "END"}, "A", "UNTIL without REPEAT", 2},
      {{"PROCEDURE A", "IF TRUE", "EXIT", "END", "END"}, "A", "EXIT outside of a loop", 2},
      {{"PROCEDURE A", "REPEAT", "x = 1", "END", "END"}, "A", "REPEAT without UNTIL", 3},
      {{"PROCEDURE A", "FOR i = 1 TO 2", "PROCEDURE B", "END"}, "A", "FOR without END", 2},
      {{"PROCEDURE A", "x = 1", "FUNCTION B", "RETURN 1", "END"},
       "A",
       "PROCEDURE A without END",
       2},
      {{"PROCEDURE A", "B(1, 2)", "END", "PROCEDURE B(x)", "END"},
       "A",
       "Procedure B requires 1 variable(s)",
       1},
      {{"PROCEDURE A", "FOR i = 1 TO 3", "i = 'x'", "END", "END"},
       "A",
       "FOR variable I is no longer a number",
       3},
      {{"PROCEDURE A", "WHILE 1", "END", "END"},
       "A",
       "WHILE condition is neither TRUE nor FALSE: 1",
       1},
  };
  for (const Case& c : cases) {
    Window(c.window);
    EXPECT_EQ(RunText(c.entry), std::string("error: ") + c.message) << c.message;
    EXPECT_EQ(ErrorIndex(), c.line) << c.message;
    EXPECT_EQ(ProcedureDepth(), 0);
  }
}

TEST_F(StatementTest, CompileErrorsAndChangedLines) {
  Window({"PROCEDURE A", "WRITE(1)", "x = 1/", "END"});
  ASSERT_NE(lines[2]->errorText, nullptr);
  std::string message = *lines[2]->errorText;
  EXPECT_EQ(RunText("A"), "error: " + message);  // nothing ran: no WRITE line
  EXPECT_EQ(ErrorIndex(), 2);
  // A line left changed and not compiled runs as it now stands.
  lines[2]->text = "WRITE(2)";
  lines[2]->state = StateChanged;
  EXPECT_EQ(Output("A"), "1\n2\nSubroutine Procedure executed");
}

TEST_F(StatementTest, FailurePastTheLastLineUsesTheMarkerLine) {
  BatchMode = false;  // with a screen, the main loop takes the user to the window
  Window({"PROCEDURE A", "WHILE TRUE"});
  EXPECT_EQ(RunText("A"), "error: WHILE without END");
  ASSERT_NE(ErrorLine, nullptr);
  EXPECT_TRUE(ErrorLine->endOfLines);
  FreeLine(ErrorLine);  // the main loop's part
  ErrorLine = nullptr;
}

TEST_F(StatementTest, EndlessRecursionAndLoopsAreStopped) {
  Window({
      "FUNCTION DEEP(n)",
      "RETURN DEEP(n + 1)",
      "END",
      "PROCEDURE SPIN",
      "WHILE TRUE",
      "END",
      "END",
      "PROCEDURE SPIN2",
      "REPEAT",
      "UNTIL FALSE",
      "END",
      "PROCEDURE SPIN3",
      "FOR i = 1 TO 1E30",
      "END",
      "END",
  });
  EXPECT_EQ(RunText("DEEP(1)"),
            "error: Formula is too complex to evaluate--check for infinite recursion");
  EXPECT_EQ(VariableCount(), 0);  // every level's parameter went
  for (const char* spin : {"SPIN", "SPIN2", "SPIN3"}) {
    ClearKeys();
    PushKey(27);  // ESC, read by the first interrupt check
    EXPECT_EQ(RunText(spin), "error: Computing interrupted--press any key to continue") << spin;
    EXPECT_TRUE(Interrupted);
  }
}

TEST_F(StatementTest, InputReadsStandardInputInBatchMode) {
  Window({
      "PROCEDURE ASK",
      "INPUT('Radius', r)",
      "INPUTS(s)",
      "WRITE('area ', 2*r, ' of ', s)",
      "END",
  });
  std::streambuf* keep = std::cin.rdbuf();
  std::istringstream typed("1+2\nthe circle\nUNDEFINED\n");
  std::cin.rdbuf(typed.rdbuf());
  EXPECT_EQ(Output("ASK"),
            "Radius\nEnter anything: \narea 6 of the circle\nSubroutine Procedure executed");
  EXPECT_EQ(RunText("s"), "'the circle'");
  EXPECT_EQ(Output("ASK"), "Radius\nerror: Input value was UNDEFINED");
  EXPECT_EQ(Output("ASK"), "Radius\nerror: INPUT found no more lines to read");
  std::cin.rdbuf(keep);
  std::cin.clear();
}

// Routines on plain numbers take the evaluator's plain path unless the
// trace is on, which takes the general path for every step: both give the
// same values and count the same polls (the Working line blinks by them).
TEST_F(StatementTest, PlainAndGeneralPathsCountTheSameSteps) {
  Window({
      "FUNCTION WORK(m)",
      "c = 0",
      "FOR k = 1 TO m",
      "v = k",
      "u = HYP(k, 0) + {1} + HYP(1, 1)",  // calls, and a list after the first
      "IF HYP(k, 1) > 0",
      "c = c + HYP(k, 1) - HYP(k, 1)",
      "END",
      "WHILE v <> 1 AND (c < 1E6 OR v/0 == 1)",
      "IF v MOD 2 == 0",
      "v = v DIV 2",
      "ELSE IF v > 1E30",
      "v = 1",
      "ELSE",
      "v = 3*v + 1",
      "END",
      "c = c + 1 + FRAC(SQRT(v)) - INT(v/3)*0 + RE(\x8C*\x8C*0)",
      "END",
      "END",
      "RETURN {c, HYP(m, c), 1/3 - 1/3*m/m, -7 DIV 2, -7 MOD 2, 2^-1}",
      "END",
      "FUNCTION HYP(a, b)",
      "RETURN a*a + b*b",
      "END",
  });
  std::string path = TempFileFor("plain_trace.txt");
  std::string values[2];
  int polls[2];
  for (int traced = 0; traced < 2; ++traced) {
    std::remove(path.c_str());
    SetPrinterFile(path);
    TraceOn = traced == 1;
    PollCount = -100000000;
    values[traced] = Output("WORK(12)");
    polls[traced] = PollCount + 100000000;
    TraceOn = false;
    ClosePrinter();
  }
  std::remove(path.c_str());
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(polls[0], polls[1]);
  EXPECT_GT(polls[0], 1000) << values[0];
}

// Σ and PRODUCT work a term of plain numbers out on the numbers: with the
// trace on the walk does it, and the values and polls must agree.
TEST_F(StatementTest, SumsOnTheNumbersMatchTheWalk) {
  const char* entries[] = {
      "SUM(1/i^2, i, 1, 300)",
      "PRODUCT(1 + 1/i, i, 1, 50)",
      "SUM(i^0.5 + (-i)^0.5, i, 1, 20)",        // EXP and LN, a complex term
      "SUM((i - 1)^0 + 2^(i - 40), i, 1, 60)",  // 0^0 is UNDEFINED; 2^-39 exact
      "SUM(1/(i - 3), i, 1, 5)",
      "SUM(x*i + i^2, i, 1, 10)",  // a formula among the terms
      "SUM(i MOD 3 == 0, i, 1, 10)",
      "SUM(SUM(j^3, j, 1, i), i, 1, 30)",
      "SUM((1E20*i)^2, i, 1, 3)",  // past the 1E37 guard
      "SUM(i^-2147483648, i, 1, 2)",
      "SUM(SQRT(i - 5) + SIN(i)*COS(i) - ABS(3 - i), i, 1, 10)",  // one-operand routines
      "SUM(INT(i*1E9), i, 1, 5)",                                 // a routine that reports
  };
  std::string path = TempFileFor("sums_trace.txt");
  for (const char* entry : entries) {
    std::string shown[2];
    long polls[2];
    for (int traced = 0; traced < 2; ++traced) {
      std::remove(path.c_str());
      SetPrinterFile(path);
      TraceOn = traced == 1;
      PollCount = -100000000;
      shown[traced] = RunText(entry);
      polls[traced] = PollCount + 100000000;
      TraceOn = false;
      ClosePrinter();
    }
    EXPECT_EQ(shown[0], shown[1]) << entry;
    EXPECT_EQ(polls[0], polls[1]) << entry;
  }
  std::remove(path.c_str());
}

// A FUNCTION of one formula over its parameters is worked out by the
// formula's compact form: with the trace on the walk does it, and the values
// and polls must agree, for values of every plain kind and a report.
TEST_F(StatementTest, FormulaFunctionsMatchTheWalk) {
  Window({
      "FUNCTION P(a, b)",
      "RETURN a^2 - b/3 + SQRT(a - 2)",  // a power, a routine, a complex value
      "END",
      "FUNCTION R(a, b, a)",
      "RETURN a MOD b - a",  // the last of a name
      "END",
      "FUNCTION L(a, b)",
      "RETURN a < b + 1",  // a Boolean
      "END",
      "FUNCTION Q(a)",
      "RETURN INT(a*1E9)",
      "END",
      "FUNCTION WORK(m)",
      "t = 0",
      "FOR k = 1 TO m",
      "t = t + P(k, k + 0.5) + R(k, 3, 2*k) + P($10, 2)",
      "END",
      "RETURN {t, R(1, 2, 3), P(0, 0), Q(1)}",
      "END",
  });
  const char* entries[] = {"WORK(12)",
                           "Q(2)",
                           "Q(3)",
                           "P(x, 1)",
                           "R(1, 1, UNDEFINED)",
                           "(L(1, 2), L(3, 1), L(1, 0 + 1i))"};
  std::string path = TempFileFor("formula_trace.txt");
  for (const char* entry : entries) {
    std::string shown[2];
    long polls[2];
    for (int traced = 0; traced < 2; ++traced) {
      std::remove(path.c_str());
      SetPrinterFile(path);
      TraceOn = traced == 1;
      PollCount = -100000000;
      shown[traced] = RunText(entry);
      polls[traced] = PollCount + 100000000;
      TraceOn = false;
      ClosePrinter();
    }
    EXPECT_EQ(shown[0], shown[1]) << entry;
    EXPECT_EQ(polls[0], polls[1]) << entry;
  }
  std::remove(path.c_str());
}

// FUNCTIONs of IF, ELSE and RETURN on their parameters run compiled: the
// same values, messages and polls as the walk (the trace on), where the
// run is taken to its end and where it leaves the call to the runner (a
// value that is no Real, a result that is not defined, a recursion deeper
// than it takes, a FUNCTION that ends without RETURN).
TEST_F(StatementTest, CompiledFunctionsMatchTheWalk) {
  Window({
      "FUNCTION FIB(n)",
      "IF n < 2",
      "RETURN n",
      "END",
      "RETURN FIB(n-1) + FIB(n-2)",
      "END",
      "FUNCTION ACK(m, n)",
      "IF m == 0",
      "RETURN n + 1",
      "END",
      "IF n == 0",
      "RETURN ACK(m - 1, 1)",
      "END",
      "RETURN ACK(m - 1, ACK(m, n - 1))",
      "END",
      "FUNCTION SIGN(x)",
      "IF x < 0",
      "RETURN -1",
      "ELSE IF x == 0",
      "RETURN 0",
      "ELSE IF x > 1E6",
      "RETURN 2^40 / 3",
      "ELSE",
      "RETURN ODD(x) * 2 + x^3 DIV 7 - x MOD 4 + 1/x",
      "END",
      "END",
      "FUNCTION ODD(k)",  // mutual recursion
      "IF k == 0",
      "RETURN 0",
      "END",
      "RETURN 1 - EVEN(k - 1) * 1",
      "END",
      "FUNCTION EVEN(k)",
      "IF k == 0",
      "RETURN 1",
      "END",
      "RETURN 1 - ODD(k - 1)",
      "END",
      "FUNCTION DOWN(n)",
      "IF n <= 0",
      "RETURN 10 / n",  // by zero at the bottom
      "END",
      "RETURN DOWN(n - 1) + 1",
      "END",
      "FUNCTION NONE(n)",
      "IF n > 0",
      "RETURN n",
      "END",
      "END",
      "FUNCTION DEPTH(n)",
      "IF n == 0",
      "RETURN 0",
      "END",
      "RETURN 1 + DEPTH(n-1)",
      "END",
      "FUNCTION H(H)",  // H(...) in it is the parameter times the argument
      "IF H < 1",
      "RETURN 0",
      "END",
      "RETURN H(H - 1) + 1",
      "END",
      "FUNCTION WORK(m)",
      "t = 0",
      "FOR k = 1 TO m",
      "t = t + FIB(k MOD 9) + SIGN(k - 5) + NONE(k - 3)",
      "END",
      "RETURN t",
      "END",
      // FOR loops of plain assignments, run on the numbers in slots.
      "FUNCTION SQ(n)",
      "s = 0",
      "FOR r = 1 TO n",
      "s = s + r*r",
      "END",
      "RETURN s",
      "END",
      "FUNCTION TENTHS(n)",  // a fractional and a falling STEP, a nest
      "u = 0",
      "FOR j = n TO 1 STEP -3",
      "FOR r = 0 TO j STEP 0.1",
      "u = u + r / 3",
      "w = u * r - 2^j",
      "END",
      "END",
      "RETURN u + w",
      "END",
      "FUNCTION JUMPS(n)",  // the body moves the FOR variable
      "w = 0",
      "FOR r = 1 TO n",
      "r = r + 1.5",
      "w = w + r",
      "END",
      "RETURN w",
      "END",
      "FUNCTION BYZERO(n)",  // stops in the middle of a turn
      "q = 0",
      "FOR r = 1 TO n",
      "w = q * 2",
      "q = q + 1/(5 - r)",
      "END",
      "RETURN q",
      "END",
      "FUNCTION GROWS(n)",  // leaves the Reals half-way
      "b = 1",
      "FOR r = 1 TO n",
      "b = b * 1000 + r",
      "END",
      "RETURN b",
      "END",
      "FUNCTION TWICE(n)",  // a parameter read and assigned
      "FOR r = 1 TO 6",
      "n = n * 2 + r",
      "END",
      "RETURN n",
      "END",
      "FUNCTION SLOWER(n)",  // a variable that is not a Real at the start
      "q = SQRT(-4)",
      "FOR r = 1 TO n",
      "q = q * 2",
      "END",
      "RETURN q",
      "END",
      // Bodies of blocks, nested FOR loops and calls, on slots.
      "FUNCTION COLLATZ(m)",
      "c = 0",
      "FOR p = 1 TO m",
      "v = p",
      "WHILE v <> 1",
      "IF v MOD 2 == 0",
      "v = v DIV 2",
      "ELSE",
      "v = 3*v + 1",
      "END",
      "c = c + 1",
      "END",
      "END",
      "RETURN c",
      "END",
      "FUNCTION HYP(a, b)",
      "RETURN a*a + b*b",
      "END",
      "FUNCTION GRID(m)",  // the inner limits from the outer variable
      "g = 0",
      "FOR p = 1 TO m",
      "FOR j = p TO m STEP 0.5",
      "g = g + HYP(p, j) / SQRT(j)",
      "END",
      "END",
      "RETURN g",
      "END",
      "FUNCTION CHAIN(n)",  // ELSE IF, a plain ELSE, REPEAT, EXIT
      "u = 0",
      "FOR p = 1 TO n",
      "IF p MOD 3 == 0",
      "u = u + 1",
      "ELSE IF p MOD 3 == 1",
      "u = u * 2",
      "ELSE",
      "u = u - SIN(p)",
      "END",
      "w = 0",
      "REPEAT",
      "w = w + 1",
      "IF w > 3",
      "EXIT",
      "END",
      "UNTIL w * p > 7",
      "u = u + w",
      "IF u > 1E5",
      "EXIT",
      "END",
      "END",
      "RETURN u + p",
      "END",
      "FUNCTION PICK(n)",  // an ELSE IF that divides by zero at p = 5
      "q = 0",
      "FOR p = 1 TO n",
      "IF p == 2",
      "q = q + 1",
      "ELSE IF 1/(p - 5) > 0",
      "q = q + 10",
      "END",
      "END",
      "RETURN q",
      "END",
      "FUNCTION FIND(n)",  // EXIT from a nested FOR, RETURN from the body
      "b = 0",
      "FOR p = 1 TO n",
      "FOR j = 1 TO p",
      "IF j == 3",
      "EXIT",
      "END",
      "b = b + j",
      "END",
      "IF b > 40",
      "RETURN b * 1000 + p",
      "END",
      "END",
      "RETURN -b",
      "END",
      "FUNCTION ROOTS(n)",  // SQRT leaves the Reals at p = 4
      "q = 0",
      "FOR p = 1 TO n",
      "w = SQRT(3 - p)",
      "q = q + w",
      "END",
      "RETURN q",
      "END",
      "FUNCTION NOSTEP(n)",  // a nested FOR with a STEP of 0 at p = 3
      "q = 0",
      "FOR p = 1 TO n",
      "FOR j = 1 TO 2 STEP 3 - p",
      "q = q + j",
      "END",
      "END",
      "RETURN q",
      "END",
      "FUNCTION MOVES(n)",  // the body moves the nested FOR's variable
      "q = 0",
      "FOR p = 1 TO n",
      "FOR j = 1 TO 10",
      "j = j + p / 2",
      "q = q + j",
      "END",
      "END",
      "RETURN q + j",
      "END",
      "FUNCTION WIDE(n)",  // counts on the edges of whole numbers
      "q = 0",
      "FOR r = -2^38 TO 2^38 STEP 2^36 + n",
      "q = q + r / 1E9",
      "END",
      "FOR r = 1 TO 10.9999999999",
      "q = q + r",
      "END",
      "FOR r = 5 TO -5 STEP -3",
      "q = q * 2 + r",
      "END",
      "FOR r = 0 TO 3E8 STEP 1E8 - n",
      "q = q + r / 1E6",
      "END",
      "FOR r = 0 TO 3E8 STEP 1E8",
      "q = q + r / 1E7",
      "END",
      "FOR r = 2^38 + 1 TO 2^38 + 5",
      "q = q + 1",
      "END",
      "RETURN q",
      "END",
      "FUNCTION PRIMES(n)",  // a sieve on slots: a list grown, elements read and written
      "s = ()",
      "FOR p = 1 TO n",
      "s = s | (TRUE)",
      "END",
      "c = 0",
      "FOR p = 2 TO n",
      "IF s[p]",
      "c = c + 1",
      "FOR q = p*p TO n STEP p",
      "s[q] = FALSE",
      "END",
      "END",
      "END",
      "RETURN c",
      "END",
      "FUNCTION PICKS(n)",  // elements of Reals read and written, then one past the end
      "s = LIST(p^2, p, 1, 20)",
      "c = 0",
      "FOR p = 1 TO n",
      "c = c + s[p] / p",
      "s[p] = c",
      "END",
      "RETURN c",
      "END",
      "FUNCTION NESTED(n)",  // a call among a call's arguments, on slots
      "q = 0",
      "FOR p = 1 TO n",
      "q = q + HYP(HYP(p, 1), p - 3)",
      "END",
      "RETURN q",
      "END",
      "FUNCTION HALVES(x)",  // reports at the bottom of its recursion
      "IF 1/x > 0",
      "END",
      "RETURN HALVES(x - 0.5)",
      "END",
      "FUNCTION ONE(x)",
      "IF x < 1",
      "RETURN 1",
      "END",
      "RETURN x",
      "END",
      "FUNCTION LATER(n)",  // a call that reports on the second turn
      "q = -2.5",
      "FOR p = 1 TO n",
      "w = 2 * ONE(q)",
      "q = 1/0",
      "END",
      "RETURN w",
      "END",
      "FUNCTION DEEPER(n)",  // calls compiled, then one too deep for them
      "q = 0",
      "FOR p = 1 TO n",
      "IF DEPTH(p) > 0",
      "IF p < n",
      "q = q + DEPTH(p)",
      "ELSE",
      "q = q + DEPTH(1100)",
      "END",
      "END",
      "END",
      "RETURN q",
      "END",
  });
  struct Case {
    const char* entry;
    bool compiled;          // the compiled run gives the value
    bool onSlots = false;   // lines of a FOR loop ran on slots
    const char* left = "";  // the variables compared after the run
  };
  const Case cases[] = {
      {"FIB(15)", true},
      {"ACK(2, 30)", true},
      {"SIGN(-3) + SIGN(0) + SIGN(7) + SIGN(2E6) + SIGN(3)", true},
      {"SIGN(1E30)", false},  // a big number
      {"SIGN(2 + 1i)", false},
      {"DOWN(5)", false},
      {"NONE(1) + NONE(-1)", true},  // the first
      {"DEPTH(1200)", false},        // deeper than a compiled run goes
      {"FIB(x)", false},
      {"H(5)", false},
      {"SQ(1000)", false, true, "s r"},
      {"SQ(0) + SQ(1)", false, true, "s r"},  // one turn
      {"TENTHS(8)", false, true, "u w r j"},
      {"JUMPS(30)", false, true, "w r"},
      {"BYZERO(9)", false, true, "q w r"},
      {"GROWS(30)", false, true, "b r"},
      {"TWICE(3)", false, true, "r"},
      {"SLOWER(40)", false, false, "q r"},
      {"COLLATZ(30)", false, true, "c v p"},
      {"GRID(6)", true, true, "g p j"},
      {"CHAIN(40)", false, true, "u w p"},
      {"PICK(9)", false, true, "q p"},
      {"FIND(20)", false, true, "b j p"},
      {"ROOTS(6)", false, true, "q w p"},
      {"NOSTEP(5)", false, true, "q j p"},
      {"MOVES(4)", false, true, "q j p"},
      {"DEEPER(9)", true, true, "q p"},
      {"WIDE(1)", false, true, "q r"},
      {"PRIMES(400)", false, true, "c s"},
      {"PICKS(15)", false, true, "c s p"},
      {"PICKS(25)", false, true, "c s p"},
      {"NESTED(5)", true, true, "q p"},
      {"HALVES(1.5)", false},
      {"LATER(3)", true, false, "q w p"},
      {"WORK(20)", true},
  };
  std::string path = TempFileFor("compiled_trace.txt");
  RunText("0");
  for (const char* name : {"s", "r", "j", "u", "w", "q", "b", "c", "v", "p", "g"})
    RunText((std::string(name) + " = 0").c_str());
  int variables = VariableCount();
  for (const Case& c : cases) {
    std::string shown[2], left[2];
    long polls[2];
    int errorLine[2];
    long runs = 0, onSlots = 0;
    for (int traced = 0; traced < 2; ++traced) {
      std::remove(path.c_str());
      SetPrinterFile(path);
      TraceOn = traced == 1;
      PollCount = -100000000;
      long before = CompiledRuns(), slotLines = LinesRunOnSlots();
      shown[traced] = RunText(c.entry);
      errorLine[traced] = ErrorIndex();
      if (!traced) {
        runs = CompiledRuns() - before;
        onSlots = LinesRunOnSlots() - slotLines;
      }
      polls[traced] = PollCount + 100000000;
      TraceOn = false;
      ClosePrinter();
      for (std::string name; const char ch : std::string(c.left) + " ")
        if (ch != ' ') {
          name += ch;
        } else if (!name.empty()) {
          left[traced] += name + "=" + ExactValue(name) + " ";
          name.clear();
        }
    }
    EXPECT_EQ(shown[0], shown[1]) << c.entry;
    EXPECT_EQ(polls[0], polls[1]) << c.entry;
    EXPECT_EQ(errorLine[0], errorLine[1]) << c.entry;
    EXPECT_EQ(left[0], left[1]) << c.entry;
    EXPECT_EQ(runs > 0, c.compiled) << c.entry;
    EXPECT_EQ(onSlots > 0, c.onSlots) << c.entry;
    // No parameter is left behind; WORK assigns t and k.
    EXPECT_EQ(VariableCount(), variables + (std::string(c.entry) == "WORK(20)" ? 2 : 0)) << c.entry;
  }
  std::remove(path.c_str());
}

// An operand shared with a variable's value outlives a call that assigns the
// variable while the rest of the operator is evaluated.
TEST_F(StatementTest, ASharedOperandOutlivesACallThatAssignsItsVariable) {
  Window({
      "FUNCTION F(k)",
      "s = (9, 9, 9)",
      "RETURN k",
      "END",
      "FUNCTION G(k)",
      "t = (8, 8, 8)",
      "RETURN k",
      "END",
  });
  RunText("s = LIST(k, k, 1, 100)");
  RunText("t = (1, 2, 3)");
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"s[F(2)]", "2"},  // the list s held when the index began
      {"s", "(9,9,9)"},          {"t[G(3)]", "3"}, {"t = (1, 2, 3)", "(1,2,3)"},
      {"t | G(4)", "(1,2,3,4)"}, {"t", "(8,8,8)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunText(c.entry), c.shown) << c.entry;
}

// A routine's line v = (v, ...) builds the new list around v's own value.
const std::initializer_list<const char*> GrowingLists = {
    "PROCEDURE NEST(n)",
    "v = z",
    "FOR i = 1 TO n",
    "  v = (v, 0)",
    "END",
    "END",
    "PROCEDURE AROUND(n)",  // the value in the middle, beside formulas
    "v = (1, 2)",
    "FOR i = 1 TO n",
    "  v = (i, v, SIN(q), i^2)",
    "END",
    "END",
    "PROCEDURE TWICE(n)",
    "v = (z, 1)",
    "FOR i = 1 TO n",
    "  v = (v, v)",
    "END",
    "END",
    "PROCEDURE MIXED(n)",
    "v = (z, 0)",
    "FOR i = 1 TO n",
    "  v = (v + 1, v)",
    "END",
    "END",
    "PROCEDURE FORMULA(n)",
    "v = SIN(q)",
    "FOR i = 1 TO n",
    "  v = (v, i)",
    "END",
    "END",
    "PROCEDURE KEEP(n)",
    "v = (z, 0)",
    "w = v",
    "FOR i = 1 TO n",
    "  v = (v, i)",
    "END",
    "END",
    "PROCEDURE CALLS(n)",
    "v = (z, 0)",
    "FOR i = 1 TO n",
    "  v = (v, SQ(i))",
    "END",
    "END",
    "FUNCTION SQ(k)",
    "RETURN k*k",
    "END",
    "PROCEDURE KNOWN(n)",  // a name in the value gains a value at every turn
    "v = (q, 0)",
    "FOR i = 1 TO n",
    "  v = (v, i)",
    "  q = i",
    "END",
    "END",
    "PROCEDURE OUTER(n)",  // a parameter of the name of an unknown in the value
    "v = (q, 0)",
    "FOR i = 1 TO n",
    "  v = (v, i)",
    "END",
    "w = INNER(7)",
    "v = (v, 9)",
    "END",
    "FUNCTION INNER(q)",
    "RETURN v",
    "END",
    "PROCEDURE BAD(n)",
    "v = (z, 0)",
    "FOR i = 1 TO n",
    "  v = (v, 'a' + 1)",
    "END",
    "END",
    "PROCEDURE LONG(n)",  // the value as it stands
    "FOR i = 1 TO n",
    "  v = (v, 1, 2, 3)",
    "END",
    "END",
    "PROCEDURE LONGSQ(n)",  // with a call, which the line may not run ahead of the value
    "FOR i = 1 TO n",
    "  v = (v, SQ(i))",
    "END",
    "END",
};

TEST_F(StatementTest, ListsGrowAroundTheirOwnValue) {
  Window(GrowingLists);
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"NEST(1)", "Subroutine Procedure executed"},
      {"v", "(Z,0)"},
      {"NEST(4)", "Subroutine Procedure executed"},
      {"v", "((((Z,0),0),0),0)"},
      {"AROUND(2)", "Subroutine Procedure executed"},
      {"v", "(2,(1,(1,2),SIN(Q),1),SIN(Q),4)"},
      {"TWICE(2)", "Subroutine Procedure executed"},
      {"v", "(((Z,1),(Z,1)),((Z,1),(Z,1)))"},
      {"MIXED(2)", "Subroutine Procedure executed"},
      {"v", "(((2+Z,2),(1+Z,1)),((1+Z,1),(Z,0)))"},
      {"FORMULA(3)", "Subroutine Procedure executed"},
      {"v", "(((SIN(Q),1),2),3)"},
      {"KEEP(3)", "Subroutine Procedure executed"},
      {"v", "((((Z,0),1),2),3)"},
      {"w", "(Z,0)"},
      {"CALLS(3)", "Subroutine Procedure executed"},
      {"v", "((((Z,0),1),4),9)"},
      {"OUTER(2)", "Subroutine Procedure executed"},
      {"w", "(((7,0),1),2)"},
      {"v", "((((Q,0),1),2),9)"},
      {"q = 3", "3"},  // the value stored keeps its unknown, which is read now
      {"v", "((((3,0),1),2),9)"},
      {"FORGET(q)", "Q forgotten"},
      {"v = (v, 1)", "(((((Q,0),1),2),9),1)"},
      {"KNOWN(3)", "Subroutine Procedure executed"},
      {"v", "((((1,0),1),2),3)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunText(c.entry), c.shown) << c.entry;
}

TEST_F(StatementTest, AFailedGrowingLineLeavesTheValue) {
  Window(GrowingLists);
  EXPECT_EQ(RunText("BAD(3)"), "error: + cannot be applied to a string");
  EXPECT_EQ(ErrorIndex(), 67);
  EXPECT_EQ(RunText("v"), "(Z,0)");
  RunText("v = LIST(k, k, 1, 32760)");
  EXPECT_EQ(RunText("LONG(5)"), "error: A list cannot hold more than 32767 elements");
  EXPECT_EQ(RunText("(i, LENGTH(v), v[1][1][32760] + v[2])"), "(3,4,32761)");
}

// A routine's line l = l | y joins y's elements to l's list where it lies.
// Each procedure runs twice, with the trace on (the evaluator's own walk) and
// off: the values left and the polls counted must be the same.
TEST_F(StatementTest, ListsAppendedInPlaceMatchTheEvaluator) {
  Window({
      "PROCEDURE APPEND(n)",
      "l = ()",
      "FOR i = 1 TO n",
      "  l = l | (i)",
      "END",
      "END",
      "PROCEDURE PAIRS(n)",  // two elements a turn, formulas among them
      "l = (z)",
      "FOR i = 1 TO n",
      "  l = l | (i^2, SIN(q))",
      "END",
      "END",
      "PROCEDURE COPIED(n)",  // a copy taken at each turn keeps its own list
      "l = ()",
      "FOR i = 1 TO n",
      "  w = l",
      "  l = l | i",
      "END",
      "END",
      "PROCEDURE STORED(n)",  // the last element replaced between appends
      "l = (0)",
      "FOR i = 1 TO n",
      "  l = l | (i)",
      "  l[LENGTH(l)] = -i",
      "  l = l | (i, i)",
      "END",
      "END",
      "PROCEDURE LONGSTORED(n)",  // elements of a long list assigned through its index
      "l = LIST(k, k, 1, 70)",
      "FOR i = 1 TO n",
      "  l = l | (i)",
      "  l[LENGTH(l)] = -i",
      "  l[2] = i",
      "  l = l | (i, i)",
      "END",
      "END",
      "PROCEDURE SAMEAGAIN(n)",  // a new list of the same length, read, then grown
      "l = (1, 2)",
      "FOR i = 1 TO n",
      "  l = l | (i)",
      "  l = (7, 8, 9)",
      "  w = (w, l)",
      "  l = l | (i)",
      "  l = l | (-i)",
      "  l = (1, 2)",
      "END",
      "END",
      "PROCEDURE NESTED(n)",  // a list as one element, and a joined list's elements
      "l = ()",
      "FOR i = 1 TO n",
      "  l = l | ((i, 0), 1)",
      "  l = l | {i}",
      "END",
      "END",
      "PROCEDURE SIDE(n)",  // y assigns l while the line runs
      "l = (0)",
      "FOR i = 1 TO n",
      "  l = l | (MORE(i))",
      "END",
      "END",
      "FUNCTION MORE(k)",
      "l = (k, k)",
      "RETURN -k",
      "END",
      "PROCEDURE FULL(n)",
      "l = LIST(k, k, 1, 32766)",
      "l = l | (1)",
      "l = l | (2)",
      "END",
  });
  struct Case {
    const char* entry;
    const char* shown;
  } cases[] = {
      {"APPEND(5)", "Subroutine Procedure executed"},
      {"l", "(1,2,3,4,5)"},
      {"PAIRS(3)", "Subroutine Procedure executed"},
      {"l", "(Z,1,SIN(Q),4,SIN(Q),9,SIN(Q))"},
      {"q = 3", "3"},
      {"l", "(Z,1,0.14112,4,0.14112,9,0.14112)"},
      {"COPIED(4)", "Subroutine Procedure executed"},
      {"w", "(1,2,3)"},
      {"l", "(1,2,3,4)"},
      {"STORED(3)", "Subroutine Procedure executed"},
      {"l", "(0,-1,1,1,-2,2,2,-3,3,3)"},
      {"LONGSTORED(2)", "Subroutine Procedure executed"},
      {"(LENGTH(l), l[2], l[70], l[71], l[72], l[73], l[74], l[75], l[76])",
       "(76,2,70,-1,1,1,-2,2,2)"},
      {"SAMEAGAIN(3)", "Subroutine Procedure executed"},
      {"l", "(1,2)"},
      {"w", "((((1,2,3),(7,8,9)),(7,8,9)),(7,8,9))"},
      {"NESTED(2)", "Subroutine Procedure executed"},
      {"l", "((1,0),1,1,(2,0),1,2)"},
      {"SIDE(3)", "Subroutine Procedure executed"},
      {"l", "(0,-1,-2,-3)"},  // the list l held when the line began, joined
      {"FULL(1)", "error: A list cannot hold more than 32767 elements"},
      {"(LENGTH(l), l[32767])", "(32767,1)"},
  };
  std::string path = TempFileFor("appended_trace.txt");
  long polls[2] = {};
  for (int traced = 0; traced < 2; ++traced) {
    for (const char* name : {"l", "w", "q"})
      RunText(std::string("FORGET(") + name + ")");
    std::remove(path.c_str());
    SetPrinterFile(path);
    for (const Case& c : cases) {
      TraceOn = traced == 1;
      PollCount = -100000000;
      std::string shown = RunText(c.entry);
      polls[traced] += PollCount + 100000000;
      TraceOn = false;
      EXPECT_EQ(shown, c.shown) << c.entry << (traced ? ", traced" : "");
    }
    ClosePrinter();
  }
  std::remove(path.c_str());
  EXPECT_EQ(polls[0], polls[1]);
}

// x[i] read and x[i] = v written on the plain path, and l = l | y of a
// plain y appended there: with the trace on the walk does each, and the
// values, messages, polls, the failing line, the variables left (their
// shown texts dropped) and the last-assigned label must agree.
TEST_F(StatementTest, ListElementsOnThePlainPathMatchTheWalk) {
  Window({
      "PROCEDURE SIEVE(n)",  // a long list: read and written through its index
      "s = ()",
      "FOR i = 1 TO n",
      "s = s | (TRUE)",
      "END",
      "c = 0",
      "FOR p = 2 TO n",
      "IF s[p]",
      "c = c + 1",
      "FOR q = p*p TO n STEP p",
      "s[q] = FALSE",
      "END",
      "END",
      "END",
      "END",
      "PROCEDURE KINDS(n)",  // a short list walked; every plain kind in and out
      "s = (1, 2, 3, 4)",
      "FOR k = 1 TO n",
      "j = k - 4*INT((k - 1)/4)",
      "s[j] = s[j]*2 + k",
      "c = s[j] + s[4]",
      "c = c + s[5 - j]*2 + s[ONE(j)]",  // the walk's: an index that is a formula, a call
      "IF s[5 - j] > 0 AND s[j] > 0",
      "c = -c",
      "END",
      "END",
      "s[1] = \x8C*\x8C",
      "s[2] = 2 + 3*\x8C",
      "s[3] = UNDEFINED",
      "s[4] = PI",
      "c = (s[1], s[2], s[3] + 1, s[4] > 3, -s[2])",
      "t = 0.1*30",
      "s[t] = E",
      "c = (c, s[t])",
      "END",
      "PROCEDURE WHILES(n)",
      "l = LIST(k MOD 5, k, 1, 80)",
      "k = 1",
      "WHILE l[k] <> 0 AND k < n",
      "l[k] = -l[k]",
      "k = k + 1",
      "END",
      "l[80] = 7",  // the last element of a list grown in place, then more
      "l = l | (8)",
      "l = l | PI",
      "l[82] = 9",
      "l = l | (k*2)",
      "c = (LENGTH(l), l[1], l[4], l[80], l[81], l[82], l[83])",
      "END",
      "PROCEDURE GROWN(n)",  // appended to, written, appended again
      "l = (0)",
      "FOR i = 1 TO n",
      "l = l | (i)",
      "l[i + 1] = -i",
      "l[1] = l[1] + i",
      "l = l | TRUE",
      "l = l | (i^2)",
      "END",
      "END",
      "PROCEDURE OTHERS",  // elements and values the walk decides
      "s = ('a', (1, 2), 3)",
      "c = (s[1], s[2], s[3] + 1)",
      "s[2] = 5",
      "s[1] = 6",
      "w = 'xyz'",
      "w[2] = 'q'",
      "c = (c, s, w[3], w)",
      "x = 5",
      "c = (c, x[1] + 1, u[1] + 1)",
      "END",
      "FUNCTION ONE(x)",
      "RETURN x",
      "END",
      "PROCEDURE PARAM(v, k)",
      "v[k] = v[k] + 1",
      "c = v[k]*2",
      "END",
      "PROCEDURE OUTSIDE(n)",  // an index past the end
      "s = (1, 2, 3)",
      "s[n] = 0",
      "END",
      "PROCEDURE READOUT(n)",
      "s = (1, 2, 3)",
      "c = s[n] + 1",
      "END",
      "PROCEDURE IFOUT(n)",
      "s = (TRUE, FALSE)",
      "IF s[n]",
      "c = 1",
      "END",
      "END",
      "PROCEDURE POKE(k)",  // the list of the entry's s: its shown text goes
      "s[k] = 7",
      "END",
      "PROCEDURE NOTLIST",
      "x = 5",
      "x[1] = 2",
      "END",
      "PROCEDURE FULL",  // the last place taken, then one too many
      "l = LIST(k, k, 1, 32766)",
      "l = l | (1)",
      "l = l | (2)",
      "END",
      "PROCEDURE APPENDS(n)",  // a list grown on slots, read and written as it grows
      "l = (0)",
      "c = 0",
      "FOR i = 1 TO n",
      "l = l | (i*i)",
      "l = l | TRUE",
      "j = 2*i",
      "l[j] = l[j] + i",
      "c = c + l[j]",
      "END",
      "END",
      "PROCEDURE MIDDLE(n)",  // on slots, then an index past the end in the middle
      "s = LIST(k, k, 1, 10)",
      "c = 0",
      "FOR k = 1 TO n",
      "c = c + s[k]",
      "s[k] = c*2",
      "END",
      "END",
      "PROCEDURE HALVES(n)",  // an index that stops being whole (k = 5)
      "s = LIST(0, k, 1, 20)",
      "FOR k = 1 TO n",
      "j = k + 0.5*INT(k/5)",
      "s[j] = k",
      "END",
      "END",
      "PROCEDURE MIXED(n)",  // elements that are not Reals: TRUE, a string, a list
      "s = LIST(k, k, 1, 10)",
      "s[3] = TRUE",
      "s[6] = 'x'",
      "s[8] = (1, 2)",
      "c = 0",
      "FOR k = 1 TO n",
      "c = c + s[k]",
      "END",
      "END",
      "PROCEDURE BRANCHES(n, m)",  // Boolean elements as IF, ELSE IF and UNTIL conditions
      "s = LIST(k MOD 3 == 0, k, 1, 40)",
      "t = LIST(k MOD 2 == 0, k, 1, 40)",
      "t[m] = 5",
      "c = 0",
      "FOR k = 1 TO n",
      "IF s[k]",
      "c = c + 1",
      "ELSE IF t[k]",
      "c = c + 10",
      "ELSE",
      "c = c + 100",
      "END",
      "j = k",
      "REPEAT",
      "j = j + 1",
      "UNTIL s[j]",
      "c = c + j",
      "END",
      "END",
      "PROCEDURE FILLS(n)",  // appends and writes on slots until the list is full
      "l = LIST(k, k, 1, 32760)",
      "FOR k = 1 TO n",
      "l = l | (k)",
      "l[k] = -k",
      "END",
      "END",
      "PROCEDURE NOLIST",  // l no list: BarOperator's list
      "l = 5",
      "l = l | (6)",
      "END",
  });
  struct Case {
    const char* entry;
    const char* left;      // the variables shown after it
    bool onSlots = false;  // lines of a FOR loop ran on slots
  } cases[] = {
      {"SIEVE(200)", "c s", true},
      {"APPENDS(30)", "l c j", true},
      {"MIDDLE(8)", "s c k", true},
      {"MIDDLE(14)", "s c k", true},
      {"HALVES(9)", "s j k", true},
      {"MIXED(10)", "c k", true},
      {"BRANCHES(30, 39)", "c j k", true},
      {"BRANCHES(30, 20)", "c j k", true},  // ELSE IF on a Real element
      {"BRANCHES(40, 39)", "c j k", true},  // UNTIL past the end
      {"FILLS(10)", "LENGTH(l) l[32767] l[1] l[7] k", true},
      {"(2*PI*3, TRUE AND 1 < 2, UNDEFINED + 1, E^2 - PI, -\x8C*2, FALSE OR PI > 3)", ""},
      {"KINDS(9)", "s c t"},
      {"WHILES(30)", "l c k"},
      {"GROWN(4)", "l"},
      {"OTHERS", "s c w x"},
      {"PARAM((4, 5, 6), 2)", "c"},
      {"OUTSIDE(4)", "s"},
      {"OUTSIDE(0)", "s"},
      {"OUTSIDE(1.5)", "s"},
      {"OUTSIDE(TRUE)", "s"},
      {"READOUT(4)", "c"},
      {"READOUT(2.5)", "c"},
      {"READOUT(0.1*30)", "c"},
      {"IFOUT(3)", "c"},
      {"IFOUT(2)", "c"},
      {"POKE(2)", "s"},
      {"POKE(4)", "s"},
      {"NOTLIST", "x"},
      {"FULL", "LENGTH(l) l[32767]"},
      {"NOLIST", "l"},
  };
  std::string path = TempFileFor("elements_trace.txt");
  long plainLines = ListLinesRunPlain(), plainReads = PlainElementsRead();
  for (const Case& c : cases) {
    std::string shown[2], left[2], label[2];
    long polls[2];
    int errorLine[2];
    bool dropped[2];
    long onSlots = 0;
    for (int traced = 0; traced < 2; ++traced) {
      for (const char* name : {"s", "c", "t", "l", "k", "w", "x", "j"})
        RunText(std::string("FORGET(") + name + ")");
      RunText("s = (1, 2, 3)");
      SetShownText(FindVariable("S"), "(1,2,3)");
      std::remove(path.c_str());
      SetPrinterFile(path);
      TraceOn = traced == 1;
      PollCount = -100000000;
      long slotLines = LinesRunOnSlots();
      shown[traced] = RunText(c.entry);
      errorLine[traced] = ErrorIndex();
      polls[traced] = PollCount + 100000000;
      if (!traced)
        onSlots = LinesRunOnSlots() - slotLines;
      TraceOn = false;
      ClosePrinter();
      label[traced] = LastAssigned ? LastAssignedLabel() : "";
      VariableRecord* s = FindVariable("S");
      dropped[traced] = s && ShownText(s).empty();
      for (std::string name; const char ch : std::string(c.left) + " ")
        if (ch != ' ') {
          name += ch;
        } else if (!name.empty()) {
          left[traced] += name + "=" + RunText(name.c_str()) + " ";
          name.clear();
        }
    }
    EXPECT_EQ(shown[0], shown[1]) << c.entry;
    EXPECT_EQ(polls[0], polls[1]) << c.entry;
    EXPECT_EQ(errorLine[0], errorLine[1]) << c.entry;
    EXPECT_EQ(left[0], left[1]) << c.entry;
    EXPECT_EQ(label[0], label[1]) << c.entry;
    EXPECT_EQ(dropped[0], dropped[1]) << c.entry;
    if (c.onSlots) {
      EXPECT_GT(onSlots, 0) << c.entry;
    }
  }
  std::remove(path.c_str());
  EXPECT_GT(ListLinesRunPlain(), plainLines);
  EXPECT_GT(PlainElementsRead(), plainReads);
}

// A list appended to in place takes its new cells alone: where a copy of
// it would not fit, constants and names (TRUE, PI) still join it; a call,
// which could change the list, takes the evaluator's way and its copy.
TEST_F(StatementTest, AnAppendedListTakesNoCopyOfItself) {
  Window({
      "PROCEDURE ADD(n)",
      "FOR i = 1 TO n",
      "  l = l | (TRUE, i, PI)",
      "END",
      "END",
      "PROCEDURE ADDCALL(n)",
      "FOR i = 1 TO n",
      "  l = l | (SQ(i))",
      "END",
      "END",
      "FUNCTION SQ(k)",
      "RETURN k*k",
      "END",
  });
  RunText("l = LIST(k, k, 1, 3000)");
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 100000);  // a sixth of what the list takes
  std::string appended = RunText("ADD(20)");
  std::string copied = RunText("ADDCALL(1)");
  SetHeapBudget(budget);
  EXPECT_EQ(appended, "Subroutine Procedure executed");
  EXPECT_EQ(copied, "error: Not enough memory to complete this operation");
  EXPECT_EQ(RunText("(LENGTH(l), l[3001], l[3059], l[3060])"), "(3060,TRUE,20,3.141593)");
}

// The list grows by its new cells alone: a value that takes most of the
// memory left still grows, where a copy of it would not fit.
TEST_F(StatementTest, AGrowingListTakesNoCopyOfItself) {
  Window(GrowingLists);
  EXPECT_EQ(RunText("NEST(1000)"), "Subroutine Procedure executed");
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 100000);  // a quarter of what the value takes
  std::string grown = RunText("LONG(50)");
  std::string copied = RunText("LONGSQ(1)");
  SetHeapBudget(budget);
  EXPECT_EQ(grown, "Subroutine Procedure executed");
  EXPECT_EQ(copied, "error: Not enough memory to complete this operation");
  EXPECT_EQ(RunText("(LENGTH(v), v[1][1][2], v[4])"), "(4,1,3)");
}

// A routine's line y = SIN(y) builds the new formula over y's own value.
const std::initializer_list<const char*> GrowingFormulas = {
    "PROCEDURE DEEPSIN(n)",
    "y = x1",
    "FOR i = 1 TO n",
    "  y = SIN(y)",
    "END",
    "END",
    "PROCEDURE GROW(n)",  // from whatever y holds
    "FOR i = 1 TO n",
    "  y = SIN(y)",
    "END",
    "END",
    "PROCEDURE FROMSUM(n)",
    "y = x1 - 2*x2",
    "FOR i = 1 TO n",
    "  y = COS(y)",
    "END",
    "END",
    "PROCEDURE TWO(n)",  // two formulas growing side by side, a copy taken at each turn
    "y = p",
    "z = q",
    "FOR i = 1 TO n",
    "  w = y",
    "  y = SIN(y)",
    "  z = EXP(z)!",
    "END",
    "END",
    "PROCEDURE THENKNOWN(n)",  // the unknown at the bottom gains a value
    "y = q",
    "FOR i = 1 TO n",
    "  y = SIN(y)",
    "END",
    "q = 0",
    "y = SIN(y)",
    "END",
    "FUNCTION NESTED(y)",  // a parameter grows
    "FOR i = 1 TO 3",
    "  y = ABS(y)",
    "END",
    "RETURN y",
    "END",
    "PROCEDURE COPYSIN",
    "w = SIN(y)",
    "END",
};

// An entry's result whole, however long.
std::string WholeText(const char* entry) { return RunText(entry, 1 << 20); }

std::string Towered(const char* op, int n, const char* bottom) {
  std::string text;
  for (int k = 0; k < n; ++k)
    text += std::string(op) + "(";
  return text + bottom + std::string(n, ')');
}

TEST_F(StatementTest, FormulasGrowAroundTheirOwnValue) {
  Window(GrowingFormulas);
  struct Case {
    const char* entry;
    std::string shown;
  } cases[] = {
      {"DEEPSIN(0)", "Subroutine Procedure executed"},
      {"y", "X1"},
      {"DEEPSIN(3)", "Subroutine Procedure executed"},
      {"y", "SIN(SIN(SIN(X1)))"},
      {"GROW(2)", "Subroutine Procedure executed"},
      {"y", Towered("SIN", 5, "X1")},
      {"DEEPSIN(2000)", "Subroutine Procedure executed"},
      {"y", Towered("SIN", 2000, "X1")},
      {"FROMSUM(2)", "Subroutine Procedure executed"},
      {"y", "COS(COS(X1-2*X2))"},
      {"TWO(3)", "Subroutine Procedure executed"},
      {"y", "SIN(SIN(SIN(P)))"},
      {"w", "SIN(SIN(P))"},
      {"z", "EXP(EXP(EXP(Q)!)!)!"},
      {"THENKNOWN(3)", "Subroutine Procedure executed"},
      {"y", "0"},
      {"FORGET(q)", "Q forgotten"},
      {"NESTED(x1)", "ABS(ABS(ABS(X1)))"},
      {"y", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WholeText(c.entry), c.shown) << c.entry;
}

// A formula grown as deep as growth goes, worked out once its unknown has a
// value: the number or the general path's report, never the stack overrun
// the plain walk met at some 19,000 levels.
TEST_F(StatementTest, ADeepGrownFormulaIsWorkedOutOrReported) {
  Window(GrowingFormulas);
  std::string entry = "DEEPSIN(" + std::to_string(PassesDepthLimit() - 2) + ")";
  EXPECT_EQ(RunText(entry.c_str()), "Subroutine Procedure executed");
  EXPECT_EQ(RunText("x1 = 0.5"), "0.5");
  std::string shown = RunText("y + 1");
  EXPECT_TRUE(shown == "error: Formula is too complex to evaluate--check for infinite recursion" ||
              shown.rfind("1.", 0) == 0)
      << shown;
}

// The formula grows by one cell a step: it still grows where a copy of it
// would not fit, and an error on the line (here the copy the simplifier
// takes of a value not grown so) leaves y as it was.
TEST_F(StatementTest, AGrowingFormulaTakesNoCopyOfItself) {
  Window(GrowingFormulas);
  EXPECT_EQ(RunText("DEEPSIN(1000)"), "Subroutine Procedure executed");
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 100000);  // half of what the value takes
  std::string grown = RunText("GROW(50)");
  std::string copied = RunText("COPYSIN");
  SetHeapBudget(budget);
  EXPECT_EQ(grown, "Subroutine Procedure executed");
  EXPECT_EQ(copied, "error: Not enough memory to complete this operation");
  EXPECT_EQ(WholeText("y"), Towered("SIN", 1050, "X1"));

  EXPECT_EQ(WholeText("y = y"), Towered("SIN", 1050, "X1"));  // assigned anew: not grown here
  SetHeapBudget(HeapUse() + 100000);
  std::string failed = RunText("GROW(1)");
  SetHeapBudget(budget);
  EXPECT_EQ(failed, "error: Not enough memory to complete this operation");
  EXPECT_EQ(WholeText("y"), Towered("SIN", 1050, "X1"));
  EXPECT_EQ(RunText("GROW(1)"), "Subroutine Procedure executed");
  EXPECT_EQ(WholeText("y"), Towered("SIN", 1051, "X1"));
}

// A key that arrives while a loop of plain lines runs (no FOR, no poll of
// the general path) is still read within a step: ESC stops it.
TEST_F(StatementTest, EscapeStopsALoopOfPlainLinesWhileItRuns) {
  Window({
      "PROCEDURE COUNT",
      "n = 0",
      "WHILE n < 1E8",
      "IF n MOD 2 == 0",
      "n = n + 1",
      "ELSE",
      "n = n + 1",
      "END",
      "END",
      "END",
  });
  ClearKeys();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  std::string shown = RunText("COUNT");
  typist.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_TRUE(Interrupted);
  std::string count = RunText("n");
  EXPECT_NE(count, "100000000");  // stopped on its way, not at the end
  EXPECT_NE(count, "0");          // it had started when the key came
}

// ESC stops a loop of element reads and writes on the plain path too.
TEST_F(StatementTest, EscapeStopsALoopOfElementLinesWhileItRuns) {
  Window({
      "PROCEDURE FLIP",
      "l = LIST(k, k, 1, 100)",
      "n = 0",
      "WHILE n < 1E8",
      "n = n + 1",
      "j = 1 + n MOD 100",
      "IF l[j] <> 0",
      "l[j] = -l[j]",
      "END",
      "END",
      "END",
  });
  ClearKeys();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  std::string shown = RunText("FLIP");
  typist.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_TRUE(Interrupted);
  std::string count = RunText("n");
  EXPECT_NE(count, "100000000");
  EXPECT_NE(count, "0");
}

// ESC in a FOR loop that runs on slots stops it at a step, the variables
// as the steps before it left them: s and t are one turn's lines.
TEST_F(StatementTest, EscapeStopsAForLoopOnSlotsAtAStep) {
  Window({
      "PROCEDURE COUNTS",
      "s = 0",
      "t = 0",
      "FOR r = 1 TO 1E9",
      "s = s + 1",
      "t = t + 2",
      "END",
      "END",
  });
  ClearKeys();
  long before = LinesRunOnSlots();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  std::string shown = RunText("COUNTS");
  typist.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_GT(LinesRunOnSlots(), before);
  EXPECT_NE(RunText("s"), "0");
  // Stopped before s's line, before t's, or at the END.
  std::string at = RunText("s - r") + " " + RunText("t - 2*s");
  EXPECT_TRUE(at == "-1 0" || at == "0 -2" || at == "0 0") << at;

  // A body of WHILE and IF stops at a step too: each turn adds 1 to s,
  // counts w from 0 to 3 and adds 2 to t where w is 1.
  Window({
      "PROCEDURE SPINS",
      "s = 0",
      "t = 0",
      "FOR r = 1 TO 1E9",
      "s = s + 1",
      "w = 0",
      "WHILE w < 3",
      "IF w == 1",
      "t = t + 2",
      "END",
      "w = w + 1",
      "END",
      "END",
      "END",
  });
  ClearKeys();
  before = LinesRunOnSlots();
  std::thread spinner([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  shown = RunText("SPINS");
  spinner.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_GT(LinesRunOnSlots(), before);
  EXPECT_NE(RunText("s"), "0");
  // (s - r, t - 2*s, w) at each step the runner could stop at.
  at = RunText("s - r") + " " + RunText("t - 2*s") + " " + RunText("w");
  const char* steps[] = {"0 -2 3", "0 -2 0", "0 -2 1", "0 0 1", "0 0 2", "0 0 3", "-1 0 3"};
  EXPECT_NE(std::find(std::begin(steps), std::end(steps), at), std::end(steps)) << at;
}

// ESC in a FOR loop on slots that reads and writes a list's elements stops
// it at a step: c counts the turns, s[k] = FALSE and t[k] = c lines of each.
TEST_F(StatementTest, EscapeStopsAnElementLoopOnSlotsAtAStep) {
  Window({
      "PROCEDURE MARKS",
      "s = LIST(TRUE, k, 1, 100)",
      "t = LIST(0, k, 1, 100)",
      "c = 0",
      "FOR r = 1 TO 1E9",
      "k = r - 100*INT((r - 1)/100)",
      "IF s[k]",
      "s[k] = FALSE",
      "ELSE",
      "s[k] = TRUE",
      "END",
      "c = c + 1",
      "t[k] = c",
      "END",
      "END",
  });
  ClearKeys();
  long before = LinesRunOnSlots();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  std::string shown = RunText("MARKS");
  typist.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_GT(LinesRunOnSlots(), before);
  EXPECT_NE(RunText("c"), "0");
  // The slots look at the key at the END: stopped there, a turn's lines all
  // done, s[k] flipped once for each visit of k.
  EXPECT_EQ(RunText("r - c") + " " + RunText("t[k] - c"), "0 0");
  EXPECT_EQ(RunText("k - (r - 100*INT((r - 1)/100))"), "0");
  EXPECT_EQ(RunText("s[k] == (INT((r - 1)/100) MOD 2 == 1)"), "TRUE");
}

// A million turns of a loop that assigns numbers leave the heap as it was:
// the values are overwritten where they lie.
// A line met again and again reads each name's record as it stands at that
// turn: one forgotten, one that stops holding a number, a parameter of
// the same name while a call runs, a routine edited between runs.
TEST_F(StatementTest, RepeatedLinesFollowTheirNames) {
  Window({
      "FUNCTION SHIFTS(n)",
      "t = 0",
      "FOR i = 1 TO n",
      "t = t + w",
      "IF i == 2",
      "w = 10",
      "ELSE IF i == 3",
      "FORGET(w)",
      "ELSE IF i == 5",
      "w = 0.5",
      "ELSE IF i == 6",
      "w = {1, 2}",
      "END",
      "END",
      "RETURN t",
      "END",
      "FUNCTION OUTER",  // no parameters of its own to hide
      "s = 0",
      "FOR i = 1 TO 3",
      "s = s + x + TWICE(i) + x",
      "END",
      "RETURN s",
      "END",
      "FUNCTION TWICE(x)",
      "y = x*2",
      "RETURN y",
      "END",
      "FUNCTION DOWN(n)",  // each level reads its own parameter
      "IF n <= 0",
      "RETURN 0",
      "END",
      "m = n*10",
      "m = DOWN(n-1) + n",
      "RETURN m",
      "END",
  });
  EXPECT_EQ(RunText("w = 1"), "1");
  EXPECT_EQ(RunText("SHIFTS(4)"), "12+W");
  EXPECT_EQ(RunText("w = 1"), "1");
  EXPECT_EQ(RunText("SHIFTS(7)"), "(14.5,15.5)");
  EXPECT_EQ(RunText("x = 100"), "100");
  EXPECT_EQ(RunText("OUTER"), "612");
  EXPECT_EQ(RunText("DOWN(4)"), "10");
  lines[3]->text = "t = t - w";
  lines[3]->state = StateChanged;
  EXPECT_EQ(RunText("w = 1"), "1");
  EXPECT_EQ(RunText("SHIFTS(2)"), "-2");
}

// The label of the last assignment a routine made, by name or by element.
TEST_F(StatementTest, TheLastAssignmentOfARoutineIsLabelled) {
  Window({
      "PROCEDURE BYNAME",
      "v = {1, 2}",
      "v[2] = 5",
      "FOR i = 1 TO 3",
      "count = i",
      "END",
      "END",
      "PROCEDURE BYELEMENT",
      "count = 1",
      "v[1] = 7",
      "END",
  });
  RunText("BYNAME");
  EXPECT_EQ(LastAssigned, FindVariable("COUNT"));
  EXPECT_EQ(LastAssignedLabel(), "COUNT");
  RunText("BYELEMENT");
  EXPECT_EQ(LastAssigned, FindVariable("V"));
  EXPECT_EQ(LastAssignedLabel(), "V[1");
}

TEST_F(StatementTest, AMillionTurnsLeaveTheHeapAsItWas) {
  Window({
      "FUNCTION LOOP(n)",
      "s = 0",
      "FOR i = 1 TO n",
      "s = s + i*i",
      "END",
      "RETURN s",
      "END",
  });
  EXPECT_EQ(RunText("LOOP(10)"), "385");
  long blocks = HeapBlocks(), use = HeapUse();
  EXPECT_EQ(RunText("LOOP(1000000)"), "3.33334E+17");
  EXPECT_EQ(HeapBlocks(), blocks);
  EXPECT_EQ(HeapUse(), use);
  // Calls in a loop, of a formula and of a routine of more lines, the same.
  Window({
      "FUNCTION GRID(m)",
      "g = 0",
      "FOR i = 1 TO m",
      "FOR j = 1 TO m",
      "g = g + HYP(i, j) - TWICE(j)",
      "END",
      "END",
      "RETURN g",
      "END",
      "FUNCTION HYP(a, b)",
      "RETURN a*a + b*b",
      "END",
      "FUNCTION TWICE(x)",
      "y = x",
      "RETURN 2*y",
      "END",
  });
  EXPECT_EQ(RunText("GRID(2)"), "8");
  blocks = HeapBlocks();
  use = HeapUse();
  EXPECT_EQ(RunText("GRID(300)"), "5399940000");
  EXPECT_EQ(HeapBlocks(), blocks);
  EXPECT_EQ(HeapUse(), use);
}

}  // namespace
