// LineEditor: turns keystrokes into changes of the windows' text and hands
// finished entries of the calculator window to the main loop.
//
// Owns the first call's load of the start's work file (through the seam), the
// key bindings, the deletion of a logical line (its copy goes to a text
// buffer), the quit prompt and its answer, the last result Ctrl-K copies,
// and the seam EditorModules (screen/EditorModules) through which its keys
// call the modules. The editing operations are screen/LineEditing's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/LineEditing.h"  // the editing operations, WordWrap
#include "screen/LineStore.h"    // Cursor.insertMode

struct EditLine;

// Edits until an entry of the calculator window is finished with Enter
// (returned, compiled; the cursor is on the start of the next logical line)
// or the user quits (null returned, and from then on at every call).
EditLine* ReadEntry();
// Keeps what Ctrl-K copies: the last result of the calculator window as a
// batch run prints it (UTF-8). The main loop calls it after each result.
void KeepResultForCopy(std::string utf8);
// Acts on one key as ReadEntry does (one-code keys below 256, two-code keys
// as 300 + code), except Enter, which callers handle.
void HandleKey(int key);

void DeleteLogicalLine();  // Ctrl-Y (copy kept in text buffer -1)
void QuitPrompt();         // Ctrl-Q
