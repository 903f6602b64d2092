// StandardOutput: the one writer of a line to standard output (or standard
// error), for the batch runs (-e, --batch), TABLE and WRITE in them, and the
// fatal halt.
#pragma once

#include <cstdio>
#include <string_view>

// Writes a CP437 text as UTF-8 and a line feed, whole (a string may hold the
// character 0), and flushes.
void WriteStdoutLine(std::string_view cp437, std::FILE* out = stdout);
