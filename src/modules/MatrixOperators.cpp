#include "modules/MatrixOperators.h"

void InitMatrixOperatorsModule() {}
