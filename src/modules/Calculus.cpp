#include "modules/Calculus.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitCalculusModule() {}

void IntegrateFunction(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }
void FinFunction(Cell*, Cell*&) { ModuleNotAvailable(OP_FIN); }
void DifFunction(bool, Cell*, Cell*&) { ModuleNotAvailable(OP_DIF); }
void DiffGraphFunction(Cell*, Cell*&) { ModuleNotAvailable(OP_DIFFG); }
