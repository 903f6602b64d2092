// MatrixOperators: the matrix operators (DET, INV, TRANS and the element-wise operators).
#pragma once

struct Cell;

void InitMatrixOperatorsModule();

// An operator applied to a matrix operand (kind 7 or 8): one operand, two operands.
void MatrixUnary(bool final, Cell* x, int op, Cell*& result);
void MatrixBinary(bool final, Cell* x, Cell* y, int op, Cell*& result);
