// Functions: the elementary and special functions of the formula language on
// scalar values: square root, the six trigonometric functions and their
// inverses, ATAN2, EXP, LN, LOG10, the hyperbolic functions and their
// inverses, LNGAMMA, the factorial and BINOM.
//
// Real and complex arguments alike; real arguments honour the angle mode
// (NumberSettings.degreeMode of value/Settings), complex ones are always in radians. A
// BigNumber operand is first turned into its float form, except by the
// factorial and BINOM, which hand big integers to the big-number module.
//
// Owns LnTen and FactorialTable (made once, before main, read-only after).
// Operands are inputs only; a BigNumber result (factorial, BINOM) owns new
// digits, which its receiver releases.
// Errors: none of these routines sets the pending error. A domain error, an
// argument beyond the limits below, a pole or an overflow gives UNDEFINED,
// and so does every routine while an error is pending.
#pragma once

#include "value/ValueRecord.h"

constexpr double TrigLimit = 1e9;        // largest |argument| of the circular functions
constexpr double ExpLimit = 85.195;      // e^85.195 is just under the 1E37 guard
constexpr double SnapTolerance = 1e-10;  // an angle this close to pi/2 gives a pure imaginary
constexpr double LnSeriesLimit = 1e-5;   // LN sums its series while |x - 1| is at most this
constexpr int FactorialTableSize = 33;   // 0! to 32!
constexpr int BinomLimit = 1000;         // BINOM refuses a larger k (before its symmetry step)

extern const Value LnTen;                               // ln 10, a Real
extern const Real6 FactorialTable[FactorialTableSize];  // n! for n = 0 .. 32

// Helpers on pairs of Real6 numbers.
// The modulus r and the angle theta in (-pi, pi] of x + y*i; x = y = 0 gives (0, pi/2).
void Polar(Real6 x, Real6 y, Real6& r, Real6& theta);
// r*cos(theta) + r*sin(theta)*i; within SnapTolerance of pi/2 exactly (0, r).
void FromPolar(Real6 r, Real6 theta, Real6& re, Real6& im);
// e^x, or 0 when x <= -ExpLimit. The callers keep x at or below ExpLimit.
// (The library's own ExpReal has no lower cut; this name keeps the two apart.)
Real6 GuardedExpReal(Real6 x);

// a ^ b: by squaring for a whole b (exact for integer kinds, big and complex
// numbers), else EXP(LN(a) * b).
Value PowerValues(const Value& a, const Value& b);
// The real n-th root of a real-kind x (n whole > 0): odd roots of negatives
// are negative, even ones UNDEFINED.
Value RootValues(const Value& x, const Value& n);

// Square root of any numeric kind; the negative reals and complex numbers
// through Polar, so SQRT(-4) is exactly 2i.
Value SqrtValue(const Value& a);

// The circular functions. Real arguments up to TrigLimit in magnitude, in
// the angle mode; complex ones in radians with |im| up to ExpLimit. A zero
// denominator (TAN at 90 degrees, COT at 0) gives UNDEFINED.
Value SinValue(const Value& a);
Value CosValue(const Value& a);
Value TanValue(const Value& a);
Value CotValue(const Value& a);
Value SecValue(const Value& a);
Value CscValue(const Value& a);

// The inverses. A real result is in the angle mode; a complex one (an
// argument beyond [-1, 1] for ASIN and ACOS, or any complex argument) in radians.
Value AsinValue(const Value& a);
Value AcosValue(const Value& a);
Value AtanValue(const Value& a);
// The angle, in radians in both modes, of the point with abscissa x and
// ordinate y: real numbers, not both zero.
Value Atan2Value(const Value& x, const Value& y);

// EXP up to ExpLimit (and |im| up to TrigLimit); LN of every non-zero
// number (principal value, LN(-1) = pi*i); LOG10 of positive reals only.
Value ExpValue(const Value& a);
Value LnValue(const Value& a);
Value Log10Value(const Value& a);

// The hyperbolic functions and their inverses; they go complex where their
// parts do.
Value SinhValue(const Value& a);
Value CoshValue(const Value& a);
Value TanhValue(const Value& a);
Value AsinhValue(const Value& a);
Value AcoshValue(const Value& a);
Value AtanhValue(const Value& a);

// ln of the gamma function by the six-term Lanczos approximation, reflected
// for re z < 1; complex arguments too. The poles (0, -1, -2, ...) give UNDEFINED.
Value LnGammaValue(const Value& a);
// n! of a whole n >= 0: the table up to 32, EXP(LNGAMMA(n + 1)) above; a
// non-negative big integer of one digit unit goes to the big-number module.
Value FactorialValue(const Value& n);
// The binomial coefficient of whole numbers with 0 <= k <= n and k <= BinomLimit;
// big numbers go to the big-number module.
Value BinomValue(const Value& n, const Value& k);
