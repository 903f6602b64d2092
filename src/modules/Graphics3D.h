// Graphics3D: the 3-D graphics module (GRAPH3D, PARAMG3D, CURVE3D, MATRIXG).
#pragma once

void InitGraphics3DModule();
