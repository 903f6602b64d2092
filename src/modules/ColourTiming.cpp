#include "modules/ColourTiming.h"

void InitColourTimingModule() {}
