// NumberLiterals: turns a number token of the entry into a constant cell.
//
// Decimal literals (12, 1.5, .5, 5., 2E-3) become Real constants kept at
// or below 1E37 in size; "#" binary and "$" hexadecimal literals become
// BinInteger and HexInteger constants below 2^32. A "&" literal is exact
// and is read by the big-number module (ParseBigNumberLiteral below hands
// it on).
// Owns no state.
// Errors: every malformed or out-of-range literal sets the pending error
// and makes no cell.
#pragma once

#include <string_view>

struct Cell;

constexpr int MaxNumberText = 34;  // the literal is read from its first 34 characters

// Converts a decimal, "#" or "$" number token to a new constant cell in
// `out` (the caller owns it). On a bad token it sets the error and leaves
// `out` null; the caller adds its own "<token> is not a valid number",
// which the first-error rule then keeps hidden.
void ParseNumberLiteral(std::string_view token, Cell*& out);

// Reads the digits of a "&" literal (the characters after the "&", without
// trailing blanks) into a new BigNumber constant cell in `out`, through the
// big-number module. On failure the module's message is pending and `out`
// stays null. An empty `digits` is the caller's
// "No digits follow &" and is not asked here.
void ParseBigNumberLiteral(std::string_view digits, Cell*& out);
