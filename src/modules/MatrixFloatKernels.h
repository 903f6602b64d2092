// MatrixFloatKernels: the float engine's work inside Eigen, in a form that
// does not show Eigen. MatrixFloat.cpp loads a matrix's elements into a
// DenseMatrix, calls a kernel and stores what it gives back. The kernels
// live in the files that compile Eigen, the longest compiles of the build;
// they are cut so that they build side by side and each Eigen class is
// instantiated in one of them only:
//
//   MatrixFloatLU.cpp           products, partial-pivot LU (solve, inverse,
//                               DET), LU, RREF, BALANCE; the equation
//                               solver's full-pivot LU and normal equations
//   MatrixFloatQR.cpp           Householder QR
//   MatrixFloatSingular.cpp     the SVD (RANK, SVD, PINV, COND) and the
//   MatrixFloatSingularComplex.cpp  least-squares solve (column-pivot QR),
//                               in double and in complex double
//   MatrixFloatSymmetric.cpp    the Hermitian eigenvalue solver
//   MatrixFloatEigenvalues.cpp  the complex eigenvalue solver (EIGENVAL and
//                               EIG of a matrix that is not Hermitian)
//   MatrixFloatRoots.cpp        the polynomial roots' companion matrix
//                               (modules/MatrixEngines.h): real coefficients
//                               by the real solver, complex ones by the
//                               complex solver above
//
// Those files include this header, modules/MatrixEngines.h and Eigen, and
// nothing else of the calculator, so that a change elsewhere never
// recompiles them. Each kernel is defined for S = double and S =
// std::complex<double>; it reads its operands, sets no error and polls
// only through the `polled` routine it is given (which returns false to
// stop; the caller then tests the pending error).
#pragma once

#include <complex>
#include <vector>

// A dense matrix of doubles or complex doubles: row i, column j at
// i * columns + j, the order of a matrix cell's elements.
template <class S> struct DenseMatrix {
  long rows = 0, columns = 0;
  std::vector<S> at;  // rows * columns elements
  DenseMatrix() = default;
  DenseMatrix(long r, long c) : rows(r), columns(c), at(static_cast<size_t>(r * c)) {}
  S& operator()(long i, long j) { return at[i * columns + j]; }
  const S& operator()(long i, long j) const { return at[i * columns + j]; }
};

using PollRoutine = bool (*)();  // false to stop a long loop (ESC or an error)

// ---- MatrixFloatLU.cpp

template <class S> DenseMatrix<S> DenseProduct(const DenseMatrix<S>& a, const DenseMatrix<S>& b);
// x = a^-1 b for a square a by partial-pivot LU; false (x untouched) when
// a pivot is at or below tolerance times the largest element of a.
template <class S>
bool DenseLuSolve(const DenseMatrix<S>& a, const DenseMatrix<S>& b, double tolerance,
                  DenseMatrix<S>& x);
// The inverse of a square a, false as DenseLuSolve is.
template <class S> bool DenseInverse(const DenseMatrix<S>& a, double tolerance, DenseMatrix<S>& x);
template <class S> S DenseDeterminant(const DenseMatrix<S>& a);
// P*M = L*U with partial pivoting; M may be rectangular. Polled once a column.
template <class S>
void DenseLowerUpper(const DenseMatrix<S>& m, PollRoutine polled, DenseMatrix<S>& l,
                     DenseMatrix<S>& u, DenseMatrix<S>& p);
// The reduced row echelon form of a, in place; a pivot at or below
// tolerance times the largest element counts as zero. Polled once a column.
template <class S> void DenseRref(DenseMatrix<S>& a, double tolerance, PollRoutine polled);
// Scales rows and columns of a square a by powers of 2, in place, until
// their norms are close. Polled once a pass.
template <class S> void DenseBalance(DenseMatrix<S>& a, PollRoutine polled);

// ---- MatrixFloatQR.cpp

// m = q r by Householder reflections, r's diagonal real and non-negative.
template <class S> void DenseQr(const DenseMatrix<S>& m, DenseMatrix<S>& q, DenseMatrix<S>& r);

// ---- MatrixFloatSingular.h (MatrixFloatSingular.cpp, MatrixFloatSingularComplex.cpp)

// The least-squares solution of a x = b by column-pivot QR, a's rank
// decided at tolerance.
template <class S>
DenseMatrix<S> DenseLeastSquares(const DenseMatrix<S>& a, const DenseMatrix<S>& b,
                                 double tolerance);
// The singular values, largest first (one-sided Jacobi).
template <class S> std::vector<double> DenseSingularValues(const DenseMatrix<S>& a);
// a = u diag(s) v^H, u and v thin.
template <class S>
void DenseSvd(const DenseMatrix<S>& a, DenseMatrix<S>& u, std::vector<double>& s,
              DenseMatrix<S>& v);
// The pseudo-inverse; singular values at or below tolerance times the
// largest count as zero.
template <class S> DenseMatrix<S> DensePseudoInverse(const DenseMatrix<S>& a, double tolerance);

// ---- MatrixFloatSymmetric.cpp

// Whether a square a equals its conjugate transpose within tolerance times
// its largest element.
template <class S> bool DenseIsHermitian(const DenseMatrix<S>& a, double tolerance);
// The eigenvalues of a Hermitian a, ascending, and with `vectors` the unit
// eigenvectors as the columns of v.
template <class S>
void DenseHermitianEigen(const DenseMatrix<S>& a, bool vectors, std::vector<double>& values,
                         DenseMatrix<S>& v);

// ---- MatrixFloatEigenvalues.cpp

// The eigenvalues of a square a in complex double, parts at or below
// tolerance times a's largest element made 0, ordered by real and then
// imaginary part; with `vectors` the unit eigenvectors as the columns of v
// in the same order, each turned so that its largest component is real and
// positive (a real vector stays real).
template <class S>
void DenseGeneralEigen(const DenseMatrix<S>& a, bool vectors, double tolerance,
                       std::vector<std::complex<double>>& values,
                       DenseMatrix<std::complex<double>>& v);
