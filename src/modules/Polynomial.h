// Polynomial: the polynomial module (SOLVEPOLY, EVALPOLY).
#pragma once

struct Cell;

void InitPolynomialModule();

void SolvePolyFunction(Cell* node, Cell*& result);             // SOLVEPOLY
void EvalPolyFunction(bool final, Cell* node, Cell*& result);  // EVALPOLY
void SortFunction(Cell* node, Cell*& result, bool final);      // SORT
