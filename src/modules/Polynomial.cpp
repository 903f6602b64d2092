#include "modules/Polynomial.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitPolynomialModule() {}

void SolvePolyFunction(Cell*, Cell*&) { ModuleNotAvailable(OP_SOLVEPOLY); }
void EvalPolyFunction(bool, Cell*, Cell*&) { ModuleNotAvailable(OP_EVALPOLY); }
void SortFunction(Cell*, Cell*&, bool) { ModuleNotAvailable(OP_SORT); }
