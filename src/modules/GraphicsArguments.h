// GraphicsArguments: the compile rule of the graphics and matrix operators
// whose bound variables sit at positions that depend on the argument list:
// MATRIX, GRAPH3D, PARAMG3D, MATRIXG, CURVE3D, FIELD, TRAJ and LEVELC.
//
// Owns no state. It declares the operator's bound variables on the stack of
// names/NameRules and leaves them declared; the caller releases them.
// Errors: a missing list, a bound position that does not hold a name and
// the expression compiler's messages set the pending error.
#pragma once

// HasGraphicsArguments and CompileGraphicsArguments are declared with the
// compilers that call them.
#include "compile/ModuleCompilers.h"
