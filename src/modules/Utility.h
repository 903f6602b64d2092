// Utility: the utility module: TABLE, FORGET, RANDOM and the small commands.
#pragma once

struct Cell;
struct Value;

void InitUtilityModule();

// Handlers of the interpreter. Each evaluates the operands of `node` itself;
// `result` is left null by commands.
void TableCommand(Cell* node);                          // TABLE
void ForgetCommand(Cell* node);                         // FORGET
void RandomNumbers(Cell* node, Cell*& result);          // RANDOM, when it is drawn
void BeepCommand();                                     // BEEP
void SetDisplayPrecision(const Value& v);               // PRECISION
void EigenSystem(Cell* node, Cell*& result, Cell*& x);  // EIG and SVD of the evaluated operand x
void TextColorCommand(const Cell* x, const Cell* y, const Cell* z);  // TEXTCOLOR
