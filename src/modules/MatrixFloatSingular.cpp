// MatrixFloatSingular: the SVD kernels (modules/MatrixFloatSingular.h) in
// double.
#include "modules/MatrixFloatSingular.h"

// Including the header alone does not emit these for other files to link to; a kernel added there
// needs a line here for double as well.
template DenseMatrix<double> DenseLeastSquares(const DenseMatrix<double>&,
                                               const DenseMatrix<double>&, double);
template std::vector<double> DenseSingularValues(const DenseMatrix<double>&);
template void DenseSvd(const DenseMatrix<double>&, DenseMatrix<double>&, std::vector<double>&,
                       DenseMatrix<double>&);
template DenseMatrix<double> DensePseudoInverse(const DenseMatrix<double>&, double);
