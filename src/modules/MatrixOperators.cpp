/*
 * Carries out operators on matrix cells and evaluates a polynomial at a square matrix. MatrixUnary
 * and MatrixBinary clear the result, evaluate literal operands and pass on to Unary or Binary,
 * whose switches pick a whole-matrix operation or fall through to ElementWise. Products, inverses,
 * solves and determinants ask EngineFor whether to work in float, exact or symbolic arithmetic.
 * Errors travel through the shared ErrorText, which loops test so that they can stop early and
 * free what they began. Cells made on the way belong to the function that made them until they
 * become the result.
 */
#include "modules/MatrixOperators.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "interp/Dispatch.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/MatrixEngines.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

void InitMatrixOperatorsModule() {}

namespace {

std::string OpName(int op) { return OperatorTable[op].name; }

bool IsMatrixCell(const Cell* c) { return c && c->kind == CellKind::Matrix; }

// An operand as an evaluated matrix: a literal is evaluated here.
struct MatrixOperand {
  Cell* cell = nullptr;  // read only
  Cell* made = nullptr;  // owned: the evaluated literal
  MatrixOperand(bool final, Cell* x) {
    cell = x;
    if (x && x->kind == CellKind::MatrixForm) {
      // made keeps the ownership and cell only points at it. Either may be null after a failed
      // evaluation, so the callers test ErrorText and cell.
      EvaluateMatrixForm(final, x, made);
      cell = made;
    }
  }
  // Frees only the evaluated literal; a cell passed in still belongs to the caller.
  ~MatrixOperand() { FreeCells(made); }
  // A copy would free the same made cell twice.
  MatrixOperand(const MatrixOperand&) = delete;
  MatrixOperand& operator=(const MatrixOperand&) = delete;
};

// Sets the error itself, so a caller only has to return when this is false.
bool Square(int op, const Cell* m) {
  if (m->rows == m->columns)
    return true;
  SetError(OpName(op) + " needs a square matrix");
  return false;
}

bool Numbers(int op, const Cell* m) {
  if (AllNumbers(m))
    return true;
  SetError(OpName(op) + " needs a matrix of numbers");
  return false;
}

// An element result may not be a list or a matrix.
Cell* CheckedElement(Cell* e) {
  // The rejected cell is freed here, and the return relies on FreeCells clearing the pointer it is
  // given.
  if (e && (e->kind == CellKind::List || e->kind == CellKind::Matrix)) {
    SetError("A matrix element cannot be a list or a matrix");
    FreeCells(e);
  }
  return e;
}

bool IsFloatCell(const Cell* c) {
  return c && c->kind == CellKind::Constant && IsFloatKind(c->value.kind);
}

// The four operations on two float numbers, without copies or the
// evaluator: the inner step of M + N over large matrices.
Cell* PlainElement(int op, const Cell* a, const Cell* b) {
  // Null means "not handled here", not an error: ElementWise then goes through CombineCells.
  // One-operand operators, with b null, take that way too.
  if (!b || !IsFloatCell(a) || !IsFloatCell(b))
    return nullptr;
  switch (op) {
  case OP_PLUS:
    return NewValueCell(AddValues(a->value, b->value));
  case OP_MINUS:
    return NewValueCell(SubtractValues(a->value, b->value));
  case OP_TIMES:
    return NewValueCell(MultiplyValues(a->value, b->value));
  case OP_DIVIDE:
    return NewValueCell(DivideValues(a->value, b->value));
  default:
    return nullptr;
  }
}

// op over the elements of x and y, either of which may be a scalar that
// is repeated; y null for a one-operand operator.
Cell* ElementWise(bool final, int op, const Cell* x, const Cell* y) {
  // At least one operand must be a matrix. When both are, Binary has already checked that their
  // shapes agree, so one index k serves both.
  const Cell* shape = IsMatrixCell(x) ? x : y;
  Cell* m = TakeMatrixOrFail(shape->rows, shape->columns);
  long n = static_cast<long>(shape->rows) * shape->columns;
  for (long k = 0; m && k < n && ErrorText.empty(); ++k) {
    const Cell* a = IsMatrixCell(x) ? x->matrix[k] : x;
    const Cell* b = !y ? nullptr : IsMatrixCell(y) ? y->matrix[k] : y;
    if (Cell* plain = PlainElement(op, a, b)) {
      m->matrix[k] = plain;
      continue;
    }
    // CombineCells takes over the cells it is given, hence the copies of operands that are only
    // read here. An empty element is passed as an undefined cell.
    m->matrix[k] = CheckedElement(
        CombineCells(final, op, a ? CopyCell(a) : NewUndefinedCell(), b ? CopyCell(b) : nullptr));
  }
  // A partly filled matrix is not handed out after an error.
  if (!ErrorText.empty())
    FreeCells(m);
  return m;
}

// Gives the plain transpose, or the conjugate transpose when conjugate is true.
Cell* Transposed(bool final, const Cell* m, bool conjugate) {
  Cell* t = TakeMatrixOrFail(m->columns, m->rows);
  for (int i = 1; t && i <= m->rows && ErrorText.empty(); ++i)
    for (int j = 1; j <= m->columns; ++j) {
      // The copy is either stored directly or consumed by CombineCells, so nothing is left to
      // free.
      Cell* e = ElementCopy(m, i, j);
      MatrixElement(t, j, i) = conjugate ? CombineCells(final, OP_CONJ, e, nullptr) : e;
    }
  if (!ErrorText.empty())
    FreeCells(t);
  return t;
}

// s is copied into each diagonal place and still belongs to the caller.
Cell* ScaledIdentity(const Cell* s, int n) {
  Cell* m = TakeMatrixOrFail(n, n);
  for (int i = 1; m && i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      MatrixElement(m, i, j) = i == j ? CopyCell(s) : NewValueCell(ZeroValue);
  return m;
}

// Exact work grows faster than the matrix (the numbers grow too): past
// these sizes whole numbers go to the float engine, so that no operation
// runs for minutes.
constexpr long ExactEliminationLimit = 100;  // inverse, solve, RREF, RANK, CHARPOLY
constexpr long ExactProductLimit = 200;      // products and DET by Bareiss

MatrixEngine EngineFor(int op, const Cell* a, const Cell* b = nullptr) {
  MatrixEngine engine = EngineOf(a, b);
  if (engine != MatrixEngine::Exact)
    return engine;
  // The largest dimension of either matrix decides. A 150 by 150 product of exact numbers stays
  // exact, while an inverse of that size goes to float; at exactly the limit the work is still
  // exact.
  long n = std::max(a->rows, a->columns);
  if (IsMatrixCell(b))
    n = std::max<long>({n, b->rows, b->columns});
  long limit = op == OP_DET || op == OP_TIMES ? ExactProductLimit : ExactEliminationLimit;
  return n > limit ? MatrixEngine::Float : MatrixEngine::Exact;
}

void ProductOf(bool final, const Cell* a, const Cell* b, Cell*& result) {
  if (a->columns != b->rows)
    return DimensionError(OP_TIMES);
  switch (EngineFor(OP_TIMES, a, b)) {
  case MatrixEngine::Float:
    return FloatProduct(a, b, result);
  case MatrixEngine::Exact:
    return ExactProduct(a, b, result);
  case MatrixEngine::Symbolic:
    return SymbolicProduct(final, a, b, result);
  }
}

// op names the operator in the error message and picks the size limit, so M^-1 reports as ^.
void InverseOf(bool final, int op, const Cell* a, Cell*& result) {
  if (!Square(op, a))
    return;
  switch (EngineFor(op, a)) {
  case MatrixEngine::Float:
    return FloatInverse(a, result);
  case MatrixEngine::Exact:
    return ExactInverse(a, result);
  case MatrixEngine::Symbolic:
    return SymbolicInverse(final, a, result);
  }
}

// a\b.
void SolveOf(bool final, int op, const Cell* a, const Cell* b, Cell*& result) {
  if (a->rows != b->rows)
    return DimensionError(op);
  MatrixEngine engine = EngineFor(op, a, b);
  // Exact numbers in a rectangular system go to FloatSolve as well; ExactSolve is given square
  // systems only.
  if (engine == MatrixEngine::Float || (engine == MatrixEngine::Exact && a->rows != a->columns))
    return FloatSolve(a, b, result);
  if (engine == MatrixEngine::Exact)
    return ExactSolve(a, b, result);
  if (!Square(op, a))
    return;
  // Formulas are solved through the inverse. If that gives no matrix, whatever came back becomes
  // the result, and clearing inverse keeps FreeCells from freeing it.
  Cell* inverse = nullptr;
  SymbolicInverse(final, a, inverse);
  if (IsMatrixCell(inverse))
    SymbolicProduct(final, inverse, b, result);
  else
    result = inverse, inverse = nullptr;
  FreeCells(inverse);
}

// a/b = (b' \ a')'.
void RightDivide(bool final, const Cell* a, const Cell* b, Cell*& result) {
  // x*b = a is the same as b'*x' = a', which SolveOf can take. With a 2 by 3 and b 3 by 3, xt is 3
  // by 2 and the result 2 by 3. Plain transposes are enough, so nothing is conjugated.
  if (a->columns != b->columns)
    return DimensionError(OP_DIVIDE);
  Cell* at = Transposed(final, a, false);
  Cell* bt = Transposed(final, b, false);
  Cell* xt = nullptr;
  if (ErrorText.empty())
    SolveOf(final, OP_DIVIDE, bt, at, xt);
  if (IsMatrixCell(xt))
    result = Transposed(final, xt, false);
  else
    result = xt, xt = nullptr;
  FreeCells(at);
  FreeCells(bt);
  FreeCells(xt);
}

// The whole exponent of M^k, or false with the error set.
bool WholeExponent(const Cell* y, long& k) {
  // The bound of 2^31 keeps the value within long even where long has 32 bits, and lets PowerOf
  // negate it.
  if (y->kind == CellKind::Constant && IsRealKind(y->value.kind) && IsWhole(y->value) &&
      std::fabs(y->value.re.x) < 2147483648.0) {
    k = static_cast<long>(y->value.re.x);
    return true;
  }
  SetError("A matrix can only be raised to a whole power");
  return false;
}

// M^k by repeated squaring; k < 0 inverts first, k = 0 gives EYE.
void PowerOf(bool final, const Cell* m, const Cell* y, Cell*& result) {
  long k = 0;
  if (!Square(OP_POWER, m) || !WholeExponent(y, k))
    return;
  if (k == 0) {
    Cell* one = NewValueCell(OneValue);
    result = ScaledIdentity(one, m->rows);
    FreeCells(one);
    return;
  }
  Cell* base = nullptr;
  if (k < 0) {
    // Inverting once at the start leaves a positive exponent for the loop.
    InverseOf(final, OP_POWER, m, base);
    // An inverse that is not a matrix ends the work and is passed on as it is.
    if (!IsMatrixCell(base)) {
      result = base;
      return;
    }
    k = -k;
  } else {
    base = CopyCell(m);
  }
  // Null stands for the identity, so the first set bit copies base instead of multiplying. For k =
  // 13, binary 1101, acc goes M, M^5, M^13 while base goes M, M^2, M^4, M^8.
  Cell* acc = nullptr;
  while (k && ErrorText.empty()) {
    if (k & 1) {
      Cell* next = nullptr;
      if (acc)
        ProductOf(final, acc, base, next);
      else
        next = CopyCell(base);
      FreeCells(acc);
      acc = next;
    }
    // Shifting before the test saves a squaring after the last bit, whose result would not be
    // used.
    k >>= 1;
    if (k) {
      Cell* squared = nullptr;
      ProductOf(final, base, base, squared);
      FreeCells(base);
      base = squared;
    }
  }
  FreeCells(base);
  if (!ErrorText.empty())
    FreeCells(acc);
  result = acc;
}

// Float matrices are equal when no element differs by more than
// MATRIXTOL times the largest element (at least 1): rounding in a product
// or a decomposition does not make P*M == L*U false.
bool NearMatrices(const Cell* x, const Cell* y) {
  long n = static_cast<long>(x->rows) * x->columns;
  // largest starts at 1, so small matrices are compared by the bare tolerance. With 1e-10,
  // elements up to 2000 may differ by 2e-7. Complex elements are compared by modulus.
  double largest = 1, worst = 0;
  for (long k = 0; k < n; ++k) {
    double xr, xi, yr, yi;
    FloatParts(x->matrix[k], xr, xi);
    FloatParts(y->matrix[k], yr, yi);
    largest = std::max({largest, std::hypot(xr, xi), std::hypot(yr, yi)});
    worst = std::max(worst, std::hypot(xr - yr, xi - yi));
  }
  return worst <= ToDouble(NumberSettings.matrixTolerance) * largest;
}

bool SameMatrices(bool final, const Cell* x, const Cell* y) {
  // Different shapes, or a matrix against a scalar, are simply unequal and raise no error.
  if (!IsMatrixCell(x) || !IsMatrixCell(y) || x->rows != y->rows || x->columns != y->columns)
    return false;
  if (EngineOf(x, y) == MatrixEngine::Float)
    return NearMatrices(x, y);
  long n = static_cast<long>(x->rows) * x->columns;
  // An error also ends this loop, and the answer then means nothing, which is why Binary tests
  // ErrorText before using it.
  for (long k = 0; k < n && ErrorText.empty(); ++k) {
    Cell* same = CombineCells(final, OP_EQ, CopyCell(x->matrix[k]), CopyCell(y->matrix[k]));
    bool equal = CellIsTrue(same);
    FreeCells(same);
    if (!equal)
      return false;
  }
  return true;
}

// x|y: the columns of y after those of x.
void JoinSideBySide(const Cell* x, const Cell* y, Cell*& result) {
  if (!IsMatrixCell(x) || !IsMatrixCell(y) || x->rows != y->rows)
    return DimensionError(OP_BAR);
  // The columns are added as long so that the sum cannot overflow int before TakeMatrixOrFail sees
  // it.
  Cell* m = TakeMatrixOrFail(x->rows, static_cast<long>(x->columns) + y->columns);
  for (int i = 1; m && i <= x->rows; ++i) {
    for (int j = 1; j <= x->columns; ++j)
      MatrixElement(m, i, j) = ElementCopy(x, i, j);
    // Element places count from 1, so column j of y lands at x->columns + j: joining 2 by 3 with 2
    // by 1 puts y in column 4.
    for (int j = 1; j <= y->columns; ++j)
      MatrixElement(m, i, x->columns + j) = ElementCopy(y, i, j);
  }
  result = m;
}

Cell* RealCell(double x) { return NewValueCell(RealValue(x)); }

// The matrix must be square, which Unary checks. CombineCells consumes the running sum each time,
// and a null sum ends the loop.
Cell* TraceOf(bool final, const Cell* m) {
  Cell* sum = ElementCopy(m, 1, 1);
  for (int k = 2; k <= m->rows && sum; ++k)
    sum = CombineCells(final, OP_PLUS, sum, ElementCopy(m, k, k));
  return sum;
}

void DeterminantOf(bool final, const Cell* m, Cell*& result) {
  if (!Square(OP_DET, m))
    return;
  switch (EngineFor(OP_DET, m)) {
  case MatrixEngine::Float:
    return FloatDeterminant(m, result);
  case MatrixEngine::Exact:
    return ExactDeterminant(m, result);
  case MatrixEngine::Symbolic:
    return SymbolicDeterminant(final, m, result);
  }
}

// RREF, RANK and CHARPOLY stay exact on exact input; CHARPOLY also runs
// on formulas; the other decompositions need numbers.
void DecompositionOf(bool final, int op, const Cell* m, Cell*& result) {
  MatrixEngine engine = EngineFor(op, m);
  // CHARPOLY leaves this block only for the float engine, so it continues to FloatDecomposition
  // below.
  if (op == OP_CHARPOLY) {
    if (!Square(op, m))
      return;
    if (engine == MatrixEngine::Exact)
      return ExactCharPoly(m, result);
    if (engine == MatrixEngine::Symbolic)
      return SymbolicCharPoly(final, m, result);
  }
  if (engine == MatrixEngine::Exact && op == OP_RREF)
    return ExactRref(m, result);
  if (engine == MatrixEngine::Exact && op == OP_RANK)
    return ExactRank(m, result);
  // Exact input to the other decompositions goes to float here, and a matrix with formulas is
  // stopped with an error.
  if (Numbers(op, m))
    FloatDecomposition(op, m, result);
}

bool RefusedOnMatrix(int op) {
  // The range test depends on the order of the operator codes: a code placed between these two is
  // refused on matrices as well.
  return (op >= OP_PRECISION && op <= OP_SETMATRIXTOL) || op == OP_STR || op == OP_CHR;
}

void Unary(bool final, const Cell* m, int op, Cell*& result) {
  switch (op) {
  case OP_SQUARE:
    // The square is the matrix product M*M, not the square of each element.
    if (Square(op, m))
      ProductOf(final, m, m, result);
    return;
  case OP_TRANS:
    result = Transposed(final, m, false);
    return;
  case OP_TRANSPOSE:
    result = Transposed(final, m, true);
    return;
  case OP_DET:
    return DeterminantOf(final, m, result);
  case OP_TRACE:
    if (Square(op, m))
      result = TraceOf(final, m);
    return;
  case OP_ROWS:
    result = RealCell(m->rows);
    return;
  case OP_COLS:
    result = RealCell(m->columns);
    return;
  case OP_LU:
  case OP_QR:
  case OP_RREF:
  case OP_RANK:
  case OP_BALANCE:
  case OP_CHARPOLY:
  case OP_EIGENVAL:
  case OP_EIG:
  case OP_SVD:
  case OP_PINV:
  case OP_COND:
    return DecompositionOf(final, op, m, result);
  // An operator without a case of its own is applied to each element, unless RefusedOnMatrix lists
  // it.
  default:
    break;
  }
  if (RefusedOnMatrix(op)) {
    SetError(OpName(op) + " cannot be applied to a matrix");
    return;
  }
  result = ElementWise(final, op, m, nullptr);
}

// The element operator of an element-wise two-operand operator.
int ElementOperator(int op) {
  // Other operators pass unchanged; a scalar times a matrix arrives here as OP_TIMES already.
  if (op == OP_ELTIMES)
    return OP_TIMES;
  if (op == OP_ELDIV)
    return OP_DIVIDE;
  return op;
}

void Binary(bool final, const Cell* x, const Cell* y, int op, Cell*& result) {
  bool mx = IsMatrixCell(x), my = IsMatrixCell(y);
  bool both = mx && my;
  switch (op) {
  case OP_EQ:
  case OP_NE: {
    bool same = SameMatrices(final, x, y);
    // The cell is true when the finding matches the question: equal for OP_EQ, unequal for OP_NE.
    if (ErrorText.empty())
      result = (same == (op == OP_EQ)) ? NewTrueCell() : NewFalseCell();
    return;
  }
  case OP_BAR:
    return JoinSideBySide(x, y, result);
  case OP_POS:
    SetError(OpName(op) + " cannot be applied to a matrix");
    return;
  // Two matrices give the matrix product; with one scalar the break leads to ElementWise.
  case OP_TIMES:
    if (both)
      return ProductOf(final, x, y, result);
    break;
  case OP_DIVIDE:
    if (both)
      return RightDivide(final, x, y, result);
    if (my) {  // s/M = M \ (s I)
      if (!Square(op, y))
        return;
      // The scaled identity is owned here, because SolveOf only reads it, and is freed after the
      // solve.
      Cell* scaled = ScaledIdentity(x, y->rows);
      if (scaled)
        SolveOf(final, op, y, scaled, result);
      FreeCells(scaled);
      return;
    }
    break;
  case OP_LEFTDIV:
    if (both)
      return SolveOf(final, op, x, y, result);
    if (mx) {  // M \ s = M \ (s I)
      if (!Square(op, x))
        return;
      Cell* scaled = ScaledIdentity(y, x->rows);
      if (scaled)
        SolveOf(final, op, x, scaled, result);
      FreeCells(scaled);
      return;
    }
    // Swapping the operands turns the left division into an ordinary division of each element by
    // s.
    result = ElementWise(final, OP_DIVIDE, y, x);  // s \ M = M / s
    return;
  case OP_POWER:
    if (mx && !my)
      return PowerOf(final, x, y, result);
    SetError("A matrix cannot be the exponent of ^");
    return;
  default:
    break;
  }
  // ElementWise walks both matrices with one index, so unequal shapes must be stopped here. A
  // scalar operand needs no check because it is repeated.
  if (both && (x->rows != y->rows || x->columns != y->columns))
    return DimensionError(op);
  result = ElementWise(final, ElementOperator(op), x, y);
}

}  // namespace

void MatrixUnary(bool final, Cell* x, int op, Cell*& result) {
  // The result is cleared first, so it is null whenever an operand fails to evaluate.
  result = nullptr;
  MatrixOperand m(final, x);
  if (ErrorText.empty() && IsMatrixCell(m.cell))
    Unary(final, m.cell, op, result);
}

void MatrixBinary(bool final, Cell* x, Cell* y, int op, Cell*& result) {
  result = nullptr;
  // Either operand may be a scalar, which MatrixOperand passes through as it is. Literals
  // evaluated here are freed on return, after Binary has built its result.
  MatrixOperand a(final, x), b(final, y);
  if (ErrorText.empty() && a.cell && b.cell)
    Binary(final, a.cell, b.cell, op, result);
}

void EvaluatePolynomialAtMatrix(bool final, const Cell* coefficients, const Cell* m,
                                Cell*& result) {
  result = nullptr;
  if (!IsMatrixCell(m) || !Square(OP_EVALPOLY, m))
    return;
  // Coefficients run from the highest power down, linked by next. A cell that is no list is itself
  // taken as the first coefficient.
  const Cell* c =
      coefficients && coefficients->kind == CellKind::List ? coefficients->elements : coefficients;
  if (!c) {
    SetError("EVALPOLY needs the coefficients of a polynomial");
    return;
  }
  // Horner's rule with matrices: each round multiplies by m and adds the next coefficient times
  // the identity. For 2, 3, 4 acc goes 2I, 2M+3I, 2M^2+3M+4I.
  Cell* acc = ScaledIdentity(c, m->rows);
  for (c = c->next; acc && c && ErrorText.empty(); c = c->next) {
    Cell* product = nullptr;
    ProductOf(final, acc, m, product);
    FreeCells(acc);
    Cell* shift = ScaledIdentity(c, m->rows);
    // When the product or the shift is missing, acc becomes null and ends the loop; both parts are
    // freed either way.
    acc = IsMatrixCell(product) && shift ? ElementWise(final, OP_PLUS, product, shift) : nullptr;
    FreeCells(product);
    FreeCells(shift);
  }
  if (!ErrorText.empty())
    FreeCells(acc);
  result = acc;
}
