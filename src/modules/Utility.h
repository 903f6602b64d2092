// Utility: the utility module: TABLE, FORGET, RANDOM and the small
// commands BEEP, PRECISION and TEXTCOLOR.
//
// Owns the state of the random number generator (seeded once at start-up,
// or by SeedRandom).
// TABLE(f, x, start, end, step) and TABLE(f, g, x, start, end, step) list
// the values of one or two expressions over the range of x: on the screen,
// page by page on a cleared screen (a key for the next page, ESC to stop),
// and on standard output in batch mode. The index lives while the table is
// made as a variable of its internal name, like SUM's.
// RANDOM: a number in [0, 1); RANDOM(n) a whole number from 1 to n;
// RANDOM(a, b) a whole number from a to b when both are whole, else a
// number in [a, b).
// Errors: a range that is not made of real numbers, FORGET of a name that is
// neither a variable nor a function, RANDOM, PRECISION and TEXTCOLOR
// operands out of their ranges. Each command does nothing after an error.
#pragma once

#include <cstdint>

struct Cell;
struct Value;

void InitUtilityModule();

// Handlers of the interpreter. Each evaluates the operands of `node` itself;
// `result` is left null by commands.
void TableCommand(Cell* node);  // TABLE
// FORGET(a, b, ...): removes the variables and one-line functions named and
// leaves the notice "A, B forgotten". A name that is neither removes nothing.
void ForgetCommand(Cell* node);
void RandomNumbers(Cell* node, Cell*& result);  // RANDOM, when it is drawn
void BeepCommand();                             // BEEP
// PRECISION(p): p whole from 0 (full precision) to 11 digits; the notice
// "Display precision set to 8 digits" (or "... set to full precision").
void SetDisplayPrecision(const Value& v);
void EigenSystem(Cell* node, Cell*& result, Cell*& x);  // EIG and SVD of the evaluated operand x
// TEXTCOLOR(text, background, highlight): the colours (0 to 15, the
// background 0 to 7) of the entry lines and of changed or wrong entries.
void TextColorCommand(const Cell* x, const Cell* y, const Cell* z);

// Starts the random numbers over from `seed` (tests, for repeatable draws).
void SeedRandom(uint64_t seed);
