// Graphics3DArguments: the compile rule of GRAPH3D, PARAMG3D, CURVE3D and
// MATRIXG. It reads the forms a user writes and stores every one of them in
// one operand layout a form, which the 3-D handler reads and the formula
// writer lists so that the listing compiles back to the same cells:
//
//   GRAPH3D   f, x, a, b, y, c, d [, zlo, zhi [, nx, ny]]               7, 9 or 11
//   PARAMG3D  fx, fy, fz, u, a, b, v, c, d
//             [, x1, x2, y1, y2, z1, z2 [, nu, nv]]                    9, 15 or 17
//   CURVE3D   fx, fy, fz, t, a, b [, points [, x1, x2, y1, y2, z1, z2]]  6, 7 or 13
//   MATRIXG   M [, zlo, zhi]                                           1 or 3
//
// A range or box that was not written but precedes one that was is the
// constant UNDEFINED (taken from the data when drawing); a grid count not
// written is the default count. The bound variables sit where the argument
// rules put them: GRAPH3D the 2nd, then the 5th when there are 7 pieces or
// ";" follows the 4th, else the 6th; PARAMG3D the 4th, then the 7th when
// there are 9 pieces or ";" follows the 6th, else the 8th; CURVE3D the 4th.
// The expressions see the bound names; every range and count is compiled
// with them hidden, so it means the outer variables.
//
// Owns no state. Errors: a form that fits none of the above, and a z range
// or box written after "," (which would bind the wrong piece), set messages
// that show the form to write; the expression compiler's and
// DeclareBoundVariable's messages as they come.
#pragma once

struct Cell;
struct SplitList;

constexpr int DefaultGridCount = 24;     // quadrilaterals along each side of a surface
constexpr int DefaultCurvePoints = 200;  // points of a space curve

// GRAPH3D, PARAMG3D, CURVE3D and MATRIXG.
bool IsGraph3DOperator(int op);

// Declares the bound variables of `op` and appends its operands in the
// layout above to `operands`. `first` is the token after the operator and
// `last` the primary's last token. Returns the number of names declared,
// for the caller to release.
int CompileGraph3DArguments(const SplitList& split, int op, int first, int last, Cell*& operands);
