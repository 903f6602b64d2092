// Functions: the elementary functions, composed from the number library's
// square root, sine, cosine, arc tangent, logarithm and exponential and from
// the value arithmetic.
//
// Complex arguments follow the textbook compositions (ATAN through LN,
// ASIN through ATAN, the hyperbolic functions through EXP and LN). Real
// arguments take forms of the same formulas that do not cancel digits
// away, so that a real result keeps its eleven digits near the edges of
// each domain: COS(1E9) through CosReal rather than SIN(pi/2 - 1E9), 1 - x^2
// as (1 - x)(1 + x), ln(1 + u) by the log1p identity, the degree sine
// reduced exactly in degrees before the conversion to radians.
#include "value/Functions.h"

#include <numbers>

#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Settings.h"

// ---- constants ----

constexpr long double LongPi = std::numbers::pi_v<long double>;

static const Real6 PiReal = ToReal6(LongPi);
static const Real6 HalfPiReal = ToReal6(LongPi / 2);
static const Real6 LnTwoReal = ToReal6(std::numbers::ln2_v<long double>);
static const Real6 DegreesToRadians = ToReal6(LongPi / 180);
static const Real6 RadiansToDegrees = ToReal6(180 / LongPi);
static const Real6 TrigLimitReal = ToReal6(TrigLimit);
static const Real6 ExpLimitReal = ToReal6(ExpLimit);
static const Real6 SnapToleranceReal = ToReal6(SnapTolerance);
static const Real6 LnSeriesLimitReal = ToReal6(LnSeriesLimit);

// Beyond this |x| the 1 under the root of ASINH and ACOSH no longer counts
// and x^2 might leave the guard band: ln(2|x|) is the result to the last digit.
static const Real6 LargeHyperbolicArgument = ToReal6(1e7L);
// From here on TANH(x) rounds to +-1: 2e^-40 is below half a unit of a Real6.
static const Real6 TanhSaturation = ToReal6(20);
// Real6 integers are exact up to 2^40; BINOM rounds its result below this.
static const Real6 ExactIntegerLimit = ToReal6(1099511627776.0L);

static Real6 R6(long double x) { return ToReal6(x); }

// 10 is exact, so ln 10 is the library's correctly rounded logarithm.
const Value LnTen = [] {
  Value v;
  v.kind = ValueKind::Real;
  v.re = LnReal(R6(10));
  return v;
}();

// n! as a long double product: exact up to 25!, then within a unit of the
// 64-bit format, so the one rounding to 40 bits lands on the nearest Real6.
static Real6 Factorial(int n) {
  long double f = 1;
  for (int i = 2; i <= n; ++i)
    f *= i;
  return R6(f);
}

const Real6 FactorialTable[FactorialTableSize] = {
    Factorial(0),  Factorial(1),  Factorial(2),  Factorial(3),  Factorial(4),  Factorial(5),
    Factorial(6),  Factorial(7),  Factorial(8),  Factorial(9),  Factorial(10), Factorial(11),
    Factorial(12), Factorial(13), Factorial(14), Factorial(15), Factorial(16), Factorial(17),
    Factorial(18), Factorial(19), Factorial(20), Factorial(21), Factorial(22), Factorial(23),
    Factorial(24), Factorial(25), Factorial(26), Factorial(27), Factorial(28), Factorial(29),
    Factorial(30), Factorial(31), Factorial(32)};

// The six coefficients of the Lanczos series for ln gamma, in order, with
// its scale sqrt(2 pi) and its shift.
constexpr double LanczosCoefficients[] = {76.18009173,  -86.50532033,  24.01409822,
                                          -1.231739516, 0.00120858003, -0.00000536382};
constexpr double LanczosScale = 2.50662827465;
constexpr double LanczosShift = 5.5;

// ---- small makers ----

static Value MakeReal(Real6 x) {
  Value v;
  v.kind = ValueKind::Real;
  v.re = x;
  return v;
}

static Value MakeComplex(Real6 re, Real6 im) {
  Value v;
  v.kind = ValueKind::Complex;
  v.re = re;
  v.im = im;
  return v;
}

static Value RealConstant(long double x) { return MakeReal(R6(x)); }

static bool IsUndefined(const Value& v) { return v.kind == ValueKind::Undefined; }

// The float form of an operand: a BigNumber through the big-number module,
// an integer kind as the Real of the same number (so that the arithmetic
// below never wraps modulo 2^32). False for any other kind, or with an
// error pending.
static bool FloatOperand(const Value& a, Value& x) {
  if (ErrorPending())
    return false;
  x = a.kind == ValueKind::BigNumber ? BigNumberToFloat(a) : a;
  if (!IsFloatKind(x.kind))
    return false;
  if (IsIntegerKind(x.kind))
    x = MakeReal(x.re);
  return true;
}

// A Real argument, as opposed to a Complex one (even with im = 0).
static bool IsRealArgument(const Value& x) { return x.kind == ValueKind::Real; }

// ---- real helpers ----

// ln x for x > 0; within LnSeriesLimit of 1 from the series
// ln(1 - t) = -(t + t^2/2 + t^3/3 + ...), t = 1 - x (exact there), summed
// until a term no longer changes the sum.
static Real6 LnPositive(Real6 x) {
  Real6 t = R6(1) - x;
  if (AbsReal(t) > LnSeriesLimitReal)
    return LnReal(x);
  Real6 sum, power = t;
  for (int k = 1; ErrorText.empty(); ++k) {
    Real6 next = sum - power / R6(k);
    if (next == sum)
      break;
    sum = next;
    power = power * t;
  }
  return sum;
}

// ln(1 + u) for u > -1 without the rounding of 1 + u: with w = 1 + u
// rounded, ln(w) * u / (w - 1) is right to a few units (w - 1 is exact).
static Real6 Log1p(Real6 u) {
  Real6 w = R6(1) + u;
  if (w == R6(1))
    return u;
  return LnPositive(w) * (u / (w - R6(1)));
}

// Sums x + x^3/3! + x^5/5! + ... until a term no longer counts (|x| < 1).
static Real6 SinhSeries(Real6 x) {
  Real6 sum = x, term = x, square = x * x;
  for (int k = 2; ErrorText.empty(); k += 2) {
    term = term * square / R6(k * (k + 1));
    Real6 next = sum + term;
    if (next == sum)
      break;
    sum = next;
  }
  return sum;
}

// sinh and cosh of |x| <= ExpLimit: (e^x -+ e^-x) / 2, sinh by its series near 0.
static Real6 SinhReal(Real6 x) {
  if (AbsReal(x) < R6(1))
    return SinhSeries(x);
  Real6 e = ExpReal(AbsReal(x));
  Real6 s = (e - R6(1) / e) / R6(2);
  return x < Real6{} ? Negate(s) : s;
}

static Real6 CoshReal(Real6 x) {
  Real6 e = ExpReal(AbsReal(x));
  return (e + R6(1) / e) / R6(2);
}

// sin of x degrees. x is brought into [-90, 90] by steps that are exact in
// Real6 (whole turns, then the half turn reflected), so SIN(180) is 0 and
// SIN(30) is 0.5; only the last multiplication by pi/180 rounds.
static Real6 SinDegrees(Real6 x) {
  Real6 r = x - TruncReal(x / R6(360)) * R6(360);
  if (r > R6(180))
    r = r - R6(360);
  if (r < R6(-180))
    r = r + R6(360);
  if (r > R6(90))
    r = R6(180) - r;
  if (r < R6(-90))
    r = R6(-180) - r;
  Real6 m = AbsReal(r);
  if (m == R6(0) || m == R6(30) || m == R6(90)) {
    Real6 exact = m == R6(90) ? R6(1) : m == R6(30) ? R6(0.5) : R6(0);
    return r < Real6{} ? Negate(exact) : exact;
  }
  return SinReal(r * DegreesToRadians);
}

// sin(pi x) for a real x, reduced exactly to [-1/2, 1/2] first: near a
// whole x the rounding of pi x would cost the digits that matter.
static Real6 SinPiReal(Real6 x) {
  Real6 r = x - RoundReal(x / R6(2)) * R6(2);  // in [-1, 1]
  if (r > R6(0.5))
    r = R6(1) - r;
  if (r < R6(-0.5))
    r = R6(-1) - r;
  return SinReal(r * PiReal);
}

// An angle in radians as the angle mode shows it.
static Real6 AngleOut(Real6 radians) {
  return NumberSettings.degreeMode ? radians * RadiansToDegrees : radians;
}

// A right angle in the angle mode: pi/2 or 90.
static Real6 RightAngle() { return NumberSettings.degreeMode ? R6(90) : HalfPiReal; }

// ---- Polar and FromPolar ----

void Polar(Real6 x, Real6 y, Real6& r, Real6& theta) {
  if (IsZeroReal(x)) {
    r = AbsReal(y);
    theta = y < Real6{} ? Negate(HalfPiReal) : HalfPiReal;
    return;
  }
  Real6 s = AbsReal(x) + AbsReal(y);
  Real6 p = x / s, q = y / s;
  r = s * SqrtReal(p * p + q * q);
  theta = ArcTanReal(y / x);
  if (x < Real6{})
    theta = theta <= Real6{} ? theta + PiReal : theta - PiReal;
}

void FromPolar(Real6 r, Real6 theta, Real6& re, Real6& im) {
  if (AbsReal(theta - HalfPiReal) < SnapToleranceReal) {
    re = Real6{};
    im = r;
    return;
  }
  re = r * CosReal(theta);
  im = r * SinReal(theta);
}

Real6 GuardedExpReal(Real6 x) { return x <= Negate(ExpLimitReal) ? Real6{} : ExpReal(x); }

// ---- square root ----

Value SqrtValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && x.re >= Real6{})
    return MakeReal(SqrtReal(x.re));
  Real6 r, theta, re, im;
  Polar(x.re, x.im, r, theta);
  FromPolar(SqrtReal(r), theta / R6(2), re, im);
  return MakeComplex(re, im);
}

// ---- circular functions ----

// sin z, with a real z in degrees when `degrees` is set; complex z in radians:
// sin re * cosh im + cos re * sinh im * i.
static Value SineOf(const Value& x, bool degrees) {
  if (AbsReal(x.re) > TrigLimitReal)
    return UndefinedValue;
  if (IsRealArgument(x))
    return MakeReal(degrees ? SinDegrees(x.re) : SinReal(x.re));
  if (AbsReal(x.im) > ExpLimitReal)
    return UndefinedValue;
  return MakeComplex(SinReal(x.re) * CoshReal(x.im), CosReal(x.re) * SinhReal(x.im));
}

Value SinValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  return SineOf(x, NumberSettings.degreeMode);
}

// cos a = sin(90 - a) in degrees (the subtraction is exact where it
// matters); cos in radians straight from the library, which keeps COS(1E9)
// and COS near pi/2 right; complex cos z = sin(pi/2 - z).
Value CosValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (!IsRealArgument(x))
    return SineOf(SubtractValues(HalfPiValue, x), false);
  if (AbsReal(x.re) > TrigLimitReal)
    return UndefinedValue;
  return MakeReal(NumberSettings.degreeMode ? SinDegrees(R6(90) - x.re) : CosReal(x.re));
}

static Value Quotient(const Value& p, const Value& q) {
  if (IsUndefined(p) || IsUndefined(q))
    return UndefinedValue;
  return DivideValues(p, q);
}

Value TanValue(const Value& a) { return Quotient(SinValue(a), CosValue(a)); }
Value CotValue(const Value& a) { return Quotient(CosValue(a), SinValue(a)); }
Value SecValue(const Value& a) { return Quotient(OneValue, CosValue(a)); }
Value CscValue(const Value& a) { return Quotient(OneValue, SinValue(a)); }

// ---- inverse circular functions ----

// atan z = (ln(1 + w) - ln(1 - w)) / 2i with w = z*i.
static Value ComplexArcTan(const Value& z) {
  Value w = MultiplyValues(z, ImaginaryUnitValue);
  Value p = LnValue(AddValues(OneValue, w));
  Value q = LnValue(SubtractValues(OneValue, w));
  if (IsUndefined(p) || IsUndefined(q))
    return UndefinedValue;
  return DivideValues(SubtractValues(p, q), AddValues(ImaginaryUnitValue, ImaginaryUnitValue));
}

Value AtanValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x))
    return MakeReal(AngleOut(ArcTanReal(x.re)));
  return ComplexArcTan(x);
}

// x = +-1, as a real or as a complex number with im = 0.
static bool IsUnitReal(const Value& x, Real6 unit) { return x.re == unit && IsZeroReal(x.im); }

Value AsinValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsUnitReal(x, R6(1)))
    return MakeReal(RightAngle());
  if (IsUnitReal(x, R6(-1)))
    return MakeReal(Negate(RightAngle()));
  bool real = IsRealArgument(x);
  if (real && AbsReal(x.re) < R6(1)) {
    Real6 root = SqrtReal((R6(1) - x.re) * (R6(1) + x.re));
    return MakeReal(AngleOut(ArcTanReal(x.re / root)));
  }
  if (real)
    x.re = Negate(x.re);  // |x| > 1: the sign turns before the complex formula
  Value root = SqrtValue(SubtractValues(OneValue, SquareValue(x)));
  return ComplexArcTan(Quotient(x, root));
}

// Real |x| <= 1: 2 atan(sqrt((1 - x) / (1 + x))), which stays exact near
// both ends; otherwise pi/2 - ASIN(x), complex and so in radians.
Value AcosValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && AbsReal(x.re) <= R6(1)) {
    if (x.re == R6(-1))
      return MakeReal(AngleOut(PiReal));
    Real6 half = ArcTanReal(SqrtReal((R6(1) - x.re) / (R6(1) + x.re)));
    return MakeReal(AngleOut(half * R6(2)));
  }
  if (IsUnitReal(x, R6(1)))
    return ZeroValue;
  if (IsUnitReal(x, R6(-1)))
    return MakeReal(AngleOut(PiReal));
  Value s = AsinValue(x);
  if (IsUndefined(s))
    return UndefinedValue;
  return SubtractValues(HalfPiValue, s);
}

// A real number: a real kind, or a complex one with im = 0.
static bool RealOperand(const Value& a, Value& x) { return FloatOperand(a, x) && IsZeroReal(x.im); }

Value Atan2Value(const Value& x, const Value& y) {
  Value p, q;
  if (!RealOperand(x, p) || !RealOperand(y, q))
    return UndefinedValue;
  if (IsZeroReal(p.re) && IsZeroReal(q.re))
    return UndefinedValue;
  Real6 r, theta;
  Polar(p.re, q.re, r, theta);
  return MakeReal(theta);
}

// ---- powers and roots (a non-whole power is EXP(LN(a) * b)) ----

// A BigNumber as a Real or Complex (UNDEFINED beyond the guard); other kinds stay.
static Value BigAsFloat(const Value& v) {
  return v.kind == ValueKind::BigNumber ? BigNumberToFloat(v) : v;
}

static bool IsFloatZero(const Value& v) {
  return IsFloatKind(v.kind) && IsZeroReal(v.re) && IsZeroReal(v.im);
}

Value PowerValues(const Value& a, const Value& b) {
  if (ErrorPending())
    return UndefinedValue;
  if (IsZero(a) && IsZero(b))
    return UndefinedValue;
  if (a.kind == ValueKind::Real && b.kind == ValueKind::Real && IsWholeReal(b.re)) {
    Real6 r;  // the commonest case, i^2, without the values' copies
    return RealWholePowerOf(a.re, b.re, r) ? RealValue(r) : UndefinedValue;
  }
  if (IsWhole(b) && IsNumericKind(a.kind))
    return PowerBySquaring(a, b);
  if (!IsNumericKind(a.kind) || !IsNumericKind(b.kind))
    return UndefinedValue;
  // Big operands go to their float form first, so that &0 ^ 2.5 is 0 too.
  Value x = BigAsFloat(a), y = BigAsFloat(b);
  if (ErrorPending() || !IsNumericKind(x.kind) || !IsNumericKind(y.kind))
    return UndefinedValue;
  if (IsFloatZero(x) && y.re.x > 0 && IsZeroReal(y.im))
    return ZeroValue;
  return ExpValue(MultiplyValues(LnValue(x), y));
}

Value RootValues(const Value& x, const Value& n) {
  if (ErrorPending())
    return UndefinedValue;
  Value v = BigAsFloat(x);
  if (!IsWhole(n) || n.re.x <= 0 || !IsRealKind(v.kind))
    return UndefinedValue;
  int64_t k = static_cast<int64_t>(n.re.x);
  Value inverse = DivideValues(OneValue, n);
  if (v.re.x >= 0)
    return PowerValues(v, inverse);
  if (k % 2 == 0)
    return UndefinedValue;
  return NegateValue(PowerValues(NegateValue(v), inverse));
}

// ---- exponential and logarithms ----

Value ExpValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x) || x.re > ExpLimitReal)
    return UndefinedValue;
  if (IsRealArgument(x))
    return MakeReal(GuardedExpReal(x.re));
  if (AbsReal(x.im) > TrigLimitReal)
    return UndefinedValue;
  Real6 re, im;
  FromPolar(GuardedExpReal(x.re), x.im, re, im);
  return MakeComplex(re, im);
}

Value LnValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && x.re > Real6{})
    return MakeReal(LnPositive(x.re));
  Real6 r, theta;
  Polar(x.re, x.im, r, theta);
  if (IsZeroReal(r))
    return UndefinedValue;
  return MakeComplex(LnPositive(r), theta);
}

Value Log10Value(const Value& a) {
  Value x;
  if (!FloatOperand(a, x) || !IsRealArgument(x) || x.re <= Real6{})
    return UndefinedValue;
  return DivideValues(LnValue(x), LnTen);
}

// ---- hyperbolic functions ----

// (e^z + sign * e^-z) / 2 through the value arithmetic: the complex forms.
static Value HalfExpSum(const Value& z, const Value& sign) {
  Value p = ExpValue(z), q = ExpValue(NegateValue(z));
  if (IsUndefined(p) || IsUndefined(q))
    return UndefinedValue;
  return DivideValues(AddValues(p, MultiplyValues(sign, q)), TwoValue);
}

Value SinhValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (!IsRealArgument(x))
    return HalfExpSum(x, MinusOneValue);
  if (AbsReal(x.re) > ExpLimitReal)
    return UndefinedValue;
  return MakeReal(SinhReal(x.re));
}

Value CoshValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (!IsRealArgument(x))
    return HalfExpSum(x, OneValue);
  if (AbsReal(x.re) > ExpLimitReal)
    return UndefinedValue;
  return MakeReal(CoshReal(x.re));
}

// A real TANH past TanhSaturation is +-1 even where e^x itself would leave
// the guard band (TANH(100) is 1, not UNDEFINED).
Value TanhValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && AbsReal(x.re) >= TanhSaturation)
    return MakeReal(x.re < Real6{} ? R6(-1) : R6(1));
  if (IsRealArgument(x))
    return MakeReal(SinhReal(x.re) / CoshReal(x.re));
  return Quotient(SinhValue(x), CoshValue(x));
}

// ln(z + sqrt(z^2 + sign)): the complex forms of ASINH (sign 1) and ACOSH (-1).
static Value LnOfRootSum(const Value& z, const Value& sign) {
  Value root = SqrtValue(AddValues(SquareValue(z), sign));
  if (IsUndefined(root))
    return UndefinedValue;
  return LnValue(AddValues(z, root));
}

// Real asinh |x| = ln(1 + |x| + x^2 / (1 + sqrt(1 + x^2))), and ln 2|x| far out.
static Real6 AsinhReal(Real6 x) {
  Real6 m = AbsReal(x), result;
  if (m > LargeHyperbolicArgument)
    result = LnTwoReal + LnReal(m);
  else
    result = Log1p(m + m * m / (R6(1) + SqrtReal(R6(1) + m * m)));
  return x < Real6{} ? Negate(result) : result;
}

// Real acosh x for x >= 1: with t = x - 1 (exact near 1),
// ln(1 + t + sqrt(t (t + 2))), and ln 2x far out.
static Real6 AcoshReal(Real6 x) {
  if (x > LargeHyperbolicArgument)
    return LnTwoReal + LnReal(x);
  Real6 t = x - R6(1);
  return Log1p(t + SqrtReal(t * (t + R6(2))));
}

Value AsinhValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x))
    return MakeReal(AsinhReal(x.re));
  return LnOfRootSum(x, OneValue);
}

// For a real x <= -1, ln(x + sqrt(x^2 - 1)) is ln of a negative number:
// -acosh|x| + pi*i, computed that way so that large |x| keeps its digits.
Value AcoshValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && x.re >= R6(1))
    return MakeReal(AcoshReal(x.re));
  if (IsRealArgument(x) && x.re <= R6(-1))
    return MakeComplex(Negate(AcoshReal(AbsReal(x.re))), PiReal);
  return LnOfRootSum(x, MinusOneValue);
}

// Real |x| < 1: ln(1 + 2x / (1 - x)) / 2; otherwise (ln(1 + x) - ln(1 - x)) / 2.
Value AtanhValue(const Value& a) {
  Value x;
  if (!FloatOperand(a, x))
    return UndefinedValue;
  if (IsRealArgument(x) && AbsReal(x.re) < R6(1))
    return MakeReal(Log1p(R6(2) * x.re / (R6(1) - x.re)) / R6(2));
  Value p = LnValue(AddValues(OneValue, x));
  Value q = LnValue(SubtractValues(OneValue, x));
  if (IsUndefined(p) || IsUndefined(q))
    return UndefinedValue;
  return DivideValues(SubtractValues(p, q), TwoValue);
}

// ---- gamma, factorial, binomial ----

// ln gamma(w) for re w >= 1 by the Lanczos series: x = w - 1, t = x + 5.5,
// (x + 0.5) ln t - t + ln(sqrt(2 pi) * (1 + sum c_j / (x + j))).
static Value LanczosLnGamma(const Value& w) {
  Value x = SubtractValues(w, OneValue);
  Value t = AddValues(x, RealConstant(LanczosShift));
  Value g = SubtractValues(MultiplyValues(AddValues(x, HalfValue), LnValue(t)), t);
  Value s = OneValue;
  for (int j = 0; j < 6 && ErrorText.empty(); ++j) {
    Value denominator = AddValues(x, RealConstant(j + 1));
    s = AddValues(s, DivideValues(RealConstant(LanczosCoefficients[j]), denominator));
  }
  return AddValues(g, LnValue(MultiplyValues(RealConstant(LanczosScale), s)));
}

// A non-positive whole real: a pole of gamma. sin(pi k) in Real6 is not
// quite 0 there, so the reflection would give a large finite number.
static bool IsGammaPole(const Value& z) {
  return IsZeroReal(z.im) && z.re <= Real6{} && TruncReal(z.re) == z.re;
}

Value LnGammaValue(const Value& a) {
  Value z;
  if (!FloatOperand(a, z) || IsGammaPole(z))
    return UndefinedValue;
  bool inUnit = z.re > Real6{} && z.re < R6(1);  // 0 < re z < 1
  if (z.re >= R6(1))
    return LanczosLnGamma(z);
  Value w = SubtractValues(inUnit ? TwoValue : OneValue, z);
  Value g = LanczosLnGamma(w);
  Value oneLess = SubtractValues(OneValue, z);
  // sin(pi (1 - z)) is sin(pi z); for a real z it is taken in that form,
  // where LNGAMMA(1E-8) keeps its digits.
  Value sine = IsRealArgument(z) ? MakeReal(SinPiReal(z.re))
                                 : SineOf(MultiplyValues(PiValue, oneLess), false);
  Value lnSine = LnValue(sine);
  if (IsUndefined(g) || IsUndefined(lnSine))
    return UndefinedValue;
  Value d = AddValues(g, lnSine);
  Value q = LnValue(PiValue);
  if (inUnit)
    q = AddValues(q, LnValue(oneLess));
  return SubtractValues(q, d);
}

Value FactorialValue(const Value& n) {
  if (ErrorPending())
    return UndefinedValue;
  if (n.kind == ValueKind::BigNumber) {
    return BigFactorial(n);  // it refuses all but non-negative one-unit big integers
  }
  if (!IsWhole(n) || n.re < Real6{})
    return UndefinedValue;  // the negative whole numbers are poles
  if (n.re < R6(FactorialTableSize))
    return MakeReal(FactorialTable[static_cast<int>(n.re.x)]);
  return ExpValue(LnGammaValue(MakeReal(n.re + R6(1))));
}

// r := C(n, k) for whole 0 <= k <= n - k, one factor a step: r * (n - k + i) / i
// is a whole number at every step, so the result is exact while it fits in
// 40 bits; a step whose product would leave the guard band divides first.
static Value BinomialProduct(Real6 n, Real6 k) {
  Value r = OneValue;
  Real6 base = n - k;
  for (Real6 i = R6(1); i <= k && ErrorText.empty() && !IsUndefined(r); i = i + R6(1)) {
    Value factor = MakeReal(base + i), step = MakeReal(i);
    Value product = MultiplyValues(r, factor);
    r = IsUndefined(product) ? MultiplyValues(DivideValues(r, step), factor)
                             : DivideValues(product, step);
  }
  if (!IsUndefined(r) && r.re < ExactIntegerLimit)
    r.re = RoundReal(r.re);
  return r;
}

Value BinomValue(const Value& n, const Value& k) {
  if (ErrorPending())
    return UndefinedValue;
  if (n.kind == ValueKind::BigNumber || k.kind == ValueKind::BigNumber)
    return BigBinomial(n, k);
  if (!IsWhole(n) || !IsWhole(k))
    return UndefinedValue;
  Real6 top = n.re, count = k.re;
  if (count < Real6{} || count > R6(BinomLimit) || count > top)
    return UndefinedValue;
  if (top - count < count)
    count = top - count;
  return BinomialProduct(top, count);
}
