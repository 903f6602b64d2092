// MatrixFloatSolvers: the float engine's work for other modules (see
// modules/MatrixEngines.h): the eigenvalues of a polynomial's companion
// matrix and the equation solver's linear steps, in Eigen. A file of its
// own beside MatrixFloat.cpp, so that the two that compile Eigen build side
// by side.
#include <Eigen/Dense>

#include <cmath>
#include <complex>
#include <vector>

#include "modules/MatrixEngines.h"

namespace {
using Complex = std::complex<double>;
}  // namespace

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

bool FloatSolveSquare(const ComplexSquare& a, const std::vector<std::complex<double>>& b,
                      std::vector<std::complex<double>>& x) {
  Eigen::FullPivLU<Eigen::MatrixXcd> lu(EigenSquare(a));
  Eigen::VectorXcd solution = lu.solve(EigenVector(b));
  x = StdVector(solution);
  return lu.isInvertible();
}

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
