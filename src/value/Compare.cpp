// Compare: relational and logical operators and the kind conversions.
#include "value/Compare.h"

#include <cstdint>
#include <string>

#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

// An integer kind stores its number in re as 0 to 2^32 - 1. Reading it as signed subtracts 2^32
// from this limit up: 4294967295 reads as -1, 2147483647 stays.
constexpr double SignedLimit = 2147483648.0;  // 2^31: integer kinds above 2^31 - 1 read as negative

static bool IsOrdering(int op) { return op == OP_LT || op == OP_GT || op == OP_LE || op == OP_GE; }

// The three-way order `sign` (<0, 0, >0) read through op.
static bool OrderHolds(int sign, int op) {
  switch (op) {
  case OP_LT:
    return sign < 0;
  case OP_GT:
    return sign > 0;
  case OP_LE:
    return sign <= 0;
  case OP_GE:
    return sign >= 0;
  case OP_EQ:
    return sign == 0;
  case OP_NE:
    return sign != 0;
  default:
    return false;
  }
}

// Numbers and UNDEFINED form one family; strings and booleans one each.
static bool IsNumberFamily(ValueKind k) { return IsNumericKind(k) || k == ValueKind::Undefined; }

// Two values of any other kind are no family, even when their kinds are equal.
static bool SameFamily(const Value& a, const Value& b) {
  if (IsNumberFamily(a.kind) && IsNumberFamily(b.kind))
    return true;
  return a.kind == b.kind && (a.kind == ValueKind::String || a.kind == ValueKind::Boolean);
}

// Character codes, a proper prefix first; the texts are code page 437 bytes.
static int CompareTexts(const Value& a, const Value& b) {
  std::string x = StringText(a), y = StringText(b);
  // The bytes compare as unsigned, so codes from 128 up sort after ASCII even where char is
  // signed.
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
    if (cx != cy)
      return cx < cy ? -1 : 1;
  }
  if (x.size() == y.size())
    return 0;
  return x.size() < y.size() ? -1 : 1;
}

// Relies on SameFamily having passed: a String or Boolean on the left then implies the same on the
// right, so testing a alone is enough. A BigNumber on the left likewise means two of them, since
// CompareValues turns a mixed pair into floats.
static bool DecideComparison(const Value& a, const Value& b, int op) {
  if (a.kind == ValueKind::String)
    return OrderHolds(CompareTexts(a, b), op);
  // The 1 means no more than "different": two UNDEFINED are equal, UNDEFINED and 5 are not.
  if (a.kind == ValueKind::Undefined || b.kind == ValueKind::Undefined)
    return OrderHolds(a.kind == b.kind ? 0 : 1, op);  // only == and <> get here
  if (a.kind == ValueKind::Boolean)
    return OrderHolds(IsZeroReal(a.re) == IsZeroReal(b.re) ? 0 : 1, op);
  if (a.kind == ValueKind::BigNumber)
    return CompareBigNumbers(a, b, op);
  // Both parts count and the kind does not, so a Complex 3 + 0i equals the Real 3.
  if (!IsOrdering(op))
    return OrderHolds(a.re == b.re && a.im == b.im ? 0 : 1, op);
  // Integer kinds compare by their stored number, not the signed reading: -1 passed through
  // ToHexValue holds 4294967295 and is greater than 0.
  return OrderHolds(a.re < b.re ? -1 : (a.re == b.re ? 0 : 1), op);
}

// Whether an ordering operator has no answer for this operand.
static bool Unordered(const Value& v) {
  // A BigNumber with a non-empty b has an imaginary part, so it has no order, like a Complex.
  return v.kind == ValueKind::Complex || v.kind == ValueKind::Undefined ||
         v.kind == ValueKind::Boolean || (v.kind == ValueKind::BigNumber && v.b.length != 0);
}

Value CompareValues(const Value& a, const Value& b, int op) {
  if (ErrorPending())
    return UndefinedValue;
  // One BigNumber against a float compares in float form; two stay exact.
  bool bothBig = a.kind == ValueKind::BigNumber && b.kind == ValueKind::BigNumber;
  Value x = a, y = b;
  if (!bothBig && x.kind == ValueKind::BigNumber)
    x = BigNumberToFloat(a);
  if (!bothBig && y.kind == ValueKind::BigNumber)
    y = BigNumberToFloat(b);
  // The family test comes before the ordering test, so a string < a number sets the error, while a
  // Complex < a Real is quietly UNDEFINED.
  if (!SameFamily(x, y)) {
    SetError("Only numbers, booleans or strings can be compared");
    return UndefinedValue;
  }
  if (IsOrdering(op) && (Unordered(x) || Unordered(y)))
    return UndefinedValue;
  return BooleanValue(DecideComparison(x, y, op));
}

// ---- logic ----

static int32_t SignedBits(const Value& v) {
  // The subtraction brings 2^31 to 2^32 - 1 into the int32_t range before the cast, which is
  // undefined outside it. It applies to a Real too: 3000000000 becomes -1294967296.
  double x = v.re.x;
  if (x >= SignedLimit)
    x -= 4294967296.0;
  return static_cast<int32_t>(x);
}

// HexInteger wins over BinInteger whichever side it is on; a plain Real results only when neither
// kind takes part.
static ValueKind LogicKind(const Value& a, const Value& b, bool unary) {
  if (a.kind == ValueKind::HexInteger || (!unary && b.kind == ValueKind::HexInteger))
    return ValueKind::HexInteger;
  if (a.kind == ValueKind::BinInteger || (!unary && b.kind == ValueKind::BinInteger))
    return ValueKind::BinInteger;
  return ValueKind::Real;
}

static Value BitwiseLogic(const Value& a, const Value& b, int op) {
  int32_t x = SignedBits(a), y = op == OP_NOT ? 0 : SignedBits(b);
  int32_t n = 0;
  switch (op) {
  case OP_AND:
    n = x & y;
    break;
  case OP_OR:
    n = x | y;
    break;
  case OP_XOR:
    n = x ^ y;
    break;
  default:
    n = ~x;
    break;
  }
  Value r = RealValue(ToReal6(static_cast<double>(n)));
  r.kind = LogicKind(a, b, op == OP_NOT);
  // Integer kinds go back to the unsigned form: NOT of a HexInteger 0 gives n = -1 and stores
  // 4294967295, while NOT of a Real 0 stays -1.
  if (r.kind != ValueKind::Real && n < 0)
    r.re = ToReal6(n + 4294967296.0);
  return r;
}

static Value BooleanLogic(const Value& a, const Value& b, int op) {
  bool x = !IsZeroReal(a.re), y = !IsZeroReal(b.re);
  switch (op) {
  case OP_AND:
    return BooleanValue(x && y);
  case OP_OR:
    return BooleanValue(x || y);
  case OP_XOR:
    // Comparing re directly works because Booleans hold just -1 or 0.
    return BooleanValue(!(a.re == b.re));
  default:
    return BooleanValue(!x);
  }
}

Value LogicValues(const Value& a, const Value& b, int op) {
  if (ErrorPending())
    return UndefinedValue;
  bool unary = op == OP_NOT;
  // Unknown operators must stop here, because the default branch of both helpers means NOT.
  if (op != OP_AND && op != OP_OR && op != OP_XOR && !unary)
    return UndefinedValue;
  if (IsWhole(a) && (unary || IsWhole(b)))
    return BitwiseLogic(a, b, op);
  if (a.kind == ValueKind::Boolean && (unary || b.kind == ValueKind::Boolean))
    return BooleanLogic(a, b, op);
  return UndefinedValue;
}

// ---- conversions ----

static Value ToIntegerKind(const Value& a, ValueKind kind) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (!IsWhole(a))
    return DuplicateValue(a);
  // Adding 2^32 gives a negative number its two's complement pattern: -1 becomes 4294967295, the
  // inverse of ToSignedValue.
  Value r = RealValue(a.re.x < 0 ? ToReal6(a.re.x + 4294967296.0) : a.re);
  r.kind = kind;
  return r;
}

Value ToHexValue(const Value& a) { return ToIntegerKind(a, ValueKind::HexInteger); }
Value ToBinValue(const Value& a) { return ToIntegerKind(a, ValueKind::BinInteger); }

Value ToSignedValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (!IsWhole(a))
    return DuplicateValue(a);
  return RealValue(a.re.x >= SignedLimit ? ToReal6(a.re.x - 4294967296.0) : a.re);
}

Value RealPartValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (a.kind == ValueKind::BigNumber) {
    Value only = a;
    only.b = BigPart{};
    Value r;
    r.kind = ValueKind::BigNumber;
    CopyBigNumber(only, r);  // copies a and c; b is the empty part
    // Without b, the remaining a and c can share a factor: (2 + 3i) / 4 leaves 2 / 4.
    NormalizeBigNumber(r);
    return r;
  }
  Value r = a;
  if (r.kind == ValueKind::Complex)
    r.kind = ValueKind::Real;
  // The imaginary part is cleared along with the kind, since DecideComparison looks at im whatever
  // the kind is.
  r.im = Real6{};
  return r;
}

// IM of a BigNumber is the real big number b / c, as IM of the float kinds is real.
Value ImagPartValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  if (a.kind == ValueKind::BigNumber) {
    Value only = a;
    // The b part moves into the place of a with its sign, over the same c; `only` is a local
    // record, so the operand keeps its parts.
    only.a = a.b;
    only.b = BigPart{};
    Value r;
    r.kind = ValueKind::BigNumber;
    CopyBigNumber(only, r);
    NormalizeBigNumber(r);
    return r;
  }
  return RealValue(a.kind == ValueKind::Complex ? a.im : Real6{});
}

Value ConjugateValue(const Value& a) {
  if (ErrorPending() || !IsNumericKind(a.kind))
    return UndefinedValue;
  Value r = DuplicateValue(a);
  // The sign turns on the duplicate, not the operand. An empty b is zero and is left alone, so no
  // negative zero arises.
  if (r.kind == ValueKind::BigNumber && r.b.length != 0)
    r.b.positive = !r.b.positive;
  if (r.kind == ValueKind::Complex)
    r.im = Negate(r.im);
  return r;
}

Value ParityValue(const Value& a) {
  if (ErrorPending() || !IsWhole(a))
    return UndefinedValue;
  double n = a.re.x;
  if (IsIntegerKind(a.kind) && n >= SignedLimit)
    n -= 4294967296.0;
  int64_t k = static_cast<int64_t>(n);
  // The remainder of a negative odd number is -1, so the test is against 0: -3 % 2 is -1 and gives
  // MinusOneValue.
  return k % 2 == 0 ? OneValue : MinusOneValue;
}
