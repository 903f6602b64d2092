// LineEditor: turns keystrokes into changes of the windows' text and hands
// finished entries of the calculator window to the main loop.
//
// Owns TraceOn, the first-call handling of the command-line work file, the
// key bindings, the deletion of a logical line (its copy goes to a text
// buffer) and the quit prompt, and the seam EditorModules (screen/EditorModules)
// through which its keys call the modules. The editing operations are
// screen/LineEditing's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/LineEditing.h"  // the editing operations, WordWrap, Recalling
#include "screen/LineStore.h"    // InsertMode

struct EditLine;

extern bool TraceOn;                     // Ctrl-D: trace evaluation steps to the printer
extern std::string CommandLineWorkFile;  // the command line's work file, or empty

// Edits until an entry of the calculator window is finished with Enter
// (returned, compiled; the cursor is on the start of the next logical line)
// or the user quits (QuitRequested set, null returned).
EditLine* ReadEntry();
// Acts on one key as ReadEntry does (one-code keys below 256, two-code keys
// as 300 + code), except Enter, which callers handle.
void HandleKey(int key);

void DeleteLogicalLine();  // Ctrl-Y (copy kept in text buffer -1)
void QuitPrompt();         // Ctrl-Q
