#include "modules/Quadrature.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "modules/NumericSupport.h"

// ---------------------------------------------------------------- Gauss-Kronrod 7/15

// Kronrod nodes on [-1, 1] (the odd ones are the Gauss nodes), descending.
constexpr double KronrodNodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
constexpr double KronrodWeights[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double GaussWeights[4] = {  // for Kronrod nodes 1, 3, 5 and the centre
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// One part's QUADPACK-style error: the Kronrod-Gauss difference, scaled
// down by the integrand's variation (resasc) and kept above the rounding
// floor of the Real6 values the integrand returns.
static double PartError(double kronrod, double gauss, double resasc, double resabs, double half) {
  double err = std::fabs((kronrod - gauss) * half);
  double asc = resasc * std::fabs(half);
  if (asc != 0 && err != 0)
    err = asc * std::min(1.0, std::pow(200 * err / asc, 1.5));
  return std::max(err, 50 * Real6Epsilon * resabs * std::fabs(half));
}

struct Piece {
  double a = 0, b = 0;  // the interval
  std::complex<double> value;
  double errRe = 0, errIm = 0, absolute = 0;
  int depth = 0;  // halvings from the whole interval
  double Error() const { return errRe + errIm; }
};

static bool KronrodPiece(const Integrand& f, Piece& p, int& calls) {
  double centre = 0.5 * (p.a + p.b), half = 0.5 * (p.b - p.a);
  std::complex<double> fv[15];
  for (int j = 0; j < 7; ++j) {
    if (!f(centre - half * KronrodNodes[j], fv[2 * j]) ||
        !f(centre + half * KronrodNodes[j], fv[2 * j + 1]))
      return false;
  }
  if (!f(centre, fv[14]))
    return false;
  calls += 15;
  std::complex<double> k = KronrodWeights[7] * fv[14], g = GaussWeights[3] * fv[14];
  double abs = KronrodWeights[7] * std::abs(fv[14]);
  for (int j = 0; j < 7; ++j) {
    std::complex<double> pair = fv[2 * j] + fv[2 * j + 1];
    k += KronrodWeights[j] * pair;
    abs += KronrodWeights[j] * (std::abs(fv[2 * j]) + std::abs(fv[2 * j + 1]));
    if (j % 2 == 1)
      g += GaussWeights[j / 2] * pair;
  }
  std::complex<double> mean = 0.5 * k;
  double ascRe = KronrodWeights[7] * std::fabs(fv[14].real() - mean.real());
  double ascIm = KronrodWeights[7] * std::fabs(fv[14].imag() - mean.imag());
  double absRe = KronrodWeights[7] * std::fabs(fv[14].real());
  double absIm = KronrodWeights[7] * std::fabs(fv[14].imag());
  for (int j = 0; j < 7; ++j) {
    for (int s = 0; s < 2; ++s) {
      std::complex<double> v = fv[2 * j + s];
      ascRe += KronrodWeights[j] * std::fabs(v.real() - mean.real());
      ascIm += KronrodWeights[j] * std::fabs(v.imag() - mean.imag());
      absRe += KronrodWeights[j] * std::fabs(v.real());
      absIm += KronrodWeights[j] * std::fabs(v.imag());
    }
  }
  p.value = k * half;
  p.absolute = abs * std::fabs(half);
  p.errRe = PartError(k.real(), g.real(), ascRe, absRe, half);
  p.errIm = absIm == 0 ? 0 : PartError(k.imag(), g.imag(), ascIm, absIm, half);
  return true;
}

static void SumPieces(const std::vector<Piece>& pieces, QuadratureResult& r) {
  r.value = 0;
  r.errorRe = r.errorIm = r.absolute = 0;
  for (const Piece& p : pieces) {
    r.value += p.value;
    r.errorRe += p.errRe;
    r.errorIm += p.errIm;
    r.absolute += p.absolute;
  }
}

// The piece to halve next: the largest error among those above the depth
// limit; -1 when none is left. `stuck` sums the errors that can no longer shrink.
static int WorstPiece(const std::vector<Piece>& pieces, int maxDepth, double& stuck) {
  int worst = -1;
  stuck = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].depth >= maxDepth) {
      stuck += pieces[i].Error();
      continue;
    }
    if (worst < 0 || pieces[i].Error() > pieces[worst].Error())
      worst = static_cast<int>(i);
  }
  return worst;
}

QuadratureResult AdaptiveIntegral(const Integrand& f, double a, double b, double tolerance,
                                  int depth) {
  QuadratureResult r;
  std::vector<Piece> pieces(1);
  pieces[0].a = a;
  pieces[0].b = b;
  if (!KronrodPiece(f, pieces[0], r.evaluations)) {
    r.stopped = true;
    return r;
  }
  int maxDepth = 3 * depth;
  for (;;) {
    SumPieces(pieces, r);
    double goal = tolerance * r.absolute;
    if (r.errorRe + r.errorIm <= goal) {
      r.reached = true;
      return r;
    }
    double stuck = 0;
    int w = WorstPiece(pieces, maxDepth, stuck);
    if (w < 0 || stuck > goal || static_cast<int>(pieces.size()) >= MaxIntervals)
      return r;
    Piece left = pieces[w], right = pieces[w];
    left.b = right.a = 0.5 * (pieces[w].a + pieces[w].b);
    left.depth = right.depth = pieces[w].depth + 1;
    if (!KronrodPiece(f, left, r.evaluations) || !KronrodPiece(f, right, r.evaluations)) {
      r.stopped = true;
      return r;
    }
    pieces[w] = left;
    pieces.push_back(right);
  }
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
