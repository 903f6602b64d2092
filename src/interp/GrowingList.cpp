#include "interp/GrowingList.h"

#include <cstring>
#include <string_view>

#include "interp/Evaluator.h"
#include "interp/ListString.h"
#include "interp/RunState.h"
#include "interp/SettledValues.h"
#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"

namespace {

// The record a bare name cell reads, as the evaluator finds it, or null
// with `other` set when the name means something else (a procedure, a
// built-in word) or is no name the rules allow.
VariableRecord* RecordRead(const Cell* c, bool& other) {
  other = false;
  if (VariableRecord* bound = BoundRecord(c))
    return bound;
  std::string_view name(c->name);
  if (name.empty() || name.size() > MaxNameLength ||
      !IsNameLetter(static_cast<unsigned char>(name[0]))) {
    other = true;
    return nullptr;
  }
  GlobalMeaning meaning = ClassifyGlobalName(name);
  other = !meaning.record && (meaning.op || meaning.procedure);
  return meaning.record;
}

// A variable whose value the evaluator hands out as it stands (a copy of
// it, for a list element): a list or formula with nothing to substitute.
bool HandedOutAsItStands(VariableRecord* record) {
  const Cell* value = record->value;
  return record->kind == VariableRecordKind && value && !value->next &&
         (value->kind == CellKind::List || value->kind == CellKind::Operator) &&
         ValueIsSettled(record);
}

// True when evaluating the code `c` (one cell and what hangs under it) can
// only read: constants, parameters, names of no meaning or of variables
// whose value is a number or needs nothing substituted, pure operators and
// lists over such.
bool OnlyReads(const Cell* c) {
  switch (c->kind) {
  case CellKind::Constant:
  case CellKind::Parameter:
    return true;
  case CellKind::Name: {
    if (c->args)
      return false;
    bool other = false;
    VariableRecord* record = RecordRead(c, other);
    if (other)
      return false;
    if (!record)
      return true;  // an unknown name stays itself
    if (record->kind != VariableRecordKind)
      return false;  // a one-line function is called
    const Cell* value = record->value;
    return !value || value->kind == CellKind::Constant || HandedOutAsItStands(record);
  }
  case CellKind::Operator:
    if (!IsPureOperator(c->op))
      return false;
    for (const Cell* o = c->operands; o; o = o->next)
      if (!OnlyReads(o))
        return false;
    return true;
  case CellKind::List:
    for (const Cell* e = c->elements; e; e = e->next)
      if (!OnlyReads(e))
        return false;
    return true;
  default:
    return false;
  }
}

bool IsBareName(const Cell* c, std::string_view name) {
  return c->kind == CellKind::Name && !c->args && name == c->name;
}

// Whether two chains are the same cell for cell: kinds, operators, names
// and numbers alike. Texts, big numbers and any other kind of cell count as
// different, as does a chain too deep to look at. `depth` grows to the
// deepest nesting met below the chains (a cell alone: 1).
bool SameCells(const Cell* x, const Cell* y, long& depth, long level = 1) {
  constexpr long SameStackReserve = 64 * 1024;
  if (StackLeft() < SameStackReserve)
    return false;
  if (x && level > depth)
    depth = level;
  for (; x && y; x = x->next, y = y->next) {
    if (x->kind != y->kind)
      return false;
    switch (x->kind) {
    case CellKind::Constant: {
      const Value& a = x->value;
      const Value& b = y->value;
      if (a.kind != b.kind || a.kind == ValueKind::String || a.kind == ValueKind::BigNumber ||
          std::memcmp(&a.re, &b.re, sizeof a.re) != 0 ||
          std::memcmp(&a.im, &b.im, sizeof a.im) != 0)
        return false;
      break;
    }
    case CellKind::Name:
      if (std::strcmp(x->name, y->name) != 0 || !SameCells(x->args, y->args, depth, level + 1))
        return false;
      break;
    case CellKind::Operator:
      if (x->op != y->op || !SameCells(x->operands, y->operands, depth, level + 1))
        return false;
      break;
    default:
      return false;
    }
  }
  return !x && !y;
}

// The formulas that grew here and are noted kept, with how deeply they nest:
// one entry a variable, the oldest given up for a new one. A record's entry
// is written whenever its value is noted kept, so while the note holds the
// entry is its value's (the value is compared all the same).
struct GrownFormula {
  const VariableRecord* record = nullptr;
  const Cell* value = nullptr;
  long depth = 0;
};
constexpr int GrownSlots = 8;

// The last element of a list grown by AssignAppendedList, one entry a
// variable, the oldest given up for a new one: trusted while the record's
// value is the list noted and the record's appended note holds (the store
// clears it whenever the value changes, in place or not).
struct AppendedList {
  const VariableRecord* record = nullptr;
  const Cell* list = nullptr;
  Cell* last = nullptr;
};
constexpr int AppendedSlots = 8;

// The state of this part: one record, changed by this file alone.
struct GrowingListState {
  GrownFormula grown[GrownSlots];
  int nextGrown = 0;  // the entry given up next
  AppendedList appended[AppendedSlots];
  int nextAppended = 0;    // the entry given up next
  int recentAppended = 0;  // the entry noted last
};
GrowingListState Growing;

GrownFormula* GrownEntry(const VariableRecord* record) {
  for (GrownFormula& g : Growing.grown)
    if (g.record == record)
      return &g;
  return nullptr;
}

void NoteGrown(const VariableRecord* record, const Cell* value, long depth) {
  GrownFormula* g = GrownEntry(record);
  if (!g) {
    g = &Growing.grown[Growing.nextGrown];
    Growing.nextGrown = (Growing.nextGrown + 1) % GrownSlots;
  }
  *g = GrownFormula{record, value, depth};
}

Cell* LastElementOf(const VariableRecord* record) {
  if (ValueHasNote(record, ValueNote::Appended))
    for (const AppendedList& a : Growing.appended)
      if (a.record == record && a.list == record->value)
        return a.last;
  return LastCell(record->value->elements);
}

void NoteAppended(VariableRecord* record, Cell* last) {
  AppendedList* slot = nullptr;
  for (AppendedList& a : Growing.appended)
    if (a.record == record)
      slot = &a;
  if (!slot) {
    slot = &Growing.appended[Growing.nextAppended];
    Growing.nextAppended = (Growing.nextAppended + 1) % AppendedSlots;
  }
  *slot = AppendedList{record, record->value, last};
  Growing.recentAppended = static_cast<int>(slot - Growing.appended);
  NoteValue(record, ValueNote::Appended);
}

// The elements y adds to a list joined with it (as BarOperator copies
// them), taken over from y where y is the caller's own.
Cell* ElementsJoined(Cell* y, bool owned) {
  if (!CellIsList(y))
    return owned ? y : CopyCell(y);
  if (!owned)
    return CopyCells(y->elements);
  Cell* elements = y->elements;
  y->elements = nullptr;
  FreeCells(y);
  return elements;
}

}  // namespace

bool AssignGrowingList(EditLine* line, VariableRecord*& assigned) {
  assigned = nullptr;
  const Cell* target = line->targets;
  Cell* code = line->code;
  if (TraceOn || !target || target->kind != CellKind::Name || target->args || !code ||
      code->kind != CellKind::List || code->count >= 0)
    return false;
  std::string_view name(target->name);
  // The element that moves: the first bare name of the target.
  Cell* own = nullptr;
  for (Cell* e = code->elements; e && !own; e = e->next)
    if (IsBareName(e, name))
      own = e;
  if (!own)
    return false;
  bool other = false;
  VariableRecord* record = RecordRead(own, other);
  if (!record || !HandedOutAsItStands(record))
    return false;
  for (const Cell* e = code->elements; e; e = e->next)
    if (e != own && !OnlyReads(e))
      return false;

  // As the evaluator builds the list: a poll for the list, then each
  // element in its order; the place of the moving one is only kept.
  PollInterrupt();
  Cell* list = NewListCell(nullptr, 0);
  Cell** tail = &list->elements;
  Cell** ownPlace = nullptr;
  for (Cell* e = code->elements; e && ErrorText.empty(); e = e->next) {
    if (e == own) {
      PollInterrupt();
      ownPlace = tail;
      continue;
    }
    Cell* value = EvaluateCopy(e, true);
    // An element that gives no value keeps its place.
    *tail = value ? value : NewUndefinedCell();
    while (*tail)
      tail = &(*tail)->next;
  }
  // The others only read, so the value still needs nothing substituted;
  // should anything have changed all the same, the element is evaluated
  // as any other.
  bool move = false;
  Cell* moved = nullptr;
  if (ErrorText.empty()) {
    move = HandedOutAsItStands(record);
    if (!move && !(moved = EvaluateCopy(own, true)) && ErrorText.empty())
      moved = NewUndefinedCell();
  }
  long positions = ListCount(list->elements) + ListCount(move ? record->value : moved);
  if (ErrorText.empty() && positions > MaxListCount)
    SetError(ListTooLongMessage);
  VariableRecord* taker = nullptr;
  if (ErrorText.empty() && ResultNotice.empty())
    taker = DefineName(target, VariableRecordKind);
  if (taker && move && taker != record) {
    moved = CopyCell(record->value);  // another variable of the name takes the list
    move = false;
  }
  if (!taker || !ErrorText.empty()) {
    FreeCells(list);
    FreeCells(moved);
    return true;
  }
  if (move) {
    moved = record->value;
    record->value = nullptr;  // the new list takes it over; nothing is freed
  }
  bool settled = move && FormulaIsSettled(list->elements);
  Cell* last = moved;
  while (last->next)
    last = last->next;
  last->next = *ownPlace;
  *ownPlace = moved;
  list->count = static_cast<int16_t>(positions);
  AssignValue(taker, list);
  if (settled)
    NoteSettled(taker);
  assigned = taker;
  return true;
}

bool AssignGrowingFormula(EditLine* line, VariableRecord*& assigned) {
  assigned = nullptr;
  const Cell* target = line->targets;
  const Cell* code = line->code;
  if (TraceOn || !target || target->kind != CellKind::Name || target->args || !code ||
      code->kind != CellKind::Operator || !PassesKeepOperator(code->op))
    return false;
  const Cell* own = code->operands;
  if (!own || own->next || !IsBareName(own, target->name))
    return false;
  bool other = false;
  VariableRecord* record = RecordRead(own, other);
  if (!record || record->kind != VariableRecordKind)
    return false;
  // A settled value is what evaluating the name gives; the evaluator hands
  // a formula or a name to the simplifier.
  Cell* value = record->value;
  if (!value || value->next ||
      (value->kind != CellKind::Operator && value->kind != CellKind::Name) ||
      !ValueIsSettled(record))
    return false;

  int op = code->op;
  PollInterrupt();  // the operator
  if (ErrorText.empty())
    PollInterrupt();  // its operand
  if (!ErrorText.empty())
    return true;
  GrownFormula* grown = ValueIsKept(record) ? GrownEntry(record) : nullptr;
  bool noted = grown && grown->value == value;
  long depth = noted ? grown->depth : 0;
  // Past the depth the passes fit, they run as before, and give what they gave.
  bool kept = noted && depth + 1 < PassesDepthLimit();
  Cell* result = nullptr;
  if (kept) {
    // The copy the simplifier would take is not needed, but its check is.
    if (NotEnoughMemory(0))
      SetError("Not enough memory to complete this operation");
  } else {
    SymbolicApply(true, op, value, nullptr, result);
  }
  VariableRecord* taker = nullptr;
  if (ErrorText.empty())
    taker = DefineName(target, VariableRecordKind);
  if (!taker || !ErrorText.empty()) {
    FreeCells(result);
    return true;
  }
  if (kept) {
    Cell* operand = nullptr;
    if (taker == record) {
      operand = value;
      record->value = nullptr;  // the new cell takes it over; nothing is freed
    } else {
      operand = CopyCell(value);  // another variable of the name takes the formula
      if (!operand)
        return true;
    }
    result = NewOpCell(op, operand, nullptr);
  } else {
    // The passes gave the operand back as it was: so will they next time.
    kept = result->kind == CellKind::Operator && result->op == op && !result->next &&
           (noted || SameCells(result->operands, value, depth));
  }
  AssignValue(taker, result);
  if (kept) {
    NoteKept(taker);
    NoteGrown(taker, result, depth + 1);
  }
  assigned = taker;
  return true;
}

bool AssignAppendedList(EditLine* line, VariableRecord*& assigned) {
  assigned = nullptr;
  const Cell* target = line->targets;
  Cell* code = line->code;
  if (TraceOn || !target || target->kind != CellKind::Name || target->args || !code ||
      code->kind != CellKind::Operator || code->op != OP_BAR || code->next)
    return false;
  Cell* own = code->operands;
  if (!own || !own->next || own->next->next || !IsBareName(own, target->name))
    return false;
  bool other = false;
  VariableRecord* record = RecordRead(own, other);
  if (!record || record->kind != VariableRecordKind || !CellIsList(record->value) ||
      record->value->next || record->value->count < 0 || !ValueIsSettled(record) ||
      MayChangeValues(own->next))
    return false;  // (y must not change l while it is evaluated)

  // As RunTwoOperands: a poll for the operator, one for the name, whose
  // value is the list as it stands, then the second operand.
  PollInterrupt();
  if (ErrorText.empty())
    PollInterrupt();
  if (!ErrorText.empty())
    return true;
  Cell* y = nullptr;
  bool owned = EvaluateShared(own->next, y);
  if (!ErrorText.empty()) {
    if (owned)
      FreeCells(y);
    return true;
  }
  // What BarOperator makes of a matrix or of no value is not a longer list:
  // it decides, on the list as the name gives it.
  Cell* result = nullptr;
  Cell* added = nullptr;
  long positions = 0;
  // y only reads, so l still holds the list it held; should anything have
  // changed all the same, BarOperator decides on what l holds now.
  if (!y || CellIsMatrix(y) || !CellIsList(record->value) || !ValueIsSettled(record)) {
    BarOperator(record->value, y, result);
  } else {
    if (NotEnoughMemory(0))
      SetError("Not enough memory to complete this operation");
    else
      added = ElementsJoined(y, owned), owned = true, y = nullptr;
    positions = record->value->count + ListCount(added);
    if (ErrorText.empty() && positions > MaxListCount)
      SetError(ListTooLongMessage);
  }
  if (owned)
    FreeCells(y);
  VariableRecord* taker = nullptr;
  if (ErrorText.empty() && ResultNotice.empty())
    taker = DefineName(target, VariableRecordKind);
  if (!taker || !ErrorText.empty()) {
    FreeCells(result);
    FreeCells(added);
    return true;
  }
  if (result) {
    AssignValue(taker, result);
    assigned = taker;
    return true;
  }
  Cell* list = nullptr;
  Cell* last = nullptr;
  if (taker == record) {
    list = record->value;
    last = LastElementOf(record);
    record->value = nullptr;  // the list grows where it lies; nothing is freed
  } else {
    list = CopyCell(record->value);  // another variable of the name takes the list
    if (!list) {
      FreeCells(added);
      return true;
    }
    last = LastCell(list->elements);
  }
  bool settled = FormulaIsSettled(added);
  (last ? last->next : list->elements) = added;
  if (added)
    last = LastCell(added);
  list->count = static_cast<int16_t>(positions);
  AssignValue(taker, list);
  if (settled)
    NoteSettled(taker);
  NoteAppended(taker, last);
  assigned = taker;
  return true;
}

bool IsAppendToItself(const Cell* target, const Cell* code) {
  if (!target || target->kind != CellKind::Name || target->args || !code ||
      code->kind != CellKind::Operator || code->op != OP_BAR || code->next)
    return false;
  const Cell* own = code->operands;
  return own && own->next && !own->next->next && IsBareName(own, target->name);
}

VariableRecord* AppendPlainValue(EditLine* line, const Value& value, long steps) {
  const Cell* target = line->targets;
  const Cell* own = line->code->operands;
  // The record the target names is the one DefineName gives, the name read
  // the one RecordRead finds.
  VariableRecord* record = BoundRecord(target);
  if (TraceOn || !record || record->kind != VariableRecordKind ||
      (BoundRecord(own) != record && FindVariableOf(own) != record))
    return nullptr;
  Cell* list = record->value;
  if (!CellIsList(list) || list->next || list->count < 0 || list->count >= MaxListCount ||
      !ValueIsSettled(record) || NotEnoughMemory(0))
    return nullptr;
  // The polls of the operator, the name and y, as AssignAppendedList makes them.
  CountPolls(2 + steps);
  Cell* added = NewCell(CellKind::Constant);
  added->value = value;
  // The slot of the record's note, looked at first: a loop appends to one list.
  AppendedList* noted = &Growing.appended[Growing.recentAppended];
  Cell* last = nullptr;
  if (noted->record == record && noted->list == list && ValueHasNote(record, ValueNote::Appended))
    last = noted->last;
  else
    last = LastElementOf(record);
  (last ? last->next : list->elements) = added;
  list->count = static_cast<int16_t>(list->count + 1);
  if (record->shownText)
    DropShownText(record);  // as AssignValue does (its note is written anew below)
  NoteSettled(record);
  if (noted->record == record) {
    *noted = AppendedList{record, list, added};
    NoteValue(record, ValueNote::Appended);
  } else {
    NoteAppended(record, added);
  }
  return record;
}
