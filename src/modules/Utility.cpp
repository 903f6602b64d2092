#include "modules/Utility.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "display/NumberFormat.h"
#include "display/ValueLine.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/ListString.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/MatrixOperators.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "platform/StandardOutput.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"
#include "value/ValueRecord.h"

static uint64_t RandomState = 0;  // the generator's whole state

void SeedRandom(uint64_t seed) { RandomState = seed; }

void InitUtilityModule() {
  std::random_device device;
  SeedRandom((static_cast<uint64_t>(device()) << 32) ^ device());
}

// A whole real constant in lo..hi into n; false otherwise.
static bool WholeIn(const Value& v, int lo, int hi, int& n) {
  if (!IsRealKind(v.kind) || !IsWhole(v))
    return false;
  double x = ToDouble(v.re);
  if (x < lo || x > hi)
    return false;
  n = static_cast<int>(x);
  return true;
}

// ---------------------------------------------------------------- TABLE

constexpr int TableColumnWidth = 26;  // three columns fill 78 of the 80
constexpr int TableRowsOnPage = 22;   // below the heading, above the prompt row
constexpr int EscapeKey = Keys::Escape;

// Where the table goes and how far it has come.
struct TableView {
  bool screen = false;   // the cleared screen, else standard output
  std::string heading;   // written at the top of every page
  int rowsOnPage = 0;    // rows written below the heading of this page
  bool stopped = false;  // the user pressed ESC at a page end
  int left = 1, top = 1, right = 80, bottom = 25, x = 1, y = 1;  // the window it found
};

static std::string TableLine(const std::string* cells, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    // Batch output prints every value whole; a wide one pushes the next column on.
    std::string cell = BatchMode ? cells[i] : cells[i].substr(0, TableColumnWidth - 1);
    line += cell;
    size_t column = TableColumnWidth;
    if (i + 1 < n)
      line += std::string(cell.size() < column ? column - cell.size() : 1, ' ');
  }
  return line;
}

static void WriteHeading(TableView& view) {
  ClearWindow();
  WriteText(view.heading);
  view.rowsOnPage = 0;
}

// Writes the prompt on the bottom row and waits; false after ESC.
static bool PagePause() {
  GotoXY(1, 25);
  WriteText(PausePromptText);
  return GetKey() != EscapeKey;
}

static void PrintLine(const std::string& cp437) { WriteStdoutLine(cp437); }

static void OpenTable(TableView& view) {
  view.screen = !BatchMode;
  if (!view.screen) {
    PrintLine(view.heading);
    return;
  }
  view.left = WindowLeft();
  view.top = WindowTop();
  view.right = WindowRight();
  view.bottom = WindowBottom();
  view.x = WhereX();
  view.y = WhereY();
  SaveScreen();
  SetWindow(1, 1, 80, 25);
  WriteHeading(view);
}

static void TableRow(TableView& view, const std::string& line) {
  if (!view.screen) {
    PrintLine(line);
    return;
  }
  if (view.rowsOnPage == TableRowsOnPage) {
    if (!PagePause()) {
      view.stopped = true;
      return;
    }
    WriteHeading(view);
  }
  GotoXY(1, 2 + view.rowsOnPage++);
  WriteText(line);
}

static void CloseTable(TableView& view) {
  if (!view.screen)
    return;
  if (!view.stopped && ErrorText.empty())
    PagePause();
  RestoreScreen();
  SetWindow(view.left, view.top, view.right, view.bottom);
  GotoXY(view.x, view.y);
}

// One row: the index and the values of the expressions at it.
static void TableValues(TableView& view, Cell* const* expressions, int n, Real6 x) {
  std::string cells[3];
  cells[0] = OutputString(RealValue(x));
  for (int i = 0; i < n && ErrorText.empty(); ++i) {
    Cell* value = EvaluateCopy(expressions[i]);
    cells[i + 1] = FirstValueLine(value, false, BatchMode ? WholeValueWidth : TableColumnWidth - 1);
    FreeCells(value);
  }
  if (ErrorText.empty())
    TableRow(view, TableLine(cells, n + 1));
}

// TABLE(f, x, a, b, s) or TABLE(f, g, x, a, b, s).
void TableCommand(Cell* node) {
  Cell* operands = node->operands;
  int n = ChainLength(operands);
  if (n != 5 && n != 6) {
    SetError("Wrong number of arguments for TABLE");
    return;
  }
  Cell* expressions[2] = {operands, n == 6 ? operands->next : nullptr};
  int count = n - 4;
  Cell* index = count == 2 ? operands->next->next : operands->next;
  BoundRange range;
  RangeKind kind = ReadBoundRange(index->next, OP_TABLE, range);
  if (kind == RangeKind::Formula) {
    FreeCells(range.bounds);
    SetError("The range of TABLE must be real numbers");
  }
  if (kind != RangeKind::Numbers)
    return;
  BoundVariable bound;
  if (!BindVariable(index, bound))
    return;
  TableView view;
  std::string heading[3] = {StripBoundSuffix(index->name)};
  for (int i = 0; i < count; ++i)
    heading[i + 1] = FirstValueLine(expressions[i], false, TableColumnWidth - 1);
  view.heading = TableLine(heading, count + 1);
  bool suppressed = WorkingSuppressed;
  WorkingSuppressed = true;  // the Working line would write over the table
  OpenTable(view);
  for (int32_t k = 0; k < range.count && ErrorText.empty() && !view.stopped; ++k) {
    Real6 x = RangeValue(range, k);
    SetBoundReal(bound, x);
    TableValues(view, expressions, count, x);
  }
  CloseTable(view);
  WorkingSuppressed = suppressed;
  UnbindVariable(bound);
}

// ---------------------------------------------------------------- FORGET

// The record an operand of FORGET names; null with the error set.
static VariableRecord* ForgottenRecord(const Cell* c) {
  if (!CellIsKind(c, CellKind::Name) || c->args) {
    SetError(FirstValueLine(c, false, 30) + " is not a variable name");
    return nullptr;
  }
  VariableRecord* record = FindVariable(c->name);
  if (!record)
    SetError(std::string(c->name) + " is not one of your variables or functions");
  return record;
}

void ForgetCommand(Cell* node) {
  Cell* operands = node->operands;
  if (!operands) {
    SetError("FORGET expects arguments");
    return;
  }
  // Every name is checked before anything is removed, so a wrong one loses nothing.
  for (const Cell* c = operands; c && ErrorText.empty(); c = c->next)
    ForgottenRecord(c);
  if (!ErrorText.empty())
    return;
  std::string names;
  for (const Cell* c = operands; c; c = c->next) {
    VariableRecord* record = FindVariable(c->name);
    if (!record)
      continue;  // named twice
    names += (names.empty() ? "" : ", ") + std::string(c->name);
    RemoveVariable(record);
  }
  ResultNotice = names + " forgotten";
  ShowVariables(PanelPosition{VariableTop, 0});
}

// ---------------------------------------------------------------- RANDOM

// splitmix64: a whole 64-bit state stepped by a constant and mixed.
static uint64_t NextRandom() {
  uint64_t z = (RandomState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A number in [0, 1) with the 40 bits a Real6 holds, so it is exact.
static long double UnitRandom() {
  return std::ldexp(static_cast<long double>(NextRandom() >> 24), -Real6SignificandBits);
}

// A whole number from lo to hi (lo <= hi).
static Real6 WholeRandom(long double lo, long double hi) {
  long double x = lo + std::floor(UnitRandom() * (hi - lo + 1));
  return ToReal6(std::fmin(x, hi));
}

// A number in [lo, hi); a draw that rounds up to hi is drawn again.
static Real6 RealRandom(long double lo, long double hi) {
  for (;;) {
    Real6 x = ToReal6(lo + UnitRandom() * (hi - lo));
    if (ToDouble(x) < hi || lo == hi)
      return x;
  }
}

// The operand's real number; false with the error set.
static bool RandomBound(Cell* code, long double& x) {
  Value v;
  EvaluateToValue(false, false, code, v);
  bool real = IsRealKind(v.kind);
  if (real)
    x = ToDouble(v.re);
  ReleaseValue(v);
  if (!real && ErrorText.empty())
    SetError("The arguments of RANDOM must be real numbers");
  return real && ErrorText.empty();
}

void RandomNumbers(Cell* node, Cell*& result) {
  result = nullptr;
  Cell* first = node->operands;
  int n = ChainLength(first);
  if (n == 0) {
    result = NewValueCell(RealValue(ToReal6(UnitRandom())));
    return;
  }
  if (n > 2) {
    SetError("RANDOM takes at most 2 arguments");
    return;
  }
  long double a = 1, b = 0;
  if (!RandomBound(first, n == 1 ? b : a))
    return;
  if (n == 2 && !RandomBound(first->next, b))
    return;
  bool whole = a == std::floor(a) && b == std::floor(b);
  if (n == 1 && (!whole || b < 1)) {
    SetError("RANDOM(n) needs a whole number n of at least 1");
    return;
  }
  if (b < a) {
    SetError("RANDOM(a, b) needs a not above b");
    return;
  }
  result = NewValueCell(RealValue(whole ? WholeRandom(a, b) : RealRandom(a, b)));
}

// ---------------------------------------------------------------- small commands

void BeepCommand() { Beep(); }

void SetDisplayPrecision(const Value& v) {
  int p = 0;
  if (!WholeIn(v, 0, MaxDisplayDigits, p)) {
    SetError("PRECISION must be a whole number from 0 to 11");
    return;
  }
  NumberSettings.precision = static_cast<uint8_t>(p);
  ResultNotice = p == 0 ? "Display precision set to full precision"
                        : "Display precision set to " + std::to_string(p) + " digits";
}

// EIG and SVD of a scalar: the scalar as a 1 x 1 matrix, so the answer has
// the matrix form's shape (eigenvalues and eigenvectors; U, the singular
// values, V). `result` comes holding an UNDEFINED, which the answer replaces.
void EigenSystem(Cell* node, Cell*& result, Cell*& x) {
  if (!x || NotEnoughMemory(2 * sizeof(Cell)))
    return;
  Cell* m = NewMatrixCell(1, 1);
  MatrixElement(m, 1, 1) = CopyCell(x);
  Cell* answer = nullptr;
  MatrixUnary(true, m, NodeOp(node), answer);
  FreeCells(m);
  if (!answer)
    return;
  FreeCells(result);
  result = answer;
}

// A colour number from a constant cell; false when it is none in 0..hi.
static bool ColourOf(const Cell* c, int hi, int& colour) {
  return CellIsKind(c, CellKind::Constant) && WholeIn(c->value, 0, hi, colour);
}

void TextColorCommand(const Cell* x, const Cell* y, const Cell* z) {
  int text = 0, background = 0, highlight = 0;
  if (!ColourOf(x, 15, text) || !ColourOf(y, 7, background) || !ColourOf(z, 15, highlight)) {
    SetError("TEXTCOLOR needs colours from 0 to 15 (the background from 0 to 7)");
    return;
  }
  LineAttr.normal = static_cast<uint8_t>(background << 4 | text);
  LineAttr.highlight = static_cast<uint8_t>(background << 4 | highlight);
  TextAttr = LineAttr.normal;
  ResultNotice = "Text colors set";
}
