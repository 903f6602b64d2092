// MatrixOperators: the operators of the language on matrix operands. The
// interpreter hands over every one- and two-operand operator with a matrix
// (or matrix literal) operand; this module chooses the engine by the
// element kinds (modules/MatrixEngines.h) or works element by element.
//
// One operand: the element-wise functions and conversions; ² as M*M;
// TRANS; " the conjugate transpose; DET, TRACE, ROWS, COLS, LU, QR, RREF,
// RANK, BALANCE, CHARPOLY, EIGENVAL, EIG, SVD, PINV, COND.
// Two operands: + - element-wise with a scalar repeated; * the matrix
// product; .* ./ element-wise; A/B and s/M by solving; A\B the linear solve
// (least squares when A is not square); M^k for whole k; == <> one
// boolean; comparisons and logic element-wise; | joins side by side.
//
// Owns no state. Errors: "Matrix dimensions do not agree for <OP>",
// "<OP> needs a square matrix", "<OP> needs a matrix of numbers",
// "<OP> cannot be applied to a matrix", the engines' size limits. A
// singular inverse or solve gives UNDEFINED without a message.
#pragma once

struct Cell;

void InitMatrixOperatorsModule();

// An operator applied to a matrix operand (kind 7 or 8): one operand, two operands.
void MatrixUnary(bool final, Cell* x, int op, Cell*& result);
void MatrixBinary(bool final, Cell* x, Cell* y, int op, Cell*& result);

// For the polynomial module's EVALPOLY: the polynomial with coefficients
// `coefficients` (a list, highest power first, or one value) at the square
// matrix m, by Horner's rule with matrix products: c0*M^n + ... + cn*I.
// Result: a new matrix, or null with the error set.
void EvaluatePolynomialAtMatrix(bool final, const Cell* coefficients, const Cell* m, Cell*& result);
