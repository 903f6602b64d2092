#include "modules/PolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "interp/RunEntry.h"
#include "modules/MatrixEngines.h"
#include "modules/NumericSupport.h"
#include "modules/PolynomialExact.h"
#include "msg/MessageBox.h"
#include "platform/PendingError.h"

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

constexpr int PolishSteps = 8;  // Newton steps on each root
// Above this degree the companion matrix's eigenvalues take longer than ESC
// may wait (about 40 ms at degree 200, 150 to 400 ms at 500, with no poll
// inside): Aberth's iteration instead, which polls at each root.
constexpr int IterativeDegree = 200;
constexpr int MaxAberthSweeps = 400;  // simple roots settle in a few dozen sweeps
// Exact factors up to this degree have their roots settled with 256-bit
// ratios (a sweep of degree 100 takes a few milliseconds).
constexpr int PreciseDegree = 100;
// Relative spreads of the computed copies of a multiple root that are
// tried, smallest first: an m-fold root spreads by about eps^(1/m).
constexpr double ClusterRadii[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 3e-3};
// A part of a root smaller than this share of the root's size is beyond the
// digits a Real6 coefficient carries: rounding noise, shown as 0.
constexpr double RootNoise = Real6Epsilon;

static LongComplex Horner(const std::vector<Complex>& c, LongComplex x, LongComplex& slope) {
  LongComplex p = 0;
  slope = 0;
  for (const Complex& a : c) {
    slope = slope * x + p;
    p = p * x + LongComplex(a);
  }
  return p;
}

// Newton on the original polynomial, while it lowers |p|.
static Complex Polish(const std::vector<Complex>& c, Complex root) {
  LongComplex x = root, slope;
  LongComplex p = Horner(c, x, slope);
  for (int i = 0; i < PolishSteps && slope != LongComplex(0); ++i) {
    LongComplex next = x - p / slope, s2;
    LongComplex q = Horner(c, next, s2);
    if (std::abs(q) >= std::abs(p))
      break;
    x = next;
    p = q;
    slope = s2;
  }
  return Complex(static_cast<double>(x.real()), static_cast<double>(x.imag()));
}

// ---------------------------------------------------------------- Aberth

// Starting points on circles whose radii the Newton polygon gives: for
// each edge of the upper convex hull of (k, log|a_k|) (a_k the coefficient
// of x^k), as many points as the edge is long, on the circle of radius
// (|a_i| / |a_j|)^(1/(j-i)), turned so that no two circles line up.
static std::vector<LongComplex> StartingPoints(const std::vector<Complex>& c) {
  int n = static_cast<int>(c.size()) - 1;
  std::vector<long double> height(n + 1);
  std::vector<int> hull;
  for (int k = 0; k <= n; ++k) {
    long double size = std::abs(LongComplex(c[n - k]));
    if (size == 0)
      continue;
    height[k] = std::log(size);
    while (hull.size() >= 2) {
      int i = hull[hull.size() - 2], j = hull.back();
      if ((j - i) * (height[k] - height[i]) - (height[j] - height[i]) * (k - i) < 0)
        break;
      hull.pop_back();
    }
    hull.push_back(k);
  }
  const long double turn = 2 * std::acos(-1.0L);
  std::vector<LongComplex> z;
  for (size_t e = 0; e + 1 < hull.size(); ++e) {
    int i = hull[e], j = hull[e + 1], count = j - i;
    long double radius = std::exp((height[i] - height[j]) / count);
    for (int t = 0; t < count; ++t)
      z.push_back(std::polar(radius, turn * t / count + turn * i / n + 0.7L));
  }
  return z;
}

// p(z) / p'(z), and whether |p(z)| is within the rounding noise of its
// computation. For |z| > 1 through the reversed polynomial at 1/z, so that
// z^500 never overflows: p(z) = z^n R(1/z), p/p' = z / (n - w R'(w)/R(w)).
static LongComplex NewtonRatio(const std::vector<Complex>& c, LongComplex z, bool& settled) {
  int n = static_cast<int>(c.size()) - 1;
  bool outside = std::abs(z) > 1;
  LongComplex x = outside ? LongComplex(1) / z : z, p = 0, slope = 0;
  long double bound = 0, size = std::abs(x);
  for (int k = 0; k <= n; ++k) {
    LongComplex a = LongComplex(c[outside ? n - k : k]);
    slope = slope * x + p;
    p = p * x + a;
    bound = bound * size + std::abs(a);
  }
  settled = std::abs(p) <= 16 * std::numeric_limits<long double>::epsilon() * bound;
  if (!outside)
    return p / slope;
  return z / (static_cast<long double>(n) - x * slope / p);
}

// Aberth's simultaneous iteration over z, a root at a time with a poll
// each, so that ESC is seen at once however high the degree. ratioAt(x,
// ratio, settled) gives p(x)/p'(x), or settles x (true in `settled`) or
// answers false where it cannot go on. False when a root has not settled
// within the sweeps allowed.
template <class Ratio> static bool AberthSweeps(std::vector<LongComplex>& z, Ratio ratioAt) {
  std::vector<bool> done(z.size(), false);
  const long double eps = std::numeric_limits<long double>::epsilon();
  bool all = false;
  for (int sweep = 0; sweep < MaxAberthSweeps && !all && ErrorText.empty(); ++sweep) {
    all = true;
    for (size_t i = 0; i < z.size() && ErrorText.empty(); ++i) {
      PollInterrupt();
      if (done[i])
        continue;
      bool settled = false;
      LongComplex ratio;
      if (!ratioAt(z[i], ratio, settled) || settled) {
        done[i] = true;
        continue;
      }
      all = false;
      LongComplex sum = 0;
      for (size_t j = 0; j < z.size(); ++j)
        if (j != i)
          sum += LongComplex(1) / (z[i] - z[j]);
      LongComplex step = ratio / (LongComplex(1) - ratio * sum);
      z[i] -= step;
      if (std::abs(step) <= eps * std::abs(z[i]))
        done[i] = true;
    }
  }
  for (const LongComplex& x : z)
    if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
      return false;
  return all;
}

static Complex ToComplex(LongComplex x) {
  return Complex(static_cast<double>(x.real()), static_cast<double>(x.imag()));
}

// The roots of c by Aberth's iteration from the Newton polygon's circles.
static bool AberthRoots(const std::vector<Complex>& c, std::vector<Complex>& roots) {
  std::vector<LongComplex> z = StartingPoints(c);
  bool all = AberthSweeps(z, [&](LongComplex x, LongComplex& ratio, bool& settled) {
    ratio = NewtonRatio(c, x, settled);
    return true;
  });
  if (!all)
    return false;
  for (const LongComplex& x : z)
    roots.push_back(ToComplex(x));
  return true;
}

static void QuadraticRoots(const std::vector<Complex>& c, std::vector<Complex>& roots) {
  Complex a = c[0], b = c[1], k = c[2];
  Complex root = std::sqrt(b * b - 4.0 * a * k);
  Complex q = std::real(std::conj(b) * root) >= 0 ? -0.5 * (b + root) : -0.5 * (b - root);
  if (q == 0.0) {
    roots.assign(2, 0.0);
    return;
  }
  roots.push_back(q / a);
  roots.push_back(k / q);
}

// |p(x)| and the rounding noise of computing it.
static void ValueAndNoise(const std::vector<Complex>& c, Complex x, long double& value,
                          long double& noise) {
  LongComplex slope;
  value = std::abs(Horner(c, LongComplex(x), slope));
  long double sum = 0, power = 1;
  for (size_t k = c.size(); k-- > 0; power *= std::abs(x))
    sum += std::abs(c[k]) * power;
  noise = 64 * Real6Epsilon * Real6Epsilon * sum;  // far below what double eigenvalues reach
}

// The copies of a multiple root spread around it; their mean is far more
// accurate than any of them. A cluster is replaced by its mean only when the
// polynomial is no larger there than at the copies: two distinct close
// roots (x-1)*(x-1.00001) fail that test, their mean being no root.
static void MergeAt(const std::vector<Complex>& c, double radius, std::vector<Complex>& roots,
                    std::vector<bool>& merged) {
  int n = static_cast<int>(roots.size());
  std::vector<bool> seen(n, false);
  for (int i = 0; i < n && ErrorText.empty(); ++i) {
    PollInterrupt();
    if (seen[i])
      continue;
    std::vector<int> members{i};
    for (int j = i + 1; j < n; ++j)
      if (!seen[j] && std::abs(roots[j] - roots[i]) <= radius * std::abs(roots[i]))
        members.push_back(j);
    for (int m : members)
      seen[m] = true;
    if (members.size() < 2)
      continue;
    Complex mean = 0;
    long double worst = 0, value = 0, noise = 0;
    for (int m : members) {
      mean += roots[m];
      ValueAndNoise(c, roots[m], value, noise);
      worst = std::max(worst, value);
    }
    mean /= static_cast<double>(members.size());
    ValueAndNoise(c, mean, value, noise);
    if (value > 10 * worst + noise)
      continue;
    for (int m : members) {
      roots[m] = mean;
      merged[m] = true;
    }
  }
}

static void MergeClusters(const std::vector<Complex>& c, std::vector<Complex>& roots,
                          std::vector<bool>& merged) {
  merged.assign(roots.size(), false);
  for (double radius : ClusterRadii)
    MergeAt(c, radius, roots, merged);
}

// A part of a root below RootNoise times the root's size is rounding
// noise (the real part of 1E-16 beside an imaginary part of 2): 0.
static void ClearNoise(std::vector<Complex>& roots) {
  for (Complex& z : roots) {
    double limit = RootNoise * std::abs(z);
    if (std::fabs(z.real()) <= limit)
      z.real(0);
    if (std::fabs(z.imag()) <= limit)
      z.imag(0);
  }
}

// Real coefficients: the roots that are not real come in exact conjugate pairs.
static void PairConjugates(std::vector<Complex>& roots) {
  std::vector<bool> used(roots.size(), false);
  for (size_t i = 0; i < roots.size(); ++i) {
    if (used[i] || roots[i].imag() <= 0)
      continue;
    size_t best = i;
    for (size_t j = 0; j < roots.size(); ++j)
      if (!used[j] && roots[j].imag() < 0 &&
          (best == i ||
           std::abs(roots[j] - std::conj(roots[i])) < std::abs(roots[best] - std::conj(roots[i]))))
        best = j;
    if (best != i) {
      roots[best] = std::conj(roots[i]);
      used[best] = used[i] = true;
    }
  }
}

bool ByRealThenImaginary(const Complex& a, const Complex& b) {
  return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
}

// The roots of c (highest power first, c[0] != 0, degree 1 or more):
// closed forms to degree 2, then the companion matrix, polished by Newton.
// `merge`: c may have multiple roots, whose computed copies are merged
// first. False when the eigenvalues cannot be found.
static bool RootsOf(const std::vector<Complex>& c, bool real, bool merge,
                    std::vector<Complex>& roots) {
  if (c.size() == 2) {
    roots.push_back(-c[1] / c[0]);
    return true;
  }
  if (c.size() == 3) {
    QuadraticRoots(c, roots);
    return true;
  }
  std::vector<Complex> found;
  bool iterated = static_cast<int>(c.size()) - 1 > IterativeDegree && AberthRoots(c, found);
  if (!ErrorText.empty())
    return true;  // ESC: the caller reports it
  if (!iterated) {
    found.clear();
    if (!FloatCompanionRoots(c, real, found))
      return false;
  }
  ReplaceMessageText("Constructing roots of polynomial...");
  std::vector<bool> merged(found.size(), false);
  if (merge)
    MergeClusters(c, found, merged);
  for (size_t i = 0; i < found.size() && ErrorText.empty(); ++i) {
    PollInterrupt();
    roots.push_back(merged[i] ? found[i] : Polish(c, found[i]));
  }
  return true;
}

// Whether roots found from a factor's double coefficients hold more digits
// than a Real6 shows: rounding the coefficients (a double's epsilon each)
// moves a root x by about eps * sum |c_k| |x|^k / |p'(x)|.
static bool WellConditioned(const SquareFreeFactor& f, const std::vector<Complex>& roots) {
  const long double eps = std::numeric_limits<double>::epsilon();
  for (const Complex& root : roots) {
    LongComplex x = root, p = 0, slope = 0;
    long double bound = 0, size = std::abs(x);
    for (double a : f.coefficients) {
      slope = slope * x + p;
      p = p * x + LongComplex(a);
      bound = bound * size + std::fabs(a);
    }
    if (!(eps * bound <= RootNoise / 16 * size * std::abs(slope)))
      return false;
  }
  return true;
}

// The roots of an exact factor settled against its exact coefficients:
// Aberth's iteration again from the roots found, with ratios in 256-bit
// floats. The double coefficients of an ill-conditioned factor (Wilkinson's
// of degree 20) move its roots by far more than the digits shown, even
// into complex pairs; its exact ones do not. Well-conditioned roots settle
// at the first ratio.
static void SettleExactly(const SquareFreeFactor& f, std::vector<Complex>& simple) {
  if (static_cast<int>(f.exact.size()) - 1 > PreciseDegree || WellConditioned(f, simple))
    return;
  PreciseFactor* precise = NewPreciseFactor(f.exact);
  std::vector<LongComplex> z(simple.begin(), simple.end());
  bool all = AberthSweeps(z, [&](LongComplex x, LongComplex& ratio, bool&) {
    return PreciseNewtonRatio(precise, x, ratio);
  });
  FreePreciseFactor(precise);
  if (!all || !ErrorText.empty())
    return;
  for (size_t i = 0; i < z.size(); ++i)
    simple[i] = ToComplex(z[i]);
}

// The roots of an exact polynomial: those of its square-free factors, each
// as often as its multiplicity, so that (z-1)^8 gives 1 eight times.
static bool ExactRoots(const std::vector<Rational>& q, std::vector<Complex>& roots) {
  std::vector<SquareFreeFactor> factors;
  SquareFreeFactors(q, factors);
  for (const SquareFreeFactor& f : factors) {
    std::vector<Complex> simple;
    if (f.exact.size() == 2) {  // exactly, whatever the size of the integers
      Rational root = -(f.exact[1] / f.exact[0]);
      simple.push_back(mpq_get_d(root.q));
    } else {
      std::vector<Complex> c(f.coefficients.begin(), f.coefficients.end());
      if (!RootsOf(c, true, false, simple))
        return false;
      SettleExactly(f, simple);
    }
    for (int m = 0; m < f.multiplicity; ++m)
      roots.insert(roots.end(), simple.begin(), simple.end());
  }
  return ErrorText.empty();
}

static bool IsZeroAt(const Coefficients& p, size_t k) {
  return p.exact ? p.q[k].IsZero() : p.c[k] == 0.0;
}

// Leading zeros dropped, trailing zeros counted as roots 0.
static int StripZeros(Coefficients& p) {
  while (!p.c.empty() && IsZeroAt(p, 0)) {
    p.c.erase(p.c.begin());
    if (p.exact)
      p.q.erase(p.q.begin());
  }
  int zeros = 0;
  while (p.c.size() > 1 && IsZeroAt(p, p.c.size() - 1)) {
    p.c.pop_back();
    if (p.exact)
      p.q.pop_back();
    ++zeros;
  }
  return zeros;
}

bool PolynomialRoots(Coefficients p, std::vector<Complex>& roots) {
  int zeros = StripZeros(p);
  if (p.c.size() + zeros < 2) {
    SetError("SOLVEPOLY needs a polynomial of degree 1 or more");
    return false;
  }
  if (static_cast<int>(p.c.size()) > MaxRootDegree + 1) {
    SetError("SOLVEPOLY takes polynomials of degree up to " + std::to_string(MaxRootDegree));
    return false;
  }
  bool real = std::all_of(p.c.begin(), p.c.end(), [](const Complex& z) { return z.imag() == 0; });
  bool box = p.c.size() > 3;
  if (box)
    OpenMessage("Searching for polynomial roots");
  bool found = true;
  if (p.c.size() > 1)
    found = p.exact ? ExactRoots(p.q, roots) : RootsOf(p.c, real, true, roots);
  if (box)
    CloseMessageBox();
  if (!ErrorText.empty())
    return false;
  if (!found) {
    SetError("Cannot find all roots of polynomial");
    return false;
  }
  ClearNoise(roots);
  if (real)
    PairConjugates(roots);
  roots.insert(roots.end(), zeros, 0.0);
  std::sort(roots.begin(), roots.end(), ByRealThenImaginary);
  return true;
}
