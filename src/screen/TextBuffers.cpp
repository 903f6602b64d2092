// TextBuffers: the eleven buffers, marking, saving, recalling and erasing.
#include "screen/TextBuffers.h"

#include <new>

#include "compile/StatementCompiler.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "screen/LineEditing.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/ValueRecord.h"

namespace {

// Moves text between the windows and a row of buffers, each a chain of blocks taken from the heap.
// Marking records a start, lets the cursor moves invert the cells passed over, and hands the two
// ends in text order to SaveLines, which copies and, if asked, cuts. Recall feeds a chain back
// through the editing operations as if typed. Copying and recalling stop when the memory reserve
// is reached, and marking must be switched off before a cut, because the cut uses the same cursor
// moves.
constexpr int BufferCount = LastTextBuffer - FirstTextBuffer + 1;
TextBlock* Buffers[BufferCount] = {};  // index buffer + 1

constexpr char LineEnd = 13;
constexpr int IndicatorRow = 2, IndicatorCells = 9;
constexpr int CalculatorIndicatorColumn = 17, SubroutineIndicatorColumn = 20;

// Returns the chain's head by reference so callers can replace it. The number is not checked here;
// TextBuffer does that.
TextBlock*& Slot(int buffer) { return Buffers[buffer - FirstTextBuffer]; }

TextBlock* NewBlock() { return new (HeapTake(sizeof(TextBlock))) TextBlock; }

void FreeBlocks(TextBlock*& first) {
  while (first) {
    TextBlock* next = first->next;
    // The block was built by placement new in HeapTake's memory, so it is destroyed explicitly
    // before the memory goes back. The head ends up null, which makes a repeated call harmless.
    first->~TextBlock();
    HeapGive(first);
    first = next;
  }
}

bool ReserveGone() { return NotEnoughMemory(TextBufferReserve); }

// The column of a text position in a record (continuation pieces are indented).
int ColumnOf(const EditLine* line, int position) {
  return line->piece > 1 ? position + 1 : position;
}

void ShowFreeMemoryHere() {
  if (CurrentWindow != WindowId::Calculator)
    return;
  long figure = 0;
  ShowFreeMemory(figure);
}

// Removes the saved text from the window: the cursor goes to the end of
// the mark, then rows are emptied backwards to its start.
void CutMarkedText(EditLine* startLine, EditLine* endLine, int startPosition, int endPosition) {
  // After an upward mark the cursor is at the start of the range, so it first walks down to the
  // end record.
  for (int guard = 0; CurrentLine != endLine && CurrentLine->next && guard < 100000; ++guard)
    CursorDown();
  CursorHome();
  Cursor.x = ColumnOf(CurrentLine, endPosition);
  PlaceCursor();
  // Position 1 means nothing in the end row is marked. `endLine` must not be used after this step:
  // CursorUp frees a blank last record when it leaves it.
  if (endPosition == 1) {
    CursorUp();
    CursorEnd();
  }
  while (CurrentLine != startLine && CurrentLine->prev) {
    DeleteToRowStart();
    CursorUp();
    CursorEnd();
  }
  int target = ColumnOf(CurrentLine, startPosition);
  // For positions 3 to 8 in a first piece, the cursor starts at column 8 and five deletions bring
  // it to 3, matching the five characters SaveLines copied.
  while (Cursor.x > target) {
    int before = Cursor.x;
    EditLine* line = CurrentLine;
    Backspace();
    if (CurrentLine == line && Cursor.x >= before)
      break;  // Backspace could do nothing
  }
}

// Waits for the key that ends marking a logical line.
int WaitForClosingKey() {
  for (;;) {
    int key = GetKey();
    if (key == Keys::Enter || key == Keys::Escape || key == Keys::Del)
      return key;
  }
}

// The cursor keys while marking; false for a key that does nothing here.
bool MarkingMove(int key) {
  int column = Cursor.x, row = Cursor.y;
  switch (key) {
  case Keys::Home:
    CursorHome();
    break;
  case Keys::Left:
    CursorLeft();
    break;
  case Keys::Right:
    CursorRight();
    break;
  case Keys::End:
    CursorEnd();
    break;
  case Keys::Up:
    CursorUp();
    // Vertical moves return early because CursorUp and CursorDown invert the cells themselves
    // while marking; toggling again would undo it.
    return true;
  case Keys::Down:
    CursorDown();
    return true;
  case Keys::PgUp:
    CursorPageUp();
    return true;
  case Keys::PgDn:
    CursorPageDown();
    return true;
  case Keys::CtrlLeft:
    WordLeft();
    return true;
  case Keys::CtrlRight:
    WordRight();
    return true;
  default:
    return false;
  }
  // Moves within the row do not touch the display, so the cells between the old and new column are
  // inverted here. Home from column 9 flips columns 1 to 8.
  ToggleRange(column, row, Cursor.x, Cursor.y);
  PlaceCursor();
  return true;
}

void EndMarking() {
  // Later cursor moves must not invert cells or count rows any more.
  Cursor.marking = false;
  UnmarkAll();
  InvertMarkIndicator();
  PlaceCursor();
}

// Empties the current window and gives it one new line.
void ClearWindowText() {
  ClearWindow();
  FreeLines(FirstLine);
  FirstLine = CurrentLine = NewLine(nullptr, nullptr, 1);
  Cursor.x = Cursor.y = 1;
  Cursor.lineLength = 0;
  Cursor.entryDirty = false;
  PlaceCursor();
}

// Keeps only the oldest variable, with the value 0.
void ClearVariablesButOne() {
  // Dropping from the newest end leaves the one record that has no older neighbour.
  while (VariableTop && VariableTop->older)
    DropNewestVariable();
  if (!VariableTop)
    return;
  if (VariableTop->kind == VariableRecordKind)
    AssignValue(VariableTop, NewValueCell(ZeroValue));
  // The panel's position is reset to the surviving record, as it may have referred to a dropped
  // one.
  PanelTop = PanelPosition{VariableTop, 0};
  ShowVariables(PanelPosition{VariableTop, 0});
}

void WriteCleared() {
  ConsoleWindow saved = SaveConsoleWindow();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  GotoXY(1, 1);
  ClearToLineEnd();
  GotoXY(2, 1);
  WriteText("Calculator cleared");
  RestoreConsoleWindow(saved);
  long figure = 0;
  ShowFreeMemory(figure);
}

}  // namespace

TextBlock* TextBuffer(int buffer) {
  // Null stands for an empty buffer as well as a number out of range.
  if (buffer < FirstTextBuffer || buffer > LastTextBuffer)
    return nullptr;
  return Slot(buffer);
}

std::string TextBufferText(int buffer) {
  std::string text;
  for (const TextBlock* b = TextBuffer(buffer); b; b = b->next)
    text += b->text;
  return text;
}

void ReleaseTextBuffers() {
  for (TextBlock*& b : Buffers)
    FreeBlocks(b);
}

void InvertMarkIndicator() {
  bool calc = InCalculatorScreen;
  int column = calc ? CalculatorIndicatorColumn : SubroutineIndicatorColumn;
  // Flipping bit 7 is its own inverse, so each call that starts marking needs one that ends it.
  for (int i = 0; i < IndicatorCells; ++i)
    TextScreen[IndicatorRow - 1][column - 1 + i].attr ^= 0x80;
}

void SaveLines(EditLine* startLine, EditLine* endLine, int startPosition, int endPosition, bool cut,
               bool lineDeletion) {
  int into = lineDeletion ? -1 : 0;
  if (lineDeletion) {
    FreeBlocks(Slot(-1));
  } else {
    FreeBlocks(Slot(LastTextBuffer));
    // Only the chain heads move: 8 goes to 9, down to 0 to 1. Going from the top keeps each head
    // from being overwritten before it is copied. Slot 0 is then cleared, since buffer 1 owns its
    // old chain.
    for (int i = LastTextBuffer; i > 0; --i)
      Slot(i) = Slot(i - 1);
    Slot(0) = nullptr;
  }
  TextBlock* block = NewBlock();
  Slot(into) = block;
  EditLine* current = startLine;
  int position = startPosition;
  bool last = false;
  while (!ReserveGone() && current != endLine && current) {
    // Just the first record starts at the marked position; later ones are copied from position 1.
    // The min keeps a position past the text's end from throwing.
    block->text = current->text.substr(std::min(current->text.size(), size_t(position - 1)));
    position = 1;
    EditLine* next = current->next;
    // The line end before the end record belongs to the text only when
    // some of that record is taken too (a mark that ends inside a row).
    if (next && next->piece == 1 && (next != endLine || endPosition > 1))
      block->text += LineEnd;
    current = next;
    // The end record contributes nothing, so the loop stops before adding an empty block.
    if (current == endLine && position >= endPosition) {
      last = true;
      break;
    }
    block->next = NewBlock();
    block = block->next;
  }
  if (!last && ReserveGone()) {
    // The unfinished block is emptied but earlier blocks stay in the buffer. Returning here also
    // skips the cut, so text that was not fully saved remains in the window.
    block->text.clear();
    ShowMessage("Insufficient memory for saving lines");
    PlaceCursor();
    return;
  }
  if (!last && current && position < endPosition) {
    size_t from = std::min(current->text.size(), size_t(position - 1));
    // The end position is excluded: 3 to 8 takes five characters from index 2. A mark within one
    // record skips the loop and is copied here alone.
    block->text = current->text.substr(from, size_t(endPosition - position));
  }
  if (lineDeletion || !cut)
    return;
  CutMarkedText(startLine, endLine, startPosition, endPosition);
}

void MarkBlock() {
  Cursor.marking = true;
  Cursor.markedLines = 0;
  InvertMarkIndicator();
  EditLine* start = CurrentLine;
  int startPosition = TextPosition();
  int key = 0;
  for (;;) {
    key = GetKey();
    if (key == Keys::Enter || key == Keys::Escape || key == Keys::Del)
      break;
    MarkingMove(key);
  }
  // Done before SaveLines, whose cut moves the cursor with CursorUp and CursorDown.
  EndMarking();
  EditLine* end = CurrentLine;
  int endPosition = TextPosition();
  if (key == Keys::Escape)
    return;
  if (start == end && startPosition == endPosition)
    return;
  // The count is signed: two rows up gives -2, so the cursor is at the earlier end. With no net
  // rows, the positions decide.
  if (Cursor.markedLines < 0 || (Cursor.markedLines == 0 && endPosition < startPosition)) {
    std::swap(start, end);
    std::swap(startPosition, endPosition);
  }
  SaveLines(start, end, startPosition, endPosition, key == Keys::Del, false);
  ShowFreeMemoryHere();
  PlaceCursor();
}

void MarkLine() {
  InvertMarkIndicator();
  // Going to the first piece happens before marking is on, so these moves invert nothing.
  while (CurrentLine->piece > 1)
    CursorUp();
  CursorHome();
  EditLine* start = CurrentLine;
  Cursor.marking = true;
  Cursor.markedLines = 0;
  NextLogicalLine();
  CursorHome();
  EditLine* end = CurrentLine;
  int key = WaitForClosingKey();
  Cursor.marking = false;
  UnmarkAll();
  InvertMarkIndicator();
  PlaceCursor();
  if (key == Keys::Escape)
    return;
  // Ending at position 1 of the next line leaves out the final line end: the copy holds the line's
  // text alone.
  SaveLines(start, end, 1, 1, key == Keys::Del, false);
  ShowFreeMemoryHere();
  PlaceCursor();
}

void Recall(int buffer) {
  TextBlock* first = TextBuffer(buffer);
  if (!first) {
    ShowMessage("Text buffer is empty");
    PlaceCursor();
    return;
  }
  Cursor.typingBack = true;
  bool gone = false;
  for (TextBlock* b = first; b; b = b->next) {
    // Tested once per block, so a recall cut short ends after a complete block.
    if (ReserveGone()) {
      gone = true;
      break;
    }
    for (char c : b->text) {
      uint8_t code = static_cast<uint8_t>(c);
      if (code == LineEnd) {
        SplitLine();
      } else if (code == BreakCharacter) {
        BreakLine();
        DeleteToRowStart();
      } else {
        InsertCharacter(code);
      }
    }
  }
  if (gone)
    ShowMessage("Insufficient memory to recall entire buffer");
  if (CurrentWindow == WindowId::Subroutine) {
    // Compiled while typingBack is still set, so an error in the last recalled line stays on that
    // line instead of opening a box.
    CompileLogicalLine(CurrentLine);
    GotoXY(1, Cursor.y);
    DrawLineStateColoured(CurrentLine);
  } else {
    ShowFreeMemoryHere();
  }
  PlaceCursor();
  Cursor.typingBack = false;
}

void EraseTextBuffers() {
  uint8_t key = 0;
  AskChoice("Do you want to erase all text buffers (y/N)?", key);
  // Buffer -1, the copy of a deleted line, is not included.
  if (key == 'Y')
    for (int i = 0; i <= LastTextBuffer; ++i)
      FreeBlocks(Slot(i));
  ShowFreeMemoryHere();
  PlaceCursor();
}

void EraseAll() {
  uint8_t key = 0;
  AskChoice("Do you want to erase all entries and subroutines (y/N)?", key);
  if (key != 'Y') {
    PlaceCursor();
    return;
  }
  // Starting from the calculator, the two switches below clear the subroutine window first and
  // finish on the calculator screen, where WriteCleared puts its message.
  if (CurrentWindow == WindowId::Subroutine)
    SwitchWindow();
  for (int i = 0; i < 2; ++i) {
    SwitchWindow();
    ClearWindowText();
  }
  ClearVariablesButOne();
  WriteCleared();
  PlaceCursor();
}
