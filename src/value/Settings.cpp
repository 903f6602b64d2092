#include "value/Settings.h"

bool DegreeMode = false;
