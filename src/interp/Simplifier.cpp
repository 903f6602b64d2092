// Simplifier: the three passes over formulas of unknowns. See Simplifier.h.
//
// Every rewrite relinks the cells it is given; new cells are made only for
// the constants and operator cells a rule creates, for the terms a rule
// collects and for the second half of a distribution. Comparisons read the
// terms where they lie and copy nothing.
#include "interp/Simplifier.h"

#include <cstring>

#include "interp/RunState.h"
#include "lang/Cells.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "platform/Sanitizer.h"
#include "value/Arithmetic.h"
#include "value/Compare.h"
#include "value/OperatorTable.h"

namespace {

constexpr const char* TooComplexMessage =
    "Formula is too complex to evaluate--check for infinite recursion";
// Stack kept free below the passes' own recursion (comparisons and the
// rewriting of deep formulas), so that freeing what was built still fits.
constexpr long StackReserve = 32 * 1024;

enum class Step { Stop, Again };

// Deep formulas end with the evaluator's message rather than overflowing.
bool StackTooLow() {
  if (StackLeft() >= StackReserve)
    return false;
  SetError(TooComplexMessage);
  return true;
}

bool IsOp(const Cell* c, int op) { return c && c->kind == CellKind::Operator && c->op == op; }
bool IsConstant(const Cell* c) { return c && c->kind == CellKind::Constant; }
Cell* First(const Cell* e) { return e->operands; }
Cell* Second(const Cell* e) { return e->operands ? e->operands->next : nullptr; }

// The operators Simplify has rules for.
bool HasRules(const Cell* e) {
  if (!e || e->kind != CellKind::Operator)
    return false;
  switch (e->op) {
  case OP_NOT:
  case OP_AND:
  case OP_OR:
  case OP_XOR:
  case OP_EQ:
  case OP_NE:
  case OP_PLUS:
  case OP_TIMES:
  case OP_POWER:
    return true;
  default:
    return false;
  }
}

// A constant cell that takes over what v owns (a BigNumber's digits).
Cell* NewOwningValueCell(const Value& v) {
  Cell* c = NewCell(CellKind::Constant);
  c->value = v;
  return c;
}

// e's operands := a, then b, both taken from wherever they were.
void SetOperands(Cell* e, Cell* a, Cell* b) {
  e->operands = a;
  a->next = b;
  b->next = nullptr;
}

Cell* NewPair(int op, Cell* a, Cell* b) {
  Cell* c = NewOpCell(op, a, b);
  b->next = nullptr;
  return c;
}

// e := `keep`, one of e's two operands; e and the other operand are freed.
// e is detached (no successor) here, as everywhere inside Simplify.
void KeepOperand(Cell*& e, Cell* keep) {
  Cell* a = First(e);
  Cell* b = a->next;
  a->next = nullptr;
  e->operands = nullptr;
  Cell* drop = keep == a ? b : a;
  FreeCells(drop);
  FreeCells(e);
  e = keep;
}

void ReplaceWith(Cell*& e, Cell* replacement) {
  FreeCells(e);
  e = replacement;
}

// ---- Reading terms and factors -------------------------------------------

// A term read as coefficient * rest, without copying: rest points into the
// term itself. When the coefficient leads a longer product, ((c*f1)*f2)*f3,
// it is cut out in place, the innermost product c*f1 being bypassed by f1,
// until RestoreTerm puts it back; `cutParent` is then the product whose
// first operand was bypassed. coefficient is a plain copy of the term's
// constant and is valid while the term lives.
struct TermView {
  Value coefficient;
  const Cell* rest = nullptr;
  Cell* cutParent = nullptr;
  Cell* cutInner = nullptr;
};

void ViewCoefficient(const Cell* t, TermView& v) {
  v.coefficient = OneValue;
  v.rest = t;
  v.cutParent = v.cutInner = nullptr;
  if (!IsOp(t, OP_TIMES))
    return;
  const Cell* f1 = First(t);
  if (!IsOp(f1, OP_TIMES)) {
    if (!IsConstant(f1))
      return;
    v.coefficient = f1->value;
    v.rest = f1->next;
    return;
  }
  // A comparison reads the term only, so the bypass is undone before any
  // other code sees it (as CopyCell unlinks a successor for a moment).
  Cell* p = const_cast<Cell*>(t);
  while (IsOp(First(First(p)), OP_TIMES))
    p = First(p);
  Cell* inner = First(p);
  if (!IsConstant(First(inner)))
    return;
  Cell* rest = First(inner)->next;
  rest->next = inner->next;
  p->operands = rest;
  v.coefficient = First(inner)->value;
  v.cutParent = p;
  v.cutInner = inner;
}

void RestoreTerm(TermView& v) {
  if (!v.cutParent)
    return;
  v.cutParent->operands->next = nullptr;
  v.cutParent->operands = v.cutInner;
  v.cutParent = nullptr;
}

// A factor read as base ^ exponent; base points into the factor.
void ViewPower(const Cell* f, const Cell*& base, Value& exponent) {
  if (IsOp(f, OP_POWER) && IsConstant(Second(f))) {
    base = First(f);
    exponent = Second(f)->value;
    return;
  }
  base = f;
  exponent = OneValue;
}

// ---- Ordering ----------------------------------------------------------

bool IsTrueValue(const Value& v) { return v.kind == ValueKind::Boolean && !IsZeroReal(v.re); }

// The relation of two constants by the comparison routine. Two real-kind
// numbers, the common case, are read directly: the routine compares their
// real parts just so.
int CompareConstants(const Value& a, const Value& b) {
  if (IsRealKind(a.kind) && IsRealKind(b.kind)) {
    if (a.re < b.re)
      return OP_LT;
    if (b.re < a.re)
      return OP_GT;
    return a.re == b.re ? OP_EQ : OP_NE;
  }
  if (IsTrueValue(CompareValues(a, b, OP_LT)))
    return OP_LT;
  if (IsTrueValue(CompareValues(b, a, OP_LT)))
    return OP_GT;
  if (IsTrueValue(CompareValues(a, b, OP_EQ)))
    return OP_EQ;
  return OP_NE;
}

// Names are upper-cased by the tokenizer, so a byte compare orders them.
int CompareNames(const char* x, const char* y) {
  int d = std::strcmp(x, y);
  return d < 0 ? OP_LT : d > 0 ? OP_GT : OP_EQ;
}

struct TermKey {
  Value coefficient;
  const Cell* base;
  Value exponent;
};

// Like bases are told apart by exponent, then by coefficient.
int TieBreak(const TermKey& x, const TermKey& y) {
  int r = CompareConstants(x.exponent, y.exponent);
  if (r != OP_EQ)
    return r;
  return CompareConstants(x.coefficient, y.coefficient);
}

int CompareBases(const TermKey& x, const TermKey& y) {
  const Cell* bx = x.base;
  const Cell* by = y.base;
  if (bx->kind != by->kind)
    return bx->kind < by->kind ? OP_LT : OP_GT;
  int r = OP_EQ;
  switch (bx->kind) {
  case CellKind::Constant:
    return CompareConstants(bx->value, by->value);
  case CellKind::Parameter:
    r = CompareNames(bx->name, by->name);
    break;
  case CellKind::Name:
    r = CompareNames(bx->name, by->name);
    if (r == OP_EQ && (bx->args || by->args))
      r = CompareTerms(bx->args, by->args);
    break;
  case CellKind::Operator:
    if (bx->op != by->op)
      return bx->op < by->op ? OP_LT : OP_GT;
    // Two RANDOMs kept in a definition are two draws, never equal.
    if (bx->op == OP_RANDOM)
      return OP_NE;
    r = CompareTerms(bx->operands, by->operands);
    break;
  default:
    return OP_NE;
  }
  return r == OP_EQ ? TieBreak(x, y) : r;
}

// The relation of two single cells, their successors not looked at.
int CompareCells(const Cell* x, const Cell* y) {
  if (x == y)
    return OP_EQ;
  if (StackTooLow())
    return OP_NE;
  TermView tx, ty;
  ViewCoefficient(x, tx);
  ViewCoefficient(y, ty);
  TermKey kx{tx.coefficient, nullptr, OneValue}, ky{ty.coefficient, nullptr, OneValue};
  ViewPower(tx.rest, kx.base, kx.exponent);
  ViewPower(ty.rest, ky.base, ky.exponent);
  int r = kx.base && ky.base ? CompareBases(kx, ky) : OP_NE;
  RestoreTerm(ty);
  RestoreTerm(tx);
  return r;
}

// ---- Like terms and like factors -----------------------------------------

// A sum's terms are alike when their rests are equal (coefficient * rest);
// a product's factors when their bases are (base ^ exponent).
struct LikeParts {
  TermView term;  // a sum's term, restored by the reader
  Value number;
  const Cell* body = nullptr;
};

void SplitLike(int op, const Cell* c, LikeParts& p) {
  if (op == OP_PLUS) {
    ViewCoefficient(c, p.term);
    p.number = p.term.coefficient;
    p.body = p.term.rest;
    return;
  }
  ViewPower(c, p.body, p.number);
}

// When x and y are alike under op (+ or *): the collected cell,
// (c1 + c2) * rest for a sum, base ^ (e1 + e2) for a product; else null.
Cell* CollectLike(int op, const Cell* x, const Cell* y) {
  LikeParts px, py;
  SplitLike(op, x, px);
  SplitLike(op, y, py);
  Cell* body = nullptr;
  if (CompareCells(px.body, py.body) == OP_EQ && !ErrorPending())
    body = CopyCell(px.body);
  Value sum = body ? AddValues(px.number, py.number) : UndefinedValue;
  RestoreTerm(py.term);
  RestoreTerm(px.term);
  if (!body)
    return nullptr;
  Cell* number = NewOwningValueCell(sum);
  return op == OP_PLUS ? NewPair(OP_TIMES, number, body) : NewPair(OP_POWER, body, number);
}

// ---- Rules shared by sums and products (op is + or *) ------------------------

// e = A op B, alike: e := the collected cell.
bool CollectOperands(int op, Cell*& e) {
  Cell* collected = CollectLike(op, First(e), Second(e));
  if (!collected)
    return false;
  ReplaceWith(e, collected);
  return true;
}

// e = (A1 op A2) op B with A2 and B alike: e := A1 op collected.
bool CollectWithLast(bool final, int op, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  Cell* collected = CollectLike(op, Second(a), b);
  if (!collected)
    return false;
  Simplify(final, collected);
  Cell* a1 = First(a);
  a->operands = a1->next;
  a->next = nullptr;
  FreeCells(a);
  FreeCells(b);
  SetOperands(e, a1, collected);
  return true;
}

// e = A op (B1 op B2): e := (A op B1) op B2, B's cell serving as the inner one.
void LeanLeft(bool final, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  Cell* b1 = First(b);
  Cell* b2 = b1->next;
  SetOperands(b, a, b1);
  Simplify(final, b);
  SetOperands(e, b, b2);
}

// e = (A1 op A2) op B with A2 > B: e := (A1 op B) op A2.
void SinkLast(bool final, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  Cell* a1 = First(a);
  Cell* a2 = a1->next;
  SetOperands(a, a1, b);
  a->next = nullptr;
  Simplify(final, a);
  SetOperands(e, a, a2);
}

// The ordering rules that end the rules of + and *: flatten to the left,
// move the new term down to its place, or swap two single terms.
Step Order(bool final, int op, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  if (IsOp(b, op)) {
    LeanLeft(final, e);
    return Step::Again;
  }
  if (IsOp(a, op)) {
    if (CompareCells(Second(a), b) != OP_GT)
      return Step::Stop;
    SinkLast(final, e);
    return Step::Again;
  }
  if (CompareCells(a, b) != OP_GT)
    return Step::Stop;
  SetOperands(e, b, a);
  return Step::Again;
}

// ---- The rules of each operator --------------------------------------------

Step SimplifySum(bool final, Cell*& e) {
  if (CellIsZero(First(e))) {
    KeepOperand(e, Second(e));
    return Step::Stop;
  }
  if (CollectOperands(OP_PLUS, e))
    return Step::Again;
  if (IsOp(First(e), OP_PLUS) && CollectWithLast(final, OP_PLUS, e))
    return Step::Again;
  return Order(final, OP_PLUS, e);
}

// e = A * B with A or B a sum: e := the sum of the two half products.
bool Distribute(bool final, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  Cell* sum = IsOp(a, OP_PLUS) ? a : IsOp(b, OP_PLUS) ? b : nullptr;
  if (!sum)
    return false;
  Cell* other = sum == a ? b : a;
  Cell* otherCopy = CopyCell(other);
  if (!otherCopy)
    return true;  // the error pending ends the loop
  Cell* s1 = First(sum);
  Cell* s2 = s1->next;
  sum->op = OP_TIMES;  // the sum's cell becomes the first half product
  sum->next = nullptr;
  Cell* half2;
  if (sum == a) {
    SetOperands(sum, s1, other);
    half2 = NewPair(OP_TIMES, s2, otherCopy);
  } else {
    other->next = nullptr;
    SetOperands(sum, other, s1);
    half2 = NewPair(OP_TIMES, otherCopy, s2);
  }
  Simplify(final, sum);
  Simplify(final, half2);
  e->op = OP_PLUS;
  SetOperands(e, sum, half2);
  return true;
}

Step SimplifyProduct(bool final, Cell*& e) {
  Cell* a = First(e);
  if (CellIsOne(a)) {
    KeepOperand(e, Second(e));
    return Step::Stop;
  }
  if (CellIsZero(a)) {
    ReplaceWith(e, NewValueCell(ZeroValue));
    return Step::Stop;
  }
  if (CollectOperands(OP_TIMES, e))
    return Step::Again;
  if (IsOp(First(e), OP_TIMES) && CollectWithLast(final, OP_TIMES, e))
    return Step::Again;
  if (Distribute(final, e))
    return Step::Again;
  return Order(final, OP_TIMES, e);
}

Step SimplifyPower(bool final, Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  if (CellIsZero(b)) {
    ReplaceWith(e, NewValueCell(OneValue));
    return Step::Stop;
  }
  if (CellIsOne(b)) {
    KeepOperand(e, a);
    return Step::Stop;
  }
  if (CellIsOne(a)) {
    ReplaceWith(e, NewValueCell(OneValue));
    return Step::Stop;
  }
  if (IsOp(a, OP_TIMES)) {
    // (A1 * A2) ^ B := (A1 ^ B) * (A2 ^ B); A's cell becomes the first power.
    Cell* bCopy = CopyCell(b);
    if (!bCopy)
      return Step::Again;  // the error pending ends the loop
    Cell* a1 = First(a);
    Cell* a2 = a1->next;
    a->op = OP_POWER;
    a->next = nullptr;
    SetOperands(a, a1, b);
    Cell* power2 = NewPair(OP_POWER, a2, bCopy);
    Simplify(final, a);
    Simplify(final, power2);
    e->op = OP_TIMES;
    SetOperands(e, a, power2);
    return Step::Again;
  }
  if (IsOp(a, OP_POWER)) {
    // (A1 ^ A2) ^ B := A1 ^ (A2 * B); A's cell becomes the product.
    Cell* a1 = First(a);
    Cell* a2 = a1->next;
    a->op = OP_TIMES;
    a->next = nullptr;
    SetOperands(a, a2, b);
    Simplify(final, a);
    SetOperands(e, a1, a);
    return Step::Again;
  }
  return Step::Stop;
}

// The logical rules all stop.
void SimplifyLogic(Cell*& e) {
  Cell* a = First(e);
  Cell* b = a->next;
  switch (e->op) {
  case OP_NOT:
    if (IsOp(a, OP_NOT)) {
      Cell* inner = First(a);
      a->operands = nullptr;
      inner->next = nullptr;
      ReplaceWith(e, inner);
    }
    return;
  case OP_AND:
    if (CellIsTrue(a))
      return KeepOperand(e, b);
    if (CellIsTrue(b))
      return KeepOperand(e, a);
    if (CellIsFalse(a) || CellIsFalse(b))
      ReplaceWith(e, NewFalseCell());
    return;
  case OP_OR:
    if (CellIsFalse(a))
      return KeepOperand(e, b);
    if (CellIsFalse(b))
      return KeepOperand(e, a);
    if (CellIsTrue(a) || CellIsTrue(b))
      ReplaceWith(e, NewTrueCell());
    return;
  // == and <> compare their operands as single cells: walking on from the
  // first operand would reach the second and never find x==x.
  case OP_EQ:
    if (CompareCells(a, b) == OP_EQ)
      ReplaceWith(e, NewTrueCell());
    return;
  case OP_NE:
    if (CompareCells(a, b) == OP_EQ)
      ReplaceWith(e, NewFalseCell());
    return;
  default:
    return;
  }
}

Step ApplyRules(bool final, Cell*& e) {
  switch (e->op) {
  case OP_PLUS:
    return SimplifySum(final, e);
  case OP_TIMES:
    return SimplifyProduct(final, e);
  case OP_POWER:
    return SimplifyPower(final, e);
  default:
    SimplifyLogic(e);
    return Step::Stop;
  }
}

// Both operands constant: the evaluator computes the operator in copy mode.
void FoldConstants(bool final, Cell*& e) {
  Cell* result = SimplifierWalk.foldConstants(e, final);
  ReplaceWith(e, result ? result : NewUndefinedCell());
}

// Simplify on a formula without successor.
void SimplifyDetached(bool final, Cell*& e) {
  for (;;) {
    PollInterrupt();
    if (ErrorPending() || StackTooLow())
      break;
    if (!HasRules(e) || !First(e))
      return;
    Cell* a = First(e);
    Cell* b = a->next;
    // A one-operand NOT has no second operand to fold with; a malformed
    // cell without one is left alone as well.
    if (!b && e->op != OP_NOT)
      return;
    if (IsConstant(a) && IsConstant(b)) {
      FoldConstants(final, e);
      if (!ErrorPending())
        return;
      break;
    }
    Step step = ApplyRules(final, e);
    if (ErrorPending())
      break;
    if (step == Step::Stop)
      return;
  }
  ReplaceWith(e, NewUndefinedCell());
}

// ---- Normal form to operators and back -------------------------------------

// CHS, ², -, / and \ in terms of +, * and ^, in place on the cell c.
void NormalizeCell(bool final, Cell* c) {
  Cell* a = First(c);
  if (!a)
    return;
  Cell* b = a->next;
  switch (c->op) {
  case OP_CHS: {
    Cell* minusOne = NewValueCell(MinusOneValue);
    minusOne->next = a;
    c->operands = minusOne;
    c->op = OP_TIMES;
    return;
  }
  case OP_SQUARE:
    a->next = NewValueCell(TwoValue);
    c->op = OP_POWER;
    return;
  default:
    break;
  }
  if (!b)
    return;
  Cell* made = nullptr;
  switch (c->op) {
  case OP_MINUS:  // a + ((-1) * b)
    made = NewPair(OP_TIMES, NewValueCell(MinusOneValue), b);
    Simplify(final, made);
    c->op = OP_PLUS;
    SetOperands(c, a, made);
    return;
  case OP_DIVIDE:  // a * (b ^ (-1))
    made = NewPair(OP_POWER, b, NewValueCell(MinusOneValue));
    Simplify(final, made);
    c->op = OP_TIMES;
    SetOperands(c, a, made);
    return;
  case OP_LEFTDIV:  // (a ^ (-1)) * b
    made = NewPair(OP_POWER, a, NewValueCell(MinusOneValue));
    Simplify(final, made);
    c->op = OP_TIMES;
    SetOperands(c, made, b);
    return;
  default:
    return;
  }
}

// The chains below a cell that the passes visit.
Cell** BelowChain(Cell* c) {
  switch (c->kind) {
  case CellKind::Operator:
    return &c->operands;
  case CellKind::Name:
    return &c->args;
  case CellKind::List:
    return &c->elements;
  case CellKind::Sublist:
    return &c->items;
  default:
    return nullptr;
  }
}

// The forms of the normal form written with the usual operators again.
void DenormalizeCell(Cell* c) {
  Cell* a = First(c);
  if (!a || !a->next)
    return;
  Cell* b = a->next;
  if (c->op == OP_TIMES && CellIsMinusOne(a)) {  // (-1) * b := CHS b
    c->op = OP_CHS;
    c->operands = b;
    a->next = nullptr;
    FreeCells(a);
    return;
  }
  if (c->op == OP_TIMES && IsOp(b, OP_DIVIDE) && CellIsOne(First(b)) && Second(b)) {
    Cell* one = First(b);  // a * (1 / d) := a / d
    Cell* d = one->next;
    one->next = nullptr;
    FreeCells(b);
    c->op = OP_DIVIDE;
    SetOperands(c, a, d);
    return;
  }
  if (c->op == OP_PLUS && IsOp(b, OP_CHS) && First(b)) {  // a + CHS d := a - d
    Cell* d = First(b);
    b->operands = nullptr;
    FreeCells(b);
    c->op = OP_MINUS;
    SetOperands(c, a, d);
    return;
  }
  // a + k * d with a negative number k := a - (-k) * d, so that a sum with
  // a negative term reads 7-2*Y rather than 7+(-2*Y).
  if (c->op == OP_PLUS && IsOp(b, OP_TIMES) && IsConstant(First(b)) &&
      First(b)->value.kind == ValueKind::Real && First(b)->value.re < ZeroValue.re) {
    First(b)->value.re = Negate(First(b)->value.re);
    c->op = OP_MINUS;
    return;
  }
  if (c->op != OP_POWER || !IsConstant(b) || !IsRealKind(b->value.kind))
    return;
  Real6 n = b->value.re;
  if (n == TwoValue.re) {  // a ^ 2 := a²
    a->next = nullptr;
    FreeCells(b);
    c->op = OP_SQUARE;
    return;
  }
  if (!(n < ZeroValue.re))
    return;
  c->op = OP_DIVIDE;
  Cell* denominator;
  if (n == MinusOneValue.re) {  // 1 / a
    a->next = nullptr;
    FreeCells(b);
    denominator = a;
  } else if (n == ToReal6(-2)) {  // 1 / a²
    a->next = nullptr;
    FreeCells(b);
    denominator = NewOpCell(OP_SQUARE, a, nullptr);
  } else {  // 1 / (a ^ -n), the exponent's sign flipped in place
    b->value.re = Negate(n);
    c->operands = nullptr;
    denominator = NewOpCell(OP_POWER, a, b);
  }
  SetOperands(c, NewValueCell(OneValue), denominator);
}

}  // namespace

// ---- Public routines ---------------------------------------------------------

// The alias row of the square root is never left in code: not counted.
bool PassesKeepOperator(int op) { return op >= OP_SQRT && op <= OP_FACT && op != OP_SQRT_ALIAS; }

long PassesDepthLimit() {
  // A level takes some 190 bytes when optimized, some 420 unoptimized under
  // the sanitizers (measured with a tower of SINs); the figures leave room.
  bool sanitized = false;
#if defined(QK_ADDRESS_SANITIZER)
  sanitized = true;
#endif
  bool optimized = false;
#if defined(__OPTIMIZE__)
  optimized = true;
#endif
  long levelBytes = optimized && !sanitized ? 256 : 640;
  constexpr long Reserve = 2 * StackReserve + 64 * 1024;
  long left = StackLeft() - Reserve;
  return left > 0 ? left / levelBytes : 0;
}

void SplitCoefficient(const Cell* term, Value& coefficient, Cell*& rest) {
  TermView v;
  ViewCoefficient(term, v);
  coefficient = v.coefficient;
  rest = CopyCell(v.rest);
  RestoreTerm(v);
}

void SplitPower(const Cell* factor, Cell*& base, Value& exponent) {
  const Cell* b = nullptr;
  ViewPower(factor, b, exponent);
  base = CopyCell(b);
}

int CompareTerms(const Cell* x, const Cell* y) {
  int r = OP_EQ;
  do {
    if (x == y)
      return OP_EQ;
    if (!x)
      return OP_LT;
    if (!y)
      return OP_GT;
    r = CompareCells(x, y);
    x = x->next;
    y = y->next;
  } while (r == OP_EQ && (x || y) && !ErrorPending());
  return r;
}

void Simplify(bool final, Cell*& formula) {
  if (!HasRules(formula))
    return;
  Cell* successor = formula->next;
  formula->next = nullptr;
  SimplifyDetached(final, formula);
  formula->next = successor;
}

void Normalize(Cell*& chain, bool final) {
  if (StackTooLow())
    return;
  for (Cell* c = chain; c && !ErrorPending(); c = c->next) {
    if (Cell** below = BelowChain(c))
      Normalize(*below, final);
    if (c->kind == CellKind::Operator && !ErrorPending())
      NormalizeCell(final, c);
  }
}

// Also visits the arguments of names and the elements of lists, so that
// g(x-y)+1 is written 1+G(X-Y) and not with the normal form inside.
void Denormalize(Cell*& chain) {
  if (StackTooLow())
    return;
  for (Cell* c = chain; c && !ErrorPending(); c = c->next) {
    if (Cell** below = BelowChain(c))
      Denormalize(*below);
    if (c->kind == CellKind::Operator && !ErrorPending())
      DenormalizeCell(c);
  }
}

// Filled by the walk when the program starts (Evaluator.cpp).
constinit SimplifierSeam SimplifierWalk{};

void SymbolicApply(bool final, int op, const Cell* x, const Cell* y, Cell*& result) {
  if (ErrorPending())
    return;
  Cell* a = CopyCell(x);
  Cell* b = y ? CopyCell(y) : nullptr;
  if (ErrorPending() || !a) {
    FreeCells(a);
    FreeCells(b);
    result = NewUndefinedCell();
  } else {
    result = NewOpCell(op, a, b);
    Normalize(result, final);
    Simplify(final, result);
    Denormalize(result);
    if (ErrorPending())
      ReplaceWith(result, NewUndefinedCell());
  }
}
