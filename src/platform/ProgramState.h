// ProgramState: the per-run state of the main loop that every part reads or
// sets: the pending error, the notices and results of a run, the switches
// that the loop resets at the top of every pass.
//
// Only app/MainLoop.cpp resets these; the other parts set them as their
// comments say.
#pragma once

#include <string>
#include <string_view>

struct Cell;
struct EditLine;

constexpr int MaxTextLength = 255;    // strings are length-prefixed, up to 255 characters
constexpr int MaxLabelLength = 50;    // ResultLabel

extern std::string ErrorText;    // the pending error; empty while none is pending
extern std::string NoticeText;   // shown in a message box after a successful run
extern std::string ResultNotice; // shown instead of an entry's value
extern std::string ResultLabel;  // text a run returns to show instead of a value
extern Cell* ResultValue;        // value chain a run returns for display; owned by the loop
// The last result of the calculator window as a batch run prints it (UTF-8,
// the label or the whole value on one line), for Ctrl-K; set by the loop.
extern std::string LastResultText;
extern bool QuitRequested;
extern bool EchoOn;
extern bool GraphShowing;
extern bool EvaluatingInput;
extern bool Interrupted;
extern EditLine* ErrorLine;      // failing line of the subroutine window, or null
extern int StackBase;            // VariableStack entries above it are released
extern long FreeMemoryFigure;    // free heap as last shown on the status line
extern bool BatchMode;           // running -e / --batch entries, not the screen
extern std::string FunctionWithoutValue;  // the first FUNCTION of a run that ended without
                                          // a RETURN value (interp/Statement sets it)

// Keeps the first error of a run: sets ErrorText (cut to 255 characters)
// only while no error is pending. Writes nothing on the screen.
void SetError(std::string_view text);
inline bool ErrorPending() { return !ErrorText.empty(); }

// Ends the program now with exit code 0 after writing `line` (fatal
// conditions) and, on the screen, what SaveRescueCopy says it did with the
// windows' text. A batch run writes `line` on standard error and exits 1.
[[noreturn]] void Halt(std::string_view line);
// Set by the file module: saves the windows' text to a rescue file before a
// halt and returns the note that says where (empty when nothing was saved).
extern std::string (*SaveRescueCopy)();
