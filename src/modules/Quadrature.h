// Quadrature: the integration rules of the calculus module, over any
// function of a real variable with complex values.
//
// Owns no state. Every rule evaluates the integrand strictly inside the
// interval, so integrable singularities at the ends (1/SQRT(x), LN(x) on
// [0, 1]) are never evaluated at the singular point.
// Errors: none of its own; a rule stops as soon as the integrand answers
// false (its error is then pending) and reports `stopped`.
#pragma once

#include <cmath>
#include <complex>
#include <functional>

// f(x, y): y := f(x); false to stop (the caller's error is pending).
using Integrand = std::function<bool(double x, std::complex<double>& y)>;

struct QuadratureResult {
  std::complex<double> value;  // the integral's estimate
  double errorRe = 0;          // estimated error of the real part
  double errorIm = 0;          // estimated error of the imaginary part
  double absolute = 0;         // estimate of the integral of |f|
  bool reached = false;        // the error estimate met the tolerance
  bool stopped = false;        // the integrand failed; the result means nothing
  bool divergent = false;      // |f| grows without limit at a point: the integral does not
                               // converge (also when `stopped` by a point without a number there)
  int evaluations = 0;         // integrand calls taken
  double Error() const { return std::hypot(errorRe, errorIm); }
};

constexpr int MaxIntervals = 2000;  // the adaptive rule's interval budget

// What an adaptive run must reach.
struct QuadratureGoal {
  double tolerance = 1e-4;  // relative to the integral
  int firstPieces = 1;      // equal pieces the interval is cut into before any estimate counts
  const double* noise = nullptr;  // relative noise of the integrand's values (an inner
                                  // integral's error), read as it grows; null for none
};

// Globally adaptive Gauss-Kronrod 10/21 on [a, b] (a < b), QUADPACK's qags:
// the piece of largest error is halved until the summed error is at most
// the tolerance times |integral| (never asked below the noise of the
// values times the integral of |f|), with the epsilon algorithm
// extrapolating the sums when the error gathers at a singularity (a limit
// counts only where the sums' shrinking steps point to it). The first
// pieces' cuts are read as well, and a piece whose |f| grows toward an end
// like 1/d or faster is halved before any sum is trusted, for it cannot see
// what it holds there. A piece's error includes the shift of each node to
// the Real6 number the integrand is read at. At most MaxIntervals pieces; a
// piece a few thousand Real6 spacings wide is not halved. Where that fails,
// a second run halves without extrapolating, and the two estimates'
// disagreement joins the error: `divergent` when its narrowest pieces,
// halved as far as the numbers allow, show |f| growing at least as fast as
// 1/|x - s| toward a point s.
QuadratureResult AdaptiveIntegral(const Integrand& f, double a, double b,
                                  const QuadratureGoal& goal);
// Double-exponential (tanh-sinh) rule on [a, b], refined level by level
// until two levels agree to the tolerance; the rule for integrands with
// end-point singularities. In a strip next to each end, too narrow for the
// Real6 points the integrand is read at (2^16 of their spacings at the end,
// 1E-36 of the interval at 0), the nodes take the values of the power law
// through the two nearest evaluated nodes. The error estimate is the last
// difference of levels.
QuadratureResult DoubleExponentialIntegral(const Integrand& f, double a, double b,
                                           double tolerance);
// Composite 3-point Gauss-Legendre on `panels` equal panels: 3 * panels
// calls, known in advance (FIN). No error estimate.
QuadratureResult GaussLegendreIntegral(const Integrand& f, double a, double b, int panels);
