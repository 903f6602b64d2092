#include "interp/Calls.h"

#include <gtest/gtest.h>

#include "interp/EntryRunner.h"
#include "platform/ProgramState.h"

namespace {

struct Step {
  const char* entry;
  const char* expected;
};

// Each table runs in one session, in order.
void RunSteps(const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    SCOPED_TRACE(s.entry);
    EXPECT_EQ(RunText(s.entry), s.expected);
  }
}

TEST_F(InterpTest, FunctionCalls) {
  RunSteps({
      {"f(x,y) = x-y", "Function Defined"},
      {"f(5,2)", "3"},  // argument 1 is the top entry, so x is 5
      {"f(1)", "error: Function F requires 2 variable(s)"},
      {"f(1,2,3)", "error: Function F requires 2 variable(s)"},
      {"g() = 7", "Function Defined"},
      {"g+g()", "14"},
      {"h(x) = f(x, 1)*x", "Function Defined"},
      {"h(4)", "12"},
      {"f(a, a)", "0"},  // a formula argument: a-a simplified
      {"f(b, 1)", "-1+B"},
  });
  EXPECT_EQ(StackTop, 0);
}

TEST_F(InterpTest, NamesAtRunTime) {
  RunSteps({
      {"y", "Y"},
      {"y(1+1)", "Y(2)"},  // an unknown function keeps its evaluated arguments
      {"x = 3", "3"},
      {"x(2)", "6"},  // a variable with an argument is a product
      {"x(2)+1", "7"},
      {"z = z", "Z"},  // a variable whose value is its own name
      {"z", "Z"},
      {"a = b+1", "1+B"},
      {"b = 2", "2"},
      {"a", "3"},  // a stored formula is evaluated each time
      {"b = 5", "5"},
      {"a", "6"},
  });
}

// The same cells serve again after x(2): the code of the entry is unchanged.
TEST_F(InterpTest, ProductWithArgumentRestoresTheCode) {
  EXPECT_EQ(RunText("x = 3"), "3");
  EditLine* line = BuildTestEntry("x(2)+x(4)");
  for (int run = 0; run < 3; ++run) {
    std::string label;
    Cell* result = nullptr;
    ExecuteEntry(line, label, result);
    EXPECT_EQ(ValueLine(result, false, 255), "18");
    FreeCells(result);
  }
  FreeTestEntry(line);
}

// Deep or cyclic cases end with a message, never a crash.
TEST_F(InterpTest, EndlessRecursionEndsWithAMessage) {
  RunSteps({
      {"f(x) = f(x)+1", "Function Defined"},
      {"f(1)", "error: Too many function variables stored"},
      {"g() = g()+1", "Function Defined"},
      {"g()", "error: Formula is too complex to evaluate--check for infinite recursion"},
      {"p = q+1", "1+Q"},
      {"q = p+1", "2+Q"},
      {"q", "error: Formula is too complex to evaluate--check for infinite recursion"},
      {"1+1", "2"},  // the next entry runs as usual
  });
  EXPECT_EQ(StackTop, 0);
}

// Parameter lists of 20, 20 and 10 fill the stack exactly; one more overflows.
TEST_F(InterpTest, FiftyEntriesFitAndFiftyOneDoNot) {
  auto parameters = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += (i > 1 ? "," : "") + std::string("p") + std::to_string(i);
    return s;
  };
  auto ones = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += i > 1 ? ",1" : "1";
    return s;
  };
  EXPECT_EQ(RunText("c(" + parameters(10) + ") = p1"), "Function Defined");
  EXPECT_EQ(RunText("d(" + parameters(11) + ") = p1"), "Function Defined");
  EXPECT_EQ(RunText("b(" + parameters(20) + ") = c(" + ones(10) + ")"), "Function Defined");
  EXPECT_EQ(RunText("a(" + parameters(20) + ") = b(" + ones(20) + ")"), "Function Defined");
  EXPECT_EQ(RunText("a(" + ones(20) + ")"), "1");
  EXPECT_EQ(RunText("e(" + parameters(20) + ") = d(" + ones(11) + ")"), "Function Defined");
  EXPECT_EQ(RunText("k(" + parameters(20) + ") = e(" + ones(20) + ")"), "Function Defined");
  EXPECT_EQ(RunText("k(" + ones(20) + ")"), "error: Too many function variables stored");
  EXPECT_EQ(StackTop, 0);
}

TEST_F(InterpTest, VariableStackOperations) {
  Cell* chain = NewValueCell(RealValue(1.0));
  chain->next = NewValueCell(RealValue(2.0));
  chain->next->next = NewValueCell(RealValue(3.0));
  PushArguments(chain, 3);
  ASSERT_EQ(StackTop, 3);
  EXPECT_EQ(ValueLine(VariableStack[3], false, 20), "1");  // argument 1 on top
  Cell* reference = NewParameterCell(2, "Y");
  Cell* result = nullptr;
  ResolveParameter(reference, result);
  EXPECT_EQ(ValueLine(result, false, 20), "2");
  FreeCells(result);

  PopArguments(4);
  EXPECT_EQ(ErrorText, "BUG -- Variable Stack Underflow");
  EXPECT_EQ(StackTop, 3);
  ErrorText.clear();

  // Entries up to StackBase belong to an outer context.
  StackBase = 2;
  ResolveParameter(reference, result);
  EXPECT_EQ(result->kind, CellKind::Parameter);  // no running call reaches it
  FreeCells(result);
  ReleaseTemporaries();
  EXPECT_EQ(StackTop, 2);
  StackBase = 0;
  ReleaseTemporaries();
  EXPECT_EQ(StackTop, 0);
  FreeCells(reference);
}

}  // namespace
