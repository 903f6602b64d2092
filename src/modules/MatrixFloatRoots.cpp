// MatrixFloatRoots: the roots of a polynomial as the eigenvalues of its
// balanced companion matrix (modules/MatrixEngines.h), by the real
// eigenvalue solver for real coefficients; complex coefficients go to the
// complex solver in MatrixFloatEigenvalues.cpp.
#include <complex>
#include <vector>

#include "modules/MatrixEngines.h"
#include "modules/MatrixFloatEigen.h"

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
    return CompanionEigenvalues<Eigen::MatrixXd, Eigen::EigenSolver<Eigen::MatrixXd>>(a.real(),
                                                                                      roots);
  return ComplexCompanionRoots(a, roots);
}
