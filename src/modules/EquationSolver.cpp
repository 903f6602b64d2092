#include "modules/EquationSolver.h"

void InitEquationSolverModule() {}
