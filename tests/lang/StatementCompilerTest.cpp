// The statement and definition compiler: what it leaves on a line's first
// EditLine for each kind of line, in both windows.
#include <gtest/gtest.h>

#include <string>

#include "CompileTestSupport.h"
#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"

namespace {

// One source line and what compiling it should leave behind. For definitions and routine headings
// extra is the parameter count, 2 for f(x, y) = x*y and 0 for f() = 5. A failed row can have a
// count as well: f(x, 2) = 2 stops at its second parameter with extra at 2.
struct LineCase {
  const char* line;
  int state;
  int extra;
  const char* targets;
  const char* code;  // or the error text for State 3
};

constexpr WindowId Calc = WindowId::Calculator;
constexpr WindowId Sub = WindowId::Subroutine;

// Compiles the rows one after another in the given window. They share the compiler's global state,
// so the last checks in the loop also protect the next row from leftovers of this one.
void ExpectLines(const LineCase* cases, size_t count, WindowId window) {
  long blocks = HeapBlocks();
  for (size_t i = 0; i < count; i++) {
    const LineCase& c = cases[i];
    SCOPED_TRACE(c.line);
    CompiledLine r = CompileForTest(c.line, window);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.extra, c.extra);
    EXPECT_EQ(r.targets, c.targets);
    // The last column is compared with the message in error rows and with the code in the others.
    EXPECT_EQ(c.state == StateError ? r.error : r.code, c.code);
    // A failed line must keep neither code nor targets, even when the fault was found after part
    // of it had been compiled.
    if (c.state == StateError) {
      EXPECT_EQ(r.code, "");
      EXPECT_EQ(r.targets, "");
    }
    // By now the message of a failed row has to be stored with the line; if it stayed pending, the
    // next row would start with an error that is not its own.
    EXPECT_TRUE(ErrorText.empty());
    // Parameters and bound variables are local to one line. A count above 0 here would mean that
    // names such as x and y of f(x, y) = x*y outlive their definition.
    EXPECT_EQ(LastLocalVar, 0);
  }
  EXPECT_EQ(HeapBlocks(), blocks);
}

// Assignments, expressions and one-line definitions, in the calculator window.
const LineCase CalculatorLines[] = {
    {"x = 3", 0, 0, "X", "3"},
    {"3 + 4", 0, 0, "ANS", "+(3, 4)"},
    {"x := 3", 0, 0, "ANS", "(X, 3)"},  // ":=" assigns only in FOR
    {"v[2] = 5", 0, 0, "[](V, 2, %%)", "5"},
    {"m[1, 2:3] = (1, 2)", 0, 0, "[](M, 1, %%, 2, 3)", "(1, 2)"},
    {"s = 'a = b'", 0, 0, "S", "'a = b'"},
    {"x = 1, 2", 0, 0, "X", "(1, 2)"},
    {"f(x, y) = x*y", 1, 2, "F", "*(X@1, Y@2)"},
    {"f() = 5", 1, 0, "F", "5"},
    {"g(x) = SUM(x*i, i, 1, x)", 1, 1, "G", "\xE4(*(X@1, I~), I~, 1, X@1, 1)"},
    {"h(i) = SUM(i, i, 1, 2)", 1, 1, "H", "\xE4(I~, I~, 1, 2, 1)"},
    {"x = 1 // start value", 0, 0, "X", "1"},
    {"// note", 7, 0, "", ""},
    {"", 7, 0, "", ""},
    {"   ", 7, 0, "", ""},
    {"a + b = c", 3, 0, "", "Cannot interpret a + b = c . Should '=' be '=='?"},
    {"f(x+1) = 2", 3, 0, "", "incorrect parameters for f(x+1) = 2"},
    {"f(x, 2) = 2", 3, 2, "", "Function argument 2 is not a variable name"},
    {"SIN(x) = 2", 3, 1, "", "The reserved word SIN cannot be a function name"},
    {"2(x) = 1", 3, 1, "", "2 cannot be a function name"},
    {"PI = 3", 3, 0, "", "The reserved word PI cannot be a variable name"},
    {"2 = 3", 3, 0, "", "2 cannot be a variable name"},
    {"x = ", 3, 0, "", "Error in: x = "},
    {"y = GRAPH(x, x)", 3, 0, "", "The command GRAPH must be the only command on a line"},
    {"IF x > 0", 3, 0, "", "Cannot use IF in calculator mode"},
    {"PROCEDURE P", 3, 0, "", "Cannot use PROCEDURE in calculator mode"},
};

// Statement lines of the subroutine window.
const LineCase SubroutineLines[] = {
    {"x = 3", 0, 0, "X", "3"},
    {"PROCEDURE DRAW(a, b)", 4, 2, "DRAW", "PROCEDURE(A, B)"},
    {"FUNCTION F", 5, 0, "F", "FUNCTION"},
    {"FUNCTION AREA(r)", 5, 1, "AREA", "FUNCTION(R)"},
    {"PROCEDURE", 3, 0, "", "Cannot Interpret PROCEDURE"},
    {"PROCEDURE P(a)x", 3, 0, "", "Cannot Interpret PROCEDURE P(a)x"},
    {"PROCEDURE W()", 3, 0, "",
     "Empty parentheses in PROCEDURE W(): a routine without parameters is headed PROCEDURE W "
     "alone"},
    {"FUNCTION F ()", 3, 0, "",
     "Empty parentheses in FUNCTION F (): a routine without parameters is headed FUNCTION F "
     "alone"},
    {"PROCEDURE D(a b)", 3, 1, "", "Cannot understand variables in PROCEDURE D(a b)"},
    {"PROCEDURE SIN", 3, 0, "", "SIN is a built-in operator"},
    {"PROCEDURE 2X", 3, 0, "", "Name 2 must begin with a letter"},
    {"IF x == 1", 6, 0, "ANS", "IF(==(X, 1))"},
    {"IF x > 0 THEN", 6, 0, "ANS", "IF(>(X, 0))"},
    {"IF x = 1", 3, 0, "", "Cannot interpret X ... 1"},
    {"IF", 3, 0, "", "Error in: IF"},
    {"WHILE a AND b DO", 6, 0, "ANS", "WHILE(AND(A, B))"},
    {"UNTIL n > 10", 6, 0, "ANS", "UNTIL(>(N, 10))"},
    {"RETURN x^2", 6, 0, "ANS", "RETURN(^(X, 2))"},
    {"RETURN", 6, 0, "ANS", "RETURN"},  // leaves a procedure
    {"RETURN 1, 2", 3, 0, "", "Name 1 must begin with a letter"},
    {"ELSE", 6, 0, "ANS", "ELSE(TRUE)"},
    {"ELSE IF x < 0 THEN", 6, 0, "ANS", "ELSE(<(X, 0))"},
    {"ELSE x", 3, 0, "", "Only IF ... can follow ELSE"},
    {"FOR i = 1 TO 10", 6, 0, "ANS", "FOR(I, 1, 10, 1)"},
    {"FOR i := 1 TO 10 STEP 2", 6, 0, "ANS", "FOR(I, 1, 10, 2)"},
    {"FOR i = n, 2*n", 6, 0, "ANS", "FOR(I, N, *(2, N), 1)"},
    {"FOR i = 1", 3, 0, "", "FOR must be followed by indexing variable and 2 or 3 parameters"},
    {"FOR 2 = 1 TO 3", 3, 0, "", "Indexing variable expected in FOR statement"},
    {"FOR f(x) = 1 TO 3", 3, 0, "", "Indexing variable expected in FOR statement"},
    {"INPUT(x)", 6, 0, "ANS", "INPUT('Enter a number: ', X)"},
    {"INPUTS(s)", 6, 0, "ANS", "INPUTS('Enter anything: ', S)"},
    {"INPUT('Radius ', r)", 6, 0, "ANS", "INPUT('Radius ', R)"},
    {"INPUT@('x?', 1, 2, v)", 6, 0, "ANS", "INPUT@('x?', 1, 2, V)"},
    {"INPUT(1, 2)", 3, 0, "", "Variable expected in INPUT statement"},
    {"INPUT(x+1)", 3, 0, "", "Variable expected in INPUT statement"},
    {"INPUT(a, b, c)", 3, 0, "", "INPUT requires -1 arguments"},
    {"INPUT@(a, b)", 3, 0, "", "INPUT@ requires 4 arguments"},
    {"INPUT x", 3, 0, "", "INPUT x has incorrect parentheses"},
    {"INPUT", 3, 0, "", "INPUT has incorrect parentheses"},
    {"WRITE(x, y)", 6, 0, "ANS", "WRITE(X, Y)"},
    {"WRITE()", 6, 0, "ANS", "WRITE"},
    {"WRITE x", 3, 0, "", "missing parenthesis in WRITE x"},
    {"WRITE (x)", 3, 0, "", "missing parenthesis in WRITE (x)"},
    {"END", 6, 0, "ANS", "END"},
    {"END IF", 6, 0, "ANS", "END"},
    {"REPEAT", 6, 0, "ANS", "REPEAT"},
    {"PAUSE;", 6, 0, "ANS", "PAUSE"},
};

// In the expected code X@1 is the first parameter of a definition and I~ a variable bound by an
// operator such as SUM. An expression without a target is assigned to ANS, and an indexed target
// keeps its subscripts in the targets chain, so v[2] = 5 gives [](V, 2, %%) there and only 5 as
// code.
TEST(StatementCompiler, CalculatorLines) {
  ExpectLines(CalculatorLines, std::size(CalculatorLines), Calc);
}
// These rows also fix the parts that the compiler fills in: ELSE alone becomes ELSE(TRUE), so it
// has a condition like ELSE IF, FOR without STEP gets a step of 1, and INPUT with only a variable
// gets a prompt. Closing words such as THEN and DO leave no trace in the code.
TEST(StatementCompiler, SubroutineLines) {
  ExpectLines(SubroutineLines, std::size(SubroutineLines), Sub);
}

// A heading may not take the name of a variable or function of the store.
TEST(StatementCompiler, HeadingNamedLikeVariable) {
  // The name is put straight into the shared variable store and has to be dropped again, or later
  // tests would find AREA already taken. The heading spells it in lower case, so the clash is
  // found on the upper-case form.
  PushVariable("AREA", VariableRecordKind);
  CompiledLine r = CompileForTest("PROCEDURE area(r)", Sub);
  DropNewestVariable();
  EXPECT_EQ(r.state, StateError);
  EXPECT_EQ(r.error, "AREA is already a variable or function name");
  // A definition redefines an existing name instead.
  PushVariable("F", FunctionRecordKind);
  EXPECT_EQ(CompileForTest("f(x) = x").state, StateDefinition);
  DropNewestVariable();
}

TEST(StatementCompiler, ParameterLimit) {
  // Builds a definition with n parameters; definition(2) is "f(P1,P2) = P1".
  auto definition = [](int n) {
    std::string line = "f(";
    for (int i = 1; i <= n; i++)
      line += (i > 1 ? "," : "") + std::string("P") + std::to_string(i);
    return line + ") = P1";
  };
  // Twenty parameters are the most a definition can have, so both sides of the limit are tried.
  CompiledLine twenty = CompileForTest(definition(20));
  EXPECT_EQ(twenty.state, StateDefinition);
  EXPECT_EQ(twenty.code, "P1@1");
  CompiledLine more = CompileForTest(definition(21));
  EXPECT_EQ(more.error, "Too many local variables: " + definition(21));
}

// A logical line of several pieces is compiled as one text; the compiled
// data goes on its first piece whichever piece is given.
TEST(StatementCompiler, ContinuationPieces) {
  long blocks = HeapBlocks();
  EditLine* first = NewLine(nullptr, nullptr, 1);
  EditLine* second = NewLine(first, nullptr, 2);
  first->text = "x = 1 +";
  second->text = " 2";
  // Passes the second piece on purpose. Alone " 2" would be an expression for ANS; the target X
  // and the sum +(1, 2) show that compiling went back to the first piece and joined the texts.
  CompileEntry(second, Calc);
  EXPECT_EQ(first->state, StatePlain);
  EXPECT_EQ(ChainToPrefix(first->code), "+(1, 2)");
  EXPECT_EQ(ChainToPrefix(first->targets), "X");
  FreeLine(second);
  FreeLine(first);
  EXPECT_EQ(HeapBlocks(), blocks);
}

// Compiling a line again releases what the last compile left.
TEST(StatementCompiler, RecompileReleasesOldResults) {
  long blocks = HeapBlocks();
  // The same EditLine goes through a definition, a failure and an assignment, so each compile
  // finds results of a different kind to replace.
  EditLine* line = NewLine(nullptr, nullptr, 1);
  line->text = "f(x) = x + 1";
  CompileEntry(line, Calc);
  EXPECT_EQ(line->state, StateDefinition);
  EXPECT_EQ(line->extra, 1);
  line->text = "2 +";
  CompileEntry(line, Calc);
  EXPECT_EQ(line->state, StateError);
  // The parameter count of the old definition must not survive the failed compile.
  EXPECT_EQ(line->extra, 0);
  // Asserted, because the next line dereferences the pointer.
  ASSERT_NE(line->errorText, nullptr);
  EXPECT_EQ(*line->errorText, "Error in: 2 +");
  EXPECT_EQ(line->code, nullptr);
  EXPECT_EQ(line->targets, nullptr);
  line->text = "y = 2";
  CompileEntry(line, Calc);
  EXPECT_EQ(line->state, StatePlain);
  // Success has to remove the old message too, since a line with errorText set would still look
  // failed.
  EXPECT_EQ(line->errorText, nullptr);
  EXPECT_EQ(ChainToPrefix(line->targets), "Y");
  FreeLine(line);
  // A code, target or message that was overwritten without being freed shows up here as extra
  // blocks.
  EXPECT_EQ(HeapBlocks(), blocks);
}

TEST(StatementCompiler, KeywordsAndAssignment) {
  // The keyword number, or 0 if the line does not start with a keyword, and the index of the
  // assignment's "=" token, counted from 1, or 0 if there is none.
  struct Case {
    const char* line;
    int keyword;
    int assignment;
  };
  // Only an "=" outside brackets and string literals counts. In v[f(1) = 2] = 3 the one at token 7
  // lies inside the subscript, so the answer is 10. In '(' = 1 the string takes three tokens,
  // mark, text and mark, which puts "=" at 4, and its parenthesis opens nothing. The "=" of FOR is
  // not an assignment, and ENDING is a name although it begins with END.
  const Case cases[] = {
      {"END", 78, 0},       {"FUNCTION f", 96, 0},
      {"INPUT@(a)", 88, 0}, {"FOR i = 1 TO 2", 84, 0},
      {"x = 1", 0, 2},      {"v[f(1) = 2] = 3", 0, 10},
      {"ENDING = 1", 0, 2}, {"s = '(' ", 0, 2},
      {"'(' = 1", 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both queries read the shared token arrays, so the text must be set and tokenized first.
    SetInputText(c.line);
    Tokenize();
    EXPECT_EQ(StatementKeyword(), c.keyword);
    EXPECT_EQ(FindAssignment(), c.assignment);
    EXPECT_TRUE(ErrorText.empty());
  }
}

}  // namespace
