// Matrix: the matrix module. The storage of a Matrix cell (NewMatrixCell,
// MatrixElement, FreeMatrixElements) is lang/Cells.
#pragma once

#include "lang/Cells.h"

struct Value;

struct Cell;

void InitMatrixModule();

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
