// Number formatting: reals at every precision, complex numbers, the integer
// kinds, big numbers and the fixed words.
#include <gmp.h>
#include <gtest/gtest.h>

#include <string>

#include "display/NumberFormat.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/Settings.h"

namespace {

// Sets the precision for one test and puts it back afterwards.
class Formatting : public ::testing::Test {
protected:
  void SetUp() override { ErrorText.clear(); }
  void TearDown() override {
    NumberSettings.precision = DefaultPrecision;
    ErrorText.clear();
  }
};

// Sets the global precision and leaves it set, which is why the fixture restores it. The number
// passes through ToReal6 first, so what is formatted is the Real6 value and not the double.
std::string Real(double x, int p) {
  NumberSettings.precision = static_cast<uint8_t>(p);
  return FormatReal(ToReal6(x));
}

struct RealCase {
  double x;
  int p;
  const char* text;
};

// The cases from the design table, then the exponent-boundary cases.
const RealCase Reals[] = {
    {3.14159265, 6, "3.141593"},
    {1.0 / 3, 6, "0.333333"},
    {0.00012345678, 6, "0.000123457"},
    {123456.7, 6, "123457"},
    {12345678901.0, 6, "12345678901"},
    {1e11, 6, "1E+11"},
    {1.5e-12, 6, "1.5E-12"},
    {-2.5, 6, "-2.5"},
    {0, 6, "0"},
    {1.5, 0, "1.5E+0"},
    {0, 0, "0E+0"},
    {-0.5, 6, "-0.5"},
    {9.9999999, 6, "10"},
    {123456789012.0, 6, "1.23457E+11"},
    {0.0000000001, 6, "0.0000000001"},
    {0.00000000001, 6, "1E-11"},
    {-1.5e-12, 6, "-1.5E-12"},
    {1e-5, 0, "1E-5"},
    {-123.456, 0, "-1.23456E+2"},
    {1e37, 6, "1E+37"},
    {100, 6, "100"},
    {1000000, 6, "1000000"},
    {0.1, 6, "0.1"},
    {2.5e-7, 6, "0.00000025"},
};

TEST_F(Formatting, RealsAtChosenPrecisions) {
  // Fixed notation reaches up to eleven digits before the point whatever the precision:
  // 12345678901 is written in full at precision 6, while 1e11 turns to 1E+11. On the small side
  // 1e-10 is still fixed and 1e-11 is not. Precision 0 asks for the exponent form, even for 1.5.
  for (const RealCase& c : Reals) {
    SCOPED_TRACE(testing::Message() << c.x << " at P=" << c.p);
    EXPECT_EQ(Real(c.x, c.p), c.text);
  }
}

// One number across every precision 0..11: where the rounding moves the
// exponent and where fixed notation starts to carry all the digits.
TEST_F(Formatting, PiAndASmallNumberAtEveryPrecision) {
  // The index is the precision, so the exponent form for 0 comes first. The precision is not
  // simply a count of significant digits: 6 gives seven of them for pi, 3.141593, but six for the
  // small number, 0.00123457.
  const char* pi[] = {"3.1415926536E+0", "3",           "3.14",         "3.142",
                      "3.1416",          "3.14159",     "3.141593",     "3.1415927",
                      "3.14159265",      "3.141592654", "3.1415926536", "3.1415926536"};
  const char* small[] = {"1.2345678901E-3", "0.0012",        "0.0012",        "0.00123",
                         "0.001235",        "0.0012346",     "0.00123457",    "0.001234568",
                         "0.0012345679",    "0.00123456789", "0.00123456789", "0.0012345678901"};
  for (int p = 0; p <= 11; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Real(3.14159265358979, p), pi[p]);
    EXPECT_EQ(Real(0.0012345678901, p), small[p]);
  }
}

TEST_F(Formatting, ZeroAtEveryPrecision) {
  EXPECT_EQ(Real(0, 0), "0E+0");
  for (int p = 1; p <= 11; ++p)
    EXPECT_EQ(Real(0, p), "0") << p;
}

TEST_F(Formatting, ComplexForms) {
  // A zero part is left out, and so is a factor of 1 before the imaginary sign. With both parts
  // present the sign of the imaginary part becomes the operator between blanks, and its magnitude
  // follows: 2 and -1 give "2 - \x8C".
  struct {
    double re, im;
    const char* text;
  } cases[] = {
      {0, 1, "\x8C"},
      {0, -1, "-\x8C"},
      {0, 2.5, "2.5\x8C"},
      {2, -1, "2 - \x8C"},
      {2, 1, "2 + \x8C"},
      {-3, 0.5, "-3 + 0.5\x8C"},
      {1, -2.5, "1 - 2.5\x8C"},
      {0, 1.0000001, "\x8C"},  // rounds to 1 at P=6
      {5, 0, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OutputString(ComplexValue(ToReal6(c.re), ToReal6(c.im))), c.text);
  }
}

TEST_F(Formatting, IntegerKinds) {
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::HexInteger, 0)), "$0");
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::HexInteger, 255)), "$FF");
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::HexInteger, 4294967295u)), "$FFFFFFFF");
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::BinInteger, 0)), "#0");
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::BinInteger, 5)), "#101");
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::BinInteger, 65535)), "#" + std::string(16, '1'));
  // Binary notation ends at sixteen digits. 65535 still fits, and 65536 is written in hexadecimal
  // although its kind is BinInteger.
  EXPECT_EQ(OutputString(IntegerValue(ValueKind::BinInteger, 65536)), "$10000");
}

TEST_F(Formatting, WordsStringsAndMarkers) {
  EXPECT_EQ(OutputString(TrueValue), "TRUE");
  EXPECT_EQ(OutputString(FalseValue), "FALSE");
  Value odd = BooleanValue(true);
  odd.re = ToReal6(3);
  EXPECT_EQ(OutputString(odd), "TRUE") << "any non-zero re is TRUE";
  EXPECT_EQ(OutputString(UndefinedValue), "UNDEFINED");
  long blocks = HeapBlocks();
  Value s = NewStringValue(std::string(60, 'x') + "tail");
  // The string has 64 characters and only the first 50 are shown, so nothing of the tail appears.
  EXPECT_EQ(OutputString(s), std::string(50, 'x'));
  ReleaseValue(s);
  EXPECT_EQ(HeapBlocks(), blocks);
  Value marker;
  marker.kind = ValueKind::WhileFalse;
  EXPECT_EQ(OutputString(marker), "WhileFalse");
  marker.kind = ValueKind::Function;
  EXPECT_EQ(OutputString(marker), "Function");
  EXPECT_TRUE(ErrorText.empty());
}

TEST_F(Formatting, KindTwentyIsEmptyAndHigherKindsAreABug) {
  Value v;
  // The casts reach the two sides of the limit between accepted and illegal kinds. Both give an
  // empty text, so ErrorText is what tells them apart.
  v.kind = static_cast<ValueKind>(20);
  EXPECT_EQ(OutputString(v), "");
  EXPECT_TRUE(ErrorText.empty());
  v.kind = static_cast<ValueKind>(21);
  EXPECT_EQ(OutputString(v), "");
  EXPECT_EQ(ErrorText, "BUG--illegal value sent to OutputString");
}

TEST_F(Formatting, BigNumbersShowTheirThreeParts) {
  // This fixture does not watch the heap, so the test compares the block count itself, after
  // releasing both numbers by hand.
  long blocks = HeapBlocks();
  Value third = FloatToBigNumber(RealValue(-0.375));  // -3/8
  // OutputString writes the three parts even when one adds nothing: the zero imaginary part stays
  // as +0\x8C, and a missing denominator is shown as 1. The formula writer shortens the same kind
  // of value to -3/8.
  EXPECT_EQ(OutputString(third), "(-3+0\x8C)/8");
  Value big = FloatToBigNumber(RealValue(1099511627776.0));  // 2^40, no denominator
  EXPECT_EQ(OutputString(big), "(1099511627776+0\x8C)/1");
  ReleaseBigNumber(third);
  ReleaseBigNumber(big);
  EXPECT_EQ(HeapBlocks(), blocks);
}

TEST_F(Formatting, PrecisionAboveElevenReadsAsEleven) {
  // The result is the same as the last entry of the pi table, the one for precision 11.
  EXPECT_EQ(Real(3.14159265358979, 40), "3.1415926536");
}

}  // namespace
