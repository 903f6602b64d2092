#include "names/VariableStore.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/ProgramState.h"
#include "display/ValueLine.h"
#include "lang/Cells.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "lang/LineRecord.h"
#include "value/ValueRecord.h"

VariableRecord* VariableTop = nullptr;
VariableRecord* ScopeBase = nullptr;
PanelPosition PanelTop;
PanelPosition PanelCursor;
VariableRecord* LastAssigned = nullptr;
std::string LastAssignedText;

namespace {

constexpr int CreateTextWidth = 30;    // width of the cell text in CreateVariable's message
constexpr int DefineTextWidth = 50;    // width of the cell text in DefineName's message

bool IsNameCell(const Cell* cell) { return cell && cell->kind == CellKind::Name; }

// The text of one cell, without its successors.
std::string FirstCellText(const Cell* cell, int width) {
  if (!cell)
    return {};
  Cell* copy = CopyCell(cell);
  std::string text = ValueLine(copy, false, width);
  FreeCells(copy);
  return text;
}

// The message of a name that DefineName may not give the asked kind, or "".
std::string ConflictText(std::string_view name, const GlobalMeaning& meaning, uint8_t kind) {
  std::string n(name);
  if (meaning.procedure)
    return n + " is the name of a scratchpad procedure";
  if (meaning.op != 0)
    return n + " is the name of a pre-defined operation";
  if (meaning.record && meaning.record->kind != kind)
    return n + (kind == FunctionRecordKind ? " is the name of one of your variables"
                                           : " is the name of one of your functions");
  return {};
}

// Forgets every panel and scope reference to a record about to be freed.
void ForgetReferences(VariableRecord* record) {
  if (PanelTop.record == record)
    PanelTop = PanelPosition{};
  if (PanelCursor.record == record)
    PanelCursor = PanelPosition{};
  if (LastAssigned == record) {
    LastAssigned = nullptr;
    LastAssignedText.clear();
  }
  // The scan stops at ScopeBase without reading it, so stopping at the
  // record below it hides the same records.
  if (ScopeBase == record)
    ScopeBase = record->older;
}

}  // namespace

VariableRecord* FindVariable(std::string_view name) {
  name = name.substr(0, MaxAssignedText);
  for (VariableRecord* r = VariableTop; r && r != ScopeBase; r = r->older)
    if ((r->kind == VariableRecordKind || r->kind == FunctionRecordKind) &&
        std::string_view(r->name) == name)
      return r;
  return nullptr;
}

EditLine* FindProcedure(std::string_view name) {
  EditLine* line = CurrentWindow == WindowId::Subroutine ? FirstLine : SubroutineSlot.firstLine;
  for (; line; line = line->next) {
    if (line->piece > 1)
      continue;
    if (line->state != StateProcedure && line->state != StateFunction)
      continue;
    if (IsNameCell(line->targets) && std::string_view(line->targets->name) == name)
      return line;
  }
  return nullptr;
}

VariableRecord* PushVariable(std::string_view name, uint8_t kind) {
  VariableRecord* record = new (HeapTake(sizeof(VariableRecord))) VariableRecord;
  record->kind = kind;
  name = name.substr(0, MaxNameLength);
  std::memcpy(record->name, name.data(), name.size());
  record->older = VariableTop;
  if (VariableTop)
    VariableTop->newer = record;
  VariableTop = record;
  return record;
}

VariableRecord* DefineName(const Cell* cell, uint8_t kind) {
  if (!IsNameCell(cell)) {
    SetError(ValueLine(cell, false, DefineTextWidth) + " is not a variable name");
    return nullptr;
  }
  GlobalMeaning meaning = ClassifyGlobalName(cell->name);
  std::string conflict = ConflictText(cell->name, meaning, kind);
  if (!conflict.empty())
    SetError(conflict);
  if (!ErrorText.empty())
    return nullptr;
  if (meaning.record)
    return meaning.record;
  return PushVariable(cell->name, kind);
}

VariableRecord* CreateVariable(const Cell* cell) {
  if (!IsNameCell(cell) || cell->args || !ErrorText.empty()) {
    SetError(FirstCellText(cell, CreateTextWidth) + " appears where variable name expected");
    return nullptr;
  }
  return PushVariable(cell->name, VariableRecordKind);
}

void AssignValue(VariableRecord* record, Cell* chain) {
  FreeCells(record->value);
  DropShownText(record);
  record->value = chain;
}

std::string ShownText(const VariableRecord* record) {
  if (!record->shownText)
    return {};
  return std::string(reinterpret_cast<const char*>(record->shownText + 1), record->shownText[0]);
}

void SetShownText(VariableRecord* record, std::string_view text) {
  text = text.substr(0, MaxTextLength);
  if (!record->shownText)
    record->shownText = static_cast<unsigned char*>(HeapTake(TextBlockSize));
  record->shownText[0] = static_cast<unsigned char>(text.size());
  std::memcpy(record->shownText + 1, text.data(), text.size());
}

void DropShownText(VariableRecord* record) {
  HeapGive(record->shownText);
  record->shownText = nullptr;
}

void RemoveVariable(VariableRecord* record) {
  if (!record)
    return;
  ForgetReferences(record);
  if (record->newer)
    record->newer->older = record->older;
  if (record->older)
    record->older->newer = record->newer;
  if (VariableTop == record)
    VariableTop = record->older;
  FreeCells(record->value);
  FreeCells(record->code);
  DropShownText(record);
  record->~VariableRecord();
  HeapGive(record);
}

void DropNewestVariable() { RemoveVariable(VariableTop); }

void ClearVariables() {
  while (VariableTop)
    DropNewestVariable();
  ScopeBase = nullptr;
}

int VariableCount() {
  int count = 0;
  for (VariableRecord* r = VariableTop; r; r = r->older)
    count++;
  return count;
}
