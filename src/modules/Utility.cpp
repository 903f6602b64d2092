#include "modules/Utility.h"

void InitUtilityModule() {}
