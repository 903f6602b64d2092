// MatrixFloatSymmetric: the float engine's eigenvalues and eigenvectors of
// a Hermitian (real symmetric) matrix (modules/MatrixFloatKernels.h), far
// faster than the general solver's.
#include <algorithm>
#include <vector>

#include "modules/MatrixFloatEigen.h"

// Compares each element with the conjugate of its mirror element. With tolerance 1e-10 and a
// largest element of 4, they may differ by 4e-10. The matrix must be square and not empty.
template <class S> bool DenseIsHermitian(const DenseMatrix<S>& ad, double tolerance) {
  Mat<S> a = ToEigen(ad);
  return (a - a.adjoint()).cwiseAbs().maxCoeff() <= tolerance * std::max(MaxAbs(a), 1e-300);
}

template <class S>
void DenseHermitianEigen(const DenseMatrix<S>& a, bool vectors, std::vector<double>& values,
                         DenseMatrix<S>& v) {
  // The solver reads only the lower triangle, so the matrix must already be known to be Hermitian.
  // The values come in ascending order, and v is left alone when vectors is false.
  Eigen::SelfAdjointEigenSolver<Mat<S>> es(ToEigen(a), vectors ? Eigen::ComputeEigenvectors
                                                               : Eigen::EigenvaluesOnly);
  Eigen::VectorXd found = es.eigenvalues();
  values = FromEigen(found);
  if (vectors)
    v = FromEigen<S>(es.eigenvectors());
}

template bool DenseIsHermitian(const DenseMatrix<double>&, double);
template bool DenseIsHermitian(const DenseMatrix<Complex>&, double);
template void DenseHermitianEigen(const DenseMatrix<double>&, bool, std::vector<double>&,
                                  DenseMatrix<double>&);
template void DenseHermitianEigen(const DenseMatrix<Complex>&, bool, std::vector<double>&,
                                  DenseMatrix<Complex>&);
