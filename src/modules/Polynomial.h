// Polynomial: the polynomial module (SOLVEPOLY, EVALPOLY).
#pragma once

void InitPolynomialModule();
