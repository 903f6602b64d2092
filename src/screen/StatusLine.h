// StatusLine: the screen as a whole. Owns the saved-screen stack (with the
// start-up screen at its bottom), the status texts of the header, the
// free-memory figure on the calculator screen, key reading for prompts, the
// framed box and the beep.
//
// Fatal conditions here end the program with exit code 0: no memory to save
// a screen, or a restore that would pop the start-up screen while not quitting.
#pragma once

#include <cstdint>
#include <string>

// The calculator screen's areas (1-based screen columns and rows).
constexpr int CalcLineLeft = 2, CalcLineRight = 49, CalcLineTop = 6, CalcLineBottom = 22;
constexpr int PaneLeft = 51, PaneRight = 79, PaneTop = 6, PaneBottom = 22;
constexpr int MessageLeft = 2, MessageRight = 58, MessageRow = 24;
constexpr int CalcHeaderLeft = 2, CalcHeaderRight = 79, CalcHeaderTop = 2, CalcHeaderBottom = 4;
// The subroutine screen's areas.
constexpr int SubLineLeft = 2, SubLineRight = 79, SubLineTop = 5, SubLineBottom = 24;
constexpr int SubHeaderLeft = 2, SubHeaderRight = 79, SubHeaderTop = 2, SubHeaderBottom = 3;

extern uint8_t GraphState;  // where the last graph is kept; set by the graph module
extern bool InCalculatorScreen;  // which screen image is showing

// True when less than 4,096 bytes of stack are left or the free heap is below n + 5,000.
bool NotEnoughMemory(long n);

// Saves the screen as it was before the program ran: the bottom record.
void SaveStartupScreen();
void SaveScreen();
void RestoreScreen();
// At quit: abandons every record above the start-up screen and restores it.
void RestoreStartupScreen();
int SavedScreenCount();  // records on the stack, the start-up screen included

// Waits for a key: an ordinary key upper-cased, a two-code key as 300 + its code.
int GetKey();
void Beep();
// Makes (x1,y1)-(x2,y2) the console window, clears it and draws a double
// frame in the cells just outside it.
void DrawFrame(int x1, int y1, int x2, int y2);
// Writes a character into the text screen at a 0-based position, attribute kept.
void PutScreenChar(int column, int row, uint8_t c);
// On the calculator screen (and no graph showing): writes the free heap
// right-aligned in 7 columns at columns 66-72 of row 24 and returns it in
// `figure`; otherwise leaves `figure` alone.
void ShowFreeMemory(long& figure);
// The free heap as the 7-column figure shows it (in K when it does not fit).
std::string FreeMemoryText(long bytes);
// Writes the header status texts of the screen that is showing.
void RedrawStatus();
