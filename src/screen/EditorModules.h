// EditorModules: what the editor's keys call in the modules above this
// layer, by these names. Declared here and defined by the modules: help
// (modules/Help), the echo (modules/PrintEcho), the work files
// (modules/Files), the last graph (modules/GraphDisplay, modules/GraphFiles)
// and the settings and directories (modules/ConfigFile). The editor names
// no module.
#pragma once

#include <string>

struct EditLine;

void HelpKey();                         // F1: the topic of the word at the cursor
void EchoKey();                         // F2: the echo on or off, said in a box
void EchoEntry(const EditLine* entry);  // echoes the entry's logical line
void ShowLastGraph();                   // F9: the last graph again; a beep when none
void MoveLastGraphKey();                // Shift-F9: the last graph between memory and disk
void SaveSettingsKey();                 // Ctrl-F8
void WorkingDirectoryKey();             // Shift-F8
void GraphDirectoryKey();               // Ctrl-F9
void CheckRoutinesKey();                // Shift-F7: the routines' likely mistakes, in a box

// Loads the work file in place of both windows' text, or (append) after
// their lines; askName asks for the name first, and then F8 asks whether to
// save text not saved before replacing it; the message line says which file
// is the work file afterwards. A character without a code page 437 form is
// kept in its line as "<U+20AC>" and reported; a save writes it back. The start-up form (both
// false) loads WorkFileName quietly when it exists. The subroutine
// window's new lines are compiled.
void LoadWorkFile(bool askName, bool append);
// Saves both windows' text (what = 1) to WorkFileName, asking for a name
// first when askName is set or no name is known; `report` writes a short
// note on the message line. `failed` is set when nothing was saved
// (an error, or ESC at the name).
void SaveWorkFile(int what, bool report, bool& failed, bool askName);
// Before the editor's first key: `name` (the command line's work file,
// kept as typed) becomes the work file and is loaded quietly.
void LoadStartWorkFile(const std::string& name);
