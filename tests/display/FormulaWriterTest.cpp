// Formula writer: formulas with their exact parentheses and spaces, the
// argument layouts, values of every cell kind, and line breaking on the
// screen and in files.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "display/FormulaWriter.h"
#include "display/ValueLine.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

namespace {

Cell* K(double x) { return NewValueCell(RealValue(x)); }
Cell* N(const char* name) { return NewNameCell(name, nullptr); }
Cell* Op(int op, Cell* a = nullptr, Cell* b = nullptr) { return NewOpCell(op, a, b); }
Cell* Chs(Cell* a) { return Op(OP_CHS, a); }
// Links the cells into one chain through their next fields, in the order given. The link variable
// points at the slot to fill, at first the head and then the next field of the cell just added, so
// the first cell needs no special case and an empty list gives null.
Cell* Chain(std::initializer_list<Cell*> cells) {
  Cell* first = nullptr;
  Cell** link = &first;
  for (Cell* c : cells) {
    *link = c;
    link = &c->next;
  }
  return first;
}
Cell* Call(int op, std::initializer_list<Cell*> args) {
  Cell* c = Op(op);
  // Op takes two operands at most, so a longer chain is hung on the cell afterwards. The cell was
  // made without operands, so nothing is lost by the assignment.
  c->operands = Chain(args);
  return c;
}
Cell* Complex(double re, double im) { return NewValueCell(ComplexValue(ToReal6(re), ToReal6(im))); }
Cell* Str(const char* s) {
  Value v = NewStringValue(s);
  Cell* c = NewValueCell(v);
  // The local value gives up its hold once the cell is made. Left out, the string would show up in
  // TearDown as blocks left behind.
  ReleaseValue(v);
  return c;
}
// The items are the indexed object and then a pair of bounds for each dimension. Same() as the
// second bound marks a single index, so M, 1, 2, 3, Same() reads as rows 1 to 2 of column 3 and is
// written M[1:2,3].
Cell* Index(std::initializer_list<Cell*> items) {
  Cell* c = NewCell(CellKind::Sublist);
  c->items = Chain(items);
  return c;
}
Cell* Same() { return N("%%"); }

// Each test must free the trees it builds: the heap's block count is taken in SetUp and compared
// in TearDown. The pending error and the precision are globals, so they are put back for the test
// that follows.
class Writing : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    EXPECT_EQ(HeapBlocks(), blocks) << "cells left behind";
    ErrorText.clear();
    NumberSettings.precision = DefaultPrecision;
  }
  // The tree's text; the tree is freed.
  static std::string Text(Cell* tree) {
    // The text is taken first because the tree is gone after FreeCells.
    std::string s = FormulaText(tree);
    FreeCells(tree);
    return s;
  }
  long blocks = 0;
};

struct Case {
  Cell* tree;
  const char* text;
};

// The trees of a whole list are built before the first one is written. Each is freed before its
// text is compared, so a mismatch does not also show up as a leak.
void Check(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    std::string s = FormulaText(c.tree);
    Cell* t = c.tree;
    FreeCells(t);
    EXPECT_EQ(s, c.text);
  }
}

// Parentheses: exactly where the compiler would otherwise read another tree.
TEST_F(Writing, ParenthesesOfBinaryOperators) {
  // Operators of equal rank group to the left, so a right operand of the same rank is bracketed
  // even where the arithmetic would not care: A+B+C for the left-leaning tree, A+(B+C) for the
  // other. A power is bracketed inside a sum, a product or a negation, and a negative constant as
  // a right operand gets brackets too, as in X-(-3).
  Check({
      {Op(OP_PLUS, Op(OP_POWER, N("X"), K(2)), K(1)), "(X^2)+1"},
      {Op(OP_TIMES, K(2), Op(OP_POWER, N("X"), K(3))), "2*(X^3)"},
      {Chs(Op(OP_POWER, N("X"), K(2))), "-(X^2)"},
      {Op(OP_MINUS, N("A"), Op(OP_MINUS, N("B"), N("C"))), "A-(B-C)"},
      {Op(OP_MINUS, Op(OP_MINUS, N("A"), N("B")), N("C")), "A-B-C"},
      {Op(OP_PLUS, Op(OP_PLUS, N("A"), N("B")), N("C")), "A+B+C"},
      {Op(OP_PLUS, N("A"), Op(OP_PLUS, N("B"), N("C"))), "A+(B+C)"},
      {Op(OP_PLUS, N("A"), Op(OP_MINUS, N("B"), N("C"))), "A+(B-C)"},
      {Op(OP_MINUS, N("X"), K(-3)), "X-(-3)"},
      {Op(OP_PLUS, N("X"), K(3)), "X+3"},
      {Op(OP_TIMES, Op(OP_PLUS, N("A"), N("B")), N("C")), "(A+B)*C"},
      {Op(OP_PLUS, Op(OP_TIMES, N("A"), N("B")), N("C")), "A*B+C"},
      {Op(OP_DIVIDE, N("A"), Op(OP_TIMES, N("B"), N("C"))), "A/(B*C)"},
      {Op(OP_TIMES, N("A"), Op(OP_DIVIDE, N("B"), N("C"))), "A*(B/C)"},
      {Op(OP_POWER, K(2), Op(OP_POWER, K(3), K(2))), "2^(3^2)"},
      {Op(OP_POWER, Op(OP_POWER, K(2), K(3)), K(2)), "(2^3)^2"},
      {Op(OP_POWER, Chs(N("A")), K(2)), "(-A)^2"},
      {Op(OP_POWER, K(2), Chs(K(1))), "2^(-1)"},
      {Op(OP_POWER, Op(OP_PLUS, N("A"), K(1)), K(2)), "(A+1)^2"},
      {Op(OP_TIMES, Chs(N("A")), N("B")), "-A*B"},
      {Op(OP_PLUS, N("A"), Op(OP_TIMES, Chs(N("B")), N("C"))), "A+(-B*C)"},
      {Op(OP_TIMES, N("A"), Chs(N("B"))), "A*(-B)"},
      {Chs(Op(OP_TIMES, N("A"), N("B"))), "-(A*B)"},
      {Chs(Chs(N("A"))), "-(-A)"},
      {Chs(K(-3)), "-(-3)"},
      {Op(OP_LT, Op(OP_PLUS, N("A"), K(1)), N("B")), "A+1<B"},
      {Op(OP_LT, N("A"), Op(OP_EQ, N("B"), N("C"))), "A<(B==C)"},
      {Op(OP_LE, N("X"), K(2)), "X\xF3"
                                "2"},
      {Op(OP_GE, N("X"), K(2)), "X\xF2"
                                "2"},
      {Op(OP_NE, N("X"), K(2)), "X<>2"},
      {Op(OP_BAR, Op(OP_LT, N("A"), N("B")), N("C")), "(A<B)|C"},
      {Op(OP_LT, Op(OP_BAR, N("A"), N("B")), N("C")), "A|B<C"},
      {Op(OP_BAR, Op(OP_PLUS, N("A"), N("B")), N("C")), "A+B|C"},
  });
}

// Word operators: a blank on each side unless a parenthesis stands there.
TEST_F(Writing, SpacingOfWordOperators) {
  // A bracket replaces the blank on its own side of the operator only: (X+1)DIV 3 keeps the blank
  // before the 3. The closing bracket of NOT(A) belongs to the NOT, so the blank before XOR stays.
  // AND and OR have equal rank here: an OR on the left of AND goes without brackets, one on the
  // right gets them.
  Check({
      {Op(OP_AND, N("X"), N("Y")), "X AND Y"},
      {Op(OP_AND, Op(OP_OR, N("A"), N("B")), N("C")), "A OR B AND C"},
      {Op(OP_AND, N("A"), Op(OP_OR, N("B"), N("C"))), "A AND(B OR C)"},
      {Op(OP_OR, N("A"), Op(OP_OR, N("B"), N("C"))), "A OR(B OR C)"},
      {Op(OP_AND, Op(OP_LT, N("A"), N("B")), Op(OP_GT, N("C"), N("D"))), "A<B AND C>D"},
      {Op(OP_DIV, Op(OP_PLUS, N("X"), K(1)), K(3)), "(X+1)DIV 3"},
      {Op(OP_MOD, N("X"), Op(OP_MOD, N("Y"), N("Z"))), "X MOD(Y MOD Z)"},
      {Op(OP_XOR, Op(OP_NOT, N("A")), N("B")), "NOT(A) XOR B"},
      {Op(OP_TIMES, Op(OP_NOT, N("A")), N("B")), "(NOT(A))*B"},
  });
}

TEST_F(Writing, PrefixAndPostfixOperators) {
  // The postfix signs bind tighter than the minus, so the place of the brackets tells the two
  // trees apart: -X! negates a factorial, (-A)! is the factorial of a negated value.
  Check({
      {Op(OP_FACT, Op(OP_PLUS, N("A"), N("B"))), "(A+B)!"},
      {Op(OP_FACT, N("N")), "N!"},
      {Op(OP_FACT, Chs(N("A"))), "(-A)!"},
      {Op(OP_SQUARE, N("X")), "X\xFD"},
      {Op(OP_TRANSPOSE, N("M")), "M\""},
      {Chs(Op(OP_FACT, N("X"))), "-X!"},
      {Op(OP_NOT, Op(OP_AND, N("A"), N("B"))), "NOT(A AND B)"},
      {Chs(Call(OP_SIN, {N("X")})), "-SIN(X)"},
  });
}

// Calls and the layouts of the iteration and equation operators.
TEST_F(Writing, ArgumentLayouts) {
  // The operands form one flat chain, and their position decides what is written between them. A
  // sum with five operands is body, variable, start, end and step, while with one it is a plain
  // call. TABLE finds its variable from the end: six operands less the last four leave two bodies,
  // F and G. DIFFG does not show its fourth operand. The string pieces after \xC7 are split
  // because a hex escape would swallow a following digit.
  Check({
      {Call(OP_SIN, {N("X")}), "SIN(X)"},
      {Call(OP_ATAN2, {N("Y"), N("X")}), "ATAN2(Y,X)"},
      {Call(OP_ROOT, {N("X"), K(3)}), "ROOT(X,3)"},
      {Op(OP_PI), "\xE3"},
      {Op(OP_RANDOM), "RANDOM"},
      {Call(OP_RANDOM, {K(1), K(6)}), "RANDOM(1,6)"},
      {Call(OP_SIGMA, {N("V")}), "\xE4(V)"},
      {Call(OP_SIGMA, {Op(OP_POWER,
                          N("I\xC7\xC7"
                            "1"),
                          K(2)),
                       N("I\xC7\xC7"
                         "1"),
                       K(1), K(10), K(1)}),
       "\xE4(I^2, I = 1 TO 10 STEP 1)"},
      {Call(OP_PRODUCT, {N("K"), N("K"), K(1), N("N"), K(2)}), "PRODUCT(K, K = 1 TO N STEP 2)"},
      {Call(OP_LIST, {N("I"), N("I"), K(1), K(5), K(1)}), "LIST(I, I = 1 TO 5 STEP 1)"},
      {Call(OP_INTEG, {N("F"), N("X"), K(0), K(1)}), "INTEG(F, X = 0 TO 1)"},
      {Call(OP_IN, {N("F"), N("X"), K(0), K(1)}), "IN(F, X = 0 TO 1)"},
      {Call(OP_DIF, {Op(OP_POWER, N("X"), K(3)), N("X"), N("X"), K(1)}), "DIF(X^3, X = X, 1)"},
      {Call(OP_DIFFG, {N("F"), N("X"), K(2), K(1)}), "DIFFG(F, X = 2)"},
      {Call(OP_SOLVE, {Op(OP_POWER, N("X"), K(2)), K(2), N("X"), K(1)}), "SOLVE(X^2 = 2, X = 1)"},
      {Call(OP_FSOLVE, {Op(OP_PLUS, N("X"), N("Y")), K(3), Op(OP_MINUS, N("X"), N("Y")), K(1),
                        N("X"), K(0), N("Y"), K(0)}),
       "FSOLVE(X+Y = 3, X-Y = 1, X = 0, Y = 0)"},
      {Call(OP_TABLE, {N("F"), N("X"), K(0), K(1), K(0.5)}), "TABLE(F, X = 0 TO 1 STEP 0.5)"},
      {Call(OP_TABLE, {N("F"), N("G"), N("X"), K(0), K(1), K(0.5)}),
       "TABLE(F, G, X = 0 TO 1 STEP 0.5)"},
      {Call(OP_PARAMG,
            {Call(OP_COS, {N("T")}), Call(OP_SIN, {N("T")}), N("T"), K(0), K(6.28), K(200)}),
       "PARAMG(COS(T), SIN(T), T = 0 TO 6.28 STEP 200)"},
      {Call(OP_GRAPH3D, {N("F"), N("X"), K(-1), K(1), N("Y"), K(-2), K(2), K(10), K(20)}),
       "GRAPH3D(F, X = -1 TO 1; Y = -2 TO 2, 10 TO 20)"},  // ";": reads back with the z range
      {Call(OP_GRAPH, {Op(OP_POWER, N("X"), K(2)), N("X")}), "GRAPH(X^2,X)"},
      {Call(OP_POLARG, {N("R"), N("T"), K(0), K(3), K(200)}), "POLARG(R,T,0,3,200)"},
  });
}

TEST_F(Writing, NamesListsAndIndexes) {
  Cell* call = NewNameCell("F", Chain({N("X"), Op(OP_PLUS, N("Y"), K(1))}));
  // A bound name is written without its suffix, from the first \xC7 on, and a parameter by its
  // name rather than its index. A list made with the count -1 still has all its elements written,
  // as the nested case shows.
  Check({
      {call, "F(X,Y+1)"},
      {N("X\xC7\xC7"
         "7"),
       "X"},
      {NewParameterCell(2, "Y"), "Y"},
      {NewListCell(Chain({K(1), K(2), K(3)}), 3), "(1,2,3)"},
      {NewListCell(nullptr, 0), "()"},
      {NewListCell(Chain({NewListCell(Chain({K(1), K(2)}), -1), Str("a")}), -1), "((1,2),'a')"},
      {Index({N("X"), K(3), Same()}), "X[3]"},
      {Index({N("X"), K(2), K(5)}), "X[2:5]"},
      {Index({N("M"), K(1), Same(), K(2), Same()}), "M[1,2]"},
      {Index({N("M"), K(1), K(2), K(3), Same()}), "M[1:2,3]"},
  });
}

TEST_F(Writing, Constants) {
  // A complex constant with both parts counts as a sum and is bracketed even under a minus sign.
  // With the real part zero it is a product or a lone sign, so X^\x8C needs no brackets.
  Check({
      {Str("abc"), "'abc'"},
      {Str("it's"), "'it''s'"},
      {Str(""), "''"},
      {NewValueCell(IntegerValue(ValueKind::HexInteger, 255)), "$FF"},
      {NewValueCell(IntegerValue(ValueKind::BinInteger, 6)), "#110"},
      {NewTrueCell(), "TRUE"},
      {NewUndefinedCell(), "UNDEFINED"},
      {Op(OP_PLUS, N("X"), Complex(2, -1)), "X+(2 - \x8C)"},
      {Op(OP_PLUS, N("X"), Complex(2, 1)), "X+(2 + \x8C)"},
      {Op(OP_TIMES, Complex(1, 1), N("X")), "(1 + \x8C)*X"},
      {Op(OP_TIMES, K(1e-12), N("X")), "1E-12*X"},
      // 3î is a product, so it is bracketed where a product would split it.
      {Op(OP_POWER, N("X"), Complex(0, 3)), "X^(3\x8C)"},
      {Op(OP_DIVIDE, N("X"), Complex(0, 3)), "X/(3\x8C)"},
      {Op(OP_MOD, N("X"), Complex(0, 3)), "X MOD(3\x8C)"},
      {Op(OP_POWER, N("X"), Complex(0, 1)), "X^\x8C"},
      {Op(OP_PLUS, N("X"), Complex(0, 3)), "X+3\x8C"},
      {Chs(Complex(2, 3)), "-(2 + 3\x8C)"},
      {Chs(Complex(0, 3)), "-3\x8C"},
  });
  // Without quoting, a string is its bare text.
  std::string first, text;
  bool overflowed = false;
  Cell* s = Str("it's");
  // The eighth argument, false here, gives the bare text: the quote inside is not doubled and none
  // stand around it. In the file tests the same false also leaves off the continuation mark.
  WriteCells(s, first, text, overflowed, false, true, 80, false, ScreenMode, nullptr, true);
  FreeCells(s);
  EXPECT_EQ(text, "it's");
}

// A big number made from three small integers (the parts keep the sign apart).
Cell* Big(long a, long b, long c) {
  Value v;
  v.kind = ValueKind::BigNumber;
  BigPart* parts[] = {&v.a, &v.b, &v.c};
  long n[] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    // A zero part is left without digits. For the third part this means that there is no
    // denominator, so Big(5, 0, 0) is written 5 and not as a fraction.
    if (n[k] == 0)
      continue;
    // The part keeps a pointer to the mpz header, which must outlive this loop, so the header is
    // taken from the heap instead of being a local variable.
    auto* z = static_cast<mpz_ptr>(HeapTake(sizeof(__mpz_struct)));
    // Only the magnitude goes into the digits: -3 is stored as 3 with positive set to false.
    mpz_init_set_si(z, n[k] < 0 ? -n[k] : n[k]);
    parts[k]->digits = z;
    // The length counts limbs, the machine words of the GMP number, not decimal digits.
    parts[k]->length = static_cast<int16_t>(mpz_size(z));
    parts[k]->positive = n[k] > 0;
  }
  Cell* cell = NewValueCell(v);
  ReleaseBigNumber(v);
  return cell;
}

TEST_F(Writing, BigNumbers) {
  // The arguments are the real numerator, the imaginary numerator and the denominator: Big(1, -2,
  // 3) is (1-2\x8C)/3. A positive imaginary part keeps its plus sign even when it stands alone, a
  // negative denominator is bracketed, and a zero numerator drops the denominator altogether.
  Check({
      {Big(5, 0, 0), "5"},
      {Big(-3, 0, 8), "-3/8"},
      {Big(1, -2, 3), "(1-2\x8C)/3"},
      {Big(0, 4, 0), "+4\x8C"},
      {Big(0, -4, 7), "-4\x8C/7"},
      {Big(0, 0, 3), "0"},
      {Big(1, 0, -2), "1/(-2)"},
      {Big(-1, 2, 0), "-1+2\x8C"},
  });
  // As operands, a fraction, a sum and a leading sign are bracketed where
  // the compiler would otherwise split them apart.
  Check({
      {Op(OP_POWER, N("X"), Big(5, 0, 3)), "X^(5/3)"},
      {Op(OP_POWER, Big(5, 0, 3), N("X")), "(5/3)^X"},
      {Op(OP_POWER, Big(-5, 0, 0), N("X")), "(-5)^X"},
      {Op(OP_POWER, N("X"), Big(1, 2, 0)), "X^(1+2\x8C)"},
      {Op(OP_TIMES, N("X"), Big(1, 2, 0)), "X*(1+2\x8C)"},
      {Op(OP_PLUS, N("X"), Big(0, 4, 0)), "X+(+4\x8C)"},
      {Op(OP_DIVIDE, N("X"), Big(5, 0, 3)), "X/(5/3)"},
      {Op(OP_PLUS, N("X"), Big(5, 0, 3)), "X+5/3"},
      {Op(OP_TIMES, Big(5, 0, 3), N("X")), "5/3*X"},
      {Op(OP_FACT, Big(5, 0, 3)), "(5/3)!"},
      {Chs(Big(1, 2, 0)), "-(1+2\x8C)"},
  });
  // A negative part after a written "+" takes its place.
  Cell* list = NewListCell(Chain({Big(2, 0, 0), Big(-2, 0, 0)}), 2);
  EXPECT_EQ(Text(list), "(2,-2)");
}

TEST_F(Writing, Matrices) {
  Cell* m = NewMatrixCell(2, 3);
  // Rows and columns count from 1, and the formula numbers the elements row by row: element (2,1)
  // gets (2-1)*3+1 = 4, the first number after the semicolon in the literal below.
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j)
      MatrixElement(m, i, j) = K((i - 1) * 3 + j);
  // FormulaText gives only the size, with a leading blank. The elements come out when the same
  // cell is written in FileMode.
  EXPECT_EQ(FormulaText(m), " Matrix(2,3)");
  std::string first, text;
  bool overflowed = false;
  std::FILE* f = std::tmpfile();
  WriteCells(m, first, text, overflowed, true, true, 240, true, FileMode, f, false);
  std::fclose(f);
  EXPECT_EQ(text, "{1,2,3;4,5,6}");  // the literal, so that a saved matrix reads back
  FreeCells(m);
}

// ---- Line breaking ----

// A sum of `terms` names: LONGNAME1+LONGNAME2+...
Cell* LongSum(int terms) {
  Cell* sum = N("LONGNAME1");
  // Each step puts the sum so far on the left, so the text needs no brackets and the places to
  // break are the plus signs between the names.
  for (int i = 2; i <= terms; ++i)
    sum = Op(OP_PLUS, sum, N(("LONGNAME" + std::to_string(i)).c_str()));
  return sum;
}

std::string ReadAll(std::FILE* f) {
  // The stream stands at its end after the writing, and C requires a repositioning between writing
  // and reading the same stream.
  std::rewind(f);
  std::string s;
  // The character is kept as an int so that EOF stays distinct from the byte 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;)
    s += static_cast<char>(c);
  return s;
}

TEST_F(Writing, FileLinesBreakBeforeOperatorsAndCarryTheMark) {
  Cell* sum = LongSum(30);  // 30 terms of 9 or 10 characters
  std::string whole = FormulaText(sum);
  std::string first, text;
  bool overflowed = false;
  std::FILE* f = std::tmpfile();
  EXPECT_EQ(WriteCells(sum, first, text, overflowed, true, true, 60, true, FileMode, f, false), 0);
  std::string lines = ReadAll(f);
  std::fclose(f);
  FreeCells(sum);
  EXPECT_TRUE(overflowed);
  // The short form fills the width exactly: 57 characters and three dots make 60.
  EXPECT_EQ(first, whole.substr(0, 57) + "...");
  // Every broken line ends with the mark and the rest starts with "+".
  std::string joined;
  size_t start = 0, end;
  int count = 0;
  // Only lines closed by a newline are in the file. The last piece is left in text for the caller
  // to write, so it is added after the loop.
  while ((end = lines.find('\n', start)) != std::string::npos) {
    std::string line = lines.substr(start, end - start);
    ASSERT_FALSE(line.empty());
    // The mark is not counted in the width: it is taken off before the length is checked, so a
    // line in the file may have 61 characters before its newline.
    EXPECT_EQ(line.back(), ContinuationMark);
    line.pop_back();
    EXPECT_LE(line.size(), 60u);
    if (count > 0) {
      EXPECT_EQ(line[0], '+') << line;
    }
    joined += line;
    start = end + 1;
    ++count;
  }
  // The 30 names and 29 plus signs make 320 characters, which need more than five lines of 60, so
  // four broken lines is a loose lower bound.
  EXPECT_GE(count, 4);
  EXPECT_EQ(text[0], '+');
  EXPECT_EQ(joined + text, whole) << "nothing lost or doubled at the breaks";
}

TEST_F(Writing, FileLinesWithoutMarkAndWithoutBreakPoints) {
  Cell* s = Str(std::string(50, 'a').c_str());
  std::string first, text;
  bool overflowed = false;
  std::FILE* f = std::tmpfile();
  WriteCells(s, first, text, overflowed, true, true, 20, false, FileMode, f, true);
  // Text without an operator offers no place to break and is cut at the width itself: 50
  // characters give two lines of 20 in the file and leave 10 in text.
  EXPECT_EQ(ReadAll(f), std::string(20, 'a') + "\n" + std::string(20, 'a') + "\n");
  EXPECT_EQ(text, std::string(10, 'a'));
  std::fclose(f);
  FreeCells(s);
}

TEST_F(Writing, FileWidthIsAtMost240) {
  Cell* sum = LongSum(60);
  std::string first, text;
  bool overflowed = false;
  std::FILE* f = std::tmpfile();
  WriteCells(sum, first, text, overflowed, true, true, 1000, true, FileMode, f, true);
  std::string lines = ReadAll(f);
  std::fclose(f);
  FreeCells(sum);
  // A width of 1000 was asked for, so the limit must come from the writer. The position found
  // counts the mark as well. The lower bound shows that the line is filled, not broken early.
  size_t end = lines.find('\n');
  ASSERT_NE(end, std::string::npos);
  EXPECT_LE(end, 240u);
  EXPECT_GT(end, 200u);
}

TEST_F(Writing, AFailedFileWriteIsReported) {
  Cell* sum = LongSum(20);
  std::string first, text;
  bool overflowed = false;
  // With 20 names the sum is 210 characters long, so at width 40 a line has to go to the file, and
  // the null stream makes that write fail. The failure is reported through ErrorText.
  WriteCells(sum, first, text, overflowed, true, true, 40, true, FileMode, nullptr, false);
  FreeCells(sum);
  EXPECT_EQ(ErrorText, "Error in writing variable");
}

TEST_F(Writing, WithoutBreakingTheWriterStopsPastTheWidth) {
  Cell* list = nullptr;
  for (int i = 0; i < 200; ++i) {
    Cell* c = K(i);
    // Each new cell goes to the front, so the list reads 199, 198 and so on down to 0.
    c->next = list;
    list = c;
  }
  Cell* l = NewListCell(list, 200);
  std::string first, text;
  bool overflowed = false;
  WriteCells(l, first, text, overflowed, false, true, 30, true, ScreenMode, nullptr, true);
  FreeCells(l);
  // The width is tested between pieces and not inside them, so the text may run a little past 30.
  // The overflowed flag stays false, so it does not tell that the list was cut short.
  EXPECT_GT(text.size(), 30u);
  EXPECT_LT(text.size(), 40u);
  EXPECT_FALSE(overflowed);
}

// Screen output: lines of at most 77 characters on the cleared screen, a
// pause after 23 of them, Esc to stop.
class ScreenWriting : public Writing {
protected:
  void SetUp() override {
    // The base class counts the blocks before the console and the saved screen are set up.
    // TearDown goes the other way round and gives them back before the base class compares the
    // count.
    Writing::SetUp();
    InitConsole();
    ClearKeys();
    SaveStartupScreen();
    // The counter is a global that runs on from one call of the writer to the next, so a value
    // left by an earlier test would move the pause.
    WriterLineCount = 0;
  }
  void TearDown() override {
    StopBackend();
    ClearKeys();
    RestoreStartupScreen();
    Writing::TearDown();
  }
  // A key script of the headless program: keys after a <dump> are typed
  // only once the program waits for a key.
  static void Type(const std::string& script) {
    std::string message;
    // A fatal assertion leaves only this function, not the test that called it, and it needs a
    // void function.
    ASSERT_TRUE(StartHeadlessBackend(script, false, message)) << message;
  }
  static std::string Row(int row) {
    std::string s;
    for (int c = 0; c < ScreenColumns; ++c)
      s += static_cast<char>(TextScreen[row - 1][c].ch);
    // For a blank row the search returns npos, and npos + 1 wraps to 0, so the result is the empty
    // string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(ScreenWriting, LongTextComesOutInLinesWithAPausePerPage) {
  Cell* sum = LongSum(250);  // about 2700 characters: over 35 lines
  std::string whole = FormulaText(sum);
  Type("<dump>x");  // x is typed only when the pause waits for it
  std::string first, text;
  bool overflowed = false;
  int key =
      WriteCells(sum, first, text, overflowed, true, true, 54, true, ScreenMode, nullptr, true);
  FreeCells(sum);
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(KeyPressed()) << "the pause took its key";
  EXPECT_TRUE(overflowed);
  EXPECT_EQ(first, whole.substr(0, 51) + "...");
  // One of the two is the startup screen saved in SetUp, the other was saved by the writer.
  // RestoreScreen at the end of the test takes back the writer's, and TearDown the other.
  EXPECT_EQ(SavedScreenCount(), 2) << "the writer saved the screen for the caller";
  // After the pause the screen scrolled on; every row holds at most 77 characters.
  for (int r = 1; r <= ScreenRows; ++r)
    EXPECT_LE(Row(r).size(), 77u) << r;
  // More than 35 lines were written, so the count can be this low only because it starts again at
  // the pause.
  EXPECT_LE(WriterLineCount, ScreenPageLines);
  RestoreScreen();
}

TEST_F(ScreenWriting, EscStopsTheOutput) {
  Cell* sum = LongSum(250);
  std::string whole = FormulaText(sum);
  // The key is waiting before the output begins, so the writer finds it after its first line, long
  // before a page is full.
  PushKey(EscKey);
  std::string first, text;
  bool overflowed = false;
  int key =
      WriteCells(sum, first, text, overflowed, true, true, 54, true, ScreenMode, nullptr, true);
  FreeCells(sum);
  EXPECT_EQ(key, EscKey);
  // Seven names make 9 + 6*10 = 69 characters. The eighth would add 10 and reach 79, past the
  // limit of 77, so the line ends before its plus sign.
  EXPECT_EQ(Row(1), whole.substr(0, 69)) << "broken before the + that would pass column 77";
  EXPECT_EQ(Row(2), "") << "only the first line was written";
  RestoreScreen();
}

}  // namespace
