// Matrix: the matrix module. Owns the element array of every Matrix cell:
// rows * columns pointers, row by row, each to one element chain of one
// cell (a number, a big number, a formula; never a list or a matrix).
// Builds matrices from brace literals and the constructors MATRIX, ONES,
// ZERO, EYE, DIAG, ROWVECTOR and COLVECTOR, selects and stores parts of
// them for the list module's index path, and shows them on the screen one
// line per row. (The brace form {1,2;3,4} of files and batch output is the
// formula writer's.)
//
// Builds on modules/MatrixArithmetic (the engines' shared pieces, among them
// MaxMatrixDimension), which lies below it and never calls it.
// Errors: a dimension outside 1..32767 sets "A matrix has 1 to 32767 rows
// and columns"; too little memory "Not enough memory to complete this
// operation"; a list or matrix as an element "A matrix element cannot be a
// list or a matrix"; the index and size messages below. Each leaves no result.
#pragma once

#include "display/FormulaWriter.h"
#include "interp/Dispatch.h"
#include "lang/Cells.h"

#include <string>

struct Value;

struct Cell;

void InitMatrixModule();

// Handlers of the interpreter; results are new chains the caller owns.
void MatrixFunction(Cell* node, Cell*& result, bool final);  // MATRIX
void SpecialMatrix(Cell* node, Cell*& result, bool final);   // ONES ZERO EYE
void DiagFunction(Cell* node, Cell*& result, bool final);    // DIAG
void VectorFunction(Cell* node, Cell*& result, bool final);  // ROWVECTOR COLVECTOR
// Whether a matrix cell may be handed out as it stands (shared): every
// element is a constant. `other` tells whether some element is a formula.
void MatrixSharable(const Cell* matrix, bool& asIs, bool& other);
// A matrix whose elements are evaluated again (copy mode).
void EvaluateMatrix(bool final, Cell* matrix, Cell*& result);
// A brace literal {a, b; c, d} evaluated into a new matrix.
void EvaluateMatrixForm(bool final, Cell* form, Cell*& result);
void SetMatrixToleranceValue(const Value& v);  // SETMATRIXTOL

// A matrix of the elements of a list: one row (column false) or one column.
// Null with the error set for an empty list or a list element.
Cell* MatrixFromList(const Cell* list, bool column);

// The index path of the list module. A bound is (from, to, range): a
// single index has range false and from == to. `hasColumn` false is m[i]:
// the element i of a vector, else row i. Result: an element copy or a new
// matrix; out-of-range indexes set the index message of the list module.
void SelectFromMatrixCell(const Cell* m, const MatrixBounds& b, Cell*& result);
// Stores `value` (taken over) into that part of m: one element gets any
// value but a list or matrix; a part gets a matrix of its size, or a
// list of its length when the part is one row or column.
void StoreIntoMatrix(Cell* m, const MatrixBounds& b, Cell* value);
// Checks bounds against m's size; sets the out-of-range message.
bool MatrixBoundsFit(const Cell* m, MatrixBounds& b);

// The screen form of a matrix: the whole matrix, one line per row, columns
// right aligned, on the cleared screen with a pause every 23 lines; Esc
// stops. The caller's screen is saved before and restored after. The
// formula writer reaches it through FormulaWriterModules.
void ShowMatrixWhole(const Cell* m);
