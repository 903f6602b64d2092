// BigNumber: the exact big-number module. Owns the digits of every
// BigNumber value: a BigPart's `digits` points at one GMP integer (mpz_t)
// taken through platform/Heap, `length` is its count of limbs (64-bit digit
// units) and `positive` its sign; a part of length 0 has no digits.
//
// A BigNumber is (a + b*i) / c. Every result made here is normalised: a, b
// and c share no common factor, c is positive and a denominator of 1 is the
// empty part, so equal numbers have equal parts.
//
// Limits: a part holds at most MaxBigLimbs limbs (the 16-bit length); a
// result beyond it sets "Big number is too large". Before a large product,
// power step or factorial the expected size is checked against FreeHeap():
// "Not enough memory for this big number". Both leave UNDEFINED.
// Operands are inputs only; each result owns new digits.
#pragma once

#include <gmp.h>

#include <string>
#include <string_view>

#include "value/ValueRecord.h"

constexpr long MaxBigLimbs = 32767;  // the largest `length` of a BigPart

void InitBigNumberModule();

// CopyBigNumber and ReleaseBigNumber, what a BigNumber owns, are in value/ValueRecord.
// The value of a part of length 1 (its one digit unit); 0 for other parts.
unsigned long BigPartDigitValue(const BigPart& p);
// The float form of a BigNumber: re and im as Real6 (clamped to the format).
void BigNumberToReals(const Value& v, Real6& re, Real6& im);
// FIX: the BigNumber of a float kind (exact: a Real6 is a dyadic fraction).
Value FloatToBigNumber(const Value& v);
// FLOAT: a Real (no imaginary part) or a Complex; UNDEFINED when a part is
// beyond the 1E37 guard of the arithmetic.
Value BigNumberToFloat(const Value& v);

// True for a BigNumber whose b and c are empty.
bool IsBigInteger(const Value& v);
// Brings v (a BigNumber) to lowest terms with a positive denominator.
void NormalizeBigNumber(Value& v);

// Exact arithmetic. Each operand is a BigNumber or a float value (taken
// exactly; the arithmetic passes whole ones only); the
// result is a new normalised BigNumber, or UNDEFINED (division by zero, an
// operand of another kind, a size limit with its error set).
Value BigAddValues(const Value& a, const Value& b);
Value BigSubtractValues(const Value& a, const Value& b);
Value BigMultiplyValues(const Value& a, const Value& b);
Value BigDivideValues(const Value& a, const Value& b);
// x ^ k of a big number without imaginary part, k whole (any sign); the
// same number as repeated squaring, computed by GMP's own power. UNDEFINED
// for 0 ^ k with k < 0.
Value BigPowerValue(const Value& x, long k);
// The quotient of the a parts of two big integers, truncated toward zero;
// UNDEFINED when the divisor is zero.
Value BigIntDivide(const Value& a, const Value& b);
// INT of a BigNumber: real and imaginary parts each truncated toward zero.
Value BigIntPart(const Value& v);

// The comparison of two BigNumbers for op (OP_LT, OP_GT, OP_LE, OP_GE, OP_EQ,
// OP_NE); the ordering operators look at the real parts only (the caller
// refuses operands with imaginary parts).
bool CompareBigNumbers(const Value& a, const Value& b, int op);

// n! of a non-negative big integer n of one limb at most.
Value BigFactorial(const Value& n);
// BINOM(n, k) of whole numbers or big integers with 0 <= k <= n.
Value BigBinomial(const Value& n, const Value& k);

// The literal "&digits": `digits` are the decimal digits after "&". On
// success `out` is a new BigNumber; otherwise the error is set ("Only
// digits may follow &" or a size message) and `out` is UNDEFINED.
bool ParseBigLiteral(std::string_view digits, Value& out);

// The decimal digits of a part's magnitude ("0" for the empty part); the
// sign is the caller's (the part's `positive`). A large part's digits are
// made piece by piece: ESC between pieces stops the making ("Computing
// interrupted--press any key to continue" pending, Interrupted set, the
// text "0"), and once the making has lasted BigDisplayNotice.delayMilliseconds
// the notice "Preparing Big Number for Display" shows until it ends.
std::string BigPartText(const BigPart& p);
// The notice's box, opened and closed by the layer that draws boxes, which
// fills the routines at start-up (ConnectModules); null shows nothing.
struct BigDisplayNoticeRoutines {
  void (*open)() = nullptr;
  void (*close)() = nullptr;
  int delayMilliseconds = 150;  // how long the making runs before the notice shows
};
extern BigDisplayNoticeRoutines BigDisplayNotice;
// A whole BigNumber as formula text: "-12", "1/3", "(1+2\x8C)/3", "-5\x8C"
// (the character 140 is the imaginary unit of code page 437).
std::string BigNumberText(const Value& v);

// For the matrix module's exact engine: a BigNumber without imaginary part,
// or a float value of a real kind, as a GMP rational (q initialised by the
// caller); false, q untouched, for other values.
bool LoadBigRational(const Value& v, mpq_t q);
// The normalised BigNumber of q, or UNDEFINED with the error set when a part
// is too large.
Value StoreBigRational(const mpq_t q);
