/*
 * Builds the derivative of a formula as a new tree, leaving the input untouched. DeriveFormula
 * starts a Deriver, whose D returns 0 for any part free of the variable and otherwise picks a rule
 * by cell kind and operator, recursing through DerivePair, Power, Function and ElementWise. The
 * first failure is kept in the Deriver, and from then on D returns null, so the recursion unwinds
 * while each level frees what it has built. DeriveTimes repeats this, evaluating between rounds to
 * keep the trees small.
 */
#include "modules/Derivative.h"

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/MatrixArithmetic.h"
#include "modules/NumericSupport.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"
#include "value/ValueRecord.h"

constexpr double DegreeFactor = 0.017453292519943295769;  // PI/180: d(degrees)/d(radians)

// ---------------------------------------------------------------- small makers

static Cell* Number(double x) { return NewValueCell(RealValue(x)); }
// A cell hangs in one tree only, so the rules copy each part of the source formula they reuse,
// even when it occurs twice in one result.
static Cell* Copy(const Cell* c) { return CopyCell(c); }
static Cell* Op1(int op, Cell* a) { return NewOpCell(op, a, nullptr); }
static Cell* Op2(int op, Cell* a, Cell* b) { return NewOpCell(op, a, b); }
static Cell* Times(Cell* a, Cell* b) { return Op2(OP_TIMES, a, b); }
static Cell* Over(Cell* a, Cell* b) { return Op2(OP_DIVIDE, a, b); }
static Cell* Plus(Cell* a, Cell* b) { return Op2(OP_PLUS, a, b); }
static Cell* Minus(Cell* a, Cell* b) { return Op2(OP_MINUS, a, b); }
static Cell* Square(Cell* a) { return Op2(OP_POWER, a, Number(2)); }

// Tests a cell and all its successors along next; an empty chain counts as free.
static bool ChainFreeOf(const Cell* chain, std::string_view variable) {
  for (; chain; chain = chain->next)
    if (!FreeOf(chain, variable))
      return false;
  return true;
}

// Searches the whole subtree, stopping at the first hit. A name matches by itself or through its
// arguments, so both x and g(x) depend on x. Kinds without a case count as constants.
bool FreeOf(const Cell* f, std::string_view variable) {
  if (!f)
    return true;
  switch (f->kind) {
  case CellKind::Name:
    return variable != f->name && ChainFreeOf(f->args, variable);
  case CellKind::Operator:
    return ChainFreeOf(f->operands, variable);
  case CellKind::List:
    return ChainFreeOf(f->elements, variable);
  case CellKind::Sublist:
    return ChainFreeOf(f->items, variable);
  case CellKind::MatrixForm:
    return ChainFreeOf(f->rowsChain, variable);
  case CellKind::Row:
    return FreeOf(f->element, variable);
  case CellKind::Matrix:
    for (int i = 0; i < f->rows * f->columns; ++i)
      if (!ChainFreeOf(f->matrix[i], variable))
        return false;
    return true;
  default:
    return true;
  }
}

// The angle factor of the trigonometric functions in the current mode.
static Cell* AngleFactor(Cell* d) {
  return NumberSettings.degreeMode ? Times(d, Number(DegreeFactor)) : d;
}
// The slope of ATAN at 0 is 1 in radians, but 1 / 0.01745... = about 57.3 in degree mode.
static Cell* InverseAngleFactor(Cell* d) {
  return NumberSettings.degreeMode ? Over(d, Number(DegreeFactor)) : d;
}

struct Deriver {
  std::string_view variable;  // the internal name derived by
  std::string missing;        // the first operator without a rule
  Cell* D(const Cell* f);
  bool DerivePair(const Cell* a, const Cell* b, Cell*& da, Cell*& db);
  Cell* Function(const Cell* f);
  Cell* ElementWise(const Cell* f);
  Cell* Power(const Cell* u, const Cell* v);
  // Keeps the first reason only, so the message names the operator that stopped the work. Returns
  // null so that callers can return it directly.
  Cell* Fail(const std::string& what) {
    if (missing.empty())
      missing = what;
    return nullptr;
  }
};

// The derivatives of both operands; false, with neither kept, when either fails.
bool Deriver::DerivePair(const Cell* a, const Cell* b, Cell*& da, Cell*& db) {
  da = D(a);
  // When D(a) has failed, this call returns null at once, because D checks for an earlier failure
  // first.
  db = D(b);
  if (da && db)
    return true;
  FreeCells(da);
  FreeCells(db);
  return false;
}

// u^v: the constant exponent, the constant base and the general rule.
Cell* Deriver::Power(const Cell* u, const Cell* v) {
  bool constantBase = FreeOf(u, variable), constantExponent = FreeOf(v, variable);
  if (constantExponent) {
    Cell* du = D(u);
    // x^3 becomes (3 * x^(3-1)) * 1. The power is built before du is checked, so the failing
    // branch has to free it.
    Cell* p = Op2(OP_POWER, Copy(u), Minus(Copy(v), Number(1)));
    return du ? Times(Times(Copy(v), p), du) : (FreeCells(p), nullptr);
  }
  Cell* dv = D(v);
  if (!dv)
    return nullptr;
  Cell* whole = Op2(OP_POWER, Copy(u), Copy(v));
  // 2^x becomes (2^x * LN(2)) * 1; the derivative of the base is not needed.
  if (constantBase)
    return Times(Times(whole, Op1(OP_LN, Copy(u))), dv);
  Cell* du = D(u);
  if (!du) {
    FreeCells(whole);
    FreeCells(dv);
    return nullptr;
  }
  // With both parts variable, u^v * (v' * LN(u) + v * u' / u): x^x gives x^x * (1 * LN(x) + x * 1
  // / x).
  Cell* inner = Plus(Times(dv, Op1(OP_LN, Copy(u))), Over(Times(Copy(v), du), Copy(u)));
  return Times(whole, inner);
}

// f(u) for the one-operand functions: f'(u) * u'.
Cell* Deriver::Function(const Cell* f) {
  const Cell* u = f->operands;
  // The inner derivative comes first: if the argument fails, nothing else has been built. The
  // default case must therefore free du.
  Cell* du = D(u);
  if (!du)
    return nullptr;
  Cell* outer = nullptr;  // f'(u)
  auto U = [&] { return Copy(u); };
  switch (f->op) {
  case OP_SQRT:
    outer = Over(Number(1), Times(Number(2), Op1(OP_SQRT, U())));
    break;
  case OP_SIN:
    outer = AngleFactor(Op1(OP_COS, U()));
    break;
  case OP_COS:
    outer = AngleFactor(Op1(OP_CHS, Op1(OP_SIN, U())));
    break;
  case OP_TAN:
    outer = AngleFactor(Plus(Number(1), Square(Op1(OP_TAN, U()))));
    break;
  case OP_COT:
    outer = AngleFactor(Op1(OP_CHS, Plus(Number(1), Square(Op1(OP_COT, U())))));
    break;
  case OP_SEC:
    outer = AngleFactor(Times(Op1(OP_SEC, U()), Op1(OP_TAN, U())));
    break;
  case OP_CSC:
    outer = AngleFactor(Op1(OP_CHS, Times(Op1(OP_CSC, U()), Op1(OP_COT, U()))));
    break;
  case OP_ASIN:
    outer = InverseAngleFactor(Over(Number(1), Op1(OP_SQRT, Minus(Number(1), Square(U())))));
    break;
  case OP_ACOS:
    outer = InverseAngleFactor(Over(Number(-1), Op1(OP_SQRT, Minus(Number(1), Square(U())))));
    break;
  case OP_ATAN:
    outer = InverseAngleFactor(Over(Number(1), Plus(Number(1), Square(U()))));
    break;
  case OP_EXP:
    outer = Op1(OP_EXP, U());
    break;
  case OP_LN:
    outer = Over(Number(1), U());
    break;
  case OP_LOG10:
    outer = Over(Number(1), Times(U(), Op1(OP_LN, Number(10))));
    break;
  case OP_SINH:
    outer = Op1(OP_COSH, U());
    break;
  case OP_COSH:
    outer = Op1(OP_SINH, U());
    break;
  case OP_TANH:
    outer = Over(Number(1), Square(Op1(OP_COSH, U())));
    break;
  case OP_ASINH:
    outer = Over(Number(1), Op1(OP_SQRT, Plus(Square(U()), Number(1))));
    break;
  case OP_ACOSH:
    outer = Over(Number(1), Op1(OP_SQRT, Minus(Square(U()), Number(1))));
    break;
  case OP_ATANH:
    outer = Over(Number(1), Minus(Number(1), Square(U())));
    break;
  case OP_ABS:
    // The sign of u written as a quotient: u = -3 gives -3 / 3 = -1. At u = 0 it is 0 / 0, where
    // ABS has no derivative.
    outer = Over(U(), Op1(OP_ABS, U()));
    break;
  default:
    FreeCells(du);
    return Fail(OperatorText(f->op));
  }
  return Times(outer, du);
}

// A list or a matrix value: the derivative of each element, in its place.
Cell* Deriver::ElementWise(const Cell* f) {
  if (f->kind == CellKind::Matrix) {
    int n = f->rows * f->columns;
    Cell* m = TakeMatrixOrFail(f->rows, f->columns);
    if (!m)
      return nullptr;
    for (int i = 0; i < n; ++i) {
      m->matrix[i] = D(f->matrix[i]);
      if (!m->matrix[i]) {
        FreeCells(m);
        return nullptr;
      }
    }
    return m;
  }
  Cell* elements = nullptr;
  Cell** tail = &elements;
  int count = 0;
  for (const Cell* e = f->elements; e; e = e->next, ++count) {
    Cell* d = D(e);
    if (!d) {
      FreeCells(elements);
      return nullptr;
    }
    tail = AppendChain(tail, d);
  }
  return NewListCell(elements, count);
}

Cell* Deriver::D(const Cell* f) {
  // A pending error also stops the work, in which case missing stays empty; callers have to tell
  // the two failures apart.
  if (!missing.empty() || !ErrorText.empty())
    return nullptr;
  if (!f)
    return Fail("an empty formula");
  // This test must precede the switch: it gives 0 even for operators without a rule, as long as
  // their operands are constant. A list or matrix that is constant as a whole gives the single
  // number 0.
  if (FreeOf(f, variable))  // a sub-formula without the variable, whatever its operator
    return Number(0);
  switch (f->kind) {
  case CellKind::Name:
    // Past the test above, a name without arguments can only be the variable itself.
    if (!f->args)
      return Number(1);
    return Fail(UserVariableName(f) + "(...)");
  case CellKind::Operator:
    break;
  case CellKind::List:
  case CellKind::Matrix:
    return ElementWise(f);
  default:
    return Fail("a list or matrix");
  }
  const Cell* a = f->operands;
  // Operands are chained by next; b stays null for a one-operand operator, which the default case
  // uses to choose Function.
  const Cell* b = a ? a->next : nullptr;
  switch (f->op) {
  case OP_PLUS:
  case OP_MINUS: {
    Cell* da = nullptr;
    Cell* db = nullptr;
    if (!DerivePair(a, b, da, db))
      return nullptr;
    return Op2(f->op, da, db);
  }
  case OP_CHS: {
    Cell* da = D(a);
    return da ? Op1(OP_CHS, da) : nullptr;
  }
  case OP_TIMES: {
    Cell* da = nullptr;
    Cell* db = nullptr;
    if (!DerivePair(a, b, da, db))
      return nullptr;
    return Plus(Times(da, Copy(b)), Times(Copy(a), db));
  }
  case OP_DIVIDE: {
    Cell* da = nullptr;
    Cell* db = nullptr;
    if (!DerivePair(a, b, da, db))
      return nullptr;
    return Over(Minus(Times(da, Copy(b)), Times(Copy(a), db)), Square(Copy(b)));
  }
  case OP_POWER:
    return Power(a, b);
  case OP_SQUARE: {
    Cell* da = D(a);
    return da ? Times(Times(Number(2), Copy(a)), da) : nullptr;
  }
  case OP_ROOT: {  // ROOT(u, n) = u^(1/n)
    // Only a constant root index has a rule here.
    if (!FreeOf(b, variable))
      return Fail("ROOT");
    Cell* da = D(a);
    if (!da)
      return nullptr;
    Cell* whole = Op2(OP_ROOT, Copy(a), Copy(b));
    // u^(1/n) / (n * u) * u': ROOT(x, 3) at x = 8 gives 2 / (3 * 8) = 1/12.
    return Times(Over(whole, Times(Copy(b), Copy(a))), da);
  }
  case OP_ATAN2: {  // ATAN2(x, y): the angle of the point (x, y), in radians
    Cell* dx = nullptr;
    Cell* dy = nullptr;
    if (!DerivePair(a, b, dx, dy))
      return nullptr;
    // (x * y' - y * x') / (x^2 + y^2), with a as x and b as y. No angle factor is applied, unlike
    // ATAN.
    Cell* top = Minus(Times(Copy(a), dy), Times(Copy(b), dx));
    return Over(top, Plus(Square(Copy(a)), Square(Copy(b))));
  }
  default:
    if (a && !b)
      return Function(f);
    return Fail(OperatorText(f->op));
  }
}

// A fresh Deriver for each call keeps an earlier failure from blocking this one; missing is
// overwritten, and ends empty on success.
Cell* DeriveFormula(const Cell* formula, std::string_view variable, std::string& missing) {
  Deriver d;
  d.variable = variable;
  Cell* result = d.D(formula);
  missing = d.missing;
  if (!missing.empty())
    FreeCells(result);
  return result;
}

// For x^3 and k = 2 the rounds give 3 * x^2, then 6 * x. With k = 0 the result is a plain copy,
// not evaluated, and missing is left as it was.
Cell* DeriveTimes(bool final, const Cell* formula, std::string_view variable, int k,
                  std::string& missing) {
  Cell* current = CopyCell(formula);
  for (int i = 0; i < k && current && ErrorText.empty(); ++i) {
    Cell* raw = DeriveFormula(current, variable, missing);
    FreeCells(current);
    if (!raw)
      return nullptr;
    // Evaluation yields a separate tree, so raw is freed here as well.
    current = EvaluateCopy(raw, final);
    FreeCells(raw);
  }
  // An error raised by the last evaluation ends the loop without a return, so its result is
  // dropped here.
  if (!ErrorText.empty())
    FreeCells(current);
  return current;
}
