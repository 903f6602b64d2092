#include "modules/Graphics3D.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitGraphics3DModule() {}

void Graph3DCommand(Cell* node) { ModuleNotAvailable(NodeOp(node)); }
