#include "modules/EquationSolver.h"

#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitEquationSolverModule() {}

void SolveCommand(Cell*) { ModuleNotAvailable(OP_SOLVE); }
void FsolveCommand(Cell*) { ModuleNotAvailable(OP_FSOLVE); }
void ImplicitCommand(Cell*, Cell*&) { ModuleNotAvailable(OP_IMPLICIT); }
