// EquationSolver: the equation solver (SOLVE, FSOLVE, IMPLICIT): damped
// Newton with a numeric Jacobian; SOLVE adds a global search (Levenberg-
// Marquardt from the start and from moved starts) when Newton fails.
//
// Owns the last solutions of the IMPLICIT nodes of the current run.
// SOLVE and FSOLVE store the solution in the user's variables of the
// unknowns' names and leave a ResultNotice; IMPLICIT returns it.
// Errors: the layout message, a start that is no number, and a failure of
// SOLVE or FSOLVE ("... found no solution from these starting values: try
// others"); IMPLICIT gives UNDEFINED without a message when it fails.
#pragma once

struct Cell;

void InitEquationSolverModule();

void SolveCommand(Cell* node);                    // SOLVE
void FsolveCommand(Cell* node);                   // FSOLVE
void ImplicitCommand(Cell* node, Cell*& result);  // IMPLICIT
// Forgets the IMPLICIT solutions of the last run (the main loop, each pass).
void ForgetImplicitStarts();
