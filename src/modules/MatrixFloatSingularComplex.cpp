// MatrixFloatSingularComplex: the SVD kernels
// (modules/MatrixFloatSingular.h) in complex double.
#include "modules/MatrixFloatSingular.h"

template DenseMatrix<Complex> DenseLeastSquares(const DenseMatrix<Complex>&,
                                                const DenseMatrix<Complex>&, double);
// The singular values of a complex matrix are real, so they come back as double here too, while U,
// V and the pseudo-inverse are complex.
template std::vector<double> DenseSingularValues(const DenseMatrix<Complex>&);
template void DenseSvd(const DenseMatrix<Complex>&, DenseMatrix<Complex>&, std::vector<double>&,
                       DenseMatrix<Complex>&);
template DenseMatrix<Complex> DensePseudoInverse(const DenseMatrix<Complex>&, double);
