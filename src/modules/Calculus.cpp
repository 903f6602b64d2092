#include "modules/Calculus.h"

#include <cmath>
#include <complex>

#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/Antiderivative.h"
#include "modules/Derivative.h"
#include "modules/NumericSupport.h"
#include "modules/Quadrature.h"
#include "names/BoundVariables.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

void InitCalculusModule() {}

constexpr int MaxDifOrder = 9;         // DIF's highest order
constexpr int RiddersSteps = 10;       // step halvings of the numeric derivative
constexpr double RiddersShrink = 1.4;  // step ratio between them
constexpr double GraphStep = 1.4e-4;   // DIFFG's relative step: the cube root of 3 Real6 epsilons

// The operands of an operation over a bound variable: f, x, then two more.
struct BoundOperands {
  Cell* f = nullptr;         // the formula (shared with the code)
  Cell* variable = nullptr;  // the bound variable's name cell
  Cell* third = nullptr;     // start, point
  Cell* fourth = nullptr;    // end, order
};

static bool ReadOperands(int op, Cell* node, BoundOperands& o) {
  o.f = node ? node->operands : nullptr;
  o.variable = o.f ? o.f->next : nullptr;
  o.third = o.variable ? o.variable->next : nullptr;
  o.fourth = o.third ? o.third->next : nullptr;
  if (!o.fourth || o.variable->kind != CellKind::Name) {
    SetError("BUG -- " + OperatorText(op) + " without its operands");
    return false;
  }
  return true;
}

// A real number from code, or false with `what` reported.
static bool RealOperand(Cell* code, double& x, const std::string& message) {
  Cell* c = EvaluateCopy(code);
  std::complex<double> z;
  bool ok = ErrorText.empty() && CellNumber(c, z) && z.imag() == 0;
  FreeCells(c);
  if (ok)
    x = z.real();
  else if (ErrorText.empty())
    SetError(message);
  return ok;
}

// ---------------------------------------------------------------- IN, FIN, INTEG

// A single integral first cuts its interval into 2^INDEPTH pieces (32),
// so that a narrow peak anywhere (width 1E-4) meets a node before any
// estimate is trusted. Integrals inside the integrand of another work to a
// tolerance one digit finer, so that their errors stay below what the
// outer rule must see, and each tells the one around it how far off its
// values may be, so that the outer never chases that noise. An integral of
// integrals and the integrals inside it start from one piece instead: each
// node of the outer one costs a whole inner integral (IN(IN(1/(1-x*y), ...))
// on the unit square: about 18 thousand evaluations from one piece, 76 thousand
// from 32).
constexpr double InnerShare = 0.1;  // an inner integral's tolerance, as a share of the outer's

// The integrals under way, which an inner one works to a share of the outer's
// tolerance and reports its noise to.
namespace {
struct IntegralRuns {
  int open = 0;           // IN runs under way, the outermost included
  double innerNoise = 0;  // the largest relative error of the integrals inside the running one
  long begun = 0;         // integrals begun since start: tells an integrand that holds one
};
IntegralRuns Integrals;
}  // namespace

// A part below its error estimate, when that error is the rounding of the
// integrand's values over a larger |f|, is noise: it becomes exactly 0, so
// that IN(SIN(x), x = 0 TO 2*PI) shows 0. A part that holds the integral's
// whole size is never dropped, however large its error.
static std::complex<double> DropNoise(const QuadratureResult& r, double tolerance) {
  auto noise = [&](double part, double error) {
    return r.reached && std::fabs(part) <= error && error <= tolerance * r.absolute;
  };
  return {noise(r.value.real(), r.errorRe) ? 0 : r.value.real(),
          noise(r.value.imag(), r.errorIm) ? 0 : r.value.imag()};
}

constexpr double EndReach = 1e-6;  // share of the interval next to an end read as "at the end"

// The adaptive rule, and where it does not reach the tolerance the
// double-exponential rule, the better estimate kept. The integrand is read
// quietly: a point without a number where |f| grows without limit is
// divergence (x^-1.5 at 0 overflows); at an end it leaves the estimate so
// far, as the second rule does; anywhere else it is the error.
static QuadratureResult AdaptiveOrEnds(PointFunction& pf, const Integrand& g, double lo, double hi,
                                       const QuadratureGoal& goal) {
  double failedAt = 0;
  Integrand quiet = [&](double t, std::complex<double>& y) {
    failedAt = t;
    return g(t, y);
  };
  pf.quiet = true;
  QuadratureResult r = AdaptiveIntegral(quiet, lo, hi, goal);
  pf.quiet = false;
  bool atEnd = std::min(failedAt - lo, hi - failedAt) <= EndReach * (hi - lo);
  bool cutShort = r.stopped && ErrorText.empty() && !r.divergent && atEnd;
  if (cutShort) {
    r.stopped = false;  // SIN(1/x)/x near 0: the estimate so far stands, with its notice
    r.reached = false;
  } else if (r.stopped && ErrorText.empty() && !r.divergent) {
    std::complex<double> y;
    ValueAt(pf, failedAt, y);  // names the point
  }
  if (r.reached || r.stopped || r.divergent)
    return r;
  // The second rule goes much nearer the ends; where the integrand has no
  // value there (SIN(1/x) near 0) the first rule's estimate stands, and so
  // it does where the two disagree beyond their errors: the second rule's
  // nodes cluster at the ends and miss a narrow peak inside.
  pf.quiet = true;
  QuadratureResult de = DoubleExponentialIntegral(g, lo, hi, goal.tolerance);
  pf.quiet = false;
  de.evaluations += r.evaluations;
  double apart = std::abs(de.value - r.value);
  bool agree = apart <= de.Error() + r.Error();
  if (de.stopped && !ErrorText.empty())
    return de;
  if (!de.stopped && agree && de.Error() < r.Error()) {
    // Taken where the first rule's best estimate lies within its error: how far the two part
    // is the error at least ((1-x)^-0.8 on [0, 1] at 1E-8: 4.99999988, claimed to 1E-8).
    if (apart > de.Error()) {
      de.errorRe = de.errorIm == 0 ? apart : apart / std::sqrt(2.0);
      de.errorIm = de.errorIm == 0 ? 0 : de.errorRe;
      de.reached = de.reached && apart <= goal.tolerance * std::abs(de.value);
    }
    return de;
  }
  if (cutShort && !de.stopped && apart > r.Error()) {
    // Neither rule could read the integrand at the end: how far they part is the error.
    r.errorRe = r.errorIm == 0 ? apart : apart / std::sqrt(2.0);
    r.errorIm = r.errorIm == 0 ? 0 : r.errorRe;
  }
  return r;
}

// The integral of the operands over [lo, hi]; an inner one of a nested
// integral tightens its tolerance and reports its error to the outer one.
// True when the integrand computes an integral of its own, read at the
// interval's middle (a formula, a function or a routine alike); false with
// the error set when that reading fails other than by giving no number.
static bool HoldsIntegral(PointFunction& pf, const Integrand& g, double lo, double hi) {
  long before = Integrals.begun;
  std::complex<double> y;
  pf.quiet = true;
  g(0.5 * (lo + hi), y);
  pf.quiet = false;
  return Integrals.begun != before;
}

static QuadratureResult NestedIntegral(PointFunction& pf, const Integrand& g, double lo, double hi,
                                       double tolerance) {
  ++Integrals.begun;
  QuadratureGoal goal;
  goal.tolerance = tolerance * std::pow(InnerShare, Integrals.open);
  goal.noise = &Integrals.innerNoise;
  double outerNoise = Integrals.innerNoise;
  Integrals.innerNoise = 0;
  ++Integrals.open;
  bool nested = Integrals.open > 1 || HoldsIntegral(pf, g, lo, hi);
  goal.firstPieces = nested ? 1 : 1 << NumberSettings.integrationDepth;
  QuadratureResult r;
  r.stopped = !ErrorText.empty();
  if (!r.stopped)
    r = AdaptiveOrEnds(pf, g, lo, hi, goal);
  --Integrals.open;
  double relative = r.Error() / std::max(std::abs(r.value), 1e-300);
  Integrals.innerNoise = std::max(outerNoise, std::min(relative, tolerance));
  return r;
}

static Cell* NumericIntegral(int op, const BoundOperands& o, double a, double b) {
  if (a == b)
    return NumberCell(0);
  BoundVariable bound;
  if (!BindVariable(o.variable, bound))
    return nullptr;
  PointFunction pf{o.f, &bound, op, UserVariableName(o.variable), "the integrand"};
  Integrand g = [&](double t, std::complex<double>& y) { return ValueAt(pf, t, y); };
  double sign = a < b ? 1 : -1;
  double lo = std::min(a, b), hi = std::max(a, b);
  double tolerance = ToDouble(NumberSettings.integrationTolerance);
  if (op == OP_FIN) {
    QuadratureResult r =
        GaussLegendreIntegral(g, lo, hi, 1 << (NumberSettings.integrationDepth - 1));
    return r.stopped ? nullptr : NumberCell(sign * r.value);
  }
  QuadratureResult r = NestedIntegral(pf, g, lo, hi, tolerance);
  if (r.divergent && ErrorText.empty())
    SetError(OperatorText(op) + ": the integral does not converge");
  if (r.stopped || r.divergent)
    return nullptr;
  if (!r.reached && r.Error() >= std::abs(r.value)) {
    // The box holds 70 characters: "INTEG: the error 1.23457E+37 exceeds ..." fits.
    SetError(OperatorText(op) + ": the error " + FormatReal(ToReal6(r.Error())) +
             " exceeds the value: it may not converge");
    return nullptr;
  }
  if (!r.reached)
    NoticeText = OperatorText(op) + ": tolerance not reached, estimated error " +
                 FormatReal(ToReal6(r.Error()));
  return NumberCell(sign * DropNoise(r, tolerance));
}

static void NumericIntegralOver(int op, const BoundOperands& o, Cell*& result) {
  std::string message = "The limits of " + OperatorText(op) + " must be real numbers";
  if (op == OP_INTEG)
    message = "INTEG found no antiderivative: its limits must then be real numbers";
  double a = 0, b = 0;
  if (!RealOperand(o.third, a, message) || !RealOperand(o.fourth, b, message))
    return;
  result = NumericIntegral(op, o, a, b);
}

void IntegrateFunction(Cell* node, Cell*& result, bool integ) {
  int op = integ ? OP_INTEG : OP_IN;
  BoundOperands o;
  if (!ReadOperands(op, node, o))
    return;
  if (integ && !NeedsNumbers(o.f) && ExactIntegral(o.f, o.variable, o.third, o.fourth, result))
    return;
  if (ErrorText.empty())
    NumericIntegralOver(op, o, result);
}

void FinFunction(Cell* node, Cell*& result) {
  BoundOperands o;
  if (ReadOperands(OP_FIN, node, o))
    NumericIntegralOver(OP_FIN, o, result);
}

// ---------------------------------------------------------------- DIF

// Binomial coefficient for the difference formulas (k <= 9).
static double Choose(int k, int j) {
  double c = 1;
  for (int i = 1; i <= j; ++i)
    c = c * (k - j + i) / i;
  return c;
}

// The k-th central difference quotient of f at x with step h.
static bool Difference(PointFunction& pf, std::complex<double> x, int k, double h,
                       std::complex<double>& d) {
  d = 0;
  for (int j = 0; j <= k; ++j) {
    std::complex<double> y;
    if (!ValueAtComplex(pf, x + (0.5 * k - j) * h, y))
      return false;
    d += (j % 2 ? -1.0 : 1.0) * Choose(k, j) * y;
  }
  d /= std::pow(h, k);
  return true;
}

// Ridders' extrapolation of central differences to step 0: the numeric
// derivative for what the chain rule cannot see into (INT, FRAC, routines).
static bool RiddersDerivative(PointFunction& pf, std::complex<double> x, int k,
                              std::complex<double>& best) {
  std::complex<double> table[RiddersSteps][RiddersSteps];
  double h = 0.1 * (k + 1) * std::max(1.0, std::abs(x)), error = HUGE_VAL;
  for (int i = 0; i < RiddersSteps; ++i, h /= RiddersShrink) {
    if (!Difference(pf, x, k, h, table[i][0]))
      return false;
    if (i == 0) {
      best = table[0][0];
      continue;
    }
    double factor = RiddersShrink * RiddersShrink;
    for (int j = 1; j <= i; ++j, factor *= RiddersShrink * RiddersShrink) {
      table[i][j] = (table[i][j - 1] * factor - table[i - 1][j - 1]) / (factor - 1);
      double e = std::max(std::abs(table[i][j] - table[i][j - 1]),
                          std::abs(table[i][j] - table[i - 1][j - 1]));
      if (e <= error) {
        error = e;
        best = table[i][j];
      }
    }
    if (std::abs(table[i][i] - table[i - 1][i - 1]) >= 2 * error)
      break;
  }
  return true;
}

static Cell* NumericDerivative(const BoundOperands& o, const Cell* point, int k) {
  std::complex<double> x;
  if (!CellNumber(point, x)) {
    SetError("DIF can differentiate this formula only at a numeric point");
    return nullptr;
  }
  BoundVariable bound;
  if (!BindVariable(o.variable, bound))
    return nullptr;
  PointFunction pf{o.f, &bound, OP_DIF, UserVariableName(o.variable), "the formula"};
  std::complex<double> d;  // the point itself first, so that an error names it
  if (!ValueAtComplex(pf, x, d) || (k > 0 && !RiddersDerivative(pf, x, k, d)))
    return nullptr;
  return NumberCell(d);
}

// The derivative evaluated at the point (a number or a formula).
static Cell* DerivativeAt(bool final, const BoundOperands& o, const Cell* derivative,
                          const Cell* point) {
  BoundVariable bound;
  if (!BindVariable(o.variable, bound))
    return nullptr;
  SetBoundChain(bound, point);
  Cell* value = EvaluateCopy(const_cast<Cell*>(derivative), final);
  std::complex<double> z;
  if (value && CellIsUndefined(value) && CellNumber(point, z) && ErrorText.empty())
    SetError("DIF: the derivative is not a number at " + UserVariableName(o.variable) + " = " +
             NumberText(z));
  return value;
}

static bool ReadOrder(Cell* code, int& k) {
  double order = 0;
  if (!RealOperand(code, order, "The order of DIF must be a whole number from 0 to 9"))
    return false;
  if (order != std::floor(order) || order < 0 || order > MaxDifOrder) {
    SetError("The order of DIF must be a whole number from 0 to 9");
    return false;
  }
  k = static_cast<int>(order);
  return true;
}

void DifFunction(bool final, Cell* node, Cell*& result) {
  BoundOperands o;
  int k = 0;
  if (!ReadOperands(OP_DIF, node, o) || !ReadOrder(o.fourth, k))
    return;
  Cell* point = EvaluateCopy(o.third, final);
  if (!ErrorText.empty())
    return;
  if (NeedsNumbers(o.f)) {
    result = NumericDerivative(o, point, k);
    FreeCells(point);
    return;
  }
  Cell* formula = EvaluateCopy(o.f, final);  // the variable unbound: a formula in it
  std::string missing;
  Cell* derivative = formula ? DeriveTimes(final, formula, o.variable->name, k, missing) : nullptr;
  // Differences work on numbers: a list or matrix is derived element by element or not at all.
  bool numbers = !CellIsList(formula) && !CellIsMatrix(formula);
  FreeCells(formula);
  std::complex<double> z;
  if (derivative)
    result = DerivativeAt(final, o, derivative, point);
  else if (ErrorText.empty() && numbers && CellNumber(point, z))
    result = NumericDerivative(o, point, k);
  else if (ErrorText.empty())
    SetError("DIF cannot differentiate " + missing + " exactly; give a numeric point");
  FreeCells(derivative);
  FreeCells(point);
}

// ---------------------------------------------------------------- DIFFG

void DiffGraphFunction(Cell* node, Cell*& result) {
  BoundOperands o;
  if (!ReadOperands(OP_DIFFG, node, o))
    return;
  Cell* point = EvaluateCopy(o.third);
  std::complex<double> x;
  bool number = CellNumber(point, x);
  FreeCells(point);
  if (!ErrorText.empty())
    return;
  if (!number) {
    SetError("The point of DIFFG must be a number");
    return;
  }
  BoundVariable bound;
  if (!BindVariable(o.variable, bound))
    return;
  PointFunction pf{o.f, &bound, OP_DIFFG, UserVariableName(o.variable), "the formula"};
  // Steps that are Real6 numbers themselves, so the quotient divides by the true distance.
  double h = GraphStep * std::max(1.0, std::abs(x));
  double up = ToDouble(ToReal6(x.real() + h)), down = ToDouble(ToReal6(x.real() - h));
  std::complex<double> yUp, yDown;
  if (!ValueAtComplex(pf, {up, x.imag()}, yUp) || !ValueAtComplex(pf, {down, x.imag()}, yDown))
    return;
  result = NumberCell((yUp - yDown) / (up - down));
}
