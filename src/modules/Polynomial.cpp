#include "modules/Polynomial.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "platform/PendingError.h"
#include "lang/Cells.h"
#include "value/OperatorTable.h"
#include "modules/Derivative.h"
#include "modules/MatrixOperators.h"
#include "modules/NumericSupport.h"
#include "msg/MessageBox.h"
#include "names/BoundVariables.h"
#include "value/ValueRecord.h"

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

constexpr int MaxFormulaDegree = 100;  // a formula's degree read off by differentiating
constexpr int MaxRootDegree = 500;     // the companion matrix takes 16 * degree^2 bytes
constexpr int PolishSteps = 8;         // Newton steps on each root
// Relative spreads of the computed copies of a multiple root that are
// tried, smallest first: an m-fold root spreads by about eps^(1/m).
constexpr double ClusterRadii[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 3e-3};
constexpr int MaxBalanceSweeps = 100;  // balancing converges in a few; this only bounds the loop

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

// The coefficients of a polynomial formula, highest power first: the k-th
// derivative at 0 over k!, until a derivative is 0.
static bool FormulaCoefficients(int op, const Cell* formula, std::vector<Complex>& c) {
  std::string name;
  if (!OneUnknown(op, formula, name))
    return false;
  Cell* zero = NewValueCell(ZeroValue);
  Cell* d = CopyCell(formula);
  double factorial = 1;
  std::vector<Complex> ascending;
  std::string missing;
  for (int k = 0; d && !CellIsZero(d) && ErrorText.empty(); ++k) {
    if (k > MaxFormulaDegree) {
      FreeCells(d);
      break;
    }
    Cell* v = ValueWith(d, name, zero);
    Complex z;
    bool number = CellNumber(v, z);
    FreeCells(v);
    if (!number) {
      FreeCells(d);
      break;
    }
    ascending.push_back(z / factorial);
    factorial *= k + 1;
    Cell* next = DeriveTimes(true, d, name, 1, missing);
    FreeCells(d);
    d = next;
  }
  FreeCells(zero);
  if (!ErrorText.empty())
    return false;
  if (!d) {
    SetError(OperatorText(op) + ": the formula is not a polynomial in " + name);
    return false;
  }
  FreeCells(d);
  c.assign(ascending.rbegin(), ascending.rend());
  return true;
}

// Numbers from a list or a formula, highest power first.
static bool NumericCoefficients(int op, const Cell* x, std::vector<Complex>& c) {
  if (!IsList(x))
    return x && x->kind != CellKind::Constant ? FormulaCoefficients(op, x, c) : false;
  for (const Cell* e = x->elements; e; e = e->next) {
    Complex z;
    if (!CellNumber(e, z)) {
      SetError("The coefficients of " + OperatorText(op) + " must be numbers");
      return false;
    }
    c.push_back(z);
  }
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
  for (int i = 0; i < n; ++i) {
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

// Real coefficients: roots with a negligible imaginary part are real, and
// the others come in exact conjugate pairs.
static void PairConjugates(std::vector<Complex>& roots) {
  for (Complex& z : roots)
    if (std::fabs(z.imag()) <= 1e-12 * std::abs(z))
      z.imag(0);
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

static bool PolynomialRoots(std::vector<Complex> c, std::vector<Complex>& roots) {
  while (!c.empty() && c.front() == 0.0)
    c.erase(c.begin());
  int zeros = 0;
  while (c.size() > 1 && c.back() == 0.0) {
    c.pop_back();
    ++zeros;
  }
  if (c.size() + zeros < 2) {
    SetError("SOLVEPOLY needs a polynomial of degree 1 or more");
    return false;
  }
  if (static_cast<int>(c.size()) > MaxRootDegree + 1) {
    SetError("SOLVEPOLY takes polynomials of degree up to " + std::to_string(MaxRootDegree));
    return false;
  }
  bool real = std::all_of(c.begin(), c.end(), [](const Complex& z) { return z.imag() == 0; });
  if (c.size() == 2)
    roots.push_back(-c[1] / c[0]);
  else if (c.size() == 3)
    QuadraticRoots(c, roots);
  else if (c.size() > 3) {
    OpenMessage("Searching for polynomial roots");
    bool found = CompanionRoots(c, real, roots);
    if (found) {
      ReplaceMessageText("Constructing roots of polynomial...");
      std::vector<bool> merged;
      MergeClusters(c, roots, merged);
      for (size_t i = 0; i < roots.size(); ++i)
        if (!merged[i])
          roots[i] = Polish(c, roots[i]);
    }
    CloseMessageBox();
    if (!found) {
      SetError("Cannot find all roots of polynomial");
      return false;
    }
  }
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
  std::vector<Complex> c, roots;
  if (ErrorText.empty() && !IsList(x) && (!x || x->kind == CellKind::Constant || IsMatrix(x)))
    SetError("SOLVEPOLY needs a list of coefficients or a formula in exactly one unknown");
  bool ok =
      ErrorText.empty() && NumericCoefficients(OP_SOLVEPOLY, x, c) && PolynomialRoots(c, roots);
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

void EvalPolyFunction(bool final, Cell* node, Cell*& result) {
  Cell* c = EvaluateFresh(final, node->operands);
  Cell* x = ErrorText.empty() ? EvaluateFresh(final, node->operands->next) : nullptr;
  if (ErrorText.empty() && IsMatrix(c))
    SetError("The coefficients of EVALPOLY are a list or a formula, not a matrix");
  if (ErrorText.empty() && IsMatrix(x)) {
    // Horner with matrix products; a formula gives its coefficients first.
    std::vector<Complex> numbers;
    if (c && c->kind != CellKind::Constant && !IsList(c)) {
      if (FormulaCoefficients(OP_EVALPOLY, c, numbers)) {
        Cell* list = ListOf(numbers);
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
