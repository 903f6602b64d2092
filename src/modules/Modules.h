// Modules: the seventeen modules the resident program calls by role, and
// their initialisations in the fixed order start-up runs them.
#pragma once

#include <string_view>

#include "interp/Dispatch.h"  // ModuleNotAvailable
#include "lang/Cells.h"       // NodeOp

struct Cell;

// Runs every module's initialisation: colour and timing, printing and echo,
// big number, polynomial, matrix operators, matrix, 3-D graphics, help,
// file, equation solver, 2-D graphics, statement, list and string, utility,
// matrix editor, calculus, and last the start-up module.
void InitModules();

// Names the modules in the order InitModules runs them (tests check the order).
extern const char* const ModuleOrder[17];
