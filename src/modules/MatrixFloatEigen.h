// MatrixFloatEigen: what the files that compile Eigen share (see
// modules/MatrixFloatKernels.h): the matrix types and the copies between a
// DenseMatrix and Eigen's own storage. Included by those files only, so
// that no other file parses Eigen.
#pragma once

#include <Eigen/Dense>

#include <complex>

#include "modules/MatrixFloatKernels.h"

using Complex = std::complex<double>;
template <class S> using Mat = Eigen::Matrix<S, Eigen::Dynamic, Eigen::Dynamic>;
template <class S> using Vec = Eigen::Matrix<S, Eigen::Dynamic, 1>;

template <class S> Mat<S> ToEigen(const DenseMatrix<S>& d) {
  Mat<S> a(d.rows, d.columns);
  for (long i = 0; i < d.rows; ++i)
    for (long j = 0; j < d.columns; ++j)
      a(i, j) = d(i, j);
  return a;
}

template <class S> DenseMatrix<S> FromEigen(const Mat<S>& a) {
  DenseMatrix<S> d(a.rows(), a.cols());
  for (long i = 0; i < a.rows(); ++i)
    for (long j = 0; j < a.cols(); ++j)
      d(i, j) = a(i, j);
  return d;
}

inline std::vector<double> FromEigen(const Eigen::VectorXd& v) {
  return std::vector<double>(v.data(), v.data() + v.size());
}

template <class S> double MaxAbs(const Mat<S>& a) {
  return a.size() ? a.cwiseAbs().maxCoeff() : 0.0;
}
