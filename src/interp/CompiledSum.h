// CompiledSum: the term of a sum, a product or a list over a bound index
// (SUM, PRODUCT, LIST: interp/ListString runs them), compiled once for the
// run of the operation to a short array of instructions on Reals in
// registers, and worked out for each value of the index by one loop with a
// switch.
//
// A term is compiled when it is made of Real constants, the index, names
// of variables holding a Real and the operators the plain path takes on
// two Reals (+ - * / DIV MOD ^) or on one through its row's routine (SIN,
// LN, SQRT, ...). Such a term is pure: it reads the index and the
// variables and changes nothing. So the variables' numbers are read once,
// when it is compiled, an operator whose operands are all constants is
// worked out then, and a term whose value cannot be had so (a result that
// is not defined, a value that is no Real, a routine that reports, which
// the general path reports) is left, from its start, to the caller's
// general path, which does all of it. A whole power by a constant
// exponent is worked out by the products and the quotient of the squaring
// in RealWholePowerOf's order, so to the bit; any other power as the plain
// path takes it. The caller counts each term's polls: `steps`, the cells
// of the term, as the general walk counts them.
//
// The number a name or a parameter of the term holds, and whether a
// FUNCTION's formula is being worked out on its arguments (no term is
// compiled then), are the engine for plain numbers' to say: this part asks
// it through the seam below, which the engine fills when the program
// starts (PlainEngine.cpp); until then no term is compiled.
//
// The record of a term is its caller's, kept for the run of the operation
// (on the C++ stack: it takes no heap). This part owns one record of its
// own state (CompiledSum.cpp): the count of the terms worked out so, which
// the tests read. Sets no error of its own.
#pragma once

#include <cstdint>

struct Cell;
struct VariableRecord;

struct PlainNumber;
struct CompiledSumSeam {
  // PlainNumberInRun of a name without arguments or a parameter.
  bool (*leafValue)(const Cell* code, PlainNumber& n, long& steps);
  bool (*formulaBound)();  // a FUNCTION's parameters are bound to its arguments
};
extern constinit CompiledSumSeam SumLeaves;

// One instruction: `to` = x op y on the registers (y unused by the
// one-operand kinds).
enum class TermOp : uint8_t {
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDivide,
  Modulo,
  Times1,    // 1 * x: the first product of the squaring (x within the guard, else not defined)
  Power,     // x ^ y for any y: a whole one on the numbers, another by the row's routine
  Function,  // the one-operand routine of operator `routine` on x
};

struct TermInstruction {
  TermOp op;
  uint8_t to, x, y;
  uint8_t routine;  // Function, Power: the operator's number
};

constexpr int TermInstructions = 64;
constexpr int TermRegisters = 96;

// The record of one compiled term: its instructions and its registers,
// register 0 the index, the constants' registers filled when compiled.
struct CompiledTerm {
  int count = 0;      // instructions
  int registers = 1;  // registers in use
  int result = 0;     // the register of the term's value
  long steps = 0;     // the term's cells: the polls the general walk counts for it
  TermInstruction code[TermInstructions];
  double value[TermRegisters];
  bool constant[TermRegisters];  // the register holds a constant (compiling)
};

// Compiles `expression` (the operation's first operand) over the bound
// index whose record is `index`. False when it cannot be compiled.
bool CompileTerm(const Cell* expression, const VariableRecord* index, CompiledTerm& term);

// The term's value for the index `x` (a Real): true with `out`, a Real;
// false where the general path must work the term out.
bool TermValue(CompiledTerm& term, double x, double& out);

// The terms worked out by TermValue for the callers since the program
// started: each caller adds its own when its run ends.
void CountCompiledTerms(long terms);
long CompiledTermsTaken();
