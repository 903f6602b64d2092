// Calculus: the calculus module: integrals (IN, FIN, INTEG) and derivatives
// (DIF, DIFFG) of a formula over its bound variable.
//
// IN: adaptive Gauss-Kronrod 10/21 with extrapolation (Quadrature.h) to
// INTOL relative, from 2^INDEPTH first pieces (one piece for an integral of
// integrals and those inside it, which work one digit finer and report
// their error to the outer one); where that does not reach the tolerance,
// the double-exponential rule (end-point singularities), the better
// estimate kept and a NoticeText naming the estimated error. A divergent
// integral, or an estimate below its own error, is an error. A part below
// its error estimate is 0 where that error is the rounding of a larger |f|.
// FIN: 3-point Gauss-Legendre on 2^(INDEPTH-1) panels, a cost fixed in
// advance. INTEG: an exact antiderivative where the table has one
// (Antiderivative.h), else IN.
// DIF(f, x, point, order 0..9): the chain rule (Derivative.h), simplified
// at each step, evaluated at the point (a number or a formula); Ridders'
// extrapolation at numeric points where the rule cannot see (INT, FRAC,
// routines, numeric methods inside). DIFFG: one central difference.
//
// Owns the count of integrals under way and the error the inner ones
// report (Calculus.cpp). The bound variable is a BoundVariable of each
// call, so the user's variable of that name is never seen or changed.
// Errors: limits or points that are not numbers, the order of DIF, a point
// where the formula gives no number (named), "IN: the integral does not
// converge", "IN: the error E exceeds the value: it may not
// converge"; those of the evaluations.
#pragma once

struct Cell;

void InitCalculusModule();

void IntegrateFunction(Cell* node, Cell*& result, bool integ);  // IN, INTEG
void FinFunction(Cell* node, Cell*& result);                    // FIN
void DifFunction(bool final, Cell* node, Cell*& result);        // DIF
void DiffGraphFunction(Cell* node, Cell*& result);              // DIFFG
