// ValueRecord: constants, value makers and the cell routines that respect
// what a value owns.
#include "value/ValueRecord.h"

#include <cstring>
#include <numbers>
#include <vector>

#include "app/ProgramState.h"
#include "lang/Cells.h"
#include "modules/BigNumber.h"
#include "modules/Matrix.h"
#include "platform/Heap.h"
#include "screen/StatusLine.h"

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
  v.re = ToReal6(b ? -1.0L : 0.0L);
  return v;
}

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
  if (v.kind != ValueKind::String || !v.text) return {};
  return std::string(reinterpret_cast<const char*>(v.text + 1), v.text[0]);
}

void ReleaseValue(Value& v) {
  if (v.kind == ValueKind::String && v.text) HeapGive(v.text);
  if (v.kind == ValueKind::BigNumber) ReleaseBigNumber(v);
  v = UndefinedValue;
}

// Gives `v`, a bitwise copy, its own heap payload.
static void OwnPayload(Value& v, const Value& source) {
  if (v.kind == ValueKind::String && source.text) {
    v.text = static_cast<unsigned char*>(HeapTake(TextBlockSize));
    std::memcpy(v.text, source.text, TextBlockSize);
  } else if (v.kind == ValueKind::BigNumber) {
    CopyBigNumber(source, v);
  }
}

Value DuplicateValue(const Value& v) {
  Value copy = v;
  OwnPayload(copy, v);
  return copy;
}

bool IsFloatKind(ValueKind k) { return k <= ValueKind::BinInteger; }
bool IsRealKind(ValueKind k) { return k >= ValueKind::Real && k <= ValueKind::BinInteger; }
bool IsNumericKind(ValueKind k) { return k <= ValueKind::BigNumber; }
bool IsIntegerKind(ValueKind k) { return k == ValueKind::HexInteger || k == ValueKind::BinInteger; }

bool IsWhole(const Value& v) {
  if (IsIntegerKind(v.kind)) return true;
  if (v.kind != ValueKind::Real && !(v.kind == ValueKind::Complex && IsZeroReal(v.im)))
    return false;
  if (v.re.x < -2147483647.0 || v.re.x > 2147483647.0) return v.re.x == -2147483648.0;
  int32_t n = 0;
  return TruncToInt32(v.re, n) && static_cast<double>(n) == v.re.x;
}

bool IsZero(const Value& v) {
  if (IsFloatKind(v.kind))
    return IsZeroReal(v.re) && (v.kind != ValueKind::Complex || IsZeroReal(v.im));
  if (v.kind == ValueKind::BigNumber) return v.a.length == 0 && v.b.length == 0;
  return false;
}

Cell* NewValueCell(const Value& value) {
  Cell* c = NewCell(CellKind::Constant);
  c->value = DuplicateValue(value);
  return c;
}

Cell* NewUndefinedCell() { return NewValueCell(UndefinedValue); }
Cell* NewTrueCell() { return NewValueCell(TrueValue); }
Cell* NewFalseCell() { return NewValueCell(FalseValue); }

Cell* NewOpCell(int op, Cell* first, Cell* second) {
  Cell* c = NewCell(CellKind::Operator);
  c->op = static_cast<uint8_t>(op);
  c->operands = first;
  if (first) first->next = second;
  return c;
}

// Frees what one cell owns besides its chains (text, digits, matrix
// elements) and hands the chains below it to `pending`.
static void TakeApart(Cell* c, std::vector<Cell*>& pending) {
  auto push = [&pending](Cell*& chain) {
    if (chain) pending.push_back(chain);
    chain = nullptr;
  };
  switch (c->kind) {
  case CellKind::Constant: ReleaseValue(c->value); break;
  case CellKind::Name: push(c->args); break;
  case CellKind::Operator: push(c->operands); break;
  case CellKind::List: push(c->elements); break;
  case CellKind::Sublist: push(c->items); break;
  case CellKind::Matrix: FreeMatrixElements(c); break;
  case CellKind::MatrixForm: push(c->rowsChain); break;
  case CellKind::Row: push(c->element); break;
  case CellKind::Parameter: break;
  }
}

// Works through a list of pending chains rather than recursing, so that a
// formula nested as deep as memory allows is freed without using the stack.
void FreeCells(Cell*& chain) {
  std::vector<Cell*> pending;
  for (Cell* c = chain; c || !pending.empty();) {
    if (!c) {
      c = pending.back();
      pending.pop_back();
    }
    Cell* next = c->next;
    TakeApart(c, pending);
    HeapGive(c);
    c = next;
  }
  chain = nullptr;
}

// Copies what hangs under `source` into `copy` (a bitwise copy of it).
static void CopyPayload(Cell* copy, const Cell* source) {
  switch (source->kind) {
  case CellKind::Constant: OwnPayload(copy->value, source->value); break;
  case CellKind::Name: copy->args = CopyCells(source->args); break;
  case CellKind::Operator: copy->operands = CopyCells(source->operands); break;
  case CellKind::List: copy->elements = CopyCells(source->elements); break;
  case CellKind::Sublist: copy->items = CopyCells(source->items); break;
  case CellKind::MatrixForm: copy->rowsChain = CopyCells(source->rowsChain); break;
  case CellKind::Row: copy->element = CopyCells(source->element); break;
  case CellKind::Parameter:
  case CellKind::Matrix: break;
  }
}

static Cell* CopyMatrix(const Cell* source) {
  Cell* m = NewMatrixCell(source->rows, source->columns);
  for (int i = 1; i <= source->rows && !ErrorPending(); ++i)
    for (int j = 1; j <= source->columns && !ErrorPending(); ++j)
      MatrixElement(m, i, j) = CopyCell(MatrixElement(const_cast<Cell*>(source), i, j));
  return m;
}

Cell* CopyCells(const Cell* chain) {
  Cell* head = nullptr;
  Cell** tail = &head;
  for (const Cell* s = chain; s && !ErrorPending(); s = s->next) {
    if (NotEnoughMemory(0)) {
      SetError("Not enough memory to complete this operation");
      break;
    }
    Cell* copy = nullptr;
    if (s->kind == CellKind::Matrix) {
      copy = CopyMatrix(s);
    } else {
      copy = static_cast<Cell*>(HeapTake(sizeof(Cell)));
      new (copy) Cell(*s);
      copy->next = nullptr;
      // Clear the owned links first, so that a failure below frees only what was copied.
      copy->args = copy->operands = copy->elements = copy->items = copy->rowsChain =
          copy->element = nullptr;
      CopyPayload(copy, s);
    }
    *tail = copy;
    tail = &copy->next;
  }
  if (ErrorPending()) FreeCells(head);
  return head;
}

Cell* CopyCell(const Cell* cell) {
  if (!cell) return nullptr;
  Cell* c = const_cast<Cell*>(cell);
  Cell* next = c->next;
  c->next = nullptr;
  Cell* copy = CopyCells(c);
  c->next = next;
  return copy;
}

static const Value* CellValue(const Cell* c) {
  return c && c->kind == CellKind::Constant ? &c->value : nullptr;
}

bool CellIsWhole(const Cell* c) { return CellValue(c) && IsWhole(c->value); }
bool CellIsZero(const Cell* c) { return CellValue(c) && IsZero(c->value); }

// Whether a constant cell holds the number sign * 1.
static bool CellIsUnit(const Cell* c, double sign) {
  const Value* v = CellValue(c);
  if (!v) return false;
  if (IsFloatKind(v->kind))
    return v->re.x == sign && (v->kind != ValueKind::Complex || IsZeroReal(v->im));
  if (v->kind != ValueKind::BigNumber) return false;
  bool positive = sign > 0;
  return v->b.length == 0 && v->c.length == 0 && (v->a.positive != 0) == positive &&
         v->a.length == 1 && BigPartDigitValue(v->a) == 1;
}

bool CellIsOne(const Cell* c) { return CellIsUnit(c, 1); }
bool CellIsMinusOne(const Cell* c) { return CellIsUnit(c, -1); }
bool CellIsUndefined(const Cell* c) {
  return CellValue(c) && c->value.kind == ValueKind::Undefined;
}
bool CellIsTrue(const Cell* c) {
  return CellValue(c) && c->value.kind == ValueKind::Boolean && !IsZeroReal(c->value.re);
}
bool CellIsFalse(const Cell* c) {
  return CellValue(c) && c->value.kind == ValueKind::Boolean && IsZeroReal(c->value.re);
}
