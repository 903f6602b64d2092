#include "modules/Polynomial.h"

void InitPolynomialModule() {}
