// ValueLine: results as display lines, the pager and the trace dump (see
// the header).
#include "display/ValueLine.h"

#include <cstdio>

#include "display/FormulaWriter.h"
#include "display/NumberFormat.h"
#include "lang/Cells.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/Printer.h"
#include "value/OperatorTable.h"

// With width 77 this keeps 74 characters and adds three dots. At a width of 3 or less only the
// dots remain.
static std::string CutToWidth(const std::string& text, int width) {
  return text.substr(0, static_cast<size_t>(width > 3 ? width - 3 : 0)) + "...";
}

// The whole text on the cleared screen, then the prompt and a key. The
// writer has saved and cleared the screen already when it broke lines.
static void ShowWhole(const std::string& text, bool& overflowed, bool stopped) {
  if (!overflowed) {
    SaveScreen();
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    overflowed = true;
  }
  // After Esc nothing more is written and no key is awaited, but the screen saved here or by the
  // writer must still be restored.
  if (!stopped) {
    WriteText(text);
    WriteText("\r\n");
    WriteText(PausePromptText);
    GetKey();
  }
  RestoreScreen();
}

std::string FormatChain(const Cell* chain, bool paging, bool allCells, int width, bool quoteStrings,
                        bool& overflowed) {
  // Taken before the writer runs, since both it and ShowWhole may clear the screen.
  int left = WindowLeft(), top = WindowTop(), right = WindowRight(), bottom = WindowBottom();
  int x = WhereX(), y = WhereY();
  std::string text, firstLine;
  overflowed = false;
  int key = 0;
  if (!chain)
    text = "NIL";
  else
    key = WriteCells(chain, firstLine, text, overflowed, paging, allCells, width, quoteStrings,
                     ScreenMode, nullptr, true);
  // Once lines were broken, text holds only the unfinished last one and may be short, so
  // overflowed has to be tested as well.
  bool tooLong = static_cast<int>(text.size()) > width;
  if (paging && (overflowed || tooLong)) {
    if (!overflowed)
      firstLine = CutToWidth(text, width);
    ShowWhole(text, overflowed, key == EscKey);
  } else if (tooLong) {
    firstLine = CutToWidth(text, width);
    overflowed = true;
  } else {
    firstLine = text;
  }
  SetWindow(left, top, right, bottom);
  // Follows SetWindow because x and y were read while that window was active.
  GotoXY(x, y);
  return firstLine;
}

std::string ValueLine(const Cell* chain, bool paging, int width) {
  bool overflowed = false;
  return FormatChain(chain, paging, true, width, true, overflowed);
}

std::string FirstValueLine(const Cell* chain, bool paging, int width) {
  bool overflowed = false;
  return FormatChain(chain, paging, false, width, true, overflowed);
}

// ---- Trace dump ----

// A line of the dump, `depth` blanks in (one a level of nesting).
static void TraceLine(int depth, const std::string& line) {
  PrintLine(std::string(static_cast<size_t>(depth), ' ') + line);
}

static std::string Padded(int n, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%*d", width, n);
  return buffer;
}

static void DumpCell(const Cell* c, int depth);

// A formula can nest deeper than a trace line is worth reading, or than
// the stack would take a dump of it (one that the evaluator stopped as too
// complex): past that the dump writes "..." for what lies further in.
constexpr int TraceDepthShown = 256;
constexpr long TraceStackReserve = 256 * 1024;

static bool RoomToDump(int depth) {
  if (depth <= TraceDepthShown && StackLeft() >= TraceStackReserve)
    return true;
  TraceLine(depth, "...");
  return false;
}

// Up to `limit` cells of a chain (all when negative), one blank further in.
static void DumpNested(const Cell* chain, int depth, int limit = -1) {
  if (chain && !RoomToDump(depth + 1))
    return;
  for (const Cell* c = chain; c && limit != 0 && !ErrorPending(); c = c->next, --limit)
    DumpCell(c, depth + 1);
}

static void DumpConstant(const Value& v, int depth) {
  if (IsFloatKind(v.kind) || v.kind == ValueKind::BigNumber || v.kind == ValueKind::Boolean ||
      v.kind == ValueKind::Undefined)
    TraceLine(depth, OutputString(v));
}

static void DumpMatrix(const Cell* m, int depth) {
  TraceLine(depth, "MATRIX" + Padded(m->rows, 3) + Padded(m->columns, 3));
  if (!m->matrix || !RoomToDump(depth + 1))
    return;
  for (int i = 1; i <= m->rows && !ErrorPending(); ++i)
    for (int j = 1; j <= m->columns && !ErrorPending(); ++j) {
      const Cell* e = MatrixElement(const_cast<Cell*>(m), i, j);
      if (e)
        DumpCell(e, depth + 1);
      else
        TraceLine(depth + 1, "NIL");
    }
}

static void DumpCell(const Cell* c, int depth) {
  switch (c->kind) {
  case CellKind::Constant:
    return DumpConstant(c->value, depth);
  case CellKind::Parameter:
    return TraceLine(depth, "*" + Padded(c->index, 2) + "*" + c->name);
  case CellKind::Name:
    TraceLine(depth, c->name);
    if (c->args)
      DumpNested(c->args, depth);
    return;
  case CellKind::Operator:
    TraceLine(depth, OperatorName(c->op));
    DumpNested(c->operands, depth);
    return;
  case CellKind::List:
    TraceLine(depth, "LIST " + Padded(c->count, 4));
    DumpNested(c->elements, depth);
    return;
  case CellKind::Sublist:
    TraceLine(depth, "SUBLIST");
    DumpNested(c->items, depth, 4);
    return;
  case CellKind::Matrix:
    return DumpMatrix(c, depth);
  case CellKind::MatrixForm:
    TraceLine(depth, "MATRIXFORM");
    DumpNested(c->rowsChain, depth);
    return;
  case CellKind::Row:
    if (c->element)
      DumpCell(c->element, depth);
    if (c->endOfRow)
      TraceLine(depth, "END OF ROW");
    return;
  }
}

void TraceDump(const Cell* chain) {
  if (!chain)
    return TraceLine(0, "NIL");
  for (const Cell* c = chain; c && !ErrorPending(); c = c->next)
    DumpCell(c, 0);
}
