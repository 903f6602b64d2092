// EquationSolver: the equation solver (SOLVE, FSOLVE).
#pragma once

void InitEquationSolverModule();
