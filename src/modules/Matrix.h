// Matrix: the matrix module. Owns the element array of every Matrix cell:
// rows * columns pointers, row by row, each to one element chain.
#pragma once

struct Value;

struct Cell;

void InitMatrixModule();

// A new Matrix cell with every element null.
Cell* NewMatrixCell(int rows, int columns);
// Element (i, j), both from 1; the reference may be assigned (the matrix owns it).
Cell*& MatrixElement(Cell* matrix, int i, int j);
// Frees every element and the element array; the cell itself stays.
void FreeMatrixElements(Cell* matrix);

// Handlers of the interpreter; results are new chains the caller owns.
void MatrixFunction(Cell* node, Cell*& result, bool final);  // MATRIX
void SpecialMatrix(Cell* node, Cell*& result, bool final);   // ONES ZERO EYE
void DiagFunction(Cell* node, Cell*& result, bool final);    // DIAG
void VectorFunction(Cell* node, Cell*& result, bool final);  // ROWVECTOR COLVECTOR
// Whether a matrix cell may be handed out as it stands (shared); the
// interpreter decides on `asIs`.
void MatrixSharable(const Cell* matrix, bool& asIs, bool& other);
void EvaluateMatrix(bool final, Cell* matrix, Cell*& result);
void EvaluateMatrixForm(bool final, Cell* form, Cell*& result);
void SetMatrixToleranceValue(const Value& v);  // SETMATRIXTOL
