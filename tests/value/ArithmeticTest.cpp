/*
 * Runs the value arithmetic on tables of operands and compares each result with its printed text,
 * which shows the kind as well as the number. Reals, complex numbers, wrapping 32-bit integers and
 * exact big numbers each follow their own rules, and mixed operands decide the kind of the result.
 * Two tests check fast integer or bare-number paths bit for bit against slower reference steps.
 * ErrorText is shared state: while it holds a message the operators answer UNDEFINED, so tests
 * that provoke errors clear it before the next calculation.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/OperatorTable.h"
#include "value/ValueFixture.h"

namespace {

class Arithmetic : public ValueFixture {};

// An exact big integer from decimal digits (the caller releases it).
Value Big(const char* digits) {
  Value v;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_TRUE(ParseBigLiteral(digits, v));
  return v;
}

using Binary = Value (*)(const Value&, const Value&);

struct BinaryCase {
  const char* name;
  Binary op;
  Value a, b;
  // The text carries the kind, so a right number of the wrong kind fails too: "R 6" is not "$6".
  const char* expected;
};

// Overflow gives UNDEFINED instead of an infinity. 1E37 itself is still a value, as 1E37 + 0
// shows, but 4E36 * 4 = 1.6E37 is past the guard. Complex results keep their kind when the
// imaginary part vanishes: (1+2i) - (1+2i) is "C 0 0", not a Real. Division works through the
// conjugate's value: (-5+10i) / (3+4i) = (25+50i) / 25 = 1+2i.
TEST_F(Arithmetic, FloatRulesAndGuard) {
  const BinaryCase cases[] = {
      {"1E37 + 1E37", AddValues, R(1e37), R(1e37), "UNDEFINED"},
      {"1E37 + 0", AddValues, R(1e37), R(0), "R 1e+37"},
      {"-1E37 - 1E37", SubtractValues, R(-1e37), R(1e37), "UNDEFINED"},
      {"1E18 * 1E18", MultiplyValues, R(1e18), R(1e18), "R 1e+36"},
      {"1E20 * 1E20 (exponents 132)", MultiplyValues, R(1e20), R(1e20), "UNDEFINED"},
      {"4E36 * 4 (past G)", MultiplyValues, R(4e36), R(4), "UNDEFINED"},
      {"0 * 1E37", MultiplyValues, R(0), R(1e37), "R 0"},
      {"1E30 / 1E-30", DivideValues, R(1e30), R(1e-30), "UNDEFINED"},
      {"1 / 0", DivideValues, R(1), R(0), "UNDEFINED"},
      {"0 / 0", DivideValues, R(0), R(0), "UNDEFINED"},
      {"(1+2i) * (3+4i)", MultiplyValues, C(1, 2), C(3, 4), "C -5 10"},
      {"(1E20i) * (1E20)", MultiplyValues, C(0, 1e20), R(1e20), "UNDEFINED"},
      {"(-5+10i) / (3+4i)", DivideValues, C(-5, 10), C(3, 4), "C 1 2"},
      {"1 / i", DivideValues, R(1), C(0, 1), "C 0 -1"},
      {"1 / 0i", DivideValues, R(1), C(0, 0), "UNDEFINED"},
      {"(1+2i) - (1+2i)", SubtractValues, C(1, 2), C(1, 2), "C 0 0"},
      {"2 + i", AddValues, R(2), C(0, 1), "C 2 1"},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a, c.b)), c.expected);
  }
}

// Sums and products of integer kinds are taken modulo 2^32, and a whole Real joins in: $5 - 10 =
// -5, which is $FFFFFFFB. Hexadecimal wins over binary, while division and a non-whole operand
// give a Real. A complex operand with a zero imaginary part counts as its real part. The last rows
// need a full reduction, not one correction: -2147483648 - $FFFFFFFF = -6442450943, and adding
// 2^32 twice gives $80000001.
TEST_F(Arithmetic, IntegerKindsWrapAround) {
  const BinaryCase cases[] = {
      {"$FFFFFFFF + 1", AddValues, H(0xFFFFFFFF), R(1), "$0"},
      {"$0 - 1", SubtractValues, H(0), R(1), "$FFFFFFFF"},
      {"$5 - 10", SubtractValues, H(5), R(10), "$FFFFFFFB"},
      {"$10 * $10000000", MultiplyValues, H(0x10), H(0x10000000), "$0"},
      {"$FFFFFFFF * $FFFFFFFF (-1 * -1)", MultiplyValues, H(0xFFFFFFFF), H(0xFFFFFFFF), "$1"},
      {"$10 * -1", MultiplyValues, H(0x10), R(-1), "$FFFFFFF0"},
      {"$80000000 * 2", MultiplyValues, H(0x80000000), R(2), "$0"},
      {"$7 / 2", DivideValues, H(7), R(2), "R 3.5"},
      {"$10 + 2.5 (non-whole: float rule)", AddValues, H(0x10), R(2.5), "R 18.5"},
      {"$10 * 0.5", MultiplyValues, H(0x10), R(0.5), "R 8"},
      {"#101 + $1", AddValues, B(5), H(1), "$6"},
      {"#101 + 1", AddValues, B(5), R(1), "#6"},
      {"#101 - #110", SubtractValues, B(5), B(6), "#4294967295"},
      {"$1 + i", AddValues, H(1), C(0, 1), "C 1 1"},
      {"$1 + (2+0i)", AddValues, H(1), C(2, 0), "$3"},
      // A whole real mixed in may take the sum past one turn of the modulus.
      {"-7 - $FFFFFFFA", SubtractValues, R(-7), H(0xFFFFFFFA), "$FFFFFFFF"},
      {"-2147483648 - $FFFFFFFF", SubtractValues, R(-2147483648.0), H(0xFFFFFFFF), "$80000001"},
      {"-2147483648 + $FFFFFFFF", AddValues, R(-2147483648.0), H(0xFFFFFFFF), "$7FFFFFFF"},
      {"2147483647 - $80000000", SubtractValues, R(2147483647), H(0x80000000), "$FFFFFFFF"},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a, c.b)), c.expected);
  }
}

// The quotient drops its fraction and the remainder takes the sign of the dividend: -7 DIV 2 = -3,
// and -7 - (-3 * 2) = -1. With an integer kind a negative quotient becomes a Real, as $10 DIV -2 =
// -8, but a negative remainder wraps: -7 MOD $2 = -1 = $FFFFFFFF. A zero or non-whole divisor
// gives UNDEFINED.
TEST_F(Arithmetic, DivAndModTruncateTowardZero) {
  const BinaryCase cases[] = {
      {"-7 DIV 2", IntDivValues, R(-7), R(2), "R -3"},
      {"7 DIV -2", IntDivValues, R(7), R(-2), "R -3"},
      {"-7 MOD 2", ModValues, R(-7), R(2), "R -1"},
      {"7 MOD -2", ModValues, R(7), R(-2), "R 1"},
      {"7 MOD 2", ModValues, R(7), R(2), "R 1"},
      {"$10 DIV 0", IntDivValues, H(16), R(0), "UNDEFINED"},
      {"10 DIV 0", IntDivValues, R(10), R(0), "UNDEFINED"},
      {"10 MOD 0", ModValues, R(10), R(0), "UNDEFINED"},
      {"7 DIV 2.5", IntDivValues, R(7), R(2.5), "UNDEFINED"},
      {"$FFFFFFFF DIV 2", IntDivValues, H(0xFFFFFFFF), R(2), "$7FFFFFFF"},
      {"$FFFFFFFF DIV 1", IntDivValues, H(0xFFFFFFFF), R(1), "$FFFFFFFF"},
      {"$10 DIV -2 (negative: Real)", IntDivValues, H(16), R(-2), "R -8"},
      {"$FFFFFFFF DIV -1", IntDivValues, H(0xFFFFFFFF), R(-1), "UNDEFINED"},
      {"10 DIV $3", IntDivValues, R(10), H(3), "R 3"},
      {"$7 MOD 2", ModValues, H(7), R(2), "$1"},
      {"-7 MOD $2", ModValues, R(-7), H(2), "$FFFFFFFF"},
      {"-2147483648 DIV -1", IntDivValues, R(-2147483648.0), R(-1), "R 2147483648"},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a, c.b)), c.expected);
  }
  EXPECT_EQ(ErrorText, "");
}

// DIV and MOD of whole Reals are worked out in integers; they must give
// what the rounded steps give: trunc(a / b) and a - trunc(a / b) * b, each
// rounded to 40 bits, to the bit (zero always +0).
TEST_F(Arithmetic, DivAndModOfWholeRealsMatchTheRoundedSteps) {
  // The list reaches both ends of the signed 32-bit range, where integer steps could overflow:
  // -2147483648 DIV -1 is 2147483648, which no longer fits that range.
  const double values[] = {
      0,        1,          -1,          2,          -2,         3,           -3,
      7,        -7,         10,          4095,       -4096,      65537,       999999,
      -1000001, 1073741823, -1073741824, 2147483646, 2147483647, -2147483647, -2147483648.0};
  for (double a : values)
    for (double b : values) {
      if (b == 0)
        continue;
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
      Real6 x{a}, y{b};
      Real6 q = x / y;
      // Truncation is done on the magnitude and the sign put back after it, so -7 / 2 = -3.5 goes
      // to 3.5, 3 and then -3.
      Real6 whole = TruncReal(AbsReal(q));
      if (q.x < 0)
        whole = Negate(whole);
      Real6 rest = x - whole * y;
      Real6 div, mod;
      ASSERT_TRUE(RealIntDivOf(x, y, div));
      ASSERT_TRUE(RealModOf(x, y, mod));
      // Comparing bit patterns also tells -0 from +0, which == would accept as equal; 1 DIV -2 has
      // to give +0.
      EXPECT_EQ(std::bit_cast<uint64_t>(div.x), std::bit_cast<uint64_t>(whole.x));
      EXPECT_EQ(std::bit_cast<uint64_t>(mod.x), std::bit_cast<uint64_t>(rest.x));
    }
  Real6 r;
  // The operand limit is the signed 32-bit range: 2147483648 is refused here although it may come
  // out as a quotient.
  EXPECT_FALSE(RealIntDivOf(Real6{2147483648.0}, Real6{2}, r));  // not whole for DIV
  EXPECT_FALSE(RealModOf(Real6{7}, Real6{0}, r));
  EXPECT_FALSE(RealModOf(Real6{7.5}, Real6{2}, r));
}

// Zero to a positive power is 0, but 0 ^ 0 and 0 to a negative power are UNDEFINED. Integer kinds
// wrap as in multiplication, so $2 ^ 33 leaves $0. The exponent -2147483648 is a case of its own
// because its magnitude does not fit a signed 32-bit integer.
TEST_F(Arithmetic, Powers) {
  const BinaryCase cases[] = {
      {"0 ^ 0", PowerValues, R(0), R(0), "UNDEFINED"},
      {"0 ^ 2.5", PowerValues, R(0), R(2.5), "R 0"},
      {"2 ^ -1", PowerValues, R(2), R(-1), "R 0.5"},
      {"2 ^ 10", PowerValues, R(2), R(10), "R 1024"},
      {"i ^ 2 (by squaring)", PowerValues, C(0, 1), R(2), "C -1 0"},
      {"(1+i) ^ 2", PowerValues, C(1, 1), R(2), "C 0 2"},
      {"$2 ^ 33 (wraps)", PowerValues, H(2), R(33), "$0"},
      {"$3 ^ 3", PowerValues, H(3), R(3), "$1B"},
      {"10 ^ 40", PowerValues, R(10), R(40), "UNDEFINED"},
      {"4 ^ 0.5", PowerValues, R(4), R(0.5), "R 2"},
      {"0 ^ -1", PowerValues, R(0), R(-1), "UNDEFINED"},
      {"1 ^ -2147483648", PowerValues, R(1), R(-2147483648.0), "R 1"},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a, c.b)), c.expected);
  }
  // A negative base with a non-whole exponent: the principal complex value.
  Value r = PowerValues(R(-8), DivideValues(R(1), R(3)));
  // The principal cube root of -8 has modulus 2 and angle 60 degrees: 2 * cos 60 = 1 and 2 * sin
  // 60 = 1.7320508. RootValues gives the real root -2 for the same numbers.
  ASSERT_EQ(r.kind, ValueKind::Complex);
  EXPECT_NEAR(ToDouble(r.re), 1.0, 1e-9);
  EXPECT_NEAR(ToDouble(r.im), 1.7320508076, 1e-9);
}

// A Real to a whole Real power is worked out on the bare numbers; it must
// give, to the bit, what the general squaring on values gives, UNDEFINED
// where that does (overflow, 1E37 guard, 0 to a negative power).
TEST_F(Arithmetic, WholePowersOfRealsMatchTheSquaringOnValues) {
  const double bases[] = {0,   1,   -1,        2,   -2,    0.5,        -0.5, 3,    10,
                          -10, 0.1, 1.0000001, 7.3, -1e-5, 123456.789, 1e37, 1e-30};
  // Exponents on both sides of 32 and at the ends of the signed range exercise the bit loop and
  // the handling of the sign.
  const double exponents[] = {0,  1,  -1, 2,   -2,   3,    5,          7,           10,
                              31, 32, 33, 100, -100, 1000, 2147483647, -2147483647, -2147483648.0};
  // Compares three routes for one pair: squaring on values, the bare-number function, and the
  // public operator that must agree with them.
  auto expectSame = [](double a, double e) {
    SCOPED_TRACE(std::to_string(a) + " ^ " + std::to_string(e));
    Value general = PowerBySquaring(R(a), R(e));
    Real6 r;
    bool defined = RealWholePowerOf(R(a).re, R(e).re, r);
    // Both must agree on whether a result exists before the bits are compared, since r means
    // nothing when the function returns false. A failed ASSERT leaves just this lambda, so the
    // remaining pairs still run.
    ASSERT_EQ(defined, general.kind == ValueKind::Real);
    if (defined) {
      EXPECT_EQ(std::bit_cast<uint64_t>(r.x), std::bit_cast<uint64_t>(general.re.x));
    }
    if (a != 0 || e != 0) {  // 0 ^ 0 is UNDEFINED before either
      EXPECT_EQ(Taken(PowerValues(R(a), R(e))), Taken(general));
    }
  };
  for (double a : bases)
    for (double e : exponents)
      expectSame(a, e);
  // A fixed seed repeats the same draws from run to run, so a failing pair can be reproduced.
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> mantissa(-4.0, 4.0);
  std::uniform_int_distribution<int> small(-40, 40), wide(-2000000, 2000000);
  for (int k = 0; k < 20000; ++k) {
    double a = mantissa(random);
    // One draw in four takes a wide exponent, where most bases overflow or shrink to nothing; the
    // small ones mostly stay in range and test the rounding.
    expectSame(a, k % 4 == 0 ? wide(random) : small(random));
  }
  // Overflow in a power gives UNDEFINED silently; it must not leave a message pending.
  EXPECT_EQ(ErrorText, "");
}

// A negative radicand has a real root for an odd degree, so the cube root of -8 is -2, but none
// for an even one. The degree must be whole and not zero, and a complex radicand is refused.
TEST_F(Arithmetic, Roots) {
  Value r = RootValues(R(-8), R(3));
  ASSERT_EQ(r.kind, ValueKind::Real);
  EXPECT_NEAR(ToDouble(r.re), -2.0, 1e-9);
  EXPECT_NEAR(ToDouble(RootValues(R(81), R(4)).re), 3.0, 1e-9);
  EXPECT_EQ(Show(RootValues(R(-8), R(2))), "UNDEFINED");
  EXPECT_EQ(Show(RootValues(R(8), R(0))), "UNDEFINED");
  EXPECT_EQ(Show(RootValues(R(8), R(1.5))), "UNDEFINED");
  EXPECT_EQ(Show(RootValues(C(8, 1), R(3))), "UNDEFINED");
  EXPECT_EQ(Show(RootValues(R(0), R(3))), "R 0");
  EXPECT_EQ(Show(RootValues(R(5), R(1))), "R 5");
}

using Unary = Value (*)(const Value&);

struct UnaryCase {
  const char* name;
  Unary op;
  Value a;
  const char* expected;
};

// Negating an integer kind wraps, so $1 becomes $FFFFFFFF, and ABS leaves such a number alone
// because it is unsigned. ABS of a complex number is its modulus, sqrt(9 + 16) = 5 for 3+4i. INT
// cuts toward zero in each part and FRAC keeps the sign, so -2.7 splits into -2 and -0.7.
// UNDEFINED passes through without raising an error.
TEST_F(Arithmetic, UnaryOperators) {
  const UnaryCase cases[] = {
      {"CHS $0", NegateValue, H(0), "$0"},
      {"CHS $1", NegateValue, H(1), "$FFFFFFFF"},
      {"CHS #1", NegateValue, B(1), "#4294967295"},
      {"CHS 0", NegateValue, R(0), "R 0"},
      {"CHS (1-2i)", NegateValue, C(1, -2), "C -1 2"},
      {"ABS (3+4i)", AbsValue, C(3, 4), "R 5"},
      {"ABS 0i", AbsValue, C(0, 0), "R 0"},
      {"ABS -2", AbsValue, R(-2), "R 2"},
      {"ABS $FFFFFFFF", AbsValue, H(0xFFFFFFFF), "$FFFFFFFF"},
      {"INT -2.7", IntPartValue, R(-2.7), "R -2"},
      {"INT 2.7", IntPartValue, R(2.7), "R 2"},
      {"INT (2.5-3.5i)", IntPartValue, C(2.5, -3.5), "C 2 -3"},
      {"INT $FFFFFFFF", IntPartValue, H(0xFFFFFFFF), "$FFFFFFFF"},
      {"INT -2147483648.5", IntPartValue, R(-2147483648.5), "R -2147483648"},
      {"FRAC -2.7", FracPartValue, R(-2.7), "R -0.7"},
      {"FRAC $10", FracPartValue, H(16), "$0"},
      {"SQUARE 3", SquareValue, R(3), "R 9"},
      {"SQUARE i", SquareValue, C(0, 1), "C -1 0"},
      {"CHS UNDEFINED", NegateValue, UndefinedValue, "UNDEFINED"},
  };
  for (const UnaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a)), c.expected);
  }
  EXPECT_EQ(ErrorText, "");
}

TEST_F(Arithmetic, IntAndFracOfHugeNumbersReportTheError) {
  // These lie just outside or far beyond the signed 32-bit range. One part that is too large is
  // enough to refuse a complex number.
  const Value huge[] = {R(3e9), R(2147483648.0), R(-2147483649.0), C(1, 3e9)};
  for (const Value& v : huge) {
    for (Unary op : {IntPartValue, FracPartValue}) {
      // Without this the message of the previous round would still be pending, and the check below
      // could pass on that old text.
      ErrorText.clear();
      EXPECT_EQ(Show(op(v)), "UNDEFINED");
      EXPECT_EQ(ErrorText, "Value is too large to take integer or fraction part");
    }
  }
}

TEST_F(Arithmetic, PendingErrorOrWrongKindGivesUndefined) {
  // A string of digits is not converted: the operators refuse it by its kind.
  Value text = NewStringValue("1");
  EXPECT_EQ(Show(AddValues(text, R(1))), "UNDEFINED");
  EXPECT_EQ(Show(MultiplyValues(TrueValue, R(1))), "UNDEFINED");
  EXPECT_EQ(Show(PowerValues(text, R(2))), "UNDEFINED");
  ReleaseValue(text);
  // From here the operands are valid, so UNDEFINED can come only from the pending error.
  SetError("earlier");
  EXPECT_EQ(Show(AddValues(R(1), R(2))), "UNDEFINED");
  EXPECT_EQ(Show(NegateValue(R(1))), "UNDEFINED");
  EXPECT_EQ(Show(PowerValues(R(2), R(2))), "UNDEFINED");
  // The first message survives; later operators must not replace it.
  EXPECT_EQ(ErrorText, "earlier");
}

// Big numbers stay exact wherever the other operand is whole.
TEST_F(Arithmetic, BigNumbersStayExact) {
  Value two = K(Big("2"));
  // The exponents are Reals, yet the powers stay exact because they are whole. Dividing 2^200 by
  // 2^100 must then give back 2^100 to the last digit.
  Value p200 = K(PowerValues(two, R(200))), p100 = K(PowerValues(two, R(100)));
  EXPECT_EQ(Show(p100), "&1267650600228229401496703205376");
  EXPECT_EQ(Show(CompareValues(K(IntDivValues(p200, p100)), p100, OP_EQ)), "TRUE");

  Value third = K(DivideValues(K(Big("1")), R(3)));
  Value sixth = K(DivideValues(OneValue, K(Big("6"))));
  EXPECT_EQ(Show(third), "&1/3");
  // 1/3 + 1/6 = 3/6, which has to come out in lowest terms as 1/2.
  Value sum = K(AddValues(third, sixth));
  EXPECT_EQ(Show(sum), "&1/2");
  EXPECT_EQ(Show(CompareValues(sum, K(DivideValues(OneValue, K(Big("2")))), OP_EQ)), "TRUE");

  EXPECT_EQ(Taken(MultiplyValues(two, R(2.5))), "R 5");  // non-whole: float form
  EXPECT_EQ(Taken(AddValues(two, C(0, 1.5))), "C 2 1.5");
  EXPECT_EQ(Taken(PowerValues(K(Big("3")), R(-2))), "&1/9");
  EXPECT_EQ(Taken(PowerValues(K(Big("0")), R(2.5))), "R 0");
  EXPECT_EQ(Taken(PowerValues(K(FloatToBigNumber(C(1, 1))), R(2))), "&2\x8C");  // by squaring
  // (1+i)^2 = 2i, so the power -2 is 1 / 2i = -i/2, still an exact fraction.
  EXPECT_EQ(Taken(PowerValues(K(FloatToBigNumber(C(1, 1))), R(-2))), "&-1\x8C/2");
  EXPECT_EQ(Taken(NegateValue(p100)), "&-1267650600228229401496703205376");
  Value minusSeven = K(NegateValue(K(Big("7"))));
  EXPECT_EQ(Taken(IntDivValues(minusSeven, R(2))), "&-3");
  EXPECT_EQ(Taken(ModValues(minusSeven, R(2))), "&-1");
  EXPECT_EQ(Taken(IntDivValues(minusSeven, R(0))), "UNDEFINED");
  EXPECT_EQ(Taken(IntDivValues(third, R(2))), "UNDEFINED");  // not a big integer
  // INT and FRAC split -7/2 exactly into -3 and -1/2, both with the sign of the number.
  EXPECT_EQ(Taken(IntPartValue(K(DivideValues(minusSeven, R(2))))), "&-3");
  EXPECT_EQ(Taken(FracPartValue(K(DivideValues(minusSeven, R(2))))), "&-1/2");
  EXPECT_EQ(Taken(AbsValue(minusSeven)), "&7");
  EXPECT_EQ(Taken(DivideValues(two, K(Big("0")))), "UNDEFINED");
  // A float would lose the added 1; here the last digit of 2^200 goes from 6 to 7.
  EXPECT_EQ(Taken(AddValues(p200, R(1))),
            "&1606938044258990275541962092341162602522202993782792835301377");
  EXPECT_EQ(Taken(MultiplyValues(p200, R(0.5))), "UNDEFINED");  // float form is past 1E37
  EXPECT_EQ(Taken(MultiplyValues(C(0, 1), K(AddValues(two, K(MultiplyValues(two, C(0, 1))))))),
            "C -2 2");  // (2+2i) has an imaginary part: float form
  EXPECT_EQ(ErrorText, "");
}

// A big power under shrinking heap budgets: the exact result or the
// memory message, and never a block left behind.
TEST_F(Arithmetic, BigPowerUnderShrinkingBudget) {
  long budget = HeapBudget();
  Value three = K(Big("3"));
  // The budgets run from ample room down to almost none, so the calculation can run out at
  // different stages.
  for (long room : {1000000L, 20000L, 9000L, 6000L, 1000L}) {
    SCOPED_TRACE(room);
    // A message left from the round before would make PowerValues answer UNDEFINED without trying.
    ErrorText.clear();
    SetHeapBudget(HeapUse() + room);
    Value r = PowerValues(three, R(20000));
    if (r.kind == ValueKind::BigNumber)
      EXPECT_EQ(BigPartText(r.a).size(), 9543u);
    else
      EXPECT_EQ(ErrorText, "Not enough memory for this big number");
    // Releasing the result in each round brings heap use back down, so that the next budget is
    // measured from the same level.
    ReleaseValue(r);
  }
  // The budget is global to the process; left small, it would make later tests fail.
  SetHeapBudget(budget);
}
}  // namespace
