// The expression compiler and the argument rules, through whole entries of
// the calculator window, compared as prefix text.
#include <gtest/gtest.h>

#include <string>

#include "CompileTestSupport.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"

namespace {

// One entry as typed and the exact text CompileToPrefix must return for it: the code's prefix
// form, or "error: " and the message. Bytes above 0x7F are code page 437 glyphs.
struct CompileCase {
  const char* line;
  const char* expected;
};

// Compiles a table case by case without stopping at a mismatch; the trace names the entry that
// failed. The heap count is compared once, after the last case, so a difference there means that
// some entry of the table kept a block, not necessarily the last one.
void ExpectCases(const CompileCase* cases, size_t count) {
  long blocks = HeapBlocks();
  for (size_t i = 0; i < count; i++) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(CompileToPrefix(cases[i].line), cases[i].expected);
    // A failed compile must have handed its message to the line; nothing may stay pending for the
    // next case.
    EXPECT_TRUE(ErrorText.empty());
  }
  EXPECT_EQ(HeapBlocks(), blocks);
}

// Precedence and associativity of the levels.
const CompileCase Precedence[] = {
    {"1+2*3", "+(1, *(2, 3))"},
    {"8/4/2", "/(/(8, 4), 2)"},
    {"a - b - c", "-(-(A, B), C)"},
    {"2^3^2", "^(2, ^(3, 2))"},
    {"-2^2", "CHS(^(2, 2))"},
    {"2^-1", "^(2, CHS(1))"},
    {"-a*b", "*(CHS(A), B)"},
    {"+x", "X"},
    {"a AND b OR c", "OR(AND(A, B), C)"},
    {"NOT a AND b", "AND(NOT(A), B)"},
    {"NOT (a == b)", "NOT(==(A, B))"},
    {"x <= 2", "\xF3(X, 2)"},
    {"x >= 2 == y", "==(\xF2(X, 2), Y)"},
    {"a <> b", "<>(A, B)"},
    {"a | b + c", "|(A, +(B, C))"},
    {"a < b | c", "<(A, |(B, C))"},
    {"2 DIV 3 MOD 4", "MOD(DIV(2, 3), 4)"},
    {"a./b.*c", ".*(./(A, B), C)"},
    {"a\\b", "\\(A, B)"},
    {"2**3", "^(2, 3)"},
    {"(1+2)*3", "*(+(1, 2), 3)"},
    {"SIN(x)^2", "^(SIN(X), 2)"},
    {"x^2!", "^(X, !(2))"},
};

// What multiplies when written side by side, and what does not.
const CompileCase ImplicitProducts[] = {
    {"2x", "*(2, X)"},
    {"2(x+1)", "*(2, +(X, 1))"},
    {"x(x+1)", "X(+(X, 1))"},
    {"x (x+1)", "*(X, +(X, 1))"},
    {"(a)(b)", "*(A, B)"},
    {"x y z", "*(*(X, Y), Z)"},
    {"3 PI", "*(3, \xE3)"},
    {"x\xFD y", "*(\xFD(X), Y)"},
    {"2 SIN(x)", "*(2, SIN(X))"},
    {"SIN (x)", "SIN(X)"},
    {"2 !", "!(2)"},
    {"2 'a'", "error: Name 2 must begin with a letter"},
    {"'a'b", "error: Name ' must begin with a letter"},  // the quote's mark is shown as typed
    {"a b + c d", "+(*(A, B), *(C, D))"},
};

// Every kind of primary.
const CompileCase Primaries[] = {
    {"(1,2,3)", "(1, 2, 3)"},
    {"()", "()"},
    {"1, 2", "(1, 2)"},
    {"x TO y STEP z", "(X, Y, Z)"},
    {"((1, 2), 3)", "((1, 2), 3)"},
    {"f()", "F"},
    {"f", "F"},
    {"f(1, x)", "F(1, X)"},
    {"x!", "!(X)"},
    {"m\"", "\"(M)"},
    {"x\xFD", "\xFD(X)"},
    {"'it''s'", "'it's'"},
    {"''", "''"},
    {"'a b '", "'a b '"},
    {"' '", "' '"},
    {"'(' + ')'", "+('(', ')')"},
    {"12.5", "12.5"},
    {".5", "0.5"},
    {"$FF", "$FF"},
    {"#101", "#101"},
    {"&123456789012345678901234567890", "&123456789012345678901234567890"},
    {"PI", "\xE3"},
    {"TRUE", "TRUE"},
    {"SQRT(4)", "\xFB(4)"},
    {"x \xF3 2", "\xF3(X, 2)"},  // the glyph splits as the typed <= does
    {"{1, 2, 3}", "(1, 2, 3)"},
    {"{1, 2; 3, 4}", "{1, 2; 3, 4}"},
    {"{1, 2;}", "{1, 2}"},
    {"{x+1; 2}", "{+(X, 1); 2}"},
    {"{}", "()"},
    {"{1}+10", "+((1), 10)"},
    {"ISALIST({1,2})", "ISALIST((1, 2))"},
};

// Each index becomes a pair of operands, lower and upper, and a single index has %% in the upper
// place. So m[1:2, 3] gives 1, 2 for the first pair and 3, %% for the second. A range is written
// with a colon here; TO, which builds a list elsewhere, is refused.
const CompileCase Sublists[] = {
    {"v[2]", "[](V, 2, %%)"},
    {"v[2:5]", "[](V, 2, 5)"},
    {"m[1,2]", "[](M, 1, %%, 2, %%)"},
    {"m[1:2, 3]", "[](M, 1, 2, 3, %%)"},
    {"v[i+1]^2", "^([](V, +(I, 1), %%), 2)"},
    {"f(x)[2]", "[](F(X), 2, %%)"},
    {"v[m[1]]", "[](V, [](M, 1, %%), %%)"},
    {"v[2 TO 5]", "error: Error in sublist specification"},
    {"v[1:2:3]", "error: Error in sublist specification"},
    {"v[]", "error: Empty sublist specification"},
    {"v[2", "error: possible unbalanced parentheses or apostrophes: v[2"},
    {"(x, v]", "error: Cannot interpret ( ... ]"},
};

// Messages, exactly as the message box shows them.
const CompileCase Messages[] = {
    {"2*-1", "error: Error in: 2*-1"},
    {"3+", "error: Error in: 3+"},
    {"NOT a == b", "error: Cannot interpret A ... B"},
    {"SIN x", "error: Error in: SIN x"},
    {"SIN", "error: SIN expects arguments"},
    {"SIN()", "error: SIN expects arguments"},
    {"!", "error: ! must be used at end of expression"},
    {"((1)", "error: possible unbalanced parentheses or apostrophes: ((1)"},
    {"(1))", "error: Unbalanced parentheses: (1))"},
    {"'abc", "error: Unbalanced apostrophes found"},
    {"&", "error: No digits follow &"},
    {"1.0001E37", "error: Number 1.0001E37 is larger than maximum real: 1E37"},
    {"#2", "error: Unexpected character in numeric expression #2"},
    {"y = GRAPH(x^2, x)", "error: The command GRAPH must be the only command on a line"},
    {"1 + ERASE", "error: The command ERASE must be the only command on a line"},
    {"abcdefghijklm", "error: Name ABCDEFGHIJKLM is longer than 12 letters"},
};

// The rules of the built-in operators: bound variables (shown with "~"),
// hidden names, defaults and the special forms.
const CompileCase OperatorRules[] = {
    {"SUM(i^2, i, 1, 10)", "\xE4(^(I~, 2), I~, 1, 10, 1)"},
    {"SUM(i, i, 1, i)", "\xE4(I~, I~, 1, I, 1)"},
    {"SUM(i, i, 1, 9, i)", "\xE4(I~, I~, 1, 9, I)"},
    {"SUM(v)", "\xE4(V)"},
    {"SUM(SUM(i*j, j, 1, i), i, 1, 2)", "\xE4(\xE4(*(I~, J~), J~, 1, I~, 1), I~, 1, 2, 1)"},
    {"SUM(i, i, 1, 2) + i", "+(\xE4(I~, I~, 1, 2, 1), I)"},
    {"PRODUCT(k, k, 1, 5)", "PRODUCT(K~, K~, 1, 5, 1)"},
    {"LIST(i^2, i, 1, 5)", "LIST(^(I~, 2), I~, 1, 5, 1)"},
    {"PARAMG(cos(t), sin(t), t, 0, 6.28)", "PARAMG(COS(T~), SIN(T~), T~, 0, 6.28, 200)"},
    {"POLARG(r, r, 0, r)", "POLARG(R~, R~, 0, R, 200)"},
    {"GR(x^2, x)", "GRAPH(^(X~, 2), X~)"},
    {"INTEG(x, x, 0, x)", "INTEG(X~, X~, 0, X)"},
    {"DIF(x^3, x)", "DIF(^(X~, 3), X~, X, 1)"},
    {"DIF(x^3, x = 2)", "DIF(^(X~, 3), X~, 2, 1)"},
    {"DIF(x^3, x, 2)", "DIF(^(X~, 3), X~, X, 2)"},
    {"DIF(x^3, x = 2, 2)", "DIF(^(X~, 3), X~, 2, 2)"},
    {"DIF(x, x = x)", "DIF(X~, X~, X, 1)"},
    {"DIFFG(f, x, 2)", "DIFFG(F, X~, 2, 1)"},
    {"WRITE@C('Hi')", "WRITE@C(CROSSX, CROSSY, 'Hi', 2)"},
    {"WRITE@C('Hi', 3)", "WRITE@C(CROSSX, CROSSY, 'Hi', 3)"},
    {"WRITE@('Hi', 1, 2)", "WRITE@('Hi', 1, 2, 2)"},
    {"SOLVE(x^2 = 2, x, x)", "SOLVE(^(X~, 2), 2, X~, X)"},
    {"SOLVE(x+y = 3, x-y = 1, x, y, y, x)", "SOLVE(+(X~, Y~), 3, -(X~, Y~), 1, X~, Y, Y~, X)"},
    {"TABLE(x^2, x, 1, 5, 1)", "TABLE(^(X~, 2), X~, 1, 5, 1)"},
    {"TABLE(x, y, x, 1, x, 1)", "TABLE(X~, Y, X~, 1, X, 1)"},
    {"REGR(v)", "REGR(V)"},
    {"REGR(a, b)", "REGR(A, B)"},
    {"RANDOM", "RANDOM"},
    {"RANDOM()", "RANDOM"},
    {"RANDOM(5)", "RANDOM(5)"},
    {"RANDOM(1, 6)", "RANDOM(1, 6)"},
    {"MATRIX(i+j, i, 1, 3, j, 1, j) + i", "+(MATRIX(+(I~, J~), I~, 1, 3, J~, 1, J), I)"},
    {"MATRIX(i, i, 1, 2; j, 1, 2)", "MATRIX(I~, I~, 1, 2, J~, 1, 2)"},
    {"CURVE3D(t, t, t, t, 0, t)", "CURVE3D(T~, T~, T~, T~, 0, T)"},
    {"FIELD(x*y, y, x, 0, y, x)", "FIELD(*(X~, Y~), Y~, X~, 0, Y~, X)"},
    {"TRAJ(x, y, x, 0, y, 0, x) ", "TRAJ(X~, Y~, X~, 0, Y~, 0, X)"},
    {"MATRIXG(m, 1, 2)", "MATRIXG(M, 1, 2)"},
    {"WINDOW", "WINDOW(CHS(1.4), 1.4, CHS(1), 1)"},
    {"SIN(1, 2)", "error: Function SIN requires  1 arguments"},
    {"PI(2)", "error: Function PI requires  0 arguments"},
    {"SUM(1, i, 2)", "error: Function SUM requires -1 arguments"},
    {"PARAMG(a, b, t)", "error: Function PARAMG requires  5 arguments"},
    {"WRITE@C(1, 2, 3)", "error: Function WRITE@C requires  1 arguments"},
    {"DIFFG(f, x)", "error: DiffG requires 3 parameters"},
    {"TABLE(x, x, 1)", "error: Wrong number of arguments for TABLE"},
    {"RANDOM 5", "error: Arguments after RANDOM not correct"},
    {"RANDOM x y", "error: Arguments after RANDOM not correct"},
    {"SUM(x, 2, 1, 3)", "error: Local variable 2 is not a variable name"},
    {"SUM(x, a+b, 1, 3)", "error: Local variable expected after SUM"},
    {"GRAPH(x)", "error: Function GRAPH requires  2 arguments"},
    {"MATRIX", "error: MATRIX expects arguments"},
    {"MATRIX(i, i, 1)", "error: Local variable expected after MATRIX"},
    {"GRAPH3D(1, 2, 3)", "error: Local variable 2 is not a variable name"},
};

// Equal levels group from the left, so 8/4/2 is (8/4)/2, but powers group from the right: 2^3^2 is
// 2^(3^2). A leading minus binds looser than a power and tighter than a product, hence -2^2
// negates the power while -a*b negates just a.
TEST(ExpressionCompiler, Precedence) { ExpectCases(Precedence, std::size(Precedence)); }
// The space matters after an ordinary name: x(x+1) is a call of X, x (x+1) a product. A built-in
// function such as SIN takes the bracket as its arguments either way, and a postfix ! still
// attaches across a space.
TEST(ExpressionCompiler, ImplicitProducts) {
  ExpectCases(ImplicitProducts, std::size(ImplicitProducts));
}
// Braces with a single row and no semicolon compile to a plain list, the same tree as round
// brackets give. Any semicolon, even a trailing one, keeps the matrix form.
TEST(ExpressionCompiler, Primaries) { ExpectCases(Primaries, std::size(Primaries)); }
TEST(ExpressionCompiler, Sublists) { ExpectCases(Sublists, std::size(Sublists)); }
// The texts are compared in full, so a reworded message fails here. The long name has 13 letters,
// one more than the limit, and appears in capitals because names are converted before they are
// reported.
TEST(ExpressionCompiler, Messages) { ExpectCases(Messages, std::size(Messages)); }
// Binding does not reach every operand. In SUM(i, i, 1, i) the summand is I~, but the upper limit
// stays the outer I; nested sums do see the variable of the sum around them. Omitted operands
// appear as their defaults, such as step 1 for SUM and 200 for PARAMG, and SOLVE splits each
// equation at its = into two operands.
TEST(ExpressionCompiler, OperatorRules) { ExpectCases(OperatorRules, std::size(OperatorRules)); }

// 20 bound variables may be alive at once; the 21st is refused.
TEST(ExpressionCompiler, BoundVariableLimit) {
  // Wraps from the inside out, so nested(2) is SUM(SUM(1,A1,1,2),A2,1,2). Every level has a name
  // of its own, and the outer variables are still bound while the innermost sum is compiled.
  auto nested = [](int depth) {
    std::string line = "1";
    for (int i = 1; i <= depth; i++)
      line = "SUM(" + line + ",A" + std::to_string(i) + ",1,2)";
    return line;
  };
  // Ten bytes cover the five outermost sums, enough to tell a tree from a message.
  EXPECT_EQ(CompileToPrefix(nested(20)).substr(0, 10), "\xE4(\xE4(\xE4(\xE4(\xE4(");
  EXPECT_EQ(CompileToPrefix(nested(21)), "error: Too many local variables");
}

// Long entries stay within the token limits and end in a tree or a message.
TEST(ExpressionCompiler, LargeEntries) {
  // Redundant brackets leave no cell behind, so 149 levels of them reduce to the bare constant.
  std::string nested = std::string(149, '(') + "1" + std::string(149, ')');
  EXPECT_EQ(CompileToPrefix(nested), "1");
  // Powers group from the right, so this entry builds a tree 140 operators deep, not a flat chain.
  std::string powers;
  for (int i = 0; i < 140; i++)
    powers += "2^";
  EXPECT_EQ(CompileToPrefix(powers + "1").substr(0, 12), "^(2, ^(2, ^(");
  // One element and 128 more make 129, the longest list of this form that still compiles; the
  // 130th element below tips it over the limit.
  std::string list = "1";
  for (int i = 0; i < 128; i++)
    list += ",1";
  EXPECT_EQ(CompileToPrefix(list).substr(0, 4), "(1, ");
  EXPECT_EQ(CompileToPrefix(list + ",1").substr(0, 18), "error: Too complex");
}

// A heap that runs short stops the compile with its message and leaves no
// block behind, whatever the budget.
TEST(ExpressionCompiler, LowMemory) {
  // The budget is read first because every run replaces it, and the block count serves as the
  // baseline for all runs together.
  long budget = HeapBudget();
  long blocks = HeapBlocks();
  const std::string expected = "+(SIN(\xE4(*(I~, X), I~, 1, 10, 1)), [](V, 2, 3))";
  const std::string tooComplex =
      "error: Formula is too complex to evaluate--check for infinite recursion";
  // Starts with room to spare and takes away 250 per run down to nothing, so that allocation fails
  // at different points of the compile. Adding HeapUse() makes the allowance count from what is
  // already in use.
  for (long extra = 12000; extra >= 0; extra -= 250) {
    SetHeapBudget(HeapUse() + extra);
    std::string result = CompileToPrefix("SIN(SUM(i*x, i, 1, 10)) + v[2:3]");
    // The normal budget returns before anything is checked, so the shortage applies to the compile
    // alone.
    SetHeapBudget(budget);
    SCOPED_TRACE(extra);
    EXPECT_TRUE(result == expected || result == tooComplex) << result;
    // Between the extremes either outcome is accepted, as the exact need is not fixed. Below 5000
    // the compile has to fail, which shows that the budget really takes effect; with 4750 left,
    // for example, a finished tree would be an error.
    if (extra < 5000) {
      EXPECT_EQ(result, tooComplex);
    }
  }
  // Covers the aborted compiles as well: a partly built tree must have been released when the heap
  // ran short.
  EXPECT_EQ(HeapBlocks(), blocks);
}

}  // namespace
