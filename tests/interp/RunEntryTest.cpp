#include "interp/RunEntry.h"

#include <gtest/gtest.h>

#include "interp/EntryRunner.h"
#include "interp/Evaluator.h"
#include "platform/Console.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

namespace {

std::string StoredValue(const char* name) {
  VariableRecord* record = FindVariable(name);
  if (!record)
    return "none";
  return ValueLine(record->kind == FunctionRecordKind ? record->code : record->value, false, 255);
}

TEST_F(InterpTest, AssignmentsAndAns) {
  EXPECT_EQ(RunText("x = 5"), "5");
  EXPECT_EQ(StoredValue("X"), "5");
  EXPECT_EQ(LastAssigned, FindVariable("X"));
  EXPECT_EQ(LastAssignedText, "X");
  EXPECT_EQ(RunText("2+3"), "5");
  EXPECT_EQ(StoredValue("ANS"), "5");
  // A notice takes the place of the value, and ANS keeps its old one.
  EXPECT_EQ(RunText("AXISON"), "Axes will show on next graphics screen");
  EXPECT_EQ(StoredValue("ANS"), "5");
  EXPECT_EQ(RunText("f(x) = x"), "Function Defined");
  EXPECT_EQ(RunText("f = 2"), "error: F is the name of one of your functions");
  EXPECT_EQ(RunText("x(t) = t"), "error: X is the name of one of your variables");
  EXPECT_EQ(StoredValue("X"), "5");
}

TEST_F(InterpTest, DefinitionsWithAndWithoutEval) {
  EXPECT_EQ(RunText("f(x) = x^2"), "Function Defined");
  EXPECT_EQ(RunText("f(3)"), "9");
  EXPECT_EQ(RunText("g(x) = EVAL(x+x)"), "Function Defined");
  EXPECT_EQ(StoredValue("G"), "2*X");  // simplified once, the parameter kept
  EXPECT_EQ(FindVariable("G")->parameterCount, 1);
  EXPECT_EQ(RunText("h(x) = x+x"), "Function Defined");
  EXPECT_EQ(StoredValue("H"), "X+X");  // kept as written until called
  EXPECT_EQ(RunText("g(4)+h(4)"), "16");
  EXPECT_EQ(RunText("r() = EVAL(RANDOM+RANDOM)"), "Function Defined");
  EXPECT_EQ(StoredValue("R"), "RANDOM+RANDOM");          // RANDOM is not drawn, nor collected
  EXPECT_EQ(RunText("f(x) = x+1"), "Function Defined");  // a definition is replaced
  EXPECT_EQ(RunText("f(3)"), "4");
}

// An EVAL body whose operand failed leaves a function that is UNDEFINED
// rather than one without code.
TEST_F(InterpTest, EvalBodyWithoutValue) {
  EXPECT_EQ(RunText("h(x) = EVAL(x+INT(3E9))"),
            "error: Value is too large to take integer or fraction part");
  EXPECT_EQ(RunText("h(1)"), "UNDEFINED");
}

TEST_F(InterpTest, LinesThatDoNotRun) {
  for (uint8_t state : {StateChanged, StateError, StateEmpty}) {
    EditLine* line = BuildTestEntry("1+1");
    line->state = state;
    std::string label = "old";
    Cell* result = nullptr;
    ExecuteEntry(line, label, result);
    EXPECT_EQ(label, "");
    EXPECT_EQ(result, nullptr);
    FreeTestEntry(line);
  }
}

TEST_F(InterpTest, TargetThatIsNoName) {
  EditLine* line = BuildTestEntry("1+1");
  FreeCells(line->targets);
  line->targets = NewValueCell(RealValue(4.0));
  std::string label;
  Cell* result = nullptr;
  ExecuteEntry(line, label, result);
  EXPECT_EQ(ErrorText, "BUG -- Cannot Assign value to 4");
  EXPECT_EQ(result, nullptr);
  FreeTestEntry(line);
}

// ESC stops the run; any other key is dropped.
TEST_F(InterpTest, EscapeInterrupts) {
  PushKey('a');
  EXPECT_EQ(RunText("1+2"), "3");
  EXPECT_FALSE(KeyPressed());
  PushTwoCodeKey(27);  // Alt-] is not ESC
  EXPECT_EQ(RunText("1+2"), "3");
  PushKey(27);
  EXPECT_EQ(RunText("1+2"), "error: Computing interrupted--press any key to continue");
  EXPECT_TRUE(Interrupted);
}

std::string MessageLine() {
  std::string row;
  for (int c = MessageLeft - 1; c < MessageRight; ++c)
    row += static_cast<char>(TextScreen[MessageRow - 1][c].ch);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST_F(InterpTest, WorkingBlinksEveryFortiethPoll) {
  PollCount = 0;
  WorkingShown = false;
  for (int i = 0; i < 39; ++i)
    PollInterrupt();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  ClearWindow();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  PollInterrupt();
  EXPECT_EQ(MessageLine(), "                 Press <ESC> to interrupt computing");
  for (int i = 0; i < 40; ++i)
    PollInterrupt();
  EXPECT_EQ(MessageLine(), "Working          Press <ESC> to interrupt computing");
  EXPECT_EQ(WindowLeft(), 1);  // the console window is put back
  GraphShowing = true;         // nothing is written on the graphics screen
  for (int i = 0; i < 40; ++i)
    PollInterrupt();
  EXPECT_EQ(MessageLine(), "Working          Press <ESC> to interrupt computing");
  GraphShowing = false;
  EXPECT_TRUE(ErrorText.empty());
}

TEST_F(InterpTest, ShortHeapStopsTheRun) {
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 4000);
  PollInterrupt();
  SetHeapBudget(budget);
  EXPECT_EQ(ErrorText, "Formula is too complex to evaluate--check for infinite recursion");
}

// Between the heap a value needs and the heap its copy for the result line
// needs, the assignment fails as a whole: the variable keeps its old value.
TEST_F(InterpTest, AssignmentShortOfMemoryKeepsTheOldValue) {
  for (const char* entry : {"v = LIST(k,k,1,300)", "v[1] = LIST(k,k,1,300)"}) {
    SCOPED_TRACE(entry);
    RunText("v = {7}");
    long budget = HeapBudget(), base = HeapUse();
    std::string seen;
    for (long extra = 8000; extra < 400000 && seen.rfind("error: Not enough", 0) != 0;
         extra += 1000) {
      SetHeapBudget(base + extra);
      seen = RunText(entry);
      if (seen.rfind("error: ", 0) != 0)
        break;  // it succeeded: no budget between the two
    }
    SetHeapBudget(budget);
    EXPECT_EQ(seen, "error: Not enough memory to complete this operation");
    EXPECT_EQ(StoredValue("V"), "(7)");
  }
}

}  // namespace
