// Real6: the calculator's number, with the range and the 40-bit significand
// of the 6-byte real, and the small number library built on it.
//
// Layout of the 6-byte form (what files and tests see):
//   byte 0     exponent, biased by Real6Bias; 0 means the number is zero
//   bytes 1-5  39-bit fraction, least significant byte first, with an implied
//              leading 1 bit above it; bit 7 of byte 5 is the sign (1 = negative)
// value = (-1)^sign * (1 + fraction / 2^39) * 2^(exponent - Real6Bias)
//
// In memory a Real6 holds a double that is always exactly representable in
// that layout: zero, or at most 40 significant bits with a binary exponent
// inside the format's range. Every operation rounds its exact (or long
// double) result to 40 bits, to nearest with ties to even; a result below the
// smallest magnitude becomes zero, one above the largest is clamped to the
// largest. Zero is never negative.
// Errors: none of these routines sets the pending error; the arithmetic of
// the value layer guards the 1E37 limit before it calls them.
#pragma once

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int Real6Bias = 129;         // exponent byte of 2^0
constexpr int Real6FractionBits = 39;  // stored fraction bits (plus the implied 1)
constexpr int Real6SignificandBits = 40;

struct Real6 {
  double x = 0;  // the number; always exact in the 6-byte layout (see above)
};

// Rounds d to the nearest Real6 (40 bits, ties to even; tiny to 0, huge clamped).
Real6 ToReal6(long double d);
inline double ToDouble(Real6 r) { return r.x; }

// The exact 6-byte layout. Unpack of exponent byte 0 gives zero whatever the rest holds.
void PackReal6(Real6 r, uint8_t bytes[6]);
Real6 UnpackReal6(const uint8_t bytes[6]);

// Binary exponent: the exponent byte minus Real6Bias, so -129 for zero
// (read off the double's exponent field: a Real6 is never subnormal as a double).
inline int BinaryExponent(Real6 r) {
  if (r.x == 0)
    return -Real6Bias;
  return static_cast<int>((std::bit_cast<uint64_t>(r.x) >> 52) & 0x7ff) - 1023;
}
// Flips the sign; zero stays zero.
inline Real6 Negate(Real6 r) { return r.x == 0 ? Real6{} : Real6{-r.x}; }
inline Real6 AbsReal(Real6 r) { return Real6{std::fabs(r.x)}; }
inline bool IsZeroReal(Real6 r) { return r.x == 0; }

// The four operations round the exact result once. Each gets its result
// as a double p and the sign of what p lost (the exact error comes from
// error-free transformations: TwoSum for + and -, a fused multiply-add for
// * and /), so that a tie at 40 bits in p is decided the right way.
// Far from the format's limits this runs on the double's bits alone
// (RoundQuick, inline); near them, and for 0, the exact result is worked
// out in long double and rounded by ToReal6.
namespace Real6Detail {
inline bool RoundQuick(double p, int lostSign, Real6& out) {
  constexpr int DroppedDoubleBits = 52 - Real6FractionBits;  // 13
  constexpr uint64_t Half = uint64_t{1} << (DroppedDoubleBits - 1);
  constexpr uint64_t Mask = (uint64_t{1} << DroppedDoubleBits) - 1;
  uint64_t bits = std::bit_cast<uint64_t>(p);
  int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  if (p == 0 || exponent < -127 || exponent > 125)
    return false;
  uint64_t dropped = bits & Mask;
  uint64_t kept = bits >> DroppedDoubleBits;
  bool up = dropped > Half;
  if (dropped == Half)
    up = lostSign == 0 ? (kept & 1) != 0 : (lostSign > 0) == (p > 0);
  // A carry out of the significand moves into the exponent, as it should.
  out = Real6{std::bit_cast<double>((kept + (up ? 1 : 0)) << DroppedDoubleBits)};
  return true;
}
inline int SignOf(double d) { return (d > 0) - (d < 0); }
}  // namespace Real6Detail

inline Real6 operator+(Real6 a, Real6 b) {
  double s = a.x + b.x;
  double bb = s - a.x;
  double e = (a.x - (s - bb)) + (b.x - bb);
  Real6 r;
  return Real6Detail::RoundQuick(s, Real6Detail::SignOf(e), r)
             ? r
             : ToReal6(static_cast<long double>(a.x) + b.x);
}
inline Real6 operator-(Real6 a, Real6 b) { return a + Negate(b); }
inline Real6 operator*(Real6 a, Real6 b) {
  double p = a.x * b.x;
  double e = std::fma(a.x, b.x, -p);
  Real6 r;
  return Real6Detail::RoundQuick(p, Real6Detail::SignOf(e), r)
             ? r
             : ToReal6(static_cast<long double>(a.x) * b.x);
}
// The caller keeps b non-zero.
inline Real6 operator/(Real6 a, Real6 b) {
  double q = a.x / b.x;
  double rest = std::fma(-q, b.x, a.x);  // a - q*b, exact
  Real6 r;
  return Real6Detail::RoundQuick(q, Real6Detail::SignOf(rest) * Real6Detail::SignOf(b.x), r)
             ? r
             : ToReal6(static_cast<long double>(a.x) / b.x);
}
inline Real6 operator-(Real6 a) { return Negate(a); }
inline bool operator==(Real6 a, Real6 b) { return a.x == b.x; }
inline std::partial_ordering operator<=>(Real6 a, Real6 b) { return a.x <=> b.x; }

// Truncation and rounding (half away from zero) to a 32-bit signed integer;
// false, with `out` unchanged, when the result does not fit.
inline bool TruncToInt32(Real6 r, int32_t& out) {
  double whole = std::trunc(r.x);  // a Real6 is never NaN
  if (whole < -2147483648.0 || whole > 2147483647.0)
    return false;
  out = static_cast<int32_t>(whole);
  return true;
}
bool RoundToInt32(Real6 r, int32_t& out);
// Truncation and rounding that stay in Real6 (no range limit).
Real6 TruncReal(Real6 r);
Real6 RoundReal(Real6 r);

// The library's transcendental functions, in radians. Their arguments are the
// caller's to keep in range: SqrtReal of a negative, LnReal of a non-positive
// number give zero; ExpReal of an argument above 88 clamps.
Real6 SqrtReal(Real6 r);
Real6 SinReal(Real6 r);
Real6 CosReal(Real6 r);
Real6 ArcTanReal(Real6 r);
Real6 LnReal(Real6 r);
Real6 ExpReal(Real6 r);

// Decimal text to Real6: digits, optional "." and fraction, optional E or e
// with optional sign and digits; leading blanks and a sign allowed, nothing
// after the number (so not "5." or ".5"). True when the whole text was read;
// `out` is the nearest Real6 (huge values clamp to +-Real6Max, so callers
// test the 1E37 limit themselves; a text beyond the format reads as Real6Max).
bool ParseReal(std::string_view text, Real6& out);

// d significant digits (2..11), rounded half away from zero on the exact
// value: sign character (" " or "-"), first digit, "." and d-1 digits, "E",
// sign and a two-digit exponent. Zero is " 0.000...E+00".
std::string ScientificText(Real6 x, int d);
// f decimals (0..11): "-" when negative, the integer digits (at least one),
// "." and f digits when f > 0; digits past the 11th significant one are 0.
std::string FixedText(Real6 x, int f);
// The standard exponent-form conversion in a field of `width` characters
// (right-aligned; used by ShowMessageWithNumber with width 17).
std::string StandardText(Real6 x, int width);

// Constants of the library.
extern const Real6 Real6Max;    // largest magnitude of the format, about 1.7E38
extern const Real6 Real6Min;    // smallest non-zero magnitude, about 2.9E-39
extern const Real6 Real6Limit;  // 1E37 rounded to Real6 (9.999999999997E36): the kept range
