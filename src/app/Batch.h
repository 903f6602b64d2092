// Batch: runs entries without the screen (-e and --batch). Each entry runs
// as if typed on a new empty line of the calculator window and finished
// with Enter; its result goes to standard output, its error to standard
// error, both flushed after every line.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// What fails an entry. Strict (--strict) also fails one whose result still
// calls a name nothing defines, or whose run had a FUNCTION end without a
// RETURN value.
enum class BatchRule : uint8_t { Plain, Strict };

// Runs the entries in order; the exit status: 0 when all succeeded, else 1.
int RunBatchEntries(const std::vector<std::string>& entries, BatchRule rule = BatchRule::Plain);
// Runs each non-empty line of the stream.
int RunBatchStream(std::istream& in, BatchRule rule = BatchRule::Plain);
// Runs one entry (UTF-8) and prints its outcome; false when it failed.
bool RunBatchEntry(const std::string& utf8, BatchRule rule = BatchRule::Plain);
