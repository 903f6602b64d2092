// Modules: the seventeen modules the resident program calls by role, and
// their initialisations in the fixed order start-up runs them.
#pragma once

#include <string_view>

struct Cell;

// Runs every module's initialisation: colour and timing, printing and echo,
// big number, polynomial, matrix operators, matrix, 3-D graphics, help,
// file, equation solver, 2-D graphics, statement, list and string, utility,
// matrix editor, calculus, and last the start-up module.
void InitModules();

// Names the modules in the order InitModules runs them (tests check the order).
extern const char* const ModuleOrder[17];

// The answer of a module handler that this version does not carry: sets the
// pending error "<NAME> is not available in this version of QK", NAME being
// the operator's name in the OperatorTable, or `what` for a handler that
// serves no single operator.
void ModuleNotAvailable(int op);
void ModuleNotAvailable(std::string_view what);
// The operator number of an operator cell (0 for anything else).
int NodeOp(const Cell* node);
