#include "interp/ListString.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/ValueLine.h"
#include "interp/CompiledSum.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/PlainNumber.h"
#include "interp/RunState.h"
#include "interp/SettledValues.h"
#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/Compare.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

void InitListStringModule() {}

// ---------------------------------------------------------------- small helpers

static std::string OpName(int op) { return OperatorTable[op].name; }
static bool IsRealCell(const Cell* c) { return CellIsConstant(c) && IsRealKind(c->value.kind); }
// A value the list functions cannot look into: a name, a parameter, a formula.
static bool IsFormula(const Cell* c) {
  return c && !CellIsConstant(c) && !CellIsList(c) && !CellIsMatrix(c);
}

static Cell* StringCell(std::string_view text) {
  Cell* c = NewCell(CellKind::Constant);
  c->value = NewStringValue(text);
  return c;
}
static Cell* RealCell(double x) { return NewValueCell(RealValue(x)); }

static int PositionsOf(const Cell* e) { return CellIsList(e) && e->count > 0 ? e->count : 1; }

int ListCount(const Cell* elements) {
  long n = 0;
  for (const Cell* e = elements; e; e = e->next)
    n += PositionsOf(e);
  return n > MaxListCount ? MaxListCount + 1 : static_cast<int>(n);
}

// Sets a new list's count from its elements; a list too long for its count
// is refused and freed.
static void FinishList(Cell*& list) {
  int n = ListCount(list->elements);
  if (n > MaxListCount) {
    SetError(ListTooLongMessage);
    FreeCells(list);
    return;
  }
  list->count = static_cast<int16_t>(n);
}

// The function's own formula over an operand it cannot compute on: op(x).
static Cell* KeepAsFormula(int op, const Cell* x) { return NewOpCell(op, CopyCell(x), nullptr); }

// op applied to a and b (b null for a one-operand operator), both taken
// over; the evaluator's rules decide (numbers, formulas, lists element by
// element, matrices). Plain numbers added or multiplied skip the evaluator:
// that is the inner step of every long sum.
static Cell* Combine(bool final, int op, Cell* a, Cell* b) {
  if (!a) {  // the first operand failed: the error is pending
    FreeCells(b);
    return nullptr;
  }
  bool plain = CellIsConstant(a) && CellIsConstant(b) && IsFloatKind(a->value.kind) &&
               IsFloatKind(b->value.kind) && (op == OP_PLUS || op == OP_TIMES);
  if (plain) {
    a->value = op == OP_PLUS ? AddValues(a->value, b->value) : MultiplyValues(a->value, b->value);
    FreeCells(b);
    return a;
  }
  Cell* temp = NewOpCell(op, a, b);
  Cell* result = EvaluateCopy(temp, final);
  FreeCells(temp);
  return result;
}

// An evaluated operand in share mode, released by ~SharedOperand.
struct SharedOperand {
  bool owned = true;     // the evaluation handed the cell over
  Cell* cell = nullptr;  // read as one cell: it may still be linked in code
  SharedOperand(bool final, Cell* code) { owned = EvaluateShared(code, cell, final); }
  ~SharedOperand() {
    if (owned)
      FreeCells(cell);
  }
  // A shared cell is copied before `later` is evaluated where that could
  // change the variable it is shared with (F(x) assigning it).
  void KeepAcross(const Cell* later) {
    if (!owned && cell && MayChangeValues(later)) {
      cell = CopyCell(cell);
      owned = true;
    }
  }
  SharedOperand(const SharedOperand&) = delete;
  SharedOperand& operator=(const SharedOperand&) = delete;
};

// ---------------------------------------------------------------- lists in the code

void EvaluateList(bool final, Cell* list, Cell*& result) {
  result = NewListCell(nullptr, 0);
  Cell** tail = &result->elements;
  for (Cell* e = list->elements; e && ErrorText.empty(); e = e->next) {
    Cell* value = EvaluateCopy(e, final);
    // An element that gives no value (a procedure without RETURN) keeps its place.
    *tail = value ? value : NewUndefinedCell();
    while (*tail)
      tail = &(*tail)->next;
  }
  if (!ErrorText.empty()) {
    FreeCells(result);
    return;
  }
  FinishList(result);
}

// ---------------------------------------------------------------- ranges of a bound index

// The Real6 of a real constant, or false.
static bool RealOf(const Cell* c, Real6& x) {
  if (!IsRealCell(c))
    return false;
  x = c->value.re;
  return true;
}

RangeKind ReadBoundRange(Cell* startCode, int op, BoundRange& range) {
  Cell* endCode = startCode ? startCode->next : nullptr;
  Cell* stepCode = endCode ? endCode->next : nullptr;
  if (!stepCode) {
    SetError("BUG -- " + OpName(op) + " without its range");
    return RangeKind::Failed;
  }
  Cell* start = EvaluateCopy(startCode, true);
  Cell* end = EvaluateCopy(endCode, true);
  Cell* step = EvaluateCopy(stepCode, true);
  Real6 a, b, s;
  RangeKind kind = RangeKind::Numbers;
  if (!ErrorText.empty())
    kind = RangeKind::Failed;
  else if (IsFormula(start) || IsFormula(end) || IsFormula(step))
    kind = RangeKind::Formula;
  else if (!RealOf(start, a) || !RealOf(end, b) || !RealOf(step, s))
    SetError("The range of " + OpName(op) + " must be real numbers");
  else if (IsZeroReal(s))
    SetError("The step of " + OpName(op) + " must not be 0");
  if (kind == RangeKind::Formula) {
    // Kept for the formula: evaluating them again there doubled the work at
    // each level of LIST(1, k, 1, LIST(1, k, 1, ... y)).
    Cell** tail = &range.bounds;
    for (Cell* bound : {start, end, step}) {
      *tail = bound;
      while (*tail)
        tail = &(*tail)->next;
    }
    return kind;
  }
  FreeCells(start);
  FreeCells(end);
  FreeCells(step);
  if (kind != RangeKind::Numbers || !ErrorText.empty())
    return ErrorText.empty() ? kind : RangeKind::Failed;
  // A small allowance keeps 0 to 1 step 0.1 at eleven values despite rounding.
  long double steps = std::floor((ToDouble(b) - (long double)ToDouble(a)) / ToDouble(s) + 1e-9L);
  if (steps + 1 > MaxRangeSteps) {
    SetError("The range of " + OpName(op) + " has too many steps");
    return RangeKind::Failed;
  }
  range.start = a;
  range.step = s;
  range.count = steps < 0 ? 0 : static_cast<int32_t>(steps) + 1;
  return RangeKind::Numbers;
}

Real6 RangeValue(const BoundRange& range, int32_t k) {
  return ToReal6(ToDouble(range.start) + static_cast<long double>(k) * ToDouble(range.step));
}

// The operation over a range its bounds do not fix yet: kept as a formula of
// the expression and the index as written and the bounds as evaluated, so
// that it is computed once the unknowns have values.
// Takes over `bounds` (ReadBoundRange's evaluated bounds).
static Cell* RangeAsFormula(int op, Cell* operands, Cell* bounds) {
  Cell* formula = NewOpCell(op, CopyCell(operands), CopyCell(operands->next));
  // Short of memory the copies are missing (FD(y) calling FD(LIST(1,k,1,n))
  // runs into the limit here).
  if (!ErrorText.empty() || !formula || !formula->operands || !formula->operands->next) {
    FreeCells(formula);
    FreeCells(bounds);
    return nullptr;
  }
  formula->operands->next->next = bounds;
  return formula;
}

// The index's values as RangeValue gives them. A range of whole numbers
// within 2^39 of 0 takes them on the double (exact there, and so what
// RangeValue's rounding gives), the others through RangeValue.
struct IndexValues {
  bool whole = false;
  double start = 0, step = 0;
};

static IndexValues IndexValuesOf(const BoundRange& range) {
  constexpr long double Exact = 549755813888.0L;  // 2^39
  IndexValues v;
  v.start = ToDouble(range.start);
  v.step = ToDouble(range.step);
  long double last = v.start + static_cast<long double>(range.count - 1) * v.step;
  v.whole = range.count > 0 && IsWholeReal(range.start) && IsWholeReal(range.step) &&
            std::fabs(v.start) <= Exact && std::fabs(last) <= Exact;
  return v;
}

static double IndexValue(const IndexValues& v, const BoundRange& range, int32_t k) {
  return v.whole ? v.start + k * v.step : ToDouble(RangeValue(range, k));
}

// The compiled form's run (interp/CompiledSum) over the terms from k on:
// `take(x)` for the value x, a Real, of each term it gives, its polls
// counted as the walk counts them; the bound variable is not given the
// index's values. Gives the number of the first term it did not take:
// where that term's value is no Real, `fast` is cleared (the rest is the
// general path's); where a key is waiting, or (with `takesHeap`, a term
// that makes a cell) the plain path is no longer open, the general path
// takes that term, which polls, and may call this again for the next.
// It holds the compiled form on its own frame, which the evaluations of
// the general path never lie above.
template <class Take>
[[gnu::noinline]] static int32_t
TakeCompiledTerms(const Cell* expression, const VariableRecord* index, const BoundRange& range,
                  int32_t k, bool takesHeap, bool& fast, Take take) {
  CompiledTerm term;
  if (!PlainPath.pathOpen()) {
    fast = KeyPressed();  // a key: this term is the general path's, the next tried again
    return k;
  }
  if (!CompileTerm(expression, index, term)) {
    fast = false;
    return k;
  }
  IndexValues values = IndexValuesOf(range);
  int32_t first = k;
  for (; k < range.count; ++k) {
    if (takesHeap ? !PlainPath.pathOpen() : KeyPressed())
      break;
    double x;
    if (!TermValue(term, IndexValue(values, range, k), x)) {
      fast = false;
      break;
    }
    CountPolls(term.steps);
    take(x);
  }
  CountCompiledTerms(k - first);
  return k;
}

// Runs `visit` on a fresh value of `expression` for every value of the
// index named by `index` (a name cell with the internal name) over `range`.
// The index is a variable of its own while this runs and is removed after.
// A term the compiled form gives is a cell of its Real, as the plain
// path makes it (`visit` takes every such term).
template <class Visit>
static void ForEachIndexValue(bool final, Cell* expression, const Cell* index,
                              const BoundRange& range, Visit visit) {
  BoundVariable bound;
  if (!BindVariable(index, bound))
    return;
  bool fast = final;  // EVAL keeps the walk
  for (int32_t k = 0; k < range.count && ErrorText.empty(); ++k) {
    if (fast) {
      k = TakeCompiledTerms(expression, bound.record, range, k, true, fast, [&](double x) {
        Cell* c = NewCell(CellKind::Constant);
        c->value = RealValue(Real6{x});
        visit(c);
      });
      if (k == range.count)
        break;
    }
    SetBoundReal(bound, RangeValue(range, k));
    Cell* term = EvaluateCopy(expression, final);
    if (!ErrorText.empty()) {
      FreeCells(term);
      break;
    }
    if (!visit(term))
      break;
  }
  UnbindVariable(bound);
}

// ---------------------------------------------------------------- Σ and PRODUCT

static int FoldOperator(int op) { return op == OP_PRODUCT ? OP_TIMES : OP_PLUS; }

// A running sum or product. While every term is a Real it is kept in a long
// double, so that a million terms lose no more than one rounding to the
// 40-bit significand (a Real6 running sum of SUM(1/i^2, i, 1, 1000000) is
// wrong in its seventh digit); the first other term moves it into a cell,
// and from there on the evaluator's rules combine the terms.
struct Fold {
  int op = OP_PLUS;        // OP_PLUS or OP_TIMES
  bool plain = true;       // the running value is `number`, not `total`
  long double number = 0;  // the running value of plain terms
  Cell* total = nullptr;   // the running value once a term was not plain (owned)
};

static Fold StartFold(int op) {
  Fold f;
  f.op = FoldOperator(op);
  f.number = f.op == OP_TIMES ? 1 : 0;
  return f;
}

// The running value as a cell; UNDEFINED beyond the 1E37 range of a number.
static Cell* PlainTotal(long double x) {
  if (std::fabs(x) > ToDouble(Real6Limit))
    return NewUndefinedCell();
  return NewValueCell(RealValue(ToReal6(x)));
}

// Takes the term over.
static void FoldTerm(bool final, Fold& f, Cell* term) {
  if (!term)
    term = NewUndefinedCell();  // a term without value
  if (f.plain && CellIsConstant(term) && term->value.kind == ValueKind::Real) {
    long double x = ToDouble(term->value.re);
    f.number = f.op == OP_TIMES ? f.number * x : f.number + x;
    FreeCells(term);
    return;
  }
  if (f.plain)
    f.total = PlainTotal(f.number);
  f.plain = false;
  f.total = Combine(final, f.op, f.total, term);
}

// ForEachIndexValue's loop for Σ and PRODUCT. A term the compiled form
// gives (TakeCompiledTerms) joins the running value as a Real. Any other
// term of plain numbers in compact form is worked out on the numbers by
// the engine, with the steps its evaluation would count, and a Real joins
// the running value without a cell; any other term is evaluated as ever.
static void FoldOverIndex(bool final, Cell* expression, const Cell* index, const BoundRange& range,
                          Fold& f) {
  BoundVariable bound;
  if (!BindVariable(index, bound))
    return;
  PlainForm* form = nullptr;
  bool formMade = false;
  PlainRun run;
  bool times = f.op == OP_TIMES;
  bool fast = final;  // EVAL keeps the walk
  for (int32_t k = 0; k < range.count && ErrorText.empty(); ++k) {
    if (fast && f.plain) {
      k = TakeCompiledTerms(expression, bound.record, range, k, false, fast,
                            [&](double x) { f.number = times ? f.number * x : f.number + x; });
      if (k == range.count)
        break;
    }
    SetBoundReal(bound, RangeValue(range, k));
    if (!formMade && final) {
      form = PlainPath.newForm(expression);
      formMade = true;
    }
    PlainNumber n;
    long steps = 0;
    if (form && PlainPath.formValue(form, run, n, steps)) {
      CountPolls(steps);
      if (n.kind == ValueKind::Complex && IsZeroReal(n.im))
        n.kind = ValueKind::Real;  // as the copy of a term is
      if (f.plain && n.kind == ValueKind::Real) {
        long double x = ToDouble(n.re);
        f.number = times ? f.number * x : f.number + x;
        continue;
      }
      Value v;
      v.kind = n.kind;
      v.re = n.re;
      v.im = n.im;
      run.open = false;  // a cell is made
      FoldTerm(final, f, NewValueCell(v));
      continue;
    }
    run.open = false;
    Cell* term = EvaluateCopy(expression, final);
    if (!ErrorText.empty()) {
      FreeCells(term);
      break;
    }
    FoldTerm(final, f, term);
  }
  PlainPath.freeForm(form);
  UnbindVariable(bound);
}

// The result of the fold; null after an error.
static Cell* EndFold(Fold& f) {
  Cell* result = f.plain ? PlainTotal(f.number) : f.total;
  f.total = nullptr;
  if (!ErrorText.empty())
    FreeCells(result);
  return result;
}

// Σ(expression, index, start, end, step) and PRODUCT(...).
static void FoldOverRange(bool final, int op, Cell* operands, Cell*& result) {
  BoundRange range;
  RangeKind kind = ReadBoundRange(operands->next->next, op, range);
  if (kind == RangeKind::Formula)
    result = RangeAsFormula(op, operands, range.bounds);
  if (kind != RangeKind::Numbers)
    return;
  Fold f = StartFold(op);
  FoldOverIndex(final, operands, operands->next, range, f);
  result = EndFold(f);
}

// Σ(list) and PRODUCT(list): the elements combined in order.
static void FoldList(bool final, int op, const Cell* x, Cell*& result) {
  if (IsFormula(x)) {
    result = KeepAsFormula(op, x);
    return;
  }
  if (!CellIsList(x)) {
    result = CopyCell(x);
    return;
  }
  Fold f = StartFold(op);
  for (const Cell* e = x->elements; e && ErrorText.empty(); e = e->next)
    FoldTerm(final, f, CopyCell(e));
  result = EndFold(f);
}

// ---------------------------------------------------------------- statistics

static void LengthOf(const Cell* x, Cell*& result) {
  if (IsFormula(x)) {
    result = KeepAsFormula(OP_LENGTH, x);
  } else if (CellIsList(x)) {
    result = RealCell(ChainLength(x->elements));
  } else if (CellIsString(x)) {
    result = RealCell(StringText(x->value).size());
  } else if (CellIsKind(x, CellKind::Matrix)) {
    result = RealCell(static_cast<double>(x->rows) * x->columns);
  } else {
    result = RealCell(1);
  }
}

// The sum of copies of the elements.
static Cell* SumOfElements(bool final, const Cell* x) {
  Fold f = StartFold(OP_SIGMA);
  for (const Cell* e = x->elements; e && ErrorText.empty(); e = e->next)
    FoldTerm(final, f, CopyCell(e));
  return EndFold(f);
}

static Cell* MeanOf(bool final, const Cell* x, int n) {
  return Combine(final, OP_DIVIDE, SumOfElements(final, x), RealCell(n));
}

static void AverageOf(bool final, const Cell* x, Cell*& result) {
  int n = CellIsList(x) ? ChainLength(x->elements) : 0;
  if (IsFormula(x))
    result = KeepAsFormula(OP_AVERAGE, x);
  else if (!CellIsList(x))
    result = CopyCell(x);
  else if (n == 0)
    result = NewUndefinedCell();
  else
    result = MeanOf(final, x, n);
}

// √(Σ (e - mean)² / (n - 1)).
static void StandardDeviationOf(bool final, const Cell* x, Cell*& result) {
  int n = CellIsList(x) ? ChainLength(x->elements) : 0;
  if (IsFormula(x)) {
    result = KeepAsFormula(OP_STANDEV, x);
    return;
  }
  if (n < 2) {
    result = NewUndefinedCell();
    return;
  }
  Cell* mean = MeanOf(final, x, n);
  Cell* squares = NewValueCell(ZeroValue);
  for (const Cell* e = x->elements; e && ErrorText.empty(); e = e->next) {
    Cell* deviation = Combine(final, OP_MINUS, CopyCell(e), CopyCell(mean));
    squares = Combine(final, OP_PLUS, squares, Combine(final, OP_SQUARE, deviation, nullptr));
  }
  FreeCells(mean);
  Cell* variance = Combine(final, OP_DIVIDE, squares, RealCell(n - 1));
  result = Combine(final, OP_SQRT, variance, nullptr);
  if (!ErrorText.empty())
    FreeCells(result);
}

// The search of MAX and MIN over the leaves of a list.
struct ExtremeSearch {
  int op = OP_MAX;
  const Cell* best = nullptr;  // the leaf found so far, read-only
  bool unordered = false;      // numbers without an order (complex) were met
};

// False when a leaf is not a constant, so that the caller keeps the formula.
static bool SearchExtreme(const Cell* x, ExtremeSearch& s) {
  if (CellIsList(x)) {
    for (const Cell* e = x->elements; e && ErrorText.empty(); e = e->next)
      if (!SearchExtreme(e, s))
        return false;
    return true;
  }
  if (!CellIsConstant(x))
    return false;
  if (!s.best) {
    s.best = x;
    return true;
  }
  Value better = CompareValues(x->value, s.best->value, s.op == OP_MAX ? OP_GT : OP_LT);
  if (better.kind != ValueKind::Boolean)
    s.unordered = true;
  else if (!IsZeroReal(better.re))
    s.best = x;
  return true;
}

static void ExtremeOf(int op, const Cell* x, Cell*& result) {
  if (CellIsMatrix(x)) {
    SetError(OpName(op) + " needs a list");
    return;
  }
  ExtremeSearch s;
  s.op = op;
  if (!SearchExtreme(x, s)) {
    result = KeepAsFormula(op, x);
    return;
  }
  if (!ErrorText.empty())
    return;
  result = s.best && !s.unordered ? CopyCell(s.best) : NewUndefinedCell();
}

// Sums of the least-squares line over the points (x, y).
struct LineSums {
  long n = 0;
  long double sx = 0, sy = 0, sxx = 0, sxy = 0;
};

// The x of point i (from 1): the element of `xs`, or i itself without xs.
static bool PointsOf(const Cell* xs, const Cell* ys, LineSums& sums, long double mx, long double my,
                     bool centred) {
  const Cell* f = xs ? xs->elements : nullptr;
  long i = 1;
  for (const Cell* e = ys->elements; e; e = e->next, ++i) {
    if (!IsRealCell(e) || (xs && !IsRealCell(f))) {
      SetError("REGR needs lists of real numbers");
      return false;
    }
    long double x = xs ? ToDouble(f->value.re) : i;
    long double y = ToDouble(e->value.re);
    if (xs)
      f = f->next;
    if (!centred) {
      ++sums.n;
      sums.sx += x;
      sums.sy += y;
      continue;
    }
    sums.sxx += (x - mx) * (x - mx);
    sums.sxy += (x - mx) * (y - my);
  }
  return true;
}

// REGR(y) and REGR(x, y): y = a + b*x as the list (a, b).
static void RegressionOf(const Cell* first, const Cell* second, Cell*& result) {
  const Cell* xs = second ? first : nullptr;
  const Cell* ys = second ? second : first;
  if (!CellIsList(ys) || (second && !CellIsList(xs))) {
    SetError("REGR needs one or two lists of real numbers");
    return;
  }
  if (xs && ChainLength(xs->elements) != ChainLength(ys->elements)) {
    SetError("REGR needs two lists of the same length");
    return;
  }
  LineSums sums;
  if (!PointsOf(xs, ys, sums, 0, 0, false))
    return;
  long double mx = sums.n ? sums.sx / sums.n : 0, my = sums.n ? sums.sy / sums.n : 0;
  PointsOf(xs, ys, sums, mx, my, true);
  if (sums.n < 2 || sums.sxx == 0) {
    result = NewUndefinedCell();
    return;
  }
  long double b = sums.sxy / sums.sxx;
  Cell* a = RealCell(static_cast<double>(my - b * mx));
  a->next = RealCell(static_cast<double>(b));
  result = NewListCell(a, 2);
}

// ---------------------------------------------------------------- LIST

static void ListOverRange(bool final, Cell* operands, Cell*& result) {
  BoundRange range;
  RangeKind kind = ReadBoundRange(operands->next->next, OP_LIST, range);
  if (kind == RangeKind::Formula)
    result = RangeAsFormula(OP_LIST, operands, range.bounds);
  if (kind != RangeKind::Numbers)
    return;
  if (range.count > MaxListCount) {
    SetError("A list cannot hold more than 32767 elements");
    return;
  }
  Cell* list = NewListCell(nullptr, 0);
  Cell** tail = &list->elements;
  ForEachIndexValue(final, operands, operands->next, range, [&](Cell* term) {
    *tail = term ? term : NewUndefinedCell();
    while (*tail)
      tail = &(*tail)->next;
    return true;
  });
  if (!ErrorText.empty()) {
    FreeCells(list);
    return;
  }
  FinishList(list);
  result = list;
}

// ---------------------------------------------------------------- the list functions

// The functions of one evaluated operand (two for REGR).
static void OneOperandFunction(bool final, int op, Cell* operands, Cell*& result) {
  SharedOperand x(final, operands);
  if (!ErrorText.empty())
    return;
  if (!x.cell) {
    result = NewUndefinedCell();
    return;
  }
  // A matrix is no list here (as for MAX and MIN), rather than a value handed back unchanged.
  if (CellIsMatrix(x.cell) &&
      (op == OP_SIGMA || op == OP_PRODUCT || op == OP_AVERAGE || op == OP_STANDEV)) {
    SetError(OpName(op) + " needs a list");
    return;
  }
  switch (op) {
  case OP_SIGMA:
  case OP_PRODUCT:
    FoldList(final, op, x.cell, result);
    return;
  case OP_LENGTH:
    LengthOf(x.cell, result);
    return;
  case OP_AVERAGE:
    AverageOf(final, x.cell, result);
    return;
  case OP_STANDEV:
    StandardDeviationOf(final, x.cell, result);
    return;
  case OP_MAX:
  case OP_MIN:
    ExtremeOf(op, x.cell, result);
    return;
  default:
    break;
  }
  if (!operands->next) {
    RegressionOf(x.cell, nullptr, result);
    return;
  }
  x.KeepAcross(operands->next);
  SharedOperand y(final, operands->next);
  if (ErrorText.empty())
    RegressionOf(x.cell, y.cell, result);
}

void ListFunction(Cell* node, Cell*& result, bool final) {
  result = nullptr;
  int op = NodeOp(node);
  Cell* operands = node->operands;
  int n = ChainLength(operands);
  bool overRange = (op == OP_SIGMA || op == OP_PRODUCT || op == OP_LIST) && n > 1;
  if (n == 0 || (overRange && n != 5)) {
    SetError("BUG -- wrong operands for " + OpName(op));
    return;
  }
  if (op == OP_LIST)
    ListOverRange(final, operands, result);
  else if (overRange)
    FoldOverRange(final, op, operands, result);
  else
    OneOperandFunction(final, op, operands, result);
}

// ---------------------------------------------------------------- indexes

constexpr int MaxIndexPairs = 8;  // x[i, j, ...]: positions inside the brackets

struct IndexPair {
  Cell* low = nullptr;   // evaluated lower bound (owned)
  Cell* high = nullptr;  // evaluated upper bound (owned); null for a single index
  int from = 0, to = 0;  // the bounds as whole numbers, once read
};

struct IndexList {
  IndexPair pairs[MaxIndexPairs];
  int count = 0;
  IndexList() = default;
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;
  ~IndexList() {
    for (IndexPair& p : pairs) {
      FreeCells(p.low);
      FreeCells(p.high);
    }
  }
};

static bool IsSameAsLow(const Cell* c) {
  return CellIsKind(c, CellKind::Name) && std::string_view(c->name) == "%%";
}

// Evaluates the bound pairs that follow the indexed expression.
static void EvaluateBounds(bool final, Cell* bounds, IndexList& list) {
  for (Cell* b = bounds; b && ErrorText.empty(); b = b->next ? b->next->next : nullptr) {
    if (list.count == MaxIndexPairs) {
      SetError("Too many indexes: at most 8 are allowed");
      return;
    }
    if (!b->next) {
      SetError("BUG -- index without its upper bound");
      return;
    }
    IndexPair& p = list.pairs[list.count++];
    p.low = EvaluateCopy(b, final);
    if (!IsSameAsLow(b->next))
      p.high = EvaluateCopy(b->next, final);
  }
}

static bool AnyFormula(const IndexList& list) {
  for (int i = 0; i < list.count; ++i)
    if (IsFormula(list.pairs[i].low) || IsFormula(list.pairs[i].high))
      return true;
  return false;
}

// A bound as a whole number; a tiny rounding error is forgiven (0.1*30 is 3).
bool WholeIndexOf(Real6 value, int& n) {
  double x = ToDouble(value);
  if (x >= -1e9 && x <= 1e9 && static_cast<double>(static_cast<int>(x)) == x) {
    n = static_cast<int>(x);  // whole already: what the rounding below gives
    return true;
  }
  double r = std::round(x);
  if (!(std::fabs(x - r) <= 1e-9 * std::fmax(1.0, std::fabs(x))) || !(std::fabs(r) <= 1e9))
    return false;
  n = static_cast<int>(r);
  return true;
}

static bool WholeIndex(const Cell* c, int& n) {
  if (!IsRealCell(c) || !WholeIndexOf(c->value.re, n)) {
    SetError("An index must be a whole number");
    return false;
  }
  return true;
}

static bool ReadWholeBounds(IndexList& list) {
  for (int i = 0; i < list.count; ++i) {
    IndexPair& p = list.pairs[i];
    if (!WholeIndex(p.low, p.from))
      return false;
    p.to = p.from;
    if (p.high && !WholeIndex(p.high, p.to))
      return false;
  }
  return true;
}

static std::string OutOfRange(int index, int length, const char* what) {
  if (length == 0)
    return "Index " + std::to_string(index) + " is out of range: the " + what + " is empty";
  return "Index " + std::to_string(index) + " is out of range 1 to " + std::to_string(length);
}

// Checks a pair against a length: a single index 1..n, a range i..j with
// 1 <= i <= j + 1 and j <= n (i = j + 1 selects nothing).
static bool InRange(const IndexPair& p, bool single, int n, const char* what) {
  if (single) {
    if (p.from >= 1 && p.from <= n)
      return true;
    SetError(OutOfRange(p.from, n, what));
    return false;
  }
  if (p.from < 1 || p.from > n + 1) {
    SetError(OutOfRange(p.from, n, what));
    return false;
  }
  if (p.to > n || p.to < p.from - 1) {
    SetError(OutOfRange(p.to, n, what));
    return false;
  }
  return true;
}

// The number of elements InRange needs of a chain for the pair: the whole
// length where the pair could be refused, else it walks only as far as the
// pair reaches, since a longer chain passes the same checks.
static int LengthFor(const IndexPair& p, const Cell* chain) {
  if (p.from < 1 || p.to < p.from - 1)
    return ChainLength(chain);
  int reach = std::max(p.from, p.to), n = 0;
  for (const Cell* e = chain; e && n < reach; e = e->next)
    ++n;
  return n;
}

// The cells of one variable's list by number, so that v[i] and v[i] = x on
// a long list reach element i at once instead of walking to it. Trusted
// while the record's value is the list indexed and the record's Indexed
// note holds (the store clears it whenever the value changes); an element
// assigned through it is put in its place and the note made again.
struct ElementIndex {
  const VariableRecord* record = nullptr;
  const Cell* list = nullptr;
  std::vector<Cell*> cells;
};
ElementIndex Indexed;
constexpr int IndexedCount = 64;  // shorter lists are walked

// The index of the record's list, made when it has none; null for a short list.
static ElementIndex* MakeIndexOf(VariableRecord* record);
static inline ElementIndex* IndexOf(VariableRecord* record) {
  if (Indexed.record == record && Indexed.list == record->value &&
      ValueHasNote(record, ValueNote::Indexed))
    return &Indexed;
  return MakeIndexOf(record);
}

[[gnu::noinline]] static ElementIndex* MakeIndexOf(VariableRecord* record) {
  const Cell* list = record->value;
  if (record->kind != VariableRecordKind || !CellIsList(list) || list->next ||
      list->count < IndexedCount)
    return nullptr;
  Indexed.record = record;
  Indexed.list = list;
  Indexed.cells.clear();
  for (Cell* e = list->elements; e; e = e->next)
    Indexed.cells.push_back(e);
  NoteValue(record, ValueNote::Indexed);
  return &Indexed;
}

// Element i of the list a bare name gave, through its variable's index; null
// where there is none or i is out of range (the walk decides then).
static const Cell* IndexedElement(const Cell* name, const Cell* list, int i) {
  VariableRecord* record =
      name->kind == CellKind::Name && !name->args ? BoundRecord(name) : nullptr;
  if (!record || record->value != list)
    return nullptr;
  ElementIndex* index = IndexOf(record);
  if (!index || i < 1 || i > static_cast<int>(index->cells.size()))
    return nullptr;
  return index->cells[i - 1];
}

static Cell* NthElement(const Cell* list, int i) {
  Cell* e = list->elements;
  while (e && --i > 0)
    e = e->next;
  return e;
}

Cell* ListElementOf(VariableRecord* record, int i) {
  const Cell* list = record->value;
  if (!CellIsList(list) || i < 1)
    return nullptr;
  if (ElementIndex* index = IndexOf(record))
    return i <= static_cast<int>(index->cells.size()) ? index->cells[i - 1] : nullptr;
  return NthElement(list, i);
}

static void Select(const Cell* x, const IndexList& list, int k, Cell*& result);

static void SelectFromList(const Cell* x, const IndexList& list, int k, Cell*& result) {
  const IndexPair& p = list.pairs[k];
  if (!InRange(p, !p.high, LengthFor(p, x->elements), "list"))
    return;
  if (!p.high) {
    Select(NthElement(x, p.from), list, k + 1, result);
    return;
  }
  Cell* sub = NewListCell(nullptr, 0);
  Cell** tail = &sub->elements;
  const Cell* e = NthElement(x, p.from);
  for (int i = p.from; i <= p.to && e && ErrorText.empty(); ++i, e = e->next) {
    Select(e, list, k + 1, *tail);
    while (*tail)
      tail = &(*tail)->next;
  }
  if (!ErrorText.empty()) {
    FreeCells(sub);
    return;
  }
  FinishList(sub);
  result = sub;
}

static void SelectFromString(const Cell* x, const IndexList& list, int k, Cell*& result) {
  const IndexPair& p = list.pairs[k];
  std::string text = StringText(x->value);
  int n = static_cast<int>(text.size());
  if (!InRange(p, !p.high, n, "string"))
    return;
  Cell* piece = StringCell(text.substr(p.from - 1, p.to - p.from + 1));
  Select(piece, list, k + 1, result);
  FreeCells(piece);
}

// The matrix bounds of pairs k and k + 1 (the second may be absent).
static MatrixBounds MatrixBoundsOf(const IndexList& list, int k) {
  MatrixBounds b;
  const IndexPair& row = list.pairs[k];
  b.rowFrom = row.from;
  b.rowTo = row.to;
  b.rowRange = row.high != nullptr;
  b.hasColumn = k + 1 < list.count;
  if (b.hasColumn) {
    const IndexPair& column = list.pairs[k + 1];
    b.columnFrom = column.from;
    b.columnTo = column.to;
    b.columnRange = column.high != nullptr;
  }
  return b;
}

// m[i, j], m[i] and their ranges: the matrix module selects.
static void SelectFromMatrix(const Cell* x, const IndexList& list, int k, Cell*& result) {
  MatrixBounds b = MatrixBoundsOf(list, k);
  Cell* part = nullptr;
  Services.selectFromMatrix(x, b, part);
  int next = k + (b.hasColumn ? 2 : 1);
  if (!part || next == list.count) {
    result = part;
    return;
  }
  Select(part, list, next, result);
  FreeCells(part);
}

// Applies index pairs k, k+1, ... to x; result is a new chain.
static void Select(const Cell* x, const IndexList& list, int k, Cell*& result) {
  if (!ErrorText.empty())
    return;
  if (k == list.count) {
    result = x ? CopyCell(x) : NewUndefinedCell();
    return;
  }
  if (CellIsList(x)) {
    SelectFromList(x, list, k, result);
  } else if (CellIsString(x)) {
    SelectFromString(x, list, k, result);
  } else if (CellIsKind(x, CellKind::Matrix)) {
    SelectFromMatrix(x, list, k, result);
  } else {
    // A single value is a list of one element.
    const IndexPair& p = list.pairs[k];
    if (InRange(p, !p.high, 1, "list")) {
      if (p.high) {
        Cell* one = NewListCell(CopyCell(x), 1);
        SelectFromList(one, list, k, result);
        FreeCells(one);
      } else {
        Select(x, list, k + 1, result);
      }
    }
  }
}

// x[i] over an unknown x or i: the selection with its bounds evaluated. A
// variable keeps its name, so that V[K] is computed once K has a value.
static Cell* IndexAsFormula(const Cell* code, const Cell* x, IndexList& list) {
  bool plainName = CellIsKind(code, CellKind::Name) && !code->args;
  Cell* selection = NewCell(CellKind::Sublist);
  selection->items = CopyCell(plainName ? code : x);
  Cell** tail = &selection->items->next;
  for (int i = 0; i < list.count; ++i) {
    IndexPair& p = list.pairs[i];
    *tail = p.low;
    tail = &(*tail)->next;
    *tail = p.high ? p.high : NewNameCell("%%", nullptr);
    tail = &(*tail)->next;
    p.low = p.high = nullptr;
  }
  return selection;
}

void EvaluateIndex(bool final, Cell* selection, Cell*& result) {
  result = nullptr;
  Cell* code = selection->items;
  if (!code) {
    SetError("BUG -- index without a value");
    return;
  }
  SharedOperand x(final, code);
  x.KeepAcross(code->next);
  IndexList list;
  if (ErrorText.empty())
    EvaluateBounds(final, code->next, list);
  if (!ErrorText.empty())
    return;
  if (CellIsMatrix(x.cell) && !CellIsKind(x.cell, CellKind::Matrix)) {
    SetError("BUG -- matrix literal left unevaluated");
    return;
  }
  if (!x.cell) {
    result = NewUndefinedCell();
    return;
  }
  if (IsFormula(x.cell) || AnyFormula(list)) {
    result = IndexAsFormula(code, x.cell, list);
    return;
  }
  if (!ReadWholeBounds(list))
    return;
  if (list.count == 1 && !list.pairs[0].high && CellIsList(x.cell))
    if (const Cell* e = IndexedElement(code, x.cell, list.pairs[0].from)) {
      result = CopyCell(e);
      return;
    }
  Select(x.cell, list, 0, result);
}

// ---------------------------------------------------------------- indexed assignment

struct AssignPlace {
  Cell** slot = nullptr;  // the link that holds the first element concerned
  Cell* list = nullptr;   // the list that holds it (null for the variable's value itself)
};

// Recounts the lists on the path from the variable's value down, innermost first.
static void Recount(Cell* const* path, int depth) {
  for (int i = depth - 1; i >= 0; --i) {
    int n = ListCount(path[i]->elements);
    path[i]->count = static_cast<int16_t>(n > MaxListCount ? MaxListCount : n);
  }
}

// The link of element i (from 1) of a list.
static Cell** ElementLink(Cell* list, int i) {
  Cell** link = &list->elements;
  while (*link && --i > 0)
    link = &(*link)->next;
  return link;
}

// Positions taken by the first i - 1 elements, counted only as far as the
// panel looks (it shows an element past its tenth at number 10).
constexpr int PanelPositions = 11;
static int PositionsBefore(const Cell* list, int i) {
  int n = 0;
  for (const Cell* e = list->elements; e && --i > 0 && n < PanelPositions; e = e->next)
    n += PositionsOf(e);
  return n;
}

// Replaces elements from..to of `list` by the elements the value gives (a
// range) or by the value itself (one element: v[2] = (7, 8) nests the list).
static void SpliceElements(Cell* list, int from, int to, bool range, Cell* value) {
  Cell* inserted = value;
  if (range && CellIsList(value)) {
    inserted = value->elements;
    value->elements = nullptr;
    FreeCells(value);
  }
  Cell** link = ElementLink(list, from);
  Cell* old = *link;
  Cell* after = old;
  for (int i = from; i <= to && after; ++i)
    after = after->next;
  // Detach the replaced run and free it alone.
  if (old != after) {
    Cell* last = old;
    while (last->next != after)
      last = last->next;
    last->next = nullptr;
    FreeCells(old);
  }
  Cell* lastNew = LastCell(inserted);
  if (lastNew) {
    lastNew->next = after;
    *link = inserted;
  } else {
    *link = after;
  }
}

// Replaces characters from..to of the string in `c` by the string `value`.
static void SpliceText(Cell* c, int from, int to, Cell* value) {
  if (!CellIsString(value)) {
    SetError("Only a string can be stored into a string");
    FreeCells(value);
    return;
  }
  std::string text = StringText(c->value);
  text.replace(from - 1, to - from + 1, StringText(value->value));
  FreeCells(value);
  if (text.size() > MaxTextLength) {
    SetError("The string would be longer than 255 characters");
    return;
  }
  ReleaseValue(c->value);
  c->value = NewStringValue(text);
}

// Whether replacing elements p.from..p.to of `list` by `value` would make
// the variable's whole list `top` longer than a list may be; `change` is
// what the replacement adds to the positions of `list`.
static bool Overfills(const Cell* top, const Cell* list, const IndexPair& p, const Cell* value,
                      long& change) {
  long removed = 0;
  const Cell* e = NthElement(list, p.from);
  for (int i = p.from; i <= p.to && e; ++i, e = e->next)
    removed += PositionsOf(e);
  long added = p.high && CellIsList(value) ? ListCount(value->elements) : PositionsOf(value);
  change = added - removed;
  if (top->count + change <= MaxListCount)
    return false;
  SetError("A list cannot hold more than 32767 elements");
  return true;
}

// A stored value is one cell: of a longer chain the first cell is kept.
static Cell* SingleCell(Cell* chain) {
  if (chain && chain->next)
    FreeCells(chain->next);
  return chain;
}

// m[i, j] = v and its ranges: the matrix module stores; its pairs end the list.
static void StoreIntoMatrixAt(Cell* m, const IndexList& list, int k, Cell* value) {
  MatrixBounds b = MatrixBoundsOf(list, k);
  if (k + (b.hasColumn ? 2 : 1) != list.count) {
    SetError("A matrix is indexed by a row and a column");
    FreeCells(value);
    return;
  }
  Services.storeIntoMatrix(m, b, value);
}

// Walks the indexes down the record's value and stores the value at the
// last one. `position` gets the panel element number of the first element.
static void StoreAt(VariableRecord* record, const IndexList& list, Cell* value, int& position,
                    std::string& indexText) {
  std::string name = StripBoundSuffix(record->name);
  Cell* path[MaxIndexPairs];
  int depth = 0;
  Cell* here = record->value;
  long change = 0;
  bool spliced = false;
  for (int k = 0; k < list.count; ++k) {
    const IndexPair& p = list.pairs[k];
    bool last = k + 1 == list.count;
    if (!indexText.empty())
      indexText += ",";
    indexText += std::to_string(p.from);
    if (CellIsMatrix(here)) {
      StoreIntoMatrixAt(here, list, k, value);
      value = nullptr;
      break;
    }
    if (p.high && !last) {
      SetError("Only the last index of an assignment may be a range");
      break;
    }
    if (CellIsString(here) && last) {
      if (InRange(p, !p.high, static_cast<int>(StringText(here->value).size()), "string"))
        SpliceText(here, p.from, p.to, value);
      else
        FreeCells(value);
      value = nullptr;
      break;
    }
    if (!CellIsList(here)) {
      SetError(name + (k ? "[" + indexText.substr(0, indexText.rfind(',')) + "]" : "") +
               " is not a list or a string");
      break;
    }
    if (!InRange(p, !p.high, LengthFor(p, here->elements), "list"))
      break;
    path[depth++] = here;
    position += PositionsBefore(here, p.from);
    if (last && Overfills(record->value, here, p, value, change))
      break;
    if (last) {
      SpliceElements(here, p.from, p.to, p.high != nullptr, value);
      value = nullptr;
      spliced = true;
    } else {
      here = NthElement(here, p.from);
    }
  }
  FreeCells(value);
  // A list's count is the positions of its elements: one level changes by
  // what the replacement changed (an inner list of none counts one, so a
  // deeper path is counted again).
  if (spliced && depth == 1)
    path[0]->count = static_cast<int16_t>(path[0]->count + change);
  else
    Recount(path, depth);
}

// v[i] = x for one element that is not a list, replaced by one that is not
// either, through the list's index: the positions stay as they were.
// `lastKept`: the list's last cell is still the one it was.
static bool StoreByIndex(VariableRecord* record, const IndexList& list, Cell* value, int& position,
                         std::string& indexText, bool& lastKept) {
  if (list.count != 1 || list.pairs[0].high || !value || CellIsList(value) ||
      !CellIsList(record->value))
    return false;
  ElementIndex* index = IndexOf(record);
  int i = list.pairs[0].from;
  if (!index || i < 1 || i > static_cast<int>(index->cells.size()) ||
      CellIsList(index->cells[i - 1]))
    return false;
  Cell* old = index->cells[i - 1];
  Cell** link = i == 1 ? &record->value->elements : &index->cells[i - 2]->next;
  value->next = old->next;
  *link = value;
  old->next = nullptr;
  FreeCells(old);
  index->cells[i - 1] = value;
  lastKept = i < static_cast<int>(index->cells.size());
  position = PositionsBefore(record->value, i);
  indexText = std::to_string(i);
  return true;
}

void IndexedAssign(Cell* chain, Cell* target, VariableRecord*& record, int& position,
                   std::string& indexText) {
  record = nullptr;
  position = 0;
  indexText.clear();
  chain = SingleCell(chain);
  Cell* nameCell = target ? target->items : nullptr;
  if (!CellIsKind(nameCell, CellKind::Name) || nameCell->args) {
    SetError(FirstValueLine(nameCell, false, 50) + " is not a variable name");
    FreeCells(chain);
    return;
  }
  VariableRecord* found = FindVariable(nameCell->name);
  IndexList list;
  EvaluateBounds(true, nameCell->next, list);
  if (ErrorText.empty() && found && found->kind == FunctionRecordKind)
    SetError(std::string(nameCell->name) + " is the name of one of your functions");
  if (ErrorText.empty() && (!found || !(CellIsList(found->value) || CellIsString(found->value) ||
                                        CellIsMatrix(found->value))))
    SetError(std::string(nameCell->name) + " is not a list or a string");
  if (!ErrorText.empty() || !ReadWholeBounds(list)) {
    FreeCells(chain);
    return;
  }
  // The appender's note of the last element holds while that element does.
  bool appended = ValueHasNote(found, ValueNote::Appended), lastKept = false;
  bool indexed = StoreByIndex(found, list, chain, position, indexText, lastKept);
  if (!indexed)
    StoreAt(found, list, chain, position, indexText);
  DropShownText(found);
  if (indexed) {
    NoteValue(found, ValueNote::Indexed);
    if (appended && lastKept)
      NoteValue(found, ValueNote::Appended);
  }
  if (!ErrorText.empty())
    return;
  // The panel shows ten elements of a list, then "...more..." at number 10.
  int last = CellIsList(found->value) ? found->value->count - 1 : 0;
  position = std::max(0, std::min({position, last, 10}));
  record = found;
}

// As StoreByIndex (a long list) or StoreAt (a short one) leave the record,
// the element's cell kept: its neighbours' links, the list's count and the
// index's cells stay as they were.
void OverwriteListElement(VariableRecord* record, int i, Cell* element, const Value& value) {
  bool appended = ValueHasNote(record, ValueNote::Appended);
  ElementIndex* index = IndexOf(record);
  bool lastKept = index && i < static_cast<int>(index->cells.size());
  element->value = value;
  DropShownText(record);
  if (index) {
    NoteValue(record, ValueNote::Indexed);
    if (appended && lastKept)
      NoteValue(record, ValueNote::Appended);
  }
}

// ---------------------------------------------------------------- |

// Copies of what an operand contributes to a joined list.
static Cell* JoinedElements(const Cell* x) {
  return CellIsList(x) ? CopyCells(x->elements) : CopyCell(x);
}

void BarOperator(Cell* x, Cell* y, Cell*& result) {
  result = nullptr;
  if (!x || !y) {
    result = NewUndefinedCell();
    return;
  }
  if (CellIsMatrix(x) || CellIsMatrix(y)) {
    Services.matrixBinary(true, x, y, OP_BAR, result);
    return;
  }
  if (CellIsString(x) && CellIsString(y)) {
    std::string text = StringText(x->value) + StringText(y->value);
    if (text.size() > MaxTextLength)
      SetError("The joined string would be longer than 255 characters");
    else
      result = StringCell(text);
    return;
  }
  Cell* elements = JoinedElements(x);
  Cell* last = LastCell(elements);
  (last ? last->next : elements) = JoinedElements(y);
  Cell* list = NewListCell(elements, 0);
  FinishList(list);
  result = list;
}

// ---------------------------------------------------------------- strings

// A character code 0..255 from a real constant; false with the error set.
static bool CharacterCode(const Cell* c, unsigned char& code) {
  double x = IsRealCell(c) ? ToDouble(c->value.re) : -1;
  if (x < 0 || x > 255 || x != std::floor(x)) {
    SetError("CHR needs a whole character code from 0 to 255");
    return false;
  }
  code = static_cast<unsigned char>(x);
  return true;
}

void ChrFunction(const Cell* x, Cell*& result, bool final) {
  result = nullptr;
  if (CellIsString(x)) {
    SetError("CHR cannot be applied to a string");
    return;
  }
  if (CellIsUndefined(x)) {
    result = NewUndefinedCell();
    return;
  }
  if (IsFormula(x)) {
    SymbolicApply(final, OP_CHR, x, nullptr, result);
    return;
  }
  if (!CellIsList(x)) {
    unsigned char code = 0;
    if (CharacterCode(x, code))
      result = StringCell(std::string(1, static_cast<char>(code)));
    return;
  }
  std::string text;
  for (const Cell* e = x->elements; e; e = e->next) {
    if (IsFormula(e)) {
      result = KeepAsFormula(OP_CHR, x);
      return;
    }
    unsigned char code = 0;
    if (!CharacterCode(e, code))
      return;
    text += static_cast<char>(code);
  }
  if (text.size() > MaxTextLength)
    SetError("The joined string would be longer than 255 characters");
  else
    result = StringCell(text);
}

void StrFunction(const Cell* x, Cell*& result, bool final) {
  result = nullptr;
  if (!x) {
    result = NewUndefinedCell();
    return;
  }
  if (CellIsString(x)) {
    result = CopyCell(x);
    return;
  }
  // While a definition is simplified its parameters have no values yet.
  if (!final && IsFormula(x)) {
    SymbolicApply(final, OP_STR, x, nullptr, result);
    return;
  }
  bool overflowed = false;
  result = StringCell(FormatChain(x, false, false, MaxTextLength, false, overflowed));
}

void AscFunction(const Value& v, Cell*& result) {
  if (v.kind != ValueKind::String)
    return;  // result stays UNDEFINED
  std::string text = StringText(v);
  FreeCells(result);
  if (text.size() == 1) {
    result = RealCell(static_cast<unsigned char>(text[0]));
    return;
  }
  Cell* codes = nullptr;
  Cell** tail = &codes;
  for (unsigned char c : text) {
    *tail = RealCell(c);
    tail = &(*tail)->next;
  }
  result = NewListCell(codes, static_cast<int>(text.size()));
}

// Lower-case letters of code page 437 and their capitals.
struct CasePair {
  unsigned char lower, upper;
};
constexpr CasePair CasePairs[] = {
    {129, 154},  // ü Ü
    {130, 144},  // é É
    {132, 142},  // ä Ä
    {134, 143},  // å Å
    {135, 128},  // ç Ç
    {145, 146},  // æ Æ
    {148, 153},  // ö Ö
    {164, 165},  // ñ Ñ
};

static unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned char>(c - 'a' + 'A');
  for (const CasePair& p : CasePairs)
    if (p.lower == c)
      return p.upper;
  return c;
}

void UpcaseValue(const Value& v, Value& out) {
  if (v.kind != ValueKind::String) {
    out = DuplicateValue(v);
    return;
  }
  std::string text = StringText(v);
  for (char& c : text)
    c = static_cast<char>(UpperOf(static_cast<unsigned char>(c)));
  out = NewStringValue(text);
}

void ValValue(const Value& v, Value& out) {
  if (v.kind != ValueKind::String) {
    out = DuplicateValue(v);
    return;
  }
  std::string text = StringText(v);
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos)
    return;  // out stays UNDEFINED
  text = text.substr(first, last - first + 1);
  // "5." and ".5" are numbers to a user, though not to the literal reader.
  if (text.back() == '.')
    text += '0';
  size_t digits = text.find_first_not_of("+-");
  if (digits != std::string::npos && text[digits] == '.')
    text.insert(digits, "0");
  Real6 x;
  if (ParseReal(text, x) && std::fabs(ToDouble(x)) <= 1e37)
    out = RealValue(x);
}

void PosFunction(const Value& a, const Value& b, Cell*& result) {
  if (!result)
    result = NewUndefinedCell();
  if (a.kind != ValueKind::String || b.kind != ValueKind::String)
    return;
  std::string needle = StringText(a);
  size_t at = needle.empty() ? std::string::npos : StringText(b).find(needle);
  result->value = RealValue(at == std::string::npos ? 0.0 : static_cast<double>(at + 1));
}
