// Batch: runs entries without the screen (-e and --batch). Each entry runs
// as if typed on a new empty line of the calculator window and finished
// with Enter; its result goes to standard output, its error to standard
// error, both flushed after every line.
#pragma once

#include <istream>
#include <string>
#include <vector>

// --strict: an entry fails when its result still calls a name nothing
// defines, or when a FUNCTION of its run ended without a RETURN value.
extern bool StrictBatch;

// Runs the entries in order; the exit status: 0 when all succeeded, else 1.
int RunBatchEntries(const std::vector<std::string>& entries);
// Runs each non-empty line of the stream.
int RunBatchStream(std::istream& in);
// Runs one entry (UTF-8) and prints its outcome; false when it failed.
bool RunBatchEntry(const std::string& utf8);
