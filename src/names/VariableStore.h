// VariableStore: the user's variables and one-line functions, a stack of
// records with the newest on top, and the lookups of names in it and in
// the subroutine window's procedure headings.
//
// Owns VariableTop and every VariableRecord (each owns its value chain and
// shown-text block, or its function body). ScopeBase is set by the code
// that runs calls and entries; every lookup here stops at it (exclusive).
// PanelTop, PanelCursor, LastAssigned and LastAssignedText are kept here
// for the variables panel and the entry runner, which write them; removing
// a record clears every one of them that names it.
// Errors: DefineName and CreateVariable set the pending error on a name
// that cannot be defined; VarName reports a position that does not exist
// at once in a message box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  Cell* value = nullptr;               // variable: value chain (owned), null while none
  unsigned char* shownText = nullptr;  // variable: 256-byte block, length-prefixed, the
                                       // panel's cached value text (owned); null when stale
  int16_t parameterCount = 0;          // function: number of parameters
  Cell* code = nullptr;                // function: compiled right-hand side (owned)
};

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

// The store's shape: a number that changes whenever what a lookup by name
// would find can change (a record pushed or removed, renamed or moved, the
// scope base moved). A name cell keeps the record it found with the shape
// it found it in (Cell::boundRecord, Cell::boundShape), and while the shape
// is the same the record is taken without comparing a text.
extern uint32_t StoreShape;
void StoreChanged();  // every change of the kinds above calls it
// The record a name cell found, while the store's shape is unchanged; null otherwise.
inline VariableRecord* BoundRecord(const Cell* cell);
// FindVariable of the cell's name, remembered in the cell.
VariableRecord* FindVariableOf(const Cell* cell);

// The first record of kind 0 or 1 named `name`, from VariableTop down to
// ScopeBase (exclusive); null when none.
VariableRecord* FindVariable(std::string_view name);
// First piece of the first logical line of the subroutine window that is a
// PROCEDURE or FUNCTION heading (state 4 or 5) whose target names `name`.
EditLine* FindProcedure(std::string_view name);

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

// The panel's label of `position` ("X", "V[3]", "V[2,1]", "  ...more...")
// and the cell of its value (null for the "...more..." row). An element
// that does not exist shows "BUG--illegal call to VarName" and gives an
// empty label and no cell.
void VarName(const PanelPosition& position, std::string& label, Cell*& cell);

#include "lang/Cells.h"

inline VariableRecord* BoundRecord(const Cell* cell) {
  return cell->boundShape == StoreShape ? cell->boundRecord : nullptr;
}
