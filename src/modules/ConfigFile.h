// ConfigFile: the settings file QK.CFG, and the places the file module
// works in.
//
// QK.CFG is plain text, one setting a line as "key = value", "#" starting a
// comment; Ctrl-F8 writes every setting with a comment line above it, and
// start-up reads the file of the directory the program started in. A
// printer command it names runs only once this user allowed it (the
// printing module's allowances; Ctrl-F8 asks about one not yet allowed). A line
// that is not understood is skipped; start-up names the skipped lines once,
// in one box, and goes on.
//
// Owns the file's place and the graph directory (its own record). The
// settings it saves and reads are owned by the parts they belong to.
// Errors: shown in message boxes ("Error in writing file", the directory
// texts), never left pending.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr char ConfigFileName[] = "QK.CFG";
constexpr char InvalidDirectoryText[] = " is an invalid directory";

// The settings as QK.CFG holds them.
std::string SettingsText();
// Applies the lines of a settings file; `skipped` gets one text for each
// line that is not understood ("line 3: ..."), those lines change nothing.
void ApplySettings(std::string_view text, std::vector<std::string>& skipped);
// Start-up: fixes where QK.CFG is and reads the file when it exists.
void ReadSettingsAtStartUp();

// Ctrl-F8, Shift-F8 and Ctrl-F9, which the editor reaches through
// EditorModules (screen/EditorModules).
void SaveSettingsKey();
void WorkingDirectoryKey();
void GraphDirectoryKey();
// The answer to "Enter name of new directory": true when `name` (UTF-8) is a
// directory that can be written; otherwise false and `message` holds the
// name and " is an invalid directory".
bool CheckDirectory(const std::string& name, std::string& message);
