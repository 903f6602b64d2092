// TextBuffers: copies of text that the user marked or deleted, to be typed
// back anywhere in either window.
//
// Owns the eleven buffers (-1 for the logical line last deleted with
// Ctrl-Y, 0 for the newest marked block, 1 to 9 for the older ones), the
// mark indicator in the header, and the two erase prompts. Each buffer is a
// chain of blocks, one a screen row: character 13 at a block's end ends a
// logical line, character 255 inside it is a user break.
// Saving and recalling keep a memory reserve (NotEnoughMemory(10,000)) and
// report "Insufficient memory for saving lines" or "Insufficient memory to
// recall entire buffer" when it runs out; what was done so far stays.
#pragma once

#include <string>

struct EditLine;

constexpr int FirstTextBuffer = -1, LastTextBuffer = 9;
constexpr long TextBufferReserve = 10000;  // NotEnoughMemory(n) argument for saving and recalling

struct TextBlock {
  std::string text;           // the characters of one piece, 13 at a logical line's end
  TextBlock* next = nullptr;  // the next block of the buffer; owned by the buffer
};

// The first block of a buffer (-1 to 9), null when it is empty.
TextBlock* TextBuffer(int buffer);
// The buffer's characters as one text (13 and 255 kept), for tests and checks.
std::string TextBufferText(int buffer);

// Saves the text from (startLine, startPosition) up to, not including,
// (endLine, endPosition) — endLine null for the window's end — into buffer
// -1 (lineDeletion) or, shifting the others, into buffer 0. With `cut` the
// saved text is then removed from the window (the cursor is on the mark).
void SaveLines(EditLine* startLine, EditLine* endLine, int startPosition, int endPosition, bool cut,
               bool lineDeletion);

void MarkBlock();           // F3: mark from the cursor with the cursor keys; Enter saves, Del cuts
void MarkLine();            // Shift-F3: mark the logical line under the cursor
void Recall(int buffer);    // F4 (0), Alt-Y (-1), Alt-1..9: type a buffer back at the cursor
void EraseTextBuffers();    // Shift-F4, after asking: buffers 0 to 9 (-1 stays)
void EraseAll();            // Shift-F10, after asking: both windows' text and all variables but one
void ReleaseTextBuffers();  // every buffer, -1 included (program end, tests)

// Inverts the blink bit of the mark indicator's nine cells of header row 2.
void InvertMarkIndicator();
