// Dispatch: how the evaluator finds the code of an operator. One row per
// row of the OperatorTable, indexed by operator number: the operator's class
// (how its operands reach it), its handler (one signature for all), the
// value routines of the one- and two-operand operators whose whole work on
// plain values is one routine.
//
// This is the seam through which the evaluator calls the modules above
// this layer. The table itself (DispatchTable) is constant data the modules
// define, in modules/OperatorDispatch.cpp, so that it is complete before
// any code runs (the evaluator derives tables of its own from it while the
// program's constants are set up). Its rows are checked at compile time
// there: a row out of number order, a row missing or one too many, or a
// class that does not fit the operand count of the OperatorTable row fails
// the build. The evaluator names no module.
//
// The module services below are the few operations of the modules the
// evaluator applies to operands it has evaluated (matrices, EIG and SVD,
// TEXTCOLOR and WINDOW); ConnectModules (modules/Modules) fills them at
// start-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

struct Cell;

// ORDER: the classes follow the groups of operator numbers.
enum class OperatorClass : uint8_t {
  None,       // row 0 and the alias rows, which compiled code never holds
  Command,    // the whole node goes to the handler, which evaluates its operands
  Statement,  // a Command allowed only while a routine runs (END..FUNCTION)
  NoOperand,  // switches and constants
  Unary,      // one operand, evaluated before the operation
  Binary,     // two operands evaluated before the operation (TEXTCOLOR, WINDOW more)
};

// The one signature of an operator's handler: as ExecuteOperator's.
using OperatorHandler = void (*)(bool valuesOnly, bool final, Cell* node, Cell*& result);
using UnaryValueRoutine = Value (*)(const Value&);
using BinaryValueRoutine = Value (*)(const Value&, const Value&);

struct DispatchRow {
  uint8_t op;  // the operator number: the row's index
  OperatorClass kind;
  OperatorHandler handler;    // never null
  UnaryValueRoutine unary;    // Unary rows: the routine on one plain value, or null
  BinaryValueRoutine binary;  // Binary rows: the routine on two plain values, or null
};

// Defined in modules/OperatorDispatch.cpp.
extern const DispatchRow DispatchTable[OperatorRowCount];

// A part of a matrix as an index list names it: rows rowFrom..rowTo and,
// when given, columns columnFrom..columnTo (a range when the index was one).
struct MatrixBounds {
  int rowFrom = 1, rowTo = 1;
  bool rowRange = false;
  int columnFrom = 1, columnTo = 1;
  bool columnRange = false;
  bool hasColumn = false;
};

struct ModuleServices {
  void (*matrixUnary)(bool final, Cell* x, int op, Cell*& result);
  void (*matrixBinary)(bool final, Cell* x, Cell* y, int op, Cell*& result);
  void (*matrixSharable)(const Cell* matrix, bool& asIs, bool& other);
  void (*evaluateMatrix)(bool final, Cell* matrix, Cell*& result);
  void (*evaluateMatrixForm)(bool final, Cell* form, Cell*& result);
  void (*eigenSystem)(Cell* node, Cell*& result, Cell*& x);
  void (*textColor)(const Cell* x, const Cell* y, const Cell* z);
  void (*window)(const Cell* x, const Cell* y, const Cell* z, const Cell* w, bool keep);
  void (*selectFromMatrix)(const Cell* m, const MatrixBounds& b, Cell*& result);
  void (*storeIntoMatrix)(Cell* m, const MatrixBounds& b, Cell* value);
};
// Defined in interp/Dispatch.cpp; filled by ConnectModules.
extern ModuleServices Services;

// The evaluator's handlers of whole classes, which the rows name.
void NullOperator(bool valuesOnly, bool final, Cell* node, Cell*& result);   // row 0
void AliasOperator(bool valuesOnly, bool final, Cell* node, Cell*& result);  // no effect
void RunOneOperand(bool valuesOnly, bool final, Cell* node, Cell*& result);
void RunTwoOperands(bool valuesOnly, bool final, Cell* node, Cell*& result);
// RANDOM while a definition is simplified (final false): kept as a formula
// over its evaluated operands, so that every call draws anew.
void KeepRandom(bool valuesOnly, Cell* node, Cell*& result);

// The answer of a module handler that this version does not carry: sets the
// pending error "<NAME> is not available in this version of QK", NAME being
// the operator's name in the OperatorTable, or `what` for a handler that
// serves no single operator.
void ModuleNotAvailable(int op);
void ModuleNotAvailable(std::string_view what);

// The two-operand groups that the walk and the engine for plain numbers
// both take apart before they call a row's routine.
constexpr bool IsComparison(int op) {
  return op == OP_LT || op == OP_GT || op == OP_LE || op == OP_GE || op == OP_EQ || op == OP_NE;
}
constexpr bool IsLogic(int op) { return op == OP_AND || op == OP_OR || op == OP_XOR; }
