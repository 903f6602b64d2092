#include "names/VariableStore.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "display/ValueLine.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

VariableRecord* VariableTop = nullptr;
VariableRecord* ScopeBase = nullptr;
PanelPosition PanelTop;
PanelPosition PanelCursor;
VariableRecord* LastAssigned = nullptr;
std::string LastAssignedText;
bool LastAssignedByName = false;

const std::string& LastAssignedLabel() {
  if (LastAssignedByName) {
    LastAssignedByName = false;
    if (LastAssigned)
      LastAssignedText.assign(LastAssigned->name);
  }
  return LastAssignedText;
}

void NoteAssignedElement(VariableRecord* record, int i) {
  char text[MaxNameLength + 16];
  size_t n = std::strlen(record->name);
  std::memcpy(text, record->name, n);
  text[n++] = '[';
  n = static_cast<size_t>(std::to_chars(text + n, text + sizeof text, i).ptr - text);
  n = std::min(n, size_t(MaxAssignedText));
  LastAssigned = record;
  LastAssignedByName = false;
  if (LastAssignedText.size() == n)  // a loop's labels are mostly of one length
    std::memcpy(LastAssignedText.data(), text, n);
  else
    LastAssignedText.assign(text, n);
}

// ---------------------------------------------------------------- names met

namespace NameEntries {
NameEntry* Table = nullptr;
}

namespace {

// The names met so far, each with its symbol. NameEntries::Table points at
// Entries, refreshed whenever Entries grows.
struct NamesMet {
  std::unordered_map<std::string, uint32_t> symbolsByName;  // name -> symbol
  std::vector<NameEntry> entries;                           // by symbol; entry 0 is no name
};
NamesMet Names;

}  // namespace

uint32_t NameSymbol(std::string_view name) {
  auto found = Names.symbolsByName.find(std::string(name));
  if (found != Names.symbolsByName.end())
    return found->second;
  if (Names.entries.empty())
    Names.entries.emplace_back();  // entry 0: no name
  uint32_t symbol = static_cast<uint32_t>(Names.entries.size());
  Names.entries.emplace_back();
  NameEntries::Table = Names.entries.data();
  Names.symbolsByName.emplace(std::string(name), symbol);
  return symbol;
}

uint32_t RecordsRemoved = 0;

uint32_t CellSymbol(const Cell* cell) {
  if (!cell->symbol)
    cell->symbol = NameSymbol(cell->name);
  return cell->symbol;
}

static void Bump(NameEntry& e) {
  if (++e.shape == 0)
    e.shape = 1;  // 0 is the shape of a cell that found nothing yet
}

uint64_t NameChanges = 0;

void AllNamesChanged() {
  ++NameChanges;
  for (NameEntry& e : Names.entries)
    Bump(e);
}

namespace {

constexpr int CreateTextWidth = 30;  // width of the cell text in CreateVariable's message
constexpr int DefineTextWidth = 50;  // width of the cell text in DefineName's message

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
    LastAssignedByName = false;
  }
  // The scan stops at ScopeBase without reading it, so stopping at the
  // record below it hides the same records.
  if (ScopeBase == record) {
    ScopeBase = record->older;
    AllNamesChanged();
  }
}

}  // namespace

VariableRecord* FindVariable(std::string_view name) {
  name = name.substr(0, MaxAssignedText);
  if (name.empty()) {
    for (VariableRecord* r = VariableTop; r && r != ScopeBase; r = r->older)
      if ((r->kind == VariableRecordKind || r->kind == FunctionRecordKind) && r->name[0] == '\0')
        return r;
    return nullptr;
  }
  if (name.size() > MaxNameLength)
    return nullptr;  // no record has such a name
  // The first character and the end of the name decide most records
  // without a length being counted.
  const char first = name[0];
  const size_t n = name.size();
  for (VariableRecord* r = VariableTop; r && r != ScopeBase; r = r->older)
    if (r->name[0] == first && r->name[n] == '\0' &&
        (r->kind == VariableRecordKind || r->kind == FunctionRecordKind) &&
        std::memcmp(r->name, name.data(), n) == 0)
      return r;
  return nullptr;
}

VariableRecord* FindVariableOf(const Cell* cell) {
  if (VariableRecord* bound = BoundRecord(cell))
    return bound;
  // A record carries its name's entry, which a hidden record keeps while
  // its name reads empty: the entry and a first character decide.
  uint32_t symbol = CellSymbol(cell);
  VariableRecord* found = nullptr;
  if (cell->name[0] != '\0') {
    for (VariableRecord* r = VariableTop; r && r != ScopeBase; r = r->older)
      if (r->symbol == symbol && r->name[0] != '\0' &&
          (r->kind == VariableRecordKind || r->kind == FunctionRecordKind)) {
        found = r;
        break;
      }
  } else {
    found = FindVariable(cell->name);
  }
  if (found) {
    cell->boundRecord = found;
    cell->boundShape = Names.entries[symbol].shape;
  }
  return found;
}

VariableRecord* PushVariableOf(const Cell* cell, uint8_t kind) {
  uint32_t symbol = cell->symbol ? cell->symbol : CellSymbol(cell);
  VariableRecord* record = new (HeapTake(sizeof(VariableRecord))) VariableRecord;
  record->kind = kind;
  for (size_t i = 0; i < MaxNameLength && cell->name[i] != '\0'; ++i)
    record->name[i] = cell->name[i];
  record->symbol = symbol;
  record->older = VariableTop;
  if (VariableTop)
    VariableTop->newer = record;
  VariableTop = record;
  ++NameChanges;  // NameChanged, the symbol known
  Bump(Names.entries[symbol]);
  return record;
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
  record->symbol = NameSymbol(name);
  record->older = VariableTop;
  if (VariableTop)
    VariableTop->newer = record;
  VariableTop = record;
  NameChanged(record);
  return record;
}

GlobalMeaning ClassifyGlobalName(std::string_view name) {
  GlobalMeaning meaning;
  if (!CheckNameRules(name))
    return meaning;
  meaning.record = FindVariable(name);
  if (meaning.record)
    return meaning;
  meaning.op = LookupOperator(name);
  if (meaning.op == 0)
    meaning.procedure = FindProcedure(name);
  return meaning;
}

VariableRecord* DefineName(const Cell* cell, uint8_t kind) {
  if (!IsNameCell(cell)) {
    SetError(ValueLine(cell, false, DefineTextWidth) + " is not a variable name");
    return nullptr;
  }
  // A name that found its record in this shape of the store has no conflict
  // to report (a record wins over a procedure or an operator of that name).
  if (VariableRecord* bound = BoundRecord(cell); bound && bound->kind == kind && ErrorText.empty())
    return bound;
  GlobalMeaning meaning = ClassifyGlobalName(cell->name);
  if (meaning.record) {
    cell->boundRecord = meaning.record;
    cell->boundShape = Names.entries[CellSymbol(cell)].shape;
  }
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
  record->settledMark = 0;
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
  NameChanged(record);
  ++RecordsRemoved;
  FreeCells(record->value);
  FreeCells(record->code);
  if (record->shownText)
    DropShownText(record);
  record->~VariableRecord();
  HeapGive(record);
}

void DropNewestVariable() { RemoveVariable(VariableTop); }

void ClearVariables() {
  while (VariableTop)
    DropNewestVariable();
  ScopeBase = nullptr;
  AllNamesChanged();
}

int VariableCount() {
  int count = 0;
  for (VariableRecord* r = VariableTop; r; r = r->older)
    count++;
  return count;
}
