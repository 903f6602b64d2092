// MainLoop: reads, runs and reports entries of the calculator window until
// the user quits; warns of low memory; the quit sequence.
#pragma once

#include <string>

struct Cell;
struct EditLine;

constexpr long LowMemoryWarning = 16384;  // free bytes at or below which the loop warns

// Runs passes until the user quits, then the quit sequence (which ends the program).
void RunMainLoop();
// The resets at the top of every pass.
void ResetPass();
// What the entry of one pass returned: a label shown instead of a value, or
// the value itself.
struct PassResult {
  std::string label;      // "Function Defined" and the like; " " once the entry failed
  Cell* value = nullptr;  // the value chain; the holder of the record frees it
};
// A compiled entry as the main loop and batch runs take it: RunCompiledEntry
// (interp/RunEntry) into `result` with the Working line, then a graph left
// showing is finished (FinishGraphDisplay). `result.value` is the caller's
// to free.
void RunPassEntry(EditLine* entry, PassResult& result);
// 16,384 free bytes or fewer call for the warning; 16,385 are enough.
bool MemoryIsLow(long figure);
// The low-memory warning screen, shown when the figure is at or below the limit.
void WarnLowMemory(long figure);
// Restores the start-up screen, deletes the last-graph file and ends with exit code 0.
[[noreturn]] void QuitProgram();
