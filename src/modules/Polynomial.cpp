#include "modules/Polynomial.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/MatrixOperators.h"
#include "modules/NumericSupport.h"
#include "modules/PolynomialExact.h"
#include "msg/MessageBox.h"
#include "names/BoundVariables.h"
#include "platform/ProgramState.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

constexpr int MaxRootDegree = 500;     // the companion matrix takes 16 * degree^2 bytes
constexpr int PolishSteps = 8;         // Newton steps on each root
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
constexpr int MaxBalanceSweeps = 100;  // balancing converges in a few; this only bounds the loop
// A part of a root smaller than this share of the root's size is beyond the
// digits a Real6 coefficient carries: rounding noise, shown as 0.
constexpr double RootNoise = Real6Epsilon;

void InitPolynomialModule() {}

static bool IsList(const Cell* c) { return c && c->kind == CellKind::List; }
static bool IsMatrix(const Cell* c) {
  return c && (c->kind == CellKind::Matrix || c->kind == CellKind::MatrixForm);
}

// ---------------------------------------------------------------- coefficients

// The one unknown of a formula: the name of its only name cell (without
// arguments); false when it has none or several.
static void CollectNames(const Cell* c, std::string& name, bool& several) {
  for (; c; c = c->next) {
    if (c->kind == CellKind::Name && !c->args) {
      if (name.empty())
        name = c->name;
      else if (name != c->name)
        several = true;
    }
    if (c->kind == CellKind::Name)
      CollectNames(c->args, name, several);
    if (c->kind == CellKind::Operator)
      CollectNames(c->operands, name, several);
    if (c->kind == CellKind::List)
      CollectNames(c->elements, name, several);
  }
}

static bool OneUnknown(int op, const Cell* formula, std::string& name) {
  bool several = false;
  Cell* lone = CopyCell(formula);
  CollectNames(lone, name, several);
  FreeCells(lone);
  if (name.empty() || several) {
    SetError(OperatorText(op) +
             " needs a list of coefficients or a formula in exactly one unknown");
    return false;
  }
  return true;
}

// f with the unknown `name` set to the value of `point` (a copy is taken).
static Cell* ValueWith(const Cell* f, const std::string& name, const Cell* point) {
  BoundVariable bound;
  Cell* nameCell = NewNameCell(name, nullptr);
  bool bind = BindVariable(nameCell, bound);
  FreeCells(nameCell);
  if (!bind)
    return nullptr;
  SetBoundChain(bound, point);
  return EvaluateFresh(true, const_cast<Cell*>(f));
}

// ---------------------------------------------------------------- expansion

// A polynomial, lowest power first, while a formula is expanded: exact as
// long as every number met is a whole number or a real big number, in
// floating point from the first other number on.
struct Expansion {
  bool exact = true;
  std::vector<Rational> q;     // the coefficients while exact
  std::vector<LongComplex> z;  // the coefficients once not exact
  long Degree() const { return static_cast<long>(exact ? q.size() : z.size()) - 1; }
};

static void MakeFloat(Expansion& a) {
  if (!a.exact)
    return;
  a.z.clear();
  for (const Rational& r : a.q)
    a.z.push_back(static_cast<long double>(mpq_get_d(r.q)));
  a.q.clear();
  a.exact = false;
}

static void Trim(Expansion& a) {
  if (a.exact)
    while (a.q.size() > 1 && a.q.back().IsZero())
      a.q.pop_back();
  else
    while (a.z.size() > 1 && a.z.back() == LongComplex(0))
      a.z.pop_back();
}

// A constant cell as a polynomial of degree 0; false when it is no number.
static bool ConstantTerm(const Cell* c, Expansion& out) {
  out = Expansion();
  if (!c || c->kind != CellKind::Constant)
    return false;
  const Value& v = c->value;
  bool wholeFloat = IsFloatKind(v.kind) && (v.kind != ValueKind::Complex || IsZeroReal(v.im)) &&
                    std::isfinite(v.re.x) && std::floor(v.re.x) == v.re.x;
  Rational r;
  if (wholeFloat || (v.kind == ValueKind::BigNumber && LoadBigRational(v, r.q))) {
    if (wholeFloat)
      mpq_set_d(r.q, v.re.x);
    out.q.push_back(r);
    return true;
  }
  Complex z;
  if (!CellNumber(c, z))
    return false;
  out.exact = false;
  out.z.push_back(LongComplex(z));
  return true;
}

// a + sign * b.
static Expansion Sum(Expansion a, Expansion b, int sign) {
  if (!a.exact || !b.exact) {
    MakeFloat(a);
    MakeFloat(b);
  }
  Expansion r;
  r.exact = a.exact;
  size_t n = std::max(a.Degree(), b.Degree()) + 1;
  if (r.exact) {
    a.q.resize(n);
    b.q.resize(n);
    for (size_t k = 0; k < n; ++k)
      r.q.push_back(sign > 0 ? a.q[k] + b.q[k] : a.q[k] - b.q[k]);
  } else {
    a.z.resize(n);
    b.z.resize(n);
    for (size_t k = 0; k < n; ++k)
      r.z.push_back(a.z[k] + static_cast<long double>(sign) * b.z[k]);
  }
  Trim(r);
  return r;
}

static Expansion Product(int op, Expansion a, Expansion b) {
  if (a.Degree() + b.Degree() > MaxRootDegree) {
    SetError(OperatorText(op) + " takes polynomials of degree up to " +
             std::to_string(MaxRootDegree));
    return Expansion();
  }
  if (!a.exact || !b.exact) {
    MakeFloat(a);
    MakeFloat(b);
  }
  Expansion r;
  r.exact = a.exact;
  long n = a.Degree() + b.Degree() + 1;
  Rational t;
  if (r.exact)
    r.q.resize(n);
  else
    r.z.assign(n, 0);
  for (long i = 0; i <= a.Degree() && ErrorText.empty(); ++i) {
    PollInterrupt();
    for (long j = 0; j <= b.Degree(); ++j)
      if (r.exact) {
        mpq_mul(t.q, a.q[i].q, b.q[j].q);
        mpq_add(r.q[i + j].q, r.q[i + j].q, t.q);
      } else {
        r.z[i + j] += a.z[i] * b.z[j];
      }
  }
  Trim(r);
  return r;
}

static Expansion Power(int op, Expansion base, long k) {
  Expansion r;
  r.q.push_back(Rational(1));
  for (; k > 0 && ErrorText.empty(); k >>= 1) {
    if (k & 1)
      r = Product(op, r, base);
    if (k > 1)
      base = Product(op, base, base);
  }
  return r;
}

// a / b for a number b; false for b = 0.
static bool Divide(Expansion a, Expansion b, Expansion& out) {
  if (b.exact ? b.q[0].IsZero() : b.z[0] == LongComplex(0))
    return false;
  if (a.exact && b.exact) {
    Rational inverse;
    mpq_inv(inverse.q, b.q[0].q);
    for (Rational& r : a.q)
      mpq_mul(r.q, r.q, inverse.q);
  } else {
    MakeFloat(a);
    MakeFloat(b);
    for (LongComplex& z : a.z)
      z /= b.z[0];
  }
  out = a;
  return true;
}

// Whether the cell c (not its successors) or what lies below it holds the unknown.
static bool Mentions(const Cell* c, const std::string& name) {
  if (c->kind == CellKind::Name && !c->args && name == c->name)
    return true;
  const Cell* below = c->kind == CellKind::Name       ? c->args
                      : c->kind == CellKind::Operator ? c->operands
                      : c->kind == CellKind::List     ? c->elements
                                                      : nullptr;
  for (; below; below = below->next)
    if (Mentions(below, name))
      return true;
  return false;
}

// The number of a part without the unknown (PI, SIN(2), a constant).
static bool ConstantPart(const Cell* c, Expansion& out) {
  if (c->kind == CellKind::Constant)
    return ConstantTerm(c, out);
  Cell* lone = CopyCell(c);
  Cell* v = EvaluateFresh(true, lone);
  bool number = ErrorText.empty() && ConstantTerm(v, out);
  FreeCells(v);
  FreeCells(lone);
  return number;
}

// The whole exponent of a power, 0 to the largest degree.
static bool WholeExponent(const Cell* c, long& k) {
  Expansion e;
  if (!ConstantPart(c, e) || !e.exact || mpz_cmp_ui(mpq_denref(e.q[0].q), 1) != 0 ||
      mpz_sgn(mpq_numref(e.q[0].q)) < 0)
    return false;
  if (mpz_cmp_ui(mpq_numref(e.q[0].q), MaxRootDegree) > 0)
    k = MaxRootDegree + 1;  // the product's degree check says so
  else
    k = static_cast<long>(mpz_get_ui(mpq_numref(e.q[0].q)));
  return true;
}

// formula: sums, differences, products, quotients by numbers and whole
// powers of the unknown `name` and of parts without it. False, without an
// error, for any other form.
static bool Expand(int op, const Cell* c, const std::string& name, Expansion& out) {
  if (!ErrorText.empty())
    return false;
  if (!Mentions(c, name))
    return ConstantPart(c, out);
  if (c->kind == CellKind::Name && !c->args && name == c->name) {
    out = Expansion();
    out.q.resize(2);
    mpq_set_ui(out.q[1].q, 1, 1);
    return true;
  }
  if (c->kind != CellKind::Operator || !c->operands)
    return false;
  const Cell* x = c->operands;
  const Cell* y = x->next;
  Expansion a, b;
  long k = 0;
  switch (c->op) {
  case OP_PLUS:
  case OP_MINUS:
    if (!y) {
      if (!Expand(op, x, name, a))
        return false;
      out = c->op == OP_PLUS ? a : Sum(Expansion(), a, -1);
      return true;
    }
    if (!Expand(op, x, name, a) || !Expand(op, y, name, b))
      return false;
    out = Sum(a, b, c->op == OP_PLUS ? 1 : -1);
    return true;
  case OP_CHS:
    if (!Expand(op, x, name, a))
      return false;
    out = Sum(Expansion(), a, -1);
    return true;
  case OP_TIMES:
    if (!y || !Expand(op, x, name, a) || !Expand(op, y, name, b))
      return false;
    out = Product(op, a, b);
    return ErrorText.empty();
  case OP_DIVIDE:
    if (!y || Mentions(y, name) || !Expand(op, x, name, a) || !ConstantPart(y, b))
      return false;
    return Divide(a, b, out);
  case OP_SQUARE:
    if (!Expand(op, x, name, a))
      return false;
    out = Product(op, a, a);
    return ErrorText.empty();
  case OP_POWER:
    if (!y || Mentions(y, name) || !WholeExponent(y, k) || !Expand(op, x, name, a))
      return false;
    out = Power(op, a, k);
    return ErrorText.empty();
  default:
    return false;
  }
}

// The coefficients of a polynomial, highest power first, as numbers and,
// when every one is exact, as rationals too.
struct Coefficients {
  std::vector<Complex> c;   // highest power first
  bool exact = false;       // q holds them exactly
  std::vector<Rational> q;  // highest power first, while exact
};

static void FromExpansion(const Expansion& e, Coefficients& out) {
  out.exact = e.exact;
  out.c.clear();
  out.q.clear();
  for (long k = e.Degree(); k >= 0; --k) {
    if (e.exact) {
      out.q.push_back(e.q[k]);
      out.c.push_back(mpq_get_d(e.q[k].q));
    } else {
      out.c.push_back(
          Complex(static_cast<double>(e.z[k].real()), static_cast<double>(e.z[k].imag())));
    }
  }
}

// The coefficients of a polynomial formula from its expanded form.
// Code that reads variables and does arithmetic only, so that expanding it
// has no effect beyond its value (no routine, no RANDOM, no INPUT).
static bool PureArithmetic(const Cell* c) {
  if (c->kind == CellKind::Constant || (c->kind == CellKind::Name && !c->args))
    return true;
  if (c->kind != CellKind::Operator)
    return false;
  static constexpr int Pure[] = {OP_PLUS,   OP_MINUS, OP_TIMES, OP_DIVIDE, OP_POWER,
                                 OP_SQUARE, OP_CHS,   OP_PI,    OP_I,      OP_E};
  if (std::find(std::begin(Pure), std::end(Pure), c->op) == std::end(Pure))
    return false;
  for (const Cell* o = c->operands; o; o = o->next)
    if (!PureArithmetic(o))
      return false;
  return true;
}

// The coefficients of a polynomial formula from its expanded form. `code`,
// when given, is the formula as written: expanded here exactly when it is
// plain arithmetic, as the evaluator multiplies out products of sums in
// Real6, which rounds the coefficients of (x-1)*(x-2)*...*(x-20) past 2^40
// (and moves its roots into complex pairs).
static bool FormulaCoefficients(int op, const Cell* formula, Coefficients& out,
                                const Cell* code = nullptr) {
  std::string name;
  if (!OneUnknown(op, formula, name))
    return false;
  Expansion e;
  bool polynomial = code && PureArithmetic(code) && Expand(op, code, name, e);
  if (!polynomial && ErrorText.empty())
    polynomial = Expand(op, formula, name, e);
  if (!ErrorText.empty())
    return false;
  if (!polynomial) {
    SetError(OperatorText(op) + ": the formula is not a polynomial in " + name);
    return false;
  }
  FromExpansion(e, out);
  return true;
}

// Numbers from a list or a formula (written as `code`), highest power first.
static bool NumericCoefficients(int op, const Cell* x, Coefficients& out, const Cell* code) {
  if (!IsList(x))
    return x && x->kind != CellKind::Constant ? FormulaCoefficients(op, x, out, code) : false;
  out.exact = true;
  for (const Cell* e = x->elements; e; e = e->next) {
    Expansion term;
    if (!ConstantTerm(e, term)) {
      SetError("The coefficients of " + OperatorText(op) + " must be numbers");
      return false;
    }
    out.exact = out.exact && term.exact;
    if (out.exact)
      out.q.push_back(term.q[0]);
    Complex z;
    CellNumber(e, z);
    out.c.push_back(z);
  }
  if (!out.exact)
    out.q.clear();
  return true;
}

// ---------------------------------------------------------------- roots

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

// Parlett-Reinsch balancing: scales rows and columns by powers of 2 until
// their norms match, which keeps the eigenvalues of a companion matrix
// with widely spread coefficients accurate.
template <class MatrixType> static void Balance(MatrixType& a) {
  int n = static_cast<int>(a.rows());
  for (int sweep = 0, done = false; !done && sweep < MaxBalanceSweeps; ++sweep) {
    done = true;
    for (int i = 0; i < n; ++i) {
      double r = 0, col = 0;
      for (int j = 0; j < n; ++j)
        if (j != i) {
          col += std::abs(a(j, i));
          r += std::abs(a(i, j));
        }
      if (col == 0 || r == 0)
        continue;
      double f = 1, s = col + r;
      while (col < r / 2) {
        col *= 4;
        f *= 2;
      }
      while (col > r * 2) {
        col /= 4;
        f /= 2;
      }
      if ((col + r) / f < 0.95 * s) {
        done = false;
        a.row(i) /= f;
        a.col(i) *= f;
      }
    }
  }
}

// The eigenvalues of the balanced companion matrix. Real coefficients use
// the real solver, whose complex eigenvalues come in exact conjugate pairs.
template <class MatrixType, class Solver>
static bool EigenvaluesOf(MatrixType a, std::vector<Complex>& roots) {
  Balance(a);
  Solver solver(a, false);
  if (solver.info() != Eigen::Success)
    return false;
  for (int i = 0; i < a.rows(); ++i) {
    Complex z = solver.eigenvalues()[i];
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag()))
      return false;
    roots.push_back(z);
  }
  return true;
}

static bool CompanionRoots(const std::vector<Complex>& c, bool real, std::vector<Complex>& roots) {
  int n = static_cast<int>(c.size()) - 1;
  Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(n, n);
  for (int j = 0; j < n; ++j)
    a(0, j) = -c[j + 1] / c[0];
  for (int i = 1; i < n; ++i)
    a(i, i - 1) = 1;
  if (real)
    return EigenvaluesOf<Eigen::MatrixXd, Eigen::EigenSolver<Eigen::MatrixXd>>(a.real(), roots);
  return EigenvaluesOf<Eigen::MatrixXcd, Eigen::ComplexEigenSolver<Eigen::MatrixXcd>>(a, roots);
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

static bool ByRealThenImaginary(const Complex& a, const Complex& b) {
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
    if (!CompanionRoots(c, real, found))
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

static bool PolynomialRoots(Coefficients p, std::vector<Complex>& roots) {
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

static Cell* ListOf(const std::vector<Complex>& values) {
  Cell* chain = nullptr;
  Cell** tail = &chain;
  for (const Complex& z : values) {
    *tail = NumberCell(z);
    tail = &(*tail)->next;
  }
  return NewListCell(chain, static_cast<int>(values.size()));
}

void SolvePolyFunction(Cell* node, Cell*& result) {
  Cell* x = EvaluateFresh(true, node->operands);
  Coefficients c;
  std::vector<Complex> roots;
  if (ErrorText.empty() && !IsList(x) && (!x || x->kind == CellKind::Constant || IsMatrix(x)))
    SetError("SOLVEPOLY needs a list of coefficients or a formula in exactly one unknown");
  bool ok = ErrorText.empty() && NumericCoefficients(OP_SOLVEPOLY, x, c, node->operands) &&
            PolynomialRoots(c, roots);
  FreeCells(x);
  if (ok)
    result = ListOf(roots);
}

// ---------------------------------------------------------------- EVALPOLY

// op(a, b) by the evaluator's rules (exact stays exact, lists element by
// element, formulas simplified); a and b are taken over.
static Cell* Apply(bool final, int op, Cell* a, Cell* b) {
  Cell* temp = NewOpCell(op, a, b);
  Cell* result = EvaluateFresh(final, temp);
  FreeCells(temp);
  return result;
}

// A string, or a list or matrix with a string among its elements.
static bool HoldsString(const Cell* c) {
  if (CellIsString(c))
    return true;
  if (IsList(c))
    for (const Cell* e = c->elements; e; e = e->next)
      if (HoldsString(e))
        return true;
  if (c && c->kind == CellKind::Matrix)
    for (long k = 0; k < static_cast<long>(c->rows) * c->columns; ++k)
      if (CellIsString(c->matrix[k]))
        return true;
  return false;
}

void EvalPolyFunction(bool final, Cell* node, Cell*& result) {
  Cell* c = EvaluateFresh(final, node->operands);
  Cell* x = ErrorText.empty() ? EvaluateFresh(final, node->operands->next) : nullptr;
  if (ErrorText.empty() && IsMatrix(c))
    SetError("The coefficients of EVALPOLY are a list or a formula, not a matrix");
  // Else the message would name the * or + of Horner's steps.
  if (ErrorText.empty() && (HoldsString(c) || HoldsString(x)))
    SetError("EVALPOLY cannot be applied to a string");
  if (ErrorText.empty() && IsMatrix(x)) {
    // Horner with matrix products; a formula gives its coefficients first.
    Coefficients numbers;
    if (c && c->kind != CellKind::Constant && !IsList(c)) {
      if (FormulaCoefficients(OP_EVALPOLY, c, numbers)) {
        Cell* list = ListOf(numbers.c);
        EvaluatePolynomialAtMatrix(final, list, x, result);
        FreeCells(list);
      }
    } else {
      EvaluatePolynomialAtMatrix(final, c, x, result);
    }
  } else if (ErrorText.empty() && IsList(c)) {
    Cell* acc = NewValueCell(ZeroValue);
    for (const Cell* e = c->elements; e && acc && ErrorText.empty(); e = e->next)
      acc = Apply(final, OP_PLUS, Apply(final, OP_TIMES, acc, CopyCell(x)), CopyCell(e));
    result = acc;
  } else if (ErrorText.empty() && c && c->kind != CellKind::Constant) {
    std::string name;  // a polynomial formula: its unknown takes the value
    if (OneUnknown(OP_EVALPOLY, c, name))
      result = ValueWith(c, name, x);
  } else if (ErrorText.empty()) {
    result = CopyCell(c);  // a constant polynomial
  }
  FreeCells(c);
  FreeCells(x);
}

// ---------------------------------------------------------------- SORT

// Texts by character code (code page 437 codes above 127 are not negative).
static bool TextBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Elements of one family: numbers by (re, im), booleans FALSE first (as
// numbers 0 and 1), or strings by code. Anything else, or two families,
// is the comparison's message.
static bool SortKeys(const Cell* list, std::vector<Complex>& numbers,
                     std::vector<std::string>& strings) {
  int families = 0;  // bit 1: numbers, 2: strings, 4: booleans, 8: anything else
  for (const Cell* e = list->elements; e; e = e->next) {
    Complex z;
    bool constant = e->kind == CellKind::Constant;
    if (CellNumber(e, z)) {
      numbers.push_back(z);
      families |= 1;
    } else if (constant && e->value.kind == ValueKind::String) {
      strings.push_back(StringText(e->value));
      families |= 2;
    } else if (constant && e->value.kind == ValueKind::Boolean) {
      numbers.push_back(ToDouble(e->value.re) != 0 ? 1 : 0);
      families |= 4;
    } else {
      families |= 8;
    }
  }
  if (families != 0 && families != 1 && families != 2 && families != 4) {
    SetError("Only numbers, booleans or strings can be compared");
    return false;
  }
  return true;
}

void SortFunction(Cell* node, Cell*& result, bool final) {
  Cell* v = EvaluateFresh(final, node->operands);
  Cell* d = ErrorText.empty() ? EvaluateFresh(final, node->operands->next) : nullptr;
  Complex direction;
  if (ErrorText.empty() &&
      (!CellNumber(d, direction) || direction.imag() != 0 || direction.real() == 0))
    SetError("The direction of SORT must be a positive or a negative number");
  std::vector<Complex> numbers;
  std::vector<std::string> strings;
  if (ErrorText.empty() && IsList(v) && SortKeys(v, numbers, strings)) {
    std::vector<const Cell*> cells;
    for (const Cell* e = v->elements; e; e = e->next)
      cells.push_back(e);
    std::vector<int> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = static_cast<int>(i);
    bool up = direction.real() > 0;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      if (!strings.empty())
        return up ? TextBefore(strings[a], strings[b]) : TextBefore(strings[b], strings[a]);
      return up ? ByRealThenImaginary(numbers[a], numbers[b])
                : ByRealThenImaginary(numbers[b], numbers[a]);
    });
    Cell* chain = nullptr;
    Cell** tail = &chain;
    for (int i : order) {
      *tail = CopyCell(cells[i]);
      tail = &(*tail)->next;
    }
    result = NewListCell(chain, v->count);
  } else if (ErrorText.empty()) {
    result = CopyCell(v);  // a single value is sorted already
  }
  FreeCells(v);
  FreeCells(d);
}
