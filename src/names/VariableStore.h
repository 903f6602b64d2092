// VariableStore: the user's variables and one-line functions, a stack of
// records with the newest on top, the lookups of names in it and in the
// subroutine window's procedure headings, and so what a name means globally.
//
// Owns VariableTop, NameChanges and every VariableRecord (each owns its
// value chain and shown-text block, or its function body). ScopeBase is set
// by the code that runs calls and entries; every lookup here stops at it
// (exclusive).
// PanelTop, PanelCursor, LastAssigned and LastAssignedText are kept here
// for the variables panel and the entry runner, which write them; removing
// a record clears every one of them that names it.
// Errors: DefineName and CreateVariable set the pending error on a name
// that cannot be defined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/Cells.h"

struct Cell;
struct EditLine;

constexpr uint8_t VariableRecordKind = 0;  // a variable with a value chain
constexpr uint8_t FunctionRecordKind = 1;  // a one-line function with a body
constexpr int MaxAssignedText = 50;        // LastAssignedText: the name, or with its index

struct VariableRecord {
  VariableRecord* newer = nullptr;  // pushed just after this one; null for the top
  VariableRecord* older = nullptr;  // the record below; null at the bottom
  uint8_t kind = VariableRecordKind;
  char name[13] = {};                  // as compiled: upper case, or a bound internal name
  int16_t parameterCount = 0;          // function: number of parameters
  Cell* value = nullptr;               // variable: value chain (owned), null while none
  unsigned char* shownText = nullptr;  // variable: 256-byte block, length-prefixed, the
                                       // panel's cached value text (owned); null when stale
  uint32_t symbol = 0;                 // the entry of its name among the names met (below)
  // The interpreter's note that the value was found to need nothing
  // substituted (its number for the state of the names then); 0: no note.
  // The store only keeps it, and clears it whenever the value changes.
  uint32_t settledMark = 0;
  Cell* code = nullptr;  // function: compiled right-hand side (owned)
};

// The name's entry and the settled mark lie in what was padding: a record
// takes the heap it always took.
static_assert(sizeof(void*) != 8 || sizeof(VariableRecord) == 64,
              "a variable record's size is part of the heap figure");

// A place in the panel: a record and an element number (0 for a value that
// is not a list; counts elements of a list from 0).
struct PanelPosition {
  VariableRecord* record = nullptr;
  int element = 0;
};

extern VariableRecord* VariableTop;   // newest record, null when the store is empty
extern VariableRecord* ScopeBase;     // lookups stop above it; null: all visible
extern PanelPosition PanelTop;        // shown on the panel's first row
extern PanelPosition PanelCursor;     // last shown at the panel's bottom
extern VariableRecord* LastAssigned;  // set after an assignment in the calculator window
extern std::string LastAssignedText;  // its label (name, or name and index), up to 50
// An assignment that notes LastAssigned alone (a routine's plain line, again
// and again) sets this: the label is the record's name, written into
// LastAssignedText when LastAssignedLabel reads it. Whoever writes the text
// clears it.
extern bool LastAssignedByName;
// LastAssignedText as it stands after the last assignment.
const std::string& LastAssignedLabel();
// The last-assigned note of x[i] = v: the record, and the label "X[7".
void NoteAssignedElement(VariableRecord* record, int i);

// Names met: every name a record or a name cell has carried gets an entry
// (once, by its text), which the records and name cells keep by number.
// An entry's shape changes whenever what a lookup of that name would find
// can change: a record of that name pushed, removed, hidden, shown again or
// moved; every entry's shape changes when the scope base moves or the store
// is cleared. A name cell keeps the record it found with the shape of its
// name at that moment (Cell::boundRecord, Cell::boundShape); while the shape
// is the same the record is taken without comparing a text, and a call that
// pushes parameters A and B leaves the cells of every other name bound.
struct NameEntry {
  uint32_t shape = 1;
  // The interpreter's own note for the name (the procedure it named, in
  // which shape and in which run of routines); the store only keeps it.
  const EditLine* procedure = nullptr;
  uint32_t procedureShape = 0;
  uint32_t procedureRun = 0;
  uint32_t procedureLines = 0;
};
uint32_t NameSymbol(std::string_view name);  // the entry's number, made on first use
inline NameEntry& NameEntryOf(uint32_t symbol);
uint32_t CellSymbol(const Cell* cell);  // the name cell's entry, noted in the cell
inline void
NameChanged(const VariableRecord* record);  // its name's lookups may find another record
void AllNamesChanged();
// Every NameChanged and AllNamesChanged adds 1: while it stands still, no
// lookup of any name can find another record than before.
extern uint64_t NameChanges;  // 64 bits: it never comes round to a number seen before
// Records removed from the store so far (any removal at all adds 1).
extern uint32_t RecordsRemoved;
// The record a name cell found, while its name's shape is unchanged; null otherwise.
inline VariableRecord* BoundRecord(const Cell* cell);
// FindVariable of the cell's name, remembered in the cell.
VariableRecord* FindVariableOf(const Cell* cell);
// PushVariable of the name cell's name, the record taking the cell's entry.
VariableRecord* PushVariableOf(const Cell* cell, uint8_t kind);

// The first record of kind 0 or 1 named `name`, from VariableTop down to
// ScopeBase (exclusive); null when none.
VariableRecord* FindVariable(std::string_view name);
// First piece of the first logical line of the subroutine window that is a
// PROCEDURE or FUNCTION heading (state 4 or 5) whose target names `name`.
EditLine* FindProcedure(std::string_view name);

// What a name means outside any formula; empty where it does not apply.
struct GlobalMeaning {
  VariableRecord* record = nullptr;  // a variable or one-line function of the store
  int op = 0;                        // a built-in word
  EditLine* procedure = nullptr;     // first piece of a PROCEDURE / FUNCTION heading
};
// The name rules (names/NameRules), then the store (FindVariable); if no
// record, the built-in words; if none, the procedures of the subroutine window.
GlobalMeaning ClassifyGlobalName(std::string_view name);

// The record an assignment (kind 0) or a definition (kind 1) of the name
// cell `cell` writes to: the existing one, or a new empty one on top. A
// cell that is no name cell, or a name that is a procedure, a built-in
// word or a record of the other kind, sets the error and gives null.
VariableRecord* DefineName(const Cell* cell, uint8_t kind);
// Pushes a new, empty variable named by `cell` without looking for one of
// that name (bound variables of a running operation). Anything but a name
// cell without arguments sets "<text> appears where variable name
// expected" and pushes nothing. Returns the record or null.
VariableRecord* CreateVariable(const Cell* cell);
// Pushes a new empty record of `kind` named `name` (cut to 12) on top.
VariableRecord* PushVariable(std::string_view name, uint8_t kind);
// Frees the record's value chain and cached text; `chain` becomes its value.
// (This and DropShownText, which every change of a value in place calls,
// clear the settled mark.)
void AssignValue(VariableRecord* record, Cell* chain);

// The cached panel text of a record ("" when none), and its setting and dropping.
std::string ShownText(const VariableRecord* record);
void SetShownText(VariableRecord* record, std::string_view text);
void DropShownText(VariableRecord* record);

// Removes the newest record and frees what it owns (nothing when the store is empty).
void DropNewestVariable();
// Unlinks `record` from anywhere in the store and frees it with what it owns.
void RemoveVariable(VariableRecord* record);
// Removes every record.
void ClearVariables();
// Number of records in the whole store.
int VariableCount();

namespace NameEntries {
extern NameEntry* Table;  // indexed by symbol; entry 0 unused
}
inline NameEntry& NameEntryOf(uint32_t symbol) { return NameEntries::Table[symbol]; }
inline void NameChanged(const VariableRecord* record) {
  ++NameChanges;
  if (record->symbol && ++NameEntries::Table[record->symbol].shape == 0)
    NameEntries::Table[record->symbol].shape =
        1;  // 0 is the shape of a cell that found nothing yet
}
inline VariableRecord* BoundRecord(const Cell* cell) {
  return cell->symbol && cell->boundShape == NameEntries::Table[cell->symbol].shape
             ? cell->boundRecord
             : nullptr;
}
