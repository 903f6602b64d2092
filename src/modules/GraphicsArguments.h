// GraphicsArguments: the compile rule of the graphics and matrix operators
// whose bound variables sit at positions that depend on the argument list:
// MATRIX, GRAPH3D, PARAMG3D, MATRIXG, CURVE3D, FIELD, TRAJ and LEVELC.
//
// Owns no state. It declares the operator's bound variables on the stack of
// names/NameRules and leaves them declared; the caller releases them.
// Errors: a missing list, a bound position that does not hold a name and
// the expression compiler's messages set the pending error.
#pragma once

struct Cell;
struct SplitList;

// The compilers reach these two through ModuleCompilers (compile/ModuleCompilers).
// True for the operators whose argument lists CompileGraphicsArguments compiles.
bool HasGraphicsArguments(int op);
// Declares the bound variables of `op` and compiles every piece of `split`
// at level 1 onto the end of `operands` (as ModuleCompilerRoutines says).
// Returns the number of names declared, for the caller to release.
int CompileGraphicsArguments(const SplitList& split, int op, int first, int last, Cell*& operands);
