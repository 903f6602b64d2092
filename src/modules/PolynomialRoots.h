// PolynomialRoots: the root search of SOLVEPOLY.
//
// Exact coefficients first go to their square-free factors
// (modules/PolynomialExact), each factor's roots repeated by its
// multiplicity; the roots of an ill-conditioned factor up to degree 100 are
// settled with 256-bit ratios. Other coefficients go whole to the search,
// and the computed copies of a multiple root are merged where their mean is
// a root. Closed forms up to degree 2, then the eigenvalues of the balanced
// companion matrix, or above degree 200 Aberth's iteration from the Newton
// polygon's circles (which polls for ESC at each root), polished by Newton.
// A part below Real6's precision of the root's size is 0; real coefficients
// give exact conjugate pairs; the roots are sorted by real, then imaginary
// part.
//
// Owns no state. Errors: degree 0 or above MaxRootDegree, "Cannot find all
// roots of polynomial", ESC (polled at each root, remainder and division).
// Shows "Searching for polynomial roots" above degree 2.
#pragma once

#include <complex>
#include <vector>

#include "modules/MatrixArithmetic.h"

constexpr int MaxRootDegree = 500;  // the companion matrix takes 16 * degree^2 bytes

// The coefficients of a polynomial, highest power first, as numbers and,
// when every one is exact, as rationals too.
struct Coefficients {
  std::vector<std::complex<double>> c;  // highest power first
  bool exact = false;                   // q holds them exactly
  std::vector<Rational> q;              // highest power first, while exact
};

// The roots of p with their multiplicities, sorted; false with the error set.
bool PolynomialRoots(Coefficients p, std::vector<std::complex<double>>& roots);

// The order of the roots (and of SORT's numbers): by real, then imaginary part.
bool ByRealThenImaginary(const std::complex<double>& a, const std::complex<double>& b);
