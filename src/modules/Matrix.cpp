/*
 * Evaluates matrix values, builds them from other operands, reads and replaces parts of them, and
 * shows one on a screen of its own. Elements sit in one row-major array, and operands evaluated or
 * copied into it pass a common check that refuses lists and matrices. Failure travels through the
 * shared ErrorText: loops stop once it is set, and a part-filled matrix is freed instead of
 * returned. Indexing first normalizes the bounds to explicit rows and columns, which reading and
 * storing then both use. Display turns all elements into text before it touches the screen.
 */
#include "modules/Matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/FormulaWriter.h"
#include "display/ValueLine.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/MatrixArithmetic.h"
#include "modules/PrintEcho.h"
#include "msg/MessageBox.h"
#include "names/BoundVariables.h"
#include "names/NameRules.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

void InitMatrixModule() {}

// MatrixForm, a matrix literal not yet evaluated, counts too, so it cannot slip in as an element.
static bool IsListOrMatrix(const Cell* c) {
  return c && (c->kind == CellKind::List || c->kind == CellKind::Matrix ||
               c->kind == CellKind::MatrixForm);
}

// An element as a matrix may hold it: one cell, never a list or a matrix.
// Takes `value` over; null with the error set when refused.
static Cell* AsElement(Cell* value) {
  // A null value with no error pending means there was nothing to store, so an undefined cell
  // takes the slot. With an error pending, null lets the caller's loop stop.
  if (!value)
    return ErrorText.empty() ? NewUndefinedCell() : nullptr;
  // An element is a single cell; whatever is chained behind the first one is dropped so that it
  // cannot leak or be stored along with it.
  if (value->next)
    FreeCells(value->next);
  if (IsListOrMatrix(value)) {
    SetError("A matrix element cannot be a list or a matrix");
    FreeCells(value);
    return nullptr;
  }
  return value;
}

// A null from the evaluation stays null here and does not become an undefined cell. ElementText
// later writes such a slot as UNDEFINED.
static Cell* EvaluateElement(bool final, Cell* code) {
  Cell* value = EvaluateCopy(code, final);
  return value ? AsElement(value) : nullptr;
}

// A matrix left part-filled by an error is freed whole.
static void FinishMatrix(Cell*& m, Cell*& result) {
  if (!ErrorText.empty())
    FreeCells(m);
  result = m;
}

// ---------------------------------------------------------------- evaluation

void MatrixSharable(const Cell* matrix, bool& asIs, bool& other) {
  // Starts from the assumption that every element is a constant and gives it up at the first cell
  // that is not. An empty slot counts as constant, and the two flags end up as opposites.
  asIs = true;
  other = false;
  // The cast comes before the multiplication so the product is computed as a long. The largest
  // case, 32767 x 32767 = 1073676289, fits even a 32-bit long.
  long n = static_cast<long>(matrix->rows) * matrix->columns;
  for (long k = 0; k < n; ++k) {
    const Cell* e = matrix->matrix[k];
    if (e && e->kind != CellKind::Constant) {
      asIs = false;
      other = true;
    }
  }
}

// Builds a new matrix and leaves the given one untouched. Testing m in the loop covers a refused
// allocation, and testing ErrorText stops at the first element that fails.
void EvaluateMatrix(bool final, Cell* matrix, Cell*& result) {
  result = nullptr;
  Cell* m = TakeMatrixOrFail(matrix->rows, matrix->columns);
  long n = static_cast<long>(matrix->rows) * matrix->columns;
  for (long k = 0; m && k < n && ErrorText.empty(); ++k)
    m->matrix[k] =
        matrix->matrix[k] ? EvaluateElement(final, matrix->matrix[k]) : NewUndefinedCell();
  FinishMatrix(m, result);
}

// Rows and columns of a literal from its end-of-row flags.
static bool LiteralShape(const Cell* form, long& rows, long& columns) {
  rows = 0;
  columns = 0;
  long inRow = 0;
  for (const Cell* r = form->rowsChain; r; r = r->next) {
    ++inRow;
    if (!r->endOfRow)
      continue;
    // The first row has nothing to be compared with; it sets the width the later rows must match.
    if (rows > 0 && inRow != columns) {
      SetError("Rows of a matrix must have the same number of elements");
      return false;
    }
    columns = inRow;
    ++rows;
    inRow = 0;
  }
  if (rows == 0) {
    SetError("A matrix needs at least one element");
    return false;
  }
  return true;
}

// The shape is settled before anything is allocated or evaluated, so an uneven literal fails
// without running its elements. The chain is already in row order, which lets k simply count up.
void EvaluateMatrixForm(bool final, Cell* form, Cell*& result) {
  result = nullptr;
  long rows = 0, columns = 0;
  if (!LiteralShape(form, rows, columns))
    return;
  Cell* m = TakeMatrixOrFail(rows, columns);
  long k = 0;
  for (Cell* r = form->rowsChain; m && r && ErrorText.empty(); r = r->next, ++k)
    m->matrix[k] = r->element ? EvaluateElement(final, r->element) : NewUndefinedCell();
  FinishMatrix(m, result);
}

// Zero, a negative number or a value that is not real brings back the default; it is not reported
// as an error.
void SetMatrixToleranceValue(const Value& v) {
  if (IsRealKind(v.kind) && v.re.x > 0) {
    NumberSettings.matrixTolerance = v.re;
    ResultNotice = "Matrix tolerance reset";
    return;
  }
  NumberSettings.matrixTolerance = DefaultMatrixTolerance;
  ResultNotice = "Matrix tolerance reset to default value";
}

// ---------------------------------------------------------------- constructors

// A whole dimension 1..32767 from an evaluated operand.
static bool ReadDimension(Cell* code, int op, long& n) {
  Value v;
  EvaluateToValue(false, false, code, v);
  if (!ErrorText.empty())
    return false;
  // The kind is tested first because the later tests read the real part. The range test also comes
  // before the cast to long, so the cast cannot overflow.
  if (!IsRealKind(v.kind) || !IsWhole(v) || v.re.x < 1 || v.re.x > MaxMatrixDimension) {
    SetError(std::string(OperatorTable[op].name) + " needs whole dimensions from 1 to 32767");
    return false;
  }
  n = static_cast<long>(v.re.x);
  return true;
}

// Every slot gets a cell of its own, even when all values are equal, so one element can later be
// freed or replaced alone. With identity set, fill is ignored.
static Cell* FilledMatrix(long rows, long columns, bool identity, const Value& fill) {
  Cell* m = TakeMatrixOrFail(rows, columns);
  for (long i = 0; m && i < rows; ++i)
    for (long j = 0; j < columns; ++j)
      m->matrix[i * columns + j] = NewValueCell(identity ? (i == j ? OneValue : ZeroValue) : fill);
  return m;
}

// A single dimension gives a square matrix. OP_EYE never reads a second one, and any operator
// other than OP_EYE and OP_ONES is filled with zeros.
void SpecialMatrix(Cell* node, Cell*& result, bool) {
  result = nullptr;
  int op = NodeOp(node);
  long rows = 0, columns = 0;
  if (!ReadDimension(node->operands, op, rows))
    return;
  columns = rows;
  if (op != OP_EYE && node->operands->next && !ReadDimension(node->operands->next, op, columns))
    return;
  result = FilledMatrix(rows, columns, op == OP_EYE, op == OP_ONES ? OneValue : ZeroValue);
}

// One range of MATRIX: start, end and step as reals with the step count.
struct MatrixRange {
  double start = 0, step = 1;
  long count = 0;
};

static bool ReadRealOperand(Cell* code, double& x) {
  Value v;
  EvaluateToValue(false, false, code, v);
  if (!ErrorText.empty())
    return false;
  if (!IsRealKind(v.kind)) {
    SetError("The ranges of MATRIX must be real numbers");
    return false;
  }
  x = v.re.x;
  return true;
}

// The end need not fall on a step: 1 to 6 by 2 gives 1, 3, 5. A range may run downwards with a
// negative step: 5 to 1 by -2 gives (1 - 5) / -2 = 2 steps, so 3 points.
static bool ReadMatrixRange(Cell* start, Cell* end, Cell* step, MatrixRange& r) {
  double a = 0, b = 0, s = 1;
  if (!ReadRealOperand(start, a) || !ReadRealOperand(end, b) || (step && !ReadRealOperand(step, s)))
    return false;
  if (s == 0) {
    SetError("The step of MATRIX must not be 0");
    return false;
  }
  // The small addition absorbs rounding in the division: a quotient of 2.9999999999 becomes 3
  // steps and so 4 points, where a plain floor would lose the end point.
  double steps = std::floor((b - a) / s + 1e-9);
  // Steps are below 0 when the end lies on the wrong side of the start, as in 5 to 1 by 1. The
  // check is made on the double, before the cast to long.
  if (steps < 0 || steps + 1 > MaxMatrixDimension) {
    SetError("A matrix has 1 to 32767 rows and columns");
    return false;
  }
  r.start = a;
  r.step = s;
  r.count = static_cast<long>(steps) + 1;
  return true;
}

// k counts from 1; a chain shorter than k gives null.
static Cell* Operand(Cell* operands, int k) {
  Cell* c = operands;
  while (c && --k > 0)
    c = c->next;
  return c;
}

// The layout of MATRIX's operands: f, i, a, b, [s], j, c, d, [t]. With eight
// the compiler bound the 5th or the 6th; the bound one is a name.
static bool MatrixLayout(Cell* operands, Cell* (&at)[9]) {
  int n = ChainLength(operands);
  for (Cell*& c : at)
    c = nullptr;
  int second = n == 7 ? 5 : 6;
  // Eight operands mean exactly one step was given. If the 5th is a name holding BoundMark it is
  // j, and the step belongs to the columns; otherwise the 5th is the row step.
  if (n == 8) {
    Cell* five = Operand(operands, 5);
    second = five && five->kind == CellKind::Name &&
                     std::string(five->name).find(static_cast<char>(BoundMark)) != std::string::npos
                 ? 5
                 : 6;
  }
  if (n < 7 || n > 9) {
    SetError("MATRIX expects (f, i = a TO b, j = c TO d)");
    return false;
  }
  for (int k = 0; k < 4; ++k)
    at[k] = Operand(operands, k + 1);
  at[4] = second == 6 ? Operand(operands, 5) : nullptr;
  for (int k = 0; k < 3; ++k)
    at[5 + k] = Operand(operands, second + k);
  // With 8 operands and j in 5th place, position 8 is the column step; with j in 6th place,
  // position 9 does not exist and the step stays null.
  at[8] = second + 3 <= n ? Operand(operands, second + 3) : nullptr;
  return true;
}

void MatrixFunction(Cell* node, Cell*& result, bool final) {
  result = nullptr;
  Cell* at[9];
  if (!MatrixLayout(node->operands, at))
    return;
  MatrixRange rows, columns;
  // Both ranges are read once, before i and j are bound, so the column range cannot depend on the
  // current row.
  if (!ReadMatrixRange(at[2], at[3], at[4], rows) || !ReadMatrixRange(at[6], at[7], at[8], columns))
    return;
  BoundVariable i, j;
  if (!BindVariable(at[1], i) || !BindVariable(at[5], j))
    return;
  Cell* m = TakeMatrixOrFail(rows.count, columns.count);
  for (long r = 0; m && r < rows.count && ErrorText.empty(); ++r) {
    // Each value is computed from the start and not by repeated adding, so rounding errors do not
    // build up along a long range.
    SetBoundReal(i, ToReal6(rows.start + r * rows.step));
    for (long c = 0; c < columns.count && ErrorText.empty(); ++c) {
      SetBoundReal(j, ToReal6(columns.start + c * columns.step));
      m->matrix[r * columns.count + c] = EvaluateElement(final, at[0]);
    }
  }
  FinishMatrix(m, result);
}

// Copies the elements, so the list stays with the caller. Returns null with the error set for an
// empty list or a nested list or matrix.
Cell* MatrixFromList(const Cell* list, bool column) {
  int n = ChainLength(list->elements);
  if (n == 0) {
    SetError("A matrix needs at least one element");
    return nullptr;
  }
  Cell* m = TakeMatrixOrFail(column ? n : 1, column ? 1 : n);
  long k = 0;
  for (const Cell* e = list->elements; m && e && ErrorText.empty(); e = e->next)
    m->matrix[k++] = AsElement(CopyCell(e));
  if (!ErrorText.empty())
    FreeCells(m);
  return m;
}

// An evaluated operand that the handler reads and then releases.
struct HeldOperand {
  // Set from EvaluateShared's answer: a cell that is only shared belongs to someone else and must
  // not be freed here.
  bool owned = true;
  Cell* cell = nullptr;
  HeldOperand(bool final, Cell* code) { owned = EvaluateShared(code, cell, final); }
  ~HeldOperand() {
    if (owned)
      FreeCells(cell);
  }
  // A copy would make two destructors free the same cell.
  HeldOperand(const HeldOperand&) = delete;
  HeldOperand& operator=(const HeldOperand&) = delete;
};

// Stops at the shorter side: a 2 x 3 matrix gives 2 elements. ElementCopy takes positions counted
// from 1, and tail points at the link to fill next, which keeps the order.
static Cell* DiagonalOf(const Cell* m) {
  int n = std::min(m->rows, m->columns);
  Cell* list = NewListCell(nullptr, n);
  Cell** tail = &list->elements;
  for (int k = 1; k <= n; ++k, tail = &(*tail)->next)
    *tail = ElementCopy(m, k, k);
  return list;
}

// Works both ways: a matrix gives the list of its diagonal, a list gives a square matrix with its
// elements on the diagonal, and any other value becomes a 1 x 1 matrix.
void DiagFunction(Cell* node, Cell*& result, bool final) {
  result = nullptr;
  HeldOperand x(final, node->operands);
  if (!ErrorText.empty())
    return;
  if (x.cell && x.cell->kind == CellKind::Matrix) {
    result = DiagonalOf(x.cell);
    return;
  }
  if (!x.cell || x.cell->kind != CellKind::List) {
    result = x.cell ? FilledMatrix(1, 1, false, ZeroValue) : nullptr;
    if (result) {
      FreeCells(result->matrix[0]);
      result->matrix[0] = AsElement(CopyCell(x.cell));
    }
    return;
  }
  int n = ChainLength(x.cell->elements);
  if (n == 0) {
    SetError("A matrix needs at least one element");
    return;
  }
  Cell* m = FilledMatrix(n, n, false, ZeroValue);
  int k = 0;
  for (const Cell* e = x.cell->elements; m && e && ErrorText.empty(); e = e->next, ++k) {
    // FilledMatrix has already put a zero cell in this slot; it must be freed before the pointer
    // is overwritten. In the row-major array, diagonal element k lies at k * n + k, so for n = 3
    // at 0, 4 and 8.
    FreeCells(m->matrix[k * n + k]);
    m->matrix[k * n + k] = AsElement(CopyCell(e));
  }
  FinishMatrix(m, result);
}

// A matrix is flattened row by row: a 2 x 3 one becomes 6 x 1 or 1 x 6 with the elements in stored
// order. Lists go through MatrixFromList, and any other value becomes 1 x 1.
void VectorFunction(Cell* node, Cell*& result, bool final) {
  result = nullptr;
  bool column = NodeOp(node) == OP_COLVECTOR;
  HeldOperand x(final, node->operands);
  if (!ErrorText.empty() || !x.cell)
    return;
  if (x.cell->kind == CellKind::Matrix) {
    long n = static_cast<long>(x.cell->rows) * x.cell->columns;
    Cell* m = TakeMatrixOrFail(column ? n : 1, column ? 1 : n);
    for (long k = 0; m && k < n; ++k)
      m->matrix[k] = CopyCell(x.cell->matrix[k]);
    result = m;
    return;
  }
  if (x.cell->kind == CellKind::List) {
    result = MatrixFromList(x.cell, column);
    return;
  }
  Cell* m = TakeMatrixOrFail(1, 1);
  if (m)
    m->matrix[0] = AsElement(CopyCell(x.cell));
  FinishMatrix(m, result);
}

// ---------------------------------------------------------------- indexing

static bool BoundFits(int& from, int& to, bool range, int n) {
  auto fail = [&](int index) {
    SetError("Index " + std::to_string(index) + " is out of range 1 to " + std::to_string(n));
    return false;
  };
  if (!range) {
    to = from;
    return from >= 1 && from <= n ? true : fail(from);
  }
  if (from < 1 || from > n)
    return fail(from);
  if (to > n)
    return fail(to);
  // The start is already known to be at least 1, so this also catches an end of 0 or below.
  if (to < from) {
    SetError("A part of a matrix has at least one row and one column");
    return false;
  }
  return true;
}

// Rewrites b in place into explicit rows and columns, so callers pass a copy and must use b only
// when the result is true.
bool MatrixBoundsFit(const Cell* m, MatrixBounds& b) {
  if (!b.hasColumn) {
    bool vector = m->rows == 1 || m->columns == 1;
    if (vector) {
      // The element (or elements) of a vector counted along it.
      int n = m->rows == 1 ? m->columns : m->rows;
      if (!BoundFits(b.rowFrom, b.rowTo, b.rowRange, n))
        return false;
      // The index was checked as if it were a row; for a single-row matrix it moves to the
      // columns. In a 1 x 5 matrix, [3] becomes row 1, column 3, and [2:4] becomes row 1, columns
      // 2 to 4.
      if (m->rows == 1) {
        b.columnFrom = b.rowFrom;
        b.columnTo = b.rowTo;
        b.columnRange = b.rowRange;
        b.rowFrom = b.rowTo = 1;
        b.rowRange = false;
      } else {
        b.columnFrom = b.columnTo = 1;
      }
      b.hasColumn = true;
      return true;
    }
    // One index into a matrix with several rows and columns selects whole rows: [2] in a 3 x 4
    // matrix means row 2, columns 1 to 4. Setting columnRange keeps the result a matrix.
    b.columnFrom = 1;
    b.columnTo = m->columns;
    b.columnRange = true;
    b.hasColumn = true;
    return BoundFits(b.rowFrom, b.rowTo, b.rowRange, m->rows);
  }
  return BoundFits(b.rowFrom, b.rowTo, b.rowRange, m->rows) &&
         BoundFits(b.columnFrom, b.columnTo, b.columnRange, m->columns);
}

void SelectFromMatrixCell(const Cell* m, const MatrixBounds& given, Cell*& result) {
  result = nullptr;
  MatrixBounds b = given;
  if (!MatrixBoundsFit(m, b))
    return;
  // The range flags decide, not the size: [2,3] gives the bare element, while [2:2,3] gives a 1 x
  // 1 matrix.
  if (!b.rowRange && !b.columnRange && b.hasColumn &&
      (given.hasColumn || m->rows == 1 || m->columns == 1)) {
    result = ElementCopy(m, b.rowFrom, b.columnFrom);
    return;
  }
  long rows = b.rowTo - b.rowFrom + 1, columns = b.columnTo - b.columnFrom + 1;
  Cell* part = TakeMatrixOrFail(rows, columns);
  for (long i = 0; part && i < rows; ++i)
    for (long j = 0; j < columns; ++j)
      part->matrix[i * columns + j] =
          ElementCopy(m, b.rowFrom + static_cast<int>(i), b.columnFrom + static_cast<int>(j));
  result = part;
}

// Takes value over and frees or stores it on every path. It must not share cells with m, because
// old elements are freed before the new ones are moved in.
void StoreIntoMatrix(Cell* m, const MatrixBounds& given, Cell* value) {
  MatrixBounds b = given;
  if (!MatrixBoundsFit(m, b)) {
    FreeCells(value);
    return;
  }
  long rows = b.rowTo - b.rowFrom + 1, columns = b.columnTo - b.columnFrom + 1;
  if (rows == 1 && columns == 1 && !b.rowRange && !b.columnRange &&
      (given.hasColumn || m->rows == 1 || m->columns == 1)) {
    // The new element is checked before the old one is freed, so a refused value leaves the matrix
    // as it was.
    Cell* e = AsElement(value);
    if (!e)
      return;
    Cell*& slot = MatrixElement(m, b.rowFrom, b.columnFrom);
    FreeCells(slot);
    slot = e;
    return;
  }
  // A list may fill a part that is a single row or column, and is turned the way that part lies.
  // MatrixFromList copies, so source and value are then two separate things to free.
  Cell* source = value;
  if (value && value->kind == CellKind::List && (rows == 1 || columns == 1))
    source = MatrixFromList(value, columns == 1);
  if (!source || source->kind != CellKind::Matrix || source->rows != rows ||
      source->columns != columns) {
    // A failed list conversion has already set its own, more exact error, which must not be
    // replaced.
    if (ErrorText.empty())
      SetError("Only a " + std::to_string(rows) + "x" + std::to_string(columns) +
               " matrix can be stored there");
  } else {
    for (long i = 0; i < rows; ++i)
      for (long j = 0; j < columns; ++j) {
        Cell*& slot =
            MatrixElement(m, b.rowFrom + static_cast<int>(i), b.columnFrom + static_cast<int>(j));
        FreeCells(slot);
        slot = source->matrix[i * columns + j];
        // The cell now belongs to m; clearing the source slot keeps the release below from freeing
        // it a second time.
        source->matrix[i * columns + j] = nullptr;
      }
  }
  if (source != value)
    FreeCells(source);
  FreeCells(value);
}

// ---------------------------------------------------------------- writing

static std::string ElementText(const Cell* e) { return e ? FormulaText(e, false) : "UNDEFINED"; }

constexpr size_t ScreenLineRoom = ScreenColumns - 1;  // a written line stays off the last column

// The lines of columns first..last, each column as wide as its widest element.
static void AddColumnBlock(const std::vector<std::string>& texts, const std::vector<size_t>& widths,
                           int rows, int columns, int first, int last,
                           std::vector<std::string>& lines) {
  for (int i = 0; i < rows; ++i) {
    std::string line;
    for (int j = first; j <= last; ++j) {
      const std::string& t = texts[static_cast<size_t>(i) * columns + j];
      // The width is the column's maximum, so the padding is always at least 2: in a column 5
      // wide, "12" gets 5 blanks before it.
      line += std::string(widths[j] + 2 - t.size(), ' ') + t;
    }
    // Columns are grouped to fit, so only a column too wide even by itself gets here. The cut
    // leaves room for the dots within the same limit.
    if (line.size() > ScreenLineRoom)
      line = line.substr(0, ScreenLineRoom - 3) + "...";
    lines.push_back(line);
  }
}

// The screen form's lines: the rows, right aligned by column; a matrix too
// wide for the screen comes in blocks of columns, each headed by their numbers.
static std::vector<std::string> MatrixLines(const Cell* m) {
  // All texts are made first because a column's width, and with it the grouping into blocks,
  // depends on every row.
  std::vector<std::string> texts(static_cast<size_t>(m->rows) * m->columns);
  std::vector<size_t> widths(m->columns, 0);
  for (int i = 0; i < m->rows && ErrorText.empty(); ++i)
    for (int j = 0; j < m->columns; ++j) {
      std::string& t = texts[static_cast<size_t>(i) * m->columns + j];
      t = ElementText(ElementAt(m, i + 1, j + 1));
      widths[j] = std::max(widths[j], t.size());
    }
  std::vector<std::string> lines;
  for (int first = 0; first < m->columns;) {
    int last = first;
    size_t width = widths[first] + 2;
    // Takes as many columns as fit, but always at least one, so the outer loop moves on. With a
    // room of 79 and three columns 30 wide, two take 64 and a third would make 96, so the blocks
    // are 1 to 2 and 3 to 3.
    while (last + 1 < m->columns && width + widths[last + 1] + 2 <= ScreenLineRoom)
      width += widths[++last] + 2;
    // The heading is left out when a single block holds the whole matrix.
    if (first > 0 || last + 1 < m->columns)
      lines.push_back(" Columns " + std::to_string(first + 1) + " to " + std::to_string(last + 1));
    AddColumnBlock(texts, widths, m->rows, m->columns, first, last, lines);
    first = last + 1;
  }
  return lines;
}

void ShowMatrixWhole(const Cell* m) {
  // The text is made before the screen is saved, so an error while writing an element leaves the
  // display untouched.
  std::vector<std::string> lines = MatrixLines(m);
  if (!ErrorText.empty())
    return;
  SaveScreen();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
  int count = 0;
  bool stopped = false;
  for (const std::string& line : lines) {
    WriteText(line);
    WriteText("\r\n");
    if (Boxes.echoOn)
      EchoLine(line);  // the document holds the rows the screen showed
    // Block headings count as lines too, as they take up screen rows like the rest.
    if (++count == ScreenPageLines) {
      WriteText(PausePromptText);
      if (GetKey() == EscKey) {
        stopped = true;
        break;
      }
      ClearWindow();
      count = 0;
    }
  }
  // After Esc the user has already chosen to leave, so no second key is asked for. Both ways out
  // reach RestoreScreen, which pairs with SaveScreen above.
  if (!stopped) {
    WriteText(PausePromptText);
    GetKey();
  }
  RestoreScreen();
}
