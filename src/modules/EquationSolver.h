// EquationSolver: the equation solver (SOLVE, FSOLVE).
#pragma once

struct Cell;

void InitEquationSolverModule();

void SolveCommand(Cell* node);                    // SOLVE
void FsolveCommand(Cell* node);                   // FSOLVE
void ImplicitCommand(Cell* node, Cell*& result);  // IMPLICIT
