// NumberFormat: scalar values as display text (see the header).
#include "display/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/Settings.h"

constexpr char ImaginaryUnit[] = "\x8C";  // î, code page 437
constexpr char HexDigits[] = "0123456789ABCDEF";

// ORDER: follows ValueKind from IfTrue (8) to Function (19).
constexpr const char* MarkerNames[] = {
    "IfTrue", "IfFalse",   "End",        "Else", "WhileTrue", "WhileFalse",
    "Repeat", "UntilTrue", "UntilFalse", "For",  "Procedure", "Function",
};
static_assert(std::size(MarkerNames) == static_cast<size_t>(ValueKind::Function) -
                                            static_cast<size_t>(ValueKind::IfTrue) + 1);

const char* MarkerName(ValueKind kind) {
  int k = static_cast<int>(kind);
  if (k < static_cast<int>(ValueKind::IfTrue) || k > static_cast<int>(ValueKind::Function))
    return "";
  return MarkerNames[k - static_cast<int>(ValueKind::IfTrue)];
}

static int DisplayPrecision() { return std::min<int>(NumberSettings.precision, MaxDisplayDigits); }

// The decimal exponent written at the end of a ScientificText ("E+05" is 5).
static int WrittenExponent(const std::string& s) {
  size_t e = s.find('E');
  int value = 0;
  for (size_t i = e + 2; i < s.size(); ++i)
    value = value * 10 + (s[i] - '0');
  return s[e + 1] == '-' ? -value : value;
}

// ScientificText turned into fixed notation for -10 <= E <= -1: the sign
// character, "0.", -E-1 zeros and the digits without their point.
static std::string SmallFixed(const std::string& s, int e) {
  std::string digits;
  for (size_t i = 1; i < s.find('E'); ++i)
    if (s[i] != '.')
      digits += s[i];
  return s.substr(0, 1) + "0." + std::string(-e - 1, '0') + digits;
}

// Shortens the exponent to its significant digits (at least one), drops
// trailing zeros of the fraction and a bare point, then leading spaces.
static std::string CleanNumberText(std::string s) {
  size_t e = s.find('E');
  size_t k;  // index of the last character of the mantissa
  if (e != std::string::npos) {
    k = e - 1;
    while (e + 2 < s.size() - 1 && s[e + 2] == '0')
      s.erase(e + 2, 1);
  } else {
    k = s.size() - 1;
  }
  while (s.find('.') != std::string::npos && (s[k] == '0' || s[k] == '.'))
    s.erase(k--, 1);
  s.erase(0, s.find_first_not_of(' '));
  if (s.size() > MaxScalarText)
    s.resize(MaxScalarText);
  return s;
}

// The fewest digits (11 at least) that read back as the same Real6: what a
// saved value needs so that loading it gives the number itself.
static std::string ExactRealText(Real6 x) {
  char text[48];
  for (int d = MaxDisplayDigits; d <= 17; ++d) {
    std::snprintf(text, sizeof text, "%.*E", d - 1, ToDouble(x));
    Real6 back;
    if (ParseReal(text, back) && back == x)
      break;
  }
  return CleanNumberText(text);
}

std::string FormatReal(Real6 x, RealDigits digits) {
  if (digits == RealDigits::Exact)
    return ExactRealText(x);
  int p = DisplayPrecision();
  if (p == 0)
    return CleanNumberText(ScientificText(x, MaxDisplayDigits));
  if (IsZeroReal(x))
    return CleanNumberText(FixedText(x, p));
  std::string s = ScientificText(x, std::clamp(p, 2, MaxDisplayDigits));
  int e = WrittenExponent(s);
  if (e >= 0 && e <= 10)
    s = FixedText(x, e + 1 < p ? p - e : 0);
  else if (e >= -10 && e <= -1 && p - e + 2 <= 25)
    s = SmallFixed(s, e);
  return CleanNumberText(s);
}

std::string FormatHex(Real6 x) {
  double n = x.x;
  std::string digits;
  do {
    double q = std::floor(n / 16);
    digits.insert(digits.begin(), HexDigits[static_cast<int>(n - 16 * q)]);
    n = q;
  } while (n > 0 && digits.size() < 40);
  return "$" + digits;
}

std::string FormatBinary(Real6 x) {
  double n = x.x;
  std::string digits;
  do {
    double q = std::floor(n / 2);
    digits.insert(digits.begin(), n - 2 * q == 1 ? '1' : '0');
    n = q;
  } while (n > 0 && digits.size() < 49);
  return "#" + digits;
}

std::string FormatComplex(Real6 re, Real6 im, RealDigits digits) {
  std::string i = FormatReal(im, digits);
  if (IsZeroReal(re)) {
    if (i == "1")
      return ImaginaryUnit;
    if (i == "-1")
      return std::string("-") + ImaginaryUnit;
    return i + ImaginaryUnit;
  }
  std::string r = FormatReal(re, digits);
  if (i == "1")
    return r + " + " + ImaginaryUnit;
  if (i == "-1")
    return r + " - " + ImaginaryUnit;
  if (im.x < 0)
    return r + " - " + i.substr(1) + ImaginaryUnit;
  return r + " + " + i + ImaginaryUnit;
}

// A part with its sign; the missing denominator reads as 1.
static std::string SignedPartText(const BigPart& part, bool denominator) {
  if (denominator && part.length == 0)
    return "1";
  std::string digits = BigPartText(part);
  return part.positive || part.length == 0 ? digits : "-" + digits;
}

static std::string BigNumberParts(const Value& v) {
  return "(" + SignedPartText(v.a, false) + "+" + SignedPartText(v.b, false) + ImaginaryUnit +
         ")/" + SignedPartText(v.c, true);
}

static std::string Cut(std::string s) {
  if (s.size() > MaxScalarText)
    s.resize(MaxScalarText);
  return s;
}

std::string OutputString(const Value& value, RealDigits digits) {
  switch (value.kind) {
  case ValueKind::Complex:
    return Cut(IsZeroReal(value.im) ? FormatReal(value.re, digits)
                                    : FormatComplex(value.re, value.im, digits));
  case ValueKind::Real:
    return FormatReal(value.re, digits);
  case ValueKind::HexInteger:
    return FormatHex(value.re);
  case ValueKind::BinInteger:
    return value.re.x <= 65535 ? FormatBinary(value.re) : FormatHex(value.re);
  case ValueKind::BigNumber:
    return Cut(BigNumberParts(value));
  case ValueKind::Boolean:
    return IsZeroReal(value.re) ? "FALSE" : "TRUE";
  case ValueKind::Undefined:
    return "UNDEFINED";
  case ValueKind::String:
    return Cut(StringText(value));
  default:
    break;
  }
  int k = static_cast<int>(value.kind);
  if (k <= static_cast<int>(ValueKind::Function))
    return MarkerName(value.kind);
  if (k > HighestValueKind)
    SetError("BUG--illegal value sent to OutputString");
  return "";
}
