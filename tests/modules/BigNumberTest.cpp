/*
 * Checks exact arithmetic on big numbers: literals, fractions, complex values, powers, division,
 * comparison, conversion to floating form, factorials, binomials and decimal text. Most checks
 * build operands from literals or small numbers, run one operation and compare the display text.
 * An operation can end in two ways besides a value: an Undefined result where the mathematics
 * gives none, or a message left in the shared ErrorText when a size or memory limit is met.
 * ErrorText, the heap budget and the display notice are global, so a test that changes one puts it
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/ValueFixture.h"

namespace {

class BigNumber : public ValueFixture {
protected:
  // A literal that fails to parse is reported here with its digits, but the test runs on with
  // whatever the parse left in v.
  Value Big(const char* digits) {
    Value v;
    EXPECT_TRUE(ParseBigLiteral(digits, v)) << digits;
    return K(v);
  }
};

// The display text of a result, or "error: " and the message; releases it.
std::string Text(Value r) {
  // The text is taken before the release, since the value's digits are gone afterwards; callers
  // must not use r again.
  std::string text = r.kind == ValueKind::BigNumber   ? BigNumberText(r)
                     : r.kind == ValueKind::Undefined ? "UNDEFINED"
                                                      : "not big";
  // A message wins over the value, so a refused operation never passes for a plain "UNDEFINED".
  if (!ErrorText.empty())
    text = "error: " + ErrorText;
  ReleaseValue(r);
  // Clearing keeps one case's message from showing up in the next case.
  ErrorText.clear();
  return text;
}

TEST_F(BigNumber, LiteralsAndText) {
  Value big = Big("000123456789012345678901234567890");
  EXPECT_EQ(BigNumberText(big), "123456789012345678901234567890");
  // The number is about 1.2E29, past 2^64 (1.8E19) but below 2^128, hence two limbs.
  EXPECT_EQ(big.a.length, 2);  // 64-bit limbs
  EXPECT_EQ(BigPartText(big.a), "123456789012345678901234567890");
  EXPECT_EQ(BigNumberText(Big("0")), "0");
  // Zero holds no limbs at all, so code that reads the lowest limb must look at the length first.
  EXPECT_EQ(Big("0").a.length, 0);
  EXPECT_EQ(BigPartText(BigPart{}), "0");

  Value bad;
  EXPECT_FALSE(ParseBigLiteral("12a3", bad));
  EXPECT_EQ(ErrorText, "Only digits may follow &");
  EXPECT_EQ(bad.kind, ValueKind::Undefined);
  ErrorText.clear();
  // 700000 digits need about 2.33 million bits, or some 36300 limbs of 64 bits.
  std::string huge(700000, '9');  // past the 32767 limbs of a part
  EXPECT_FALSE(ParseBigLiteral(huge, bad));
  EXPECT_EQ(ErrorText, "Big number is too large");
}

// One computed result with its expected text; v is spent once Text has released it.
struct TextCase {
  const char* name;
  Value v;
  const char* expected;
};

// Normalisation: lowest terms, positive denominator, denominator 1 dropped.
TEST_F(BigNumber, ResultsAreNormalised) {
  Value two = Big("2"), three = Big("3");
  // All results are computed while this array is filled, before the loop runs. An unexpected
  // message in ErrorText would therefore be reported at the first row, whichever row caused it.
  const TextCase cases[] = {
      {"1/3 + 1/6", BigAddValues(K(BigDivideValues(R(1), three)), K(BigDivideValues(R(1), R(6)))),
       "1/2"},
      {"4/6", BigDivideValues(R(4), R(6)), "2/3"},
      {"-4/6", BigDivideValues(R(-4), R(6)), "-2/3"},
      {"4/-6", BigDivideValues(R(4), R(-6)), "-2/3"},
      {"6/3", BigDivideValues(R(6), three), "2"},
      {"FIX(0.75)", FloatToBigNumber(R(0.75)), "3/4"},
      {"FIX(2+2i) / 4", BigDivideValues(K(FloatToBigNumber(C(2, 2))), R(4)), "(1+1\x8C)/2"},
      {"FIX(-3i) / 6", BigDivideValues(K(FloatToBigNumber(C(0, -3))), R(6)), "-1\x8C/2"},
      {"1 / FIX(i)", BigDivideValues(R(1), K(FloatToBigNumber(C(0, 1)))), "-1\x8C"},
      {"FIX(1+2i) * FIX(3+4i)",
       BigMultiplyValues(K(FloatToBigNumber(C(1, 2))), K(FloatToBigNumber(C(3, 4)))), "-5+10\x8C"},
      {"2 - 2", BigSubtractValues(two, R(2)), "0"},
      {"2 / 0", BigDivideValues(two, R(0)), "UNDEFINED"},
      {"2 / 2.5 (not whole)", BigDivideValues(two, R(2.5)), "4/5"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(c.v), c.expected);
  }
  // Equal numbers have equal parts: 2/4 and 1/2 compare equal and print alike.
  Value half = K(BigDivideValues(R(2), R(4)));
  // 2/4 loses its common factor 2, so the single limb read here holds 2; unreduced it would be 4.
  EXPECT_EQ(half.c.length, 1);
  EXPECT_EQ(BigPartDigitValue(half.c), 2u);
  EXPECT_TRUE(CompareBigNumbers(half, K(FloatToBigNumber(R(0.5))), OP_EQ));
}

// A negative exponent turns the fraction over and keeps the sign for odd powers: (-2/3)^-3 is
// -27/8. Zero to a negative power would divide by zero, hence UNDEFINED. 2^100000 has 100000 *
// 0.30103, rounded up, or 30103 digits, while 2^3000000 would take 46875 limbs, more than a part
// can hold.
TEST_F(BigNumber, Powers) {
  Value twoThirds = K(BigDivideValues(R(2), R(3)));
  EXPECT_EQ(Text(BigPowerValue(twoThirds, -2)), "9/4");
  EXPECT_EQ(Text(BigPowerValue(K(BigSubtractValues(R(0), twoThirds)), -3)), "-27/8");
  EXPECT_EQ(Text(BigPowerValue(Big("7"), 0)), "1");
  EXPECT_EQ(Text(BigPowerValue(Big("0"), -1)), "UNDEFINED");
  EXPECT_EQ(BigPartText(K(BigPowerValue(Big("2"), 100000)).a).size(), 30103u);
  EXPECT_EQ(Text(BigPowerValue(Big("2"), 3000000)), "error: Big number is too large");
}

// Division and integer part cut towards zero rather than rounding down: -7/2 is -3.5 and gives -3,
// not -4. For a complex number each component is cut on its own, so 3.5-4.5i gives 3-4i.
TEST_F(BigNumber, IntegerDivisionAndIntegerPart) {
  Value p100 = Big("1267650600228229401496703205376");  // 2^100
  Value p200 = K(BigMultiplyValues(p100, p100));
  EXPECT_EQ(Text(BigIntDivide(p200, p100)), "1267650600228229401496703205376");
  Value minusSeven = K(BigSubtractValues(R(0), Big("7")));
  EXPECT_EQ(Text(BigIntDivide(minusSeven, Big("2"))), "-3");
  EXPECT_EQ(Text(BigIntDivide(minusSeven, Big("0"))), "UNDEFINED");
  EXPECT_EQ(Text(BigIntPart(K(BigDivideValues(minusSeven, R(2))))), "-3");
  EXPECT_EQ(Text(BigIntPart(K(BigDivideValues(K(FloatToBigNumber(C(7, -9))), R(2))))), "3-4\x8C");
}

// The "same" column is what tells OP_LT from OP_LE and OP_GT from OP_GE; their other two columns
// agree.
TEST_F(BigNumber, Comparisons) {
  Value third = K(BigDivideValues(R(1), R(3))), half = K(BigDivideValues(R(1), R(2)));
  struct {
    int op;
    bool less, same, more;  // for 1/3 ? 1/2, 1/2 ? 1/2, 1/2 ? 1/3
  } const rows[] = {
      {OP_LT, true, false, false}, {OP_GT, false, false, true}, {OP_LE, true, true, false},
      {OP_GE, false, true, true},  {OP_EQ, false, true, false}, {OP_NE, true, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.op);
    EXPECT_EQ(CompareBigNumbers(third, half, row.op), row.less);
    EXPECT_EQ(CompareBigNumbers(half, half, row.op), row.same);
    EXPECT_EQ(CompareBigNumbers(half, third, row.op), row.more);
  }
  // Negative fractions order the right way round.
  EXPECT_TRUE(
      CompareBigNumbers(K(BigDivideValues(R(-1), R(2))), K(BigDivideValues(R(-1), R(3))), OP_LT));
  // Equality looks at the imaginary parts too.
  EXPECT_FALSE(
      CompareBigNumbers(K(FloatToBigNumber(C(1, 2))), K(FloatToBigNumber(C(1, -2))), OP_EQ));
}

TEST_F(BigNumber, FloatForm) {
  Value third = K(BigDivideValues(R(1), R(3)));
  Value f = BigNumberToFloat(third);
  ASSERT_EQ(f.kind, ValueKind::Real);
  // 1/3 has no finite binary form, so this needs a tolerance; 1.5 and -2 below are exact and are
  // compared as such.
  EXPECT_NEAR(ToDouble(f.re), 1.0 / 3, 1e-12);
  Value z = BigNumberToFloat(K(FloatToBigNumber(C(1.5, -2))));
  ASSERT_EQ(z.kind, ValueKind::Complex);
  EXPECT_EQ(ToDouble(z.re), 1.5);
  EXPECT_EQ(ToDouble(z.im), -2);
  Value p200 = K(BigMultiplyValues(Big("1267650600228229401496703205376"),
                                   Big("1267650600228229401496703205376")));
  EXPECT_EQ(BigNumberToFloat(p200).kind, ValueKind::Undefined);  // past the 1E37 guard
  // A ratio of two huge parts still converts: 2^200 / (2^200 + 1) is about 1.
  Value nearOne = K(BigDivideValues(p200, K(BigAddValues(p200, R(1)))));
  // Each part alone is about 1.6E60, past the guard, so the guard has to judge the ratio and not
  // its parts.
  EXPECT_NEAR(ToDouble(BigNumberToFloat(nearOne).re), 1.0, 1e-12);
}

// Arguments without a factorial here (negative, fractional, or longer than one limb) give
// UNDEFINED, whereas a valid argument whose result would be too large gives the message.
// BigBinomial takes big and plain numbers in either place, and k outside 0 to n is UNDEFINED, not
// 0.
TEST_F(BigNumber, FactorialAndBinomial) {
  EXPECT_EQ(Text(BigFactorial(Big("30"))), "265252859812191058636308480000000");
  EXPECT_EQ(Text(BigFactorial(Big("0"))), "1");
  EXPECT_EQ(BigPartText(K(BigFactorial(Big("1000"))).a).size(), 2568u);
  EXPECT_EQ(Text(BigFactorial(K(BigSubtractValues(R(0), Big("3"))))), "UNDEFINED");
  EXPECT_EQ(Text(BigFactorial(K(BigDivideValues(R(1), R(2))))), "UNDEFINED");
  EXPECT_EQ(Text(BigFactorial(Big("100000000000000000000"))), "UNDEFINED");  // two limbs
  // Refused at once rather than computed for minutes.
  EXPECT_EQ(Text(BigFactorial(Big("1000000000"))), "error: Big number is too large");

  EXPECT_EQ(Text(BigBinomial(Big("100"), R(50))), "100891344545564193334812497256");
  EXPECT_EQ(Text(BigBinomial(R(5), Big("2"))), "10");
  EXPECT_EQ(Text(BigBinomial(Big("5"), R(5))), "1");
  EXPECT_EQ(Text(BigBinomial(Big("5"), R(6))), "UNDEFINED");
  EXPECT_EQ(Text(BigBinomial(Big("5"), R(-1))), "UNDEFINED");
  EXPECT_EQ(Text(BigBinomial(Big("5"), R(2.5))), "UNDEFINED");
  EXPECT_EQ(Text(BigBinomial(Big("100000000000000000000000"), Big("99999999999999999999999"))),
            "100000000000000000000000");  // by symmetry: BINOM(n, 1)
  // With k at half of n, symmetry cannot make k any smaller, so the result is refused.
  EXPECT_EQ(Text(BigBinomial(Big("100000000000000000000000"), Big("50000000000000000000000"))),
            "error: Big number is too large");
}

TEST_F(BigNumber, MemoryBudgetIsChecked) {
  long budget = HeapBudget();
  Value n = Big("20000");
  // Budgets are set relative to the present use, so values already held do not count against the
  // room given.
  SetHeapBudget(HeapUse() + 20000);  // 20000! needs about 32 KB
  EXPECT_EQ(Text(BigFactorial(n)), "error: Not enough memory for this big number");
  Value p = Big("1267650600228229401496703205376");
  SetHeapBudget(HeapUse() + 5000);
  // The product 2^200 fills only four limbs, 32 bytes, yet is refused with 5000 bytes of room: the
  // check asks for more than the result's own size.
  EXPECT_EQ(Text(BigMultiplyValues(p, p)), "error: Not enough memory for this big number");
  // The old budget must return before the last check, which shows that the same n succeeds once
  // there is room.
  SetHeapBudget(budget);
  EXPECT_EQ(BigPartText(K(BigFactorial(n)).a).size(), 77338u);
}

TEST_F(BigNumber, CopyIsIndependent) {
  Value a;
  ASSERT_TRUE(ParseBigLiteral("123456789012345678901234567890", a));
  Value copy;
  copy.kind = ValueKind::BigNumber;
  CopyBigNumber(a, copy);
  K(copy);
  // The original is released before the copy is read, so a copy that shared its digits would fail
  // here.
  ReleaseBigNumber(a);
  EXPECT_EQ(BigNumberText(copy), "123456789012345678901234567890");
}

}  // namespace

namespace {

// At namespace scope, lambdas without captures can count in them. The counts run on through the
// test: 2 after the two large numbers, 3 after the interrupted one.
int NoticesOpened = 0, NoticesClosed = 0;

// A large number's digits are made in pieces, every digit as GMP makes
// them; the notice opens once the making lasts and closes after; ESC
// between pieces stops the making.
TEST_F(BigNumber, LargeDigitsArePreparedWithANoticeThatEscStops) {
  Value n;
  ASSERT_TRUE(ParseBigLiteral("30000", n));
  Value f = K(BigFactorial(n));  // 121,288 digits: several pieces
  ReleaseValue(n);
  // Pieces that fall among the zeros must be written at full width; dropping their leading zeros
  // would shorten the number.
  Value tens = Big(("1" + std::string(45000, '0') + "7").c_str());  // zeros inside a piece's border
  // Reference text straight from GMP. Given a null buffer, mpz_get_str allocates with GMP's
  // current allocator, so the string goes back through GMP's own free function, with its size
  // including the final zero byte.
  auto gmp = [](const BigPart& p) {
    char* digits = mpz_get_str(nullptr, 10, reinterpret_cast<mpz_srcptr>(p.digits));
    std::string text(digits);
    void (*give)(void*, size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &give);
    give(digits, text.size() + 1);
    return text;
  };
  BigDisplayNoticeRoutines kept = BigDisplayNotice;
  BigDisplayNotice = {[] { ++NoticesOpened; }, [] { ++NoticesClosed; }, 0};
  std::string text = BigPartText(f.a);
  EXPECT_EQ(text.size(), 121288u);
  EXPECT_EQ(text, gmp(f.a));
  EXPECT_EQ(BigPartText(tens.a), gmp(tens.a));
  EXPECT_EQ(NoticesOpened, 2);
  EXPECT_EQ(NoticesClosed, 2);
  // A short number is made at once, without the notice.
  EXPECT_EQ(BigPartText(Big("123").a), "123");
  EXPECT_EQ(NoticesOpened, 2);
  // The key is queued beforehand so that it is already waiting when the making looks between
  // pieces.
  PushKey(Keys::Escape);
  // An interrupted making yields "0", not the digits made so far, and still closes its notice.
  EXPECT_EQ(BigPartText(f.a), "0");
  EXPECT_EQ(ErrorText, "Computing interrupted--press any key to continue");
  EXPECT_TRUE(Interrupted);
  EXPECT_EQ(NoticesClosed, 3);
  ErrorText.clear();
  // Left set, the flag and the message would carry over into later tests.
  Interrupted = false;
  BigDisplayNotice = kept;
}

}  // namespace
