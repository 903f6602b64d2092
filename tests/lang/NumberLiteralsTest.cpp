/*
 * Checks how the text of a number becomes a constant cell, for decimal, "#" binary, "$"
 * hexadecimal and "&" big-number literals. The tables pair a token with the text that Literal
 * should return, either kind and value or the error message, so one loop per table covers good and
 * bad input alike. ErrorText is shared global state and must be empty before a parse, because a
 * message left there would be read as this token's failure. Heap block counts taken before and
 * after show whether the cells were released.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/Cells.h"
#include "lang/NumberLiterals.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/ValueRecord.h"

namespace {

// The literal's constant as "kind value" (Real, Hex or Bin, with the number
// in 12 significant digits), or "error: " and the message. Frees the cell.
std::string Literal(const std::string& token) {
  long blocks = HeapBlocks();
  ErrorText.clear();
  Cell* cell = nullptr;
  ParseNumberLiteral(token, cell);
  std::string result;
  if (!ErrorText.empty()) {
    // An error and a cell exclude each other: after a failure the caller holds null and has
    // nothing to release.
    EXPECT_EQ(cell, nullptr) << "no cell after an error";
    result = "error: " + ErrorText;
    ErrorText.clear();
  } else if (!cell || cell->kind != CellKind::Constant) {
    result = "no constant cell";
  } else {
    const char* kind = cell->value.kind == ValueKind::Real         ? "Real "
                       : cell->value.kind == ValueKind::HexInteger ? "Hex "
                       : cell->value.kind == ValueKind::BinInteger ? "Bin "
                                                                   : "other ";
    // Twelve significant digits with sign, point and exponent stay below 20 characters, so 40
    // bytes hold any result.
    char number[40];
    std::snprintf(number, sizeof number, "%.12g", ToDouble(cell->value.re));
    result = kind + std::string(number);
  }
  // Also reached after an error, with cell still null.
  FreeCells(cell);
  EXPECT_EQ(HeapBlocks(), blocks) << token;
  return result;
}

struct LiteralCase {
  const char* token;
  const char* expected;
};

// Two messages cover numbers that are too large: 1E38 is named as larger than the maximum, while
// 1E39 and .5E39 cannot be interpreted. The second message shows .5E39 with a zero put before its
// point.
const LiteralCase Decimal[] = {
    {"12", "Real 12"},
    {".5", "Real 0.5"},
    {"5.", "Real 5"},
    {"2E-3", "Real 0.002"},
    {"1.5E+2", "Real 150"},
    {"1E37", "Real 1e+37"},  // the Real6 nearest 1E37 is the limit itself
    {"1E-50", "Real 0"},     // below the format: zero
    {"1.0001E37", "error: Number 1.0001E37 is larger than maximum real: 1E37"},
    {"1E38", "error: Number 1E38 is larger than maximum real: 1E37"},
    {"1E39", "error: Cannot interpret 1E39 Possibly larger than max real 1E37"},
    {".5E39", "error: Cannot interpret 0.5E39 Possibly larger than max real 1E37"},
    {"1.2E", "error: Cannot interpret 1.2E Possibly larger than max real 1E37"},
};

// The limit is on the value, 32 bits, and not on the digit count: 32 ones give 4294967295 and a
// 33rd is too large, while $0000000000FF is just 255.
const LiteralCase Whole[] = {
    {"#1011", "Bin 11"},
    {"#11111111111111111111111111111111", "Bin 4294967295"},
    {"#111111111111111111111111111111111",
     "error: Number #111111111111111111111111111111111 is too large"},
    {"#000000000000000000000000000000001", "Bin 1"},   // 34 characters: leading zeros are free
    {"#0000000000000000000000000000000001", "Bin 0"},  // the 35th character is not read
    {"$1F", "Hex 31"},
    {"$FFFFFFFF", "Hex 4294967295"},
    {"$100000000", "error: Number $100000000 is too large"},
    {"$0000000000FF", "Hex 255"},
    {"#", "error: Unexpected character in numeric expression #"},
    {"$", "error: Unexpected character in numeric expression $"},
    {"#2", "error: Unexpected character in numeric expression #2"},
    {"#102", "error: Unexpected character in numeric expression #102"},
    {"#1.0", "error: Unexpected character in numeric expression #1.0"},
    {"$1G", "error: Unexpected character in numeric expression $1G"},
};

TEST(NumberLiterals, Decimal) {
  for (const LiteralCase& c : Decimal) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(Literal(c.token), c.expected);
  }
}

TEST(NumberLiterals, BinaryAndHexadecimal) {
  for (const LiteralCase& c : Whole) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(Literal(c.token), c.expected);
  }
}

// "&" digits go to the big-number module; its messages come through, and
// the cell owns the digits it made (the sanitizers see a leak otherwise).
TEST(NumberLiterals, BigLiteralIsHandedToTheModule) {
  long blocks = HeapBlocks();
  ErrorText.clear();
  Cell* cell = nullptr;
  // This entry takes the digits without their "&", and the blank and \xFF after them do not make
  // the parse fail.
  ParseBigNumberLiteral("123456789012345678901234567890 \xFF", cell);
  ASSERT_NE(cell, nullptr) << ErrorText;
  EXPECT_EQ(cell->value.kind, ValueKind::BigNumber);
  FreeCells(cell);
  ParseNumberLiteral("&12", cell);
  EXPECT_NE(cell, nullptr);
  FreeCells(cell);
  ParseBigNumberLiteral("12.5", cell);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(ErrorText, "Only digits may follow &");
  ErrorText.clear();
  EXPECT_EQ(HeapBlocks(), blocks);
}

}  // namespace
