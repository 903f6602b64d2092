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

// Connects the modules to the seams of the layers below that call them:
// the module services (interp/Dispatch), the module
// compilers (compile/ModuleCompilers), the matrix's screen form
// (display/FormulaWriter), the echo and cross-hair of the boxes
// (msg/ModuleOutput), the editor's keys (screen/EditorModules) and the
// graph the export takes (modules/GraphExport's ExportSources) and the 2-D
// commands its display list draws again (modules/Graphics2D's PlaneRedrawing).
// InitModules runs it first; a program that calls the layers without the
// start-up (a test) runs it itself.
void ConnectModules();

// Names the modules in the order InitModules runs them (tests check the order).
extern const char* const ModuleOrder[17];
