/*
 * Sorts operator numbers into the classes by which the plain path picks its arithmetic. A number
 * passes first a range check, then a check of its row's handler, and for two operands a comparison
 * of the row's routine with the one its class stands for. A mismatch falls back to a broader class
 * or to None, so the shortcut on two Reals is taken only where it matches the row.
 */
#include "interp/PlainForm.h"

#include "interp/Dispatch.h"
#include "value/Arithmetic.h"
#include "value/Functions.h"
#include "value/OperatorTable.h"

// The class of each operator, derived once from its dispatch row: the
// rows are constant data, complete before any code runs.

namespace {

PlainClass ClassOfBinary(int op, const DispatchRow& row) {
  switch (op) {
  case OP_AND:
  case OP_OR:
    return PlainClass::AndOr;
  case OP_PLUS:
    return row.binary == AddValues ? PlainClass::Add : PlainClass::Binary;
  case OP_MINUS:
    return row.binary == SubtractValues ? PlainClass::Subtract : PlainClass::Binary;
  case OP_TIMES:
  case OP_ELTIMES:
    return row.binary == MultiplyValues ? PlainClass::Multiply : PlainClass::Binary;
  case OP_DIVIDE:
  case OP_ELDIV:
    return row.binary == DivideValues ? PlainClass::Divide : PlainClass::Binary;
  // Here the shortcut needs a row without a routine: RealArithmetic swaps the operands itself, so
  // x = 2 and y = 6 give 6 / 2 = 3.
  case OP_LEFTDIV:
    return row.binary == nullptr ? PlainClass::LeftDivide : PlainClass::Binary;
  case OP_DIV:
    return row.binary == IntDivValues ? PlainClass::IntDivide : PlainClass::Binary;
  case OP_MOD:
    return row.binary == ModValues ? PlainClass::Modulo : PlainClass::Binary;
  case OP_POWER:
    return row.binary == PowerValues ? PlainClass::Power : PlainClass::Binary;
  default:
    break;
  }
  // A comparison whose row names a routine stops here, so that routine is not bypassed by
  // RealComparison.
  if (row.binary != nullptr)
    return PlainClass::Binary;
  switch (op) {
  case OP_LT:
    return PlainClass::Less;
  case OP_GT:
    return PlainClass::Greater;
  case OP_LE:
    return PlainClass::LessOrEqual;
  case OP_GE:
    return PlainClass::GreaterOrEqual;
  case OP_EQ:
    return PlainClass::Equal;
  case OP_NE:
    return PlainClass::NotEqual;
  default:
    return PlainClass::Binary;
  }
}

PlainClass ClassOfOperator(int op) {
  // Must precede the row lookup: the table build asks for all numbers from 0 to 255, whatever the
  // number of rows.
  if (op <= 0 || op >= OperatorRowCount)
    return PlainClass::None;
  const DispatchRow& row = DispatchTable[op];
  bool unary =
      op == OP_NOT || (op >= OP_CHS && op <= OP_PAR) || op == OP_CONJ || op == OP_TRANSPOSE;
  // NOT is accepted without a unary routine in its row, since it goes through LogicValues.
  if (unary)
    return row.handler == RunOneOperand && (row.unary || op == OP_NOT) ? PlainClass::Unary
                                                                       : PlainClass::None;
  bool binary = (op >= OP_AND && op <= OP_NE) || (op >= OP_PLUS && op <= OP_BINOM);
  if (binary && row.handler == RunTwoOperands)
    return ClassOfBinary(op, row);
  return PlainClass::None;
}

PlainClassTable BuildPlainClasses() {
  PlainClassTable table{};
  // Fills all 256 entries because PlainClassOf masks with 255: 260 would read entry 4.
  for (int op = 0; op < 256; ++op)
    table.of[op] = ClassOfOperator(op);
  return table;
}

}  // namespace

// The table of the modules is constant-initialised, so it is complete when
// this one is built.
const PlainClassTable PlainClasses = BuildPlainClasses();
