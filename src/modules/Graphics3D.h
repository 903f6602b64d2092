// Graphics3D: the 3-D graphics module (GRAPH3D, PARAMG3D, CURVE3D, MATRIXG).
#pragma once

struct Cell;

void InitGraphics3DModule();

void Graph3DCommand(Cell* node);  // GRAPH3D PARAMG3D MATRIXG CURVE3D
