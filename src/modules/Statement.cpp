#include "modules/Statement.h"

void InitStatementModule() {}
