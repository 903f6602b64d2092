// Calculus: the calculus module: numerical differentiation and integration (DIF, DIFFG, IN, FIN,
// INTEG).
#pragma once

struct Cell;

void InitCalculusModule();

void IntegrateFunction(Cell* node, Cell*& result, bool integ);  // IN, INTEG
void FinFunction(Cell* node, Cell*& result);                    // FIN
void DifFunction(bool final, Cell* node, Cell*& result);        // DIF
void DiffGraphFunction(Cell* node, Cell*& result);              // DIFFG
