// PolynomialExact: the multiplicities of the roots of a polynomial with
// rational coefficients, found exactly before any root is computed.
//
// A multiple root cannot be found to more than a few digits from floating
// coefficients (an m-fold root spreads by about eps^(1/m)); its square-free
// factors have only simple roots, which can. The polynomial is made a
// primitive integer polynomial; a gcd with its derivative modulo a large
// prime shows at once whether it is square-free (the common case, which
// costs no big-number work); otherwise Musser's algorithm splits it by
// exact gcds (primitive remainder sequences in GMP integers).
//
// Owns no state. Polls for ESC at each remainder and division step (the
// precise ratios are polled by their caller, once a ratio).
// Errors: ESC and the memory check (through the poll); an error leaves
// `factors` empty.
#pragma once

#include <complex>
#include <vector>

#include "modules/MatrixArithmetic.h"

struct SquareFreeFactor {
  std::vector<double> coefficients;  // highest power first, scaled so the largest is near 1
  std::vector<Rational> exact;       // the same factor exactly (primitive integers), highest first
  int multiplicity = 1;              // how often each of its roots is a root of the whole
};

// f: highest power first, f[0] != 0, degree 1 or more. `factors` gets the
// square-free factors of degree 1 or more, each with its multiplicity; the
// degrees times the multiplicities add up to f's degree.
void SquareFreeFactors(const std::vector<Rational>& f, std::vector<SquareFreeFactor>& factors);

// Newton's ratio p(z) / p'(z) of an exact factor (highest power first)
// computed with 256-bit floats, so that the roots of an ill-conditioned
// factor (Wilkinson's product of (x-k) to k = 20, whose coefficients pass
// 1E19) can be settled to the last digit a double holds; false (ratio
// untouched) when p'(z) is 0.
// A PreciseFactor holds the coefficients as 256-bit floats and the work
// space of the ratio; NewPreciseFactor makes one that the caller gives back
// with FreePreciseFactor.
struct PreciseFactor;
PreciseFactor* NewPreciseFactor(const std::vector<Rational>& exact);
void FreePreciseFactor(PreciseFactor* f);
bool PreciseNewtonRatio(PreciseFactor* f, std::complex<long double> z,
                        std::complex<long double>& ratio);
