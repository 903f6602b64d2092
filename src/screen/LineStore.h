// LineStore: the two windows' text, geometry and cursor, the drawing of
// their lines in the colours of their compile state, the cursor moves with
// scrolling, and the mark display used while text is marked.
//
// Owns the cursor and the state of the line under it (Cursor), the current
// window's geometry (Area) and the display attributes (LineAttr, set by the
// start-up module). The console window is the current line area whenever
// the editor runs; the cursor (Cursor.x, Cursor.y) is 1-based inside it.
// A piece holds at most Area.r characters (first piece) or Area.r - 1
// (continuation piece, whose first column is the indent).
#pragma once

#include <cstdint>

// EditLine, WindowId, the windows' line lists and save slots
#include "lang/LineRecord.h"

// The calculator screen's areas (1-based screen columns and rows).
constexpr int CalcLineLeft = 2, CalcLineRight = 49, CalcLineTop = 6, CalcLineBottom = 22;
constexpr int PaneLeft = 51, PaneRight = 79, PaneTop = 6, PaneBottom = 22;
constexpr int MessageLeft = 2, MessageRight = 58, MessageRow = 24;
constexpr int CalcHeaderLeft = 2, CalcHeaderRight = 79, CalcHeaderTop = 2, CalcHeaderBottom = 4;
// The subroutine screen's areas.
constexpr int SubLineLeft = 2, SubLineRight = 79, SubLineTop = 5, SubLineBottom = 24;
constexpr int SubHeaderLeft = 2, SubHeaderRight = 79, SubHeaderTop = 2, SubHeaderBottom = 3;

// The cursor and the logical line under it, with the marking of text
// buffers and the way text is going in.
struct LineCursor {
  int x = 1, y = 1;         // 1-based inside the line area
  int lineLength = 0;       // characters of the logical line under the cursor, at most 2048
  bool insertMode = true;   // toggled by Ins
  bool entryDirty = false;  // the logical line under the cursor changed since compiled or left
  bool marking = false;     // text buffers: marking is in progress
  int markedLines = 0;      // text buffers: the signed count of rows moved while marking
  // The text going in was not typed: a text buffer typed back or a pasted
  // line end. Split lines get no indent, and a compile error stays on its
  // line instead of showing in a box. Set around the insertion and cleared after.
  bool typingBack = false;
};
extern LineCursor Cursor;

// Geometry of the current window's line area (screen columns and rows).
struct LineArea {
  int left = CalcLineLeft, right = CalcLineRight, top = CalcLineTop, bottom = CalcLineBottom;
  int r = CalcLineRight - CalcLineLeft;      // right - left
  int w = CalcLineRight - CalcLineLeft + 1;  // width
  int h = CalcLineBottom - CalcLineTop + 1;  // height
};
extern LineArea Area;

// Display attributes, set by the start-up module. `normal` is the line
// text's attribute; on a monochrome display marking uses the last three.
struct LineAttributes {
  uint8_t highlight = 0x0E;  // changed or wrong entries: yellow on black
  uint8_t normal = 0x07;
  uint8_t plain = 0x07, markedPlain = 0x70, markedHighlight = 0x78;
  bool colourDisplay = true;
};
extern LineAttributes LineAttr;

// Loads the geometry of a window and makes the console window its line area.
void SetGeometry(WindowId window);
// Makes one empty line the whole text of both windows (the old lines are not freed).
void InitWindows();
// The save slot of a window.
WindowSlot& SlotOf(WindowId window);

// Characters a piece may hold in the current window.
int PieceCapacity(const EditLine* line);
// The cursor's text position in the current piece (column, less the indent).
int TextPosition();
// Sum of the text lengths of the logical line holding `line`.
int LogicalLength(const EditLine* line);
// Compiles the logical line holding `line` (given its last piece).
void CompileLogicalLine(EditLine* line);
// Compiles the logical line whose last piece is `last`, as a line of the
// window that is current. The editor and the batch runner call it. While
// Cursor.typingBack is set (the editor inserts lines it did not type one by
// one: a text buffer recalled, a paste) an error stays on its line.
void CompileLine(EditLine* last);

// Unlinks and frees a record; when row is 1..AreaH its screen row is
// deleted and the line that comes into the bottom row is drawn. Neither the
// cursor nor the current line changes. Keeps FirstLine true.
void DeleteLine(EditLine* line, int row);
// Frees a whole list of records from `first` on.
void FreeLines(EditLine* first);

// The three ways to draw a line on the cursor's row (from column 1):
// coloured by its logical line's state, highlighted, normal.
void DrawLineStateColoured(const EditLine* line);
void DrawLineHighlighted(const EditLine* line);
void DrawLineNormal(const EditLine* line);
// Draws the logical line holding `line` (shown at `row`), normal or
// highlighted, from its first piece or row 1; the cursor is put back.
void DrawLogicalLine(const EditLine* line, int row, bool highlighted);
// Clears the bottom row and draws `line` there, state-coloured.
void DrawBottomRow(const EditLine* line);
// Puts the console cursor where Cursor.x, Cursor.y say.
void PlaceCursor();

// The first change of the logical line under the cursor: Cursor.entryDirty, State
// 2 and the line drawn highlighted.
void MarkChanged();

// Cursor moves. Down on the last record appends an empty logical line; Up
// drops a blank trailing piece it leaves; leaving a changed logical line of
// the subroutine window compiles it.
void CursorUp();
void CursorDown();
void CursorLeft();
void CursorRight();
void CursorHome();
void CursorEnd();
void CursorPageUp();
void CursorPageDown();
void PreviousLogicalLine();
void NextLogicalLine();

// The mark display, straight in the text screen's attributes of the line area.
void ToggleCell(int column, int row);
void ToggleRange(int column1, int row1, int column2, int row2);
void UnmarkAll();

// Redraws the whole line area from the record on row 1 (state-coloured),
// clearing the rows below the window's last record.
void RedrawLineArea();
