#include "modules/Graphics2D.h"

#include "platform/ProgramState.h"
#include "value/OperatorTable.h"
#include "modules/Modules.h"

void InitGraphics2DModule() {}

void FinishGraphDisplay() { GraphShowing = false; }

int DrawingColour = 15;
int BackgroundColour = 0;
int MaxColour = 15;
Real6 GraphWindowLeft{-10}, GraphWindowRight{10}, GraphWindowTop{10}, GraphWindowBottom{-10};
std::string GraphNameText = "\xC7";

void GraphCommand(Cell* node) { ModuleNotAvailable(NodeOp(node)); }
void DrawingCommand(Cell* node) { ModuleNotAvailable(NodeOp(node)); }
void FrequencyFunction(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }
void FieldCommand(Cell*) { ModuleNotAvailable(OP_FIELD); }
void TrajectoryFunction(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }
void PauseCommand() { ModuleNotAvailable(OP_PAUSE); }
void EraseGraphics() { ModuleNotAvailable(OP_ERASE); }
void SetThickness(int) { ModuleNotAvailable("Line and text thickness"); }
Value CrossHairValue(bool vertical) {
  ModuleNotAvailable(vertical ? OP_CROSSY : OP_CROSSX);
  return UndefinedValue;
}
void LineStyleCommand(const Value&) { ModuleNotAvailable(OP_LINESTYLE); }
void WindowCommand(const Cell*, const Cell*, const Cell*, const Cell*, bool) {
  ModuleNotAvailable(OP_WINDOW);
}
