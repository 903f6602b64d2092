// ValueFiles: values in files and on the printer: SAVE, FSAVE, PRINT and LOAD.
//
// A value file is UTF-8 text holding the value as formula text that the
// calculator reads back: numbers with every digit they need, $hex and #bin
// integers, big numbers, strings in apostrophes (an apostrophe inside
// doubled), lists, matrices and formulas. A value longer than a line
// (240 characters) goes on over several lines, each unfinished line ending
// in the continuation mark ▄. FSAVE writes the value as the calculator
// shows it, over plain lines without marks, for reading and for other
// programs; PRINT sends that form to the printer sink.
// The file name '' stands for the variable's name (VALUE for a value
// without one) with .QK, or .TXT for FSAVE.
// Owns nothing between calls. Errors: a bad file name, "Error in writing
// file", "Error in reading file", or the message of compiling or running
// an element of the loaded text, left pending; a failed SAVE keeps the old
// file.
#pragma once

#include <string>
#include <string_view>

struct Cell;

// SAVE('file', v) and FSAVE('file', v) (toPrinter false); PRINT(v) (true).
void SaveOrPrintCommand(Cell* node, bool toPrinter);
// LOAD('file', v): reads the value and assigns it to the variable v.
void LoadCommand(Cell* node);

// The text SAVE writes for `value` (exact: reloadable, with marks) or
// FSAVE writes (as shown, no marks); code page 437, lines ended by "\n".
// Empty after an error (pending).
std::string ValueFileText(const Cell* value, bool exact);
// LOAD's reader: the value a value file's joined text (code page 437)
// holds, of any size memory allows: lists and matrices are taken apart here
// and each other element is read as an entry reads it. Null with `error`
// set (the compiler's or the evaluation's message, "Error in reading file"
// for a malformed file, the typed entry's refusal of the character 0).
Cell* ReadValueFileText(std::string_view line, std::string& error);
// What that reader would refuse in the text, without running anything;
// empty when it reads. SAVE asks before writing.
std::string ValueTextReadError(std::string_view line);
// A value file's text (code page 437) as one line: each line that ends in
// the continuation mark is joined to the next; line ends are dropped.
std::string JoinMarkedLines(std::string_view text);
