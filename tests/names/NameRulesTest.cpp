/*
 * Checks what a name stands for: an operator, a bound variable of a construct such as SUM, a
 * function parameter, or globally a variable or a scratchpad procedure. Bound variables are pushed
 * on a stack by DeclareBoundVariable, which finds the name through the tokens of the current entry
 * and a split array built by hand here, so Entry must run before it. Failures are left in
 * ErrorText, and since a pending error stops further declarations, the tests collect it with
 * Message before they go on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"
#include "value/OperatorTable.h"

namespace {

// Each test starts with empty scopes and no pending error.
class Names : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    ResetNameScopes();
  }
  // The scopes and ErrorText are globals, so they are emptied again for whatever test runs next in
  // the same process.
  void TearDown() override {
    ErrorText.clear();
    ResetNameScopes();
  }
  // Tokenizes `entry`; the tests then hand-build the split arrays of its lists.
  void Entry(const char* entry) {
    SetInputText(entry);
    Tokenize();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(ErrorText.empty()) << ErrorText;
  }
  // The message of a classification, "" when none is pending (and clears it).
  std::string Message() {
    // Copied before the clear, so that the message can be compared and the next call still starts
    // with no error pending.
    std::string m = ErrorText;
    ErrorText.clear();
    return m;
  }
};

// op is the operator code expected, 0 when the name is not a built-in one; message is "" when the
// name is accepted.
struct RuleCase {
  const char* name;
  int op;
  const char* message;
};

// The length limit is tried on both sides: the 12 letters up to L pass, the 13 up to M are
// refused.
const RuleCase Rules[] = {
    {"SIN", OP_SIN, ""},
    {"X", 0, ""},
    {"%TOTAL", 0, ""},
    {"\xE0X", 0, ""},     // α
    {"\xE9", 0, ""},      // Θ
    {"\xED", 0, ""},      // φ
    {"\xE3", OP_PI, ""},  // π is an operator, not a letter
    {"NO_OP", 0, ""},
    {"ABCDEFGHIJKL", 0, ""},
    {"2X", 0, "Name 2X must begin with a letter"},
    {"=", 0, "Name = must begin with a letter"},
    {"\xE6X", 0, "Name \xE6X must begin with a letter"},  // µ is no letter
    {"ABCDEFGHIJKLM", 0, "Name ABCDEFGHIJKLM is longer than 12 letters"},
    {"", 0, "Empty variable name encountered"},
};

TEST_F(Names, RulesAndOperators) {
  for (const RuleCase& c : Rules) {
    SCOPED_TRACE(c.name);
    NameMeaning m = ClassifyName(c.name);
    EXPECT_EQ(m.op, c.op);
    EXPECT_EQ(Message(), c.message);
  }
}

TEST_F(Names, InternalNames) {
  const std::string mark(1, static_cast<char>(BoundMark));
  // The suffix is four characters, a number filled up on the left with marks. At least one mark
  // stays, so just the last three digits of a longer number are kept: 1234 gives 234, and -32768
  // gives 768.
  EXPECT_EQ(BoundInternalName("I", 1), "I" + mark + mark + mark + "1");
  EXPECT_EQ(BoundInternalName("I", 10), "I" + mark + mark + "10");
  EXPECT_EQ(BoundInternalName("I", 123), "I" + mark + "123");
  EXPECT_EQ(BoundInternalName("I", 1234), "I" + mark + "234");
  EXPECT_EQ(BoundInternalName("I", -32768), "I" + mark + "768");
  // The whole name is held to 12 characters by cutting the suffix: nine letters leave room for
  // three marks and no digit, twelve letters for nothing.
  EXPECT_EQ(BoundInternalName("ABCDEFGHI", 5), "ABCDEFGHI" + mark + mark + mark);
  EXPECT_EQ(BoundInternalName("ABCDEFGHIJKL", 5), "ABCDEFGHIJKL");
  EXPECT_EQ(StripBoundSuffix("I" + mark + "123"), "I");
  EXPECT_EQ(StripBoundSuffix("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
}

TEST_F(Names, NestedBindingsAndHiding) {
  // SUM(SUM(i*j, j, 1, 3), i, 1, 2): tokens 1 SUM 2 ( 3 SUM 4 ( 5 I 6 * 7 J
  // 8 , 9 J 10 , 11 1 12 , 13 3 14 ) 15 , 16 I 17 , 18 1 19 , 20 2 21 )
  Entry("SUM(SUM(i*j, j, 1, 3), i, 1, 2)");
  // A split array holds the number of pieces, the token of the opening bracket, then the token
  // that ends each piece. Here there are 4 pieces, the bracket is token 2, and the second piece
  // lies between the commas 15 and 17, which is token 16, I.
  const int16_t outer[] = {4, 2, 15, 17, 19, 21};
  const int16_t inner[] = {4, 4, 8, 10, 12, 14};
  BoundCounter = 0;
  DeclareBoundVariable(outer, 1);
  DeclareBoundVariable(inner, 1);
  ASSERT_EQ(Message(), "");
  const std::string mark(1, static_cast<char>(BoundMark));
  EXPECT_EQ(BoundVariables[1], "I" + mark + mark + mark + "1") << "the first since start-up";
  EXPECT_EQ(ClassifyName("I").boundSlot, 1);
  EXPECT_EQ(ClassifyName("J").boundSlot, 2);
  DeclareBoundVariable(outer, 1);  // a second I hides the first
  EXPECT_EQ(LookupBound("I"), 3);
  EXPECT_NE(BoundVariables[3], BoundVariables[1]) << "every declaration gets a new suffix";
  LastLocalVar -= 1;
  EXPECT_EQ(LookupBound("I"), 1);
  EXPECT_EQ(LookupBound("K"), 0);
}

TEST_F(Names, BoundVariableErrors) {
  // SUM(x, 2, 1, 3) and SUM(x, a+b, 1, 3): the second piece is the bound one.
  Entry("SUM(x, 2, 1, 3)");
  const int16_t number[] = {4, 2, 4, 6, 8, 10};
  DeclareBoundVariable(number, 1);
  EXPECT_EQ(Message(), "Local variable 2 is not a variable name");
  Entry("SUM(x, a+b, 1, 3)");
  // The piece between tokens 4 and 8 is a + b, three tokens, so it cannot be a single name.
  const int16_t sum[] = {4, 2, 4, 8, 10, 12};
  DeclareBoundVariable(sum, 1);
  EXPECT_EQ(Message(), "Local variable expected after SUM");
  DeclareBoundVariable(sum, 7);
  EXPECT_EQ(Message(), "Local variable expected after SUM") << "a missing piece";
  Entry("x, abcdefghijklm");  // a list without brackets names the entry's first token
  // With no bracket its place is 0. The second piece is token 3, and the last end, 4, is one past
  // the entry's final token.
  const int split[] = {2, 0, 2, 4};
  DeclareBoundVariable(split, 1);
  EXPECT_EQ(Message(), "Local variable ABCDEFGHIJKLM is not a variable name");
  EXPECT_EQ(LastLocalVar, 0);
}

TEST_F(Names, StackLimits) {
  Entry("SUM(x, i, 1, 3)");
  const int16_t split[] = {4, 2, 4, 6, 8, 10};
  // The same name may be declared again and again; each declaration takes a slot of its own until
  // the stack is full.
  for (int i = 0; i < MaxBoundVariables; i++)
    DeclareBoundVariable(split, 1);
  EXPECT_EQ(Message(), "");
  DeclareBoundVariable(split, 1);
  EXPECT_EQ(Message(), "Too many local variables");
  EXPECT_EQ(LastLocalVar, MaxBoundVariables);
  LastLocalVar = -1;
  DeclareBoundVariable(split, 1);
  EXPECT_EQ(Message(), "BUG - LastLocalVar < 0");
  LastLocalVar = 0;
  SetError("earlier");
  DeclareBoundVariable(split, 1);
  EXPECT_EQ(LastLocalVar, 0) << "nothing is declared while an error is pending";
}

TEST_F(Names, ParametersComeAfterBoundVariables) {
  ParameterNames[1] = "X";
  ParameterNames[2] = "Y";
  ParameterNames[3] = "X";
  ParameterCount = 3;
  EXPECT_EQ(ClassifyName("Y").parameter, 2);
  EXPECT_EQ(ClassifyName("X").parameter, 3) << "searched from the last";
  Entry("SUM(x, y, 1, 3)");
  const int16_t split[] = {4, 2, 4, 6, 8, 10};
  // Once Y is bound as well, the bound variable wins and parameter stays 0, although Y is still in
  // ParameterNames.
  DeclareBoundVariable(split, 1);
  NameMeaning m = ClassifyName("Y");
  EXPECT_EQ(m.boundSlot, 1);
  EXPECT_EQ(m.parameter, 0);
  EXPECT_EQ(ClassifyName("SIN").parameter, 0);
}

TEST_F(Names, GlobalMeaning) {
  long blocks = HeapBlocks();
  VariableRecord* x = PushVariable("X", VariableRecordKind);
  // The subroutine window holds a PROCEDURE DRAW heading.
  EditLine* heading = NewLine(nullptr, nullptr, 1);
  heading->state = StateProcedure;
  heading->targets = NewNameCell("DRAW", nullptr);
  EditLine* savedFirst = SubroutineSlot.firstLine;
  WindowId savedWindow = CurrentWindow;
  SubroutineSlot.firstLine = heading;
  // With the calculator window current, the procedure lines are looked up through SubroutineSlot,
  // where the heading has just been put.
  CurrentWindow = WindowId::Calculator;

  EXPECT_EQ(ClassifyGlobalName("X").record, x);
  EXPECT_EQ(ClassifyGlobalName("SUM").op, OP_SIGMA);
  EXPECT_EQ(ClassifyGlobalName("DRAW").procedure, heading);
  GlobalMeaning none = ClassifyGlobalName("Y");
  EXPECT_FALSE(none.record || none.op || none.procedure);
  EXPECT_FALSE(ClassifyGlobalName("2Y").record);
  EXPECT_EQ(Message(), "Name 2Y must begin with a letter");

  // The slot is put back before the heading is freed, so it does not point at a freed line.
  SubroutineSlot.firstLine = savedFirst;
  CurrentWindow = savedWindow;
  FreeLine(heading);
  DropNewestVariable();
  EXPECT_EQ(HeapBlocks(), blocks);
}

}  // namespace
