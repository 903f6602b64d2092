// ValueRecord: constants and value makers, and what a value owns.
#include "value/ValueRecord.h"

#include <gmp.h>

#include <cstring>
#include <numbers>

#include "platform/Heap.h"
#include "platform/PendingError.h"

// ---- the digits a BigNumber owns (GMP integers in heap blocks) ----

static mpz_ptr PartInteger(const BigPart& p) { return static_cast<mpz_ptr>(p.digits); }

// Overwrites dst.digits without releasing it, so dst must not be the sole owner of digits. In
// OwnPayload it holds only a bitwise copy of the source's pointer, which has to be replaced.
static void CopyPart(const BigPart& src, BigPart& dst) {
  dst.positive = src.positive;
  dst.length = src.length;
  dst.digits = nullptr;
  if (!src.digits)
    return;
  // The mpz struct itself sits in a heap block, while GMP manages the limbs it points to.
  auto* z = static_cast<mpz_ptr>(HeapTake(sizeof(__mpz_struct)));
  mpz_init_set(z, PartInteger(src));
  dst.digits = z;
}

static void ReleasePart(BigPart& p) {
  if (p.digits) {
    // The limbs go first: mpz_clear reads the struct inside the block that HeapGive then returns.
    mpz_clear(PartInteger(p));
    HeapGive(p.digits);
  }
  p = BigPart{};
}

void CopyBigNumber(const Value& src, Value& dst) {
  CopyPart(src.a, dst.a);
  CopyPart(src.b, dst.b);
  CopyPart(src.c, dst.c);
}

void ReleaseBigNumber(Value& v) {
  ReleasePart(v.a);
  ReleasePart(v.b);
  ReleasePart(v.c);
}

// ---- value makers ----

Value RealValue(Real6 x) {
  Value v;
  v.kind = ValueKind::Real;
  v.re = x;
  return v;
}

Value RealValue(double x) { return RealValue(ToReal6(x)); }

Value ComplexValue(Real6 re, Real6 im) {
  Value v;
  v.kind = ValueKind::Complex;
  v.re = re;
  v.im = im;
  return v;
}

Value BooleanValue(bool b) {
  Value v;
  v.kind = ValueKind::Boolean;
  v.re = Real6{b ? -1.0 : 0.0};  // both exact in a Real6
  return v;
}

// Any uint32_t fits in 40 significant bits, so the conversion is exact: 4294967295 stays
// 4294967295.
Value IntegerValue(ValueKind kind, uint32_t n) {
  Value v;
  v.kind = kind;
  v.re = ToReal6(static_cast<long double>(n));
  return v;
}

static Value Constant(ValueKind kind, long double re, long double im = 0) {
  Value v;
  v.kind = kind;
  v.re = ToReal6(re);
  v.im = ToReal6(im);
  return v;
}

// These constants are built through ToReal6 at start-up, so static initializers in other files
// can't rely on them being ready.
const Value ImaginaryUnitValue = Constant(ValueKind::Complex, 0, 1);
const Value MinusOneValue = Constant(ValueKind::Real, -1);
const Value ZeroValue = Constant(ValueKind::Real, 0);
const Value OneValue = Constant(ValueKind::Real, 1);
const Value TwoValue = Constant(ValueKind::Real, 2);
const Value ThreeValue = Constant(ValueKind::Real, 3);
const Value FourValue = Constant(ValueKind::Real, 4);
const Value HalfValue = Constant(ValueKind::Real, 0.5);
const Value PiValue = Constant(ValueKind::Real, std::numbers::pi_v<long double>);
const Value HalfPiValue = Constant(ValueKind::Real, std::numbers::pi_v<long double> / 2);
const Value EValue = Constant(ValueKind::Real, std::numbers::e_v<long double>);
const Value UndefinedValue = Constant(ValueKind::Undefined, 0);
const Value TrueValue = Constant(ValueKind::Boolean, -1);
const Value FalseValue = Constant(ValueKind::Boolean, 0);

// Stores a length byte and then the characters, without a terminator: "AB" becomes 2, 'A', 'B'.
// Text beyond MaxTextLength is cut off. The returned value owns the block until ReleaseValue.
Value NewStringValue(std::string_view text) {
  Value v;
  v.kind = ValueKind::String;
  v.text = static_cast<unsigned char*>(HeapTake(TextBlockSize));
  size_t n = text.size() < MaxTextLength ? text.size() : MaxTextLength;
  v.text[0] = static_cast<unsigned char>(n);
  std::memcpy(v.text + 1, text.data(), n);
  return v;
}

std::string StringText(const Value& v) {
  if (v.kind != ValueKind::String || !v.text)
    return {};
  return std::string(reinterpret_cast<const char*>(v.text + 1), v.text[0]);
}

void ReleaseValue(Value& v) {
  if (v.kind == ValueKind::String && v.text)
    HeapGive(v.text);
  if (v.kind == ValueKind::BigNumber)
    ReleaseBigNumber(v);
  // Dropping the kind and pointers makes a second release of v harmless; other bitwise copies of v
  // still point at the freed payload.
  v = UndefinedValue;
}

// Gives `v`, a bitwise copy, its own heap payload.
static void OwnPayload(Value& v, const Value& source) {
  if (v.kind == ValueKind::String && source.text) {
    v.text = static_cast<unsigned char*>(HeapTake(TextBlockSize));
    // Copies the whole block whatever the length byte says, so each source text must span
    // TextBlockSize bytes, as in NewStringValue.
    std::memcpy(v.text, source.text, TextBlockSize);
  } else if (v.kind == ValueKind::BigNumber) {
    CopyBigNumber(source, v);
  }
}

// Plain assignment shares the payload, and releasing both values would free it twice; this copy
// can be released on its own.
Value DuplicateValue(const Value& v) {
  Value copy = v;
  OwnPayload(copy, v);
  return copy;
}

// These tests compare positions in ValueKind, so reordering or inserting kinds changes their
// answers.
bool IsFloatKind(ValueKind k) { return k <= ValueKind::BinInteger; }
bool IsRealKind(ValueKind k) { return k >= ValueKind::Real && k <= ValueKind::BinInteger; }
bool IsNumericKind(ValueKind k) { return k <= ValueKind::BigNumber; }
bool IsIntegerKind(ValueKind k) { return k == ValueKind::HexInteger || k == ValueKind::BinInteger; }

bool IsWholeReal(Real6 x) {
  // Outside this range only -2^31 counts as whole; 3000000000 gives false although it has no
  // fraction.
  if (x.x < -2147483647.0 || x.x > 2147483647.0)
    return x.x == -2147483648.0;
  int32_t n = 0;
  return TruncToInt32(x, n) && static_cast<double>(n) == x.x;
}

bool IsWhole(const Value& v) {
  // Integer kinds skip the range test, so an IntegerValue of 4294967295 is whole here, while a
  // Real of that size is not.
  if (IsIntegerKind(v.kind))
    return true;
  if (v.kind != ValueKind::Real && !(v.kind == ValueKind::Complex && IsZeroReal(v.im)))
    return false;
  return IsWholeReal(v.re);
}

bool IsZero(const Value& v) {
  if (IsFloatKind(v.kind))
    return IsZeroReal(v.re) && (v.kind != ValueKind::Complex || IsZeroReal(v.im));
  // A BigNumber is judged by the lengths of a and b alone; c plays no part.
  if (v.kind == ValueKind::BigNumber)
    return v.a.length == 0 && v.b.length == 0;
  return false;
}
