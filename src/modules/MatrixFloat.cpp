// MatrixFloat: the float engine of the matrix operators (see
// modules/MatrixEngines.h): Eigen in double, or in complex double when an
// element is complex. Each operation loads its operands into Eigen
// matrices, computes, and stores the result rounded to Real6.
#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/MatrixEngines.h"
#include "msg/MessageBox.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

namespace {

using Complex = std::complex<double>;
template <class S> using Mat = Eigen::Matrix<S, Eigen::Dynamic, Eigen::Dynamic>;
template <class S> using Vec = Eigen::Matrix<S, Eigen::Dynamic, 1>;

// Work inside Eigen cannot be interrupted: its size is bounded so that an
// operation ends within about a tenth of a second.
constexpr long SolveLimit = 600;          // products, LU solves, DET, inverse
constexpr long DecompositionLimit = 250;  // SVD, QR, symmetric eigenvalues and the rest
constexpr long SingularValueLimit = 150;  // SVD, PINV, COND, RANK (one-sided Jacobi)
constexpr long GeneralEigenLimit = 120;   // EIGENVAL of a matrix that is not Hermitian
constexpr long GeneralVectorLimit = 90;   // EIG of one: the vectors cost as much again

}  // namespace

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

template <class S> Mat<S> Load(const Cell* m) {
  Mat<S> a(m->rows, m->columns);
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

template <class S> Cell* Store(const Mat<S>& a) {
  Cell* m = TakeMatrixOrFail(a.rows(), a.cols());
  for (long i = 0; m && i < a.rows(); ++i)
    for (long j = 0; j < a.cols(); ++j)
      m->matrix[i * a.cols() + j] = NewValueCell(StoreScalar(a(i, j)));
  return m;
}

template <class S> Cell* StoreList(const Vec<S>& v) {
  Cell* list = NewListCell(nullptr, static_cast<int>(v.size()));
  Cell** tail = &list->elements;
  for (long k = 0; k < v.size(); ++k, tail = &(*tail)->next)
    *tail = NewValueCell(StoreScalar(v(k)));
  return list;
}

Cell* ListOf(std::initializer_list<Cell*> cells) {
  Cell* list = NewListCell(nullptr, static_cast<int>(cells.size()));
  Cell** tail = &list->elements;
  for (Cell* c : cells) {
    *tail = c ? c : NewUndefinedCell();
    tail = &(*tail)->next;
  }
  return list;
}

double Tolerance() { return ToDouble(MatrixTolerance); }

template <class S> double MaxAbs(const Mat<S>& a) {
  return a.size() ? a.cwiseAbs().maxCoeff() : 0.0;
}

bool Polled() {
  PollInterrupt();
  return ErrorText.empty();
}

// A pivot at or below MATRIXTOL times the largest element counts as zero.
template <class S> bool SingularLU(const Eigen::PartialPivLU<Mat<S>>& lu, double scale) {
  const Mat<S>& u = lu.matrixLU();
  for (long k = 0; k < u.rows(); ++k)
    if (std::abs(u(k, k)) <= Tolerance() * scale)
      return true;
  return false;
}

template <class S> void Product(const Cell* a, const Cell* b, Cell*& result) {
  if (!WithinLimit(OP_TIMES, std::max(a->rows, b->rows), std::max(a->columns, b->columns),
                   SolveLimit) ||
      !Polled())
    return;
  result = Store<S>(Load<S>(a) * Load<S>(b));
}

template <class S> void Solve(const Cell* ac, const Cell* bc, Cell*& result) {
  if (!WithinLimit(OP_LEFTDIV, ac->rows, std::max(ac->columns, bc->columns), SolveLimit) ||
      !Polled())
    return;
  Mat<S> a = Load<S>(ac), b = Load<S>(bc);
  if (a.rows() == a.cols()) {
    Eigen::PartialPivLU<Mat<S>> lu(a);
    if (SingularLU<S>(lu, MaxAbs(a))) {
      result = NewUndefinedCell();
      return;
    }
    result = Store<S>(lu.solve(b));
    return;
  }
  Eigen::ColPivHouseholderQR<Mat<S>> qr(a);
  qr.setThreshold(Tolerance());
  result = Store<S>(qr.solve(b));
}

template <class S> void Inverse(const Cell* ac, Cell*& result) {
  if (!WithinLimit(OP_POWER, ac->rows, ac->columns, SolveLimit) || !Polled())
    return;
  Mat<S> a = Load<S>(ac);
  Eigen::PartialPivLU<Mat<S>> lu(a);
  if (SingularLU<S>(lu, MaxAbs(a))) {
    result = NewUndefinedCell();
    return;
  }
  result = Store<S>(lu.inverse());
}

template <class S> void Determinant(const Cell* ac, Cell*& result) {
  if (!WithinLimit(OP_DET, ac->rows, ac->columns, SolveLimit) || !Polled())
    return;
  Mat<S> a = Load<S>(ac);
  result = NewValueCell(StoreScalar(Eigen::PartialPivLU<Mat<S>>(a).determinant()));
}

// P*M = L*U with partial pivoting; M may be rectangular.
template <class S> void LowerUpper(const Mat<S>& m, Cell*& result) {
  long rows = m.rows(), columns = m.cols();
  Mat<S> u = m, l = Mat<S>::Identity(rows, rows), p = Mat<S>::Identity(rows, rows);
  for (long k = 0; k < std::min(rows, columns) && Polled(); ++k) {
    long pivot = k;
    for (long i = k + 1; i < rows; ++i)
      if (std::abs(u(i, k)) > std::abs(u(pivot, k)))
        pivot = i;
    if (pivot != k) {
      u.row(k).swap(u.row(pivot));
      p.row(k).swap(p.row(pivot));
      for (long j = 0; j < k; ++j)
        std::swap(l(k, j), l(pivot, j));
    }
    if (u(k, k) == S(0))
      continue;
    for (long i = k + 1; i < rows; ++i) {
      S f = u(i, k) / u(k, k);
      l(i, k) = f;
      u.row(i) -= f * u.row(k);
      u(i, k) = S(0);
    }
  }
  if (ErrorText.empty())
    result = ListOf({Store<S>(l), Store<S>(u), Store<S>(p)});
}

// Householder QR with R's diagonal made real and non-negative.
template <class S> void QrOf(const Mat<S>& m, Cell*& result) {
  Eigen::HouseholderQR<Mat<S>> qr(m);
  Mat<S> q = qr.householderQ();
  Mat<S> r = qr.matrixQR().template triangularView<Eigen::Upper>();
  for (long k = 0; k < std::min(r.rows(), r.cols()); ++k) {
    double size = std::abs(r(k, k));
    if (size == 0)
      continue;
    S phase = r(k, k) / size;
    r.row(k) *= S(1) / phase;
    q.col(k) *= phase;
  }
  result = ListOf({Store<S>(q), Store<S>(r)});
}

template <class S> void Rref(Mat<S> a, Cell*& result) {
  double zero = Tolerance() * MaxAbs(a);
  long row = 0;
  for (long col = 0; col < a.cols() && row < a.rows() && Polled(); ++col) {
    long pivot = row;
    for (long i = row + 1; i < a.rows(); ++i)
      if (std::abs(a(i, col)) > std::abs(a(pivot, col)))
        pivot = i;
    if (std::abs(a(pivot, col)) <= zero) {
      for (long i = row; i < a.rows(); ++i)
        a(i, col) = S(0);
      continue;
    }
    a.row(row).swap(a.row(pivot));
    a.row(row) /= a(row, col);
    for (long i = 0; i < a.rows(); ++i)
      if (i != row) {
        a.row(i) -= a(i, col) * a.row(row);
        a(i, col) = S(0);
      }
    ++row;
  }
  if (ErrorText.empty())
    result = Store<S>(a);
}

template <class S> Eigen::VectorXd SingularValues(const Mat<S>& a) {
  return Eigen::JacobiSVD<Mat<S>>(a).singularValues();
}

template <class S> long MatrixRank(const Mat<S>& a) {
  Eigen::VectorXd s = SingularValues<S>(a);
  if (s.size() == 0 || s(0) == 0)
    return 0;
  long r = 0;
  for (long k = 0; k < s.size(); ++k)
    if (s(k) > Tolerance() * s(0))
      ++r;
  return r;
}

// Scales rows and columns by powers of 2 until their norms are close
// (the classic balancing before an eigenvalue search).
template <class S> void Balance(Mat<S> a, Cell*& result) {
  bool done = false;
  for (int pass = 0; !done && pass < 100 && Polled(); ++pass) {
    done = true;
    for (long i = 0; i < a.rows(); ++i) {
      double c = 0, r = 0;
      for (long j = 0; j < a.rows(); ++j)
        if (j != i) {
          c += std::abs(a(j, i));
          r += std::abs(a(i, j));
        }
      if (c == 0 || r == 0)
        continue;
      double g = r / 2, f = 1, s = c + r;
      while (c < g) {
        f *= 2;
        c *= 4;
      }
      g = r * 2;
      while (c > g) {
        f /= 2;
        c /= 4;
      }
      if ((c + r) / f < 0.95 * s) {
        done = false;
        a.row(i) /= S(f);
        a.col(i) *= S(f);
      }
    }
  }
  if (ErrorText.empty())
    result = Store<S>(a);
}

template <class S> void CharPoly(const Mat<S>& a, Cell*& result) {
  long n = a.rows();
  std::vector<S> flat(n * n);
  for (long i = 0; i < n; ++i)
    for (long j = 0; j < n; ++j)
      flat[i * n + j] = a(i, j);
  std::vector<S> p = Berkowitz<S>(flat, static_cast<int>(n), S(0), S(1), Polled);
  if (!ErrorText.empty())
    return;
  Vec<S> v(p.size());
  for (size_t k = 0; k < p.size(); ++k)
    v(k) = p[k];
  result = StoreList<S>(v);
}

template <class S> bool IsHermitian(const Mat<S>& a) {
  return (a - a.adjoint()).cwiseAbs().maxCoeff() <= Tolerance() * std::max(MaxAbs(a), 1e-300);
}

// A part below MATRIXTOL times the matrix's size is rounding noise: 0.
Complex Cleaned(Complex z, double scale) {
  double limit = Tolerance() * scale;
  return Complex(std::abs(z.real()) <= limit ? 0 : z.real(),
                 std::abs(z.imag()) <= limit ? 0 : z.imag());
}

bool ByParts(const std::pair<Complex, long>& x, const std::pair<Complex, long>& y) {
  if (x.first.real() != y.first.real())
    return x.first.real() < y.first.real();
  return x.first.imag() < y.first.imag();
}

// Eigenvalues (and with vectors the unit eigenvectors as columns).
template <class S> void Eigen_(const Mat<S>& a, bool vectors, Cell*& result) {
  double scale = std::max(MaxAbs(a), 1e-300);
  if (IsHermitian<S>(a)) {
    Eigen::SelfAdjointEigenSolver<Mat<S>> es(a, vectors ? Eigen::ComputeEigenvectors
                                                        : Eigen::EigenvaluesOnly);
    Eigen::VectorXd values = es.eigenvalues();
    Cell* list = StoreList<double>(values);
    result = vectors ? ListOf({list, Store<S>(es.eigenvectors())}) : list;
    return;
  }
  Mat<Complex> c = a.template cast<Complex>();
  Eigen::ComplexEigenSolver<Mat<Complex>> es(c, vectors);
  std::vector<std::pair<Complex, long>> order;
  for (long k = 0; k < c.rows(); ++k)
    order.push_back({Cleaned(es.eigenvalues()(k), scale), k});
  std::sort(order.begin(), order.end(), ByParts);
  Vec<Complex> values(order.size());
  for (size_t k = 0; k < order.size(); ++k)
    values(k) = order[k].first;
  Cell* list = StoreList<Complex>(values);
  if (!vectors) {
    result = list;
    return;
  }
  Mat<Complex> v(c.rows(), c.rows());
  for (size_t k = 0; k < order.size(); ++k) {
    Vec<Complex> column = es.eigenvectors().col(order[k].second);
    // The largest component real and positive, so that a real vector stays real.
    long big = 0;
    column.cwiseAbs().maxCoeff(&big);
    if (std::abs(column(big)) > 0)
      column *= std::abs(column(big)) / column(big);
    column.normalize();
    for (long i = 0; i < column.size(); ++i)
      column(i) = Cleaned(column(i), 1);
    v.col(k) = column;
  }
  Eigen::VectorXd s = SingularValues<Complex>(v);
  if (s.size() && (s(s.size() - 1) == 0 || s(0) / s(s.size() - 1) > 1e8))
    NoticeText = "Eigenvectors may be only approximately accurate";
  result = ListOf({list, Store<Complex>(v)});
}

template <class S> void Svd(const Mat<S>& a, Cell*& result) {
  Eigen::JacobiSVD<Mat<S>> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
  Eigen::VectorXd s = svd.singularValues();
  result = ListOf({Store<S>(svd.matrixU()), StoreList<double>(s), Store<S>(svd.matrixV())});
}

template <class S> void PseudoInverse(const Mat<S>& a, Cell*& result) {
  Eigen::JacobiSVD<Mat<S>> svd(a, Eigen::ComputeThinU | Eigen::ComputeThinV);
  Eigen::VectorXd s = svd.singularValues();
  Vec<S> inverse(s.size());
  for (long k = 0; k < s.size(); ++k)
    inverse(k) = s(k) > Tolerance() * s(0) && s(k) > 0 ? S(1.0 / s(k)) : S(0);
  result = Store<S>(svd.matrixV() * inverse.asDiagonal() * svd.matrixU().adjoint());
}

template <class S> void Condition(const Mat<S>& a, Cell*& result) {
  Eigen::VectorXd s = SingularValues<S>(a);
  double smallest = s(s.size() - 1);
  result = NewValueCell(smallest > 0 ? FloatValue(s(0) / smallest) : UndefinedValue);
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
  Mat<S> a = Load<S>(ac);
  bool square = a.rows() == a.cols();
  bool needsSquare = op == OP_BALANCE || op == OP_CHARPOLY || eigen;
  if (needsSquare && !square) {
    SetError(std::string(OperatorTable[op].name) + " needs a square matrix");
    return;
  }
  // Said with the limit that holds for this matrix ("EIG ... at most 90"
  // for a large one that is not symmetric, not the 250 of the others).
  if (eigen && !WithinLimit(op, a.rows(), a.cols(), SizeLimit(op, IsHermitian<S>(a))))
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
    if (a.rows() >= CharPolyNoticeSize && !BatchMode) {
      OpenMessage("Constructing characteristic polynomial");
      CharPoly<S>(a, result);
      CloseMessageBox();
      return;
    }
    return CharPoly<S>(a, result);
  case OP_EIGENVAL:
    return Eigen_<S>(a, false, result);
  case OP_EIG:
    return Eigen_<S>(a, true, result);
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
