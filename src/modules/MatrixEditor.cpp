/*
 * Edits a working copy of a variable's matrix on a full-screen grid and assigns the copy to the
 * variable when Esc ends the session. MatrixEditCommand checks the call, gets the copy from
 * StartingMatrix and saves the screen; RunEditor then redraws, reads one key and passes it on to
 * movement, cell editing or a shape change. These steps share one Editor record, and Draw scrolls
 * the view after its current cell. Typed cell text is evaluated like an entry line, so it can
 * change the variable store while the editor is open.
 */
#include "modules/MatrixEditor.h"

#include <algorithm>
#include <string>

#include "display/FormulaWriter.h"
#include "interp/Dispatch.h"
#include "interp/InputLine.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/OperatorTable.h"

void InitMatrixEditorModule() {}

namespace {

// ORDER: the screen rows of the editor, top to bottom.
constexpr int TitleRow = 1;
constexpr int ColumnNumberRow = 2;
constexpr int GridTop = 3;
constexpr int GridRows = 18;     // rows 3 to 20
constexpr int CellTextRow = 22;  // the current cell's whole text, rows 22 and 23
constexpr int KeyLineRow = 24;
constexpr int EditRow = 25;    // the line a cell is edited on
constexpr int LabelWidth = 6;  // row numbers
constexpr int CellWidth = 12;
// On a screen of 80 columns this is (80 - 6) / 12 = 6, with 2 screen columns left over at the
// right.
constexpr int GridColumns = (ScreenColumns - LabelWidth) / CellWidth;
constexpr uint8_t PlainAttribute = 0x07;
constexpr uint8_t CurrentAttribute = 0x70;  // the current cell, reversed
constexpr uint8_t TitleAttribute = 0x70;

// Two-code keys as ReadSymbolKey gives them: 300 + the second code.
constexpr int Key2(int code) { return 300 + code; }
constexpr int EnterKeyCode = 13, EscapeKeyCode = 27, BackspaceKeyCode = 8;
// UpKey is 300 + 72 = 372, above the one-byte character codes, so these keys cannot be mistaken
// for typed text.
constexpr int UpKey = Key2(72), DownKey = Key2(80), LeftKey = Key2(75), RightKey = Key2(77);
constexpr int PageUpKey = Key2(73), PageDownKey = Key2(81), HomeKey = Key2(71), EndKey = Key2(79);
constexpr int CtrlLeftKey = Key2(115), CtrlRightKey = Key2(116), CtrlUpKey = Key2(141),
              CtrlDownKey = Key2(145), DeleteKey = Key2(83), F3Key = Key2(61), F4Key = Key2(62);

constexpr char KeyLine[] =
    "Arrows PgUp PgDn Home End ^arrows: move  Enter: edit  F3/F4: row/col  Esc: store";

struct Editor {
  Cell* m = nullptr;  // the working copy, owned until stored
  std::string name;   // the variable's name as the user wrote it
  // Both count from 1 and stay within the size of m; ChangeShape clamps them again after a
  // deletion.
  int row = 1, column = 1;
  int topRow = 1, leftColumn = 1;
};

std::string ElementText(const Cell* e) { return e ? FormulaText(e, false) : "UNDEFINED"; }

std::string CellName(const Editor& ed) {
  return ed.name + "[" + std::to_string(ed.row) + "," + std::to_string(ed.column) + "]";
}

// Text is clipped at the right edge: from x = 75 of 80 columns, 80 + 1 - 75 = 6 characters fit.
// The max with 0 keeps an x beyond the edge from turning into a huge unsigned length.
void WriteAt(int x, int y, const std::string& text, uint8_t attr) {
  TextAttr = attr;
  GotoXY(x, y);
  WriteText(text.substr(0, static_cast<size_t>(std::max(0, ScreenColumns + 1 - x))));
  TextAttr = PlainAttribute;
}

// Text that is too long ends in ">" to show the cut: at width 11, 1234567890123 becomes
// 1234567890>. The width must be at least 1.
std::string RightAligned(const std::string& text, size_t width) {
  if (text.size() > width)
    return text.substr(0, width - 1) + ">";
  return std::string(width - text.size(), ' ') + text;
}

// The view moves no further than needed. With row 25 and topRow 1, the second line gives 25 - 18 +
// 1 = 8, so rows 8 to 25 show and the current one is the last.
void KeepCurrentShown(Editor& ed) {
  ed.topRow = std::min(ed.topRow, ed.row);
  ed.topRow = std::max(ed.topRow, ed.row - GridRows + 1);
  ed.leftColumn = std::min(ed.leftColumn, ed.column);
  ed.leftColumn = std::max(ed.leftColumn, ed.column - GridColumns + 1);
}

void Draw(Editor& ed) {
  KeepCurrentShown(ed);
  // Cell evaluation and message boxes run between two draws, so the window is set to the whole
  // screen again before clearing.
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  TextAttr = PlainAttribute;
  ClearWindow();
  std::string title = " MEDIT  " + ed.name + "  " + std::to_string(ed.m->rows) + " x " +
                      std::to_string(ed.m->columns) + " ";
  WriteAt(1, TitleRow, title + std::string(ScreenColumns - title.size(), ' '), TitleAttribute);
  int lastColumn = std::min<int>(ed.m->columns, ed.leftColumn + GridColumns - 1);
  int lastRow = std::min<int>(ed.m->rows, ed.topRow + GridRows - 1);
  for (int j = ed.leftColumn; j <= lastColumn; ++j)
    WriteAt(LabelWidth + 1 + (j - ed.leftColumn) * CellWidth, ColumnNumberRow,
            RightAligned(std::to_string(j), CellWidth - 1), PlainAttribute);
  for (int i = ed.topRow; i <= lastRow; ++i) {
    int y = GridTop + i - ed.topRow;
    WriteAt(1, y, RightAligned(std::to_string(i), LabelWidth - 1), PlainAttribute);
    for (int j = ed.leftColumn; j <= lastColumn; ++j) {
      bool current = i == ed.row && j == ed.column;
      // The first shown column starts at x = 7, the next at 19. Text takes 11 of the 12 places,
      // which leaves a blank between neighbours.
      WriteAt(LabelWidth + 1 + (j - ed.leftColumn) * CellWidth, y,
              RightAligned(ElementText(ElementAt(ed.m, i, j)), CellWidth - 1),
              current ? CurrentAttribute : PlainAttribute);
    }
  }
  std::string whole = CellName(ed) + " = " + ElementText(ElementAt(ed.m, ed.row, ed.column));
  // The text is split over two rows; what goes beyond two screen widths is not shown.
  WriteAt(1, CellTextRow, whole.substr(0, ScreenColumns), PlainAttribute);
  if (whole.size() > static_cast<size_t>(ScreenColumns))
    WriteAt(1, CellTextRow + 1, whole.substr(ScreenColumns, ScreenColumns), PlainAttribute);
  WriteAt(1, KeyLineRow, KeyLine, PlainAttribute);
  FlushScreen();
}

// The line a cell is edited on: typing inserts at the cursor, Left/Right,
// Home/End, BS and Del as usual. False when the user gave up with Esc.
bool EditLineAt(const std::string& prompt, std::string& text) {
  // The cursor starts behind the given text, so a character that opened the edit is followed by
  // the next one typed.
  size_t cursor = text.size();
  // One column is kept free for the cursor when it stands behind the last visible character.
  const size_t room = ScreenColumns - prompt.size() - 1;
  for (;;) {
    // Scrolls long text: with room 70 and the cursor at 75, first is 5, so characters 5 to 74 show
    // and the cursor stands right behind them.
    size_t first = cursor > room ? cursor - room : 0;
    WriteAt(1, EditRow, prompt + text.substr(first, room), PlainAttribute);
    // Wipes what a longer text left behind on this row after a deletion.
    ClearToLineEnd();
    GotoXY(static_cast<int>(prompt.size() + cursor - first) + 1, EditRow);
    FlushScreen();
    int key = ReadSymbolKey();
    if (key == EnterKeyCode && KeyWasPasted())
      continue;  // a pasted line end: the cell takes the characters, not the Enter
    if (key == EnterKeyCode)
      return true;
    if (key == EscapeKeyCode)
      return false;
    if (key == BackspaceKeyCode && cursor > 0)
      text.erase(--cursor, 1);
    else if (key == DeleteKey && cursor < text.size())
      text.erase(cursor, 1);
    else if (key == LeftKey && cursor > 0)
      --cursor;
    else if (key == RightKey && cursor < text.size())
      ++cursor;
    else if (key == HomeKey)
      cursor = 0;
    else if (key == EndKey)
      cursor = text.size();
    else if (key >= ' ' && key < BreakCharacter && text.size() < MaxLogicalLength)
      text.insert(cursor++, 1, static_cast<char>(key));
  }
}

// Evaluates the typed text as an entry line; the cell changes only on a value.
void EditCell(Editor& ed, std::string text) {
  // text is this function's own copy, so Esc can drop a half-finished edit without touching the
  // cell.
  ShowCursor(true);
  bool edited = EditLineAt(CellName(ed) + " = ", text);
  ShowCursor(false);
  if (!edited)
    return;
  std::string error;
  Cell* value = nullptr;
  EvaluateInputLine(text, error, value);
  // A break during the evaluation ends that entry alone; left set, the flag would carry over into
  // the editor.
  Interrupted = false;
  if (error.empty() && value && (value->kind == CellKind::List || value->kind == CellKind::Matrix))
    error = "A matrix element cannot be a list or a matrix";
  // An entry that gives neither a value nor an error is refused too.
  if (error.empty() && !value)
    error = "Input value was UNDEFINED";
  if (!error.empty()) {
    // A refused list or matrix is still owned here and has to be freed along with the refusal.
    FreeCells(value);
    ShowMessage(error);
    return;
  }
  if (value->next)
    FreeCells(value->next);
  // The old element is freed only at this point, after every check has passed. The reference lets
  // the new value go straight into the matrix.
  Cell*& slot = MatrixElement(ed.m, ed.row, ed.column);
  FreeCells(slot);
  slot = value;
}

Cell* ZeroCell() { return NewValueCell(ZeroValue); }

// A copy of m with a row of zeros inserted before row `at`, or row `at` left out.
Cell* WithRow(const Cell* m, int at, bool insert) {
  int rows = m->rows + (insert ? 1 : -1);
  // On failure n is null, the loop does not run, and null is returned with the error set.
  Cell* n = TakeMatrixOrFail(rows, m->columns);
  for (int i = 1; n && i <= rows; ++i)
    for (int j = 1; j <= m->columns; ++j) {
      // from is the source row, 0 standing for the new zero row. Inserting at 2 in 3 rows reads 1,
      // 0, 2, 3; deleting row 2 reads 1, 3.
      int from = insert ? (i < at ? i : i == at ? 0 : i - 1) : (i < at ? i : i + 1);
      MatrixElement(n, i, j) = from ? ElementCopy(m, from, j) : ZeroCell();
    }
  return n;
}

// The column counterpart of WithRow with the same source mapping along j. m is left untouched, so
// the caller can still keep it if this fails.
Cell* WithColumn(const Cell* m, int at, bool insert) {
  int columns = m->columns + (insert ? 1 : -1);
  Cell* n = TakeMatrixOrFail(m->rows, columns);
  for (int i = 1; n && i <= m->rows; ++i)
    for (int j = 1; j <= columns; ++j) {
      int from = insert ? (j < at ? j : j == at ? 0 : j - 1) : (j < at ? j : j + 1);
      MatrixElement(n, i, j) = from ? ElementCopy(m, i, from) : ZeroCell();
    }
  return n;
}

// F3 and F4: I inserts before the current row (column), D deletes it.
void ChangeShape(Editor& ed, bool rows) {
  uint8_t key = 0;
  AskKey(rows ? "Do you want to (I)nsert or (D)elete a row"
              : "Do you want to (I)nsert or (D)elete a column",
         key);
  int k = key >= 'a' && key <= 'z' ? key - 32 : key;
  int count = rows ? ed.m->rows : ed.m->columns;
  bool insert = k == 'I';
  if (k != 'I' && k != 'D')
    return;
  // A shape the matrix cannot take is refused aloud, not only with a beep.
  const char* what = rows ? "rows" : "columns";
  if (insert && count == MaxMatrixDimension) {
    Beep();
    return ShowMessage(std::string("A matrix has at most ") + std::to_string(MaxMatrixDimension) +
                       " " + what + ": no more can be inserted");
  }
  if (!insert && count == 1) {
    Beep();
    return ShowMessage(std::string("A matrix has at least one ") + (rows ? "row" : "column") +
                       ": the last cannot be deleted");
  }
  // The new matrix is complete before the old one is freed, so running out of memory loses no
  // data.
  Cell* n = rows ? WithRow(ed.m, ed.row, insert) : WithColumn(ed.m, ed.column, insert);
  if (!n) {
    // The error is shown here and cleared, otherwise it would stay pending after the editor has
    // already reported it.
    std::string message = ErrorText;
    ErrorText.clear();
    ShowMessage(message);
    return;
  }
  FreeCells(ed.m);
  ed.m = n;
  // Deleting row 5 of 5 moves the current row to 4. After an insertion the position is unchanged
  // and so lands on the new zeros.
  ed.row = std::min<int>(ed.row, ed.m->rows);
  ed.column = std::min<int>(ed.column, ed.m->columns);
}

// Each move is clamped to the matrix, so a page down from row 5 of 10 stops at 10 instead of 23.
// Scrolling is left to the next Draw.
void Move(Editor& ed, int key) {
  int rows = ed.m->rows, columns = ed.m->columns;
  switch (key) {
  case UpKey:
    ed.row = std::max(1, ed.row - 1);
    break;
  case DownKey:
    ed.row = std::min(rows, ed.row + 1);
    break;
  case LeftKey:
    ed.column = std::max(1, ed.column - 1);
    break;
  case RightKey:
    ed.column = std::min(columns, ed.column + 1);
    break;
  case PageUpKey:
    ed.row = std::max(1, ed.row - GridRows);
    break;
  case PageDownKey:
    ed.row = std::min(rows, ed.row + GridRows);
    break;
  case HomeKey:
    ed.column = 1;
    break;
  case EndKey:
    ed.column = columns;
    break;
  case CtrlLeftKey:
    ed.column = std::max(1, ed.column - GridColumns);
    break;
  case CtrlRightKey:
    ed.column = std::min(columns, ed.column + GridColumns);
    break;
  case CtrlUpKey:
    ed.row = 1;
    break;
  case CtrlDownKey:
    ed.row = rows;
    break;
  default:
    break;
  }
}

// A click selects the cell under it; the wheel moves a few rows.
void MouseMove(Editor& ed) {
  constexpr int WheelRows = 3;
  MouseEvent e = LastMouse();
  if (e.action == MouseAction::WheelUp)
    ed.row = std::max(1, ed.row - WheelRows);
  if (e.action == MouseAction::WheelDown)
    ed.row = std::min<int>(ed.m->rows, ed.row + WheelRows);
  // Wheel events leave here as well, as do clicks on the title, the row numbers or below the grid.
  if (e.action != MouseAction::Press || e.button != 0 || e.row < GridTop ||
      e.row >= GridTop + GridRows || e.column <= LabelWidth)
    return;
  int i = ed.topRow + (e.row - GridTop);
  // Screen columns 7 to 18 give the first shown matrix column, 19 to 30 the second.
  int j = ed.leftColumn + (e.column - LabelWidth - 1) / CellWidth;
  // The last test rejects the strip right of the grid: on 80 columns, x = 79 gives (79 - 7) / 12 =
  // 6, one past the six columns drawn.
  if (i <= ed.m->rows && j <= ed.m->columns && j < ed.leftColumn + GridColumns)
    ed.row = i, ed.column = j;
}

// Has to list the same keys as the switch in Move: a key missing here never reaches it.
bool IsMoveKey(int key) {
  switch (key) {
  case UpKey:
  case DownKey:
  case LeftKey:
  case RightKey:
  case PageUpKey:
  case PageDownKey:
  case HomeKey:
  case EndKey:
  case CtrlLeftKey:
  case CtrlRightKey:
  case CtrlUpKey:
  case CtrlDownKey:
    return true;
  default:
    return false;
  }
}

void RunEditor(Editor& ed) {
  for (;;) {
    Draw(ed);
    int key = ReadSymbolKey();
    if (key == EscapeKeyCode)
      return;
    // Enter opens the cell with its present text, while a printable key starts a new text with
    // that character. A pasted line end does neither, so pasted lines do not open cells by
    // themselves.
    if (IsMoveKey(key))
      Move(ed, key);
    else if (key == Keys::Mouse)
      MouseMove(ed);
    else if (key == EnterKeyCode && !KeyWasPasted())
      EditCell(ed, ElementText(ElementAt(ed.m, ed.row, ed.column)));
    else if (key == F3Key || key == F4Key)
      ChangeShape(ed, key == F3Key);
    else if (key >= ' ' && key < BreakCharacter)
      EditCell(ed, std::string(1, static_cast<char>(key)));
  }
}

// The matrix the editor starts from: the variable's value made a matrix.
Cell* StartingMatrix(const VariableRecord* record) {
  const Cell* v = record ? record->value : nullptr;
  // The empty list is caught here because MatrixFromList treats it as an error.
  if (!v || (v->kind == CellKind::List && !v->elements)) {
    Cell* m = TakeMatrixOrFail(1, 1);
    if (m)
      m->matrix[0] = ZeroCell();
    return m;
  }
  // A copy is edited, so the variable keeps its value until the final assignment.
  if (v->kind == CellKind::Matrix)
    return CopyCell(v);
  if (v->kind == CellKind::List)
    return MatrixFromList(v, true);
  Cell* m = TakeMatrixOrFail(1, 1);
  if (m)
    m->matrix[0] = CopyCell(v);
  return m;
}

}  // namespace

void MatrixEditCommand(Cell* node) {
  const Cell* nameCell = node ? node->operands : nullptr;
  // Only a bare name is accepted; one with arguments is refused.
  if (!nameCell || nameCell->kind != CellKind::Name || nameCell->args) {
    SetError("MEDIT needs the name of a variable");
    return;
  }
  if (BatchMode) {
    SetError("MEDIT works on the screen only");
    return;
  }
  VariableRecord* record = DefineName(nameCell, 0);
  if (!record)
    return;
  Editor ed;
  ed.name = nameCell->name;
  ed.m = StartingMatrix(record);
  // StartingMatrix has set the error already, for example for a list that contains a list.
  if (!ed.m)
    return;
  bool suppressed = WorkingSuppressed;
  WorkingSuppressed = true;
  // Draw changes the window to the whole screen, so the caller's window is noted here and set
  // again after the screen is restored.
  int left = WindowLeft(), top = WindowTop(), right = WindowRight(), bottom = WindowBottom();
  SaveScreen();
  ShowCursor(false);  // the current cell is shown reversed; the cursor only on the edit line
  RunEditor(ed);
  ShowCursor(true);
  RestoreScreen();
  SetWindow(left, top, right, bottom);
  WorkingSuppressed = suppressed;
  // A cell's entry may have run code that changed the store: the record
  // is looked up again rather than trusted.
  record = DefineName(nameCell, 0);
  if (!record) {
    // The copy still belongs to this function when the name is refused, so it is freed here.
    FreeCells(ed.m);
    return;
  }
  // The store takes over the working copy, so ed.m must not be freed after this.
  AssignValue(record, ed.m);
  LastAssignedLabel();  // the label stays what it was
  LastAssigned = record;
  ShowVariables(PanelPosition{record, 0});
  ResultNotice = "Matrix stored in " + ed.name;
}
