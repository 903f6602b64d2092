// Round trip: a formula compiled, written back by the formula writer and
// compiled again gives the same tree. Bound variables get a fresh suffix at
// every compile, so names are compared without it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "compile/StatementCompiler.h"
#include "display/FormulaWriter.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"
#include "value/OperatorTable.h"

namespace {

// The cast lets the mark compare equal to a plain char in a name, also where char is signed.
constexpr char BoundMarker = static_cast<char>(BoundMark);

// The logical line cut into 80-character pieces, as the editor keeps it
// (its last piece).
EditLine* LineOf(std::string_view text) { return LastPiece(NewDetachedLine(text)); }

// The tests hold a line by its last piece, as LineOf returns it, but freeing has to start from the
// first.
void FreeLogicalLine(EditLine* last) { FreeDetachedLine(FirstPiece(last)); }

std::string_view UserName(const char* name) {
  std::string_view n(name);
  // Without a mark in the name, find returns npos and substr keeps the whole name.
  return n.substr(0, n.find(BoundMarker));
}

// Declared ahead because the two functions call each other: a cell compares its operand chains,
// and a chain compares its cells.
bool SameChain(const Cell* a, const Cell* b);

bool SameValue(const Value& a, const Value& b) {
  if (a.kind != b.kind)
    return false;
  // The two compiles make separate strings, so the text is compared. Numbers must agree exactly,
  // without a tolerance, so a constant has to be written with enough digits to read back as the
  // same value.
  if (a.kind == ValueKind::String)
    return StringText(a) == StringText(b);
  return a.re == b.re && a.im == b.im;
}

bool SameCell(const Cell* a, const Cell* b) {
  if (a->kind != b->kind)
    return false;
  switch (a->kind) {
  case CellKind::Constant:
    return SameValue(a->value, b->value);
  case CellKind::Parameter:
    // Two parameters are the same when their index is; the name does not count.
    return a->index == b->index;
  case CellKind::Name:
    return UserName(a->name) == UserName(b->name) && SameChain(a->args, b->args);
  case CellKind::Operator:
    return a->op == b->op && SameChain(a->operands, b->operands);
  case CellKind::List:
    return a->count == b->count && SameChain(a->elements, b->elements);
  case CellKind::Sublist:
    return SameChain(a->items, b->items);
  // A kind without a case counts as different. A formula that uses one fails here until the kind
  // gets its own comparison.
  default:
    return false;
  }
}

bool SameChain(const Cell* a, const Cell* b) {
  for (; a && b; a = a->next, b = b->next)
    if (!SameCell(a, b))
      return false;
  // Both chains must end together, or a call with a missing last argument would pass as equal.
  return !a && !b;
}

// Compiles `source`, writes its code back, compiles that and compares.
// Returns the written text; a failure is reported against the formula.
std::string RoundTrip(const std::string& source) {
  ErrorText.clear();
  EditLine* original = LineOf(source);
  // The compiler is given the last piece, but it leaves its error text and its code on the first
  // one, so the results are read from there.
  CompileLine(original);
  EditLine* first = FirstPiece(original);
  // The message is built only when the expectation fails, so the null pointer is not followed on
  // success. A fatal assertion would not compile here, because the function returns a value.
  EXPECT_EQ(first->errorText, nullptr) << source << ": " << *first->errorText;
  if (first->errorText) {
    FreeLogicalLine(original);
    return "";
  }
  std::string written = FormulaText(first->code);
  EXPECT_TRUE(ErrorText.empty()) << ErrorText;
  EditLine* again = LineOf(written);
  CompileLine(again);
  EditLine* second = FirstPiece(again);
  if (second->errorText)
    ADD_FAILURE() << source << " was written " << written
                  << ", which reads back as an error: " << *second->errorText;
  else
    EXPECT_TRUE(SameChain(first->code, second->code))
        << source << " was written " << written << ", which reads back as another tree";
  // The first tree is needed until the comparison is done, so both lines are freed only at the
  // end.
  FreeLogicalLine(original);
  FreeLogicalLine(again);
  return written;
}

// The written text is the writer's own form and may differ from the source while the tree stays
// the same: 2x becomes 2*X, and operands the compiler filled in are shown, as in DIF(x^3, x),
// which is written DIF(X^3, X = X, 1).
struct TripCase {
  const char* source;
  const char* written;  // the writer's text, upper-cased names and all
};

const TripCase Formulas[] = {
    {"1+2*3", "1+2*3"},
    {"(1+2)*3", "(1+2)*3"},
    {"x^2+1", "(X^2)+1"},
    {"2*x^3", "2*(X^3)"},
    {"-x^2", "-(X^2)"},
    {"a-(b-c)", "A-(B-C)"},
    {"a-b-c", "A-B-C"},
    {"a+b+c", "A+B+C"},
    {"a+(b+c)", "A+(B+C)"},
    {"a*(b*c)", "A*(B*C)"},
    {"a/b/c", "A/B/C"},
    {"a/(b*c)", "A/(B*C)"},
    {"x-(-3)", "X-(-3)"},
    {"2^3^2", "2^(3^2)"},
    {"(2^3)^2", "(2^3)^2"},
    {"2^-1", "2^(-1)"},
    {"(-a)^2", "(-A)^2"},
    {"-a*b", "-A*B"},
    {"-(a*b)", "-(A*B)"},
    {"a*(-b)", "A*(-B)"},
    {"a+(-b*c)", "A+(-B*C)"},
    {"-(-x)", "-(-X)"},
    {"-(-x*y)", "-(-X*Y)"},
    {"2x", "2*X"},
    {"2(x+1)", "2*(X+1)"},
    {"x AND y", "X AND Y"},
    {"a AND b OR c", "A AND B OR C"},
    {"a OR b AND c", "A OR B AND C"},
    {"a AND (b OR c)", "A AND(B OR C)"},
    {"NOT a AND b", "NOT(A) AND B"},
    {"x AND NOT y", "X AND NOT(Y)"},
    {"(NOT a)*b", "(NOT(A))*B"},
    {"NOT (a==b)", "NOT(A==B)"},
    {"a<b AND c>=d", "A<B AND C\xF2"
                     "D"},
    {"x<=2", "X\xF3"
             "2"},
    {"x\xF3y", "X\xF3Y"},
    {"x>=2 OR x<>3", "X\xF2"
                     "2 OR X<>3"},
    {"x==y==z", "X==Y==Z"},
    {"a|b<c", "A|B<C"},
    {"(a<b)|c", "(A<B)|C"},
    {"a<b|c", "A<B|C"},
    {"a+b|c", "A+B|C"},
    {"x DIV 2", "X DIV 2"},
    {"(x+1) MOD 3", "(X+1)MOD 3"},
    {"x MOD (y MOD z)", "X MOD(Y MOD Z)"},
    {"a MOD b*c", "A MOD B*C"},
    {"n!", "N!"},
    {"(a+b)!", "(A+B)!"},
    {"x\xFD+1", "X\xFD+1"},
    {"(x+1)\xFD", "(X+1)\xFD"},
    {"-x!", "-X!"},
    {"SIN(x)+COS(x)^2", "SIN(X)+(COS(X)^2)"},
    {"-SIN(x)", "-SIN(X)"},
    {"ABS(-3)", "ABS(-3)"},
    {"SQRT(x)", "\xFB(X)"},
    {"ATAN2(y, x)", "ATAN2(Y,X)"},
    {"ROOT(x, 3)", "ROOT(X,3)"},
    {"x^(1/3)", "X^(1/3)"},
    {"PI*2", "\xE3*2"},
    {"RANDOM", "RANDOM"},
    {"RANDOM(1, 6)", "RANDOM(1,6)"},
    {"SUM(i^2, i, 1, 10)", "\xE4(I^2, I = 1 TO 10 STEP 1)"},
    {"SUM(i^2, i = 1 TO 10 STEP 2)", "\xE4(I^2, I = 1 TO 10 STEP 2)"},
    {"PRODUCT(k, k, 1, n)", "PRODUCT(K, K = 1 TO N STEP 1)"},
    {"SUM(v)", "\xE4(V)"},
    {"SUM(i, i, 1, i)", "\xE4(I, I = 1 TO I STEP 1)"},
    {"LIST(i^2, i, 1, 5)", "LIST(I^2, I = 1 TO 5 STEP 1)"},
    {"INTEG(x^2, x, 0, 1)", "INTEG(X^2, X = 0 TO 1)"},
    {"FIN(x^2, x, 0, 1)", "FIN(X^2, X = 0 TO 1)"},
    {"DIF(x^3, x)", "DIF(X^3, X = X, 1)"},
    {"DIF(x^3, x = 2)", "DIF(X^3, X = 2, 1)"},
    {"DIF(x^3, x, 2)", "DIF(X^3, X = X, 2)"},
    {"DIFFG(x^2, x, 2)", "DIFFG(X^2, X = 2)"},
    {"SOLVE(x^2 = 2, x, 1)", "SOLVE(X^2 = 2, X = 1)"},
    {"FSOLVE(x+y = 3, x-y = 1, x, 0, y, 0)", "FSOLVE(X+Y = 3, X-Y = 1, X = 0, Y = 0)"},
    {"TABLE(x^2, x, 0, 1, 0.5)", "TABLE(X^2, X = 0 TO 1 STEP 0.5)"},
    {"TABLE(x^2, x^3, x, 0, 1, 0.5)", "TABLE(X^2, X^3, X = 0 TO 1 STEP 0.5)"},
    {"PARAMG(COS(t), SIN(t), t, 0, 6.28)", "PARAMG(COS(T), SIN(T), T = 0 TO 6.28 STEP 200)"},
    {"GRAPH(x^2, x)", "GRAPH(X^2,X)"},
    {"f(x, y+1)", "F(X,Y+1)"},
    {"v[2]", "V[2]"},
    {"v[2:5]", "V[2:5]"},
    {"m[1, 2]", "M[1,2]"},
    {"m[1:2, 3]", "M[1:2,3]"},
    {"(1, 2, 3)", "(1,2,3)"},
    {"()", "()"},
    {"('a', (1, 2))", "('a',(1,2))"},
    {"'it''s'", "'it''s'"},
    {"$FF+#101", "$FF+#101"},
    {"2.5E-12*x", "2.5E-12*X"},
    {"1E20+x", "1E+20+X"},
    {"0.000123", "0.000123"},
    {"2*\x8C", "2*\x8C"},
    {"-a-b", "-A-B"},
    {"-a<b", "-A<B"},
    {"a-(-b)^2", "A-((-B)^2)"},
    {"a*NOT(b)", "A*NOT(B)"},
    {"NOT(a)!", "NOT(A!)"},
    {"(NOT a)<b", "(NOT(A))<B"},
    {"(a+b)[1]", "(A+B)[1]"},
    {"(-v)[2]", "(-V)[2]"},
    {"-v[2]", "-V[2]"},
    {"f(x)^2", "F(X)^2"},
    {"2^x!", "2^X!"},
    {"x y", "X*Y"},
};

class RoundTrips : public ::testing::Test {
protected:
  void SetUp() override { blocks = HeapBlocks(); }
  void TearDown() override {
    ErrorText.clear();
    // Catches a line or tree that RoundTrip did not free, on its early return for an error as well
    // as on its normal path.
    EXPECT_EQ(HeapBlocks(), blocks) << "cells or lines left behind";
  }
  long blocks = 0;
};

TEST_F(RoundTrips, FormulasReadBackAsTheSameTree) {
  for (const TripCase& c : Formulas) {
    SCOPED_TRACE(c.source);
    // Two separate checks meet here: RoundTrip itself reports a tree that reads back differently,
    // and this line compares the exact text, so a needless bracket is caught even when the tree is
    // right.
    EXPECT_EQ(RoundTrip(c.source), c.written);
  }
}

// A formula longer than one screen line: several pieces in, one text out.
TEST_F(RoundTrips, LongFormulaOverSeveralPieces) {
  std::string sum = "longname1";
  // The source comes to 494 characters, which makes seven pieces of at most 80. The exponents run
  // through 0 to 4, so the terms are not all alike.
  for (int i = 2; i <= 30; ++i)
    sum += "+(longname" + std::to_string(i) + "*2)^" + std::to_string(i % 5);
  std::string written = RoundTrip(sum);
  // Only the length is checked here, to show that the text went well beyond one piece. The
  // comparison of the trees has already been made inside RoundTrip.
  EXPECT_GT(written.size(), 300u);
}

}  // namespace
