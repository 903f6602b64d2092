#include "interp/SettledValues.h"

#include <string_view>

#include "interp/Statement.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"

namespace {

// The note number of the present state of names, lines and run; 0 outside
// a run of routines (nothing is noted then).
uint32_t Mark = 0;
// The top bit of a record's note says that its formula is one the
// simplifier's passes give back as it stands (see NoteKept); the note
// number is the rest.
constexpr uint32_t KeptBit = 0x80000000u;
// The next bits are the notes of ValueNote; all stay while the value does,
// and the note numbers stay below them.
constexpr uint32_t LowestNoteBit = static_cast<uint32_t>(ValueNote::Indexed);
constexpr uint32_t ValueBits = KeptBit | static_cast<uint32_t>(ValueNote::Appended) |
                               static_cast<uint32_t>(ValueNote::Indexed);
uint64_t SeenNames = 0;
uint32_t SeenLines = 0, SeenRun = 0;

// A number used once more after it wrapped could match an old note: every
// note is cleared first.
void ClearEveryNote() {
  for (VariableRecord* r = VariableTop; r; r = r->older)
    r->settledMark = 0;
}

uint32_t CurrentMark() {
  uint32_t run = ProcedureRun();
  if (!run)
    return 0;
  if (run != SeenRun || NameChanges != SeenNames || LineChanges != SeenLines || !Mark) {
    SeenRun = run;
    SeenNames = NameChanges;
    SeenLines = LineChanges;
    if (++Mark == LowestNoteBit) {
      ClearEveryNote();
      Mark = 1;
    }
  }
  return Mark;
}

}  // namespace

bool FormulaIsSettled(const Cell* c) {
  constexpr long SettledStackReserve = 64 * 1024;  // deeper formulas take the long way
  if (StackLeft() < SettledStackReserve)
    return false;
  for (; c; c = c->next) {
    switch (c->kind) {
    case CellKind::Constant:
      break;
    case CellKind::Name: {
      if (std::string_view(c->name).find(static_cast<char>(BoundMark)) != std::string_view::npos)
        return false;  // a bound variable's name
      GlobalMeaning meaning = ClassifyGlobalName(c->name);
      if (meaning.record || meaning.op || meaning.procedure || !FormulaIsSettled(c->args))
        return false;
      break;
    }
    case CellKind::Operator:
      if (!IsPureOperator(c->op) || !FormulaIsSettled(c->operands))
        return false;
      break;
    case CellKind::List:
      if (!FormulaIsSettled(c->elements))
        return false;
      break;
    default:
      return false;
    }
  }
  return true;
}

bool ValueIsSettled(VariableRecord* record) {
  uint32_t mark = CurrentMark();
  if (mark && (record->settledMark & ~ValueBits) == mark)
    return true;
  if (!FormulaIsSettled(record->value))
    return false;
  // Whether the passes keep the formula does not hang on the names: that
  // half of the note stays while the value does.
  record->settledMark = mark | (record->settledMark & ValueBits);
  return true;
}

void NoteSettled(VariableRecord* record) { record->settledMark = CurrentMark(); }

bool ValueIsKept(const VariableRecord* record) { return (record->settledMark & KeptBit) != 0; }

void NoteKept(VariableRecord* record) { record->settledMark = CurrentMark() | KeptBit; }

bool ValueHasNote(const VariableRecord* record, ValueNote note) {
  return (record->settledMark & static_cast<uint32_t>(note)) != 0;
}

void NoteValue(VariableRecord* record, ValueNote note) {
  record->settledMark |= static_cast<uint32_t>(note);
}
