// LineStore: both windows' line lists, their drawing and the cursor moves.
#include "screen/LineStore.h"

#include <string>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "platform/Console.h"

// Keeps the text records of the two windows in step with what the screen shows. Text is a doubly
// linked list of pieces: a logical line is a piece numbered 1 with the higher-numbered pieces that
// follow it, and its compile state is read from that first piece. A cursor move steps CurrentLine
// and the cursor row together, scrolls at the window's edge, then settles what leaving the line
// requires: dropping a blank piece, compiling, or toggling mark cells. Drawing and moving both
// read Area, so SetGeometry has to run first for the window in use.
LineCursor Cursor;
LineArea Area;
LineAttributes LineAttr;

void SetGeometry(WindowId window) {
  bool calc = window == WindowId::Calculator;
  Area.left = calc ? CalcLineLeft : SubLineLeft;
  Area.right = calc ? CalcLineRight : SubLineRight;
  Area.top = calc ? CalcLineTop : SubLineTop;
  Area.bottom = calc ? CalcLineBottom : SubLineBottom;
  // In the calculator window, columns 2 to 49 give r = 47 and w = 48. The spare column leaves the
  // cursor a place to stand after a full piece.
  Area.r = Area.right - Area.left;
  Area.w = Area.r + 1;
  Area.h = Area.bottom - Area.top + 1;
  SetWindow(Area.left, Area.top, Area.right, Area.bottom);
}

void InitWindows() {
  CalculatorSlot = WindowSlot{};
  SubroutineSlot = WindowSlot{};
  CalculatorSlot.firstLine = CalculatorSlot.currentLine = NewLine(nullptr, nullptr, 1);
  SubroutineSlot.firstLine = SubroutineSlot.currentLine = NewLine(nullptr, nullptr, 1);
  // The live cursor and line pointers have to agree with the calculator's slot, because a window
  // switch stores the live values under CurrentWindow.
  CurrentWindow = WindowId::Calculator;
  CurrentLine = CalculatorSlot.currentLine;
  FirstLine = CalculatorSlot.firstLine;
  Cursor.x = Cursor.y = 1;
  Cursor.lineLength = 0;
  Cursor.entryDirty = false;
  Cursor.marking = false;
}

WindowSlot& SlotOf(WindowId window) {
  return window == WindowId::Calculator ? CalculatorSlot : SubroutineSlot;
}

// With Area.r = 47 a first piece holds 47 characters and a continuation 46, so with its indent
// each fills the same 47 columns.
int PieceCapacity(const EditLine* line) { return line->piece > 1 ? Area.r - 1 : Area.r; }

int TextPosition() { return CurrentLine->piece > 1 ? Cursor.x - 1 : Cursor.x; }

// Accepts any piece of the line: it backs up to piece 1, then adds texts until the next piece 1 or
// the end of the list. Indents are not counted, so pieces of 47, 46 and 10 characters give 103.
int LogicalLength(const EditLine* line) {
  while (line->piece > 1 && line->prev)
    line = line->prev;
  int n = static_cast<int>(line->text.size());
  for (const EditLine* l = line->next; l && l->piece > 1; l = l->next)
    n += static_cast<int>(l->text.size());
  return n;
}

void CompileLine(EditLine* last) {
  CompileEntry(last, CurrentWindow,
               Cursor.typingBack ? CompileErrors::OnLine : CompileErrors::Boxed);
}

void CompileLogicalLine(EditLine* line) { CompileLine(LastPiece(line)); }

void PlaceCursor() { GotoXY(Cursor.x, Cursor.y); }

void FreeLines(EditLine* first) {
  while (first) {
    // The link must be read before the record that holds it is freed.
    EditLine* next = first->next;
    FreeLine(first);
    first = next;
  }
}

static bool IsBlankLine(const EditLine* line) {
  return line->text.find_first_not_of(' ') == std::string::npos;
}

// A continuation piece takes its colour from the state of piece 1, so the whole logical line
// changes colour together.
static bool ShowsHighlighted(const EditLine* line) {
  const EditLine* first = line;
  while (first->piece > 1 && first->prev)
    first = first->prev;
  return first->state == StateChanged || first->state == StateError;
}

// Writes a piece over the whole of the cursor's row in `attr`; the rest of
// the row is cleared in the normal attribute. The break character shows as
// a blank. Cells are written straight, so the last column never wraps.
static void WritePiece(const EditLine* line, uint8_t attr) {
  int y = WhereY();
  GotoXY(1, y);
  ClearToLineEnd();
  std::string text = line->piece > 1 ? " " + line->text : line->text;
  if (static_cast<int>(text.size()) > Area.w)
    text.resize(static_cast<size_t>(Area.w));
  // TextScreen is indexed from 0 while Area and the cursor row count from 1: with Area.top = 6,
  // row 1 is index 5.
  ScreenCell* row = TextScreen[Area.top + y - 2] + (Area.left - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    row[i] = ScreenCell{c == BreakCharacter ? static_cast<uint8_t>(' ') : c, attr};
  }
  GotoXY(1, y);
}

void DrawLineStateColoured(const EditLine* line) {
  WritePiece(line, ShowsHighlighted(line) ? LineAttr.highlight : TextAttr);
}
void DrawLineHighlighted(const EditLine* line) { WritePiece(line, LineAttr.highlight); }
void DrawLineNormal(const EditLine* line) { WritePiece(line, TextAttr); }

void DrawLogicalLine(const EditLine* line, int row, bool highlighted) {
  int cx = WhereX(), cy = WhereY();
  // Backing up stops at row 1, so a line that begins above the window is drawn from its first
  // visible piece.
  while (line->prev && line->piece > 1 && row > 1) {
    line = line->prev;
    --row;
  }
  for (const EditLine* l = line; l && row <= Area.h; l = l->next, ++row) {
    if (l != line && l->piece == 1)
      break;
    if (row < 1)
      continue;
    GotoXY(1, row);
    WritePiece(l, highlighted ? LineAttr.highlight : TextAttr);
  }
  GotoXY(cx, cy);
}

void DrawBottomRow(const EditLine* line) {
  int cx = WhereX(), cy = WhereY();
  GotoXY(1, Area.h);
  DrawLineStateColoured(line);
  GotoXY(cx, cy);
}

// Callers must not go on using the record afterwards, and must move CurrentLine off it beforehand,
// since only the links and FirstLine are repaired here. A row outside the window changes the list
// without touching the screen.
void DeleteLine(EditLine* line, int row) {
  EditLine* next = line->next;
  if (line->prev)
    line->prev->next = next;
  if (next)
    next->prev = line->prev;
  if (FirstLine == line)
    FirstLine = next;
  FreeLine(line);
  if (row < 1 || row > Area.h)
    return;
  int cx = WhereX(), cy = WhereY();
  GotoXY(1, row);
  DeleteRow();
  EditLine* bottom = next;
  // After the row is deleted, `next` stands at `row`, so the record entering the bottom row is
  // Area.h - row steps further on: for row 15 of 17, two steps. If the list ends earlier, nothing
  // is drawn there.
  for (int r = row; bottom && r < Area.h; ++r)
    bottom = bottom->next;
  if (bottom)
    DrawBottomRow(bottom);
  GotoXY(cx, cy);
}

// Keeps the column on the current record: at most one past its end, never
// on a continuation piece's indent.
static void ClampColumn() {
  int limit = DisplayLength(CurrentLine) + 1;
  if (Cursor.x > limit)
    Cursor.x = limit;
  if (Cursor.x == 1 && CurrentLine->piece > 1)
    Cursor.x = 2;
}

void MarkChanged() {
  // The flag makes this cheap to call for each edit: the line is recoloured once, until leaving it
  // clears the flag.
  if (Cursor.entryDirty)
    return;
  Cursor.entryDirty = true;
  EditLine* first = CurrentLine;
  int row = Cursor.y;
  while (first->piece > 1 && first->prev) {
    first = first->prev;
    --row;
  }
  first->state = StateChanged;
  // A first piece scrolled out above the window: start on row 1.
  EditLine* line = first;
  // With the cursor on row 1 in piece 3, the walk back ends at row -1, and two steps forward
  // return to piece 3 on row 1.
  while (row < 1 && line->next && line->next->piece > 1) {
    line = line->next;
    ++row;
  }
  if (row < 1)
    return;
  for (EditLine* l = line; l && row <= Area.h; l = l->next, ++row) {
    if (l != line && l->piece == 1)
      break;
    GotoXY(1, row);
    DrawLineHighlighted(l);
  }
  PlaceCursor();
}

// Compiles the logical line holding `line` when leaving it in the
// subroutine window, and shows it normally unless it is still wrong.
static void CompileOnLeave(EditLine* line, int row) {
  CompileLogicalLine(line);
  EditLine* first = FirstPiece(line);
  // The compiler's outcome is read from piece 1; a line still changed or in error keeps its
  // highlight.
  if (first->state == StateChanged || first->state == StateError)
    return;
  DrawLogicalLine(line, row, false);
}

void CursorUp() {
  int column = Cursor.x;
  EditLine* left = CurrentLine;
  if (!left->prev)
    return;
  CurrentLine = left->prev;
  ClampColumn();
  if (Cursor.y > 1) {
    --Cursor.y;
  } else {
    // At the top edge the window scrolls instead: a row is inserted and the new current line drawn
    // in it. Either way the piece just left is now at Cursor.y + 1, which the code below relies
    // on.
    GotoXY(1, 1);
    InsertRow();
    DrawLineStateColoured(CurrentLine);
  }
  PlaceCursor();
  bool gone = false;
  // Not while marking: the mark may have started on that piece, and the
  // marker keeps a pointer to it (a random key run found the freed line).
  if (!Cursor.marking && IsBlankLine(left) &&
      (!left->next || (left->piece > 1 && left->next->piece == 1))) {
    // A blank piece is dropped when it is the last record, or when it is a continuation that ends
    // its logical line. A blank line of its own between others stays.
    DeleteLine(left, Cursor.y + 1);
    gone = true;
  }
  if (gone || left->piece == 1) {
    Cursor.lineLength = LogicalLength(CurrentLine);
    // `left` must not be compiled once it has been freed, hence the test of `gone`.
    if (CurrentWindow == WindowId::Subroutine && !Cursor.marking && !gone && Cursor.entryDirty)
      CompileOnLeave(left, Cursor.y + 1);
  }
  if (Cursor.marking) {
    ToggleRange(column, Cursor.y + 1, Cursor.x, Cursor.y);
    --Cursor.markedLines;
  }
  Cursor.entryDirty = false;
}

void CursorDown() {
  int column = Cursor.x;
  EditLine* left = CurrentLine;
  // Moving down from the last record creates a new one, so this move always succeeds; callers that
  // must not extend the text check `next` first.
  CurrentLine = left->next ? left->next : NewLine(left, nullptr, 1);
  ClampColumn();
  if (Cursor.y < Area.h) {
    ++Cursor.y;
  } else {
    GotoXY(1, 1);
    DeleteRow();
    DrawBottomRow(CurrentLine);
  }
  PlaceCursor();
  // Arriving on a piece 1 means a logical line was left. Moving between pieces of one line keeps
  // its length and its changed flag.
  if (CurrentLine->piece == 1) {
    Cursor.lineLength = LogicalLength(CurrentLine);
    if (CurrentWindow == WindowId::Subroutine && Cursor.entryDirty && !Cursor.marking)
      CompileOnLeave(left, Cursor.y - 1);
    Cursor.entryDirty = false;
  }
  if (Cursor.marking) {
    ToggleRange(column, Cursor.y - 1, Cursor.x, Cursor.y);
    ++Cursor.markedLines;
  }
}

void CursorRight() {
  if (Cursor.x <= DisplayLength(CurrentLine))
    ++Cursor.x;
  PlaceCursor();
}

void CursorLeft() {
  // Column 1 of a continuation piece is its indent, so there the cursor stops at column 2.
  if (Cursor.x > 2 || (Cursor.x == 2 && CurrentLine->piece == 1))
    --Cursor.x;
  PlaceCursor();
}

void CursorHome() {
  Cursor.x = CurrentLine->piece > 1 ? 2 : 1;
  PlaceCursor();
}

void CursorEnd() {
  Cursor.x = DisplayLength(CurrentLine) + 1;
  PlaceCursor();
}

void CursorPageUp() {
  // From inside the window the cursor goes to row 1; from row 1 it moves a window less one row.
  // With 17 rows, row 5 takes 4 steps and row 1 takes 16.
  int steps = Cursor.y >= 2 ? Cursor.y - 1 : Area.h - 1;
  for (int i = 0; i < steps && CurrentLine->prev; ++i)
    CursorUp();
}

void CursorPageDown() {
  int steps = Cursor.y < Area.h ? Area.h - Cursor.y : Area.h - 1;
  for (int i = 0; i < steps && CurrentLine->next; ++i)
    CursorDown();
}

// From a continuation piece this stops at the start of the same logical line; from a piece 1 it
// goes to the start of the one before.
void PreviousLogicalLine() {
  do {
    if (!CurrentLine->prev)
      return;
    CursorUp();
  } while (CurrentLine->piece > 1);
}

// The loop ends even on the last logical line, because CursorDown then appends a record with piece
// 1.
void NextLogicalLine() {
  do
    CursorDown();
  while (CurrentLine->piece > 1);
}

void ToggleCell(int column, int row) {
  if (column < 1 || column > Area.w || row < 1 || row > Area.h)
    return;
  uint8_t& attr = TextScreen[Area.top + row - 2][Area.left + column - 2].attr;
  if (LineAttr.colourDisplay) {
    // Swaps the three-bit foreground and background and keeps bits 3 and 7, so a second call
    // restores the cell: 0x0E becomes 0x68, then 0x0E again.
    attr = static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  } else if (attr == LineAttr.highlight) {
    attr = LineAttr.markedHighlight;
  } else if (attr == LineAttr.plain) {
    attr = LineAttr.markedPlain;
  } else if (attr == LineAttr.markedPlain) {
    attr = LineAttr.plain;
  } else {
    attr = LineAttr.highlight;
  }
}

// The range excludes its end cell and works in either direction. Since cells are toggled, moving
// back over marked text unmarks it. Columns past Area.r are skipped, so the spare cursor column is
// never inverted.
void ToggleRange(int column1, int row1, int column2, int row2) {
  if (row2 < row1 || (row2 == row1 && column2 < column1)) {
    std::swap(column1, column2);
    std::swap(row1, row2);
  }
  int c = column1, r = row1;
  while (r < row2 || (r == row2 && c < column2)) {
    if (c > Area.r) {
      c = 1;
      ++r;
      continue;
    }
    ToggleCell(c, r);
    ++c;
  }
}

static bool IsMarked(uint8_t attr) {
  if (LineAttr.colourDisplay)
    return (attr & 0xF0) != (TextAttr & 0xF0);
  // With the default monochrome attributes, 0x70 and 0x78 have both low bits clear, while 0x07 and
  // 0x0E do not.
  return (attr & 0x03) == 0;
}

void UnmarkAll() {
  for (int r = 1; r <= Area.h; ++r)
    for (int c = 1; c <= Area.r; ++c)
      if (IsMarked(TextScreen[Area.top + r - 2][Area.left + c - 2].attr))
        ToggleCell(c, r);
}

void RedrawLineArea() {
  EditLine* line = CurrentLine;
  // Row 1's record is found by going back one record for each row above the cursor, so Cursor.y
  // must already match CurrentLine.
  for (int row = Cursor.y; row > 1 && line->prev; --row)
    line = line->prev;
  for (int row = 1; row <= Area.h; ++row) {
    GotoXY(1, row);
    if (line) {
      DrawLineStateColoured(line);
      line = line->next;
    } else {
      ClearToLineEnd();
    }
  }
  PlaceCursor();
}
