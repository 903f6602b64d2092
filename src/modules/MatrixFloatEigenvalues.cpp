// MatrixFloatEigenvalues: the float engine's complex eigenvalue solver
// (modules/MatrixFloatKernels.h): EIGENVAL and EIG of a matrix that is not
// Hermitian, and the roots of a polynomial with complex coefficients as the
// eigenvalues of its companion matrix (MatrixFloatRoots.cpp).
#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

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

bool ComplexCompanionRoots(const Eigen::MatrixXcd& companion, std::vector<Complex>& roots) {
  return CompanionEigenvalues<Eigen::MatrixXcd, Eigen::ComplexEigenSolver<Eigen::MatrixXcd>>(
      companion, roots);
}
