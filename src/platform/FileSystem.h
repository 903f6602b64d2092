// FileSystem: the few file operations that need the system's own calls:
// reading a file that must be a regular one, and replacing a file in place
// of its old contents without losing what the system keeps about it.
#pragma once

#include <string>

// Reads the regular file `path` whole into `out`. False (and `out` left
// alone) when it cannot be opened, is not a regular file (a directory, a
// device, a pipe: opening never waits for a writer), or holds more than
// `maxBytes`; the size is counted while reading, so a file that grows
// cannot take more.
bool ReadRegularFile(const std::string& path, long maxBytes, std::string& out);

// Writes `text` to a new file beside `path` and renames it over `path`.
// The new file's name is made afresh by the system for each save, so that
// nothing left or planted beside `path` (a link, a folder, an old
// temporary file) can stand in the way or be written through.
// A symbolic link is followed: its target is replaced and the link stays.
// The new file takes the old one's mode (and owner, where the system lets
// it); a new file gets the mode that creating a file gives. False, with
// nothing changed, when any step fails.
bool ReplaceFileContents(const std::string& path, const std::string& text);

// True when `path` names something that exists (of any kind).
bool PathExists(const std::string& path);
