// CompileTestSupport: compiles one line the way the editor does and shows
// what came out as text, for the compiler's tests, fuzz run and benchmark.
//
// Trees are written in prefix notation: "+(1, *(2, 3))", names as compiled
// (a bound variable as its user name and "~", a parameter as "X@1"),
// strings quoted ('it''s' gives 'it's'), lists as "(1, 2)", sub-ranges as
// "[](v, 2, %%)", matrix forms as "{1, 2; 3, 4}", an operator's name from
// the table (code page 437) and its operands in brackets when it has any.
#pragma once

#include <string>
#include <string_view>

#include "screen/LineStore.h"

struct Cell;

// One cell (without its successors) and a whole chain (", " between cells).
std::string CellToPrefix(const Cell* cell);
std::string ChainToPrefix(const Cell* chain);

// What a compile left on the line's first piece.
struct CompiledLine {
  int state = 0;
  int extra = 0;
  std::string targets;  // prefix text of the target chain ("" for none)
  std::string code;     // prefix text of the code chain ("" for none)
  std::string error;    // the line's error text ("" for none)
};

// Compiles `line` (code page 437, cut into 80-character pieces) as a line
// of `window` into fresh EditLines, reports what came out and frees
// everything. A subroutine-window error is kept on the line without a
// message box.
CompiledLine CompileForTest(std::string_view line, WindowId window = WindowId::Calculator);
// The code's prefix text, or "error: " and the message.
std::string CompileToPrefix(std::string_view line, WindowId window = WindowId::Calculator);
