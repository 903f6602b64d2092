#include "modules/MatrixEditor.h"

#include "value/OperatorTable.h"
#include "interp/Dispatch.h"

void InitMatrixEditorModule() {}

void MatrixEditCommand(Cell*) { ModuleNotAvailable(OP_MEDIT); }
