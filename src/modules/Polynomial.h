// Polynomial: the polynomial module (SOLVEPOLY, EVALPOLY, SORT).
//
// Coefficients come highest power first, as a list ((1, -3, 2) is
// x^2 - 3x + 2), or as a formula in exactly one unknown, expanded here
// (sums, products, quotients by numbers and whole powers): whole numbers and
// real big numbers stay exact, so (x-1)^40 has its binomial coefficients.
// SOLVEPOLY: with exact coefficients the multiplicities first, from the
// square-free factors (modules/PolynomialExact), then the roots of each
// factor; other coefficients go whole to the root search. Closed forms up to
// degree 2, then the eigenvalues of the balanced companion matrix (above
// degree 200 Aberth's iteration, which polls for ESC at each root), polished
// by Newton, the copies of a multiple root merged where their mean is a
// root; a part below Real6's precision of the root's size is 0, conjugate
// pairs exact for real coefficients, sorted by real, then imaginary part;
// a list of the roots. EVALPOLY: Horner with the calculator's arithmetic.
// SORT(v, d): stable, ascending for d > 0, descending for d < 0; numbers by
// (re, im), strings by character code.
//
// Owns no state. Errors: coefficients that are no numbers or no polynomial,
// degree 0 or above 500, "Cannot find all roots of polynomial", a string
// or a matrix of coefficients for EVALPOLY, mixed families in SORT, a zero
// direction; ESC during the exact work, the expansion and the root loops.
#pragma once

struct Cell;

void InitPolynomialModule();

void SolvePolyFunction(Cell* node, Cell*& result);             // SOLVEPOLY
void EvalPolyFunction(bool final, Cell* node, Cell*& result);  // EVALPOLY
void SortFunction(Cell* node, Cell*& result, bool final);      // SORT
