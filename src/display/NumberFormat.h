// NumberFormat: one scalar Value as the text the user sees: numbers in the
// calculator's compact notation at the display precision (value/Settings.h,
// NumberSettings.precision), complex numbers with î, the hexadecimal and binary integer
// kinds with their prefixes, TRUE, FALSE, UNDEFINED, strings, big numbers
// and the names of the code markers.
//
// Owns no state: every call reads NumberSettings.precision afresh, so a change of
// PRECISION shows in the next display. Every text is at most 50 characters.
// Errors: OutputString of a kind above 20 sets "BUG--illegal value sent to
// OutputString" and returns an empty text; nothing else sets the error.
#pragma once

#include <cstdint>
#include <string>

#include "value/Real6.h"
#include "value/ValueRecord.h"

constexpr int MaxScalarText = 50;     // the longest text OutputString returns
constexpr int MaxDisplayDigits = 11;  // precisions above this are read as 11

// How many digits real and complex parts get: the display precision's, or
// (the file module writing a value to be loaded again) as many as reading
// them back needs.
enum class RealDigits : uint8_t { Display, Exact };

// The text of one Value, by kind (empty for kind 20 and after the BUG error).
std::string OutputString(const Value& value, RealDigits digits = RealDigits::Display);
// One real number at the display precision: P = 0 gives 11 digits in
// exponent form; otherwise fixed notation where the decimal exponent lies
// in -10..10, exponent form outside it; trailing zeros go. With Exact, the
// fewest digits (11 at least) that read back as the same number.
std::string FormatReal(Real6 x, RealDigits digits = RealDigits::Display);
// "$" and the hexadecimal digits of a whole number 0 <= x < 2^32.
std::string FormatHex(Real6 x);
// "#" and the binary digits of a whole number 0 <= n (used up to 65535).
std::string FormatBinary(Real6 x);
// re + im·î in the display's form ("2 - î", "-3 + 0.5î", "î").
std::string FormatComplex(Real6 re, Real6 im, RealDigits digits = RealDigits::Display);
// The name of a marker kind 8..19 ("IfTrue" .. "Function"); "" for others.
const char* MarkerName(ValueKind kind);
