// Graphics2D: the 2-D graphics module: the graph window and the mapping of
// its coordinates onto the picture, the graph commands (GRAPH, DOTGRAPH,
// QUICKG, SKETCH, PARAMG, POLARG), the drawing commands (LINE, RECT, PLOT,
// MARK, UNMARK, LISTG, WRITE@ and its kin, FILL), FREQUENCIES and
// HISTOGRAM, FIELD, TRAJ and LEVELC, the axes, the line and text styles,
// and the display list that draws the picture again for a zoom.
//
// Owns PictureSettings (with the graph window and the drawing, background
// and axis colours), the curve count of the picture (for
// VARYLINE), the display list of the picture's commands and the zoom stack,
// and PlaneRedrawing, through which the list draws the commands of
// Graphics2DCurves and Graphics2DFlows again. The graphics screen itself and
// the last graph are modules/GraphScreen's, the finished picture's keys
// modules/GraphDisplay's; this module lends them PlanePictures.
// Errors: wrong operands of a command set the pending error with the
// command's message; a failing function inside a graph stops the graph
// with that function's error. UNDEFINED and non-real values only lift the pen.
#pragma once

#include <string>

#include "modules/GraphScreen.h"  // MaxColour, GraphNameText, PictureModule
#include "value/ValueRecord.h"

struct Cell;

void InitGraphics2DModule();

// The settings of the pictures to come, changed by AXISON and AXISOFF,
// KEEPLINE and VARYLINE and by QK.CFG; the 2-D and 3-D modules read them.
struct GraphSettings {
  bool axes = true;       // the next graphics screen draws axes
  bool varyLines = true;  // the line style or colour changes between curves
  // COLOR, BKCOLOR and the axes' colour; the graph window (WINDOWLEFT ...).
  int drawingColour = White;
  int backgroundColour = Black;
  int axisColour = LightGray;
  Real6 windowLeft{-10}, windowRight{10}, windowTop{10}, windowBottom{-10};
};
extern GraphSettings PictureSettings;

// MaxColour and GraphNameText are the graphics screen's (modules/GraphScreen).

// What the 2-D module lends to the finished picture (Ctrl-Z zooms, Ctrl-U
// goes back, the cross-hair reads graph coordinates).
extern const PictureModule PlanePictures;

// The mapping of the window onto the picture: graph coordinates to
// framebuffer pixels (fractional; y downwards) and back.
double PixelOfX(double x);
double PixelOfY(double y);
double GraphXOfPixel(double px);
double GraphYOfPixel(double py);

// How a 2-D command draws: as the user's command (Live), or again from the
// display list for a zoom (Replay), when it does not record itself, does
// not change the window and shows no notice.
enum class DrawPass { Live, Replay };

// Handlers of the interpreter (which pass DrawPass::Live) and of the display
// list's replay. Each evaluates the operands of `node` itself.
void GraphCommand(Cell* node, DrawPass pass);    // DOTGRAPH GRAPH QUICKG SKETCH PARAMG POLARG
void DrawingCommand(Cell* node, DrawPass pass);  // LINE RECT PLOT MARK UNMARK LISTG WRITE@.. FILL
// FREQUENCIES(data, low, high, classes): the class counts as a list;
// HISTOGRAM draws them as bars as well.
void FrequencyFunction(Cell* node, Cell*& result, bool histogram, DrawPass pass);
// FIELD(f, g, x, [nx,] y [, ny]): the direction field of x' = f, y' = g on
// a grid of nx by ny points (20 by 15); a slope field when f is constant.
void FieldCommand(Cell* node, DrawPass pass);
// TRAJ(f, g, x, x0, y, y0, T): the path of x' = f, y' = g from (x0, y0) over
// time T; the end point {x, y} (lists of starts: a list of end points).
// LEVELC(f, c, x, x0, y, y0 [, length]): the curve f = c through the point
// nearest (x0, y0); c a list draws one curve per level. Yields nothing.
void TrajectoryFunction(Cell* node, Cell*& result, bool levelCurves, DrawPass pass);
// PlaneRedrawing: the seam through which the display list (this file)
// draws a picture again with the commands that modules/Graphics2DCurves and
// Graphics2DFlows define: they lie above it, drawing with its pen and
// recording themselves in its list. ConnectModules (modules/Modules) fills
// it at start-up.
struct PlaneRedrawingRoutines {
  void (*graph)(Cell* node, DrawPass pass);  // GraphCommand
  void (*frequencies)(Cell* node, Cell*& result, bool histogram, DrawPass pass);
  void (*field)(Cell* node, DrawPass pass);
  void (*trajectory)(Cell* node, Cell*& result, bool levelCurves, DrawPass pass);
};
// Defined in modules/Graphics2D.cpp; filled by ConnectModules.
extern PlaneRedrawingRoutines PlaneRedrawing;
void PauseCommand();           // PAUSE on the graphics screen
void EraseGraphics();          // ERASE
void SetThickness(int which);  // THICKLINE 2, THINLINE 1, THICKTEXT 3, THINTEXT 4
// CROSSX / CROSSY: the cross-hair's position as a graph coordinate.
Value CrossHairValue(bool vertical);
void LineStyleCommand(const Value& v);  // LINESTYLE 0 solid, 1 dotted, 2 centre, 3 dashed
// WINDOW with its four evaluated operands. `keep` leaves the picture as it
// is (SKETCH's fitted window); otherwise a new picture starts.
void WindowCommand(const Cell* x, const Cell* y, const Cell* z, const Cell* w, bool keep);
// LINESTYLE's number of the present line style (0 .. 3), and setting it
// (QK.CFG); other numbers are ignored.
int LineStyleNumber();
void SetLineStyleNumber(int style);
// The window and axes of the picture on the framebuffer (kept false) or of
// the last 2-D graph (kept true), for the graph files.
void PlanePictureState(bool kept, Real6 window[4], bool& axes);
// The export (modules/GraphExport): draws the picture on the framebuffer
// (kept false) or the last 2-D graph (kept true) again from its display
// list onto the framebuffer, in `window` (left, right, bottom, top), without
// the axes; the module's window and picture state stay as they were. False,
// drawing nothing, when the list cannot draw it again (a loaded picture, a
// command memory was short for). An error of a redrawn command stays pending.
bool RedrawPlanePicture(bool kept, const double window[4]);
// A 2-D picture read from a graph file is on the framebuffer: its window
// and axes become the picture's, so the cross-hair, LINE and PLOT work on
// it. It has no display list, so a zoom beeps.
void AdoptLoadedPlane(const Real6 window[4], bool axes);
// SETCOLOR 1, SETBKCOLOR 2, AXISCOLOR 3 with a checked colour number.
void SetGraphColour(int which, int colour);
