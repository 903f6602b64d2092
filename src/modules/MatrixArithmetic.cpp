/*
 * Sorts matrices by their elements into float, exact or symbolic work and supplies the element
 * arithmetic and checked allocation for it. The choice scans the elements of one or both operands,
 * Symbolic winning over Float and Float over Exact. CombineCells consumes its operands, so the Sym
 * operators hand it copies and leave their own operands intact. They read SymbolicFinal at each
 * step, so it has to hold the wanted mode before an algorithm on Sym starts. Failures set the
 * pending error and give null.
 */
#include "modules/MatrixArithmetic.h"

#include <cmath>

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "platform/PendingError.h"
#include "screen/StatusLine.h"
#include "value/Arithmetic.h"
#include "value/OperatorTable.h"

static std::string MatrixOperatorName(int op) { return OperatorTable[op].name; }

bool SymbolicFinal = true;

constexpr double LargestExactWhole = 549755813888.0;  // 2^39: every whole Real6 below is exact

static bool IsRealNumber(const Value& v) {
  if (v.kind == ValueKind::BigNumber)
    return v.b.length == 0;
  return IsRealKind(v.kind) || (v.kind == ValueKind::Complex && IsZeroReal(v.im));
}

// 2.5 truncates to 2 and fails, -7 passes. A real big number is accepted before its value is ever
// read as a double.
static bool IsExactElement(const Cell* e) {
  if (!e || e->kind != CellKind::Constant)
    return false;
  const Value& v = e->value;
  if (v.kind == ValueKind::BigNumber)
    return v.b.length == 0;
  // Whole numbers below 2^39 are what the user typed, beyond 32 bits too
  // (1E10); a larger Real6 such as 1E30 is only near the typed number, so
  // it stays a float.
  double x = ToDouble(v.re);
  return IsRealNumber(v) && std::trunc(x) == x && std::fabs(x) < LargestExactWhole;
}

// A big number with a second part is refused here, which sends its matrix to the symbolic engine.
static bool IsFloatElement(const Cell* e) {
  return e && e->kind == CellKind::Constant &&
         (IsFloatKind(e->value.kind) ||
          (e->value.kind == ValueKind::BigNumber && e->value.b.length == 0));
}

static long ElementCount(const Cell* m) { return static_cast<long>(m->rows) * m->columns; }

bool AllNumbers(const Cell* m) {
  for (long k = 0; k < ElementCount(m); ++k)
    if (!IsFloatElement(m->matrix[k]))
      return false;
  return true;
}

bool AnyComplex(const Cell* m) {
  for (long k = 0; k < ElementCount(m); ++k) {
    const Cell* e = m->matrix[k];
    if (e && e->kind == CellKind::Constant && !IsRealNumber(e->value))
      return true;
  }
  return false;
}

// An inexact number just clears the flag, because a later formula must still win: {1, 0.5, x}
// loses Exact at 0.5 and returns Symbolic at x.
static MatrixEngine EngineOfOne(const Cell* m) {
  bool exact = true;
  for (long k = 0; k < ElementCount(m); ++k) {
    const Cell* e = m->matrix[k];
    if (!IsFloatElement(e))
      return MatrixEngine::Symbolic;
    if (exact && !IsExactElement(e))
      exact = false;
  }
  return exact ? MatrixEngine::Exact : MatrixEngine::Float;
}

MatrixEngine EngineOf(const Cell* a, const Cell* b) {
  MatrixEngine x = EngineOfOne(a);
  if (!b || b->kind != CellKind::Matrix)
    return x;
  MatrixEngine y = EngineOfOne(b);
  if (x == MatrixEngine::Symbolic || y == MatrixEngine::Symbolic)
    return MatrixEngine::Symbolic;
  if (x == MatrixEngine::Float || y == MatrixEngine::Float)
    return MatrixEngine::Float;
  return MatrixEngine::Exact;
}

Cell* CombineCells(bool final, int op, Cell* a, Cell* b) {
  if (!a || !ErrorText.empty()) {
    FreeCells(a);
    FreeCells(b);
    return nullptr;
  }
  // b is tested first, so a one-operand op, with b null, goes to the evaluator.
  bool plain = b && a->kind == CellKind::Constant && b->kind == CellKind::Constant &&
               IsFloatKind(a->value.kind) && IsFloatKind(b->value.kind) &&
               (op == OP_PLUS || op == OP_MINUS || op == OP_TIMES);
  if (plain) {
    // The result reuses a's cell, so just b is left to free.
    a->value = op == OP_PLUS    ? AddValues(a->value, b->value)
               : op == OP_MINUS ? SubtractValues(a->value, b->value)
                                : MultiplyValues(a->value, b->value);
    FreeCells(b);
    return a;
  }
  // The op cell holds a and b, so freeing it after the evaluation releases both operands.
  Cell* temp = NewOpCell(op, a, b);
  Cell* result = EvaluateCopy(temp, final);
  FreeCells(temp);
  // An empty result without an error becomes UNDEFINED, so that null keeps meaning failure to the
  // callers.
  if (ErrorText.empty() && !result)
    result = NewUndefinedCell();
  return result;
}

// i and j count from 1 and are not checked: (2,3) with 4 columns is 1 * 4 + 2 = 6.
const Cell* ElementAt(const Cell* m, int i, int j) {
  return m->matrix[(i - 1) * static_cast<long>(m->columns) + (j - 1)];
}

Cell* ElementCopy(const Cell* m, int i, int j) {
  const Cell* e = ElementAt(m, i, j);
  return e ? CopyCell(e) : NewUndefinedCell();
}

Cell* TakeMatrixOrFail(long rows, long columns) {
  if (rows < 1 || columns < 1 || rows > MaxMatrixDimension || columns > MaxMatrixDimension) {
    SetError("A matrix has 1 to 32767 rows and columns");
    return nullptr;
  }
  // The range test above bounds this product by 32767 * 32767 = 1073676289. The estimate then
  // counts a pointer and one cell for each element, as the caller is about to fill them.
  long n = rows * columns;
  if (NotEnoughMemory(n * static_cast<long>(sizeof(Cell*) + sizeof(Cell)))) {
    SetError("Not enough memory to complete this operation");
    return nullptr;
  }
  return NewMatrixCell(static_cast<int>(rows), static_cast<int>(columns));
}

bool WithinLimit(int op, long rows, long columns, long limit) {
  if (rows <= limit && columns <= limit)
    return true;
  SetError(MatrixOperatorName(op) + " is limited to matrices of at most " + std::to_string(limit) +
           " rows and columns");
  return false;
}

void DimensionError(int op) {
  SetError("Matrix dimensions do not agree for " + MatrixOperatorName(op));
}

Cell* OwningValueCell(const Value& v) {
  Cell* c = NewCell(CellKind::Constant);
  c->value = v;
  return c;
}

// The bound is tighter than finite: 1e37 passes, while 2e37 gives UNDEFINED before the narrowing
// to Real6.
Value FloatValue(double re, double im) {
  if (!std::isfinite(re) || !std::isfinite(im) || std::fabs(re) > 1e37 || std::fabs(im) > 1e37)
    return UndefinedValue;
  if (im == 0)
    return RealValue(re);
  return ComplexValue(ToReal6(re), ToReal6(im));
}

// ---- Sym ----

Sym::Sym() : c(NewValueCell(ZeroValue)) {}
Sym::Sym(int n) : c(NewValueCell(RealValue(static_cast<double>(n)))) {}
Sym::Sym(const Sym& o) : c(o.c ? CopyCell(o.c) : nullptr) {}
// The self test matters because c is freed before o.c is copied.
Sym& Sym::operator=(const Sym& o) {
  if (this != &o) {
    FreeCells(c);
    c = o.c ? CopyCell(o.c) : nullptr;
  }
  return *this;
}
Sym& Sym::operator=(Sym&& o) noexcept {
  if (this != &o) {
    FreeCells(c);
    c = o.c;
    o.c = nullptr;
  }
  return *this;
}
Sym::~Sym() { FreeCells(c); }

// A null cell marks a failed element. It passes through later operations without evaluation, so an
// algorithm can run to its end after an error.
static Sym SymCombine(int op, const Sym& a, const Sym* b) {
  if (!a.c || (b && !b->c))
    return Sym(nullptr);
  return Sym(CombineCells(SymbolicFinal, op, CopyCell(a.c), b ? CopyCell(b->c) : nullptr));
}
Sym operator+(const Sym& a, const Sym& b) { return SymCombine(OP_PLUS, a, &b); }
Sym operator-(const Sym& a, const Sym& b) { return SymCombine(OP_MINUS, a, &b); }
Sym operator*(const Sym& a, const Sym& b) { return SymCombine(OP_TIMES, a, &b); }
Sym operator/(const Sym& a, const Sym& b) { return SymCombine(OP_DIVIDE, a, &b); }
Sym operator-(const Sym& a) { return SymCombine(OP_CHS, a, nullptr); }

// ---- Rational ----

Rational operator+(const Rational& a, const Rational& b) {
  Rational r;
  mpq_add(r.q, a.q, b.q);
  return r;
}
Rational operator-(const Rational& a, const Rational& b) {
  Rational r;
  mpq_sub(r.q, a.q, b.q);
  return r;
}
Rational operator*(const Rational& a, const Rational& b) {
  Rational r;
  mpq_mul(r.q, a.q, b.q);
  return r;
}
// b must not be zero, since GMP raises a division error; IsZero tells beforehand.
Rational operator/(const Rational& a, const Rational& b) {
  Rational r;
  mpq_div(r.q, a.q, b.q);
  return r;
}
Rational operator-(const Rational& a) {
  Rational r;
  mpq_neg(r.q, a.q);
  return r;
}
