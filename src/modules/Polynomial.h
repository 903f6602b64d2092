// Polynomial: the polynomial module (SOLVEPOLY, EVALPOLY, SORT).
//
// Coefficients come highest power first, as a list ((1, -3, 2) is
// x^2 - 3x + 2), or as a formula in exactly one unknown (its coefficients
// read off by differentiating at 0). SOLVEPOLY: closed forms up to degree 2,
// then the eigenvalues of the balanced companion matrix, polished by Newton
// on the polynomial, multiple roots merged where their mean is a root,
// conjugate pairs exact for real coefficients, sorted by real, then
// imaginary part; a list of the roots. EVALPOLY: Horner with the
// calculator's arithmetic. SORT(v, d): stable, ascending for d > 0,
// descending for d < 0; numbers by (re, im), strings by character code.
//
// Owns no state. Errors: coefficients that are no numbers or no polynomial,
// degree 0 or above 500, "Cannot find all roots of polynomial", a matrix for
// EVALPOLY (not yet carried), mixed families in SORT, a zero direction.
#pragma once

struct Cell;

void InitPolynomialModule();

void SolvePolyFunction(Cell* node, Cell*& result);             // SOLVEPOLY
void EvalPolyFunction(bool final, Cell* node, Cell*& result);  // EVALPOLY
void SortFunction(Cell* node, Cell*& result, bool final);      // SORT
