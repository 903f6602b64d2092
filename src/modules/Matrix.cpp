#include "modules/Matrix.h"

#include "lang/Cells.h"
#include "value/OperatorTable.h"
#include "interp/Dispatch.h"
#include "platform/Heap.h"

void InitMatrixModule() {}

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
