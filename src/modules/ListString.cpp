#include "modules/ListString.h"

void InitListStringModule() {}
