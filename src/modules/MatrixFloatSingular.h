// MatrixFloatSingular: the float engine's singular value decomposition
// (one-sided Jacobi) and its least-squares solve by column-pivot QR, which
// the Jacobi SVD also runs first (modules/MatrixFloatKernels.h). Defined
// here for the two files that instantiate them, MatrixFloatSingular.cpp in
// double and MatrixFloatSingularComplex.cpp in complex double, which build
// side by side.
#pragma once

#include <vector>

#include "modules/MatrixFloatEigen.h"

template <class S>
DenseMatrix<S> DenseLeastSquares(const DenseMatrix<S>& a, const DenseMatrix<S>& b,
                                 double tolerance) {
  Eigen::ColPivHouseholderQR<Mat<S>> qr(ToEigen(a));
  qr.setThreshold(tolerance);
  Mat<S> solution = qr.solve(ToEigen(b));
  return FromEigen<S>(solution);
}

template <class S> std::vector<double> DenseSingularValues(const DenseMatrix<S>& a) {
  Eigen::VectorXd s = Eigen::JacobiSVD<Mat<S>>(ToEigen(a)).singularValues();
  return FromEigen(s);
}

template <class S>
void DenseSvd(const DenseMatrix<S>& a, DenseMatrix<S>& u, std::vector<double>& s,
              DenseMatrix<S>& v) {
  Eigen::JacobiSVD<Mat<S>> svd(ToEigen(a), Eigen::ComputeThinU | Eigen::ComputeThinV);
  Eigen::VectorXd values = svd.singularValues();
  u = FromEigen<S>(svd.matrixU());
  s = FromEigen(values);
  v = FromEigen<S>(svd.matrixV());
}

template <class S> DenseMatrix<S> DensePseudoInverse(const DenseMatrix<S>& a, double tolerance) {
  Eigen::JacobiSVD<Mat<S>> svd(ToEigen(a), Eigen::ComputeThinU | Eigen::ComputeThinV);
  Eigen::VectorXd s = svd.singularValues();
  Vec<S> inverse(s.size());
  for (long k = 0; k < s.size(); ++k)
    inverse(k) = s(k) > tolerance * s(0) && s(k) > 0 ? S(1.0 / s(k)) : S(0);
  Mat<S> pseudo = svd.matrixV() * inverse.asDiagonal() * svd.matrixU().adjoint();
  return FromEigen<S>(pseudo);
}
