#include "modules/Quadrature.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "modules/NumericSupport.h"

// ---------------------------------------------------------------- Gauss-Kronrod 10/21

// Kronrod nodes on [-1, 1], descending; the odd ones (1, 3, ..., 9) are the
// 10-point Gauss nodes, the last is the centre.
constexpr double KronrodNodes[11] = {
    0.995657163025808080735527280689003, 0.973906528517171720077964012084452,
    0.930157491355708226001207180059508, 0.865063366688984510732096688423493,
    0.780817726586416897063717578345042, 0.679409568299024406234327365114874,
    0.562757134668604683339000099272694, 0.433395394129247190799265943165784,
    0.294392862701460198131126603103866, 0.148874338981631210884826001129720,
    0.000000000000000000000000000000000};
constexpr double KronrodWeights[11] = {
    0.011694638867371874278064396062192, 0.032558162307964727478818972459390,
    0.054755896574351996031381300244580, 0.075039674810919952767043140916190,
    0.093125454583697605535065465083366, 0.109387158802297641899210590325805,
    0.123491976262065851077600525478278, 0.134709217311473325928054001771707,
    0.142775938577060080797094273138717, 0.147739104901338491374841515972068,
    0.149445554002916905664936468389821};
constexpr double GaussWeights[5] = {  // for Kronrod nodes 1, 3, 5, 7 and 9
    0.066671344308688137593568809893332, 0.149451349150580593145776339657697,
    0.219086362515982043995534934228163, 0.269266719309996355091226921569469,
    0.295524224714752870173892994651338};

// The integrand's values are Real6 numbers: what lies within a few of their
// spacings is rounding, for the error floors and for the extrapolation.
constexpr double RoundingFloor = 50 * Real6Epsilon;

// One part's error, as QUADPACK estimates it: the Kronrod-Gauss difference,
// scaled down by the integrand's variation (resasc) and kept above the
// rounding floor. `capped` when the scaling could not lower it (the two rules
// disagree by as much as the integrand varies: the estimate itself is in doubt).
static double PartError(double kronrod, double gauss, double resasc, double resabs, double half,
                        bool& capped) {
  double err = std::fabs((kronrod - gauss) * half);
  double asc = resasc * std::fabs(half);
  if (asc != 0 && err != 0)
    err = asc * std::min(1.0, std::pow(200 * err / asc, 1.5));
  double floor = RoundingFloor * resabs * std::fabs(half);
  capped = capped || (err == asc && err > floor);  // not where the variation is rounding (f = 1)
  return std::max(err, floor);
}

struct Piece {
  double a = 0, b = 0;  // the interval
  std::complex<double> value;
  double errRe = 0, errIm = 0, absolute = 0;
  bool capped = false;  // the error estimate is the integrand's whole variation
  bool steep = false;   // |f| grows toward an end at least like 1/d: the piece cannot see that end
  double outer[2] = {0, 0};  // |f| at the outermost node next to a and next to b
  double end[2] = {0, 0};    // |f| read at a and at b themselves (0: not read)
  double Error() const { return errRe + errIm; }
  double Width() const { return b - a; }
};

// The integrand is read at the Real6 number nearest each node, up to 2^-41
// of it away: next to an end other than 0 (the pieces at (1-x)^-0.8 near 1
// are a few thousand Real6 numbers wide) that moves a node by a share of
// its distance from the end. The error this makes, |f'| times the shift at
// each node, with f' from the neighbouring nodes, joins the piece's error.
static std::complex<double> ShiftError(const std::complex<double> fv[21], double centre,
                                       double half) {
  // The nodes in ascending order: fv[0], fv[2], ..., fv[18], fv[20], fv[19], ..., fv[1].
  int index[21];
  double t[21], weight[21];
  for (int j = 0; j < 10; ++j) {
    index[j] = 2 * j;
    t[j] = -KronrodNodes[j];
    index[20 - j] = 2 * j + 1;
    t[20 - j] = KronrodNodes[j];
    weight[j] = weight[20 - j] = KronrodWeights[j];
  }
  index[10] = 20;
  t[10] = 0;
  weight[10] = KronrodWeights[10];
  std::complex<double> sum = 0;
  for (int i = 0; i < 21; ++i) {
    double x = centre + half * t[i];
    double shift = std::fabs(ToDouble(ToReal6(x)) - x);
    if (shift == 0)
      continue;
    int j = i == 0 ? 1 : i - 1, l = i == 20 ? 19 : i + 1;
    std::complex<double> slopeBefore = (fv[index[i]] - fv[index[j]]) / (half * (t[i] - t[j]));
    std::complex<double> slopeAfter = (fv[index[l]] - fv[index[i]]) / (half * (t[l] - t[i]));
    double re = std::max(std::fabs(slopeBefore.real()), std::fabs(slopeAfter.real()));
    double im = std::max(std::fabs(slopeBefore.imag()), std::fabs(slopeAfter.imag()));
    sum += weight[i] * std::fabs(half) * shift * std::complex<double>(re, im);
  }
  return sum;
}

static bool KronrodPiece(const Integrand& f, Piece& p, int& calls) {
  double centre = 0.5 * (p.a + p.b), half = 0.5 * (p.b - p.a);
  std::complex<double> fv[21];
  for (int j = 0; j < 10; ++j) {
    if (!f(centre - half * KronrodNodes[j], fv[2 * j]) ||
        !f(centre + half * KronrodNodes[j], fv[2 * j + 1]))
      return false;
  }
  if (!f(centre, fv[20]))
    return false;
  calls += 21;
  std::complex<double> k = KronrodWeights[10] * fv[20], g = 0;
  double abs = KronrodWeights[10] * std::abs(fv[20]);
  for (int j = 0; j < 10; ++j) {
    std::complex<double> pair = fv[2 * j] + fv[2 * j + 1];
    k += KronrodWeights[j] * pair;
    abs += KronrodWeights[j] * (std::abs(fv[2 * j]) + std::abs(fv[2 * j + 1]));
    if (j % 2 == 1)
      g += GaussWeights[j / 2] * pair;
  }
  std::complex<double> mean = 0.5 * k;
  double ascRe = 0, ascIm = 0, absRe = 0, absIm = 0;
  for (int j = 0; j < 21; ++j) {
    double w = KronrodWeights[j < 20 ? j / 2 : 10];
    ascRe += w * std::fabs(fv[j].real() - mean.real());
    ascIm += w * std::fabs(fv[j].imag() - mean.imag());
    absRe += w * std::fabs(fv[j].real());
    absIm += w * std::fabs(fv[j].imag());
  }
  // The two outermost nodes at each end lie 0.0043 and 0.026 of the half
  // width from it: |f| six times larger at the nearer one is growth like
  // 1/d or faster, so that what the piece holds depends on the part of it
  // its nodes do not reach (1/(1+x^2) on [0, 1E10] looks like 1.4E-7).
  auto steepAt = [&](int outer, int inner) {
    double near = std::abs(fv[outer]), far = std::abs(fv[inner]);
    return near > 0 && std::isfinite(near) && near >= 6 * far;
  };
  p.outer[0] = std::abs(fv[0]);
  p.outer[1] = std::abs(fv[1]);
  auto above = [&](int side) { return p.end[side] > 0 && p.end[side] >= 6 * p.outer[side]; };
  p.steep = steepAt(0, 2) || steepAt(1, 3) || above(0) || above(1);
  p.value = k * half;
  p.absolute = abs * std::fabs(half);
  p.capped = false;
  std::complex<double> shifted = ShiftError(fv, centre, half);
  p.errRe = PartError(k.real(), g.real(), ascRe, absRe, half, p.capped) + shifted.real();
  p.errIm =
      absIm == 0 ? 0 : PartError(k.imag(), g.imag(), ascIm, absIm, half, p.capped) + shifted.imag();
  return true;
}

// A piece too narrow to halve: its Kronrod nodes would fall on a few Real6
// points, or under the smallest Real6 numbers near 0.
static bool TooNarrow(const Piece& p, double length) {
  double spacing = 2 * Real6Epsilon * std::max(std::fabs(p.a), std::fabs(p.b));
  return p.Width() <= std::max({4096 * spacing, 1e-30 * length, 1e-34});
}

// The steep piece of largest error that can still be halved and is wider
// than `wider`; -1 when there is none.
static int SteepPiece(const std::vector<Piece>& pieces, double wider, double length) {
  int found = -1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (!p.steep || p.Width() <= wider || TooNarrow(p, length))
      continue;
    if (found < 0 || p.Error() > pieces[found].Error())
      found = static_cast<int>(i);
  }
  return found;
}

// ---------------------------------------------------------------- epsilon algorithm

constexpr int ExtrapolationLimit = 50;  // entries of the epsilon table

// Wynn's epsilon algorithm over the sequence of sums as the pieces next to a
// singularity are halved (QUADPACK's qelg): the limit of a sequence whose
// terms approach it geometrically, as the sums of x^a*LN(x) near 0 do.
struct EpsilonTable {
  std::complex<double> e[ExtrapolationLimit + 3];  // 1-based, as the algorithm is written
  int n = 0;                                       // entries in use
  std::complex<double> lastThree[3];               // the last results, for the error
  int results = 0;                                 // extrapolations made
};

constexpr double Overflow = std::numeric_limits<double>::max();

static void Append(EpsilonTable& t, std::complex<double> sum) { t.e[++t.n] = sum; }

// One new diagonal of the table; the extrapolated limit and its error.
static void Extrapolate(EpsilonTable& t, std::complex<double>& result, double& error) {
  const double eps = Real6Epsilon;
  std::complex<double>* e = t.e;
  int& n = t.n;
  ++t.results;
  error = Overflow;
  result = e[n];
  if (n < 3) {
    error = std::max(error, 5 * eps * std::abs(result));
    return;
  }
  e[n + 2] = e[n];
  int newElements = (n - 1) / 2, count = n, k1 = n;
  e[n] = Overflow;
  for (int i = 1; i <= newElements; ++i) {
    int k2 = k1 - 1, k3 = k1 - 2;
    std::complex<double> res = e[k1 + 2], e0 = e[k3], e1 = e[k2], e2 = res;
    double e1abs = std::abs(e1);
    std::complex<double> delta2 = e2 - e1, delta3 = e1 - e0;
    double err2 = std::abs(delta2), tol2 = std::max(std::abs(e2), e1abs) * eps;
    double err3 = std::abs(delta3), tol3 = std::max(e1abs, std::abs(e0)) * eps;
    if (err2 <= tol2 && err3 <= tol3) {  // e0, e1 and e2 agree: the sequence has converged
      result = res;
      error = std::max(err2 + err3, 5 * eps * std::abs(result));
      return;
    }
    std::complex<double> e3 = e[k1];
    e[k1] = e1;
    std::complex<double> delta1 = e1 - e3;
    double err1 = std::abs(delta1), tol1 = std::max(e1abs, std::abs(e3)) * eps;
    if (err1 <= tol1 || err2 <= tol2 || err3 <= tol3) {  // two entries too close: a shorter table
      n = i + i - 1;
      break;
    }
    std::complex<double> ss = 1.0 / delta1 + 1.0 / delta2 - 1.0 / delta3;
    if (std::abs(ss * e1) <= 1e-4) {  // irregular behaviour: a shorter table
      n = i + i - 1;
      break;
    }
    res = e1 + 1.0 / ss;
    e[k1] = res;
    k1 -= 2;
    double err = err2 + std::abs(res - e2) + err3;
    if (err <= error) {
      error = err;
      result = res;
    }
  }
  if (n == ExtrapolationLimit)
    n = 2 * (ExtrapolationLimit / 2) - 1;
  int ib = count % 2 == 0 ? 2 : 1;
  for (int i = 1; i <= newElements + 1; ++i, ib += 2)
    e[ib] = e[ib + 2];
  if (count != n) {
    for (int i = 1, index = count - n + 1; i <= n; ++i, ++index)
      e[i] = e[index];
  }
  if (t.results < 4) {
    t.lastThree[t.results - 1] = result;
    error = Overflow;
  } else {
    error = std::abs(result - t.lastThree[2]) + std::abs(result - t.lastThree[1]) +
            std::abs(result - t.lastThree[0]);
    t.lastThree[0] = t.lastThree[1];
    t.lastThree[1] = t.lastThree[2];
    t.lastThree[2] = result;
  }
  error = std::max(error, 5 * eps * std::abs(result));
}

// ---------------------------------------------------------------- the adaptive rule

// One adaptive run: the pieces so far and their sums.
struct AdaptiveRun {
  const Integrand* f = nullptr;
  QuadratureGoal goal;
  double length = 0;  // of the whole interval
  std::vector<Piece> pieces;
  std::vector<int> order;     // indices of pieces, largest error first
  std::complex<double> area;  // sum of the pieces' values
  double errsum = 0;          // sum of their errors
  double absolute = 0;        // sum of their integrals of |f|
  int evaluations = 0;
};

// What the error must come under for `value`: the tolerance relative to the
// value, never below the noise of the integrand's values over |f|.
static double Bound(const AdaptiveRun& run, std::complex<double> value) {
  double noise = std::max(2 * RoundingFloor, run.goal.noise ? *run.goal.noise : 0.0);
  return std::max(run.goal.tolerance * std::abs(value), noise * run.absolute);
}

static void Reorder(AdaptiveRun& run) {
  std::stable_sort(run.order.begin(), run.order.end(),
                   [&](int i, int j) { return run.pieces[i].Error() > run.pieces[j].Error(); });
}

// The whole interval cut into goal.firstPieces equal pieces. The points
// between them are read too: |f| there six times its value at the nearest
// node makes a piece steep, and the half of it at that end after it, so
// that a peak sitting on a cut is halved toward (EXP(-x^2) on
// [-1E10, 1E10] gave 0).
static bool FirstPieces(AdaptiveRun& run, double a, double b) {
  int count = std::max(1, run.goal.firstPieces);
  for (int i = 0; i < count; ++i) {
    Piece p;
    p.a = a + (b - a) * i / count;
    p.b = i + 1 == count ? b : a + (b - a) * (i + 1) / count;
    if (!KronrodPiece(*run.f, p, run.evaluations))
      return false;
    run.area += p.value;
    run.errsum += p.Error();
    run.absolute += p.absolute;
    run.order.push_back(static_cast<int>(run.pieces.size()));
    run.pieces.push_back(p);
  }
  for (int i = 1; i < count; ++i) {
    Piece &left = run.pieces[i - 1], &right = run.pieces[i];
    std::complex<double> y;
    ++run.evaluations;
    if (!(*run.f)(left.b, y) || !std::isfinite(std::abs(y)))
      continue;  // no number at the cut (SIN(x)/x at 0): nothing learnt; an error stops the next
                 // read
    left.end[1] = right.end[0] = std::abs(y);
    left.steep = left.steep || (left.end[1] > 0 && left.end[1] >= 6 * left.outer[1]);
    right.steep = right.steep || (right.end[0] > 0 && right.end[0] >= 6 * right.outer[0]);
  }
  Reorder(run);
  return true;
}

// Signs of trouble counted as pieces are halved (QUADPACK's iroff1..3, ierro).
struct Trouble {
  int steadyBefore = 0;  // halving changed nothing while not extrapolating
  int steadyDuring = 0;  // ... and while extrapolating
  int grown = 0;         // halving raised the error
  bool extrapolationRounding = false;
};

// Halves piece `w`; the larger-error half keeps its index. False when the integrand stopped.
static bool Halve(AdaptiveRun& run, int w, bool extrapolating, Trouble& trouble, double& childError,
                  bool& tooNarrow) {
  Piece left = run.pieces[w], right = run.pieces[w];
  left.b = right.a = 0.5 * (left.a + left.b);
  left.end[1] = right.end[0] = 0;  // the new cut is not read
  if (!KronrodPiece(*run.f, left, run.evaluations) || !KronrodPiece(*run.f, right, run.evaluations))
    return false;
  const Piece& old = run.pieces[w];
  std::complex<double> both = left.value + right.value;
  double bothError = left.Error() + right.Error();
  if (!left.capped && !right.capped &&
      !old.steep) {  // a steep piece is halved for what it cannot see
    if (old.Error() > 0 && std::abs(old.value - both) <= 1e-5 * std::abs(both) &&
        bothError >= 0.99 * old.Error())  // not pieces where f is 0
      ++(extrapolating ? trouble.steadyDuring : trouble.steadyBefore);
    if (run.pieces.size() > 10 && bothError > old.Error())
      ++trouble.grown;
  }
  run.area += both - old.value;
  run.errsum += bothError - old.Error();
  run.absolute += left.absolute + right.absolute - old.absolute;
  childError = bothError;
  tooNarrow = TooNarrow(left, run.length) || TooNarrow(right, run.length);
  if (right.Error() > left.Error())
    std::swap(left, right);
  run.pieces[w] = left;
  run.order.push_back(static_cast<int>(run.pieces.size()));
  run.pieces.push_back(right);
  Reorder(run);
  return true;
}

enum class Ending {
  Stopped,        // the integrand failed
  Converged,      // the sum of the pieces met the bound
  Extrapolated,   // the extrapolated limit met its bound
  Budget,         // MaxIntervals reached
  Rounding,       // halving no longer lowers the error
  NarrowPiece,    // a piece too narrow to halve still holds too much error
  TableRounding,  // the extrapolation stopped improving
};

struct Extrapolation {
  EpsilonTable table;
  std::complex<double> result;
  double error = Overflow;
  double largeError = 0;         // error over the pieces wider than `small` (erlarg)
  double test = 0;               // the bound the extrapolated error must meet (ertest)
  double correction = 0;         // largeError when the best result was found (correc)
  double small = 0;              // width under which a piece counts as next to the singularity
  int sinceBest = 0;             // extrapolations since the best one (ktmin)
  bool active = false;           // halving the large pieces before the next extrapolation
  bool refused = false;          // the table cannot be used (noext)
  std::complex<double> sums[3];  // the last three sums given to the table, oldest first
  int sumCount = 0;
};

static void NoteSum(Extrapolation& x, std::complex<double> sum) {
  Append(x.table, sum);
  x.sums[0] = x.sums[1];
  x.sums[1] = x.sums[2];
  x.sums[2] = sum;
  ++x.sumCount;
}

// The epsilon algorithm also finds the "limit" a sequence diverges from
// (A + c*2^n gives A), and from three irregular sums it can give anything:
// a limit counts only while the steps of the sums shrink, by a ratio q,
// and lies within four times the rest that q foretells. 1/(1+x^2) on
// [-1E10, 1E10] gave 1.570796, and -3.7E-8, for pi.
static bool SumsPointTo(const Extrapolation& x, std::complex<double> limit) {
  if (x.sumCount < 3)
    return false;
  double last = std::abs(x.sums[2] - x.sums[1]), before = std::abs(x.sums[1] - x.sums[0]);
  if (last > before)
    return false;
  double q = before == 0 ? 0 : last / before;
  double reach = 4 * last * q / std::max(1 - q, 1e-3) + 5 * Real6Epsilon * std::abs(x.sums[2]);
  return std::abs(limit - x.sums[2]) <= reach;
}

// The next piece to halve while extrapolating: a wide one after position
// `rank`; false when the wide ones are all done.
static bool NextWidePiece(const AdaptiveRun& run, const Extrapolation& x, size_t& rank) {
  for (; rank < run.order.size(); ++rank) {
    if (run.pieces[run.order[rank]].Width() > x.small)
      return true;
  }
  return false;
}

// QUADPACK's qags loop: halve the piece of largest error, and once the
// largest errors sit on the narrowest pieces (a singularity), halve the wide
// ones down and extrapolate the sums with the epsilon algorithm.
static Ending RunAdaptive(AdaptiveRun& run, Extrapolation& x, Trouble& trouble) {
  size_t rank = 0;
  int w = run.order[0];
  for (int step = 0;; ++step) {
    double erlast = run.pieces[w].Error(), childError = 0;
    bool narrow = false;
    if (!Halve(run, w, x.active, trouble, childError, narrow))
      return Ending::Stopped;
    double widthAfter = run.pieces[w].Width();  // of either half
    double bound = Bound(run, run.area);
    int steep = SteepPiece(run.pieces, 0, run.length);
    if (run.errsum <= bound && steep < 0)
      return Ending::Converged;
    if (trouble.steadyBefore + trouble.steadyDuring >= 10 || trouble.grown >= 20)
      return Ending::Rounding;
    if (trouble.steadyDuring >= 5)
      trouble.extrapolationRounding = true;
    if (static_cast<int>(run.pieces.size()) >= MaxIntervals)
      return Ending::Budget;
    if (narrow)
      return Ending::NarrowPiece;
    rank = 0;
    w = run.order[0];
    // Without the extrapolation a steep piece goes first, however small its
    // error: what it holds is unseen (the half of EXP(-(x-5E5)^2) on
    // [0, 1E6] next to the cut). The extrapolation keeps its own order.
    if (steep >= 0 && (run.errsum <= bound || x.refused)) {
      w = steep;
      continue;
    }
    if (step == 0) {
      x.largeError = run.errsum;
      x.test = bound;
      NoteSum(x, run.area);
      continue;
    }
    if (x.refused)
      continue;
    x.largeError -= erlast;
    if (widthAfter > x.small)
      x.largeError += childError;
    if (!x.active) {
      if (run.pieces[w].Width() > x.small)
        continue;
      x.active = true;
    }
    rank = 0;
    if (!trouble.extrapolationRounding && x.largeError > x.test && NextWidePiece(run, x, rank)) {
      w = run.order[rank];
      continue;
    }
    NoteSum(x, run.area);
    std::complex<double> limit;
    double limitError = 0;
    Extrapolate(x.table, limit, limitError);
    ++x.sinceBest;
    bool stalled = x.sinceBest > 5 && x.error < 1e-3 * run.errsum;
    if (limitError < x.error && SumsPointTo(x, limit)) {
      x.sinceBest = 0;
      x.error = limitError;
      x.result = limit;
      x.correction = x.largeError;
      x.test = Bound(run, limit);
      if (x.error <= x.test && SteepPiece(run.pieces, x.small, run.length) < 0)
        return Ending::Extrapolated;
    }
    if (x.table.n == 1)
      x.refused = true;
    if (stalled)
      return Ending::TableRounding;
    rank = 0;
    w = run.order[0];
    x.active = false;
    x.small *= 0.5;
    x.largeError = run.errsum;
  }
}

// The result of an ended run, as QUADPACK chooses between the sum of the
// pieces and the extrapolated limit, with its test for divergence: an
// extrapolated limit far from the sum, or a sum smaller than its own error,
// belongs to an integral that does not converge.
static QuadratureResult Finish(const AdaptiveRun& run, const Extrapolation& x, Ending ending,
                               const Trouble& trouble, double firstAbsolute) {
  QuadratureResult r;
  r.evaluations = run.evaluations;
  r.absolute = run.absolute;
  bool imaginary = false;
  for (const Piece& p : run.pieces) {
    r.errorRe += p.errRe;
    r.errorIm += p.errIm;
    imaginary = imaginary || p.errIm != 0;
  }
  r.value = run.area;
  bool troubled = ending != Ending::Converged && ending != Ending::Extrapolated;
  r.reached = ending == Ending::Converged;
  if (ending == Ending::Converged || x.error == Overflow)
    return r;
  double error = x.error + (trouble.extrapolationRounding ? x.correction : 0);
  if (troubled || trouble.extrapolationRounding) {
    if (x.result != 0.0 && run.area != 0.0) {
      if (error / std::abs(x.result) > run.errsum / std::abs(run.area))
        return r;
    } else if (error > run.errsum) {
      return r;
    } else if (run.area == 0.0) {
      troubled = true;
    }
  }
  r.value = x.result;
  r.errorRe = error;
  r.errorIm = imaginary ? error : 0;
  r.reached = !troubled && !trouble.extrapolationRounding;
  bool positive = std::abs(run.area) >= (1 - RoundingFloor) * firstAbsolute;
  if (!positive && std::max(std::abs(x.result), std::abs(run.area)) <= 0.01 * firstAbsolute)
    return r;
  double ratio = (x.result / run.area).real();
  if (ratio < 0.01 || ratio > 100 || run.errsum > std::abs(run.area)) {
    r.divergent = true;  // a claim only: the caller confirms it by halving alone
    r.reached = false;
  }
  return r;
}

// The sum of the pieces whose middle lies in [lo, hi].
static std::complex<double> ShellSum(const std::vector<Piece>& pieces, double lo, double hi) {
  std::complex<double> sum = 0;
  for (const Piece& p : pieces) {
    double middle = 0.5 * (p.a + p.b);
    if (middle >= lo && middle <= hi)
      sum += p.value;
  }
  return sum;
}

// At an end the Real6 numbers cannot resolve further (1/(1-x) at 1), the
// integrand read at the Real6 numbers 4096, 1024, ..., 1 spacings from it:
// |f| * d that does not shrink all the way down is divergence; a peak
// narrower than a piece can be, which the shells cannot tell from it, levels off.
static bool GrowsToTheEnd(AdaptiveRun& run, double s, double toward) {
  double spacing = 2 * Real6Epsilon * std::fabs(s), previous = 0;
  for (int k = 6; k >= 0; --k) {
    double d = spacing * std::ldexp(1.0, 2 * k);
    std::complex<double> y;
    ++run.evaluations;
    if (!(*run.f)(s + toward * d, y))
      return true;  // no number there: beyond every bound
    double size = std::abs(y) * d;
    if (k < 6 && size < 0.9 * previous)
      return false;
    previous = size;
  }
  return true;
}

// True when |f| grows toward a point at least as fast as 1/|x - s|, so that
// no integral exists: the narrowest piece lies at s, many halvings deep, and
// the integrals over the shells [s + w*2^j, s + w*2^(j+1)] beside it do not
// shrink toward it (for |x - s|^p they change by 2^(p+1) a shell). Where the
// pieces stopped at the Real6 numbers' resolution, only an end of the
// interval can be told apart from a narrow peak; elsewhere it is no verdict.
static bool GrowsWithoutLimit(AdaptiveRun& run, bool stopped) {
  const Piece* narrowest = &run.pieces[0];
  for (const Piece& p : run.pieces)
    narrowest = p.Width() < narrowest->Width() ? &p : narrowest;
  double w = narrowest->Width();
  Piece half = *narrowest;
  half.b = 0.5 * (half.a + half.b);
  // Only where the halving went as deep as the numbers allow, or the
  // integrand stopped giving them: a piece still wider than the
  // integrand's scale sees a tail (EXP(-ABS(x)) on [-1E8, 1E8]).
  if (w > 1e-6 * run.length || !(stopped || TooNarrow(half, run.length)))
    return false;
  double spacing = 2 * Real6Epsilon * std::max(std::fabs(narrowest->a), std::fabs(narrowest->b));
  bool grained = w <= 2.01 * 4096 * spacing && 4096 * spacing >= 1e-30 * run.length;
  double lo = run.pieces[0].a, hi = run.pieces[0].b;
  for (const Piece& p : run.pieces) {
    lo = std::min(lo, p.a);
    hi = std::max(hi, p.b);
  }
  for (int side = 0; side < 2; ++side) {
    double s = side ? narrowest->b : narrowest->a, toward = side ? -1 : 1;
    if (s + toward * 8 * w < lo || s + toward * 8 * w > hi)
      continue;
    double shell[3];
    for (int j = 0; j < 3; ++j) {
      double near = s + toward * w * std::ldexp(1.0, j),
             far = s + toward * w * std::ldexp(1.0, j + 1);
      shell[j] = std::abs(ShellSum(run.pieces, std::min(near, far), std::max(near, far)));
    }
    if (shell[0] == 0 || shell[0] < 0.98 * shell[1] || shell[1] < 0.98 * shell[2])
      continue;
    if (std::fabs(std::log(shell[1] / shell[0]) - std::log(shell[2] / shell[1])) > 0.2)
      continue;  // not a power of the distance
    if (!grained || ((s == lo || s == hi) && GrowsToTheEnd(run, s, toward)))
      return true;
  }
  return false;
}

// One run of the adaptive rule, with or without the extrapolation.
// `claimed` when the extrapolation's own test took the integral for
// divergent; `divergent` only where the pieces show the growth.
static QuadratureResult AdaptiveRunOnce(const Integrand& f, double a, double b,
                                        const QuadratureGoal& goal, bool extrapolate,
                                        bool& claimed) {
  AdaptiveRun run;
  run.f = &f;
  run.goal = goal;
  run.length = b - a;
  claimed = false;
  QuadratureResult r;
  if (!FirstPieces(run, a, b)) {
    r.stopped = true;
    r.evaluations = run.evaluations;
    return r;
  }
  Extrapolation x;
  Trouble trouble;
  x.small = 0.375 * (b - a) / std::max(1, goal.firstPieces);
  x.result = run.area;
  x.refused = !extrapolate;
  NoteSum(x, run.area);
  double firstAbsolute = run.absolute;
  bool trusted = true;
  for (const Piece& p : run.pieces)
    trusted = trusted && !p.capped;
  Ending ending = Ending::Converged;
  bool done = ((run.errsum <= Bound(run, run.area) && trusted) || run.errsum == 0) &&
              SteepPiece(run.pieces, 0, run.length) < 0;
  if (!done && TooNarrow(run.pieces[run.order[0]], run.length))
    ending = Ending::NarrowPiece;
  else if (!done)
    ending = RunAdaptive(run, x, trouble);
  r = Finish(run, x, ending, trouble, firstAbsolute);
  claimed = r.divergent;
  r.stopped = ending == Ending::Stopped;
  // Where the integrand stopped giving numbers (x^-1.5 overflows near 0),
  // the pieces up to then tell whether it grew without limit on the way.
  r.divergent = !r.reached && (r.stopped || !extrapolate) && GrowsWithoutLimit(run, r.stopped);
  return r;
}

QuadratureResult AdaptiveIntegral(const Integrand& f, double a, double b,
                                  const QuadratureGoal& goal) {
  bool claimed = false, unused = false;
  QuadratureResult r = AdaptiveRunOnce(f, a, b, goal, true, claimed);
  if (r.reached || r.stopped)
    return r;
  // The extrapolation's test for divergence is also met by sums that have
  // not yet come near the integrand's scale (1/(1+x^2) up to 1E15): halving
  // alone, without it, either converges or shows the growth at the point.
  QuadratureResult plain = AdaptiveRunOnce(f, a, b, goal, false, unused);
  plain.evaluations += r.evaluations;
  if (plain.reached || plain.stopped || plain.divergent || claimed)
    return plain;
  // Two estimates of different kind, neither trusted: the better one, its
  // error at least their disagreement; where they part by more than their
  // errors, halving alone (the extrapolation has found a false limit:
  // |x - PI/4|^-0.8 on [0, 1], where the Real6 numbers end the halving,
  // gives 8.256 by it and 8.365 by halving for 8.440).
  double apart = std::abs(plain.value - r.value);
  bool parted = apart > plain.Error() + r.Error();
  QuadratureResult& best = parted || plain.Error() < r.Error() ? plain : r;
  if (apart > best.Error()) {
    bool imaginary = best.errorIm != 0;
    best.errorRe = imaginary ? apart / std::sqrt(2.0) : apart;
    best.errorIm = imaginary ? best.errorRe : 0;
  }
  best.evaluations = plain.evaluations;
  return best;
}

// ---------------------------------------------------------------- tanh-sinh

constexpr double HalfPi = 1.57079632679489661923;
constexpr double DoubleExponentialReach = 4.0;  // |t| at which the weights have vanished
constexpr int DoubleExponentialLevels = 8;      // step 1 down to 2^-8

constexpr double EndStripSpacings = 65536;  // Real6 spacings of an end left to the tail model

// The strip next to one end where the rule does not evaluate the
// integrand. It is read at Real6 points, which near an end other than 0 lie
// 2^-40 of it apart: a node there would be read far from where its weight
// belongs. So the nodes inside the strip take their values from a power law
// C * d^alpha through the two evaluated nodes nearest the end (exact for
// 1/SQRT(1-x) at 1; a logarithm differs from it by far less than the
// strip's share), refitted as nearer nodes come in.
struct EndStrip {
  double cut = 0;                             // the strip's width
  double distance[2] = {HUGE_VAL, HUGE_VAL};  // of the nearest evaluated nodes, nearest first
  std::complex<double> value[2];
  std::vector<std::pair<double, double>> modeled;  // (weight, distance) of the nodes inside

  void Note(double d, std::complex<double> y) {
    if (d >= distance[1])
      return;
    int k = d < distance[0] ? 0 : 1;
    if (k == 0) {
      distance[1] = distance[0];
      value[1] = value[0];
    }
    distance[k] = d;
    value[k] = y;
  }
  // Sum of weight * model over the nodes inside; 0 when no integrable power fits.
  std::complex<double> ModelSum() const {
    if (modeled.empty() || distance[1] == HUGE_VAL || std::abs(value[0]) == 0 ||
        std::abs(value[1]) == 0)
      return 0;
    double alpha =
        std::log(std::abs(value[0]) / std::abs(value[1])) / std::log(distance[0] / distance[1]);
    if (!std::isfinite(alpha) || alpha <= -0.999)
      return 0;
    std::complex<double> sum = 0;
    for (const auto& [weight, d] : modeled)
      sum += weight * value[0] * std::pow(d / distance[0], alpha);
    return sum;
  }
};

static double StripWidth(double end, double length) {
  return std::max(EndStripSpacings * std::fabs(end) * 2 * Real6Epsilon, 1e-36 * length);
}

// Adds the nodes t = j*h for the j of one level (every j on level 0, the odd
// ones after) to the sums. Nodes inside an end strip are left out.
static bool AddLevel(const Integrand& f, double a, double b, double h, bool oddOnly,
                     std::complex<double>& sum, double& abs, EndStrip strips[2], int& calls) {
  double radius = 0.5 * (b - a);
  int last = static_cast<int>(DoubleExponentialReach / h);
  for (int j = oddOnly ? 1 : 0; j <= last; j += oddOnly ? 2 : 1) {
    double t = j * h;
    double u = HalfPi * std::sinh(t);
    double coshU = std::cosh(u);
    double weight = radius * HalfPi * std::cosh(t) / (coshU * coshU);
    double distance = j == 0 ? radius : (b - a) / (std::exp(2 * u) + 1);  // from the nearer end
    for (int side = (j == 0 ? 1 : 0); side < 2; ++side) {
      if (distance < strips[side].cut) {
        strips[side].modeled.push_back({weight, distance});
        continue;
      }
      double x = side ? b - distance : a + distance;
      double rounded = ToDouble(ToReal6(x));
      if (rounded <= a || rounded >= b)
        continue;
      std::complex<double> y;
      if (!f(x, y))
        return false;
      ++calls;
      sum += weight * y;
      abs += weight * std::abs(y);
      strips[side].Note(side ? b - rounded : rounded - a, y);
    }
  }
  return true;
}

QuadratureResult DoubleExponentialIntegral(const Integrand& f, double a, double b,
                                           double tolerance) {
  QuadratureResult r;
  std::complex<double> sum = 0, previous = 0;
  double abs = 0, h = 1;
  EndStrip strips[2];
  strips[0].cut = StripWidth(a, b - a);
  strips[1].cut = StripWidth(b, b - a);
  for (int level = 0; level <= DoubleExponentialLevels; ++level, h /= 2) {
    if (!AddLevel(f, a, b, h, level > 0, sum, abs, strips, r.evaluations)) {
      r.stopped = true;
      return r;
    }
    std::complex<double> tails = (strips[0].ModelSum() + strips[1].ModelSum()) * h;
    std::complex<double> estimate = sum * h + tails;
    r.absolute = abs * h + std::abs(tails);
    r.value = estimate;
    if (level > 0) {
      double floor = 50 * Real6Epsilon * r.absolute;
      r.errorRe = std::max(std::fabs(estimate.real() - previous.real()), floor);
      r.errorIm = estimate.imag() == 0 && previous.imag() == 0
                      ? 0
                      : std::max(std::fabs(estimate.imag() - previous.imag()), floor);
      if (level >= 3 && r.errorRe + r.errorIm <= tolerance * r.absolute) {
        r.reached = true;
        return r;
      }
    }
    previous = estimate;
  }
  return r;
}

// ---------------------------------------------------------------- Gauss-Legendre

// 3-point Gauss-Legendre: exact to degree 5, so 2^(depth-1) panels give
// the Real6 digits of a smooth integrand at 3 calls a panel.
constexpr double LegendreNode = 0.774596669241483377035853079956480;          // sqrt(3/5)
constexpr double LegendreWeights[2] = {0.888888888888888888888888888888889,   // centre, 8/9
                                       0.555555555555555555555555555555556};  // sides, 5/9

QuadratureResult GaussLegendreIntegral(const Integrand& f, double a, double b, int panels) {
  QuadratureResult r;
  double width = (b - a) / panels, half = 0.5 * width;
  const double offsets[3] = {-LegendreNode, 0, LegendreNode};
  const double weights[3] = {LegendreWeights[1], LegendreWeights[0], LegendreWeights[1]};
  for (int p = 0; p < panels; ++p) {
    double centre = a + (p + 0.5) * width;
    for (int j = 0; j < 3; ++j) {
      std::complex<double> y;
      if (!f(centre + half * offsets[j], y)) {
        r.stopped = true;
        return r;
      }
      ++r.evaluations;
      r.value += half * weights[j] * y;
      r.absolute += half * weights[j] * std::abs(y);
    }
  }
  r.reached = true;
  return r;
}
