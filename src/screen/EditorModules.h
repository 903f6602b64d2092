// EditorModules: the seam through which the editor's keys call the modules
// above this layer: help (modules/Help), the echo (modules/PrintEcho), the
// work files (modules/Files), the last graph (modules/GraphDisplay,
// modules/GraphFiles), the settings and directories (modules/ConfigFile)
// and the routine check (modules/RoutineCheck). The editor calls the
// record's routines; ConnectModules (modules/Modules) fills it at start-up.
// The editor names no module.
#pragma once

#include <string>

struct EditLine;

struct EditorModuleRoutines {
  void (*helpKey)();                         // F1: the topic of the word at the cursor
  void (*echoKey)();                         // F2: the echo on or off, said in a box
  void (*echoEntry)(const EditLine* entry);  // echoes the entry's logical line
  void (*showLastGraph)();                   // F9: the last graph again; a beep when none
  void (*moveLastGraphKey)();                // Shift-F9: the last graph between memory and disk
  void (*saveSettingsKey)();                 // Ctrl-F8
  void (*workingDirectoryKey)();             // Shift-F8
  void (*graphDirectoryKey)();               // Ctrl-F9
  void (*checkRoutinesKey)();                // Shift-F7: the routines' likely mistakes, in a box

  // Loads the work file in place of both windows' text, or (append) after
  // their lines; askName asks for the name first, and then F8 asks whether to
  // save text not saved before replacing it; the message line says which file
  // is the work file afterwards. A character without a code page 437 form is
  // kept in its line as "<U+20AC>" and reported; a save writes it back. The start-up form (both
  // false) loads WorkFile.name quietly when it exists. The subroutine
  // window's new lines are compiled.
  void (*loadWorkFile)(bool askName, bool append);
  // Saves both windows' text (what = 1) to WorkFile.name, asking for a name
  // first when askName is set or no name is known; `report` writes a short
  // note on the message line. `failed` is set when nothing was saved
  // (an error, or ESC at the name).
  void (*saveWorkFile)(int what, bool report, bool& failed, bool askName);
  // Before the editor's first key: the start's work file (WorkFile.atStart,
  // kept as typed), when there is one, becomes the work file and is loaded quietly.
  void (*loadStartWorkFile)();
};

// Defined in screen/LineEditor.cpp; filled by ConnectModules.
extern EditorModuleRoutines EditorModules;
