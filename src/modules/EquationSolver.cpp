#include "modules/EquationSolver.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "compile/ArgumentCompiler.h"
#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/MatrixEngines.h"
#include "modules/NumericSupport.h"
#include "msg/MessageBox.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/ProgramState.h"
#include "screen/VariablePanel.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

using Complex = std::complex<double>;
using Vector = std::vector<Complex>;
using Matrix = ComplexSquare;  // the Jacobians; their linear algebra is the float engine's

constexpr int MaxUnknowns = MaxBoundVariables;  // every unknown is a bound variable
constexpr int NewtonSteps = 500;       // enough for badly scaled systems that converge slowly
constexpr int Halvings = 30;           // step halvings of one damped Newton step
constexpr int MarquardtSteps = 400;    // steps of one global search
constexpr double JacobianStep = 1e-4;  // relative step of the central differences
constexpr int MaxImplicitMemory = 16;  // IMPLICIT nodes that remember their last solution

// Start offsets of the global search, in units of 1 + |start|.
constexpr double Perturbations[] = {0.5, -0.5, 2, -2, 10, -10, 0.1, -0.1, 50, -50};

// ---------------------------------------------------------------- the system

struct System {
  int op = 0;                    // SOLVE, FSOLVE or IMPLICIT
  int m = 0;                     // equations = unknowns
  Cell* left[MaxUnknowns] = {};  // the sides of equation i (shared with the code)
  Cell* right[MaxUnknowns] = {};
  Cell* names[MaxUnknowns] = {};     // the unknowns' name cells
  Cell* starts[MaxUnknowns] = {};    // their starting values' codes
  BoundVariable bound[MaxUnknowns];  // the unknowns while the search runs
  double scale[MaxUnknowns] = {};    // |left| + |right| at the last point
  int evaluations = 0;
};

enum class PointKind { Number, NotNumber, Failed };

// Operands: l1, r1, ..., lm, rm, x1, s1, ..., xm, sm.
static bool ReadSystem(Cell* node, System& s) {
  s.op = node->op;
  int n = ChainLength(node->operands);
  std::string name = OperatorText(s.op);
  if (n < 4 || n % 4 != 0 || n / 4 > MaxUnknowns) {
    SetError(SolveLayoutMessage(s.op));
    return false;
  }
  s.m = n / 4;
  Cell* c = node->operands;
  for (int i = 0; i < s.m; ++i, c = c->next->next) {
    s.left[i] = c;
    s.right[i] = c->next;
  }
  for (int i = 0; i < s.m; ++i, c = c->next->next) {
    s.names[i] = c;
    s.starts[i] = c->next;
    if (c->kind != CellKind::Name) {
      SetError(name + ": " + OrdinalWords[i] + " unknown is not a variable name");
      return false;
    }
  }
  for (int i = 0; i < s.m; ++i)
    if (!BindVariable(s.names[i], s.bound[i]))
      return false;
  return true;
}

static bool SideValue(Cell* code, Complex& z) {
  Value v;
  EvaluateToValue(false, false, code, v);
  bool number = ErrorText.empty() && IsFloatKind(v.kind);
  if (number)
    z = {ToDouble(v.re), ToDouble(v.im)};
  ReleaseValue(v);
  return number;
}

// F(z) = left - right for every equation, the unknowns set to z.
static PointKind Residuals(System& s, const Vector& z, Vector& f) {
  for (int i = 0; i < s.m; ++i)
    SetBoundValue(s.bound[i], NumberValue(z[i]));
  f.resize(s.m);
  ++s.evaluations;
  for (int i = 0; i < s.m; ++i) {
    Complex l, r;
    if (!SideValue(s.left[i], l) || !SideValue(s.right[i], r))
      return ErrorText.empty() ? PointKind::NotNumber : PointKind::Failed;
    f[i] = l - r;
    s.scale[i] = std::abs(l) + std::abs(r);
  }
  return PointKind::Number;
}

// Central differences: the unknowns are moved along the real axis, which
// gives the complex derivative wherever the equations are analytic.
static PointKind Jacobian(System& s, const Vector& z, Matrix& j) {
  j.resize(s.m);
  Vector up, down;
  for (int k = 0; k < s.m; ++k) {
    double h = JacobianStep * std::max(1.0, std::abs(z[k]));
    Vector zu = z, zd = z;
    zu[k] += h;
    zd[k] -= h;
    PointKind a = Residuals(s, zu, up);
    if (a != PointKind::Number)
      return a;
    PointKind b = Residuals(s, zd, down);
    if (b != PointKind::Number)
      return b;
    for (int i = 0; i < s.m; ++i)
      j(i, k) = (up[i] - down[i]) / (2 * h);
  }
  return PointKind::Number;
}

// A root, not a minimum of the residual: every equation holds to the
// square root of the tolerance against the size of its sides and of its
// change over the unknowns' size (a side may be 0 at the root, and a
// difference of large terms is not known better than they are).
static bool Holds(System& s, const Vector& z) {
  Vector f;
  Matrix j;
  if (Residuals(s, z, f) != PointKind::Number)
    return false;
  double size[MaxUnknowns];
  for (int i = 0; i < s.m; ++i)
    size[i] = s.scale[i];
  if (Jacobian(s, z, j) != PointKind::Number)
    return false;
  double tolerance = std::sqrt(ToDouble(NumberSettings.solveTolerance));
  for (int i = 0; i < s.m; ++i) {
    double reach = size[i];
    for (int k = 0; k < s.m; ++k)
      reach += std::abs(j(i, k)) * (1 + std::abs(z[k]));
    if (std::abs(f[i]) > tolerance * reach || reach == 0)  // reach 0: the sides underflowed
      return false;
  }
  return true;
}

// The Euclidean norm, summed in order.
static double Norm(const Vector& v) {
  double sum = 0;
  for (const Complex& x : v)
    sum += x.real() * x.real() + x.imag() * x.imag();
  return std::sqrt(sum);
}

static Vector Negated(const Vector& v) {
  Vector minus(v.size());
  for (size_t i = 0; i < v.size(); ++i)
    minus[i] = -v[i];
  return minus;
}

static bool SmallStep(const Vector& step, const Vector& z) {
  return Norm(step) <= ToDouble(NumberSettings.solveTolerance) * (1 + Norm(z));
}

// ---------------------------------------------------------------- Newton

enum class Outcome { Solved, Failed, Error };

// Damped Newton from z; z holds the solution when Solved.
static Outcome Newton(System& s, Vector& z) {
  Vector f;
  PointKind k = Residuals(s, z, f);
  if (k == PointKind::Failed)
    return Outcome::Error;
  if (k == PointKind::NotNumber)
    return Outcome::Failed;
  for (int step = 0; step < NewtonSteps && ErrorText.empty(); ++step) {
    if (Norm(f) == 0)
      return Holds(s, z) ? Outcome::Solved : Outcome::Failed;
    Matrix j;
    k = Jacobian(s, z, j);
    if (k != PointKind::Number)
      return k == PointKind::Failed ? Outcome::Error : Outcome::Failed;
    Vector delta;
    if (!FloatSolveSquare(j, Negated(f), delta))
      return Outcome::Failed;
    double t = 1;
    bool accepted = false;
    Vector zt, ft;
    for (int h = 0; h < Halvings && ErrorText.empty(); ++h, t /= 2) {
      zt.resize(z.size());
      for (size_t i = 0; i < z.size(); ++i)
        zt[i] = z[i] + t * delta[i];
      k = Residuals(s, zt, ft);
      if (k == PointKind::Failed)
        return Outcome::Error;
      if (k == PointKind::Number && Norm(ft) < Norm(f)) {
        accepted = true;
        break;
      }
    }
    if (!accepted) {  // no decrease along Newton's direction: a root reached, or a stall
      return SmallStep(delta, z) && Holds(s, z) ? Outcome::Solved : Outcome::Failed;
    }
    Vector moved(z.size());
    for (size_t i = 0; i < z.size(); ++i)
      moved[i] = zt[i] - z[i];
    z = zt;
    f = ft;
    if (SmallStep(moved, z))
      return Holds(s, z) ? Outcome::Solved : Outcome::Failed;
  }
  return ErrorText.empty() ? Outcome::Failed : Outcome::Error;
}

// ---------------------------------------------------------------- the global method

// Levenberg-Marquardt on |F|^2 from z; then Newton from its end point.
static Outcome Marquardt(System& s, Vector& z) {
  Vector f;
  PointKind k = Residuals(s, z, f);
  if (k != PointKind::Number)
    return k == PointKind::Failed ? Outcome::Error : Outcome::Failed;
  double lambda = 1e-3;
  for (int step = 0; step < MarquardtSteps && ErrorText.empty(); ++step) {
    if (Norm(f) == 0)
      break;
    Matrix j;
    k = Jacobian(s, z, j);
    if (k != PointKind::Number)
      return k == PointKind::Failed ? Outcome::Error : Outcome::Failed;
    Matrix normal;
    Vector gradient;
    FloatNormalEquations(j, f, normal, gradient);
    bool moved = false;
    Vector delta;
    for (int tries = 0; tries < 12 && !moved && ErrorText.empty(); ++tries) {
      Matrix damped = normal;
      for (int i = 0; i < s.m; ++i)
        damped(i, i) += lambda * (std::abs(normal(i, i)) + 1e-12);
      FloatSolveSquare(damped, Negated(gradient), delta);  // singular or not
      Vector zt(z.size()), ft;
      for (size_t i = 0; i < z.size(); ++i)
        zt[i] = z[i] + delta[i];
      k = Residuals(s, zt, ft);
      if (k == PointKind::Failed)
        return Outcome::Error;
      if (k == PointKind::Number && Norm(ft) < Norm(f)) {
        z = zt;
        f = ft;
        lambda = std::max(lambda / 3, 1e-12);
        moved = true;
      } else {
        lambda *= 4;
      }
    }
    if (!moved || SmallStep(delta, z))
      break;
  }
  if (!ErrorText.empty())
    return Outcome::Error;
  Vector polished = z;
  Outcome o = Newton(s, polished);
  if (o == Outcome::Solved) {
    z = polished;
    return o;
  }
  if (o == Outcome::Error)
    return o;
  return Holds(s, z) ? Outcome::Solved : Outcome::Failed;
}

static Outcome SuperSolve(System& s, const Vector& start, Vector& z) {
  OpenMessage("Using Super Solver");
  Outcome o = Outcome::Failed;
  bool complex = false;
  for (int i = 0; i < s.m; ++i)
    complex = complex || start[i].imag() != 0;
  z = start;
  o = Marquardt(s, z);
  for (double p : Perturbations) {
    if (o != Outcome::Failed)
      break;
    for (int twist = 0; twist < (complex ? 2 : 1) && o == Outcome::Failed; ++twist) {
      z = start;
      for (int i = 0; i < s.m; ++i)
        z[i] += (1 + std::abs(start[i])) * (twist ? Complex(0, p) : Complex(p, 0));
      o = Marquardt(s, z);
    }
  }
  CloseMessageBox();
  return o;
}

// ---------------------------------------------------------------- starts and outcomes

static bool StartValues(System& s, Vector& z) {
  z.resize(s.m);
  for (int i = 0; i < s.m; ++i) {
    Cell* c = EvaluateCopy(s.starts[i]);
    Complex v;
    bool number = CellNumber(c, v);
    FreeCells(c);
    if (!ErrorText.empty())
      return false;
    if (!number) {
      SetError(OperatorText(s.op) + ": the start of " + UserVariableName(s.names[i]) +
               " must be a number");
      return false;
    }
    z[i] = v;
  }
  return true;
}

static std::string SolutionText(const System& s, const Vector& z, bool withResiduals,
                                const Vector& f) {
  std::string text;
  for (int i = 0; i < s.m; ++i) {
    if (i)  // one unknown a line in the notice box (line feed + carriage return)
      text += withResiduals ? "\n\r" : ", ";
    text += UserVariableName(s.names[i]) + " = " + NumberText(z[i]);
    if (withResiduals)
      text += " (residual " + NumberText(std::abs(f[i])) + ")";
  }
  return text;
}

// The solution goes into the user's variables of the unknowns' names, as
// an assignment would; ANS is not touched.
static void StoreSolution(System& s, const Vector& z) {
  Vector f;
  Residuals(s, z, f);
  std::string names;
  for (int i = 0; i < s.m; ++i)
    names += (i ? ", " : "") + UserVariableName(s.names[i]);
  for (int i = 0; i < s.m; ++i)
    UnbindVariable(s.bound[i]);
  VariableRecord* last = nullptr;
  for (int i = 0; i < s.m && ErrorText.empty(); ++i) {
    Cell* name = NewNameCell(UserVariableName(s.names[i]), nullptr);
    VariableRecord* record = DefineName(name, VariableRecordKind);
    FreeCells(name);
    if (record) {
      AssignValue(record, NumberCell(z[i]));
      last = record;
    }
  }
  if (!ErrorText.empty())
    return;
  std::string text = SolutionText(s, z, false, f);
  if (static_cast<int>(text.size()) > MaxLabelLength) {
    ResultNotice = "Solution stored in " + names;
    NoticeText = SolutionText(s, z, true, f);
  } else {
    ResultNotice = text;
  }
  if (last && !EvaluatingInput)
    ShowVariables(PanelPosition{last, 0});
}

// True when the equations have values at the start.
static bool NumbersAt(System& s, const Vector& start) {
  Vector f;
  return Residuals(s, start, f) == PointKind::Number;
}

static void SolveWith(Cell* node, bool global) {
  System s;
  Vector start, z;
  if (!ReadSystem(node, s) || !StartValues(s, start))
    return;
  bool startHasValues = NumbersAt(s, start);
  if (!ErrorText.empty())
    return;
  z = start;
  Outcome o = startHasValues ? Newton(s, z) : Outcome::Failed;
  if (o == Outcome::Failed && global)  // the moved starts may find values and a root
    o = SuperSolve(s, start, z);
  if (o == Outcome::Solved) {
    StoreSolution(s, z);
    return;
  }
  if (o == Outcome::Error || !ErrorText.empty())
    return;
  Vector f;
  if (!startHasValues)
    SetError(OperatorText(s.op) + ": the equations are not numbers at " +
             SolutionText(s, start, false, f) + ": try other starting values");
  else
    SetError(OperatorText(s.op) + " found no solution from these starting values: try others");
}

void InitEquationSolverModule() {}

void SolveCommand(Cell* node) { SolveWith(node, true); }
void FsolveCommand(Cell* node) { SolveWith(node, false); }

// ---------------------------------------------------------------- IMPLICIT

// The last solution of each IMPLICIT node of the current run, so that a
// graph of an implicit function follows its branch from point to point.
struct ImplicitMemory {
  const Cell* node = nullptr;  // the IMPLICIT cell (not owned); null: free slot
  int m = 0;
  Complex values[MaxUnknowns];
};
// The slots of the current run, kept round-robin.
struct ImplicitStartsState {
  ImplicitMemory slots[MaxImplicitMemory];
  int next = 0;  // the slot taken next when all are in use
};
static ImplicitStartsState ImplicitStarts;

void ForgetImplicitStarts() {
  for (ImplicitMemory& slot : ImplicitStarts.slots)
    slot.node = nullptr;
  ImplicitStarts.next = 0;
}

static ImplicitMemory* RememberedStart(const Cell* node, int m) {
  for (ImplicitMemory& slot : ImplicitStarts.slots)
    if (slot.node == node && slot.m == m)
      return &slot;
  return nullptr;
}

static void Remember(const Cell* node, const Vector& z) {
  ImplicitMemory* slot = RememberedStart(node, static_cast<int>(z.size()));
  if (!slot) {
    slot = &ImplicitStarts.slots[ImplicitStarts.next];
    ImplicitStarts.next = (ImplicitStarts.next + 1) % MaxImplicitMemory;
  }
  slot->node = node;
  slot->m = static_cast<int>(z.size());
  for (int i = 0; i < slot->m; ++i)
    slot->values[i] = z[i];
}

static Cell* SolutionCells(const Vector& z) {
  if (z.size() == 1)
    return NumberCell(z[0]);
  Cell* chain = nullptr;
  Cell** tail = &chain;
  for (size_t i = 0; i < z.size(); ++i) {
    *tail = NumberCell(z[i]);
    tail = &(*tail)->next;
  }
  return NewListCell(chain, static_cast<int>(z.size()));
}

void ImplicitCommand(Cell* node, Cell*& result) {
  System s;
  Vector z;
  if (!ReadSystem(node, s))
    return;
  Outcome o = Outcome::Failed;
  if (ImplicitMemory* memory = RememberedStart(node, s.m)) {
    z.resize(s.m);
    for (int i = 0; i < s.m; ++i)
      z[i] = memory->values[i];
    o = Newton(s, z);
  }
  if (o == Outcome::Failed) {  // no memory yet, or the branch was lost: from the start
    if (!StartValues(s, z))
      return;
    o = Newton(s, z);
  }
  if (o == Outcome::Error)
    return;
  if (o == Outcome::Failed) {
    result = NewUndefinedCell();
    return;
  }
  Remember(node, z);
  result = SolutionCells(z);
}
