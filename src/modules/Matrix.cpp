#include "modules/Matrix.h"

#include "lang/Cells.h"
#include "lang/OperatorTable.h"
#include "modules/Modules.h"
#include "platform/Heap.h"

void InitMatrixModule() {}

Cell* NewMatrixCell(int rows, int columns) {
  Cell* m = NewCell(CellKind::Matrix);
  m->rows = static_cast<int16_t>(rows);
  m->columns = static_cast<int16_t>(columns);
  size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  m->matrix = static_cast<Cell**>(HeapTake(n * sizeof(Cell*)));
  for (size_t k = 0; k < n; ++k)
    m->matrix[k] = nullptr;
  return m;
}

Cell*& MatrixElement(Cell* matrix, int i, int j) {
  return matrix->matrix[(i - 1) * matrix->columns + (j - 1)];
}

void FreeMatrixElements(Cell* matrix) {
  if (!matrix->matrix)
    return;
  int n = matrix->rows * matrix->columns;
  for (int k = 0; k < n; ++k)
    FreeCells(matrix->matrix[k]);
  HeapGive(matrix->matrix);
  matrix->matrix = nullptr;
}

void MatrixFunction(Cell*, Cell*&, bool) { ModuleNotAvailable(OP_MATRIX); }
void SpecialMatrix(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }
void DiagFunction(Cell*, Cell*&, bool) { ModuleNotAvailable(OP_DIAG); }
void VectorFunction(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }
void MatrixSharable(const Cell*, bool& asIs, bool& other) {
  asIs = true;
  other = false;
}
void EvaluateMatrix(bool, Cell*, Cell*&) { ModuleNotAvailable(OP_MATRIX); }
void EvaluateMatrixForm(bool, Cell*, Cell*&) { ModuleNotAvailable(OP_MATRIX); }
void SetMatrixToleranceValue(const Value&) { ModuleNotAvailable(OP_SETMATRIXTOL); }
