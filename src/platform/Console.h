// Console: the 80 x 25 text screen, the console window over it and the
// stack of saved screens.
//
// Owns TextScreen (character and attribute bytes, code page 437, row by row,
// as the program reads and writes them directly), the console window, the
// cursor inside it and the current text attribute. Nothing here draws on a
// real terminal: the backend (platform/Backend.h) shows TextScreen when the
// program waits for a key or calls FlushScreen.
// Coordinates: the window is given by 1-based screen corners; the cursor is
// 1-based inside the window, as the program's windows speak of it.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct ScreenCell {
  uint8_t ch = ' ';  // code page 437 character
  uint8_t attr =
      0x07;  // attribute: foreground in the low nibble, background in bits 4-6, blink bit 7
};

// The text screen; index [row][column], both 0-based.
extern ScreenCell TextScreen[ScreenRows][ScreenColumns];
extern uint8_t TextAttr;  // attribute used by the writes below

void InitConsole();  // blank screen, whole-screen window, cursor at 1,1, attribute 0x07

// Console window by 1-based corners (column, row); out-of-range corners are clipped.
void SetWindow(int x1, int y1, int x2, int y2);
int WindowLeft();  // 1-based screen column of the window's left edge
int WindowTop();
int WindowRight();
int WindowBottom();
int WindowWidth();
int WindowHeight();

// The console window with the cursor in it, as a routine that writes
// elsewhere saves it and puts it back.
struct ConsoleWindow {
  int x1, y1, x2, y2;  // 1-based screen corners
  int cursorX, cursorY;
};
ConsoleWindow SaveConsoleWindow();
void RestoreConsoleWindow(const ConsoleWindow& window);
void GotoXY(int x, int y);  // 1-based inside the window; ignored when outside it
int WhereX();               // cursor column inside the window, 1-based
int WhereY();

void ClearWindow();     // fills the window with blanks in TextAttr; cursor to 1,1
void ClearToLineEnd();  // from the cursor to the window's right edge; cursor stays
void InsertRow();       // inserts a blank row at the cursor row; rows below move down
void DeleteRow();       // deletes the cursor row; rows below move up, a blank row at the bottom

// Writes CP437 text at the cursor in TextAttr, wrapping at the window's right
// edge and scrolling the window up at its bottom. Code 13 returns to column 1,
// 10 moves down (scrolling), 7 sounds the bell, 8 moves left.
void WriteText(std::string_view text);
void WriteChar(uint8_t c);

void Tone(int hertz, int milliseconds);  // a beep on the terminal where it can
extern long TonesAsked;                  // Tone calls so far, headless ones too (tests read it)
void Delay(int milliseconds);

// Cursor shape and visibility, as the editor shows insert and overwrite.
void ShowCursor(bool visible);

// Asks the backend to bring the real display up to date with TextScreen.
void FlushScreen();
// The same while the program computes: at most ten times a second, so that
// the Working line is seen without the drawing slowing the run.
void FlushScreenSoon();

// Makes (x1,y1)-(x2,y2) the console window, clears it and draws a double
// frame in the cells just outside it.
void DrawFrame(int x1, int y1, int x2, int y2);
// Writes a character into the text screen at a 0-based position, attribute kept.
void PutScreenChar(int column, int row, uint8_t c);

// The saved-screen stack, with the start-up screen at its bottom: each
// record holds the whole text screen, the console window and the cursor.
// Fatal conditions end the program with exit code 0: no memory to save a
// screen, or a RestoreScreen that would pop the start-up screen (only
// RestoreStartupScreen, on the way out, takes that one).
// Saves the screen as it was before the program ran: the bottom record.
void SaveStartupScreen();
void SaveScreen();
void RestoreScreen();
// At quit: abandons every record above the start-up screen and restores it.
void RestoreStartupScreen();
int SavedScreenCount();  // records on the stack, the start-up screen included
// Switching windows: saves the screen and slips the record under the one
// that was on top, so that the next restore brings that one back. False,
// with nothing saved, when only the start-up screen is on the stack.
bool SaveScreenBelowTop();
