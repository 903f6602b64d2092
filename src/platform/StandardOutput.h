// StandardOutput: the one writer of a line to standard output (or standard
// error), for the batch runs (-e, --batch), TABLE and WRITE in them, the
// screen dumps of key scripts and the fatal halt.
// A write that standard output does not take (a full disk, a closed output,
// a reader that has gone) ends the run at once: "qk: error writing standard
// output: ..." on standard error and exit status 1. A failed write to
// standard error is not reported: there is nowhere to report it.
#pragma once

#include <cstdio>
#include <string_view>

// At start-up: a standard descriptor that is closed gets /dev/null, opened
// so that writes to standard output still fail, and a file the program
// opens later never becomes its standard output by taking the number.
void GuardStandardDescriptors();
// Writes the bytes as they are and flushes.
void WriteStandardOutput(std::string_view bytes, std::FILE* out = stdout);
// Writes a CP437 text as UTF-8 and a line feed, whole (a string may hold the
// character 0), and flushes.
void WriteStdoutLine(std::string_view cp437, std::FILE* out = stdout);
