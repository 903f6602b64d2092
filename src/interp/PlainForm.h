// PlainForm: a routine line's formula in compact form (see PlainEngine.h,
// which makes, frees and evaluates them), and the arithmetic of its common
// case, inline for the engine, the runner of a routine's lines and the
// compiled code: the names resolved and holding Reals, the formula's
// constants Reals and its operators those of two Reals. Calls nothing of
// the engine's. Owns the classes of the operators (PlainForm.cpp), a
// constant table made once from the dispatch rows.
#pragma once

#include <cstdint>

#include "interp/Dispatch.h"
#include "interp/PlainNumber.h"
#include "lang/Cells.h"
#include "names/VariableStore.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/ValueRecord.h"

// How the plain path takes an operator, decided once for each operator
// number from its dispatch row (the rows are fixed for the life of the
// program), so that the walk makes one switch per cell. The Real-by-Real
// classes stand for the row's routine as it decides two Reals; an operator
// whose row has a routine of another module's is left to that routine.
enum class PlainClass : uint8_t {
  None,    // not taken: the general path evaluates it
  Unary,   // one operand, through the row's routine (NOT through LogicValues)
  Binary,  // two operands, through LogicValues, CompareValues or the row's routine
  AndOr,   // Binary, decided by a Boolean first operand alone where it can be
  Add,     // the classes below are also Binary when the operands are not two Reals
  Subtract,
  Multiply,
  Divide,
  LeftDivide,  // b / a by definition
  IntDivide,
  Modulo,
  Power,  // a whole exponent on the numbers; any other through the row's routine
  Less,
  Greater,
  LessOrEqual,
  GreaterOrEqual,
  Equal,
  NotEqual,
};

// The class the plain path takes each operator number in (PlainForm.cpp),
// read by the engine's walk at every operator cell.
struct PlainClassTable {
  PlainClass of[256];
};
extern const PlainClassTable PlainClasses;
// The class the plain path takes operator `op` in.
inline PlainClass PlainClassOf(int op) { return PlainClasses.of[op & 255]; }

// Where an operator's operand comes from: the value an earlier operator of
// the form left on the stack, a constant of the form, a variable's record,
// (in the form of a FUNCTION's formula) the argument of a parameter, or an
// element x[i] of a variable's list.
enum class FormSource : uint8_t { Stack, Constant, Variable, Argument, Element };

struct FormOperand {
  FormSource source = FormSource::Stack;
  uint8_t slot = 0;  // the constant's, the variable's or the element's
};

// An element x[i]: the variable x (its slot) and the index, a constant or a
// variable of the form. Read as EvaluateIndex selects it where the index is
// a whole Real and the element a plain number; anything else is the walk's.
struct FormElement {
  uint8_t list = 0;
  FormOperand index;
};

// One operator, after the operators of its operands (in the walk's order).
struct FormOperator {
  PlainClass cls;
  uint8_t op;
  FormOperand x, y;  // y: none for a one-operand operator
};

constexpr int FormOperators = 24;
constexpr int FormConstants = 16;
constexpr int FormVariables = 16;
constexpr int FormStack = 16;
constexpr int FormElements = 4;

struct PlainForm {
  int operatorCount = 0;
  int constantCount = 0;
  int variableCount = 0;
  long steps = 0;         // the cells of the formula: the general path's steps
  FormOperand value;      // with no operator: the leaf that is the formula
  bool dead = false;      // met what only the walk decides: left to it from now on
  bool resolved = false;  // the records below are those the names find at `names`
  bool found = false;     // every name found a variable's record then
  // Its constants are Reals, its leaves no elements and its operators of the
  // Real-by-Real classes, a comparison only as the last: while the names hold
  // Reals too, it is worked out on the numbers alone.
  bool realOnly = false;
  // The same but for one-operand operators through their routines (SIN,
  // SQRT, CHS): worked out so beyond the runner's common case.
  bool realUnary = false;
  // Resolved at `names`, every name found, realOnly and not dead: the
  // runner's common case, decided by these two alone.
  bool fast = false;
  uint64_t names = 0;
  int elementCount = 0;
  // A line x[i] = formula (NewPlainElementForm): the element it writes, whose
  // index is evaluated after the formula, as IndexedAssign evaluates it.
  bool assignsElement = false;
  FormElement target;
  FormOperator operators[FormOperators];
  PlainNumber constants[FormConstants];
  const Cell* variableCells[FormVariables];
  const VariableRecord* records[FormVariables];
  FormElement elements[FormElements];
};

namespace PlainForms {

inline void FormBoolean(PlainNumber& out, bool b) {  // as BooleanValue
  out.kind = ValueKind::Boolean;
  out.re = Real6{b ? -1.0 : 0.0};
  out.im = Real6{};
}

inline void FormReal(PlainNumber& out, Real6 r) {
  out.kind = ValueKind::Real;
  out.re = r;
  out.im = Real6{};
}

// A Real operand of a form that is realOnly; false when it holds no Real.
[[gnu::always_inline]] inline bool ReadReal(const PlainForm& form, FormOperand where, double& out) {
  if (where.source == FormSource::Constant) {
    out = ToDouble(form.constants[where.slot].re);
    return true;
  }
  const Cell* value = form.records[where.slot]->value;
  if (!value || value->kind != CellKind::Constant || value->value.kind != ValueKind::Real ||
      !IsZeroReal(value->value.im))
    return false;
  out = ToDouble(value->value.re);
  return true;
}

// The Real-by-Real classes on two Reals, as the value routines decide
// them: the arithmetic ones (Add to Modulo) give `out`, false where the
// result is not defined; the comparisons (Less and after) their truth.
[[gnu::always_inline]] inline bool RealArithmetic(PlainClass cls, Real6 x, Real6 y, Real6& out) {
  switch (cls) {
  case PlainClass::Add:
    return RealSumOf(x, y, out);
  case PlainClass::Subtract:
    return RealSumOf(x, Negate(y), out);
  case PlainClass::Multiply:
    return RealProductOf(x, y, out);
  case PlainClass::Divide:
    return RealQuotientOf(x, y, out);
  case PlainClass::LeftDivide:
    return RealQuotientOf(y, x, out);
  case PlainClass::IntDivide:
    return RealIntDivOf(x, y, out);
  case PlainClass::Modulo:
    return RealModOf(x, y, out);
  default:  // Power of a whole y (RealPowerIsWhole): PowerValues' steps
    return !(IsZeroReal(x) && IsZeroReal(y)) && RealWholePowerOf(x, y, out);
  }
}

// Whether the Real-by-Real class takes two Reals on the numbers: all but a
// power whose exponent is not whole (EXP and LN, a complex value of a
// negative base), which goes through the row's routine.
[[gnu::always_inline]] inline bool RealByRealTakes(PlainClass cls, Real6 y) {
  return cls != PlainClass::Power || IsWholeReal(y);
}

[[gnu::always_inline]] inline bool RealComparison(PlainClass cls, Real6 x, Real6 y) {
  switch (cls) {
  case PlainClass::Less:
    return x < y;
  case PlainClass::Greater:
    return x > y;
  case PlainClass::LessOrEqual:
    return x <= y;
  case PlainClass::GreaterOrEqual:
    return x >= y;
  case PlainClass::Equal:
    return x == y;
  default:  // NotEqual
    return x != y;
  }
}

// One operator of a realOnly form on two Reals: 1 with the Real `r`, 2 with
// the Boolean of the last operator (a comparison) in `n`, 0 where the
// result is not defined.
[[gnu::always_inline]] inline int RealOperator(PlainClass cls, double xd, double yd, double& r,
                                               PlainNumber& n) {
  if (cls >= PlainClass::Less) {
    FormBoolean(n, RealComparison(cls, Real6{xd}, Real6{yd}));
    return 2;
  }
  Real6 out;
  if (!RealByRealTakes(cls, Real6{yd}))
    return 0;  // the general form's loop decides
  bool defined = RealArithmetic(cls, Real6{xd}, Real6{yd}, out);
  r = ToDouble(out);
  return defined ? 1 : 0;
}

// A one-operand operator of a realOnly form on a Real, by its row's routine
// as the engine calls it: false where the routine gives no Real or reports
// (the report is dropped, as the engine drops it: the general form's loop
// and then the walk decide, and report).
[[gnu::noinline]] inline bool RealUnary(int op, double xd, double& r) {
  Value x;
  x.kind = ValueKind::Real;
  x.re = Real6{xd};
  Value v = DispatchTable[op].unary(x);
  if (v.kind == ValueKind::Real && ErrorText.empty()) {
    r = ToDouble(v.re);
    return true;
  }
  ErrorText.clear();
  ReleaseValue(v);
  return false;
}

// The value of a realOnly form whose names hold Reals, by the routines
// the plain path calls on two Reals; false where it cannot be had so (a name without a Real,
// a result that is not defined): the general form's loop decides then.
// `WithUnary`: the form may hold one-operand operators (realUnary), taken
// by RealUnary; the runner's common case has none.
template <bool WithUnary>
[[gnu::always_inline]] inline bool RealFormValueOf(const PlainForm& form, PlainNumber& n) {
  const FormOperator* o = form.operators;
  double xd, yd, r;
  if (form.operatorCount == 1 && (!WithUnary || o->cls != PlainClass::Unary)) {  // two leaves
    if (!ReadReal(form, o->x, xd) || !ReadReal(form, o->y, yd))
      return false;
    int k = RealOperator(o->cls, xd, yd, r, n);
    if (k == 1)
      FormReal(n, Real6{r});
    return k != 0;
  }
  double held[FormStack];
  int top = 0;
  const FormOperator* last = o + form.operatorCount - 1;
  for (;; ++o) {
    if (WithUnary && o->cls == PlainClass::Unary) {
      if (o->x.source == FormSource::Stack)
        xd = held[--top];
      else if (!ReadReal(form, o->x, xd))
        return false;
      if (!RealUnary(o->op, xd, r))
        return false;
      if (o == last) {
        FormReal(n, Real6{r});
        return true;
      }
      held[top++] = r;
      continue;
    }
    if (o->y.source == FormSource::Stack)
      yd = held[--top];
    else if (!ReadReal(form, o->y, yd))
      return false;
    if (o->x.source == FormSource::Stack)
      xd = held[--top];
    else if (!ReadReal(form, o->x, xd))
      return false;
    int k = RealOperator(o->cls, xd, yd, r, n);
    if (k != 1)
      return k != 0;
    if (o == last) {
      FormReal(n, Real6{r});
      return true;
    }
    held[top++] = r;
  }
}

}  // namespace PlainForms
