#include "modules/Graphics2D.h"

#include "app/ProgramState.h"

void InitGraphics2DModule() {}

void FinishGraphDisplay() { GraphShowing = false; }
