// Files: the file module: the work file (both windows' text) and the
// document, graph and printer-image files.
//
// Owns WorkFile, the work file's name and state. A work file is UTF-8 text that any editor can read
// and write: one text line for each logical line, the calculator window's lines first, then a line
// holding a form feed and "Subroutine window", then the subroutine window's lines. A tab inside a
// line is a break made with the Tab key. Lines before any marker line belong to the calculator
// window, so a plain file of entries loads too.
// Errors are shown in message boxes, never left pending: "Error in writing
// file" (the old file is kept: a save writes a new file and renames it over
// the old one) and "Error in reading file" (nothing changes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct EditLine;

constexpr char DefaultWorkFileName[] = "FORMULA.QK";

// The first kept character of the last ParseWorkFile (line, position, code), for
// its report.
struct RefusedAt {
  int line = 0;       // 0 when the file had none
  int position = 0;   // in characters, from 1
  char32_t code = 0;  // the character kept as its code
};

// The work file and what the module knows of it.
struct WorkFileState {
  // The work file (a path as the system names it); empty after it failed
  // to load, so a save asks for a name.
  std::string name = DefaultWorkFileName;
  bool loadFailed = false;  // a load of this run showed an error (batch exits 1)
  // The work file the program starts with: the command line's, as typed, or
  // FORMULA.QK when that exists (the start-up module); empty for none.
  // QK.CFG's working directory makes a relative name absolute first.
  std::string atStart;
  std::string savedText;  // both windows' text as last loaded or saved (this module's own)
  RefusedAt refused;      // the last load's first kept character (this module's own)
};
extern WorkFileState WorkFile;
extern const std::string CalculatorMarker;  // "\fCalculator window"
extern const std::string SubroutineMarker;  // "\fSubroutine window"

void InitFilesModule();
// Tells the terminal's title the work file: "QK - NAME", or "QK" while there is none.
void ShowWorkFileTitle();
// The editor's keys reach these three through EditorModules
// (screen/EditorModules, which says what each does).
void LoadWorkFile(bool askName, bool append);
void SaveWorkFile(int what, bool report, bool& failed, bool askName);
void LoadStartWorkFile();
// True when the windows hold text that is not blank and differs from what
// was last loaded or saved. F8 asks whether to save it first.
bool WorkIsUnsaved();

// The work-file text of both windows (UTF-8, lines ended by "\n").
std::string WorkFileText();
// Splits a work file's text into the two windows' logical lines (code page
// 437, user breaks as character 255). Overlong lines are cut into several
// logical lines, so nothing is lost; control characters become blanks.
// The numbers, when asked for, are each logical line's line of the file.
void ParseWorkFile(std::string_view utf8, std::vector<std::string>& calculator,
                   std::vector<std::string>& subroutine,
                   std::vector<int>* calculatorNumbers = nullptr,
                   std::vector<int>* subroutineNumbers = nullptr);
// The windows' text from logical lines (code page 437, user breaks as
// character 255) as a load lays them out, without drawing or compiling:
// each window's lines replace its text, or (append) follow it. Returns the
// subroutine window's new lines (null for none).
EditLine* PlaceWorkLines(const std::vector<std::string>& calculator,
                         const std::vector<std::string>& subroutine, bool append);
// Writes `text` to a new file beside `name` and renames it over `name`;
// false (and no file changed) when any step fails. Through a symbolic link
// the link's target is replaced; the file keeps its mode (and owner where
// the system allows).
bool ReplaceFile(const std::string& name, const std::string& text);
// Reads the regular file `name` whole into `out` (at most 16 MB, the most a
// work file may hold); false, with `out` unchanged, for anything else
// (missing, a directory, a device, a pipe, too large).
bool ReadWholeFile(const std::string& name, std::string& out);
