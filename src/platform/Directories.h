// Directories: the file-system questions the modules ask (working
// directory, where the program lives, whether a place can be written) and
// splitting a printer command into its words. Names are UTF-8 paths as the system takes them.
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
// The user's own configuration folder for this program:
// $XDG_CONFIG_HOME/qk, or ~/.config/qk when that is unset or not absolute;
// "" when neither names a place. It need not exist yet.
std::string UserConfigDirectory();
// Makes the directory and the ones above it that are missing (new ones
// readable by this user only); true when it exists afterwards.
bool MakeDirectories(const std::string& path);
// Deletes a file; false when it did not exist or could not be removed.
bool DeleteFile(const std::string& path);

// Splits a command at blanks (no quoting, no other shell rule).
std::vector<std::string> SplitCommand(std::string_view command);
