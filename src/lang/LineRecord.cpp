/*
 * Makes, joins and frees the screen lines of both windows and holds the lists' global heads. A
 * logical line is a first piece with the records after it whose number is above 1, and the walks
 * here find its ends by that number alone. Freeing leaves the neighbours' links untouched, so a
 * caller unlinks a record first.
 */
#include "lang/LineRecord.h"

#include <algorithm>
#include <new>

#include "lang/Cells.h"
#include "platform/Heap.h"

WindowId CurrentWindow = WindowId::Calculator;
EditLine* CurrentLine = nullptr;
EditLine* FirstLine = nullptr;
WindowSlot CalculatorSlot, SubroutineSlot;

EditLine* NewLine(EditLine* prev, EditLine* next, int piece) {
  EditLine* line = new (HeapTake(sizeof(EditLine))) EditLine;
  line->piece = static_cast<int8_t>(std::clamp(piece, 1, static_cast<int>(MaxPieceNumber)));
  line->prev = prev;
  line->next = next;
  // Neighbours are relinked without looking at their old links, so prev and next should be
  // adjacent or null.
  if (prev)
    prev->next = line;
  if (next)
    next->prev = line;
  return line;
}

int DisplayLength(const EditLine* line) {
  return static_cast<int>(line->text.size()) + (line->piece > 1 ? 1 : 0);
}

void ClearCompiled(EditLine* line) {
  ++LineChanges;
  FreeCells(line->code);
  FreeCells(line->targets);
  if (line->errorText) {
    // The string was built by placement new in heap memory, so its destructor is called by hand
    // before HeapGive.
    line->errorText->~basic_string();
    HeapGive(line->errorText);
    line->errorText = nullptr;
  }
}

void SetLineError(EditLine* line, std::string_view text) {
  if (!line->errorText)
    line->errorText = new (HeapTake(sizeof(std::string))) std::string;
  line->errorText->assign(text.substr(0, 255));
}

uint32_t LineChanges = 0;

void FreeLine(EditLine* line) {
  if (!line)
    return;
  // ClearCompiled counts as well, so one freed line adds 2; compare the counter for change, not
  // for a number of lines.
  ++LineChanges;
  ClearCompiled(line);
  line->~EditLine();
  HeapGive(line);
}

EditLine* FirstPiece(EditLine* line) {
  while (line && line->piece > 1 && line->prev)
    line = line->prev;
  return line;
}

std::string LogicalText(const EditLine* first) {
  std::string text;
  if (!first)
    return text;
  text = first->text;
  for (const EditLine* l = first->next; l && l->piece > 1; l = l->next)
    text += l->text;
  return text;
}

EditLine* NewDetachedLine(std::string_view text) {
  EditLine* first = NewLine(nullptr, nullptr, 1);
  EditLine* last = first;
  text = text.substr(0, MaxLogicalLength);
  // 200 characters give pieces of 80, 80 and 40. Empty text skips the loop and leaves one empty
  // first piece.
  for (size_t at = 0, piece = 1; at < text.size(); at += MaxPieceLength, ++piece) {
    if (piece > 1)
      last = NewLine(last, nullptr, static_cast<int>(piece));
    last->text = std::string(text.substr(at, MaxPieceLength));
  }
  return first;
}

void FreeDetachedLine(EditLine* first) {
  while (first) {
    EditLine* next = first->next;
    FreeLine(first);
    first = next;
  }
}

EditLine* LastPiece(EditLine* line) {
  while (line && line->next && line->next->piece > 1)
    line = line->next;
  return line;
}
