#include "modules/Antiderivative.h"

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/Derivative.h"
#include "modules/NumericSupport.h"
#include "names/BoundVariables.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"
#include "value/ValueRecord.h"

constexpr double DegreeFactor = 0.017453292519943295769;  // PI/180

static Cell* Number(double x) { return NewValueCell(RealValue(x)); }
static Cell* Copy(const Cell* c) { return CopyCell(c); }
static Cell* Op1(int op, Cell* a) { return NewOpCell(op, a, nullptr); }
static Cell* Op2(int op, Cell* a, Cell* b) { return NewOpCell(op, a, b); }

struct Integrator {
  std::string_view variable;  // the bound variable's internal name
  std::vector<double> poles;  // where a rule's linear formula is 0 and the integrand infinite
  void NotePole(const Cell* u, const Cell* slope);
  Cell* F(const Cell* f);
  Cell* Slope(const Cell* u);
  Cell* OfLinear(const Cell* f);
  Cell* Reciprocal(const Cell* numerator, const Cell* b);
  Cell* PowerOf(const Cell* u, const Cell* v);
  Cell* Variable() { return NewNameCell(variable, nullptr); }
};

// du/dx simplified, when it is a non-zero constant (u is linear); else null.
Cell* Integrator::Slope(const Cell* u) {
  std::string missing;
  Cell* d = DeriveTimes(true, u, variable, 1, missing);
  if (d && FreeOf(d, variable) && !CellIsZero(d))
    return d;
  FreeCells(d);
  return nullptr;
}

// The value of formula g at variable = 0, when it is a real number.
static bool RealAtZero(const Cell* g, std::string_view variable, double& x) {
  BoundVariable bound;
  Cell* name = NewNameCell(variable, nullptr);
  bool bind = BindVariable(name, bound);
  FreeCells(name);
  if (!bind)
    return false;
  SetBoundReal(bound, ToReal6(0.0));
  Cell* v = EvaluateCopy(const_cast<Cell*>(g));
  std::complex<double> z;
  bool ok = CellNumber(v, z) && z.imag() == 0;
  FreeCells(v);
  x = z.real();
  return ok;
}

// u = slope * x + u(0) is 0 at -u(0)/slope; the antiderivative is no use
// over an interval that holds that point.
void Integrator::NotePole(const Cell* u, const Cell* slope) {
  double at0 = 0;
  std::complex<double> a;
  if (RealAtZero(u, variable, at0) && CellNumber(slope, a) && a.imag() == 0 && a.real() != 0)
    poles.push_back(-at0 / a.real());
}

// numerator / b with the numerator free of x: b linear gives a logarithm,
// b = c*x^2 + d (c, d of one sign) an arc tangent.
Cell* Integrator::Reciprocal(const Cell* numerator, const Cell* b) {
  if (Cell* a = Slope(b)) {
    NotePole(b, a);
    Cell* ln = Op1(OP_LN, Op1(OP_ABS, Copy(b)));
    return Op2(OP_TIMES, Copy(numerator), Op2(OP_DIVIDE, ln, a));
  }
  std::string missing;
  Cell* d1 = DeriveTimes(true, b, variable, 1, missing);
  Cell* d2 = d1 ? DeriveTimes(true, d1, variable, 1, missing) : nullptr;
  double slopeAt0 = 1, c = 0, d = 0;
  bool quadratic = d2 && FreeOf(d2, variable) && RealAtZero(d1, variable, slopeAt0) &&
                   slopeAt0 == 0 && RealAtZero(d2, variable, c) && RealAtZero(b, variable, d);
  FreeCells(d1);
  FreeCells(d2);
  c /= 2;
  if (!quadratic || c * d <= 0)
    return nullptr;
  Cell* scaled = Op2(OP_TIMES, Number(std::sqrt(c / d)), Variable());
  Cell* atan = Op1(OP_ATAN, scaled);
  if (NumberSettings.degreeMode)  // ATAN gives degrees then
    atan = Op2(OP_TIMES, atan, Number(DegreeFactor));
  return Op2(OP_TIMES, Copy(numerator), Op2(OP_DIVIDE, atan, Number(std::sqrt(c * d))));
}

// u^v: a constant power of a linear u, or a constant base to a linear power.
Cell* Integrator::PowerOf(const Cell* u, const Cell* v) {
  if (FreeOf(v, variable)) {
    std::complex<double> n;
    if (CellNumber(v, n) && n == -1.0) {
      Cell* one = Number(1);
      Cell* r = Reciprocal(one, u);
      FreeCells(one);
      return r;
    }
    Cell* a = Slope(u);
    if (!a)
      return nullptr;
    if (!CellNumber(v, n) || n.real() < 0)
      NotePole(u, a);
    Cell* up = Op2(OP_PLUS, Copy(v), Number(1));
    Cell* power = Op2(OP_POWER, Copy(u), Copy(up));
    return Op2(OP_DIVIDE, power, Op2(OP_TIMES, up, a));
  }
  if (!FreeOf(u, variable))
    return nullptr;
  Cell* a = Slope(v);
  if (!a)
    return nullptr;
  Cell* whole = Op2(OP_POWER, Copy(u), Copy(v));
  return Op2(OP_DIVIDE, whole, Op2(OP_TIMES, Op1(OP_LN, Copy(u)), a));
}

// f(u) with u linear: EXP, SIN, COS, SINH, COSH, the square and the root.
Cell* Integrator::OfLinear(const Cell* f) {
  const Cell* u = f->operands;
  Cell* outer = nullptr;
  bool angle = false;
  switch (f->op) {
  case OP_EXP:
    outer = Op1(OP_EXP, Copy(u));
    break;
  case OP_SIN:
    outer = Op1(OP_CHS, Op1(OP_COS, Copy(u)));
    angle = true;
    break;
  case OP_COS:
    outer = Op1(OP_SIN, Copy(u));
    angle = true;
    break;
  case OP_SINH:
    outer = Op1(OP_COSH, Copy(u));
    break;
  case OP_COSH:
    outer = Op1(OP_SINH, Copy(u));
    break;
  case OP_SQUARE:
    outer = Op2(OP_DIVIDE, Op2(OP_POWER, Copy(u), Number(3)), Number(3));
    break;
  case OP_SQRT:
    outer = Op2(OP_TIMES, Number(2.0 / 3), Op2(OP_POWER, Copy(u), Number(1.5)));
    break;
  default:
    return nullptr;
  }
  Cell* a = Slope(u);
  if (!a) {
    FreeCells(outer);
    return nullptr;
  }
  if (angle &&
      NumberSettings.degreeMode)  // the functions read degrees: d/dx SIN(x) = COS(x) * PI/180
    a = Op2(OP_TIMES, a, Number(DegreeFactor));
  return Op2(OP_DIVIDE, outer, a);
}

Cell* Integrator::F(const Cell* f) {
  if (!f || !ErrorText.empty())
    return nullptr;
  if (FreeOf(f, variable))
    return Op2(OP_TIMES, Copy(f), Variable());
  if (f->kind == CellKind::Name && !f->args)
    return Op2(OP_DIVIDE, Op2(OP_POWER, Variable(), Number(2)), Number(2));
  if (f->kind != CellKind::Operator)
    return nullptr;
  const Cell* a = f->operands;
  const Cell* b = a ? a->next : nullptr;
  switch (f->op) {
  case OP_PLUS:
  case OP_MINUS: {
    Cell* fa = F(a);
    Cell* fb = fa ? F(b) : nullptr;
    if (!fb) {
      FreeCells(fa);
      return nullptr;
    }
    return Op2(f->op, fa, fb);
  }
  case OP_CHS: {
    Cell* fa = F(a);
    return fa ? Op1(OP_CHS, fa) : nullptr;
  }
  case OP_TIMES:
    if (FreeOf(a, variable)) {
      Cell* fb = F(b);
      return fb ? Op2(OP_TIMES, Copy(a), fb) : nullptr;
    }
    if (FreeOf(b, variable)) {
      Cell* fa = F(a);
      return fa ? Op2(OP_TIMES, fa, Copy(b)) : nullptr;
    }
    return nullptr;
  case OP_DIVIDE:
    if (FreeOf(b, variable)) {
      Cell* fa = F(a);
      return fa ? Op2(OP_DIVIDE, fa, Copy(b)) : nullptr;
    }
    if (FreeOf(a, variable)) {
      if (b->kind == CellKind::Operator && b->op == OP_POWER && b->operands->next &&
          FreeOf(b->operands->next, variable)) {  // a / u^n = a * u^(-n)
        Cell* n = Op1(OP_CHS, Copy(b->operands->next));
        Cell* minus = EvaluateCopy(n);
        FreeCells(n);
        Cell* p = minus ? PowerOf(b->operands, minus) : nullptr;
        FreeCells(minus);
        return p ? Op2(OP_TIMES, Copy(a), p) : nullptr;
      }
      return Reciprocal(a, b);
    }
    return nullptr;
  case OP_POWER:
    return b ? PowerOf(a, b) : nullptr;
  default:
    return a && !b ? OfLinear(f) : nullptr;
  }
}

// F at one limit: the variable bound to the limit's value.
static Cell* AtLimit(const Cell* antiderivative, Cell* variable, const Cell* limit) {
  BoundVariable bound;
  if (!BindVariable(variable, bound))
    return nullptr;
  SetBoundChain(bound, limit);
  return EvaluateCopy(const_cast<Cell*>(antiderivative));
}

bool ExactIntegral(Cell* f, Cell* variable, Cell* from, Cell* to, Cell*& result) {
  Cell* formula = EvaluateCopy(f);  // the variable unbound: a formula in it
  Integrator in;
  in.variable = variable->name;
  Cell* antiderivative = formula ? in.F(formula) : nullptr;
  FreeCells(formula);
  if (!antiderivative)
    return false;
  Cell* a = EvaluateCopy(from);
  Cell* b = EvaluateCopy(to);
  std::complex<double> lo, hi;
  if (CellNumber(a, lo) && CellNumber(b, hi)) {
    for (double pole : in.poles) {
      if (pole >= std::min(lo.real(), hi.real()) && pole <= std::max(lo.real(), hi.real())) {
        FreeCells(antiderivative);  // the integrand is infinite inside: the numeric rule says so
        FreeCells(a);
        FreeCells(b);
        return false;
      }
    }
  }
  Cell* upper = a && b ? AtLimit(antiderivative, variable, b) : nullptr;
  Cell* lower = upper ? AtLimit(antiderivative, variable, a) : nullptr;
  FreeCells(antiderivative);
  FreeCells(a);
  FreeCells(b);
  if (!lower) {
    FreeCells(upper);
    return ErrorText.empty() ? false : true;
  }
  Cell* difference = NewOpCell(OP_MINUS, upper, lower);
  result = EvaluateCopy(difference);
  FreeCells(difference);
  return true;
}
