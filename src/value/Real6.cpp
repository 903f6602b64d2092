// Real6: rounding to the 40-bit significand, the byte layout, and the number
// library's functions and decimal conversions.
//
// Decimal text goes both ways without the C library's locale: parsing hands
// strtold a copy without a decimal point, and formatting builds the exact
// decimal expansion itself, so a terminal locale with a decimal comma changes
// nothing.
#include "value/Real6.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

constexpr int Real6MinExponentByte = 1;    // 2^-128, the smallest magnitude
constexpr int Real6MaxExponentByte = 255;  // 2^126 times the largest significand
constexpr uint64_t SignificandOne = uint64_t{1} << Real6FractionBits;  // the implied bit
constexpr int LongSignificandBits = 64;  // what ToReal6 widens its argument to
constexpr int DroppedBits = LongSignificandBits - Real6SignificandBits;
constexpr uint64_t DroppedMask = (uint64_t{1} << DroppedBits) - 1;
constexpr uint64_t DroppedHalf = uint64_t{1} << (DroppedBits - 1);

// Exponent byte 255 with every fraction bit set; exponent byte 1 with none;
// 1E37 rounded to 40 bits, 9.999999999997248E36. Written as literals so that
// they are ready before any other file's constants are built from them.
extern const Real6 Real6Max{0x1.fffffffffep126};
extern const Real6 Real6Min{0x1p-128};
extern const Real6 Real6Limit{0x1.e17b843576p122};

// The double with the given sign, 40-bit significand (2^39 <= significand <
// 2^40) and binary exponent of the format, built from its bits: ldexp is a
// library call, and this sits under every operation.
static double MakeDouble(bool negative, uint64_t significand, int exponent) {
  constexpr int DoubleFractionBits = 52;
  constexpr int DoubleBias = 1023;
  uint64_t bits = uint64_t{negative} << 63 | uint64_t(exponent + DoubleBias) << DoubleFractionBits |
                  (significand - SignificandOne) << (DoubleFractionBits - Real6FractionBits);
  return std::bit_cast<double>(bits);
}

// Rounds mantissa * 2^exponent, mantissa with its top bit (2^63) set, to the
// nearest Real6, ties to even; below the range gives 0, above it the largest.
static Real6 RoundSignificand(bool negative, uint64_t mantissa, int exponent) {
  uint64_t kept = mantissa >> DroppedBits;
  uint64_t dropped = mantissa & DroppedMask;
  if (dropped > DroppedHalf || (dropped == DroppedHalf && (kept & 1)))
    ++kept;
  exponent += DroppedBits + Real6FractionBits;  // now that of the leading bit
  if (kept == SignificandOne << 1) {
    kept >>= 1;
    ++exponent;
  }
  int exponentByte = exponent + Real6Bias;
  if (exponentByte < Real6MinExponentByte)
    return Real6{};
  if (exponentByte > Real6MaxExponentByte)
    return negative ? Negate(Real6Max) : Real6Max;
  return Real6{MakeDouble(negative, kept, exponent)};
}

// The significand of |d| widened to 64 bits, and the exponent that goes with
// it: |d| = mantissa * 2^exponent. d is finite and non-zero; the top bit of
// the mantissa is set except for the x87 format's own subnormals, which lie
// so far below the range that they round to zero all the same.
static uint64_t WideSignificand(long double d, int& exponent) {
#if LDBL_MANT_DIG == 64
  // The x87 extended format: 64 explicit significand bits, then the sign
  // and 15 exponent bits, biased by 16383.
  struct {
    uint64_t mantissa;
    uint16_t signExponent;
  } parts;
  std::memcpy(&parts, &d, 10);
  exponent = (parts.signExponent & 0x7fff) - 16383 - (LongSignificandBits - 1);
  return parts.mantissa;
#else
  long double fraction = std::frexp(std::fabs(d), &exponent);  // in [0.5, 1)
  exponent -= LongSignificandBits;
  return static_cast<uint64_t>(std::ldexp(fraction, LongSignificandBits));
#endif
}

Real6 ToReal6(long double d) {
  if (std::isnan(d) || d == 0)
    return Real6{};
  if (std::isinf(d))
    return d < 0 ? Negate(Real6Max) : Real6Max;
  int exponent = 0;
  uint64_t mantissa = WideSignificand(d, exponent);
  return RoundSignificand(d < 0, mantissa, exponent);
}

// The 40-bit significand of a non-zero Real6 and its power of two:
// |r| = significand * 2^exponent, significand in [2^39, 2^40).
static uint64_t Significand(Real6 r, int& exponent) {
  double fraction = std::frexp(std::fabs(r.x), &exponent);
  exponent -= Real6SignificandBits;
  return static_cast<uint64_t>(std::ldexp(fraction, Real6SignificandBits));
}

void PackReal6(Real6 r, uint8_t bytes[6]) {
  for (int i = 0; i < 6; ++i)
    bytes[i] = 0;
  if (r.x == 0)
    return;
  int exponent = 0;
  uint64_t fraction = Significand(r, exponent) - SignificandOne;
  bytes[0] = static_cast<uint8_t>(exponent + Real6FractionBits + Real6Bias);
  for (int i = 1; i <= 5; ++i, fraction >>= 8)
    bytes[i] = static_cast<uint8_t>(fraction);
  if (r.x < 0)
    bytes[5] |= 0x80;
}

Real6 UnpackReal6(const uint8_t bytes[6]) {
  if (bytes[0] == 0)
    return Real6{};
  uint64_t fraction = bytes[5] & 0x7f;
  for (int i = 4; i >= 1; --i)
    fraction = fraction << 8 | bytes[i];
  double magnitude = std::ldexp(static_cast<double>(SignificandOne | fraction),
                                bytes[0] - Real6Bias - Real6FractionBits);
  return Real6{bytes[5] & 0x80 ? -magnitude : magnitude};
}

// Whole numbers from -2^31 to 2^31 - 1 fit; a Real6 is never NaN.
static bool StoreInt32(double whole, int32_t& out) {
  if (whole < -2147483648.0 || whole > 2147483647.0)
    return false;
  out = static_cast<int32_t>(whole);
  return true;
}

bool RoundToInt32(Real6 r, int32_t& out) { return StoreInt32(std::round(r.x), out); }
// The whole part of a Real6 is a Real6 itself (it has no more bits), so no
// rounding is needed; adding 0 turns the -0 of trunc(-0.5) into 0.
Real6 TruncReal(Real6 r) { return Real6{std::trunc(r.x) + 0.0}; }
Real6 RoundReal(Real6 r) { return Real6{std::round(r.x) + 0.0}; }

// The double library's functions are good to well within a unit of the
// 53-bit last place, so rounding their result to 40 bits gives the nearest
// Real6 but for results within a hair of a tie; the x87 versions are an
// order of magnitude slower for no digit the display can show.
static Real6 FromDouble(double d) {
  Real6 r;
  return Real6Detail::RoundQuick(d, 0, r) ? r : ToReal6(d);
}

Real6 SqrtReal(Real6 r) { return r.x < 0 ? Real6{} : FromDouble(std::sqrt(r.x)); }
Real6 SinReal(Real6 r) { return FromDouble(std::sin(r.x)); }
Real6 CosReal(Real6 r) { return FromDouble(std::cos(r.x)); }
Real6 ArcTanReal(Real6 r) { return FromDouble(std::atan(r.x)); }
Real6 LnReal(Real6 r) { return r.x <= 0 ? Real6{} : FromDouble(std::log(r.x)); }
Real6 ExpReal(Real6 r) { return FromDouble(std::exp(r.x)); }

// ---- Decimal text to Real6 ----

// Reads a run of digits at `pos` onto `digits`; returns how many there were.
static size_t ReadDigits(std::string_view text, size_t& pos, std::string& digits) {
  size_t start = pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
    digits += text[pos++];
  return pos - start;
}

// Reads an optional "+" or "-" at `pos`; true for "-".
static bool ReadSign(std::string_view text, size_t& pos) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-'))
    return false;
  return text[pos++] == '-';
}

// exponent part: ( "E" | "e" ) [ "+" | "-" ] digit { digit }. The value
// saturates far beyond any that could reach the format's range.
static bool ReadExponent(std::string_view text, size_t& pos, long long& exponent) {
  if (pos >= text.size() || (text[pos] != 'E' && text[pos] != 'e'))
    return true;
  ++pos;
  bool negative = ReadSign(text, pos);
  std::string digits;
  if (ReadDigits(text, pos, digits) == 0)
    return false;
  for (char c : digits)
    exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
  if (negative)
    exponent = -exponent;
  return true;
}

// True when d lies halfway between two neighbouring Real6 significands, the
// one place where rounding the 64-bit result again can miss the nearest.
static bool IsRoundingTie(long double d) {
  if (d == 0 || std::isinf(d))
    return false;
  int exponent = 0;
  return (WideSignificand(d, exponent) & DroppedMask) == DroppedHalf;
}

// Converts "digits E exponent" text; a result that strtold rounded onto a tie
// is moved to the side the exact value lies on, as the conversions rounding
// down and up tell.
static long double ConvertDecimal(const std::string& plain) {
  long double nearest = std::strtold(plain.c_str(), nullptr);
  if (!IsRoundingTie(nearest))
    return nearest;
  int mode = std::fegetround();
  std::fesetround(FE_DOWNWARD);
  long double below = std::strtold(plain.c_str(), nullptr);
  std::fesetround(FE_UPWARD);
  long double above = std::strtold(plain.c_str(), nullptr);
  std::fesetround(mode);
  if (below == above)
    return nearest;  // exactly the tie
  return nearest == below ? above : below;
}

// number: { " " } [ "+" | "-" ] digit { digit } [ "." digit { digit } ]
//         [ ( "E" | "e" ) [ "+" | "-" ] digit { digit } ]
bool ParseReal(std::string_view text, Real6& out) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ')
    ++pos;
  bool negative = ReadSign(text, pos);
  std::string digits;
  if (ReadDigits(text, pos, digits) == 0)
    return false;
  size_t fractionDigits = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fractionDigits = ReadDigits(text, pos, digits);
    if (fractionDigits == 0)
      return false;
  }
  long long exponent = 0;
  if (!ReadExponent(text, pos, exponent) || pos != text.size())
    return false;
  exponent -= static_cast<long long>(fractionDigits);
  long double magnitude = ConvertDecimal(digits + "E" + std::to_string(exponent));
  out = ToReal6(negative ? -magnitude : magnitude);
  return true;
}

// ---- Real6 to decimal text ----

// The exact decimal expansion of a non-zero magnitude: digits[0].digits[1..]
// times 10^exponent. A Real6 is q * 2^k with q < 2^40 and -167 <= k <= 87,
// which needs at most 129 digits (q * 5^167).
struct DecimalDigits {
  std::string digits;  // no leading zero
  int exponent = 0;
};

constexpr uint32_t LimbBase = 1000000000;  // nine decimal digits a limb
constexpr int MaxLimbs = 16;
constexpr uint32_t PowerStep5 = 1220703125;  // 5^13: limb * step stays below 2^64
constexpr uint32_t PowerStep2 = 1u << 31;
constexpr int PowerStep5Count = 13;
constexpr int PowerStep2Count = 31;

// A little-endian number in base 10^9.
struct LimbNumber {
  uint32_t limb[MaxLimbs] = {};
  int count = 0;
};

static void MultiplyLimbs(LimbNumber& n, uint32_t factor) {
  uint64_t carry = 0;
  for (int i = 0; i < n.count; ++i) {
    uint64_t t = uint64_t{n.limb[i]} * factor + carry;
    n.limb[i] = static_cast<uint32_t>(t % LimbBase);
    carry = t / LimbBase;
  }
  for (; carry; carry /= LimbBase)
    n.limb[n.count++] = static_cast<uint32_t>(carry % LimbBase);
}

// Multiplies n by base^power in steps of base^stepCount = step.
static void MultiplyByPower(LimbNumber& n, uint32_t base, int power, uint32_t step, int stepCount) {
  for (; power >= stepCount; power -= stepCount)
    MultiplyLimbs(n, step);
  uint32_t rest = 1;
  for (; power > 0; --power)
    rest *= base;
  MultiplyLimbs(n, rest);
}

static std::string LimbText(const LimbNumber& n) {
  std::string text = std::to_string(n.limb[n.count - 1]);
  for (int i = n.count - 2; i >= 0; --i) {
    std::string part = std::to_string(n.limb[i]);
    text.append(9 - part.size(), '0').append(part);
  }
  return text;
}

// q * 2^k = q * 5^-k / 10^-k when k < 0, so the digits are those of an integer.
static DecimalDigits ExactDecimal(Real6 x) {
  int k = 0;
  uint64_t q = Significand(x, k);
  LimbNumber n;
  for (; q; q /= LimbBase)
    n.limb[n.count++] = static_cast<uint32_t>(q % LimbBase);
  if (k > 0)
    MultiplyByPower(n, 2, k, PowerStep2, PowerStep2Count);
  if (k < 0)
    MultiplyByPower(n, 5, -k, PowerStep5, PowerStep5Count);
  DecimalDigits d;
  d.digits = LimbText(n);
  d.exponent = static_cast<int>(d.digits.size()) - 1 + std::min(k, 0);
  return d;
}

// Keeps `count` (>= 0) leading digits, rounded half away from zero on the
// digit after them; a carry out of the first digit raises the exponent.
static DecimalDigits RoundDigits(const DecimalDigits& d, int count) {
  DecimalDigits r{d.digits.substr(0, count), d.exponent};
  r.digits.resize(count, '0');
  if (count >= static_cast<int>(d.digits.size()) || d.digits[count] < '5')
    return r;
  int i = count - 1;
  for (; i >= 0 && r.digits[i] == '9'; --i)
    r.digits[i] = '0';
  if (i >= 0) {
    ++r.digits[i];
    return r;
  }
  r.digits.assign(std::max(count, 1), '0');  // 99.9 became 00.0: now 10.0
  r.digits[0] = '1';
  ++r.exponent;
  return r;
}

constexpr int MaxDigits = 11;  // the significant digits a Real6 is written with

// The exponent in "E+dd" form; a Real6 never needs a third digit.
static std::string ExponentText(int exponent) {
  std::string text = exponent < 0 ? "E-" : "E+";
  int magnitude = std::abs(exponent);
  if (magnitude < 10)
    text += '0';
  return text + std::to_string(magnitude);
}

std::string ScientificText(Real6 x, int d) {
  d = std::clamp(d, 1, MaxDigits);
  DecimalDigits r{std::string(d, '0'), 0};
  if (x.x != 0)
    r = RoundDigits(ExactDecimal(x), d);
  std::string text = x.x < 0 ? "-" : " ";
  text += r.digits[0];
  if (d > 1)
    text.append(".").append(r.digits, 1);
  return text + ExponentText(r.exponent);
}

// The digit of the rounded number at the power 10^power; 0 outside its digits.
static char DigitAt(const DecimalDigits& r, int power) {
  int index = r.exponent - power;
  return index >= 0 && index < static_cast<int>(r.digits.size()) ? r.digits[index] : '0';
}

std::string FixedText(Real6 x, int f) {
  f = std::clamp(f, 0, MaxDigits);
  DecimalDigits r;  // no digits: the number rounds to zero
  if (x.x != 0) {
    DecimalDigits exact = ExactDecimal(x);
    int kept = std::min(MaxDigits, exact.exponent + 1 + f);
    if (kept >= 0)
      r = RoundDigits(exact, kept);
  }
  std::string text = x.x < 0 ? "-" : "";
  for (int power = std::max(r.exponent, 0); power >= 0; --power)
    text += DigitAt(r, power);
  if (f > 0)
    text += '.';
  for (int power = -1; power >= -f; --power)
    text += DigitAt(r, power);
  return text;
}

// Sign, digit, point, at least one decimal and the four characters of the
// exponent make the 8 characters of the narrowest field; past 17 characters
// (ten decimals) the text is padded on the left instead.
std::string StandardText(Real6 x, int width) {
  std::string text = ScientificText(x, std::clamp(width - 6, 2, MaxDigits));
  if (static_cast<int>(text.size()) < width)
    text.insert(0, width - text.size(), ' ');
  return text;
}
