// MatrixEngines: the three engines of the matrix operators, chosen by the
// element kinds (modules/MatrixArithmetic.h EngineOf):
//
// - float (MatrixFloat.cpp): Eigen in double, or complex double when an
//   element is complex; results rounded to Real6. Its kernels, and the
//   polynomial roots' companion matrix and the equation solver's linear
//   steps below, are in the files that compile Eigen, and only there
//   (modules/MatrixFloatKernels.h);
// - exact (MatrixExact.cpp): GMP rationals; fraction-free Bareiss for DET,
//   exact Gauss-Jordan for RREF, RANK, the inverse and the solve;
// - symbolic (MatrixSymbolic.cpp): the calculator's own arithmetic on
//   formula elements: products, DET by cofactors up to 4 x 4 and Berkowitz
//   beyond, CHARPOLY by Berkowitz, the inverse by the adjugate up to 3 x 3.
//
// Operands are read only; each result is a new chain the caller owns. A
// singular inverse or solve gives UNDEFINED without a message. Dimension
// checks are the caller's (MatrixOperators.cpp) unless said otherwise.
// Long work polls ESC; operations that run inside Eigen are limited in size
// so that ESC is answered promptly.
#pragma once

#include <complex>
#include <vector>

struct Cell;

void FloatProduct(const Cell* a, const Cell* b, Cell*& result);
void FloatSolve(const Cell* a, const Cell* b, Cell*& result);  // a\b, least squares when not square
void FloatInverse(const Cell* a, Cell*& result);
void FloatDeterminant(const Cell* a, Cell*& result);
// LU QR RREF RANK BALANCE CHARPOLY EIGENVAL EIG SVD PINV COND on numbers.
void FloatDecomposition(int op, const Cell* a, Cell*& result);
// A square complex matrix of doubles, column by column: the equation
// solver's Jacobians, whose linear algebra the float engine does.
struct ComplexSquare {
  int n = 0;
  std::vector<std::complex<double>> at;  // row i, column k at i + n * k
  void resize(int size) { n = size, at.assign(static_cast<size_t>(size) * size, {}); }
  std::complex<double>& operator()(int i, int k) { return at[i + static_cast<size_t>(n) * k]; }
  const std::complex<double>& operator()(int i, int k) const {
    return at[i + static_cast<size_t>(n) * k];
  }
};
// x = a^-1 b by a full-pivot LU (for a singular a, the solution the pivots
// give); false when a is singular.
bool FloatSolveSquare(const ComplexSquare& a, const std::vector<std::complex<double>>& b,
                      std::vector<std::complex<double>>& x);
// The normal equations of a least-squares step: J^H J and J^H f.
void FloatNormalEquations(const ComplexSquare& j, const std::vector<std::complex<double>>& f,
                          ComplexSquare& normal, std::vector<std::complex<double>>& gradient);
// The roots of the polynomial c[0] x^n + ... + c[n] (c[0] not 0) as the
// eigenvalues of its balanced companion matrix, appended to `roots`; the
// real solver for real coefficients (complex roots then come in exact
// conjugate pairs). False when the solver fails or a root is not finite.
bool FloatCompanionRoots(const std::vector<std::complex<double>>& c, bool real,
                         std::vector<std::complex<double>>& roots);

void ExactProduct(const Cell* a, const Cell* b, Cell*& result);
void ExactSolve(const Cell* a, const Cell* b, Cell*& result);  // square a only
void ExactInverse(const Cell* a, Cell*& result);
void ExactDeterminant(const Cell* a, Cell*& result);
void ExactRref(const Cell* a, Cell*& result);
void ExactRank(const Cell* a, Cell*& result);
void ExactCharPoly(const Cell* a, Cell*& result);

void SymbolicProduct(bool final, const Cell* a, const Cell* b, Cell*& result);
void SymbolicDeterminant(bool final, const Cell* a, Cell*& result);
void SymbolicInverse(bool final, const Cell* a, Cell*& result);
void SymbolicCharPoly(bool final, const Cell* a, Cell*& result);
