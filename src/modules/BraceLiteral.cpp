/*
 * Compiles the tokens between a pair of braces into one cell, a list or a matrix. The span is
 * split together with its two enclosing tokens, and a ";" among the separators selects the matrix
 * form. Matrix elements become a chain of Row cells, with endOfRow marking where each row stops.
 */
#include "modules/BraceLiteral.h"

#include "compile/ArgumentCompiler.h"
#include "compile/ExpressionCompiler.h"
#include "lang/Cells.h"
#include "platform/PendingError.h"

namespace {

constexpr int ElementLevel = 1;

// Entry 1 is the token before the first piece, so separators start at entry 2.
bool HasRowSeparator(const SplitList& split) {
  for (int i = 2; i <= split.at[0]; i++)
    if (TokenView(split.at[i]) == ";")
      return true;
  return false;
}

// A Row cell for piece i, flagged when a ";" or the closing brace follows it.
Cell* CompileElement(const SplitList& split, int i) {
  Cell* row = NewCell(CellKind::Row);
  CompileExpression(split.at[i] + 1, split.at[i + 1] - 1, ElementLevel, row->element);
  row->endOfRow = i == split.at[0] || TokenView(split.at[i + 1]) == ";";
  return row;
}

// rows: elements { "," elements } { ";" elements { "," elements } } [ ";" ]
void CompileMatrixForm(const SplitList& split, Cell*& out) {
  out = NewCell(CellKind::MatrixForm);
  int n = split.at[0];
  // {a, b;} ends with an empty piece after its last ";": no row of its own.
  if (split.at[n + 1] == split.at[n] + 1 && TokenView(split.at[n]) == ";")
    n--;
  // Each cell is linked in as soon as it is built, so after an error `out` still holds the
  // elements compiled so far.
  Cell** tail = &out->rowsChain;
  int rowLength = 0, firstRowLength = -1;
  for (int i = 1; i <= n && ErrorText.empty(); i++) {
    std::string_view separator = TokenView(split.at[i]);
    if (i > 1 && separator != "," && separator != ";") {
      SetError("The elements of a matrix are separated by , and its rows by ;");
      break;
    }
    // Neighbouring boundaries enclose no tokens, as in {1,,2}.
    if (split.at[i + 1] == split.at[i] + 1) {
      SetError("A matrix element is missing");
      break;
    }
    *tail = CompileElement(split, i);
    rowLength++;
    if (i == n)
      (*tail)->endOfRow = 1;
    if ((*tail)->endOfRow) {
      if (firstRowLength >= 0 && rowLength != firstRowLength)
        SetError("Rows of a matrix must have the same number of elements");
      // Holds the latest row's length; a mismatch ends the loop, so {1,2;3} fails on comparing 1
      // with 2.
      firstRowLength = rowLength;
      rowLength = 0;
    }
    tail = &(*tail)->next;
  }
}

}  // namespace

void CompileBraceLiteral(int first, int last, Cell*& out) {
  out = nullptr;
  if (!ErrorText.empty())
    return;
  // Empty braces arrive as last = first - 1.
  if (last < first) {
    out = NewListCell(nullptr, 0);
    return;
  }
  SplitList split;
  SplitArguments(first - 1, last + 1, split);
  if (HasRowSeparator(split))
    return CompileMatrixForm(split, out);
  out = NewListCell(nullptr, -1);
  CompileArguments(split, 0, first - 1, last + 1, -1, out->elements, 0);
}
