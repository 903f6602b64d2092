// StatementCompiler: the compiler's entry point. Compiles one logical line
// of either window into its first EditLine: an assignment or a plain
// expression (State 0, target the name or ANS), a one-line function
// definition (State 1, Extra its parameter count), a PROCEDURE or FUNCTION
// heading (State 4 or 5), another statement of the subroutine window
// (State 6, target ANS), a line without tokens (State 7), or a compile error
// (State 3 with the line's own copy of the message, no code, no target).
// Statement keywords (END to FUNCTION) are refused in the calculator window.
//
// Owns InsertingBuffer. Resets the compile-time scopes of names/NameRules
// for every line. Nothing runs here.
// Errors: every message of the front end ends a compile; it is stored on
// the line and ErrorText is empty again when CompileEntry returns.
#pragma once

#include "lang/LineRecord.h"

struct Cell;
struct EditLine;

// Set while lines are inserted from a text buffer: a compile error of the
// subroutine window is then kept on its line without a message box.
extern bool InsertingBuffer;

// The variable an entry without a target of its own assigns.
constexpr const char* AnswerVariable = "ANS";

// Compiles the logical line holding `line` as a line of `window`. Releases
// what the line's last compile left, then sets Targets, Code, ErrorText,
// State and Extra of its first piece. In the subroutine window an error is
// shown at once in a message box, unless InsertingBuffer is set.
void CompileEntry(EditLine* line, WindowId window);

// The position of the assignment "=" (the first "=" at bracket depth 0), or
// 0 when there is none or token 1 is FOR. An "=" reached after more closing
// than opening brackets sets "Unbalanced parentheses before =: ".
int FindAssignment();
// The row (78..96) of the statement keyword that token 1 is, or 0.
int StatementKeyword();
// Compiles tokens first..last, a statement of `keyword`, into an operator
// cell of that keyword in `out` with the statement's operands.
void CompileStatement(int first, int last, int keyword, Cell*& out);
