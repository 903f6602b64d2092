// MatrixFloatEigenvalues: the float engine's general eigenvalue solvers
// (modules/MatrixFloatKernels.h): EIGENVAL and EIG of a matrix that is not
// Hermitian, and the roots of a polynomial as the eigenvalues of its
// companion matrix (modules/MatrixEngines.h).
#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "modules/MatrixEngines.h"
#include "modules/MatrixFloatEigen.h"

namespace {

// A part at or below `limit` is rounding noise: 0.
Complex Cleaned(Complex z, double limit) {
  return Complex(std::abs(z.real()) <= limit ? 0 : z.real(),
                 std::abs(z.imag()) <= limit ? 0 : z.imag());
}

bool ByParts(const std::pair<Complex, long>& x, const std::pair<Complex, long>& y) {
  if (x.first.real() != y.first.real())
    return x.first.real() < y.first.real();
  return x.first.imag() < y.first.imag();
}

}  // namespace

template <class S>
void DenseGeneralEigen(const DenseMatrix<S>& ad, bool vectors, double tolerance,
                       std::vector<Complex>& values, DenseMatrix<Complex>& vd) {
  Mat<S> a = ToEigen(ad);
  double scale = std::max(MaxAbs(a), 1e-300);
  Mat<Complex> c = a.template cast<Complex>();
  Eigen::ComplexEigenSolver<Mat<Complex>> es(c, vectors);
  std::vector<std::pair<Complex, long>> order;
  for (long k = 0; k < c.rows(); ++k)
    order.push_back({Cleaned(es.eigenvalues()(k), tolerance * scale), k});
  std::sort(order.begin(), order.end(), ByParts);
  values.clear();
  for (const auto& [value, column] : order)
    values.push_back(value);
  if (!vectors)
    return;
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
      column(i) = Cleaned(column(i), tolerance);
    v.col(k) = column;
  }
  vd = FromEigen<Complex>(v);
}

template void DenseGeneralEigen(const DenseMatrix<double>&, bool, double, std::vector<Complex>&,
                                DenseMatrix<Complex>&);
template void DenseGeneralEigen(const DenseMatrix<Complex>&, bool, double, std::vector<Complex>&,
                                DenseMatrix<Complex>&);

// ---------------------------------------------------------------- polynomial roots

namespace {

constexpr int MaxBalanceSweeps = 100;  // balancing converges in a few; this only bounds the loop

// Parlett-Reinsch balancing: scales rows and columns by powers of 2 until
// their norms match, which keeps the eigenvalues of a companion matrix
// with widely spread coefficients accurate.
template <class MatrixType> void BalanceCompanion(MatrixType& a) {
  int n = static_cast<int>(a.rows());
  for (int sweep = 0, done = false; !done && sweep < MaxBalanceSweeps; ++sweep) {
    done = true;
    for (int i = 0; i < n; ++i) {
      double r = 0, col = 0;
      for (int j = 0; j < n; ++j)
        if (j != i) {
          col += std::abs(a(j, i));
          r += std::abs(a(i, j));
        }
      if (col == 0 || r == 0)
        continue;
      double f = 1, s = col + r;
      while (col < r / 2) {
        col *= 4;
        f *= 2;
      }
      while (col > r * 2) {
        col /= 4;
        f /= 2;
      }
      if ((col + r) / f < 0.95 * s) {
        done = false;
        a.row(i) /= f;
        a.col(i) *= f;
      }
    }
  }
}

// The eigenvalues of the balanced companion matrix. Real coefficients use
// the real solver, whose complex eigenvalues come in exact conjugate pairs.
template <class MatrixType, class Solver>
bool EigenvaluesOf(MatrixType a, std::vector<Complex>& roots) {
  BalanceCompanion(a);
  Solver solver(a, false);
  if (solver.info() != Eigen::Success)
    return false;
  for (int i = 0; i < a.rows(); ++i) {
    Complex z = solver.eigenvalues()[i];
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
      return false;
    roots.push_back(z);
  }
  return true;
}

}  // namespace

// The eigenvalues of the balanced companion matrix of c (c[0] the leading
// coefficient).
bool FloatCompanionRoots(const std::vector<std::complex<double>>& c, bool real,
                         std::vector<std::complex<double>>& roots) {
  int n = static_cast<int>(c.size()) - 1;
  Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(n, n);
  for (int j = 0; j < n; ++j)
    a(0, j) = -c[j + 1] / c[0];
  for (int i = 1; i < n; ++i)
    a(i, i - 1) = 1;
  if (real)
    return EigenvaluesOf<Eigen::MatrixXd, Eigen::EigenSolver<Eigen::MatrixXd>>(a.real(), roots);
  return EigenvaluesOf<Eigen::MatrixXcd, Eigen::ComplexEigenSolver<Eigen::MatrixXcd>>(a, roots);
}
