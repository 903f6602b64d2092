#include "modules/MatrixOperators.h"

#include "value/OperatorTable.h"
#include "interp/Dispatch.h"

void InitMatrixOperatorsModule() {}

void MatrixUnary(bool, Cell*, int op, Cell*&) { ModuleNotAvailable(op); }
void MatrixBinary(bool, Cell*, Cell*, int op, Cell*&) { ModuleNotAvailable(op); }
