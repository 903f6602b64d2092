// LineEditor: turns keystrokes into changes of the windows' text and hands
// finished entries of the calculator window to the main loop.
//
// Owns InsertMode, WordWrap, TraceOn, Recalling, the first-call handling of
// the command-line work file, the key bindings, and the editing operations
// on logical lines: insert and overwrite with the overflow cascade and word
// wrap, delete with text pulled back from the following pieces, user breaks
// (Tab), splitting and joining lines, the word operations and the quit
// prompt. Every routine works on the current window at the cursor and
// leaves the console window on its line area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EditLine;

extern bool InsertMode;                  // starts true; toggled by Ins
extern bool WordWrap;                    // starts true; WORDWRAPON / WORDWRAPOFF
extern bool TraceOn;                     // Ctrl-D: trace evaluation steps to the printer
extern bool Recalling;                   // a text buffer is being typed back: no auto-indent
extern std::string CommandLineWorkFile;  // the command line's work file, or empty

// Edits until an entry of the calculator window is finished with Enter
// (returned, compiled; the cursor is on the start of the next logical line)
// or the user quits (QuitRequested set, null returned).
EditLine* ReadEntry();
// Acts on one key as ReadEntry does (one-code keys below 256, two-code keys
// as 300 + code), except Enter, which callers handle.
void HandleKey(int key);

// The editing operations, also used by the text buffers.
void InsertCharacter(uint8_t c);  // typed character, in insert or overwrite mode
void DeleteAtCursor();            // Del; joins the next line at a line end (subroutine window)
void Backspace();
void DeleteToRowStart();   // Ctrl-B
void DeleteToRowEnd();     // Ctrl-T
void BreakLine();          // Tab: break here, keeping the indentation
void SplitLine();          // Enter as in the subroutine window
void InsertLineAbove();    // Ctrl-J
void DeleteLogicalLine();  // Ctrl-Y (copy kept in text buffer -1)
void WordLeft();
void WordRight();
void DeleteWordLeft();
void DeleteWordRight();
void ToggleInsertMode();  // Ins
void QuitPrompt();        // Ctrl-Q
void SwitchWindowKey();   // F10

// Makes pieces of a logical line's text (user breaks, character 255, end a
// piece; longer runs wrap as typing would, for a first piece of
// `capacity`) and links them after `after` (null: a new list). Returns the
// first piece; `last` is set to the last one.
EditLine* LayOutLogicalLine(EditLine* after, std::string_view text, int capacity, EditLine*& last);
