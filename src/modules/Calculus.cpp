#include "modules/Calculus.h"

void InitCalculusModule() {}
