/*
 * Computes formulas at single points in double arithmetic and turns the results back into values
 * and cells. ValueAt and ValueAtComplex store the point in the caller's bound variable, then
 * CurrentValue evaluates the code; the variable still holds the last point afterwards. NumberValue
 * is the way back, with range check and rounding in one place. NeedsNumbers walks the code without
 * evaluating it.
 */
#include "modules/NumericSupport.h"

#include <cmath>

#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

std::string OperatorText(int op) { return OperatorTable[op].name; }

std::string UserVariableName(const Cell* nameCell) {
  return nameCell ? StripBoundSuffix(nameCell->name) : std::string();
}

// Goes through NumberValue, so a number out of Real6 range is shown as UNDEFINED.
std::string NumberText(std::complex<double> z) { return OutputString(NumberValue(z)); }

// When the answer is false, z keeps what it held before.
bool CellNumber(const Cell* c, std::complex<double>& z) {
  if (!c || c->kind != CellKind::Constant)
    return false;
  if (IsFloatKind(c->value.kind)) {
    z = {ToDouble(c->value.re), ToDouble(c->value.im)};
    return true;
  }
  if (c->value.kind == ValueKind::BigNumber) {
    Real6 re, im;
    BigNumberToReals(c->value, re, im);
    z = {ToDouble(re), ToDouble(im)};
    return true;
  }
  return false;
}

Value NumberValue(std::complex<long double> z) {
  long double limit = ToDouble(Real6Limit);
  long double re = z.real(), im = z.imag();
  // The range is tested before ToReal6 sees the parts. With the limit of 1E37, 1E38 gives
  // UNDEFINED, 2+0i a Real and 2+3i a Complex.
  if (!std::isfinite(re) || !std::isfinite(im) || std::fabs(re) > limit || std::fabs(im) > limit)
    return UndefinedValue;
  if (im == 0)
    return RealValue(ToReal6(re));
  return ComplexValue(ToReal6(re), ToReal6(im));
}

Cell* NumberCell(std::complex<long double> z) { return NewValueCell(NumberValue(z)); }

// The value of the formula with the variable already set.
static bool CurrentValue(PointFunction& f, const std::string& point, std::complex<double>& y) {
  Value v;
  EvaluateToValue(false, false, f.code, v);
  if (!ErrorText.empty()) {
    // v is released on the failing path as well, since the evaluation may have stored something
    // before the error.
    ReleaseValue(v);
    return false;
  }
  bool number = IsFloatKind(v.kind);
  if (number)
    y = {ToDouble(v.re), ToDouble(v.im)};
  ReleaseValue(v);
  if (!number && !f.quiet)
    SetError(OperatorText(f.op) + ": " + f.what + " is not a number at " + f.variable + " = " +
             point);
  return number;
}

bool ValueAt(PointFunction& f, double x, std::complex<double>& y) {
  // The variable and the error message both use the rounded point, so the message names the point
  // really tried.
  Real6 r = ToReal6(x);
  SetBoundReal(*f.bound, r);
  return CurrentValue(f, FormatReal(r), y);
}

bool ValueAtComplex(PointFunction& f, std::complex<double> x, std::complex<double>& y) {
  if (x.imag() == 0)
    return ValueAt(f, x.real(), y);
  Value v = NumberValue(x);
  SetBoundValue(*f.bound, v);
  return CurrentValue(f, OutputString(v), y);
}

constexpr int FunctionLevels = 4;  // one-line functions looked into for routines

static bool NumericOnlyOperator(int op) {
  return op == OP_IN || op == OP_FIN || op == OP_INTEG || op == OP_DIFFG || op == OP_SOLVEPOLY ||
         op == OP_IMPLICIT || op == OP_SORT;
}

// Follows the successors in a loop and goes into arguments, operands and list elements by
// recursion. Only entering a one-line function's code lowers levels, so a function that calls
// itself is entered four times from the start value 4 and then left alone.
static bool ChainNeedsNumbers(const Cell* c, int levels) {
  for (; c; c = c->next) {
    switch (c->kind) {
    case CellKind::Name: {
      if (FindProcedure(c->name))
        return true;
      VariableRecord* r = FindVariable(c->name);
      if (r && r->kind == FunctionRecordKind && levels > 0 &&
          ChainNeedsNumbers(r->code, levels - 1))
        return true;
      if (ChainNeedsNumbers(c->args, levels))
        return true;
      break;
    }
    case CellKind::Operator:
      if (NumericOnlyOperator(c->op) || ChainNeedsNumbers(c->operands, levels))
        return true;
      break;
    case CellKind::List:
      if (ChainNeedsNumbers(c->elements, levels))
        return true;
      break;
    default:
      break;
    }
  }
  return false;
}

bool NeedsNumbers(const Cell* code) {
  if (!code)
    return false;
  Cell* lone = CopyCell(code);  // the code cell alone, not its successors
  bool needs = ChainNeedsNumbers(lone, FunctionLevels);
  FreeCells(lone);
  return needs;
}
