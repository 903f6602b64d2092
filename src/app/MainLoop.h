// MainLoop: reads, runs and reports entries of the calculator window until
// the user quits; warns of low memory; the quit sequence.
#pragma once

#include <string>

constexpr long LowMemoryWarning = 16384;  // free bytes at or below which the loop warns

// Runs passes until QuitRequested, then the quit sequence (which ends the program).
void RunMainLoop();
// The resets at the top of every pass.
void ResetPass();
// 16,384 free bytes or fewer call for the warning; 16,385 are enough.
bool MemoryIsLow(long figure);
// The low-memory warning screen, shown when the figure is at or below the limit.
void WarnLowMemory(long figure);
// Restores the start-up screen, deletes the last-graph file and ends with exit code 0.
[[noreturn]] void QuitProgram();

