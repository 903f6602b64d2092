// Graphics2D: the 2-D graphics module (GRAPH and the other plots).
#pragma once

void InitGraphics2DModule();
// Called by the main loop after a run that left a graph showing.
void FinishGraphDisplay();
