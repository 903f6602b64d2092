// MatrixFloatEigen: what the files that compile Eigen share (see
// modules/MatrixFloatKernels.h): the matrix types and the copies between a
// DenseMatrix and Eigen's own storage. Included by those files only, so
// that no other file parses Eigen.
#pragma once

#include <Eigen/Dense>

#include <cmath>
#include <complex>
#include <vector>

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

// ---- the roots of a polynomial (MatrixFloatRoots.cpp, MatrixFloatEigenvalues.cpp)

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
bool CompanionEigenvalues(MatrixType a, std::vector<Complex>& roots) {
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

// The complex solver's part of FloatCompanionRoots, in MatrixFloatEigenvalues.cpp
// beside the other use of that solver.
bool ComplexCompanionRoots(const Eigen::MatrixXcd& companion, std::vector<Complex>& roots);
