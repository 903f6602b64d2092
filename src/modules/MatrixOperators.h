// MatrixOperators: the matrix operators (DET, INV, TRANS and the element-wise operators).
#pragma once

void InitMatrixOperatorsModule();
