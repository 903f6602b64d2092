// Calculus: the calculus module: integrals (IN, FIN, INTEG) and derivatives
// (DIF, DIFFG) of a formula over its bound variable.
//
// IN: globally adaptive Gauss-Kronrod 7/15 to INTOL * (integral of |f|),
// 3 * INDEPTH halvings and at most 2000 pieces; when that budget ends first,
// the double-exponential rule (end-point singularities), the better estimate
// kept and a NoticeText naming the estimated error. A part of the result
// below its error estimate is 0. FIN: 3-point Gauss-Legendre on
// 2^(INDEPTH-1) panels, a cost fixed in advance. INTEG: an exact
// antiderivative where the table has one (Antiderivative.h), else IN.
// DIF(f, x, point, order 0..9): the chain rule (Derivative.h), simplified
// at each step, evaluated at the point (a number or a formula); Ridders'
// extrapolation at numeric points where the rule cannot see (INT, FRAC,
// routines, numeric methods inside). DIFFG: one central difference.
//
// Owns no state. The bound variable is a BoundVariable of each call, so the
// user's variable of that name is never seen or changed.
// Errors: limits or points that are not numbers, the order of DIF, a point
// where the formula gives no number (named); those of the evaluations.
#pragma once

struct Cell;

void InitCalculusModule();

void IntegrateFunction(Cell* node, Cell*& result, bool integ);  // IN, INTEG
void FinFunction(Cell* node, Cell*& result);                    // FIN
void DifFunction(bool final, Cell* node, Cell*& result);        // DIF
void DiffGraphFunction(Cell* node, Cell*& result);              // DIFFG
