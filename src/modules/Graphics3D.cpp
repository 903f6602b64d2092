#include "modules/Graphics3D.h"

void InitGraphics3DModule() {}
