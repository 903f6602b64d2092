#include "interp/SettledValues.h"

#include <string_view>

#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"

namespace {

// The note number and the state of names, lines and run it stands for.
struct SettledState {
  // The present note number; 0 outside a run of routines (nothing is noted then).
  uint32_t mark = 0;
  uint64_t names = 0;  // NameChanges, LineChanges and the run when it was taken
  uint32_t lines = 0;
  uint32_t run = 0;
};
SettledState Settled;
// The top bit of a record's note says that its formula is one the
// simplifier's passes give back as it stands (see NoteKept); the note
// number is the rest.
constexpr uint32_t KeptBit = 0x80000000u;
// The next bits are the notes of ValueNote; all stay while the value does,
// and the note numbers stay below them.
constexpr uint32_t LowestNoteBit = static_cast<uint32_t>(ValueNote::Indexed);
constexpr uint32_t ValueBits = KeptBit | static_cast<uint32_t>(ValueNote::Appended) |
                               static_cast<uint32_t>(ValueNote::Indexed);

// A number used once more after it wrapped could match an old note: every
// note is cleared first.
void ClearEveryNote() {
  for (VariableRecord* r = VariableTop; r; r = r->older)
    r->settledMark = 0;
}

uint32_t CurrentMark() {
  uint32_t run = SettledRuns.procedureRun();
  if (!run)
    return 0;
  SettledState& s = Settled;
  if (run != s.run || NameChanges != s.names || LineChanges != s.lines || !s.mark) {
    s.run = run;
    s.names = NameChanges;
    s.lines = LineChanges;
    if (++s.mark == LowestNoteBit) {
      ClearEveryNote();
      s.mark = 1;
    }
  }
  return s.mark;
}

}  // namespace

// Until the runner fills it: no run of routines, so nothing is noted.
static uint32_t NoRunOfRoutines() { return 0; }
constinit SettledValuesSeam SettledRuns{NoRunOfRoutines};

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
