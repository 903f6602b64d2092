// LineEditing: the editing operations on logical lines of the current window.
#include "screen/LineEditing.h"

#include <algorithm>
#include <string_view>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

bool WordWrap = true;

namespace {

constexpr int WrapTries = 15;  // word wrap looks this far back for a good break

// Break sets of word wrap and of pulling text back.
constexpr std::string_view WrapBefore = "*+-/<=>\\|\xF2\xF3";
constexpr std::string_view WrapAfter = " ),]}";
constexpr std::string_view PullEnd = " )*+,-/<>\\]|}\xF2\xF3";
constexpr std::string_view PullStart = "(*+,/<>[\\_{|";
// Word delimiters of the four word operations.
constexpr std::string_view WordDelimiters = " '(*+,-/:;<=>[\\^{";

bool In(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

bool EndsWithBreak(const EditLine* line) {
  return !line->text.empty() && static_cast<uint8_t>(line->text.back()) == BreakCharacter;
}

bool IsLastPiece(const EditLine* line) { return !line->next || line->next->piece == 1; }

// Pieces after `from` that belong to its logical line get the numbers that
// follow its own (kept within the record's limit).
void RenumberAfter(EditLine* from) {
  int k = from->piece;
  for (EditLine* l = from->next; l && l->piece > 1; l = l->next)
    l->piece = static_cast<int8_t>(std::min(++k, static_cast<int>(MaxPieceNumber)));
}

void DropErrorText(EditLine* line) {
  if (!line->errorText)
    return;
  using std::string;
  line->errorText->~string();
  HeapGive(line->errorText);
  line->errorText = nullptr;
}

// Redraws, highlighted, the current piece and the following pieces of its
// logical line; a row is first inserted for the piece `added`.
void RedrawFromCursor(const EditLine* added) {
  int row = Cursor.y;
  for (EditLine* l = CurrentLine; l && row <= Area.h; l = l->next, ++row) {
    if (l != CurrentLine && l->piece == 1)
      break;
    GotoXY(1, row);
    if (l == added)
      InsertRow();
    DrawLineHighlighted(l);
  }
  PlaceCursor();
}

// How many characters of an overflowing piece of length n go to the next
// row: with word wrap the first of 15 tries that breaks before a
// wrap-before character or after a wrap-after one.
int CharactersToMove(const std::string& text, int capacity) {
  int n = static_cast<int>(text.size());
  int m0 = n - capacity;
  if (!WordWrap)
    return m0;
  for (int m = m0; m < m0 + WrapTries && m < n; ++m)
    if (In(WrapBefore, text[static_cast<size_t>(n - m)]) ||
        In(WrapAfter, text[static_cast<size_t>(n - m - 1)]))
      return m;
  return m0;
}

struct Overflow {
  bool happened = false;
  int start = 0;              // position of the first moved character in the cursor's piece
  int lastMoved = 0;          // characters moved by the cascade's last step
  EditLine* added = nullptr;  // the piece the cascade made, if any
};

// Moves what a piece holds beyond its capacity onto the following rows.
// Targets are not cut: a target over its capacity overflows in turn.
Overflow Cascade(EditLine* piece) {
  Overflow o;
  while (static_cast<int>(piece->text.size()) > PieceCapacity(piece)) {
    int n = static_cast<int>(piece->text.size());
    int m = CharactersToMove(piece->text, PieceCapacity(piece));
    if (!o.happened)
      o.start = n - m + 1;
    o.happened = true;
    EditLine* target = piece->next;
    if (!target || target->piece == 1 || EndsWithBreak(piece)) {
      target = NewLine(piece, piece->next, piece->piece + 1);
      RenumberAfter(target);
      o.added = target;
    }
    target->text.insert(0, piece->text, static_cast<size_t>(n - m));
    piece->text.resize(static_cast<size_t>(n - m));
    o.lastMoved = m;
    piece = target;
  }
  return o;
}

// Pulls text from the following pieces of the logical line back into the
// room that a deletion made, up to a user break.
void PullBack(EditLine* b) {
  for (EditLine* q = b->next; q && q->piece > 1; b = q, q = q->next) {
    if (EndsWithBreak(b))
      return;
    int room = PieceCapacity(b) - static_cast<int>(b->text.size());
    if (room < 1 || q->text.empty())
      return;
    int size = static_cast<int>(q->text.size());
    int k = 1;
    if (WordWrap && size <= room) {
      k = size;
    } else if (WordWrap) {
      for (k = room; k >= 1; --k)
        if (In(PullEnd, q->text[static_cast<size_t>(k - 1)]) ||
            In(PullStart, q->text[static_cast<size_t>(k)]))
          break;
      if (k < 1)
        return;
    }
    b->text.append(q->text, 0, static_cast<size_t>(k));
    q->text.erase(0, static_cast<size_t>(k));
  }
}

// After a deletion: the cursor's row, then the following pieces; a piece
// that became empty is deleted and the walk stops there.
void RedrawAfterDelete() {
  GotoXY(1, Cursor.y);
  DrawLineHighlighted(CurrentLine);
  int row = Cursor.y + 1;
  for (EditLine* l = CurrentLine->next; l && l->piece > 1; ++row) {
    EditLine* next = l->next;
    if (l->text.empty()) {
      EditLine* before = l->prev;
      DeleteLine(l, row);
      RenumberAfter(before);  // the pieces after it close the gap
      break;
    }
    if (row <= Area.h) {
      GotoXY(1, row);
      DrawLineHighlighted(l);
    }
    l = next;
  }
  PlaceCursor();
}

// Del at the end of a logical line in the subroutine window: the next
// logical line becomes continuation pieces of this one.
void JoinNextLine() {
  EditLine* next = CurrentLine->next;
  int total = Cursor.lineLength + LogicalLength(next);
  if (total > MaxLogicalLength) {
    ShowMessage("Lines are too long to combine");
    PlaceCursor();
    return;
  }
  EditLine* end = LastPiece(next);
  // Marked as continuations first, so RenumberAfter sees them as ours.
  for (EditLine* l = next; l != end->next; l = l->next)
    l->piece = 2;
  RenumberAfter(CurrentLine);
  Cursor.lineLength = total;
  PullBack(CurrentLine);
  RedrawAfterDelete();
  Cursor.entryDirty = false;
  MarkChanged();
  DrawLogicalLine(CurrentLine, Cursor.y, true);
}

// The piece's first column and the column one past its last character.
int PieceStart() { return CurrentLine->piece > 1 ? 2 : 1; }
int PieceEnd() { return DisplayLength(CurrentLine) + 1; }
char LeftOfCursor() { return CurrentLine->text[static_cast<size_t>(TextPosition() - 2)]; }
char AtCursor() { return CurrentLine->text[static_cast<size_t>(TextPosition() - 1)]; }

}  // namespace

// A character at the cursor: inserted, or (unless `insert`) written over
// the one there.
static void PutCharacter(uint8_t c, bool insert) {
  if (Cursor.lineLength >= MaxLogicalLength)
    return;
  EditLine* piece = CurrentLine;
  std::string& text = piece->text;
  int p = TextPosition();
  bool past = p > static_cast<int>(text.size());
  if (p > static_cast<int>(text.size()) + 1)
    text.resize(static_cast<size_t>(p - 1), ' ');
  if (insert || past) {
    ++Cursor.lineLength;
    text.insert(text.begin() + (p - 1), static_cast<char>(c));
  } else {
    text[static_cast<size_t>(p - 1)] = static_cast<char>(c);
  }
  Overflow o = Cascade(piece);
  RedrawFromCursor(o.added);
  if (!o.happened || p < o.start) {
    CursorRight();
  } else {
    CursorHome();
    CursorDown();
    for (int i = 0; i < p - o.start + 1; ++i)
      CursorRight();
    const std::string& now = CurrentLine->text;
    if (!now.empty() && now[0] == ' ' && now.size() > 1 && o.lastMoved == 1) {
      CursorHome();
      DeleteAtCursor();
      for (int i = 0; i < p - o.start; ++i)
        CursorRight();
    }
  }
  MarkChanged();
  DropErrorText(CurrentLine);
}

void InsertCharacter(uint8_t c) { PutCharacter(c, Cursor.insertMode); }

void DeleteAtCursor() {
  std::string& text = CurrentLine->text;
  int p = TextPosition();
  bool past = p > static_cast<int>(text.size());
  if (past && IsLastPiece(CurrentLine)) {
    if (CurrentWindow == WindowId::Subroutine && CurrentLine->next)
      JoinNextLine();
    return;
  }
  if (!past) {
    --Cursor.lineLength;
    text.erase(static_cast<size_t>(p - 1), 1);
  }
  PullBack(CurrentLine);
  RedrawAfterDelete();
  MarkChanged();
}

void Backspace() {
  if (Cursor.x > 2 || (Cursor.x == 2 && CurrentLine->piece == 1)) {
    CursorLeft();
    DeleteAtCursor();
  } else if (CurrentLine->piece > 1) {
    CursorUp();
    CursorEnd();
    CursorLeft();
    DeleteAtCursor();
  } else if (CurrentWindow == WindowId::Subroutine && CurrentLine->prev) {
    Cursor.entryDirty = false;
    CursorUp();
    CursorEnd();
    DeleteAtCursor();
  }
}

void DeleteToRowStart() {
  int p = TextPosition();
  if (p < 2)
    return;
  CurrentLine->text.erase(0, static_cast<size_t>(p - 2));
  Cursor.lineLength -= p - 2;
  CursorHome();
  DeleteAtCursor();
}

void DeleteToRowEnd() {
  std::string& text = CurrentLine->text;
  int p = TextPosition();
  if (p <= static_cast<int>(text.size())) {
    Cursor.lineLength -= static_cast<int>(text.size()) - (p - 1);
    text.resize(static_cast<size_t>(p - 1));
  }
  // The text changed, so the line needs compiling again even though the
  // redraw below is all that shows it.
  FirstPiece(CurrentLine)->state = StateChanged;
  DrawLogicalLine(CurrentLine, Cursor.y, true);
  Cursor.entryDirty = true;
  PlaceCursor();
}

// The break's blanks are inserted in either mode.
void BreakLine() {
  EditLine* start = CurrentLine;
  int p = TextPosition();
  int i = 1;
  while (i < p && start->text[static_cast<size_t>(i - 1)] == ' ')
    ++i;
  if (start->piece > 1)
    ++i;
  for (int guard = 0; (CurrentLine == start || Cursor.x < i) && guard < MaxLogicalLength; ++guard) {
    if (Cursor.lineLength >= MaxLogicalLength)
      break;  // the blank would be ignored
    PutCharacter(' ', true);
  }
  if (CurrentLine != start) {
    if (static_cast<int>(start->text.size()) >= p)
      start->text.resize(static_cast<size_t>(p - 1));
    if (static_cast<int>(start->text.size()) < PieceCapacity(start))
      start->text += static_cast<char>(BreakCharacter);
    Cursor.lineLength = LogicalLength(CurrentLine);
    if (Cursor.y > 1 && CurrentLine->prev == start) {
      GotoXY(1, Cursor.y - 1);
      DrawLineHighlighted(start);
    }
  }
  PlaceCursor();
}

// A new line must leave room for what the next key may need (a saved
// screen and a message box): 500 Ctrl-J under --heap 120000 used it all,
// and the next message halted the program with the work lost.
constexpr long NewLineReserve = 8000;

// False, after the low-memory message, when a line cannot be added.
static bool RoomForNewLine() {
  if (!NotEnoughMemory(NewLineReserve))
    return true;
  ShowMessage("Not enough memory to add a line");
  PlaceCursor();
  return false;
}

void SplitLine() {
  if (!RoomForNewLine())
    return;
  int p = TextPosition();
  Cursor.entryDirty = false;
  CursorDown();
  GotoXY(1, Cursor.y);
  InsertRow();
  --Cursor.y;
  CurrentLine = CurrentLine->prev;
  EditLine* old = CurrentLine;
  size_t cut = std::min(static_cast<size_t>(p - 1), old->text.size());
  std::string tail = old->text.substr(cut);
  EditLine* fresh = NewLine(old, old->next, 1);
  int column = 1;
  if (!Cursor.typingBack) {
    int j = 1;
    while (j < p && old->text[static_cast<size_t>(j - 1)] == ' ')
      ++j;
    if (static_cast<int>(old->text.size()) < j)
      j = 1;
    // A long remainder keeps only the indentation that still fits the row.
    int room = Area.r - static_cast<int>(tail.size());
    j = std::max(1, std::min(j, room + 1));
    tail.insert(0, static_cast<size_t>(j - 1), ' ');
    column = j;
  }
  fresh->text = tail;
  old->text.resize(cut);
  RenumberAfter(fresh);
  Cursor.entryDirty = true;
  DrawLogicalLine(old, Cursor.y, true);
  Cursor.x = column;
  CursorDown();
  Cursor.x = std::min(column, DisplayLength(CurrentLine) + 1);
  PlaceCursor();
  MarkChanged();
  Cursor.lineLength = LogicalLength(CurrentLine);
}

void InsertLineAbove() {
  if (!RoomForNewLine())
    return;
  while (CurrentLine->piece > 1)
    CursorUp();
  if (CurrentWindow == WindowId::Subroutine && Cursor.entryDirty) {
    CompileLogicalLine(CurrentLine);
    if (CurrentLine->state != StateChanged && CurrentLine->state != StateError)
      DrawLogicalLine(CurrentLine, Cursor.y, false);
  }
  GotoXY(1, Cursor.y);
  InsertRow();
  Cursor.x = 1;
  CurrentLine = NewLine(CurrentLine->prev, CurrentLine, 1);
  if (!CurrentLine->prev)
    FirstLine = CurrentLine;
  Cursor.lineLength = 0;
  Cursor.entryDirty = false;
  ShowFreeMemory(FreeMemoryFigure);  // the figure follows the lines added
  PlaceCursor();
}

void WordLeft() {
  for (bool flag = true;;) {
    if (Cursor.x <= PieceStart())
      break;
    if (!flag && In(WordDelimiters, LeftOfCursor()))
      break;
    char over = LeftOfCursor();
    CursorLeft();
    flag = In(WordDelimiters, over);
  }
}

void DeleteWordLeft() {
  for (bool flag = true;;) {
    if (Cursor.x <= PieceStart())
      break;
    if (!flag && In(WordDelimiters, LeftOfCursor()))
      break;
    Backspace();
    flag = flag && Cursor.x > PieceStart() && In(WordDelimiters, LeftOfCursor());
  }
}

void WordRight() {
  for (bool flag = true;;) {
    if (Cursor.x >= PieceEnd())
      break;
    if (!flag && !In(WordDelimiters, AtCursor()))
      break;
    CursorRight();
    flag = flag && Cursor.x < PieceEnd() && !In(WordDelimiters, AtCursor());
  }
}

void DeleteWordRight() {
  for (bool flag = true;;) {
    if (Cursor.x >= PieceEnd())
      break;
    if (!flag && !In(WordDelimiters, AtCursor()))
      break;
    DeleteAtCursor();  // not past the end, so a character goes each time
    flag = flag && Cursor.x < PieceEnd() && !In(WordDelimiters, AtCursor());
  }
}

void ToggleInsertMode() {
  Cursor.insertMode = !Cursor.insertMode;
  ShowInsertMode(Cursor.insertMode ? "Insert   " : "OverWrite");
  PlaceCursor();
}

void SwitchWindowKey() {
  if (CurrentWindow == WindowId::Subroutine && Cursor.entryDirty) {
    CompileLogicalLine(CurrentLine);
    EditLine* first = FirstPiece(CurrentLine);
    if (first->state != StateChanged && first->state != StateError)
      DrawLogicalLine(CurrentLine, Cursor.y, false);
  }
  ErrorText.clear();
  SwitchWindow();
  Cursor.entryDirty = false;
}

EditLine* LayOutLogicalLine(EditLine* after, std::string_view text, int capacity, EditLine*& last) {
  EditLine* first = NewLine(after, after ? after->next : nullptr, 1);
  last = first;
  std::string rest(text);
  for (int piece = 1;; ++piece) {
    int cap = piece > 1 ? capacity - 1 : capacity;
    size_t brk = rest.find(static_cast<char>(BreakCharacter));
    size_t take = std::min(rest.size(), brk == std::string::npos ? rest.size() : brk + 1);
    if (static_cast<int>(take) > cap) {
      std::string head = rest.substr(0, static_cast<size_t>(cap) + 1);
      take = static_cast<size_t>(cap + 1 - CharactersToMove(head, cap));
    }
    last->text = rest.substr(0, take);
    rest.erase(0, take);
    if (rest.empty())
      break;
    last = NewLine(last, last->next, piece + 1);
  }
  return first;
}
