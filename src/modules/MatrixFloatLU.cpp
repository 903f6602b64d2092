// MatrixFloatLU: the float engine's products, partial-pivot LU and the row
// operations of LU, RREF and BALANCE (modules/MatrixFloatKernels.h); and
// the equation solver's linear steps (modules/MatrixEngines.h): its
// full-pivot LU and normal equations.
#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "modules/MatrixEngines.h"
#include "modules/MatrixFloatEigen.h"

namespace {

// A pivot at or below tolerance times the largest element counts as zero.
template <class S>
bool SingularLU(const Eigen::PartialPivLU<Mat<S>>& lu, double tolerance, double scale) {
  // matrixLU() packs both factors into one matrix. Its diagonal holds the pivots of U, because the
  // ones on the diagonal of L are implied.
  const Mat<S>& u = lu.matrixLU();
  // A zero matrix has scale 0 and pivots 0, so the <= reports it singular even with tolerance 0.
  for (long k = 0; k < u.rows(); ++k)
    if (std::abs(u(k, k)) <= tolerance * scale)
      return true;
  return false;
}

}  // namespace

template <class S> DenseMatrix<S> DenseProduct(const DenseMatrix<S>& a, const DenseMatrix<S>& b) {
  // Assigning to a Mat evaluates Eigen's product expression before the conversion. The inner
  // dimensions must already agree.
  Mat<S> product = ToEigen(a) * ToEigen(b);
  return FromEigen<S>(product);
}

// Solves ad*x = b for all columns of b from one factorization. ad must be square. On false x is
// left as it was.
template <class S>
bool DenseLuSolve(const DenseMatrix<S>& ad, const DenseMatrix<S>& b, double tolerance,
                  DenseMatrix<S>& x) {
  Mat<S> a = ToEigen(ad);
  Eigen::PartialPivLU<Mat<S>> lu(a);
  // Partial pivoting does not report a singular matrix itself, so the pivots are tested before
  // solve() divides by them. For rows (1,2) and (2,4) the pivots are 2 and 2 - 0.5*4 = 0, and the
  // solve is refused.
  if (SingularLU<S>(lu, tolerance, MaxAbs(a)))
    return false;
  Mat<S> solution = lu.solve(ToEigen(b));
  x = FromEigen<S>(solution);
  return true;
}

template <class S>
bool DenseInverse(const DenseMatrix<S>& ad, double tolerance, DenseMatrix<S>& x) {
  Mat<S> a = ToEigen(ad);
  Eigen::PartialPivLU<Mat<S>> lu(a);
  if (SingularLU<S>(lu, tolerance, MaxAbs(a)))
    return false;
  Mat<S> inverse = lu.inverse();
  x = FromEigen<S>(inverse);
  return true;
}

// The product of the pivots with the sign of the row swaps. There is no tolerance here, so a
// singular matrix may give a tiny number instead of 0.
template <class S> S DenseDeterminant(const DenseMatrix<S>& a) {
  return Eigen::PartialPivLU<Mat<S>>(ToEigen(a)).determinant();
}

// Keeps P*M = L*U, up to rounding, after every step, for any shape: L and P are rows by rows, U
// has the shape of M. If polled() stops the loop, the factors so far are still stored, but U may
// not be triangular yet.
template <class S>
void DenseLowerUpper(const DenseMatrix<S>& md, PollRoutine polled, DenseMatrix<S>& ld,
                     DenseMatrix<S>& ud, DenseMatrix<S>& pd) {
  Mat<S> m = ToEigen(md);
  long rows = m.rows(), columns = m.cols();
  Mat<S> u = m, l = Mat<S>::Identity(rows, rows), p = Mat<S>::Identity(rows, rows);
  for (long k = 0; k < std::min(rows, columns) && polled(); ++k) {
    long pivot = k;
    // Taking the largest element as pivot keeps every multiplier at size 1 or less. On a tie the
    // upper row stays.
    for (long i = k + 1; i < rows; ++i)
      if (std::abs(u(i, k)) > std::abs(u(pivot, k)))
        pivot = i;
    if (pivot != k) {
      u.row(k).swap(u.row(pivot));
      p.row(k).swap(p.row(pivot));
      // Only the multipliers of finished columns move with their rows; swapping whole rows of L
      // would spoil its unit diagonal.
      for (long j = 0; j < k; ++j)
        std::swap(l(k, j), l(pivot, j));
    }
    // The largest candidate is zero, so the column is already clear below the diagonal and its
    // multipliers stay 0.
    if (u(k, k) == S(0))
      continue;
    for (long i = k + 1; i < rows; ++i) {
      S f = u(i, k) / u(k, k);
      l(i, k) = f;
      u.row(i) -= f * u.row(k);
      // Stores a true zero where the subtraction could leave a rounding residue. For rows (1,2)
      // and (3,4) the rows swap, f = 1/3, and U becomes (3,4) and (0,2/3).
      u(i, k) = S(0);
    }
  }
  ld = FromEigen<S>(l);
  ud = FromEigen<S>(u);
  pd = FromEigen<S>(p);
}

template <class S> void DenseRref(DenseMatrix<S>& ad, double tolerance, PollRoutine polled) {
  Mat<S> a = ToEigen(ad);
  // Fixed from the input, so the threshold does not drift as the rows are scaled.
  double zero = tolerance * MaxAbs(a);
  long row = 0;
  for (long col = 0; col < a.cols() && row < a.rows() && polled(); ++col) {
    long pivot = row;
    for (long i = row + 1; i < a.rows(); ++i)
      if (std::abs(a(i, col)) > std::abs(a(pivot, col)))
        pivot = i;
    // A column without a usable pivot is cleared from this row down, and the same row then tries
    // the next column.
    if (std::abs(a(pivot, col)) <= zero) {
      for (long i = row; i < a.rows(); ++i)
        a(i, col) = S(0);
      continue;
    }
    a.row(row).swap(a.row(pivot));
    a.row(row) /= a(row, col);
    // Rows above the pivot are cleared too, which makes the form reduced and not just echelon.
    for (long i = 0; i < a.rows(); ++i)
      if (i != row) {
        a.row(i) -= a(i, col) * a.row(row);
        a(i, col) = S(0);
      }
    ++row;
  }
  ad = FromEigen<S>(a);
}

// Dividing row i by f and multiplying column i by f is a similarity, so the eigenvalues stay; f is
// a power of 2, which avoids rounding.
template <class S> void DenseBalance(DenseMatrix<S>& ad, PollRoutine polled) {
  Mat<S> a = ToEigen(ad);
  bool done = false;
  for (int pass = 0; !done && pass < 100 && polled(); ++pass) {
    done = true;
    for (long i = 0; i < a.rows(); ++i) {
      double c = 0, r = 0;
      for (long j = 0; j < a.rows(); ++j)
        if (j != i) {
          c += std::abs(a(j, i));
          r += std::abs(a(i, j));
        }
      // With c = 0 the first loop below would never end, since no factor can bring c up to r.
      if (c == 0 || r == 0)
        continue;
      double g = r / 2, f = 1, s = c + r;
      // c grows by 4 for each doubling of f, so (c + r) / f is the sum after scaling. For c = 1, r
      // = 16: f = 4, c = 16, and 32/4 = 8 is below 0.95*17, so the scaling is made.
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
  ad = FromEigen<S>(a);
}

// The template bodies live in this file, so each scalar type that other files use needs its
// instantiation here.
template DenseMatrix<double> DenseProduct(const DenseMatrix<double>&, const DenseMatrix<double>&);
template DenseMatrix<Complex> DenseProduct(const DenseMatrix<Complex>&,
                                           const DenseMatrix<Complex>&);
template bool DenseLuSolve(const DenseMatrix<double>&, const DenseMatrix<double>&, double,
                           DenseMatrix<double>&);
template bool DenseLuSolve(const DenseMatrix<Complex>&, const DenseMatrix<Complex>&, double,
                           DenseMatrix<Complex>&);
template bool DenseInverse(const DenseMatrix<double>&, double, DenseMatrix<double>&);
template bool DenseInverse(const DenseMatrix<Complex>&, double, DenseMatrix<Complex>&);
template double DenseDeterminant(const DenseMatrix<double>&);
template Complex DenseDeterminant(const DenseMatrix<Complex>&);
template void DenseLowerUpper(const DenseMatrix<double>&, PollRoutine, DenseMatrix<double>&,
                              DenseMatrix<double>&, DenseMatrix<double>&);
template void DenseLowerUpper(const DenseMatrix<Complex>&, PollRoutine, DenseMatrix<Complex>&,
                              DenseMatrix<Complex>&, DenseMatrix<Complex>&);
template void DenseRref(DenseMatrix<double>&, double, PollRoutine);
template void DenseRref(DenseMatrix<Complex>&, double, PollRoutine);
template void DenseBalance(DenseMatrix<double>&, PollRoutine);
template void DenseBalance(DenseMatrix<Complex>&, PollRoutine);

// ---------------------------------------------------------------- the equation solver's steps

namespace {

Eigen::MatrixXcd EigenSquare(const ComplexSquare& a) {
  Eigen::MatrixXcd m(a.n, a.n);
  for (int k = 0; k < a.n; ++k)
    for (int i = 0; i < a.n; ++i)
      m(i, k) = a(i, k);
  return m;
}

Eigen::VectorXcd EigenVector(const std::vector<std::complex<double>>& v) {
  Eigen::VectorXcd e(static_cast<Eigen::Index>(v.size()));
  for (size_t i = 0; i < v.size(); ++i)
    e[static_cast<Eigen::Index>(i)] = v[i];
  return e;
}

std::vector<std::complex<double>> StdVector(const Eigen::VectorXcd& e) {
  return std::vector<std::complex<double>>(e.data(), e.data() + e.size());
}

}  // namespace

// x is filled even when the matrix is singular; use it only after a true result. The rank test
// uses Eigen's own threshold.
bool FloatSolveSquare(const ComplexSquare& a, const std::vector<std::complex<double>>& b,
                      std::vector<std::complex<double>>& x) {
  Eigen::FullPivLU<Eigen::MatrixXcd> lu(EigenSquare(a));
  Eigen::VectorXcd solution = lu.solve(EigenVector(b));
  x = StdVector(solution);
  return lu.isInvertible();
}

// Forms normal = J^H*J and gradient = J^H*f; adjoint() also conjugates, as complex least squares
// needs.
void FloatNormalEquations(const ComplexSquare& j, const std::vector<std::complex<double>>& f,
                          ComplexSquare& normal, std::vector<std::complex<double>>& gradient) {
  Eigen::MatrixXcd m = EigenSquare(j);
  Eigen::MatrixXcd product = m.adjoint() * m;
  gradient = StdVector(m.adjoint() * EigenVector(f));
  normal.resize(j.n);
  for (int k = 0; k < j.n; ++k)
    for (int i = 0; i < j.n; ++i)
      normal(i, k) = product(i, k);
}
