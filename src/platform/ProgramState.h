// ProgramState: the switches of a run that the main loop resets at the top
// of every pass and that the screen and message layers read, and the halt.
// The pending error (platform/PendingError) and the run's signals
// (platform/RunSignals) have headers of their own, which this one includes
// for the parts that read all of the run's state. What a pass's entry
// returned is the main loop's (app/MainLoop's PassResult); the quit answer
// and the last result Ctrl-K copies are the editor's (screen/LineEditor);
// the echo switch is the output writers' (msg/MessageBox), and the free
// memory figure the status line's (screen/StatusLine).
//
// Only app/MainLoop.cpp resets these; the other parts set them as their
// comments say.
#pragma once

#include <string>
#include <string_view>

#include "platform/PendingError.h"
#include "platform/RunSignals.h"

constexpr int MaxLabelLength = 50;  // the longest label a run returns instead of a value

// A picture is on the screen: the graph modules set it when they show one.
// Boxes are then drawn into the picture, and neither the variables panel
// nor the free memory figure is drawn.
extern bool GraphShowing;
// An INPUT's answer or a routine called from it is being evaluated
// (interp/InputLine, interp/Statement): statements refuse, and the
// variables panel is not drawn.
extern bool EvaluatingInput;

// Ends the program now with exit code 0 after writing `line` (fatal
// conditions) and, on the screen, what SaveRescueCopy says it did with the
// windows' text. A batch run writes `line` on standard error and exits 1.
[[noreturn]] void Halt(std::string_view line);
// Set by the file module: saves the windows' text to a rescue file before a
// halt and returns the note that says where (empty when nothing was saved).
extern std::string (*SaveRescueCopy)();
