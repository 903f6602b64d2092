// Graphics2DDraw: what the files of the 2-D module share: the pen that
// draws clipped polylines in pixel coordinates, the readers of operand
// values, the start of a 2-D drawing (picture, axes, curve styles) and the
// display list that draws the picture again.
//
// Owns nothing beyond Graphics2D's state; only the 2-D module includes it.
#pragma once

#include "names/BoundVariables.h"

struct Cell;
struct Value;
enum class DrawPass;  // Live or Replay; defined in modules/Graphics2D.h

// ---- Values -----------------------------------------------------------------
// The number a result cell holds as a real: Real, a Complex with no
// imaginary part, an integer kind or a big number with no imaginary part.
bool CellAsReal(const Cell* c, double& x);
// Evaluates `code` and reads it as a real; false for any other value (and
// after an error, which stays pending).
bool EvaluateReal(Cell* code, double& x);
// The first `max` operands of `node` into `at`; returns how many there are.
int NodeOperands(Cell* node, Cell** at, int max);

// One function of the bound variable: sets the variable, evaluates `code`
// and reads the result, or element `element` (from 0) of a list result.
// False when the value is UNDEFINED, not real or missing.
struct BoundFunction {
  Cell* code = nullptr;  // the expression, owned by the command's node
  BoundVariable* variable = nullptr;
  int element = -1;  // -1: the result itself
};
bool ValueAt(const BoundFunction& f, double t, double& y);
// How many curves the result of `code` at t asks for: a list's length, -1
// for a value that is not a list (one curve of the result itself).
int CurveCount(const BoundFunction& f, double t);

// ---- Drawing ----------------------------------------------------------------
// A pen over the picture in pixel coordinates (fractional, y downwards).
// Lines are clipped in floating point first, so far-off points cost nothing.
// Joined segments are drawn as one chain of LineTo, so a dashed or dotted
// style runs on along a curve of one-pixel steps.
struct Pen {
  bool down = false;
  double x = 0, y = 0;
  bool chained = false;  // the graphics position is where the last segment ended
};
void PenTo(Pen& pen, double px, double py);  // a line from the last point while down; then down
inline void PenUp(Pen& pen) { pen.down = false; }
void DotAt(double px, double py);  // one pixel, when inside the picture

// A 2-D command starts drawing: shows the graphics screen, and on a fresh
// picture (never in a replay) draws the axes and forgets the old display
// list. Sets the drawing colour and line style of the command.
void StartPlaneDrawing(DrawPass pass);
// The next curve of the picture: with VARYLINE its colour (or, on a
// monochrome display, its line style) changes from curve to curve.
void StartCurve();
// Fresh picture for a new window (WINDOW, SKETCH, HISTOGRAM): cleared, no
// owner, display list and zoom stack forgotten.
void StartNewPicture();

// Adds a command to the display list: the node is copied (graph commands
// keep their code, drawing commands pass nodes of their evaluated values).
// Ownership of `node` stays with the caller. A replay records nothing.
void RecordCommand(const Cell* node, DrawPass pass);
// Records `node` as a new node of the same operator whose operands are the
// evaluated values `values` (count of them); takes none of them. A replay
// records nothing.
void RecordEvaluated(int op, Cell* const* values, int count, DrawPass pass);

// The drawing state a command draws with, as the display list keeps it.
struct DrawingStyle {
  uint8_t colour, lineStyle, thickness, boldText, vary;
};
DrawingStyle CurrentStyle();
void ApplyStyle(const DrawingStyle& s);
