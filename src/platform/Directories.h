// Directories: the file-system questions the modules ask (working
// directory, where the program lives, whether a place can be written) and
// running a printer command. Names are UTF-8 paths as the system takes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"  // PathExists

// True when `path` names an existing directory this process may write in.
bool IsWritableDirectory(const std::string& path);
// Makes `path` the working directory; false (nothing changed) when it is not one.
bool ChangeDirectory(const std::string& path);
// The working directory, absolute ("" when the system cannot say).
std::string CurrentDirectory();
// The directory holding the running program's file ("" when unknown).
std::string ProgramDirectory();
// `directory` and `name` joined with one "/"; `name` alone when it is
// absolute or `directory` is empty.
std::string JoinPath(const std::string& directory, const std::string& name);
// Deletes a file; false when it did not exist or could not be removed.
bool DeleteFile(const std::string& path);

// Splits a command at blanks (no quoting, no other shell rule).
std::vector<std::string> SplitCommand(std::string_view command);
// Runs argv[0] (searched on PATH) with argv, no shell, `input` on its
// standard input and its output discarded; true when it ran and ended with
// status 0.
bool RunCommandWithInput(const std::vector<std::string>& argv, std::string_view input);
