// Arithmetic: the scalar operators. Each binary operator runs the common
// prologue (pending error, kinds, the hand-off of exact big-number work),
// then the float rules on re/im with the 1E37 guard and the binary-exponent
// tests that keep the number library from overflowing.
#include "value/Arithmetic.h"

#include <cstdint>

#include "platform/PendingError.h"
#include "value/BigNumber.h"

constexpr double SignedLimit = 2147483648.0;  // 2^31: integer kinds above it read as negative

static bool BothReal(const Value& a, const Value& b) {
  return a.kind == ValueKind::Real && b.kind == ValueKind::Real;
}

// The kind of an integer result: HexInteger if either operand is one, else BinInteger.
static ValueKind IntegerResultKind(const Value& a, const Value& b) {
  if (a.kind == ValueKind::HexInteger || b.kind == ValueKind::HexInteger)
    return ValueKind::HexInteger;
  return ValueKind::BinInteger;
}

static bool IntegerRule(const Value& a, const Value& b) {
  return (IsIntegerKind(a.kind) || IsIntegerKind(b.kind)) && IsWhole(a) && IsWhole(b);
}

// A whole value as a signed 32-bit integer (the integer kinds above 2^31 - 1 wrap).
static int64_t SignedReading(const Value& v) {
  double x = v.re.x;
  if (x >= SignedLimit)
    x -= IntegerModulus;
  return static_cast<int64_t>(x);
}

static Value IntegerResult(ValueKind kind, double n) {
  Value r;
  r.kind = kind;
  r.re = ToReal6(n);
  return r;
}

// The result of the complex rules: a Complex, or a Real when neither operand
// is Complex (a non-whole real mixed with an integer kind: $10 + 2.5 is 18.5).
static Value MixedResult(const Value& a, const Value& b, Real6 re, Real6 im) {
  if (BeyondGuard(re) || BeyondGuard(im))
    return UndefinedValue;
  if (a.kind != ValueKind::Complex && b.kind != ValueKind::Complex)
    return RealValue(re);
  return ComplexValue(re, im);
}

// The float form of an operand for the float rules: a BigNumber becomes a
// Real or Complex (UNDEFINED beyond the guard); other kinds stay.
static Value FloatForm(const Value& v) {
  return v.kind == ValueKind::BigNumber ? BigNumberToFloat(v) : v;
}

// Whether the exact big-number module takes this pair: a BigNumber on
// either side and each operand a BigNumber or whole.
static bool BigRule(const Value& a, const Value& b) {
  bool aBig = a.kind == ValueKind::BigNumber, bBig = b.kind == ValueKind::BigNumber;
  return (aBig || bBig) && (aBig || IsWhole(a)) && (bBig || IsWhole(b));
}

static bool NumericPair(const Value& a, const Value& b) {
  return !ErrorPending() && IsNumericKind(a.kind) && IsNumericKind(b.kind);
}

// ---- addition and subtraction ----

static Value RealOrUndefined(bool defined, Real6 r) {
  return defined ? RealValue(r) : UndefinedValue;
}

Value RealSum(Real6 a, Real6 b) {
  Real6 r;
  return RealOrUndefined(RealSumOf(a, b, r), r);
}

Value RealDifference(Real6 a, Real6 b) { return RealSum(a, Negate(b)); }

static Value FloatAddOrSubtract(const Value& a, const Value& b, bool subtract) {
  Real6 bre = subtract ? Negate(b.re) : b.re, bim = subtract ? Negate(b.im) : b.im;
  if (BothReal(a, b))
    return RealSum(a.re, bre);
  if (IntegerRule(a, b)) {
    // Exact: both are below 2^32 in magnitude. A negative whole real mixed
    // with a large integer can need two turns of the modulus.
    double re = a.re.x + bre.x;
    while (re < 0)
      re += IntegerModulus;
    while (re >= IntegerModulus)
      re -= IntegerModulus;
    return IntegerResult(IntegerResultKind(a, b), re);
  }
  return MixedResult(a, b, a.re + bre, a.im + bim);
}

Value AddValues(const Value& a, const Value& b) {
  if (!NumericPair(a, b))
    return UndefinedValue;
  if (a.kind != ValueKind::BigNumber && b.kind != ValueKind::BigNumber)
    return FloatAddOrSubtract(a, b, false);  // the common case, without copies
  if (BigRule(a, b))
    return BigAddValues(a, b);
  Value x = FloatForm(a), y = FloatForm(b);
  if (!NumericPair(x, y))
    return UndefinedValue;
  return FloatAddOrSubtract(x, y, false);
}

Value SubtractValues(const Value& a, const Value& b) {
  if (!NumericPair(a, b))
    return UndefinedValue;
  if (a.kind != ValueKind::BigNumber && b.kind != ValueKind::BigNumber)
    return FloatAddOrSubtract(a, b, true);  // the common case, without copies
  if (BigRule(a, b))
    return BigSubtractValues(a, b);
  Value x = FloatForm(a), y = FloatForm(b);
  if (!NumericPair(x, y))
    return UndefinedValue;
  return FloatAddOrSubtract(x, y, true);
}

// ---- multiplication ----

static bool ProductFits(Real6 x, Real6 y, int limit) {
  return BinaryExponent(x) + BinaryExponent(y) <= limit;
}

Value RealProduct(Real6 a, Real6 b) {
  Real6 r;
  return RealOrUndefined(RealProductOf(a, b, r), r);
}

static Value FloatMultiply(const Value& a, const Value& b) {
  if (BothReal(a, b))
    return RealProduct(a.re, b.re);
  if (IntegerRule(a, b)) {
    uint32_t x = static_cast<uint32_t>(SignedReading(a)),
             y = static_cast<uint32_t>(SignedReading(b));
    return IntegerResult(IntegerResultKind(a, b), static_cast<double>(x * y));
  }
  if (!ProductFits(a.re, b.re, ProductExponentLimit) ||
      !ProductFits(a.im, b.im, ProductExponentLimit) ||
      !ProductFits(a.re, b.im, ProductExponentLimit) ||
      !ProductFits(a.im, b.re, ProductExponentLimit))
    return UndefinedValue;
  return MixedResult(a, b, a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re);
}

Value MultiplyValues(const Value& a, const Value& b) {
  if (!NumericPair(a, b))
    return UndefinedValue;
  if (a.kind != ValueKind::BigNumber && b.kind != ValueKind::BigNumber)
    return FloatMultiply(a, b);  // the common case, without copies
  if (BigRule(a, b))
    return BigMultiplyValues(a, b);
  Value x = FloatForm(a), y = FloatForm(b);
  if (!NumericPair(x, y))
    return UndefinedValue;
  return FloatMultiply(x, y);
}

Value SquareValue(const Value& a) { return MultiplyValues(a, a); }

// ---- division ----

// e(x) + e(y) - e(n) below the product limit: x * y / n cannot overflow.
static bool ScaledFits(Real6 x, Real6 y, Real6 n) {
  return BinaryExponent(x) + BinaryExponent(y) - BinaryExponent(n) < ProductExponentLimit;
}

Value RealQuotient(Real6 a, Real6 b) {
  Real6 r;
  return RealOrUndefined(RealQuotientOf(a, b, r), r);
}

static Value FloatDivide(const Value& a, const Value& b) {
  if (a.kind != ValueKind::Complex && b.kind != ValueKind::Complex)
    return RealQuotient(a.re, b.re);
  Real6 p = a.re, q = a.im, c = b.re, d = b.im;
  Real6 s = AbsReal(c) + AbsReal(d);
  if (IsZeroReal(s))
    return UndefinedValue;
  Real6 c1 = c / s, d1 = d / s;
  Real6 n = s * (c1 * c1 + d1 * d1);
  if (!ScaledFits(p, c1, n) || !ScaledFits(q, d1, n) || !ScaledFits(p, d1, n) ||
      !ScaledFits(q, c1, n))
    return UndefinedValue;
  Real6 re = (p * c1 + q * d1) / n, im = (q * c1 - p * d1) / n;
  if (!(AbsReal(re) < Real6Limit) || !(AbsReal(im) < Real6Limit))
    return UndefinedValue;
  return ComplexValue(re, im);
}

Value DivideValues(const Value& a, const Value& b) {
  if (!NumericPair(a, b))
    return UndefinedValue;
  if (a.kind != ValueKind::BigNumber && b.kind != ValueKind::BigNumber)
    return FloatDivide(a, b);  // the common case, without copies
  if (BigRule(a, b))
    return BigDivideValues(a, b);
  Value x = FloatForm(a), y = FloatForm(b);
  if (!NumericPair(x, y))
    return UndefinedValue;
  return FloatDivide(x, y);
}

// ---- DIV and MOD ----

// DIV with a big operand: both must be big integers or whole.
static Value BigIntDivValues(const Value& a, const Value& b) {
  bool aOk = IsBigInteger(a) || (a.kind != ValueKind::BigNumber && IsWhole(a));
  bool bOk = IsBigInteger(b) || (b.kind != ValueKind::BigNumber && IsWhole(b));
  if (!aOk || !bOk)
    return UndefinedValue;
  Value x = a.kind == ValueKind::BigNumber ? a : FloatToBigNumber(a);
  Value y = b.kind == ValueKind::BigNumber ? b : FloatToBigNumber(b);
  Value r = BigIntDivide(x, y);
  if (a.kind != ValueKind::BigNumber)
    ReleaseBigNumber(x);
  if (b.kind != ValueKind::BigNumber)
    ReleaseBigNumber(y);
  return r;
}

// A Real that IsWholeReal takes for whole: an integer from -2^31 to 2^31 - 1.
static bool WholeInt32(Real6 x, int64_t& n) {
  if (!(x.x >= -2147483648.0 && x.x <= 2147483647.0))
    return false;
  n = static_cast<int64_t>(x.x);
  return static_cast<double>(n) == x.x;
}

// DIV and MOD of two such integers (the divisor not zero) in integer
// arithmetic. It gives what the steps below give: the quotient rounded to
// 40 bits is off by less than 1/|b| when |a| <= 2^31, so it truncates to the
// exact quotient, and the product and the difference of MOD are exact; a
// zero result is +0 both ways.
static bool SmallIntDivMod(Real6 a, Real6 b, int64_t& quotient, int64_t& rest) {
  int64_t x = 0, y = 0;
  if (!WholeInt32(a, x) || !WholeInt32(b, y) || y == 0)
    return false;
  quotient = x / y;
  rest = x % y;
  return true;
}

// DIV of two Reals: the steps below, where a is of no integer kind and
// the quotient is a Real or UNDEFINED.
bool RealIntDivOf(Real6 a, Real6 b, Real6& r) {
  int64_t whole = 0, rest = 0;
  if (SmallIntDivMod(a, b, whole, rest)) {
    r = Real6{static_cast<double>(whole)};
    return true;
  }
  Real6 q;
  if (!IsWholeReal(a) || !IsWholeReal(b) || !RealQuotientOf(a, b, q))
    return false;
  bool negative = q.x < 0;
  r = TruncReal(AbsReal(q));
  if (!negative)
    return true;
  r = Negate(r);
  return !(r.x < -SignedLimit);
}

Value RealIntDiv(Real6 a, Real6 b) {
  Real6 r;
  return RealOrUndefined(RealIntDivOf(a, b, r), r);
}

// MOD of two Reals: a - (a DIV b) * b, UNDEFINED where the quotient is.
bool RealModOf(Real6 a, Real6 b, Real6& r) {
  int64_t whole = 0, rest = 0;
  if (SmallIntDivMod(a, b, whole, rest)) {
    r = Real6{static_cast<double>(rest)};
    return true;
  }
  Real6 q, product;
  return RealIntDivOf(a, b, q) && RealProductOf(q, b, product) && RealSumOf(a, Negate(product), r);
}

Value RealMod(Real6 a, Real6 b) {
  Real6 r;
  return RealOrUndefined(RealModOf(a, b, r), r);
}

Value IntDivValues(const Value& a, const Value& b) {
  if (!NumericPair(a, b))
    return UndefinedValue;
  if (BothReal(a, b))
    return RealIntDiv(a.re, b.re);
  if (a.kind == ValueKind::BigNumber || b.kind == ValueKind::BigNumber)
    return BigIntDivValues(a, b);
  if (!IsWhole(a) || !IsWhole(b))
    return UndefinedValue;
  Value q = DivideValues(a, b);
  if (q.kind == ValueKind::Undefined)
    return UndefinedValue;
  bool negative = q.re.x < 0;
  // Truncation toward zero of |q|, which is at most 2^32: no range error here,
  // so -2147483648 DIV -1 gives 2147483648 rather than an INT message.
  Value r = RealValue(TruncReal(AbsReal(q.re)));
  if (IsIntegerKind(a.kind))
    r.kind = a.kind;
  if (!negative)
    return r;
  r.re = Negate(r.re);
  if (r.re.x < -SignedLimit)
    return UndefinedValue;
  if (r.re.x < 0)
    r.kind = ValueKind::Real;
  return r;
}

Value ModValues(const Value& a, const Value& b) {
  if (BothReal(a, b) && !ErrorPending())
    return RealMod(a.re, b.re);
  Value q = IntDivValues(a, b);
  Value product = MultiplyReleasingFirst(q, b);
  return SubtractReleasingSecond(a, product);
}

// ---- powers and roots ----

// a ^ k for a whole exponent, by squaring, on exact values where a is exact.
Value PowerBySquaring(const Value& a, const Value& b) {
  // A real big base: the module's power gives the same exact number at once.
  if (a.kind == ValueKind::BigNumber && a.b.length == 0)
    return BigPowerValue(a, static_cast<long>(b.re.x));
  Value base = DuplicateValue(a);
  double e = b.re.x;
  if (e == -SignedLimit) {  // |e| would not fit: halve it and square once
    e /= 2;
    base = SquareReleasing(base);
  }
  double k = e < 0 ? -e : e;
  if (e < 0)
    base = DivideReleasingSecond(OneValue, base);
  Value r = OneValue;
  while (k > 0 && !ErrorPending()) {
    if (static_cast<uint64_t>(k) % 2 == 1) {
      r = MultiplyReleasingFirst(r, base);
      k -= 1;
    } else {
      base = SquareReleasing(base);
      k /= 2;
    }
  }
  ReleaseValue(base);
  if (ErrorPending())
    ReleaseValue(r), r = UndefinedValue;
  return r;
}

// PowerBySquaring's steps on a Real base and a whole Real exponent, on the
// bare numbers: the same products and quotient in the same order, so the same
// rounding at each; false where one of them is UNDEFINED (which the steps
// after it would keep).
bool RealWholePowerOf(Real6 a, Real6 e, Real6& r) {
  double k = e.x;
  Real6 base = a;
  if (k == -SignedLimit) {
    k /= 2;
    if (!RealProductOf(base, base, base))
      return false;
  }
  if (k < 0) {
    k = -k;
    if (!RealQuotientOf(Real6{1.0}, base, base))
      return false;
  }
  auto n = static_cast<uint64_t>(k);
  Real6 result{1.0};
  while (n > 0) {
    if (n % 2 == 1) {
      if (!RealProductOf(result, base, result))
        return false;
      n -= 1;
    } else {
      if (!RealProductOf(base, base, base))
        return false;
      n /= 2;
    }
  }
  r = result;
  return true;
}

// ---- unary operators ----

Value NegateValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (a.kind == ValueKind::BigNumber) {
    Value r = DuplicateValue(a);
    if (r.a.length != 0)
      r.a.positive = !r.a.positive;
    if (r.b.length != 0)
      r.b.positive = !r.b.positive;
    return r;
  }
  if (IsIntegerKind(a.kind))
    return IntegerResult(a.kind, IsZeroReal(a.re) ? 0.0 : IntegerModulus - a.re.x);
  Value r = a;
  r.re = Negate(a.re);
  r.im = Negate(a.im);
  return r;
}

static Value ComplexMagnitude(const Value& a) {
  Real6 s = AbsReal(a.re) + AbsReal(a.im);
  if (IsZeroReal(s))
    return ZeroValue;
  Real6 x = a.re / s, y = a.im / s;
  return RealValue(s * SqrtReal(x * x + y * y));
}

Value AbsValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (a.kind == ValueKind::BigNumber && a.b.length == 0) {
    Value r = DuplicateValue(a);
    r.a.positive = 1;
    return r;
  }
  Value v = FloatForm(a);
  switch (v.kind) {
  case ValueKind::Real:
    return RealValue(AbsReal(v.re));
  case ValueKind::Complex:
    return ComplexMagnitude(v);
  case ValueKind::HexInteger:
  case ValueKind::BinInteger:
    return v;
  default:
    return UndefinedValue;
  }
}

Value AbsNormalized(const Value& a) {
  Value r = AbsValue(a);
  NormalizeBigNumber(r);
  return r;
}

// A part of INT: outside the 32-bit range it cannot be truncated by the library.
static bool IntPartInRange(Real6 x) { return x.x < SignedLimit && x.x > -SignedLimit - 1; }

static Real6 TruncatePart(Real6 x) {
  if (x.x <= -SignedLimit)
    return ToReal6(-SignedLimit);
  return TruncReal(x);
}

Value IntPartValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (a.kind == ValueKind::BigNumber)
    return BigIntPart(a);
  if (IsIntegerKind(a.kind))
    return a;
  if (!IntPartInRange(a.re) || !IntPartInRange(a.im)) {
    SetError("Value is too large to take integer or fraction part");
    return UndefinedValue;
  }
  Value r = a;
  r.re = TruncatePart(a.re);
  r.im = TruncatePart(a.im);
  return r;
}

Value FracPartValue(const Value& a) {
  Value whole = IntPartValue(a);
  return SubtractReleasingSecond(a, whole);
}

// ---- releasing variants ----

static Value Released(Value result, Value& operand) {
  if (operand.kind == ValueKind::BigNumber)
    ReleaseValue(operand);
  return result;
}

Value AddReleasingFirst(Value& a, const Value& b) { return Released(AddValues(a, b), a); }
Value SubtractReleasingFirst(Value& a, const Value& b) { return Released(SubtractValues(a, b), a); }
Value SubtractReleasingSecond(const Value& a, Value& b) {
  return Released(SubtractValues(a, b), b);
}
Value MultiplyReleasingFirst(Value& a, const Value& b) { return Released(MultiplyValues(a, b), a); }
Value DivideReleasingFirst(Value& a, const Value& b) { return Released(DivideValues(a, b), a); }
Value DivideReleasingSecond(const Value& a, Value& b) { return Released(DivideValues(a, b), b); }
Value SquareReleasing(Value& a) { return Released(SquareValue(a), a); }
