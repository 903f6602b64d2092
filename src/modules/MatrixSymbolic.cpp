// MatrixSymbolic: the symbolic engine of the matrix operators (see
// modules/MatrixEngines.h): every step is the calculator's own arithmetic
// on element cells, so formulas simplify as they do anywhere else.
#include <algorithm>
#include <string>
#include <vector>

#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/MatrixEngines.h"
#include "msg/MessageBox.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/OperatorTable.h"

namespace {

constexpr int CofactorLimit = 4;  // DET by cofactors up to 4 x 4, Berkowitz beyond
constexpr int AdjugateLimit = 3;  // the inverse by the adjugate up to 3 x 3

// Formulas grow with every step: Berkowitz's n^4 steps and the n^3 of a
// product are bounded so that an entry ends in reasonable time.
constexpr long BerkowitzLimit = 16;
constexpr long ProductLimit = 60;

// An UNDEFINED element makes a determinant, an inverse or a characteristic
// polynomial UNDEFINED: no need to carry it through every step.
bool AnyUndefined(const Cell* m) {
  long n = static_cast<long>(m->rows) * m->columns;
  for (long k = 0; k < n; ++k)
    if (!m->matrix[k] || CellIsUndefined(m->matrix[k]))
      return true;
  return false;
}

bool WithinSymbolicLimit(int op, long rows, long columns, long limit) {
  if (rows <= limit && columns <= limit)
    return true;
  SetError(std::string(OperatorTable[op].name) + " of a symbolic matrix is limited to " +
           std::to_string(limit) + " rows and columns");
  return false;
}

bool Polled() {
  PollInterrupt();
  return ErrorText.empty();
}

std::vector<Sym> Load(const Cell* m) {
  std::vector<Sym> a;
  long n = static_cast<long>(m->rows) * m->columns;
  a.reserve(n);
  for (long k = 0; k < n; ++k)
    a.emplace_back(m->matrix[k] ? CopyCell(m->matrix[k]) : NewUndefinedCell());
  return a;
}

Cell* Store(std::vector<Sym>& a, long rows, long columns) {
  Cell* m = TakeMatrixOrFail(rows, columns);
  for (long k = 0; m && k < rows * columns; ++k)
    m->matrix[k] = a[k].c ? a[k].Take() : NewUndefinedCell();
  if (!ErrorText.empty())
    FreeCells(m);
  return m;
}

// The minor of `a` (n x n) without row r and column c.
std::vector<Sym> Minor(const std::vector<Sym>& a, int n, int r, int c) {
  std::vector<Sym> m;
  m.reserve((n - 1) * (n - 1));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != r && j != c)
        m.push_back(a[i * n + j]);
  return m;
}

Sym Cofactors(const std::vector<Sym>& a, int n) {
  if (n == 1)
    return a[0];
  if (n == 2)
    return a[0] * a[3] - a[1] * a[2];
  Sym det(0);
  for (int j = 0; j < n && ErrorText.empty(); ++j) {
    Sym term = a[j] * Cofactors(Minor(a, n, 0, j), n - 1);
    det = j % 2 ? det - term : det + term;
  }
  return det;
}

Sym DeterminantOf(const std::vector<Sym>& a, int n) {
  if (n <= CofactorLimit)
    return Cofactors(a, n);
  std::vector<Sym> p = Berkowitz<Sym>(a, n, Sym(0), Sym(1), Polled);
  if (p.empty())
    return Sym(nullptr);
  return n % 2 ? -p[n] : p[n];
}

}  // namespace

void SymbolicProduct(bool final, const Cell* ac, const Cell* bc, Cell*& result) {
  SymbolicFinal = final;
  if (!WithinSymbolicLimit(OP_TIMES, std::max(ac->rows, bc->rows),
                           std::max(ac->columns, bc->columns), ProductLimit))
    return;
  std::vector<Sym> a = Load(ac), b = Load(bc), p;
  long rows = ac->rows, inner = ac->columns, columns = bc->columns;
  p.reserve(rows * columns);
  for (long i = 0; i < rows && Polled(); ++i)
    for (long j = 0; j < columns; ++j) {
      Sym s = a[i * inner] * b[j];
      for (long k = 1; k < inner; ++k)
        s = s + a[i * inner + k] * b[k * columns + j];
      p.push_back(std::move(s));
    }
  if (ErrorText.empty())
    result = Store(p, rows, columns);
}

void SymbolicDeterminant(bool final, const Cell* ac, Cell*& result) {
  SymbolicFinal = final;
  if (AnyUndefined(ac)) {
    result = NewUndefinedCell();
    return;
  }
  if (!WithinSymbolicLimit(OP_DET, ac->rows, ac->columns, BerkowitzLimit))
    return;
  Sym det = DeterminantOf(Load(ac), ac->rows);
  if (ErrorText.empty())
    result = det.c ? det.Take() : NewUndefinedCell();
}

// adj(A) / det(A); a determinant that is the number 0 gives UNDEFINED.
void SymbolicInverse(bool final, const Cell* ac, Cell*& result) {
  SymbolicFinal = final;
  int n = ac->rows;
  if (AnyUndefined(ac)) {
    result = NewUndefinedCell();
    return;
  }
  if (n > AdjugateLimit) {
    SetError("The inverse of a symbolic matrix is computed up to 3x3");
    return;
  }
  std::vector<Sym> a = Load(ac);
  Sym det = DeterminantOf(a, n);
  if (!ErrorText.empty())
    return;
  if (CellIsZero(det.c)) {
    result = NewUndefinedCell();
    return;
  }
  std::vector<Sym> inverse;
  for (int i = 0; i < n && ErrorText.empty(); ++i)
    for (int j = 0; j < n; ++j) {
      Sym minor = n == 1 ? Sym(1) : DeterminantOf(Minor(a, n, j, i), n - 1);
      inverse.push_back(((i + j) % 2 ? -minor : minor) / det);
    }
  if (ErrorText.empty())
    result = Store(inverse, n, n);
}

void SymbolicCharPoly(bool final, const Cell* ac, Cell*& result) {
  SymbolicFinal = final;
  if (AnyUndefined(ac)) {
    result = NewUndefinedCell();
    return;
  }
  if (!WithinSymbolicLimit(OP_CHARPOLY, ac->rows, ac->columns, BerkowitzLimit))
    return;
  bool box = !BatchMode;
  if (box)
    OpenMessage("Constructing characteristic polynomial");
  std::vector<Sym> p = Berkowitz<Sym>(Load(ac), ac->rows, Sym(0), Sym(1), Polled);
  if (box)
    CloseMessageBox();
  if (!ErrorText.empty())
    return;
  Cell* list = NewListCell(nullptr, static_cast<int>(p.size()));
  Cell** tail = &list->elements;
  for (Sym& s : p) {
    *tail = s.c ? s.Take() : NewUndefinedCell();
    tail = &(*tail)->next;
  }
  result = list;
}
