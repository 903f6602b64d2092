// LineStore: both windows' line lists, their drawing and the cursor moves.
#include "screen/LineStore.h"

#include <string>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "platform/Console.h"

int CursorX = 1, CursorY = 1;
int LineLength = 0;
bool InsertMode = true;
bool EntryDirty = false;

int AreaLeft = CalcLineLeft, AreaRight = CalcLineRight, AreaTop = CalcLineTop,
    AreaBottom = CalcLineBottom;
int AreaR = CalcLineRight - CalcLineLeft, AreaW = CalcLineRight - CalcLineLeft + 1,
    AreaH = CalcLineBottom - CalcLineTop + 1;

bool Marking = false;
int MarkedLines = 0;

uint8_t HighlightAttr = 0x0E;  // yellow on black
uint8_t NormalAttr = 0x07;
uint8_t PlainAttr = 0x07, MarkedPlainAttr = 0x70, MarkedHighlightAttr = 0x78;
bool ColourDisplay = true;

void SetGeometry(WindowId window) {
  bool calc = window == WindowId::Calculator;
  AreaLeft = calc ? CalcLineLeft : SubLineLeft;
  AreaRight = calc ? CalcLineRight : SubLineRight;
  AreaTop = calc ? CalcLineTop : SubLineTop;
  AreaBottom = calc ? CalcLineBottom : SubLineBottom;
  AreaR = AreaRight - AreaLeft;
  AreaW = AreaR + 1;
  AreaH = AreaBottom - AreaTop + 1;
  SetWindow(AreaLeft, AreaTop, AreaRight, AreaBottom);
}

void InitWindows() {
  CalculatorSlot = WindowSlot{};
  SubroutineSlot = WindowSlot{};
  CalculatorSlot.firstLine = CalculatorSlot.currentLine = NewLine(nullptr, nullptr, 1);
  SubroutineSlot.firstLine = SubroutineSlot.currentLine = NewLine(nullptr, nullptr, 1);
  CurrentWindow = WindowId::Calculator;
  CurrentLine = CalculatorSlot.currentLine;
  FirstLine = CalculatorSlot.firstLine;
  CursorX = CursorY = 1;
  LineLength = 0;
  EntryDirty = false;
  Marking = false;
}

WindowSlot& SlotOf(WindowId window) {
  return window == WindowId::Calculator ? CalculatorSlot : SubroutineSlot;
}

int PieceCapacity(const EditLine* line) { return line->piece > 1 ? AreaR - 1 : AreaR; }

int TextPosition() { return CurrentLine->piece > 1 ? CursorX - 1 : CursorX; }

int LogicalLength(const EditLine* line) {
  while (line->piece > 1 && line->prev)
    line = line->prev;
  int n = static_cast<int>(line->text.size());
  for (const EditLine* l = line->next; l && l->piece > 1; l = l->next)
    n += static_cast<int>(l->text.size());
  return n;
}

// Declared with the compiler (compile/StatementCompiler.h); defined here, where
// the current window is known.
bool QuietCompiles = false;

void CompileLine(EditLine* last) {
  CompileEntry(last, CurrentWindow, QuietCompiles ? CompileErrors::OnLine : CompileErrors::Boxed);
}

void CompileLogicalLine(EditLine* line) { CompileLine(LastPiece(line)); }

void PlaceCursor() { GotoXY(CursorX, CursorY); }

void FreeLines(EditLine* first) {
  while (first) {
    EditLine* next = first->next;
    FreeLine(first);
    first = next;
  }
}

static bool IsBlankLine(const EditLine* line) {
  return line->text.find_first_not_of(' ') == std::string::npos;
}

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
  if (static_cast<int>(text.size()) > AreaW)
    text.resize(static_cast<size_t>(AreaW));
  ScreenCell* row = TextScreen[AreaTop + y - 2] + (AreaLeft - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    row[i] = ScreenCell{c == BreakCharacter ? static_cast<uint8_t>(' ') : c, attr};
  }
  GotoXY(1, y);
}

void DrawLineStateColoured(const EditLine* line) {
  WritePiece(line, ShowsHighlighted(line) ? HighlightAttr : TextAttr);
}
void DrawLineHighlighted(const EditLine* line) { WritePiece(line, HighlightAttr); }
void DrawLineNormal(const EditLine* line) { WritePiece(line, TextAttr); }

void DrawLogicalLine(const EditLine* line, int row, bool highlighted) {
  int cx = WhereX(), cy = WhereY();
  while (line->prev && line->piece > 1 && row > 1) {
    line = line->prev;
    --row;
  }
  for (const EditLine* l = line; l && row <= AreaH; l = l->next, ++row) {
    if (l != line && l->piece == 1)
      break;
    if (row < 1)
      continue;
    GotoXY(1, row);
    WritePiece(l, highlighted ? HighlightAttr : TextAttr);
  }
  GotoXY(cx, cy);
}

void DrawBottomRow(const EditLine* line) {
  int cx = WhereX(), cy = WhereY();
  GotoXY(1, AreaH);
  DrawLineStateColoured(line);
  GotoXY(cx, cy);
}

void DeleteLine(EditLine* line, int row) {
  EditLine* next = line->next;
  if (line->prev)
    line->prev->next = next;
  if (next)
    next->prev = line->prev;
  if (FirstLine == line)
    FirstLine = next;
  FreeLine(line);
  if (row < 1 || row > AreaH)
    return;
  int cx = WhereX(), cy = WhereY();
  GotoXY(1, row);
  DeleteRow();
  EditLine* bottom = next;
  for (int r = row; bottom && r < AreaH; ++r)
    bottom = bottom->next;
  if (bottom)
    DrawBottomRow(bottom);
  GotoXY(cx, cy);
}

// Keeps the column on the current record: at most one past its end, never
// on a continuation piece's indent.
static void ClampColumn() {
  int limit = DisplayLength(CurrentLine) + 1;
  if (CursorX > limit)
    CursorX = limit;
  if (CursorX == 1 && CurrentLine->piece > 1)
    CursorX = 2;
}

void MarkChanged() {
  if (EntryDirty)
    return;
  EntryDirty = true;
  EditLine* first = CurrentLine;
  int row = CursorY;
  while (first->piece > 1 && first->prev) {
    first = first->prev;
    --row;
  }
  first->state = StateChanged;
  // A first piece scrolled out above the window: start on row 1.
  EditLine* line = first;
  while (row < 1 && line->next && line->next->piece > 1) {
    line = line->next;
    ++row;
  }
  if (row < 1)
    return;
  for (EditLine* l = line; l && row <= AreaH; l = l->next, ++row) {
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
  if (first->state == StateChanged || first->state == StateError)
    return;
  DrawLogicalLine(line, row, false);
}

void CursorUp() {
  int column = CursorX;
  EditLine* left = CurrentLine;
  if (!left->prev)
    return;
  CurrentLine = left->prev;
  ClampColumn();
  if (CursorY > 1) {
    --CursorY;
  } else {
    GotoXY(1, 1);
    InsertRow();
    DrawLineStateColoured(CurrentLine);
  }
  PlaceCursor();
  bool gone = false;
  // Not while marking: the mark may have started on that piece, and the
  // marker keeps a pointer to it (a random key run found the freed line).
  if (!Marking && IsBlankLine(left) &&
      (!left->next || (left->piece > 1 && left->next->piece == 1))) {
    DeleteLine(left, CursorY + 1);
    gone = true;
  }
  if (gone || left->piece == 1) {
    LineLength = LogicalLength(CurrentLine);
    if (CurrentWindow == WindowId::Subroutine && !Marking && !gone && EntryDirty)
      CompileOnLeave(left, CursorY + 1);
  }
  if (Marking) {
    ToggleRange(column, CursorY + 1, CursorX, CursorY);
    --MarkedLines;
  }
  EntryDirty = false;
}

void CursorDown() {
  int column = CursorX;
  EditLine* left = CurrentLine;
  CurrentLine = left->next ? left->next : NewLine(left, nullptr, 1);
  ClampColumn();
  if (CursorY < AreaH) {
    ++CursorY;
  } else {
    GotoXY(1, 1);
    DeleteRow();
    DrawBottomRow(CurrentLine);
  }
  PlaceCursor();
  if (CurrentLine->piece == 1) {
    LineLength = LogicalLength(CurrentLine);
    if (CurrentWindow == WindowId::Subroutine && EntryDirty && !Marking)
      CompileOnLeave(left, CursorY - 1);
    EntryDirty = false;
  }
  if (Marking) {
    ToggleRange(column, CursorY - 1, CursorX, CursorY);
    ++MarkedLines;
  }
}

void CursorRight() {
  if (CursorX <= DisplayLength(CurrentLine))
    ++CursorX;
  PlaceCursor();
}

void CursorLeft() {
  if (CursorX > 2 || (CursorX == 2 && CurrentLine->piece == 1))
    --CursorX;
  PlaceCursor();
}

void CursorHome() {
  CursorX = CurrentLine->piece > 1 ? 2 : 1;
  PlaceCursor();
}

void CursorEnd() {
  CursorX = DisplayLength(CurrentLine) + 1;
  PlaceCursor();
}

void CursorPageUp() {
  int steps = CursorY >= 2 ? CursorY - 1 : AreaH - 1;
  for (int i = 0; i < steps && CurrentLine->prev; ++i)
    CursorUp();
}

void CursorPageDown() {
  int steps = CursorY < AreaH ? AreaH - CursorY : AreaH - 1;
  for (int i = 0; i < steps && CurrentLine->next; ++i)
    CursorDown();
}

void PreviousLogicalLine() {
  do {
    if (!CurrentLine->prev)
      return;
    CursorUp();
  } while (CurrentLine->piece > 1);
}

void NextLogicalLine() {
  do
    CursorDown();
  while (CurrentLine->piece > 1);
}

void ToggleCell(int column, int row) {
  if (column < 1 || column > AreaW || row < 1 || row > AreaH)
    return;
  uint8_t& attr = TextScreen[AreaTop + row - 2][AreaLeft + column - 2].attr;
  if (ColourDisplay) {
    attr = static_cast<uint8_t>((attr & 0x88) | ((attr & 0x07) << 4) | ((attr >> 4) & 0x07));
  } else if (attr == HighlightAttr) {
    attr = MarkedHighlightAttr;
  } else if (attr == PlainAttr) {
    attr = MarkedPlainAttr;
  } else if (attr == MarkedPlainAttr) {
    attr = PlainAttr;
  } else {
    attr = HighlightAttr;
  }
}

void ToggleRange(int column1, int row1, int column2, int row2) {
  if (row2 < row1 || (row2 == row1 && column2 < column1)) {
    std::swap(column1, column2);
    std::swap(row1, row2);
  }
  int c = column1, r = row1;
  while (r < row2 || (r == row2 && c < column2)) {
    if (c > AreaR) {
      c = 1;
      ++r;
      continue;
    }
    ToggleCell(c, r);
    ++c;
  }
}

static bool IsMarked(uint8_t attr) {
  if (ColourDisplay)
    return (attr & 0xF0) != (TextAttr & 0xF0);
  return (attr & 0x03) == 0;
}

void UnmarkAll() {
  for (int r = 1; r <= AreaH; ++r)
    for (int c = 1; c <= AreaR; ++c)
      if (IsMarked(TextScreen[AreaTop + r - 2][AreaLeft + c - 2].attr))
        ToggleCell(c, r);
}

void RedrawLineArea() {
  EditLine* line = CurrentLine;
  for (int row = CursorY; row > 1 && line->prev; --row)
    line = line->prev;
  for (int row = 1; row <= AreaH; ++row) {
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
