// ValueLine: a result (any chain of cells: scalars, lists, matrices,
// formulas) as the one line the calculator shows for it, cut with "..." when
// it does not fit; where the caller allows it, a long result is first shown
// whole on a cleared screen, page by page, ending with "Push any key to
// continue.". Also the trace dump of cell trees for the printer.
//
// Owns no state; the trace dump indents one blank a level of nesting.
// FormatChain leaves the console window, the cursor and (after paging) the
// screen as it found them.
// Errors: those of the formula writer (display/FormulaWriter.h); the text
// stays as far as it was built. An empty chain is "NIL", not an error.
#pragma once

#include <string>

#include "display/FormulaWriter.h"  // PausePromptText, NegateText

struct Cell;

// A width no value reaches: batch output (-e, --batch) prints values whole.
constexpr int WholeValueWidth = 1 << 30;

// The display text of `chain`, at most `width` characters (a longer one is
// its first width-3 characters and "..."). allCells separates every cell of
// the chain by ","; otherwise only the first is written. With paging, a
// result longer than `width` is shown whole on the cleared screen first and
// a key is awaited. `overflowed` tells whether the text had to be cut.
std::string FormatChain(const Cell* chain, bool paging, bool allCells, int width, bool quoteStrings,
                        bool& overflowed);
// The whole chain, cells separated by ",", strings quoted.
std::string ValueLine(const Cell* chain, bool paging, int width);
// Only the first cell of the chain, strings quoted.
std::string FirstValueLine(const Cell* chain, bool paging, int width);

// Writes the chain to the printer, one line per cell with the current
// indentation; nested chains one blank further in.
void TraceDump(const Cell* chain);
