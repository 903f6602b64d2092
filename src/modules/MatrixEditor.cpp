#include "modules/MatrixEditor.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitMatrixEditorModule() {}

void MatrixEditCommand(Cell*) { ModuleNotAvailable(OP_MEDIT); }
