// Matrix: the matrix module. Owns the element array of every Matrix cell:
// rows * columns pointers, row by row, each to one element chain.
#pragma once

struct Cell;

void InitMatrixModule();

// A new Matrix cell with every element null.
Cell* NewMatrixCell(int rows, int columns);
// Element (i, j), both from 1; the reference may be assigned (the matrix owns it).
Cell*& MatrixElement(Cell* matrix, int i, int j);
// Frees every element and the element array; the cell itself stays.
void FreeMatrixElements(Cell* matrix);
