// LineEditing: the editing operations on logical lines of the current
// window, used by the editor's keys and by the text buffers when they type
// text back.
//
// Owns WordWrap. Insert and overwrite with the overflow
// cascade and word wrap, delete with text pulled back from the following
// pieces, user breaks (Tab), splitting and joining lines and the word
// operations. Every routine works on the current window at the cursor and
// leaves the console window on its line area.
#pragma once

#include <cstdint>
#include <string_view>

struct EditLine;

extern bool WordWrap;  // starts true; WORDWRAPON / WORDWRAPOFF

void InsertCharacter(uint8_t c);  // typed character, in insert or overwrite mode
void DeleteAtCursor();            // Del; joins the next line at a line end (subroutine window)
void Backspace();
void DeleteToRowStart();  // Ctrl-B
void DeleteToRowEnd();    // Ctrl-T
void BreakLine();         // Tab: break here, keeping the indentation
void SplitLine();         // Enter as in the subroutine window
void InsertLineAbove();   // Ctrl-J
void WordLeft();
void WordRight();
void DeleteWordLeft();
void DeleteWordRight();
void ToggleInsertMode();  // Ins
void SwitchWindowKey();   // F10

// Makes pieces of a logical line's text (user breaks, character 255, end a
// piece; longer runs wrap as typing would, for a first piece of
// `capacity`) and links them after `after` (null: a new list). Returns the
// first piece; `last` is set to the last one.
EditLine* LayOutLogicalLine(EditLine* after, std::string_view text, int capacity, EditLine*& last);
