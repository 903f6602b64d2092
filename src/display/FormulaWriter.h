// FormulaWriter: a chain of cells written back as formula text that can be
// typed in again: values (numbers, strings, big numbers, lists, matrices)
// and whole formulas with operators, calls, index expressions and the
// iteration and equation layouts of the language (I = 1 TO 10 STEP 2,
// X^2 = 2). Parentheses are written where the compiler needs them to build
// the same tree again, and no more.
//
// Two destinations: the screen (mode ScreenMode), where long text is broken
// into lines of 77 characters shown page by page (23 lines, then "Push any
// key to continue."), and a text file (FileMode, FileModuleMode), where it is
// broken into lines of up to 240 characters, each broken line ending in the
// continuation mark unless noMark is set.
//
// Owns WriterLineCount, the lines written since the last pause; it carries
// across calls and restarts when a result first overflows, and the seam
// FormulaWriterModules (below).
// Errors: a failed file write sets "Error in writing variable" (writing goes
// on with the rest of the text; the next cell stops at the pending error);
// the value formatter may set its BUG message; a formula nested too deeply
// for the stack sets "Formula is too complex to evaluate--check for infinite
// recursion".
#pragma once

#include "display/NumberFormat.h"  // RealDigits
#include "platform/Keyboard.h"

#include <cstdio>
#include <string>

// The prompt under a text that filled the screen (and PAUSE's).
constexpr char PausePromptText[] = "Push any key to continue.";

struct Cell;

constexpr int ScreenMode = 0;              // lines go to the console, paged
constexpr int FileMode = 1;                // lines go to `file`
constexpr int FileModuleMode = 2;          // as FileMode; the file module's own writes
constexpr int ScreenLineWidth = 77;        // where screen text is broken
constexpr int MaxFileLineWidth = 240;      // the longest line of a file
constexpr int ScreenPageLines = 23;        // lines between two pauses
constexpr char ContinuationMark = '\xDC';  // 220, a lower half block: "line goes on"
constexpr int EscKey = Keys::Escape;

extern int WriterLineCount;

// Appends the text of `chain` to `text`. With allCells every cell of the
// chain is written, separated by ","; otherwise only the first.
// With breakLines, text longer than the line width is written out in lines
// (the unfinished last line stays in `text`); at the first such overflow
// `overflowed` is set, `firstLine` gets the first width-3 characters and
// "...", and on the screen the screen is saved (the caller restores it) and
// cleared. Without breakLines the writer stops as soon as `text` is longer
// than `width`; the caller cuts it.
// quoteStrings writes strings between apostrophes (doubling those inside).
// With RealDigits::Exact (a value written to be loaded again) numbers get
// the digits reading them back needs, and big numbers keep their "&".
// Returns EscKey when the user stopped the output with Esc, else 0.
int WriteCells(const Cell* chain, std::string& firstLine, std::string& text, bool& overflowed,
               bool breakLines, bool allCells, int width, bool quoteStrings, int mode,
               std::FILE* file, bool noMark, RealDigits digits = RealDigits::Display);

// The text of a formula tree on one line, unbroken and uncut (tests, messages).
std::string FormulaText(const Cell* chain, bool allCells = true);

// A trailing "+" of text becomes "-"; otherwise "-" is appended.
void NegateText(std::string& text);

// The seam through which the writer calls the matrix module above this
// layer; ConnectModules (modules/Modules) fills it at start-up.
struct FormulaWriterModuleRoutines {
  // The screen form of a matrix: the whole matrix, one line per row, columns
  // right aligned, on the cleared screen with a pause every 23 lines; Esc
  // stops. The caller's screen is saved before and restored after. The
  // writer calls it for a matrix result on the screen (modules/Matrix).
  void (*showMatrixWhole)(const Cell* m);
};
extern FormulaWriterModuleRoutines FormulaWriterModules;
