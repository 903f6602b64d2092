// LineEditor: turns keystrokes into changes of the windows' text and hands
// finished entries of the calculator window to the main loop.
//
// Owns InsertMode, WordWrap, TraceOn and the first-call handling of the
// command-line work file.
#pragma once

#include <string>

struct EditLine;

extern bool InsertMode;   // starts true; toggled by Ins
extern bool WordWrap;     // starts true; WORDWRAPON / WORDWRAPOFF
extern bool TraceOn;      // Ctrl-D: trace evaluation steps to the printer
extern std::string CommandLineWorkFile;  // the command line's work file, or empty

// Edits until an entry of the calculator window is finished with Enter
// (returned, compiled) or the user quits (QuitRequested set, null returned).
EditLine* ReadEntry();
