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
#include "screen/LineStore.h"   // the screens' areas

struct Cell;
enum class WindowId : uint8_t;

// Where the last graph is kept, set by the graph module; the status texts
// are chosen by it. A graph moved to disk keeps its kind: a 2-D graph in
// memory becomes Disk2D, a 3-D one Disk3D, and back.
enum class GraphPlace : uint8_t {
  Memory2D,  // "Last Graph in Memory"; F9 shows it
  Memory3D,
  Disk2D,  // "Last Graph on Disk"; F9 loads it
  Disk3D,
  DiskHidden,  // on disk, but F9 has nothing to show ("No Last Graph ")
  Erased,      // ERASE cleared the screen and the graph: the label stays "in Memory"
  None,        // no last graph: "Last Graph Not Saved"
};
extern GraphPlace GraphState;
inline bool GraphInMemory(GraphPlace p) {
  return p == GraphPlace::Memory2D || p == GraphPlace::Memory3D;
}
inline bool GraphOnDisk(GraphPlace p) { return p == GraphPlace::Disk2D || p == GraphPlace::Disk3D; }
// The same kind of graph in the other place (memory <-> disk).
inline GraphPlace MovedToDisk(GraphPlace p) {
  return p == GraphPlace::Memory3D ? GraphPlace::Disk3D : GraphPlace::Disk2D;
}
inline GraphPlace MovedToMemory(GraphPlace p) {
  return p == GraphPlace::Disk3D ? GraphPlace::Memory3D : GraphPlace::Memory2D;
}
extern bool InCalculatorScreen;  // which screen image is showing
// The header area of the current window (set with its geometry).
extern int HeaderLeft, HeaderTop, HeaderRight, HeaderBottom;

void Beep();
// On the calculator screen (and no graph showing): writes the free heap
// right-aligned in 7 columns at columns 66-72 of row 24 and returns it in
// `figure`; otherwise leaves `figure` alone.
void ShowFreeMemory(long& figure);
// The free heap as the status line last showed it after a run (the main
// loop's and the runner's figure, which the low-memory warning reads).
extern long FreeMemoryFigure;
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
