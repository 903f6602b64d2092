// MatrixFloatQR: the float engine's Householder QR
// (modules/MatrixFloatKernels.h).
#include <algorithm>
#include <cmath>

#include "modules/MatrixFloatEigen.h"

template <class S> void DenseQr(const DenseMatrix<S>& md, DenseMatrix<S>& qd, DenseMatrix<S>& rd) {
  Eigen::HouseholderQR<Mat<S>> qr(ToEigen(md));
  Mat<S> q = qr.householderQ();
  Mat<S> r = qr.matrixQR().template triangularView<Eigen::Upper>();
  // Makes the diagonal of R real and not negative. For -5 the phase is -1: the row of R and the
  // column of Q both change sign, so Q*R stays the same.
  for (long k = 0; k < std::min(r.rows(), r.cols()); ++k) {
    double size = std::abs(r(k, k));
    // A zero has no phase, and dividing by its size would give NaN.
    if (size == 0)
      continue;
    S phase = r(k, k) / size;
    r.row(k) *= S(1) / phase;
    q.col(k) *= phase;
  }
  qd = FromEigen<S>(q);
  rd = FromEigen<S>(r);
}

template void DenseQr(const DenseMatrix<double>&, DenseMatrix<double>&, DenseMatrix<double>&);
template void DenseQr(const DenseMatrix<Complex>&, DenseMatrix<Complex>&, DenseMatrix<Complex>&);
