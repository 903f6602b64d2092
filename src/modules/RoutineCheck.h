// RoutineCheck: the check of the routines of the subroutine window for
// lines that run but are likely mistakes: a first word that is a near miss
// of a statement word (RETRUN, ELSEIF, LOCAL), a call of a name nothing
// defines, a FUNCTION that can end without RETURN, a header the compiler
// refuses (PROCEDURE W()), a working name that a call of the routine itself
// or of a routine it calls sets too (every name but the parameters is
// global), and a working name that is also a variable of the calculator
// window. `qk --check WORKFILE` prints the findings; Shift-F7 in the
// subroutine window shows them in a box.
//
// Owns nothing that lasts: each check compiles copies of the lines and
// frees them, so the windows, the store and what a program does stay as
// they were.
#pragma once

#include <string>
#include <vector>

// A logical line to check: its text (code page 437) and the number a
// finding names it by (its line of the file, or of the window).
struct CheckLine {
  std::string text;
  int number = 0;
};

struct CheckFinding {
  int number = 0;       // the line's number as given
  std::string message;  // code page 437
};

// The findings for the routines in `subroutine`, in line order. The
// calculator window's lines give the user's variables (their assignments)
// and functions (one-line definitions); with `useStore` the names of the
// variable store count as defined as well.
std::vector<CheckFinding> CheckRoutines(const std::vector<CheckLine>& calculator,
                                        const std::vector<CheckLine>& subroutine, bool useStore);
// `qk --check FILE`: the report on standard output, "FILE:LINE: message"
// for each finding, or a line saying there are none. The exit status: 0
// for none, 1 for findings, 2 when the file cannot be read.
int CheckWorkFile(const std::string& name);
// Shift-F7 (the editor reaches it through EditorModules): the subroutine
// window's findings in a box, the cursor then on the first line named.
void CheckRoutinesKey();
