// ValueRecord: the tagged scalar of the calculator and its built-in
// constants. The cells that hold values, and their copying and freeing,
// are lang/Cells.
//
// Owns the constant values below (read-only, made once at start-up).
// Ownership: a Value held in a cell owns its text block (String) or its
// digits (BigNumber); a Value elsewhere is a copy that owns nothing unless
// its holder says so. Strings are length-prefixed code page 437 texts in a
// 256-byte heap block taken through platform/Heap.
// Errors: nothing here sets the error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "value/Real6.h"

struct Cell;

// ORDER: the codes are stored in values and written by the value-to-text routine.
enum class ValueKind : uint8_t {
  Complex = 0,     // re + im*i
  Real = 1,        // re; im is 0
  HexInteger = 2,  // whole 0 <= n < 2^32 in re, shown in hexadecimal
  BinInteger = 3,  // whole 0 <= n < 2^32 in re, shown in binary up to 65535
  BigNumber = 4,   // exact (a + b*i) / c
  Boolean = 5,     // TRUE when re != 0; made as -1 and 0
  Undefined = 6,
  String = 7,  // text
  IfTrue = 8,  // 8..19: markers of the statement machinery
  IfFalse = 9,
  End = 10,
  Else = 11,
  WhileTrue = 12,
  WhileFalse = 13,
  Repeat = 14,
  UntilTrue = 15,
  UntilFalse = 16,
  For = 17,
  Procedure = 18,
  Function = 19,
};
constexpr int HighestValueKind = 20;  // the value-to-text routine accepts up to this code

// One big integer of a BigNumber; its digits belong to the big-number module.
struct BigPart {
  uint8_t positive = 1;    // non-zero for positive, zero for negative
  int16_t length = 0;      // digit units; 0: the integer is zero (for c: no denominator)
  void* digits = nullptr;  // owned and laid out by the big-number module
};

constexpr int TextBlockSize = 256;  // a string's block: length byte + 255 characters

struct Value {
  ValueKind kind = ValueKind::Undefined;
  Real6 re;                       // numeric kinds 0,1,2,3,5
  Real6 im;                       // Complex only; zero otherwise
  unsigned char* text = nullptr;  // String: 256-byte block, text[0] = length; may be absent
  BigPart a, b, c;                // BigNumber only
};

extern const Value ImaginaryUnitValue, MinusOneValue, ZeroValue, OneValue, TwoValue, ThreeValue,
    FourValue, HalfValue, PiValue, HalfPiValue, EValue, UndefinedValue, TrueValue, FalseValue;

// Small makers of plain (non-owning) values.
Value RealValue(Real6 x);
Value RealValue(double x);  // rounded to Real6
Value ComplexValue(Real6 re, Real6 im);
Value BooleanValue(bool b);
Value IntegerValue(ValueKind kind, uint32_t n);  // HexInteger or BinInteger

// Gives `dst` its own copy of the digits of `src` (a BigNumber).
void CopyBigNumber(const Value& src, Value& dst);
// Frees the digits of a BigNumber and leaves its parts empty.
void ReleaseBigNumber(Value& v);
// Strings. NewStringValue takes a fresh text block (the caller owns it, as a
// cell does); StringText reads a String (an absent block reads as empty).
Value NewStringValue(std::string_view text);
std::string StringText(const Value& v);
// Frees what v owns (text block or big digits) and leaves it Undefined.
void ReleaseValue(Value& v);
// A copy of v that owns its own text block or digits.
Value DuplicateValue(const Value& v);

bool IsFloatKind(ValueKind k);    // 0..3: numbers in re/im
bool IsRealKind(ValueKind k);     // 1..3
bool IsNumericKind(ValueKind k);  // 0..4
bool IsIntegerKind(ValueKind k);  // HexInteger, BinInteger
bool IsWhole(const Value& v);
bool IsWholeReal(Real6 x);  // IsWhole of a Real holding x
bool IsZero(const Value& v);
