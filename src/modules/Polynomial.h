// Polynomial: the polynomial module (SOLVEPOLY, EVALPOLY, SORT).
//
// Coefficients come highest power first, as a list ((1, -3, 2) is
// x^2 - 3x + 2), or as a formula in exactly one unknown, expanded here
// (sums, products, quotients by numbers and whole powers): whole numbers and
// real big numbers stay exact, so (x-1)^40 has its binomial coefficients.
// A formula of plain arithmetic is expanded as written, before the
// evaluator's Real6 products can round its coefficients.
// SOLVEPOLY: the roots of modules/PolynomialRoots (exact coefficients by
// their square-free factors, so a multiple root is exact; rounding noise in
// a part of a root is 0), as a list. EVALPOLY: Horner with the calculator's
// arithmetic. SORT(v, d): stable, ascending for d > 0, descending for d < 0;
// numbers by (re, im), strings by character code.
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
