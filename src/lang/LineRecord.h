// LineRecord: the EditLine, one screen line of a window's text, with what
// the compiler made of its logical line.
//
// Both windows keep their text as doubly linked lists of EditLines; the
// compiled data of a logical line (targets, code, error text, state, extra)
// lives on its first piece and is owned by it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Cell;

// The two windows whose text is kept in EditLines.
enum class WindowId : uint8_t { Calculator, Subroutine };

constexpr int MaxPieceLength = 80;      // characters of one screen line
constexpr int MaxLogicalLength = 2048;  // characters of one logical line
constexpr int MaxPieceNumber = 127;
constexpr uint8_t BreakCharacter = 255;  // ends a piece where the user broke the line

// Compile states kept on a logical line's first piece.
constexpr uint8_t StatePlain = 0;       // assignment or plain expression (target ANS)
constexpr uint8_t StateDefinition = 1;  // one-line function definition (extra: parameters)
constexpr uint8_t StateChanged = 2;     // new or changed, not compiled since
constexpr uint8_t StateError = 3;       // compile error, or a run-time error marked by the loop
constexpr uint8_t StateProcedure = 4;   // PROCEDURE heading of the subroutine window
constexpr uint8_t StateFunction = 5;    // FUNCTION heading of the subroutine window
constexpr uint8_t StateStatement = 6;   // statement line of the subroutine window
constexpr uint8_t StateEmpty = 7;       // a line without tokens

struct EditLine {
  std::string text;                  // this piece's characters (CP437), at most 80
  EditLine* next = nullptr;          // next screen line of the window; null at the end
  EditLine* prev = nullptr;          // previous screen line; null at the start
  int8_t piece = 1;                  // 1 for a first piece, 2.. for continuation pieces
  bool locked = false;               // text-changing keys are ignored; set by module code only
  Cell* targets = nullptr;           // what the entry defines or assigns; owned (first piece)
  Cell* code = nullptr;              // compiled code; owned (first piece)
  std::string* errorText = nullptr;  // compile error; owned (first piece)
  uint8_t state = StateChanged;      // compile state (first piece)
  int16_t extra = 0;                 // set by the compiler for definitions
  bool endOfLines = false;           // a temporary line, in no window, that stands for "past the
                            // last line" of a failing routine (ErrorLine; the main loop frees it)
};

// A new record with empty text, State 2, unlocked and with no compiled data,
// linked between prev and next (either may be null). `piece` is kept within
// 1..127, so an over-long logical line never turns a piece into a first one.
EditLine* NewLine(EditLine* prev, EditLine* next, int piece);
// Length of the text, plus 1 for a continuation piece (its indent).
int DisplayLength(const EditLine* line);
// Counts every line freed and every compiled line cleared (to be compiled
// anew), so that a note of what a line held can tell that it is stale.
extern uint32_t LineChanges;
// Frees the compiled data of a line (code, targets, error text); state stays.
void ClearCompiled(EditLine* line);
// Gives the line a compile error text of its own (cut to 255 characters).
void SetLineError(EditLine* line, std::string_view text);
// Unlinks nothing: frees the record and what it owns. The caller has unlinked it.
void FreeLine(EditLine* line);
// A logical line in no window (typed input, batch entries): the text, cut
// to 2048 characters, in pieces of 80. Returns the first piece.
EditLine* NewDetachedLine(std::string_view text);
// Frees a detached line, all its pieces, from the first.
void FreeDetachedLine(EditLine* first);
// The last piece of the logical line that holds `line`.
EditLine* LastPiece(EditLine* line);
// The first piece of the logical line that holds `line`.
EditLine* FirstPiece(EditLine* line);
// The logical line from its first piece, pieces joined (break characters kept).
std::string LogicalText(const EditLine* first);

// What a window keeps while the other one is current.
struct WindowSlot {
  EditLine* currentLine = nullptr;  // line under the cursor
  EditLine* firstLine = nullptr;    // first record of the window's list (owned by the window)
  int cursorX = 1, cursorY = 1;     // cursor column and row inside the line area
  int lineLength = 0;               // characters of the logical line under the cursor
};

// The windows' line lists: the current window, its first line and the line
// under the cursor; the other window's are in its slot. Kept here, with the
// records, so that the name lookups read the subroutine window's headings
// without the screen; the line store and the editor move them.
extern WindowId CurrentWindow;
extern EditLine* CurrentLine;
extern EditLine* FirstLine;
extern WindowSlot CalculatorSlot, SubroutineSlot;
