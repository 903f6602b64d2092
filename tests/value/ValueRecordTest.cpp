#include <gtest/gtest.h>

#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

// Every test must give back every block it took.
class ValueRecord : public ::testing::Test {
protected:
  void SetUp() override {
    // A pending error makes CopyCells return null, so one left by an earlier test would spoil the
    // copies here.
    ErrorText.clear();
    blocks = HeapBlocks();
  }
  void TearDown() override { EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind"; }
  long blocks = 0;
};

struct WholeCase {
  const char* name;
  Value v;
  bool whole;
};

TEST_F(ValueRecord, IsWhole) {
  // A real is whole only within the signed 32-bit range, so 2147483648 fails by one. The integer
  // kinds pass even at 4294967295, a complex value needs a zero imaginary part, and TRUE is
  // refused although its re is -1.
  const WholeCase cases[] = {
      {"-2147483648", RealValue(-2147483648.0), true},
      {"2147483647", RealValue(2147483647.0), true},
      {"2147483648", RealValue(2147483648.0), false},
      {"-2147483649", RealValue(-2147483649.0), false},
      {"2.5", RealValue(2.5), false},
      {"-0.5", RealValue(-0.5), false},
      {"hex", IntegerValue(ValueKind::HexInteger, 4294967295u), true},
      {"bin", IntegerValue(ValueKind::BinInteger, 5), true},
      {"complex im 0", ComplexValue(ToReal6(3), ToReal6(0)), true},
      {"complex im 1", ComplexValue(ToReal6(3), ToReal6(1)), false},
      {"boolean", TrueValue, false},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWhole(c.v), c.whole);
  }
}

TEST_F(ValueRecord, IsZeroOfBigNumberIgnoresDenominator) {
  Value big = FloatToBigNumber(RealValue(0.25));  // 1/4: a = 1, c = 4
  EXPECT_FALSE(IsZero(big));
  Value zero = FloatToBigNumber(RealValue(0.0));
  EXPECT_TRUE(IsZero(zero));
  zero.c = big.c;  // a denominator does not matter
  EXPECT_TRUE(IsZero(zero));
  // Drops the denominator borrowed from big before both are released; otherwise the same digits
  // would be given back twice.
  zero.c = BigPart{};
  EXPECT_FALSE(IsWhole(big));
  ReleaseValue(big);
  ReleaseValue(zero);
}

TEST_F(ValueRecord, ConstantsAndNegation) {
  EXPECT_EQ(PiValue.re.x, ToReal6(3.14159265358979323846L).x);
  EXPECT_EQ(TrueValue.re.x, -1);
  EXPECT_EQ(FalseValue.re.x, 0);
  EXPECT_EQ(ImaginaryUnitValue.kind, ValueKind::Complex);
  EXPECT_EQ(ImaginaryUnitValue.im.x, 1);
  uint8_t bytes[6];
  // The packed form keeps the sign in the top bit of its last byte, so the test looks at the bytes
  // and not at the number, where a negative zero would compare equal.
  PackReal6(Negate(ZeroValue.re), bytes);
  EXPECT_EQ(bytes[5] & 0x80, 0) << "negated zero keeps a clear sign bit";
}

TEST_F(ValueRecord, CellPredicates) {
  Cell* one = NewValueCell(OneValue);
  Cell* minus = NewValueCell(MinusOneValue);
  Cell* t = NewTrueCell();
  Cell* f = NewFalseCell();
  Cell* u = NewUndefinedCell();
  Value odd = BooleanValue(true);
  odd.re = ToReal6(5);
  Cell* five = NewValueCell(odd);
  Cell* name = NewNameCell("X", nullptr);
  Value bigOne = FloatToBigNumber(OneValue);
  Cell* big = NewValueCell(bigOne);
  ReleaseValue(bigOne);
  EXPECT_TRUE(CellIsOne(one));
  EXPECT_TRUE(CellIsMinusOne(minus));
  EXPECT_FALSE(CellIsOne(minus));
  EXPECT_TRUE(CellIsOne(big));
  EXPECT_TRUE(CellIsTrue(t));
  EXPECT_TRUE(CellIsFalse(f));
  EXPECT_TRUE(CellIsTrue(five)) << "any non-zero re counts as TRUE";
  EXPECT_TRUE(CellIsUndefined(u));
  EXPECT_FALSE(CellIsZero(name));
  EXPECT_FALSE(CellIsWhole(name));
  for (Cell* c : {one, minus, t, f, u, five, name, big})
    FreeCells(c);
}

// A tree with every owning kind: strings, big numbers, names with
// arguments, operators, lists, sublists, matrices and matrix forms.
static Cell* BuildTree() {
  Value s = NewStringValue("hello");
  Cell* str = NewValueCell(s);
  ReleaseValue(s);
  Value b = FloatToBigNumber(RealValue(1.5));
  Cell* big = NewValueCell(b);
  ReleaseValue(b);
  str->next = big;
  Cell* list = NewListCell(str, -1);
  Cell* call = NewNameCell("F", NewValueCell(TwoValue));
  Cell* op = NewOpCell(OP_PLUS, call, list);
  Cell* sub = NewCell(CellKind::Sublist);
  sub->items = NewNameCell("V", nullptr);
  sub->items->next = NewValueCell(OneValue);
  sub->items->next->next = NewNameCell("%%", nullptr);
  Cell* m = NewMatrixCell(2, 2);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j)
      MatrixElement(m, i, j) = NewValueCell(RealValue(i * 10.0 + j));
  Cell* form = NewCell(CellKind::MatrixForm);
  form->rowsChain = NewCell(CellKind::Row);
  form->rowsChain->element = NewValueCell(OneValue);
  form->rowsChain->endOfRow = 1;
  op->next = sub;
  sub->next = m;
  m->next = form;
  return op;
}

TEST_F(ValueRecord, DeepCopyOwnsEverything) {
  Cell* tree = BuildTree();
  Cell* copy = CopyCells(tree);
  // An assertion and not an expectation, since the lines below follow pointers into the copy.
  ASSERT_EQ(ChainLength(copy), 4);
  Cell* srcString = tree->operands->next->elements;
  Cell* copyString = copy->operands->next->elements;
  EXPECT_NE(srcString->value.text, copyString->value.text) << "own text block";
  EXPECT_EQ(StringText(copyString->value), "hello");
  EXPECT_NE(srcString->next->value.a.digits, copyString->next->value.a.digits);
  Cell* copyMatrix = copy->next->next;
  EXPECT_NE(copyMatrix->matrix, tree->next->next->matrix);
  EXPECT_EQ(MatrixElement(copyMatrix, 2, 1)->value.re.x, 21);
  // The copy goes first, so that reading the source string afterwards proves the two share no
  // block. FreeCells also sets the caller's pointer to null.
  FreeCells(copy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(StringText(srcString->value), "hello") << "source intact after freeing the copy";
  FreeCells(tree);
}

TEST_F(ValueRecord, CopyCellLeavesSuccessors) {
  Cell* a = NewValueCell(OneValue);
  a->next = NewValueCell(TwoValue);
  Cell* copy = CopyCell(a);
  EXPECT_EQ(ChainLength(copy), 1);
  EXPECT_EQ(ChainLength(a), 2) << "the link is restored";
  FreeCells(copy);
  FreeCells(a);
}

TEST_F(ValueRecord, CopyStopsWhenMemoryIsShort) {
  Cell* tree = BuildTree();
  long budget = HeapBudget();
  // Leaves 4000 bytes beyond the present use, too few for the whole tree. The copy must give back
  // whatever it had already built, or the block count in TearDown will not match.
  SetHeapBudget(HeapUse() + 4000);
  Cell* copy = CopyCells(tree);
  // Restored before the checks, so that later tests do not run under the small budget.
  SetHeapBudget(budget);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(ErrorText, "Not enough memory to complete this operation");
  FreeCells(tree);
}

TEST_F(ValueRecord, CopyStopsWhileAnErrorIsPending) {
  SetError("first");
  Cell* one = NewValueCell(OneValue);
  EXPECT_EQ(CopyCells(one), nullptr);
  FreeCells(one);
  // The first error stays until it is cleared; a later one does not replace it.
  SetError("second");
  EXPECT_EQ(ErrorText, "first");
}

TEST_F(ValueRecord, StringsAreCutAt255) {
  Value v = NewStringValue(std::string(300, 'x'));
  EXPECT_EQ(StringText(v).size(), 255u);
  // A string value with no text block must read as empty, and a cell made from it must not
  // allocate one.
  Value absent;
  absent.kind = ValueKind::String;
  EXPECT_EQ(StringText(absent), "");
  Cell* c = NewValueCell(absent);  // a string without a block stays without one
  EXPECT_EQ(c->value.text, nullptr);
  FreeCells(c);
  ReleaseValue(v);
}

}  // namespace

namespace {

TEST_F(ValueRecord, DeepFormulasAreCopiedOrRefusedAndFreed) {
  // -(-(-(...1))) nested far deeper than the stack could recurse.
  Cell* deep = NewValueCell(OneValue);
  for (int i = 0; i < 1000000; ++i)
    deep = NewOpCell(OP_CHS, deep, nullptr);
  Cell* copy = CopyCells(deep);
  EXPECT_TRUE(copy != nullptr || ErrorText == "Not enough memory to complete this operation");
  FreeCells(copy);
  FreeCells(deep);
}

}  // namespace
