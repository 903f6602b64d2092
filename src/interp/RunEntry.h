// RunEntry: runs one compiled line by its compile state.
//
// An assignment or a plain expression (target ANS) is evaluated and stored,
// a definition stores a function body (simplified once when it begins with
// EVAL), a statement line is evaluated. The run's state and the check each
// step makes (PollInterrupt) are RunState's; its callers, which reset and
// read that state around a run, have it with this header.
//
// Owns no state.
// Errors: "BUG -- Cannot Assign value to ...", and those of the code run
// and of DefineName.
#pragma once

#include <string>

#include "interp/RunState.h"

struct Cell;
struct EditLine;

// The run of a compiled entry that the main loop, batch runs and the tests
// share: `label` and `result` are emptied; a compile error (the line's error
// text) becomes the pending error; otherwise the entry runs with
// ExecuteEntry. With `working` the Working line is written first and
// cleared afterwards (unless a graph shows or a routine failed). `result` is
// the caller's to free.
void RunCompiledEntry(EditLine* entry, std::string& label, Cell*& result, bool working);
// The run without the screen. `label` is set for a definition or a notice;
// `result` is a new chain the caller owns (for an assignment, a copy of the
// value stored), or null.
void ExecuteEntry(EditLine* line, std::string& label, Cell*& result);
// A line of a routine: ExecuteEntry with the result dropped, and an
// assignment's value stored without a copy for a result nobody shows.
void RunRoutineLine(EditLine* line);
