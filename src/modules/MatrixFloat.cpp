// MatrixFloat: the float engine of the matrix operators (see
// modules/MatrixEngines.h): in double, or in complex double when an
// element is complex. Each operation checks its limits, loads its operands
// into dense matrices, has a kernel compute in Eigen
// (modules/MatrixFloatKernels.h) and stores the result rounded to Real6.
// This file does not see Eigen; the kernels' files see nothing else.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/MatrixEngines.h"
#include "modules/MatrixFloatKernels.h"
#include "msg/MessageBox.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

namespace {

using Complex = std::complex<double>;

// Work inside Eigen cannot be interrupted: its size is bounded so that an
// operation ends within about a tenth of a second.
constexpr long SolveLimit = 600;          // products, LU solves, DET, inverse
// Decomposition tests this bound first for each of its operators. The smaller bounds below are
// tested on top of it, those for eigenvalues once the matrix has proved not to be Hermitian.
constexpr long DecompositionLimit = 250;  // SVD, QR, symmetric eigenvalues and the rest
constexpr long SingularValueLimit = 150;  // SVD, PINV, COND, RANK (one-sided Jacobi)
constexpr long GeneralEigenLimit = 120;   // EIGENVAL of a matrix that is not Hermitian
constexpr long GeneralVectorLimit = 90;   // EIG of one: the vectors cost as much again

}  // namespace

// Reads an element as two doubles. Null and anything that is not a constant read as 0 without an
// error, so the caller must rule out formulas beforehand or they silently count as zero.
void FloatParts(const Cell* e, double& re, double& im) {
  re = im = 0;
  if (!e || e->kind != CellKind::Constant)
    return;
  if (e->value.kind == ValueKind::BigNumber) {
    Real6 r, i;
    BigNumberToReals(e->value, r, i);
    re = ToDouble(r);
    im = ToDouble(i);
    return;
  }
  re = ToDouble(e->value.re);
  im = e->value.kind == ValueKind::Complex ? ToDouble(e->value.im) : 0;
}

namespace {

template <class S> S ScalarOf(double re, double im);
template <> double ScalarOf<double>(double re, double) { return re; }
template <> Complex ScalarOf<Complex>(double re, double im) { return Complex(re, im); }

template <class S> DenseMatrix<S> Load(const Cell* m) {
  DenseMatrix<S> a(m->rows, m->columns);
  for (int i = 0; i < m->rows; ++i)
    for (int j = 0; j < m->columns; ++j) {
      double re, im;
      FloatParts(ElementAt(m, i + 1, j + 1), re, im);
      a(i, j) = ScalarOf<S>(re, im);
    }
  return a;
}

Value StoreScalar(double x) { return FloatValue(x); }
Value StoreScalar(Complex x) { return FloatValue(x.real(), x.imag()); }

template <class S> Cell* Store(const DenseMatrix<S>& a) {
  Cell* m = TakeMatrixOrFail(a.rows, a.columns);
  for (long i = 0; m && i < a.rows; ++i)
    for (long j = 0; j < a.columns; ++j)
      m->matrix[i * a.columns + j] = NewValueCell(StoreScalar(a(i, j)));
  return m;
}

template <class S> Cell* StoreList(const std::vector<S>& v) {
  Cell* list = NewListCell(nullptr, static_cast<int>(v.size()));
  Cell** tail = &list->elements;
  for (const S& x : v) {
    *tail = NewValueCell(StoreScalar(x));
    tail = &(*tail)->next;
  }
  return list;
}

// Links the given cells themselves, not copies. A null one, such as a failed Store, is replaced by
// an undefined cell, so the list keeps its announced length and the next step has a cell whose
// next it can set.
Cell* ListOf(std::initializer_list<Cell*> cells) {
  Cell* list = NewListCell(nullptr, static_cast<int>(cells.size()));
  Cell** tail = &list->elements;
  for (Cell* c : cells) {
    *tail = c ? c : NewUndefinedCell();
    tail = &(*tail)->next;
  }
  return list;
}

double Tolerance() { return ToDouble(NumberSettings.matrixTolerance); }

bool Polled() {
  PollInterrupt();
  return ErrorText.empty();
}

template <class S> void Product(const Cell* a, const Cell* b, Cell*& result) {
  if (!WithinLimit(OP_TIMES, std::max(a->rows, b->rows), std::max(a->columns, b->columns),
                   SolveLimit) ||
      !Polled())
    return;
  result = Store<S>(DenseProduct<S>(Load<S>(a), Load<S>(b)));
}

// A singular square a gives UNDEFINED; a matrix that is not square, the
// least-squares solution.
template <class S> void Solve(const Cell* ac, const Cell* bc, Cell*& result) {
  if (!WithinLimit(OP_LEFTDIV, ac->rows, std::max(ac->columns, bc->columns), SolveLimit) ||
      !Polled())
    return;
  DenseMatrix<S> a = Load<S>(ac), b = Load<S>(bc), x;
  if (a.rows != a.columns) {
    result = Store<S>(DenseLeastSquares<S>(a, b, Tolerance()));
    return;
  }
  result = DenseLuSolve<S>(a, b, Tolerance(), x) ? Store<S>(x) : NewUndefinedCell();
}

template <class S> void Inverse(const Cell* ac, Cell*& result) {
  if (!WithinLimit(OP_POWER, ac->rows, ac->columns, SolveLimit) || !Polled())
    return;
  DenseMatrix<S> x;
  result = DenseInverse<S>(Load<S>(ac), Tolerance(), x) ? Store<S>(x) : NewUndefinedCell();
}

template <class S> void Determinant(const Cell* ac, Cell*& result) {
  if (!WithinLimit(OP_DET, ac->rows, ac->columns, SolveLimit) || !Polled())
    return;
  result = NewValueCell(StoreScalar(DenseDeterminant<S>(Load<S>(ac))));
}

template <class S> void LowerUpper(const DenseMatrix<S>& m, Cell*& result) {
  DenseMatrix<S> l, u, p;
  DenseLowerUpper<S>(m, Polled, l, u, p);
  if (ErrorText.empty())
    result = ListOf({Store<S>(l), Store<S>(u), Store<S>(p)});
}

template <class S> void QrOf(const DenseMatrix<S>& m, Cell*& result) {
  DenseMatrix<S> q, r;
  DenseQr<S>(m, q, r);
  result = ListOf({Store<S>(q), Store<S>(r)});
}

template <class S> void Rref(DenseMatrix<S> a, Cell*& result) {
  DenseRref<S>(a, Tolerance(), Polled);
  if (ErrorText.empty())
    result = Store<S>(a);
}

template <class S> long MatrixRank(const DenseMatrix<S>& a) {
  std::vector<double> s = DenseSingularValues<S>(a);
  if (s.size() == 0 || s[0] == 0)
    return 0;
  long r = 0;
  for (double value : s)
    if (value > Tolerance() * s[0])
      ++r;
  return r;
}

template <class S> void Balance(DenseMatrix<S> a, Cell*& result) {
  DenseBalance<S>(a, Polled);
  if (ErrorText.empty())
    result = Store<S>(a);
}

// The row-major elements are what Berkowitz's method reads.
template <class S> void CharPoly(const DenseMatrix<S>& a, Cell*& result) {
  std::vector<S> p = Berkowitz<S>(a.at, static_cast<int>(a.rows), S(0), S(1), Polled);
  if (!ErrorText.empty())
    return;
  result = StoreList<S>(p);
}

// Eigenvalues (and with vectors the unit eigenvectors as columns).
template <class S>
void Eigen_(const DenseMatrix<S>& a, bool hermitian, bool vectors, Cell*& result) {
  if (hermitian) {
    std::vector<double> values;
    DenseMatrix<S> v;
    DenseHermitianEigen<S>(a, vectors, values, v);
    Cell* list = StoreList<double>(values);
    result = vectors ? ListOf({list, Store<S>(v)}) : list;
    return;
  }
  std::vector<Complex> values;
  DenseMatrix<Complex> v;
  DenseGeneralEigen<S>(a, vectors, Tolerance(), values, v);
  Cell* list = StoreList<Complex>(values);
  if (!vectors) {
    result = list;
    return;
  }
  std::vector<double> s = DenseSingularValues<Complex>(v);
  if (s.size() && (s.back() == 0 || s[0] / s.back() > 1e8))
    NoticeText = "Eigenvectors may be only approximately accurate";
  result = ListOf({list, Store<Complex>(v)});
}

template <class S> void Svd(const DenseMatrix<S>& a, Cell*& result) {
  DenseMatrix<S> u, v;
  std::vector<double> s;
  DenseSvd<S>(a, u, s, v);
  result = ListOf({Store<S>(u), StoreList<double>(s), Store<S>(v)});
}

template <class S> void PseudoInverse(const DenseMatrix<S>& a, Cell*& result) {
  result = Store<S>(DensePseudoInverse<S>(a, Tolerance()));
}

template <class S> void Condition(const DenseMatrix<S>& a, Cell*& result) {
  std::vector<double> s = DenseSingularValues<S>(a);
  double smallest = s.back();
  result = NewValueCell(smallest > 0 ? FloatValue(s[0] / smallest) : UndefinedValue);
}

// CHARPOLY of a large matrix takes a while: an open box says so.
constexpr long CharPolyNoticeSize = 20;

// The largest matrix an operation takes. The eigenvalues of a Hermitian
// matrix come from the symmetric solver, far faster than the general one.
long SizeLimit(int op, bool hermitian) {
  if (op == OP_SVD || op == OP_PINV || op == OP_COND || op == OP_RANK)
    return SingularValueLimit;
  if ((op == OP_EIGENVAL || op == OP_EIG) && !hermitian)
    return op == OP_EIG ? GeneralVectorLimit : GeneralEigenLimit;
  return DecompositionLimit;
}

template <class S> void Decomposition(int op, const Cell* ac, Cell*& result) {
  bool eigen = op == OP_EIGENVAL || op == OP_EIG;
  // Only the eigenvalues' limit needs the matrix loaded; the others are
  // checked first, so that a matrix too large is never loaded for them.
  if (!eigen && !WithinLimit(op, ac->rows, ac->columns, SizeLimit(op, true)))
    return;
  if (!Polled())
    return;
  DenseMatrix<S> a = Load<S>(ac);
  bool square = a.rows == a.columns;
  bool needsSquare = op == OP_BALANCE || op == OP_CHARPOLY || eigen;
  if (needsSquare && !square) {
    SetError(std::string(OperatorTable[op].name) + " needs a square matrix");
    return;
  }
  // Said with the limit that holds for this matrix ("EIG ... at most 90"
  // for a large one that is not symmetric, not the 250 of the others).
  bool hermitian = eigen && DenseIsHermitian<S>(a, Tolerance());
  if (eigen && !WithinLimit(op, a.rows, a.columns, SizeLimit(op, hermitian)))
    return;
  switch (op) {
  case OP_LU:
    return LowerUpper<S>(a, result);
  case OP_QR:
    return QrOf<S>(a, result);
  case OP_RREF:
    return Rref<S>(a, result);
  case OP_RANK:
    result = NewValueCell(RealValue(static_cast<double>(MatrixRank<S>(a))));
    return;
  case OP_BALANCE:
    return Balance<S>(a, result);
  case OP_CHARPOLY:
    if (a.rows >= CharPolyNoticeSize && !BatchMode) {
      OpenMessage("Constructing characteristic polynomial");
      CharPoly<S>(a, result);
      CloseMessageBox();
      return;
    }
    return CharPoly<S>(a, result);
  case OP_EIGENVAL:
    return Eigen_<S>(a, hermitian, false, result);
  case OP_EIG:
    return Eigen_<S>(a, hermitian, true, result);
  case OP_SVD:
    return Svd<S>(a, result);
  case OP_PINV:
    return PseudoInverse<S>(a, result);
  case OP_COND:
    return Condition<S>(a, result);
  default:
    SetError("BUG -- no float matrix operation " + std::to_string(op));
  }
}

}  // namespace

// One complex operand takes both into complex arithmetic. result is not written when the limit or
// an interrupt stops the work, so callers set it to null first.
void FloatProduct(const Cell* a, const Cell* b, Cell*& result) {
  if (AnyComplex(a) || AnyComplex(b))
    return Product<Complex>(a, b, result);
  Product<double>(a, b, result);
}

void FloatSolve(const Cell* a, const Cell* b, Cell*& result) {
  if (AnyComplex(a) || AnyComplex(b))
    return Solve<Complex>(a, b, result);
  Solve<double>(a, b, result);
}

void FloatInverse(const Cell* a, Cell*& result) {
  if (AnyComplex(a))
    return Inverse<Complex>(a, result);
  Inverse<double>(a, result);
}

void FloatDeterminant(const Cell* a, Cell*& result) {
  if (AnyComplex(a))
    return Determinant<Complex>(a, result);
  Determinant<double>(a, result);
}

void FloatDecomposition(int op, const Cell* a, Cell*& result) {
  if (AnyComplex(a))
    return Decomposition<Complex>(op, a, result);
  Decomposition<double>(op, a, result);
}
