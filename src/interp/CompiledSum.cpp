#include "interp/CompiledSum.h"

#include "interp/Dispatch.h"
#include "interp/PlainForm.h"
#include "lang/Cells.h"
#include "names/VariableStore.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/ValueRecord.h"

namespace {

// The state of this part: one record, changed by this file alone.
struct CompiledSumState {
  long termsTaken = 0;  // CompiledTermsTaken
};
constinit CompiledSumState SumState{};

// x ^ y on two Reals as the plain path takes the power: a whole y by the
// squaring (0 ^ 0 is not defined), any other by the row's routine.
bool PowerOf(int op, Real6 x, Real6 y, Real6& r) {
  if (IsWholeReal(y))
    return !(IsZeroReal(x) && IsZeroReal(y)) && RealWholePowerOf(x, y, r);
  Value a = RealValue(x), b = RealValue(y);
  Value v = DispatchTable[op].binary(a, b);
  bool real = v.kind == ValueKind::Real && ErrorText.empty();
  ErrorText.clear();  // a report is the general path's to make
  if (real)
    r = v.re;
  ReleaseValue(v);
  return real;
}

// One instruction on the registers: false where its value is no Real.
[[gnu::always_inline]] inline bool Execute(const TermInstruction& i, const double* reg,
                                           double& out) {
  Real6 a{reg[i.x]}, b{reg[i.y]}, r;
  bool defined;
  switch (i.op) {
  case TermOp::Add:
    defined = RealSumOf(a, b, r);
    break;
  case TermOp::Subtract:
    defined = RealSumOf(a, Negate(b), r);
    break;
  case TermOp::Multiply:
    defined = RealProductOf(a, b, r);
    break;
  case TermOp::Divide:
    defined = RealQuotientOf(a, b, r);
    break;
  case TermOp::IntDivide:
    defined = RealIntDivOf(a, b, r);
    break;
  case TermOp::Modulo:
    defined = RealModOf(a, b, r);
    break;
  case TermOp::Times1:  // RealProductOf(1, a): a itself, exact in 40 bits, or beyond the guard
    r = a;
    defined = !BeyondGuard(a);
    break;
  case TermOp::Power:
    defined = PowerOf(i.routine, a, b, r);
    break;
  default:  // Function
    return PlainForms::RealUnary(i.routine, a.x, out);
  }
  out = r.x;
  return defined;
}

// The operators a term takes, by their plain class: the classes of two
// Reals, whose results the instructions work out as the value routines do.
struct ClassOp {
  PlainClass cls;
  TermOp op;
  bool swapped;  // b / a: the operands change places
};
constexpr ClassOp ClassOps[] = {
    {PlainClass::Add, TermOp::Add, false},
    {PlainClass::Subtract, TermOp::Subtract, false},
    {PlainClass::Multiply, TermOp::Multiply, false},
    {PlainClass::Divide, TermOp::Divide, false},
    {PlainClass::LeftDivide, TermOp::Divide, true},
    {PlainClass::IntDivide, TermOp::IntDivide, false},
    {PlainClass::Modulo, TermOp::Modulo, false},
    {PlainClass::Power, TermOp::Power, false},
};

// A power by a constant exponent up to this is worked out by its products
// as instructions of their own; beyond it by one Power instruction.
constexpr double UnrolledPowerLimit = 1 << 20;

bool NewRegister(CompiledTerm& term, uint8_t& r) {
  if (term.registers == TermRegisters)
    return false;
  r = static_cast<uint8_t>(term.registers++);
  return true;
}

bool ConstantRegister(CompiledTerm& term, double x, uint8_t& r) {
  if (!NewRegister(term, r))
    return false;
  term.value[r] = x;
  term.constant[r] = true;
  return true;
}

// An instruction on operands that are all constants is worked out now
// (the term is pure), its value a constant; one whose value is no Real
// leaves the term to the general path.
bool Emit(CompiledTerm& term, TermOp op, uint8_t x, uint8_t y, uint8_t routine, uint8_t& to) {
  TermInstruction i{op, 0, x, y, routine};
  bool unary = op == TermOp::Function || op == TermOp::Times1;
  if (term.constant[x] && (unary || term.constant[y])) {
    double r;
    return Execute(i, term.value, r) && ConstantRegister(term, r, to);
  }
  if (term.count == TermInstructions || !NewRegister(term, to))
    return false;
  i.to = to;
  term.code[term.count++] = i;
  return true;
}

// x ^ k for a whole constant k, as RealWholePowerOf steps: the quotient of
// a negative exponent, then a product or a squaring for each bit. The
// first product is 1 * base: on a base that is a product or a quotient
// of these steps it is the base itself (their results are inside the
// guard, so within the product's exponent limit, and exact in 40 bits),
// and no instruction.
bool EmitWholePower(CompiledTerm& term, uint8_t x, double k, uint8_t& to) {
  uint8_t base = x;
  if (k < 0) {
    uint8_t one;
    if (!ConstantRegister(term, 1.0, one) || !Emit(term, TermOp::Divide, one, base, 0, base))
      return false;
    k = -k;
  }
  auto n = static_cast<uint64_t>(k);
  bool started = false;
  while (n > 0) {
    if (n % 2 == 1) {
      if (!started && base != x)
        to = base;
      else if (!(started ? Emit(term, TermOp::Multiply, to, base, 0, to)
                         : Emit(term, TermOp::Times1, base, 0, 0, to)))
        return false;
      started = true;
      n -= 1;
    } else {
      if (!Emit(term, TermOp::Multiply, base, base, 0, base))
        return false;
      n /= 2;
    }
  }
  return true;
}

bool AddCell(CompiledTerm& term, const Cell* code, const VariableRecord* index, uint8_t& where);

// operator: first [second]
bool AddOperator(CompiledTerm& term, const Cell* code, const VariableRecord* index,
                 uint8_t& where) {
  PlainClass cls = code->notPlain ? PlainClass::None : PlainClassOf(code->op);
  const Cell* first = code->operands;
  if (!first)
    return false;
  uint8_t x, y;
  if (cls == PlainClass::Unary) {
    if (!DispatchTable[code->op].unary || !AddCell(term, first, index, x))
      return false;
    return Emit(term, TermOp::Function, x, 0, code->op, where);
  }
  const ClassOp* row = nullptr;
  for (const ClassOp& c : ClassOps)
    if (c.cls == cls)
      row = &c;
  const Cell* second = first->next;
  if (!row || !second || !AddCell(term, first, index, x))
    return false;
  if (!AddCell(term, second, index, y))
    return false;
  if (row->op == TermOp::Power && term.constant[y]) {
    double k = term.value[y];
    if (k != 0 && k >= -UnrolledPowerLimit && k <= UnrolledPowerLimit && IsWholeReal(Real6{k}))
      return EmitWholePower(term, x, k, where);
  }
  return row->swapped ? Emit(term, row->op, y, x, code->op, where)
                      : Emit(term, row->op, x, y, code->op, where);
}

// A leaf: a Real constant, the index, or a variable or a parameter holding
// a Real, read now as the plain path reads it (nothing the term does can
// change it).
bool AddCell(CompiledTerm& term, const Cell* code, const VariableRecord* index, uint8_t& where) {
  ++term.steps;
  switch (code->kind) {
  case CellKind::Constant:
    if (code->value.kind != ValueKind::Real || !IsZeroReal(code->value.im))
      return false;
    return ConstantRegister(term, ToDouble(code->value.re), where);
  case CellKind::Name:
    if (code->args)
      return false;
    if (FindVariableOf(code) == index) {
      where = 0;
      return true;
    }
    [[fallthrough]];
  case CellKind::Parameter: {
    PlainNumber n;
    long steps = 0;
    if (!SumLeaves.leafValue(code, n, steps) || n.kind != ValueKind::Real || !IsZeroReal(n.im))
      return false;
    return ConstantRegister(term, ToDouble(n.re), where);
  }
  case CellKind::Operator:
    return AddOperator(term, code, index, where);
  default:
    return false;
  }
}

}  // namespace

// Until the engine fills the seam: no leaf has a number, so no term compiles.
static bool NoLeafValue(const Cell*, PlainNumber&, long&) { return false; }
static bool NoFormulaBound() { return false; }
constinit CompiledSumSeam SumLeaves{NoLeafValue, NoFormulaBound};

bool CompileTerm(const Cell* expression, const VariableRecord* index, CompiledTerm& term) {
  term = CompiledTerm{};
  uint8_t where = 0;
  if (!expression || !index || SumLeaves.formulaBound() || !AddCell(term, expression, index, where))
    return false;
  term.result = where;
  return true;
}

bool TermValue(CompiledTerm& term, double x, double& out) {
  double* reg = term.value;
  reg[0] = x;
  const TermInstruction* end = term.code + term.count;
  for (const TermInstruction* i = term.code; i != end; ++i)
    if (!Execute(*i, reg, reg[i->to]))
      return false;
  out = reg[term.result];
  return true;
}

void CountCompiledTerms(long terms) { SumState.termsTaken += terms; }
long CompiledTermsTaken() { return SumState.termsTaken; }
