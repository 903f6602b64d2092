// LineStore: the two windows' text, geometry and cursor, and the drawing of
// their lines in the colours of their compile state.
//
// Owns the current window's geometry and cursor, the per-window save slots,
// CurrentWindow, LineLength, EntryDirty and the display attributes.
#pragma once

#include <cstdint>

struct EditLine;

enum class WindowId : uint8_t { Calculator, Subroutine };

// What a window keeps while the other one is current.
struct WindowSlot {
  EditLine* currentLine = nullptr;  // line under the cursor
  EditLine* firstLine = nullptr;    // first record of the window's list (owned by the window)
  int cursorX = 1, cursorY = 1;     // cursor column and row inside the line area
  int lineLength = 0;               // characters of the logical line under the cursor
};

extern WindowId CurrentWindow;
extern EditLine* CurrentLine;
extern EditLine* FirstLine;
extern int CursorX, CursorY;        // 1-based inside the line area
extern int LineLength;
extern bool EntryDirty;
extern WindowSlot CalculatorSlot, SubroutineSlot;

// Geometry of the current window's line area (screen columns and rows).
extern int AreaLeft, AreaRight, AreaTop, AreaBottom;
extern int AreaR, AreaW, AreaH;     // right - left, width, height

extern uint8_t HighlightAttr;       // changed or wrong entries
extern uint8_t NormalAttr;          // the console's normal text attribute
extern bool ColourDisplay;

// Loads the geometry of a window and makes the console window its line area.
void SetGeometry(WindowId window);
// Makes one empty line the whole text of both windows.
void InitWindows();

// Draws one screen line at the cursor's row, coloured by its logical line's state.
void DrawLineStateColoured(const EditLine* line);
// Draws the logical line holding `line` (shown at `row`), normal or highlighted.
void DrawLogicalLine(const EditLine* line, int row, bool highlighted);

void CursorUp();
void CursorDown();   // at the last line of the window a new empty logical line is appended
void CursorHome();
