#include "modules/Polynomial.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "interp/Evaluator.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/MatrixOperators.h"
#include "modules/NumericSupport.h"
#include "modules/PolynomialRoots.h"
#include "names/BoundVariables.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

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
  return EvaluateCopy(const_cast<Cell*>(f));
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
  Cell* v = EvaluateCopy(lone);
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

// The degree of plain arithmetic as written, before anything cancels: its
// expansion is tried only within the degree SOLVEPOLY takes, so that
// (x+1)^600-(x+1)^600+x still has the evaluator's simpler form to fall back on.
// Every figure is kept at or below Beyond, so that nesting cannot overflow.
static long WrittenDegree(const Cell* c, const std::string& name) {
  constexpr long Beyond = MaxRootDegree + 1;
  if (c->kind == CellKind::Name)
    return name == c->name ? 1 : 0;
  if (c->kind != CellKind::Operator || !c->operands)
    return 0;
  long x = WrittenDegree(c->operands, name);
  const Cell* y = c->operands->next;
  long k = 0;
  switch (c->op) {
  case OP_PLUS:
  case OP_MINUS:
    return y ? std::max(x, WrittenDegree(y, name)) : x;
  case OP_TIMES:
    return y ? std::min(Beyond, x + WrittenDegree(y, name)) : x;
  case OP_SQUARE:
    return std::min(Beyond, 2 * x);
  case OP_POWER:
    return x == 0 ? 0 : y && WholeExponent(y, k) ? std::min(Beyond, x * k) : Beyond;
  default:
    return x;
  }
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
  bool polynomial = code && PureArithmetic(code) && WrittenDegree(code, name) <= MaxRootDegree &&
                    Expand(op, code, name, e);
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
  Cell* x = EvaluateCopy(node->operands);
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
  Cell* result = EvaluateCopy(temp, final);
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
  Cell* c = EvaluateCopy(node->operands, final);
  Cell* x = ErrorText.empty() ? EvaluateCopy(node->operands->next, final) : nullptr;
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
  Cell* v = EvaluateCopy(node->operands, final);
  Cell* d = ErrorText.empty() ? EvaluateCopy(node->operands->next, final) : nullptr;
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
