// The 6-byte real: its byte layout, rounding to 40 bits, range, the library
// functions and the decimal conversions both ways.
#include "value/Real6.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// The six bytes of a Real6 as "81 00 00 00 00 00".
std::string ByteText(Real6 r) {
  // The six bytes are taken in storage order, so the exponent byte comes first and the byte
  // holding the sign comes last.
  uint8_t bytes[6];
  PackReal6(r, bytes);
  std::string text;
  for (int i = 0; i < 6; ++i) {
    char part[4];
    // A space, two hex digits and the terminating NUL fill the four bytes of `part` exactly. The
    // first byte goes without the space.
    std::snprintf(part, sizeof part, i ? " %02X" : "%02X", bytes[i]);
    text += part;
  }
  return text;
}

// The exact value, in hexadecimal floating notation.
std::string HexText(Real6 r) {
  // Each double has its own text under %a, and negative zero prints as "-0x0p+0". Comparing these
  // texts therefore also catches a wrong sign on zero, which == on doubles would let pass.
  char text[40];
  std::snprintf(text, sizeof text, "%a", r.x);
  return text;
}

// `value` is a long double so that constants such as 0.1L reach ToReal6 with more bits than a
// double where the platform has them, and the rounding to 40 bits starts from there.
struct LayoutCase {
  long double value;
  const char* bytes;
};

// The first byte is the binary exponent plus 129, and zero is all zero bytes. The top bit of the
// last byte is the sign, the seven bits below it are the highest fraction bits, and the leading 1
// is not stored. So -2.5 = -1.25 * 2^1 gives 1 + 129 = 82 hex, and the fraction .25 is 20 hex,
// which becomes A0 with the sign. The lowest fraction bit, worth 2^-39, is in the second byte, as
// the row 1 + 2^-39 shows.
const LayoutCase Layouts[] = {
    {0, "00 00 00 00 00 00"},
    {1, "81 00 00 00 00 00"},
    {-1, "81 00 00 00 00 80"},
    {0.5, "80 00 00 00 00 00"},
    {0.75, "80 00 00 00 00 40"},
    {3, "82 00 00 00 00 40"},
    {10, "84 00 00 00 00 20"},
    {-2.5, "82 00 00 00 00 A0"},
    {100, "87 00 00 00 00 48"},
    {0.1L, "7D CD CC CC CC 4C"},
    {-1.0L / 3, "7F AB AA AA AA AA"},
    {3.14159265358979323846L, "82 21 A2 DA 0F 49"},
    {1e-10L, "5F BE CE FE E6 5B"},
    {1e37L, "FB BB 1A C2 BD 70"},
    {1 + 0x1p-39L, "81 01 00 00 00 00"},
    {0x1p-128L, "01 00 00 00 00 00"},
    {0x1.fffffffffep126L, "FF FF FF FF FF 7F"},
    {-0x1.fffffffffep126L, "FF FF FF FF FF FF"},
};

TEST(Real6, ByteLayout) {
  for (const LayoutCase& c : Layouts) {
    SCOPED_TRACE(c.bytes);
    Real6 r = ToReal6(c.value);
    EXPECT_EQ(ByteText(r), c.bytes);
    uint8_t bytes[6];
    PackReal6(r, bytes);
    EXPECT_EQ(UnpackReal6(bytes), r);
  }
}

// A zero first byte alone makes the value zero. The last byte, 9A, has its sign bit set, so the
// signbit check fails if that bit leaks into the result as a negative zero.
TEST(Real6, UnpackIgnoresTheRestOfAZeroExponent) {
  const uint8_t bytes[6] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
  Real6 r = UnpackReal6(bytes);
  EXPECT_TRUE(IsZeroReal(r));
  EXPECT_FALSE(std::signbit(r.x));
}

// Every byte pattern with a non-zero exponent is a number, and it packs back
// to the same bytes.
TEST(Real6, EveryPatternRoundTrips) {
  // The seed is fixed, so a failing pattern comes up again on the next run.
  std::mt19937_64 random(6);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random();
    uint8_t bytes[6], again[6];
    for (int j = 0; j < 6; ++j)
      bytes[j] = static_cast<uint8_t>(bits >> (8 * j));
    // With a zero exponent the other five bytes are ignored on unpacking and could not come back,
    // so such a pattern is moved to the lowest non-zero exponent.
    if (bytes[0] == 0)
      bytes[0] = 1;
    Real6 r = UnpackReal6(bytes);
    // A value that came from six bytes already fits the layout, so ToReal6 must return it
    // unchanged.
    EXPECT_EQ(ToReal6(r.x), r);
    PackReal6(r, again);
    ASSERT_EQ(std::memcmp(bytes, again, 6), 0) << HexText(r);
  }
}

// The exponent belongs to a significand from 1 up to 2: 0.75 is 1.5 * 2^-1, and -10 lies between 8
// and 16 in magnitude, which gives 3. Zero has no such exponent and reports -129, one below the
// smallest number, so it still sorts under every other value.
TEST(Real6, BinaryExponent) {
  EXPECT_EQ(BinaryExponent(ToReal6(1)), 0);
  EXPECT_EQ(BinaryExponent(ToReal6(0.75)), -1);
  EXPECT_EQ(BinaryExponent(ToReal6(-10)), 3);
  EXPECT_EQ(BinaryExponent(Real6Min), -128);
  EXPECT_EQ(BinaryExponent(Real6Max), 126);
  EXPECT_EQ(BinaryExponent(Real6{}), -129);
}

// Used both for rounding and for range. `expected` must already be a value the layout can hold,
// because the tests only cast it to double and do not round it.
struct RoundingCase {
  const char* name;
  long double value;
  long double expected;
};

// To nearest 40-bit significand, ties to even, in both signs.
const RoundingCase Roundings[] = {
    {"last bit kept", 1 + 0x1p-39L, 1 + 0x1p-39L},
    {"below half", 1 + 0x1p-41L, 1},
    {"tie down to even", 1 + 0x1p-40L, 1},
    {"tie up to even", 1 + 0x3p-40L, 1 + 0x1p-38L},
    {"above half", 1 + 0x1p-40L + 0x1p-62L, 1 + 0x1p-39L},
    {"negative tie", -1 - 0x1p-40L, -1},
    {"negative above half", -1 - 0x1p-40L - 0x1p-62L, -1 - 0x1p-39L},
    {"carry into exponent", 2 - 0x1p-41L, 2},
    {"0.1 from 64 bits", 0.1L, 0x1.999999999ap-4L},
    {"1E37", 1e37L, 0x1.e17b843576p122L},
};

// Neighbours just above 1 are 2^-39 apart, so 1 + 2^-40 is a tie and goes down to the even
// significand of 1, while 1 + 3 * 2^-40 goes up to 1 + 2^-38. The 2^-62 in the "above half" rows
// is too small for a double next to 1: rounding to double first would drop it, leave a tie and
// wrongly give 1.
TEST(Real6, RoundsToFortyBits) {
  for (const RoundingCase& c : Roundings) {
    SCOPED_TRACE(c.name);
    // The expected side is built directly from a double, so it does not depend on the rounding
    // under test.
    EXPECT_EQ(HexText(ToReal6(c.value)), HexText(Real6{static_cast<double>(c.expected)}));
  }
}

// Below the smallest magnitude to zero, above the largest clamped; zero
// never negative.
const RoundingCase Ranges[] = {
    {"smallest", 0x1p-128L, 0x1p-128L},
    {"just below, rounds up to smallest", 0x1p-128L * (1 - 0x1p-42L), 0x1p-128L},
    {"half the smallest", 0x1p-129L, 0},
    {"below range", 0x1.8p-129L, 0},
    {"far below", 1e-4000L, 0},
    {"largest", 0x1.fffffffffep126L, 0x1.fffffffffep126L},
    {"rounds up past largest", 0x1.ffffffffffp126L, 0x1.fffffffffep126L},
    {"huge", 1e39L, 0x1.fffffffffep126L},
    {"huge negative", -1e400L, -0x1.fffffffffep126L},
    {"infinity", HUGE_VALL, 0x1.fffffffffep126L},
    {"minus infinity", -HUGE_VALL, -0x1.fffffffffep126L},
};

// Rounding to 40 bits comes before the range check. A value just under 2^-128 rounds up to it and
// is kept, but 1.5 * 2^-129 needs no rounding, is still too small and becomes zero, although
// 2^-128 would be nearer. At the top, 0x1.ffffffffffp126 is a tie that rounds up to 2^127, which
// is then clamped to the largest value.
TEST(Real6, Range) {
  for (const RoundingCase& c : Ranges) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HexText(ToReal6(c.value)), HexText(Real6{static_cast<double>(c.expected)}));
  }
}

// Negative zero equals zero in a double comparison, so the sign bit is looked at directly. Plain
// floating-point arithmetic gives a negative zero for -1 * 0, for truncating -0.5 and for rounding
// -0.25, so these results need their sign cleared.
TEST(Real6, ZeroIsNeverNegative) {
  EXPECT_FALSE(std::signbit(ToReal6(-0.0L).x));
  EXPECT_FALSE(std::signbit(ToReal6(-1e-4000L).x));
  EXPECT_FALSE(std::signbit(ToReal6(std::nanl("")).x));
  EXPECT_FALSE(std::signbit(Negate(Real6{}).x));
  EXPECT_FALSE(std::signbit((ToReal6(-1) + ToReal6(1)).x));
  EXPECT_FALSE(std::signbit((ToReal6(-1) * Real6{}).x));
  EXPECT_FALSE(std::signbit(TruncReal(ToReal6(-0.5)).x));
  EXPECT_FALSE(std::signbit(RoundReal(ToReal6(-0.25)).x));
  EXPECT_EQ(ByteText(Negate(Real6{})), "00 00 00 00 00 00");
}

TEST(Real6, Constants) {
  EXPECT_EQ(ByteText(Real6Max), "FF FF FF FF FF 7F");
  EXPECT_EQ(ByteText(Real6Min), "01 00 00 00 00 00");
  EXPECT_EQ(Real6Limit, ToReal6(1e37L));
  // Rounding 1E37 to 40 bits goes down. Code that tests for the limit has to compare with
  // Real6Limit, since a Real6 made from 1E37 is less than the double 1e37.
  EXPECT_LT(Real6Limit.x, 1e37);
  EXPECT_EQ(ScientificText(Real6Limit, 11), " 1.0000000000E+37");
  EXPECT_EQ(ScientificText(Real6Max, 11), " 1.7014118346E+38");
  EXPECT_EQ(ScientificText(Real6Min, 11), " 2.9387358771E-39");
}

TEST(Real6, SignAndMagnitude) {
  EXPECT_EQ(Negate(ToReal6(2.5)), ToReal6(-2.5));
  EXPECT_EQ(-ToReal6(-2.5), ToReal6(2.5));
  EXPECT_EQ(AbsReal(ToReal6(-2.5)), ToReal6(2.5));
  EXPECT_TRUE(IsZeroReal(ToReal6(0)));
  EXPECT_FALSE(IsZeroReal(Real6Min));
  EXPECT_TRUE(ToReal6(-1) < ToReal6(0.5));
}

// Results as the 11-digit text the calculator shows at full precision.
struct OperationCase {
  const char* name;
  Real6 result;
  const char* text;
};

// Eleven digits are coarser than 40 bits, so an error in the last bits, as 1/3*3 may have, does
// not show in the text. Overflow gives the largest value, as 1E37*100 does, and 2^-128 squared
// falls to zero.
TEST(Real6, Arithmetic) {
  Real6 one = ToReal6(1), three = ToReal6(3), tenth = ToReal6(0.1L);
  const OperationCase cases[] = {
      {"0.1+0.2", tenth + ToReal6(0.2L), " 3.0000000000E-01"},
      {"1-0.1", one - tenth, " 9.0000000000E-01"},
      {"1/3", one / three, " 3.3333333333E-01"},
      {"1/3*3", one / three * three, " 1.0000000000E+00"},
      {"-2*3.5", ToReal6(-2) * ToReal6(3.5), "-7.0000000000E+00"},
      {"1E37*100", Real6Limit * ToReal6(100), " 1.7014118346E+38"},
      {"tiny*tiny", Real6Min * Real6Min, " 0.0000000000E+00"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScientificText(c.result, 11), c.text);
  }
  // A sum that needs a 41st bit is rounded, not kept.
  EXPECT_EQ(HexText(one + ToReal6(0x1p-40L + 0x1p-41L)), HexText(ToReal6(1 + 0x1p-39L)));
}

// Whatever the operands, each result is exact in the 6-byte layout.
TEST(Real6, ResultsStayInTheLayout) {
  std::mt19937_64 random(40);
  // Operands of both signs make the sums and differences cancel to varying degrees.
  std::uniform_real_distribution<double> spread(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    Real6 a = ToReal6(spread(random)), b = ToReal6(spread(random));
    // SqrtReal gets the magnitude because a negative operand would only yield zero. The quotient b
    // / a can be large in either direction, so ExpReal can also reach its clamped and zero
    // results.
    for (Real6 r : {a + b, a - b, a * b, a / b, SqrtReal(AbsReal(a)), SinReal(a), ExpReal(b / a)}) {
      uint8_t bytes[6];
      PackReal6(r, bytes);
      // Six bytes cannot carry more than 40 significant bits, so a result with extra bits would
      // come back different.
      ASSERT_EQ(UnpackReal6(bytes), r) << HexText(r);
    }
  }
}

// The expected integer counts only where its flag is true; the zeros beside a false flag are
// fillers.
struct IntegerCase {
  long double value;
  bool truncFits;
  int32_t trunc;
  bool roundFits;
  int32_t round;
};

// Rounding goes half away from zero; a result outside 32 bits leaves `out`.
const IntegerCase Integers[] = {
    {0, true, 0, true, 0},
    {2.4999, true, 2, true, 2},
    {2.5, true, 2, true, 3},
    {-2.5, true, -2, true, -3},
    {-0.5, true, 0, true, -1},
    {0.5, true, 0, true, 1},
    {2147483647, true, 2147483647, true, 2147483647},
    {2147483647.5L, true, 2147483647, false, 0},
    {2147483648.0L, false, 0, false, 0},
    {-2147483648.0L, true, -2147483647 - 1, true, -2147483647 - 1},
    {-2147483648.5L, true, -2147483647 - 1, false, 0},
    {-2147483649.0L, false, 0, false, 0},
    {1e20L, false, 0, false, 0},
};

// The range applies to the integer result, not to the operand. 2147483647.5 truncates to the
// largest int32_t and fits, but rounds to 2147483648 and does not. On the negative side,
// -2147483648.5 truncates into range and rounds out of it. These halves need only 32 or 33
// significant bits, so ToReal6 keeps them exactly.
TEST(Real6, ToInt32) {
  for (const IntegerCase& c : Integers) {
    SCOPED_TRACE(static_cast<double>(c.value));
    Real6 r = ToReal6(c.value);
    // 12345 is not among the expected results, so finding it afterwards shows that a failed
    // conversion left `out` alone.
    int32_t out = 12345;
    EXPECT_EQ(TruncToInt32(r, out), c.truncFits);
    EXPECT_EQ(out, c.truncFits ? c.trunc : 12345);
    // A successful truncation has overwritten the marker, so it is set again before rounding.
    out = 12345;
    EXPECT_EQ(RoundToInt32(r, out), c.roundFits);
    EXPECT_EQ(out, c.roundFits ? c.round : 12345);
  }
}

TEST(Real6, TruncAndRoundStayReal) {
  EXPECT_EQ(TruncReal(ToReal6(-2.75)), ToReal6(-2));
  EXPECT_EQ(RoundReal(ToReal6(-2.5)), ToReal6(-3));
  EXPECT_EQ(RoundReal(ToReal6(2.5)), ToReal6(3));
  EXPECT_EQ(RoundReal(ToReal6(2.4999)), ToReal6(2));
  // With a 40-bit significand, 1E30 has no fraction bits left and comes back unchanged. It is far
  // beyond 32 bits, so these functions must not go through TruncToInt32 or RoundToInt32.
  EXPECT_EQ(TruncReal(ToReal6(1e30L)), ToReal6(1e30L));
  EXPECT_EQ(RoundReal(Real6Max), Real6Max);
  EXPECT_EQ(RoundReal(Real6Min), Real6{});
}

// Operands outside a function's domain, such as sqrt -1, ln 0 and ln -1, give zero instead of a
// NaN, so the result alone does not tell a caller about the error. ExpReal passes the largest
// value a little above 88: exp 85.195 is still under 1E37, exp 89 is clamped, and exp -200 is
// below the smallest value and becomes zero.
TEST(Real6, Functions) {
  const OperationCase cases[] = {
      {"sqrt 2", SqrtReal(ToReal6(2)), " 1.4142135624E+00"},
      {"sqrt 1E36", SqrtReal(ToReal6(1e36L)), " 1.0000000000E+18"},
      {"sqrt -1", SqrtReal(ToReal6(-1)), " 0.0000000000E+00"},
      {"sin 0", SinReal(ToReal6(0)), " 0.0000000000E+00"},
      {"sin pi/6", SinReal(ToReal6(3.14159265358979323846L / 6)), " 5.0000000000E-01"},
      {"cos 0", CosReal(ToReal6(0)), " 1.0000000000E+00"},
      {"cos 1", CosReal(ToReal6(1)), " 5.4030230587E-01"},
      {"4 arctan 1", ToReal6(4) * ArcTanReal(ToReal6(1)), " 3.1415926536E+00"},
      {"arctan -1E30", ArcTanReal(ToReal6(-1e30L)), "-1.5707963268E+00"},
      {"ln 10", LnReal(ToReal6(10)), " 2.3025850930E+00"},
      {"ln 0", LnReal(ToReal6(0)), " 0.0000000000E+00"},
      {"ln -1", LnReal(ToReal6(-1)), " 0.0000000000E+00"},
      {"exp 1", ExpReal(ToReal6(1)), " 2.7182818285E+00"},
      {"exp 85.195", ExpReal(ToReal6(85.195L)), " 9.9935176936E+36"},
      {"exp 89", ExpReal(ToReal6(89)), " 1.7014118346E+38"},
      {"exp 1000", ExpReal(ToReal6(1000)), " 1.7014118346E+38"},
      {"exp -200", ExpReal(ToReal6(-200)), " 0.0000000000E+00"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScientificText(c.result, 11), c.text);
  }
}

struct ParseCase {
  const char* text;
  // Where this is false, `expected` is not used and the output must keep its old value.
  bool ok;
  long double expected;  // rounded to Real6 before comparing
};

// Accepted text is leading spaces, an optional sign, digits, an optional point with digits on both
// sides, and an optional E or e with its own sign and digits. Nothing may follow, not even a
// space, and a leading tab is refused. A number out of range is still accepted: it becomes the
// largest value or zero, even when the exponent has too many digits for a machine integer.
const ParseCase Parses[] = {
    {"0", true, 0},
    {"1", true, 1},
    {"12.5", true, 12.5},
    {"   12.5", true, 12.5},
    {"-3", true, -3},
    {"+3", true, 3},
    {"0.1", true, 0.1L},
    {"000123.4500", true, 123.45L},
    {"1E5", true, 1e5},
    {"1e5", true, 1e5},
    {"1E+05", true, 1e5},
    {"2.5E-3", true, 2.5e-3L},
    {"-0", true, 0},
    {"1E37", true, 1e37L},
    {"1.0001E37", true, 1.0001e37L},
    {"1E39", true, 0x1.fffffffffep126L},
    {"1E400", true, 0x1.fffffffffep126L},
    {"-1E99999999999999999999", true, -0x1.fffffffffep126L},
    {"1E-400", true, 0},
    {"1E-99999999999999999999", true, 0},
    {"0."
     "000000000000000000000000000000000000002938735877055718769921841343055614194546663891930218803"
     "77187926569604314863681793212890625",
     true, 0x1p-128L},
    {"123456789012345678901234567890", true, 1.2345678901234567890123456789e29L},
    // 1 + 2^-40 is halfway between 1 and the next Real6: the tie goes to even,
    // but the slightest excess goes up, however far down it lies.
    {"1.0000000000009094947017729282379150390625", true, 1},
    {"1.0000000000009094947017729282379150390625000000000000000000000001", true, 1 + 0x1p-39L},
    {"1.0000000000009094947017729282379150390624999999999999999999999999", true, 1},
    {"", false, 0},
    {"   ", false, 0},
    {"-", false, 0},
    {"1.", false, 0},
    {".5", false, 0},
    {"1E", false, 0},
    {"1E+", false, 0},
    {"E5", false, 0},
    {"1x", false, 0},
    {"1 ", false, 0},
    {"1 2", false, 0},
    {"--1", false, 0},
    {"1.2.3", false, 0},
    {"1,5", false, 0},
    {"0x10", false, 0},
    {"inf", false, 0},
    {"nan", false, 0},
    {"1E5.5", false, 0},
    {"\t1", false, 0},
};

TEST(Real6, ParseReal) {
  for (const ParseCase& c : Parses) {
    SCOPED_TRACE(c.text);
    // 42 is not the value of any row, so a rejected text that still writes to `out` is noticed.
    Real6 out = ToReal6(42);
    EXPECT_EQ(ParseReal(c.text, out), c.ok);
    // The comparison by text also checks that "-0" gives a zero without a sign.
    EXPECT_EQ(HexText(out), HexText(c.ok ? ToReal6(c.expected) : ToReal6(42)));
  }
}

// A text that reaches the 1E37 limit is left for the caller to judge.
TEST(Real6, ParseRealAtTheLimit) {
  // The limit lies well below Real6Max, so 1.0001E37 is stored as itself and not pulled back to
  // the limit. Even 1E39, clamped to Real6Max, returns true and stays above Real6Limit, so a
  // caller can detect both by comparing with that constant.
  Real6 out;
  ASSERT_TRUE(ParseReal("1E37", out));
  EXPECT_EQ(out, Real6Limit);
  ASSERT_TRUE(ParseReal("1.0001E37", out));
  EXPECT_GT(out, Real6Limit);
  ASSERT_TRUE(ParseReal("1E39", out));
  EXPECT_EQ(out, Real6Max);
}

struct TextCase {
  long double value;
  // The meaning depends on the table: significant digits for ScientificText, decimals for
  // FixedText and the field width for StandardText.
  int digits;
  const char* text;
};

// Half away from zero on the exact binary value: 2.25 and 0.125 are exact
// ties, 1.15 and 2.675 lie below theirs once rounded to 40 bits.
const TextCase Scientific[] = {
    {0, 2, " 0.0E+00"},
    {0, 11, " 0.0000000000E+00"},
    {1, 11, " 1.0000000000E+00"},
    {-1, 2, "-1.0E+00"},
    {2.25, 2, " 2.3E+00"},
    {-2.25, 2, "-2.3E+00"},
    {0.125, 2, " 1.3E-01"},
    {1024.5, 4, " 1.025E+03"},
    {-1024.5, 4, "-1.025E+03"},
    {0x1p-13L, 9, " 1.22070313E-04"},
    {1.15L, 2, " 1.1E+00"},
    {2.675L, 3, " 2.67E+00"},
    {9.96L, 2, " 1.0E+01"},
    {99999.5, 5, " 1.0000E+05"},
    {-99999.5, 5, "-1.0000E+05"},
    {123456789012.0L, 11, " 1.2345678901E+11"},
    {1.0L / 3, 11, " 3.3333333333E-01"},
    {2.0L / 3, 11, " 6.6666666667E-01"},
    {-2.0L / 3, 6, "-6.66667E-01"},
    {0.1L, 11, " 1.0000000000E-01"},
    {-1e-10L, 6, "-1.00000E-10"},
    {3.14159265358979323846L, 7, " 3.141593E+00"},
    {1e37L, 2, " 1.0E+37"},
    {1e37L, 11, " 1.0000000000E+37"},
    {9.87654321e-30L, 3, " 9.88E-30"},
};

TEST(Real6, ScientificText) {
  for (const TextCase& c : Scientific) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScientificText(ToReal6(c.value), c.digits), c.text);
  }
}

// The same cases at f decimals; past the 11th significant digit come zeros.
const TextCase Fixed[] = {
    {0, 0, "0"},
    {0, 3, "0.000"},
    {2.5, 0, "3"},
    {-2.5, 0, "-3"},
    {1.5, 0, "2"},
    {0.5, 0, "1"},
    {0.4L, 0, "0"},
    {0.125, 2, "0.13"},
    {-0.125, 2, "-0.13"},
    {0.0625, 3, "0.063"},
    {0.0625, 1, "0.1"},
    {0.04L, 1, "0.0"},
    {0.0004L, 2, "0.00"},
    {-0.001L, 2, "-0.00"},
    {3.14159265L, 6, "3.141593"},
    {1234.5678L, 2, "1234.57"},
    {12345678901.0L, 0, "12345678901"},
    {99999999999.5L, 0, "100000000000"},
    {123456789012345.0L, 0, "123456789010000"},
    {123456789012.0L, 2, "123456789010.00"},
    {1.0L / 3, 11, "0.33333333333"},
    {2.0L / 3, 11, "0.66666666667"},
    {100.0L / 3, 11, "33.33333333300"},
    {0.000123456789L, 11, "0.00012345679"},
    {1e-12L, 11, "0.00000000000"},
    {6e-12L, 11, "0.00000000001"},
    {1e37L, 0, "10000000000000000000000000000000000000"},
    {-1e37L, 1, "-10000000000000000000000000000000000000.0"},
};

// Digits stop at the requested decimals or at the 11th significant digit, whichever comes first.
// For 100/3 at 11 decimals the 11 digits are 33.333333333, and two zeros fill the rest. A positive
// number gets no leading space, and a negative one keeps its minus even if only zeros remain, as
// -0.001 at two decimals does. A value below the last place can still round up into it: 6E-12 at
// 11 decimals ends in 1.
TEST(Real6, FixedText) {
  for (const TextCase& c : Fixed) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FixedText(ToReal6(c.value), c.digits), c.text);
  }
}

// In a field of `digits` characters: as many decimals as fit, at least one
// and at most ten.
const TextCase Standard[] = {
    {1, 17, " 1.0000000000E+00"},
    {-1, 17, "-1.0000000000E+00"},
    {0, 17, " 0.0000000000E+00"},
    {1.0L / 3, 17, " 3.3333333333E-01"},
    {-123.456L, 12, "-1.23456E+02"},
    {1, 10, " 1.000E+00"},
    {1, 8, " 1.0E+00"},
    {1, 1, " 1.0E+00"},
    {1, 20, "    1.0000000000E+00"},
    {1e37L, 17, " 1.0000000000E+37"},
};

// Sign, first digit, point and exponent take seven characters, so the decimals are the width less
// seven, held between one and ten. Width 12 gives five decimals. Width 1 still gives one decimal
// and overruns the field with eight characters, and width 20 gives ten decimals with three spaces
// of padding in front.
TEST(Real6, StandardText) {
  for (const TextCase& c : Standard) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StandardText(ToReal6(c.value), c.digits), c.text);
  }
}

// The terminal's locale may write numbers with a decimal comma; the
// conversions read and write a point all the same.
TEST(Real6, ConversionsIgnoreTheLocale) {
  // The name is copied because a later setlocale call may overwrite the string it points to.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // A setlocale call that fails leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma";
  Real6 out;
  bool ok = ParseReal("12.5", out);
  std::string text = ScientificText(ToReal6(2.5), 3) + FixedText(ToReal6(2.5), 1);
  // The locale is process-wide, so it is put back before the checks, and other tests do not run
  // under the decimal comma.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, ToReal6(12.5));
  // The two texts are joined: " 2.50E+00" followed by "2.5".
  EXPECT_EQ(text, " 2.50E+002.5");
}

}  // namespace

// The exact product of two 40-bit significands fits 128 bits, so the nearest
// Real6 of a product can be worked out independently of the double path.
static double ExactProductRounded(double a, double b) {
  int ea = 0, eb = 0;
  // frexp gives fractions from 0.5 up to 1, so scaling by 2^40 turns a 40-bit significand into a
  // whole number from 2^39 up to 2^40. The casts to integer below therefore lose nothing, provided
  // both arguments are Real6 values.
  double fa = std::frexp(std::fabs(a), &ea), fb = std::frexp(std::fabs(b), &eb);
  auto ma = static_cast<unsigned __int128>(std::ldexp(fa, 40));
  auto mb = static_cast<unsigned __int128>(std::ldexp(fb, 40));
  unsigned __int128 m = ma * mb;  // 79 or 80 bits
  // The shift leaves exactly 40 bits in `kept`. For 1 * 1 both significands are 2^39 and m is
  // 2^78, so bit 79 is clear and the shift is 39.
  int shift = (m >> 79) ? 40 : 39;
  unsigned __int128 kept = m >> shift,
                    dropped = m & ((static_cast<unsigned __int128>(1) << shift) - 1);
  unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  // Ties go to the even significand, as in ToReal6. The increment may carry to 2^40, which needs
  // no special step because the conversion to double is still exact.
  if (dropped > half || (dropped == half && (kept & 1)))
    ++kept;
  // The 80 undoes the two scalings by 2^40, and `shift` restores the bits cut off. For 1 * 1 the
  // exponents are 1 and 1, so 2^39 is scaled by 2^(2 - 80 + 39) = 2^-39 and gives 1. The result is
  // not clamped, so the true product must lie within the Real6 range.
  double r = std::ldexp(static_cast<double>(kept), ea + eb - 80 + shift);
  return (a < 0) != (b < 0) ? -r : r;
}

TEST(Real6, ProductsAreCorrectlyRounded) {
  uint64_t state = 12345;
  auto next = [&state] {
    // The unsigned arithmetic wraps modulo 2^64, and the fixed start value makes every run repeat
    // the same sequence.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    // Significands near a tie are likely when the low bits are sparse.
    double a = ToReal6(std::ldexp(static_cast<long double>(next() >> 24 | 1ULL << 39), -39)).x;
    // Only the top 20 of the 40 significand bits can be set here. The scale runs from 2^-20 to
    // 2^19 while the magnitude of a is at least 1 and below 2, so the product stays far inside the
    // range and ExactProductRounded needs no clamping.
    double b = ToReal6(std::ldexp(static_cast<long double>((next() >> 44) << 20 | 1ULL << 39),
                                  -39 + static_cast<int>(next() % 40) - 20))
                   .x;
    if (next() & 1)
      a = -a;
    Real6 p = Real6{a} * Real6{b};
    ASSERT_EQ(p.x, ExactProductRounded(a, b)) << a << " * " << b;
  }
}

TEST(Real6, SumsAndQuotientsAgreeWithTheWidePath) {
  uint64_t state = 999;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state;
  };
  for (int i = 0; i < 100000; ++i) {
    // Each operand is zero or between 2^-83 and 2^29, so a non-zero quotient lies between 2^-112
    // and 2^112 and never meets the range limits.
    double a = ToReal6(std::ldexp(static_cast<long double>(next() >> 11),
                                  -53 + static_cast<int>(next() % 60) - 30))
                   .x;
    double b = ToReal6(std::ldexp(static_cast<long double>(next() >> 11),
                                  -53 + static_cast<int>(next() % 60) - 30))
                   .x;
    if (next() & 1)
      b = -b;
    // The exponents differ by at most 60, so the exact sum fits in 64 bits
    // only sometimes; compare with the wide path where it is exact.
    long double sum = static_cast<long double>(a) + b;
    if (sum - a == b) {
      ASSERT_EQ((Real6{a} + Real6{b}).x, ToReal6(sum).x) << a << " + " << b;
    }
    // The random significand can be zero, and division by zero is not part of this comparison.
    if (b != 0) {
      Real6 q = Real6{a} / Real6{b};
      long double wide = static_cast<long double>(a) / b;
      // The long double quotient is itself rounded before ToReal6 rounds it again, so this check
      // allows a difference in the last bit. One step of a 40-bit significand is at most |q| *
      // 2^-39 and two steps are more than that, so the bound lets through one step and no more. If
      // a is zero, both sides are zero and the check holds.
      ASSERT_LE(std::fabs(q.x - static_cast<double>(ToReal6(wide).x)), std::fabs(q.x) * 0x1p-39)
          << a << " / " << b;
    }
  }
}
