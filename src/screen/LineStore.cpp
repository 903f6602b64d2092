#include "screen/LineStore.h"

#include "platform/Console.h"
#include "screen/LineRecord.h"
#include "screen/StatusLine.h"

WindowId CurrentWindow = WindowId::Calculator;
EditLine* CurrentLine = nullptr;
EditLine* FirstLine = nullptr;
int CursorX = 1, CursorY = 1;
int LineLength = 0;
bool EntryDirty = false;
WindowSlot CalculatorSlot, SubroutineSlot;

int AreaLeft = CalcLineLeft, AreaRight = CalcLineRight, AreaTop = CalcLineTop,
    AreaBottom = CalcLineBottom;
int AreaR = CalcLineRight - CalcLineLeft, AreaW = CalcLineRight - CalcLineLeft + 1,
    AreaH = CalcLineBottom - CalcLineTop + 1;

uint8_t HighlightAttr = 0x0E;  // yellow on black
uint8_t NormalAttr = 0x07;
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
}

static bool ShowsHighlighted(const EditLine* line) {
  const EditLine* first = line;
  while (first->piece > 1 && first->prev) first = first->prev;
  return first->state == StateChanged || first->state == StateError;
}

// Writes a piece at column 1 of the cursor's row in the given attribute.
static void WritePiece(const EditLine* line, uint8_t attr) {
  int y = WhereY();
  GotoXY(1, y);
  ClearToLineEnd();
  uint8_t saved = TextAttr;
  TextAttr = attr;
  std::string text = line->piece > 1 ? " " + line->text : line->text;
  for (char& c : text)
    if (static_cast<uint8_t>(c) == BreakCharacter) c = ' ';
  if (static_cast<int>(text.size()) > AreaW) text.resize(AreaW);
  // Writing the last column would wrap the cursor; put characters one by one.
  for (size_t i = 0; i < text.size(); ++i)
    TextScreen[AreaTop + y - 2][AreaLeft - 1 + i] = ScreenCell{static_cast<uint8_t>(text[i]), attr};
  TextAttr = saved;
  GotoXY(1, y);
}

void DrawLineStateColoured(const EditLine* line) {
  WritePiece(line, ShowsHighlighted(line) ? HighlightAttr : TextAttr);
}

void DrawLogicalLine(const EditLine* line, int row, bool highlighted) {
  int cx = WhereX(), cy = WhereY();
  while (line->prev && line->piece > 1 && row > 1) {
    line = line->prev;
    --row;
  }
  for (const EditLine* l = line; l && row <= AreaH; l = l->next, ++row) {
    if (l != line && l->piece == 1) break;
    GotoXY(1, row);
    WritePiece(l, highlighted ? HighlightAttr : TextAttr);
  }
  GotoXY(cx, cy);
}

void CursorUp() {
  if (!CurrentLine->prev) return;
  CurrentLine = CurrentLine->prev;
  if (CursorY > 1) {
    --CursorY;
  } else {
    GotoXY(1, 1);
    InsertRow();
    DrawLineStateColoured(CurrentLine);
  }
  GotoXY(CursorX, CursorY);
}

void CursorDown() {
  if (!CurrentLine->next) NewLine(CurrentLine, nullptr, 1);
  CurrentLine = CurrentLine->next;
  if (CursorY < AreaH) {
    ++CursorY;
  } else {
    GotoXY(1, 1);
    DeleteRow();
    GotoXY(1, AreaH);
    DrawLineStateColoured(CurrentLine);
  }
  GotoXY(CursorX, CursorY);
}

void CursorHome() {
  CursorX = 1;
  GotoXY(CursorX, CursorY);
}
