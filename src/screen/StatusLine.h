// StatusLine: the screen as a whole. Owns the status texts of the header,
// the free-memory figure on the calculator screen, the beep, switching
// between the two windows (each window's
// image waits on the stack while the other is current).
//
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Console.h"   // the saved-screen stack, DrawFrame, PutScreenChar
#include "platform/Heap.h"      // NotEnoughMemory
#include "platform/Keyboard.h"  // GetKey
#include "screen/LineStore.h"     // the screens' areas

struct Cell;
enum class WindowId : uint8_t;

extern uint8_t GraphState;       // where the last graph is kept; set by the graph module
extern bool InCalculatorScreen;  // which screen image is showing
// The header area of the current window (set with its geometry).
extern int HeaderLeft, HeaderTop, HeaderRight, HeaderBottom;


void Beep();
// On the calculator screen (and no graph showing): writes the free heap
// right-aligned in 7 columns at columns 66-72 of row 24 and returns it in
// `figure`; otherwise leaves `figure` alone.
void ShowFreeMemory(long& figure);
// The free heap as the 7-column figure shows it (in K when it does not fit).
std::string FreeMemoryText(long bytes);
// Writes the status texts of the screen that is showing: insert mode, angle
// mode and the last-graph key text in the header, and on the calculator
// screen the last-graph place label of row 25 (characters only).
void RedrawStatus();
// Writes the Ins key's text ("Insert   " or "OverWrite") in the header.
void ShowInsertMode(std::string_view text);

// Makes the other window current: the screen is saved with the window's
// cursor and lines into its save slot, the other window's image comes back
// from the stack (no line is redrawn) and its state is loaded.
void SwitchWindow();
// Brings a window's image back from the top of the stack and loads its
// state: leaves graphics (GraphShowing false), geometry, status texts and,
// on the calculator screen, the free-memory figure.
void RestoreWindow(WindowId window);

// Cuts the text to 80 characters; asError: it becomes the pending error
// (unless one is pending), else a beep and a message box show it.
void ShowText(bool asError, std::string_view text);
