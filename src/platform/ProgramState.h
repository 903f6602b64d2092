// ProgramState: the per-run state of the main loop: the results of a run,
// the switches that the loop resets at the top of every pass, and the halt.
// The pending error (platform/PendingError) and the run's signals
// (platform/RunSignals) have headers of their own, which this one includes
// for the parts that read all of the run's state.
//
// Only app/MainLoop.cpp resets these; the other parts set them as their
// comments say.
#pragma once

#include <string>
#include <string_view>

#include "platform/PendingError.h"
#include "platform/RunSignals.h"

struct Cell;
struct EditLine;

constexpr int MaxLabelLength = 50;  // ResultLabel

extern std::string ResultLabel;  // text a run returns to show instead of a value
extern Cell* ResultValue;        // value chain a run returns for display; owned by the loop
// The last result of the calculator window as a batch run prints it (UTF-8,
// the label or the whole value on one line), for Ctrl-K; set by the loop.
extern std::string LastResultText;
extern bool QuitRequested;
extern bool EchoOn;
extern bool GraphShowing;
extern bool EvaluatingInput;
extern long FreeMemoryFigure;  // free heap as last shown on the status line

// Ends the program now with exit code 0 after writing `line` (fatal
// conditions) and, on the screen, what SaveRescueCopy says it did with the
// windows' text. A batch run writes `line` on standard error and exits 1.
[[noreturn]] void Halt(std::string_view line);
// Set by the file module: saves the windows' text to a rescue file before a
// halt and returns the note that says where (empty when nothing was saved).
extern std::string (*SaveRescueCopy)();
