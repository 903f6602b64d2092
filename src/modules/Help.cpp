#include "modules/Help.h"

void InitHelpModule() {}
