// Graphics2D: the 2-D graphics module (GRAPH and the other plots).
#pragma once

#include <string>

#include "value/ValueRecord.h"

struct Cell;

void InitGraphics2DModule();
// Called by the main loop after a run that left a graph showing.
void FinishGraphDisplay();

// State the interpreter reads (COLOR, BKCOLOR, MAXCOLOR, WINDOWLEFT ...).
extern int DrawingColour;     // current drawing colour
extern int BackgroundColour;  // current background colour
extern int MaxColour;         // highest colour number of the display
extern Real6 GraphWindowLeft, GraphWindowRight, GraphWindowTop, GraphWindowBottom;
extern std::string GraphNameText;  // the one character 199 while no cross-hair may be read

// Handlers of the interpreter. Each evaluates the operands of `node` itself.
void GraphCommand(Cell* node);    // DOTGRAPH GRAPH QUICKG SKETCH PARAMG POLARG
void DrawingCommand(Cell* node);  // LINE RECT PLOT MARK UNMARK LISTG WRITE@.. FILL
void FrequencyFunction(Cell* node, Cell*& result, bool histogram);     // FREQUENCIES, HISTOGRAM
void FieldCommand(Cell* node);                                         // FIELD
void TrajectoryFunction(Cell* node, Cell*& result, bool levelCurves);  // TRAJ, LEVELC
void PauseCommand();                                                   // PAUSE
void EraseGraphics();                                                  // ERASE
void SetThickness(int which);  // THICKLINE 2, THINLINE 1, THICKTEXT 3, THINTEXT 4
// CROSSX / CROSSY: the cross-hair's screen position plus 10 as a graph coordinate.
Value CrossHairValue(bool vertical);
void LineStyleCommand(const Value& v);  // LINESTYLE
// WINDOW with its four evaluated operands.
void WindowCommand(const Cell* x, const Cell* y, const Cell* z, const Cell* w, bool keep);
