// The elementary functions: accuracy against reference values made with
// mpmath (FunctionsReference.inc), both angle modes, complex branch cuts,
// exact special values, the UNDEFINED cases and the pending-error rule.
#include "value/Functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/Settings.h"

namespace {

// One row of RealCases. The mode in `degrees` has to be set before the call, and `value` is long
// double so that the reference is not first rounded to the width of the result.
struct RealCase {
  const char* name;
  bool degrees;
  double x;
  long double value;
};

// One row of ComplexCases. The table also holds real arguments whose results are complex; for
// those realKind is true and Arg ignores `im`.
struct ComplexCase {
  const char* name;
  double re, im;
  bool realKind;  // the argument is a Real (not a Complex with im = 0)
  long double valueRe, valueIm;
};

// Shared by Atan2Cases and BinomCases, with a and b passed in that order. The long double can hold
// binomials far beyond what a Real result can, which the test then expects as UNDEFINED.
struct PairCase {
  double a, b;
  long double value;
};

#include "value/FunctionsReference.inc"

using Function = Value (*)(const Value&);

struct NamedFunction {
  const char* name;
  Function f;
};

// The names must match the reference rows exactly, since Lookup compares them with strcmp. A new
// function in the reference data needs a row here. ATAN2 and BINOM take two arguments, so they do
// not fit the Function type and are called directly.
constexpr NamedFunction Functions[] = {
    {"SQRT", SqrtValue},   {"SIN", SinValue},         {"COS", CosValue},
    {"TAN", TanValue},     {"COT", CotValue},         {"SEC", SecValue},
    {"CSC", CscValue},     {"ASIN", AsinValue},       {"ACOS", AcosValue},
    {"ATAN", AtanValue},   {"EXP", ExpValue},         {"LN", LnValue},
    {"LOG10", Log10Value}, {"SINH", SinhValue},       {"COSH", CoshValue},
    {"TANH", TanhValue},   {"ASINH", AsinhValue},     {"ACOSH", AcoshValue},
    {"ATANH", AtanhValue}, {"LNGAMMA", LnGammaValue}, {"FACT", FactorialValue},
};

Function Lookup(const char* name) {
  for (const NamedFunction& f : Functions)
    if (std::strcmp(f.name, name) == 0)
      return f.f;
  // ADD_FAILURE does not stop the test, so the caller still needs something it can call; the
  // returned SqrtValue only serves as that.
  ADD_FAILURE() << "no function " << name;
  return SqrtValue;
}

// One argument gives a Real. `im` counts only when realKind is false: Arg(0, 1, false) is i, but
// Arg(0, 1) would be the Real 0.
Value Arg(double re, double im = 0, bool realKind = true) {
  return realKind ? RealValue(ToReal6(re)) : ComplexValue(ToReal6(re), ToReal6(im));
}

// One unit of the 11th significant digit of `value`.
long double EleventhDigit(long double value) {
  // For 123.456 the logarithm is about 2.09, its floor 2, and the result 10^-8: three digits
  // before the point and eight after it. For 0 the logarithm is minus infinity and the unit
  // collapses to 0, so a tolerance built on it would demand an exact match.
  return std::pow(10.0L, std::floor(std::log10(std::fabs(value))) - 10);
}

// Serves both as failure text and as a way to compare: two results with equal text agree in kind
// and in both parts to 14 significant digits. UNDEFINED is printed without its parts.
std::string Show(const Value& v) {
  char text[80];
  if (v.kind == ValueKind::Undefined)
    return "UNDEFINED";
  std::snprintf(text, sizeof text, "kind %d: %.14g %+.14gi", static_cast<int>(v.kind), v.re.x,
                v.im.x);
  return text;
}

class Functions : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    ResetSettings();
    // Counted last, after the error text and settings are reset, so that memory those steps take
    // or free does not show up as a difference in TearDown.
    blocks = HeapBlocks();
  }
  void TearDown() override {
    ErrorText.clear();
    // The mode is global and SetUp resets it only for this fixture; restoring it here keeps
    // degrees from reaching tests elsewhere.
    NumberSettings.degreeMode = false;
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
  }
  long blocks = 0;
};

// Every real result within one unit of the 11th digit of the correctly
// rounded value; an exact zero must come out as zero.
TEST_F(Functions, RealResultsHaveElevenDigits) {
  for (const RealCase& c : RealCases) {
    if (std::strcmp(c.name, "LNGAMMA") == 0)
      continue;  // the six-term series is good to about 10 digits: its own test
    SCOPED_TRACE(std::string(c.name) + (c.degrees ? " degrees " : " radians ") +
                 std::to_string(c.x));
    // The functions read the mode when they are called, so it has to be set for each row before
    // the call below.
    NumberSettings.degreeMode = c.degrees;
    Value r = Lookup(c.name)(Arg(c.x));
    ASSERT_EQ(r.kind, ValueKind::Real) << Show(r);
    if (c.value == 0)
      EXPECT_EQ(r.re.x, 0.0);
    else
      EXPECT_LE(std::fabs(r.re.x - c.value), EleventhDigit(c.value))
          << Show(r) << " expected " << static_cast<double>(c.value);
  }
}

// The Lanczos series with its six ten-digit coefficients is accurate to
// about 2E-10 in ln gamma, so the bound here is absolute plus relative.
TEST_F(Functions, LnGammaFollowsItsSeries) {
  for (const RealCase& c : RealCases) {
    if (std::strcmp(c.name, "LNGAMMA") != 0)
      continue;
    SCOPED_TRACE(c.x);
    Value r = LnGammaValue(Arg(c.x));
    ASSERT_EQ(r.kind, ValueKind::Real) << Show(r);
    // The absolute part carries the bound near x = 1 and x = 2, where ln gamma is zero and a
    // purely relative bound would vanish. At a value of 100 the two parts are equal and allow
    // 2E-9.
    EXPECT_LE(std::fabs(r.re.x - c.value), 1e-9L + 1e-11L * std::fabs(c.value)) << Show(r);
  }
}

// Complex results and the real arguments whose results are complex: each
// part within 1E-10 of the result's modulus of the principal value.
TEST_F(Functions, ComplexResultsArePrincipalValues) {
  for (const ComplexCase& c : ComplexCases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.re) + " " + std::to_string(c.im) +
                 (c.realKind ? " real" : " complex"));
    Value r = Lookup(c.name)(Arg(c.re, c.im, c.realKind));
    // Either float kind will do here, because both parts are compared below and a Real is expected
    // to have a zero imaginary part.
    ASSERT_TRUE(IsFloatKind(r.kind)) << Show(r);
    long double size = std::hypot(c.valueRe, c.valueIm);
    // Both parts are measured against the modulus, not against themselves: a tiny real part beside
    // an imaginary part of 1 may be off by 1E-10. LNGAMMA gets an absolute allowance as well for
    // its shorter series.
    long double bound = std::strcmp(c.name, "LNGAMMA") == 0 ? 1e-9L + 1e-10L * size : 1e-10L * size;
    long double imError = r.im.x - c.valueIm;
    if (std::strcmp(c.name, "LNGAMMA") == 0)  // a logarithm of gamma: any branch
      imError = std::remainder(imError, 2 * std::numbers::pi_v<long double>);
    EXPECT_LE(std::fabs(r.re.x - c.valueRe), bound) << Show(r);
    EXPECT_LE(std::fabs(imError), bound) << Show(r);
  }
}

TEST_F(Functions, Atan2IsTheAngleOfThePoint) {
  for (const PairCase& c : Atan2Cases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    for (bool degrees : {false, true}) {  // radians in both modes
      NumberSettings.degreeMode = degrees;
      // The first argument is the x coordinate and the second is y, the reverse of std::atan2:
      // ATAN2(0, 1) is pi/2.
      Value r = Atan2Value(Arg(c.a), Arg(c.b));
      ASSERT_EQ(r.kind, ValueKind::Real) << Show(r);
      EXPECT_LE(std::fabs(r.re.x - c.value), EleventhDigit(c.value)) << Show(r);
    }
  }
}

// Whole results below 2^40 are exact: BINOM(10, 3) is 120, not 119.99999999999.
TEST_F(Functions, BinomialCoefficients) {
  for (const PairCase& c : BinomCases) {
    SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
    Value r = BinomValue(Arg(c.a), Arg(c.b));
    // A coefficient this large must come back as UNDEFINED, not as a clipped or wrong number.
    if (c.value > 1e37L) {
      EXPECT_EQ(r.kind, ValueKind::Undefined) << Show(r);
      continue;
    }
    ASSERT_EQ(r.kind, ValueKind::Real) << Show(r);
    // The constant is 2^40. Below it the result must equal the whole number exactly; from there on
    // eleven digits are enough.
    if (c.value < 1099511627776.0L)
      EXPECT_EQ(r.re.x, static_cast<double>(c.value));
    else
      EXPECT_LE(std::fabs(r.re.x - c.value), EleventhDigit(c.value)) << Show(r);
  }
}

TEST_F(Functions, FactorialTableAndLnTenAreCorrectlyRounded) {
  // FactorialReference needs at least FactorialTableSize entries. The table and FactorialValue are
  // both compared exactly, so the function may not add rounding of its own to a tabulated value.
  for (int n = 0; n < FactorialTableSize; ++n) {
    EXPECT_EQ(FactorialTable[n].x, FactorialReference[n]) << n << "!";
    EXPECT_EQ(FactorialValue(Arg(n)).re.x, FactorialReference[n]) << n << "!";
  }
  EXPECT_EQ(LnTen.kind, ValueKind::Real);
  EXPECT_EQ(LnTen.re.x, LnTenReference);
}

// `result` is computed while the table is being initialised, not in the loop, so the mode and any
// other setting must be in place before the table is declared.
struct ExactCase {
  const char* what;
  Value result;
  double re, im;
  ValueKind kind;
};

// Values that must come out exactly, not just to eleven digits.
TEST_F(Functions, ExactValues) {
  // The module's own constants are used because the results are compared with ==; a pi of a
  // different precision would not match.
  const double pi = PiValue.re.x, halfPi = HalfPiValue.re.x;
  // The kind is part of the expectation: SQRT(-4) becomes Complex with a real part of exactly 0,
  // and SIN(0+0i) stays Complex though both parts are 0. A very negative exponent gives an exact
  // Real 0 instead of UNDEFINED.
  const ExactCase radians[] = {
      {"SQRT(-4)", SqrtValue(Arg(-4)), 0, 2, ValueKind::Complex},
      {"SQRT(16)", SqrtValue(Arg(16)), 4, 0, ValueKind::Real},
      {"LN(-1)", LnValue(Arg(-1)), 0, pi, ValueKind::Complex},
      {"LN(1)", LnValue(Arg(1)), 0, 0, ValueKind::Real},
      {"EXP(0)", ExpValue(Arg(0)), 1, 0, ValueKind::Real},
      {"EXP(-100)", ExpValue(Arg(-100)), 0, 0, ValueKind::Real},
      {"EXP(-85.195)", ExpValue(Arg(-85.195)), 0, 0, ValueKind::Real},
      {"ATAN2(-1, 0)", Atan2Value(Arg(-1), Arg(0)), pi, 0, ValueKind::Real},
      {"ATAN2(0, -1)", Atan2Value(Arg(0), Arg(-1)), -halfPi, 0, ValueKind::Real},
      {"ATAN2(0, 1)", Atan2Value(Arg(0), Arg(1)), halfPi, 0, ValueKind::Real},
      {"ASIN(1)", AsinValue(Arg(1)), halfPi, 0, ValueKind::Real},
      {"ASIN(-1)", AsinValue(Arg(-1)), -halfPi, 0, ValueKind::Real},
      {"ACOS(1)", AcosValue(Arg(1)), 0, 0, ValueKind::Real},
      {"ACOS(-1)", AcosValue(Arg(-1)), pi, 0, ValueKind::Real},
      {"TANH(100)", TanhValue(Arg(100)), 1, 0, ValueKind::Real},
      {"TANH(-1E30)", TanhValue(Arg(-1e30)), -1, 0, ValueKind::Real},
      {"5!", FactorialValue(Arg(5)), 120, 0, ValueKind::Real},
      {"0!", FactorialValue(Arg(0)), 1, 0, ValueKind::Real},
      {"$5!", FactorialValue(IntegerValue(ValueKind::HexInteger, 5)), 120, 0, ValueKind::Real},
      {"BINOM(5, 2)", BinomValue(Arg(5), Arg(2)), 10, 0, ValueKind::Real},
      {"BINOM(10, 3)", BinomValue(Arg(10), Arg(3)), 120, 0, ValueKind::Real},
      {"BINOM(9, 0)", BinomValue(Arg(9), Arg(0)), 1, 0, ValueKind::Real},
      {"LOG10(1000)", Log10Value(Arg(1000)), 3, 0, ValueKind::Real},
      {"LOG10(1)", Log10Value(Arg(1)), 0, 0, ValueKind::Real},
      {"SIN(0)", SinValue(Arg(0)), 0, 0, ValueKind::Real},
      {"SIN(0+0i)", SinValue(Arg(0, 0, false)), 0, 0, ValueKind::Complex},
  };
  for (const ExactCase& c : radians) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result.kind, c.kind) << Show(c.result);
    EXPECT_EQ(c.result.re.x, c.re) << Show(c.result);
    EXPECT_EQ(c.result.im.x, c.im) << Show(c.result);
  }
}

// In degree mode the exact angles stay exact: the reduction to [-90, 90]
// happens in degrees, so SIN(180) is 0 and not the sine of a rounded pi.
TEST_F(Functions, DegreeModeExactAngles) {
  // Has to come before the table, whose initialisers already call the functions.
  NumberSettings.degreeMode = true;
  // SIN(-210) goes to 150 and then to 30, hence 0.5. 1E9 - 100 is 2777777 full turns plus 180
  // degrees, hence 0. The last row shows that ATAN2 still answers in radians.
  const ExactCase degrees[] = {
      {"SIN(30)", SinValue(Arg(30)), 0.5, 0, ValueKind::Real},
      {"SIN(150)", SinValue(Arg(150)), 0.5, 0, ValueKind::Real},
      {"SIN(-210)", SinValue(Arg(-210)), 0.5, 0, ValueKind::Real},
      {"SIN(90)", SinValue(Arg(90)), 1, 0, ValueKind::Real},
      {"SIN(180)", SinValue(Arg(180)), 0, 0, ValueKind::Real},
      {"SIN(-360)", SinValue(Arg(-360)), 0, 0, ValueKind::Real},
      {"SIN(1E9 - 100)", SinValue(Arg(1e9 - 100)), 0, 0, ValueKind::Real},
      {"SIN(270)", SinValue(Arg(270)), -1, 0, ValueKind::Real},
      {"COS(90)", CosValue(Arg(90)), 0, 0, ValueKind::Real},
      {"COS(60)", CosValue(Arg(60)), 0.5, 0, ValueKind::Real},
      {"COS(180)", CosValue(Arg(180)), -1, 0, ValueKind::Real},
      {"TAN(45)", TanValue(Arg(45)), 1, 0, ValueKind::Real},
      {"ASIN(1)", AsinValue(Arg(1)), 90, 0, ValueKind::Real},
      {"ASIN(-1)", AsinValue(Arg(-1)), -90, 0, ValueKind::Real},
      {"ACOS(1)", AcosValue(Arg(1)), 0, 0, ValueKind::Real},
      {"ACOS(-1)", AcosValue(Arg(-1)), 180, 0, ValueKind::Real},
      {"ATAN2(-1, 0)", Atan2Value(Arg(-1), Arg(0)), PiValue.re.x, 0, ValueKind::Real},
  };
  for (const ExactCase& c : degrees) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result.kind, c.kind) << Show(c.result);
    EXPECT_EQ(c.result.re.x, c.re) << Show(c.result);
    EXPECT_EQ(c.result.im.x, c.im) << Show(c.result);
  }
}

// A complex argument is in radians whatever the mode, and so is a complex
// result of an inverse function: COS(z) and ACOS(2) are the same in both modes.
TEST_F(Functions, ComplexArgumentsIgnoreDegreeMode) {
  const Value z = Arg(1, 1, false);
  const Function each[] = {SinValue, CosValue, TanValue, AtanValue, AsinValue, AcosValue};
  for (Function f : each) {
    NumberSettings.degreeMode = false;
    Value radians = f(z);
    NumberSettings.degreeMode = true;
    EXPECT_EQ(Show(f(z)), Show(radians));
  }
  // 2 lies outside [-1, 1], so the result is complex although the argument is a Real, and it must
  // not be scaled to degrees.
  for (Function f : {AsinValue, AcosValue}) {
    NumberSettings.degreeMode = false;
    Value wide = f(Arg(2));
    NumberSettings.degreeMode = true;
    EXPECT_EQ(Show(f(Arg(2))), Show(wide));
  }
  // The counterpart: a real argument with a real result does follow the mode, so ATAN(1) is 45
  // here. The tolerance of 0 for SIN(90) asks for exactly 1.
  NumberSettings.degreeMode = true;
  EXPECT_NEAR(AtanValue(Arg(1)).re.x, 45, 1e-9);
  EXPECT_NEAR(SinValue(Arg(90, 0, true)).re.x, 1, 0);
  NumberSettings.degreeMode = false;
  EXPECT_NEAR(SinValue(Arg(90)).re.x, std::sin(90.0), 1e-11);
}

struct UndefinedCase {
  const char* what;
  Value result;
};

// Domain errors, poles, the limits and wrong kinds: UNDEFINED, quietly.
TEST_F(Functions, UndefinedCases) {
  // The string holds a digit to show that text is not converted to a number.
  Value text = NewStringValue("1");
  // Several rows sit just past a limit: 34! is about 2.95E38 and is refused, while 33! still
  // works, and BINOM(1000, 500) is about 2.7E299.
  const UndefinedCase cases[] = {
      {"SIN(1E10)", SinValue(Arg(1e10))},
      {"COS(-1.5E9)", CosValue(Arg(-1.5e9))},
      {"SIN(1+86i)", SinValue(Arg(1, 86, false))},
      {"SIN(2E9+1i)", SinValue(Arg(2e9, 1, false))},
      {"COS(1+86i)", CosValue(Arg(1, 86, false))},
      {"TAN(1E10)", TanValue(Arg(1e10))},
      {"COT(0)", CotValue(Arg(0))},
      {"CSC(0)", CscValue(Arg(0))},
      {"EXP(86)", ExpValue(Arg(86))},
      {"EXP(85.2)", ExpValue(Arg(85.2))},
      {"EXP(1+2E9i)", ExpValue(Arg(1, 2e9, false))},
      {"EXP(1-2E9i)", ExpValue(Arg(1, -2e9, false))},
      {"EXP(86+1i)", ExpValue(Arg(86, 1, false))},
      {"LN(0)", LnValue(Arg(0))},
      {"LN(0+0i)", LnValue(Arg(0, 0, false))},
      {"LOG10(-10)", Log10Value(Arg(-10))},
      {"LOG10(0)", Log10Value(Arg(0))},
      {"LOG10(1+1i)", Log10Value(Arg(1, 1, false))},
      {"ATAN2(0, 0)", Atan2Value(Arg(0), Arg(0))},
      {"ATAN2(1i, 1)", Atan2Value(Arg(0, 1, false), Arg(1))},
      {"ATAN(1i)", AtanValue(Arg(0, 1, false))},
      {"ATANH(1)", AtanhValue(Arg(1))},
      {"ATANH(-1)", AtanhValue(Arg(-1))},
      {"SINH(86)", SinhValue(Arg(86))},
      {"COSH(-86)", CoshValue(Arg(-86))},
      {"SINH(86+1i)", SinhValue(Arg(86, 1, false))},
      {"LNGAMMA(0)", LnGammaValue(Arg(0))},
      {"LNGAMMA(-3)", LnGammaValue(Arg(-3))},
      {"2.5!", FactorialValue(Arg(2.5))},
      {"-1!", FactorialValue(Arg(-1))},
      {"34!", FactorialValue(Arg(34))},
      {"(1+1i)!", FactorialValue(Arg(1, 1, false))},
      {"BINOM(5, 6)", BinomValue(Arg(5), Arg(6))},
      {"BINOM(5, -1)", BinomValue(Arg(5), Arg(-1))},
      {"BINOM(1500, 1200)", BinomValue(Arg(1500), Arg(1200))},
      {"BINOM(5.5, 2)", BinomValue(Arg(5.5), Arg(2))},
      {"BINOM(1000, 500)", BinomValue(Arg(1000), Arg(500))},
      {"SQRT(TRUE)", SqrtValue(TrueValue)},
      {"SIN(string)", SinValue(text)},
      {"LN(UNDEFINED)", LnValue(UndefinedValue)},
  };
  // The calls were made while the table was built, so the string is no longer needed. Releasing it
  // keeps the block count in TearDown even.
  ReleaseValue(text);
  for (const UndefinedCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result.kind, ValueKind::Undefined) << Show(c.result);
  }
  // Also guards the rows themselves: an error set by one of them would turn the later ones
  // UNDEFINED for the wrong reason.
  EXPECT_EQ(ErrorText, "") << "domain errors are quiet";
}

// With an error pending every routine gives UNDEFINED and the first
// message stays.
TEST_F(Functions, PendingErrorGivesUndefined) {
  // The arguments used below are valid ones, for instance BINOM(4, 2) = 6, so UNDEFINED can be due
  // only to this message.
  SetError("Value is too large to take integer or fraction part");
  const Function each[] = {SqrtValue, SinValue,  CosValue,   TanValue,     AsinValue,
                           AcosValue, AtanValue, ExpValue,   LnValue,      Log10Value,
                           SinhValue, TanhValue, AcoshValue, LnGammaValue, FactorialValue};
  for (Function f : each)
    EXPECT_EQ(f(TwoValue).kind, ValueKind::Undefined);
  EXPECT_EQ(Atan2Value(OneValue, OneValue).kind, ValueKind::Undefined);
  EXPECT_EQ(BinomValue(FourValue, TwoValue).kind, ValueKind::Undefined);
  EXPECT_EQ(ErrorText, "Value is too large to take integer or fraction part");
}

// The integer kinds are numbers, not wrapping integers, inside the
// functions: COS($100) in degrees is cos 256, not sin(90 - 256 mod 2^32).
TEST_F(Functions, IntegerKindsAreReadAsReals) {
  NumberSettings.degreeMode = true;
  Value hex = IntegerValue(ValueKind::HexInteger, 256);
  // Done in wrapping 32-bit arithmetic, 90 - 256 would be 4294967130 and not -166, and the angle
  // would be wrong.
  EXPECT_EQ(Show(CosValue(hex)), Show(CosValue(Arg(256))));
  EXPECT_EQ(Show(SqrtValue(IntegerValue(ValueKind::BinInteger, 9))), Show(Arg(3)));
  EXPECT_EQ(Show(BinomValue(IntegerValue(ValueKind::HexInteger, 6), Arg(2))), Show(Arg(15)));
  EXPECT_EQ(Show(FactorialValue(IntegerValue(ValueKind::HexInteger, 0xFFFFFFFFu))), "UNDEFINED");
}

// 33! goes through LNGAMMA, to the series' ten digits.
TEST_F(Functions, FactorialBeyondTheTable) {
  Value f = FactorialValue(Arg(33));
  ASSERT_EQ(f.kind, ValueKind::Real);
  // The exponential turns an absolute error in ln gamma into a relative one. Here ln(33!) is about
  // 85, where the series test allows roughly 2E-9, so a relative bound of 1E-8 leaves some room.
  EXPECT_NEAR(f.re.x / 8.68331761881188649551819e36, 1, 1e-8);
}

// The caller owns the result and has to release it with ReleaseBigNumber, or the block count in
// TearDown will differ.
Value Big(const char* digits) {
  Value v;
  EXPECT_TRUE(ParseBigLiteral(digits, v));
  return v;
}

// A BigNumber argument is taken in its float form; factorial and BINOM
// stay exact through the big-number module.
TEST_F(Functions, BigNumbers) {
  InitBigNumberModule();
  Value sixteen = Big("16"), five = Big("5"), two = Big("2"), large = Big("40");
  EXPECT_EQ(Show(SqrtValue(sixteen)), Show(Arg(4)));
  EXPECT_EQ(Show(LnValue(five)), Show(LnValue(Arg(5))));
  // 40! has 48 digits and is expected in full, whereas the Real form already gives up at 34!.
  Value f = FactorialValue(large);
  EXPECT_EQ(BigNumberText(f), "815915283247897734345611269596115894272000000000");
  Value b = BinomValue(five, two);
  EXPECT_EQ(BigNumberText(b), "10");
  // One BigNumber operand is enough to make the result exact: 50 * 49 / 2 = 1225.
  Value mixed = BinomValue(Arg(50), two);
  EXPECT_EQ(BigNumberText(mixed), "1225");
  EXPECT_EQ(BinomValue(two, five).kind, ValueKind::Undefined);
  // The list holds pointers so that the variables themselves are released, the computed results
  // included.
  for (Value* v : {&sixteen, &five, &two, &large, &f, &b, &mixed})
    ReleaseBigNumber(*v);
}

TEST_F(Functions, PolarAndFromPolar) {
  Real6 r, theta, re, im;
  Polar(ToReal6(-1), ToReal6(0), r, theta);
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(theta.x, PiValue.re.x);  // (-pi, pi]: the negative axis is +pi
  // Squaring 3E36 gives 9E72, far more than a Real can hold, so the modulus 5E36 has to be found
  // without forming the plain sum of squares in that type.
  Polar(ToReal6(3e36), ToReal6(-4e36), r, theta);
  EXPECT_NEAR(r.x / 5e36, 1, 1e-11);  // no overflow on the way
  Polar(ToReal6(0), ToReal6(-2), r, theta);
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(theta.x, -HalfPiValue.re.x);
  // The angle misses pi/2 by 5E-11, which would leave a real part of about -1.5E-10. The test
  // wants such a remnant turned into an exact 0.
  FromPolar(ToReal6(3), ToReal6(HalfPiValue.re.x + 5e-11), re, im);
  EXPECT_EQ(re.x, 0);
  EXPECT_EQ(im.x, 3);
  FromPolar(ToReal6(2), ToReal6(0), re, im);
  EXPECT_EQ(re.x, 2);
  EXPECT_EQ(im.x, 0);
}

}  // namespace
