// Arithmetic: the arithmetic operators of the formula language on scalar
// values: + - * / \ DIV MOD ^ ROOT, unary minus, ABS, INT, FRAC and the square.
//
// Every result stays inside the guard band of IntegerGuard (1E37): a part
// beyond it makes the result UNDEFINED instead of overflowing. HexInteger and
// BinInteger are unsigned 32-bit integers that wrap modulo 2^32. A BigNumber
// meets the big-number module whenever the result can stay exact.
//
// Operands are inputs only (never freed, except by the releasing variants);
// a BigNumber result owns new digits, which its receiver releases.
// Errors: only INT and FRAC set the pending error ("Value is too large to take
// integer or fraction part"); everything else undefined gives UNDEFINED
// quietly. With an error pending every routine gives UNDEFINED.
#pragma once

#include "value/ValueRecord.h"

constexpr double IntegerModulus = 4294967296.0;  // 2^32: the wrap of the integer kinds

Value AddValues(const Value& a, const Value& b);
// The rules of +, -, * and / for two Real operands alone (the first rule of
// each routine), for callers that know both are Real.
Value RealSum(Real6 a, Real6 b);         // a + b
Value RealDifference(Real6 a, Real6 b);  // a - b
Value RealProduct(Real6 a, Real6 b);
Value RealQuotient(Real6 a, Real6 b);
Value RealIntDiv(Real6 a, Real6 b);  // DIV, both Real
Value RealMod(Real6 a, Real6 b);     // MOD, both Real
// The same rules on bare numbers: the Real result in r, or false where the
// result is UNDEFINED. The sum, the product and the quotient are inline
// (below): they are the inner steps of the plain paths' loops.
inline bool RealSumOf(Real6 a, Real6 b, Real6& r);
inline bool RealProductOf(Real6 a, Real6 b, Real6& r);
inline bool RealQuotientOf(Real6 a, Real6 b, Real6& r);
bool RealIntDivOf(Real6 a, Real6 b, Real6& r);
bool RealModOf(Real6 a, Real6 b, Real6& r);
Value SubtractValues(const Value& a, const Value& b);
Value MultiplyValues(const Value& a, const Value& b);
// a / b; the left division a \ b is DivideValues(b, a). Integer kinds do not
// survive it. Division by zero is UNDEFINED.
Value DivideValues(const Value& a, const Value& b);
// a DIV b, truncating toward zero; whole numbers or big integers.
Value IntDivValues(const Value& a, const Value& b);
// a MOD b = a - (a DIV b) * b: the sign of a.
Value ModValues(const Value& a, const Value& b);
// a ^ b for a numeric a and a whole b, by squaring: exact for integer kinds,
// big and complex numbers. PowerValues and RootValues, which need EXP and
// LN for the other exponents, are in value/Functions.
Value PowerBySquaring(const Value& a, const Value& b);
// PowerBySquaring of a Real a and a whole Real e (IsWholeReal) on the bare
// numbers, to the bit; false where it gives UNDEFINED.
bool RealWholePowerOf(Real6 a, Real6 e, Real6& r);
Value NegateValue(const Value& a);
Value AbsValue(const Value& a);
// AbsValue followed by the normalisation of a BigNumber result.
Value AbsNormalized(const Value& a);
// Truncation toward zero, same kind. Sets the error beyond 32-bit range.
Value IntPartValue(const Value& a);
Value FracPartValue(const Value& a);
Value SquareValue(const Value& a);

// Releasing variants: the plain operation, then the named operand's big
// digits are released (when it is a BigNumber) and it is left UNDEFINED.
Value AddReleasingFirst(Value& a, const Value& b);
Value SubtractReleasingFirst(Value& a, const Value& b);
Value SubtractReleasingSecond(const Value& a, Value& b);
Value MultiplyReleasingFirst(Value& a, const Value& b);
Value DivideReleasingFirst(Value& a, const Value& b);
Value DivideReleasingSecond(const Value& a, Value& b);
Value SquareReleasing(Value& a);

// ---- the bare-number rules of +, * and /, inline

constexpr int ProductExponentLimit = 123;  // 2^123 is about 1.06E37, just past the guard
constexpr int QuotientExponentLimit = 122;

inline bool BeyondGuard(Real6 x) { return AbsReal(x) > Real6Limit; }

inline bool RealSumOf(Real6 a, Real6 b, Real6& r) {
  r = a + b;
  return !BeyondGuard(r);
}

inline bool RealProductOf(Real6 a, Real6 b, Real6& r) {
  if (BinaryExponent(a) + BinaryExponent(b) > ProductExponentLimit - 1)
    return false;
  r = a * b;
  return !BeyondGuard(r);
}

inline bool RealQuotientOf(Real6 a, Real6 b, Real6& r) {
  if (IsZeroReal(b))
    return false;
  if (BinaryExponent(a) - BinaryExponent(b) > QuotientExponentLimit)
    return false;
  r = a / b;
  return !BeyondGuard(r);
}
