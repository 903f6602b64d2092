// ScreenDiff: the terminal backend's redraw, seen from outside: which cells
// of the text screen changed since the terminal last showed them, and a
// curses screen that writes to any file, so the redraw can be measured
// without a terminal. Implemented in TerminalBackend.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/Console.h"

struct CellChange {
  uint8_t row, column;  // 0-based
};

// Compares `now` with `shown`, copies every changed cell into `shown` and
// lists its place in `changes` (room for every cell); with `shownValid`
// false every cell counts as changed. Returns the number of changes.
int DiffScreen(const ScreenCell (&now)[ScreenRows][ScreenColumns],
               ScreenCell (&shown)[ScreenRows][ScreenColumns], bool shownValid,
               CellChange* changes);

// A curses screen of terminal type `term` on the given streams (for the
// benchmark: /dev/null); false when curses refuses or a terminal runs.
bool StartOffscreenTerminal(const char* term, std::FILE* output, std::FILE* input);
// Sends TextScreen to it: the changed cells, or every cell when `everything`.
void RedrawOffscreen(bool everything);
void StopOffscreenTerminal();
