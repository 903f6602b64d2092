#include "lang/NumberLiterals.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/Cells.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/ValueRecord.h"

namespace {

constexpr uint64_t IntegerModulus = 1ULL << 32;  // the integer kinds stay below 2^32

std::string UnexpectedCharacter(std::string_view text) {
  return "Unexpected character in numeric expression " + std::string(text);
}

// The value of a binary ("#", base 2) or hexadecimal ("$", base 16) digit, or -1.
int DigitValue(char c, int base) {
  if (c >= '0' && c <= '1')
    return c - '0';
  if (base == 2)
    return -1;
  if (c >= '2' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// "#" binary digits | "$" hexadecimal digits. The overflow test comes
// before each digit, so leading zeros are free.
void ParseWholeLiteral(std::string_view text, int base, ValueKind kind, Cell*& out) {
  if (text.size() == 1) {
    SetError(UnexpectedCharacter(text));
    return;
  }
  uint64_t value = 0;
  for (char c : text.substr(1)) {
    if (value >= IntegerModulus / base) {
      SetError("Number " + std::string(text) + " is too large");
      return;
    }
    int digit = DigitValue(c, base);
    if (digit < 0) {
      SetError(UnexpectedCharacter(text));
      return;
    }
    value = value * base + digit;
  }
  out = NewValueCell(IntegerValue(kind, static_cast<uint32_t>(value)));
}

// digits [ "." digits ] [ ("E"|"e") [sign] digits ], also ".5" and "5.".
void ParseDecimalLiteral(std::string text, Cell*& out) {
  if (text.front() == '.')
    text = ("0" + text).substr(0, MaxNumberText);
  if (text.back() == '.')
    text = (text + "0").substr(0, MaxNumberText);
  Real6 number;
  // ParseReal clamps what lies beyond the format; the exact reading tells
  // a literal past about 1.7E38 from one that is merely above 1E37.
  long double exact = std::strtold(text.c_str(), nullptr);
  if (!ParseReal(text, number) || !(std::fabs(exact) <= ToDouble(Real6Max))) {
    SetError("Cannot interpret " + text + " Possibly larger than max real 1E37");
    return;
  }
  if (AbsReal(number) > Real6Limit) {
    SetError("Number " + text + " is larger than maximum real: 1E37");
    return;
  }
  out = NewValueCell(RealValue(number));
}

}  // namespace

void ParseNumberLiteral(std::string_view token, Cell*& out) {
  out = nullptr;
  std::string_view text = token.substr(0, MaxNumberText);
  if (text.empty()) {
    SetError(UnexpectedCharacter(text));
    return;
  }
  if (text.front() == '#')
    return ParseWholeLiteral(text, 2, ValueKind::BinInteger, out);
  if (text.front() == '$')
    return ParseWholeLiteral(text, 16, ValueKind::HexInteger, out);
  if (text.front() == '&')
    return ParseBigNumberLiteral(token.substr(1), out);
  ParseDecimalLiteral(std::string(text), out);
}

void ParseBigNumberLiteral(std::string_view digits, Cell*& out) {
  out = nullptr;
  while (!digits.empty() &&
         (digits.back() == ' ' || static_cast<unsigned char>(digits.back()) == 255))
    digits.remove_suffix(1);
  Value big;
  ParseBigLiteral(digits, big);
  if (!ErrorText.empty() || big.kind == ValueKind::Undefined) {
    ReleaseValue(big);
    return;
  }
  // The cell takes the module's digits as they are, without a copy.
  out = NewCell(CellKind::Constant);
  out->value = big;
}
