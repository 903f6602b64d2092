// SettledValues: whether evaluating a value again can only give it back
// (nothing in it has a meaning to substitute), and the note a variable
// keeps of that answer so that a large value is not walked again.
//
// A note holds while no lookup of a name can find anything new: it is
// numbered by the state of the names (the store's NameChanges), of the
// subroutine window's lines (LineChanges) and of the run of routines, and
// is taken only within a run of routines, whose lines cannot be edited
// while it runs. The store clears a record's note whenever its value changes.
//
// Owns the current note number and what it was taken at, in one record.
// The number of the run of routines comes from the runner of routine lines
// (Statement) through the seam below, which the runner fills when the
// program starts. Sets no error.
#pragma once

#include <cstdint>

#include "value/OperatorTable.h"

struct Cell;
struct VariableRecord;

// What the notes ask of the runner of routine lines: the number of the
// outermost call in progress (Statement.h's ProcedureRun; 0 when none is,
// and nothing is noted then).
struct SettledValuesSeam {
  uint32_t (*procedureRun)() = nullptr;
};
extern constinit SettledValuesSeam SettledRuns;

// The operators whose value is a function of their operands alone, with
// nothing changed on the way.
constexpr bool IsPureOperator(int op) {
  return (op >= OP_NOT && op <= OP_FACT) || (op >= OP_AND && op <= OP_POWER);
}

// True when evaluating the chain `c` again can only give `c`: its names
// have no meaning now (no variable, function, procedure or built-in word,
// and no bound marker), its operators are pure and its lists hold only such
// parts. False also when the stack is too short to look (the long way then).
bool FormulaIsSettled(const Cell* c);

// FormulaIsSettled of the record's value, answered from its note when the
// note holds; a value found settled is noted.
bool ValueIsSettled(VariableRecord* record);
// The record's value was just built of settled parts: noted as settled.
void NoteSettled(VariableRecord* record);
// The record's value is a formula that the simplifier's three passes give
// back cell for cell (see PassesKeepOperator), and it has not changed since
// it was noted so (the store clears the note with the value). Says nothing
// of its names: ask ValueIsSettled for that.
bool ValueIsKept(const VariableRecord* record);
// The record's value, settled, was just found to be so: noted as both.
void NoteKept(VariableRecord* record);
// Notes that other parts keep of a record's value as it stands, which go
// with the value as the kept one does (the store clears them with it):
// Appended, the appender noted the list's last element (GrowingList);
// Indexed, the list's cells are indexed by number (ListString).
enum class ValueNote : uint32_t { Appended = 0x40000000u, Indexed = 0x20000000u };
bool ValueHasNote(const VariableRecord* record, ValueNote note);
void NoteValue(VariableRecord* record, ValueNote note);
