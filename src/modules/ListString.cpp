/*
 * Evaluates a list element by element into a new one that the caller owns; the remaining handlers
 * here report through ModuleNotAvailable.
 */
#include "modules/ListString.h"

#include "app/ProgramState.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/OperatorTable.h"
#include "modules/Modules.h"
#include "value/ValueRecord.h"

void InitListStringModule() {}

void ListFunction(Cell* node, Cell*&, bool) { ModuleNotAvailable(NodeOp(node)); }

void EvaluateList(bool final, Cell* list, Cell*& result) {
  result = NewListCell(nullptr, 0);
  Cell** tail = &result->elements;
  for (Cell* e = list->elements; e && ErrorText.empty(); e = e->next) {
    bool owned = false;
    Evaluate(owned, false, final, e, *tail);
    // An element may yield no cell, one or a whole chain, so the walk counts the cells that were
    // linked and leaves tail on the last null link. An element giving three cells adds 3 to count,
    // and the next element is appended after them.
    while (*tail) {
      tail = &(*tail)->next;
      ++result->count;
    }
  }
  if (!ErrorText.empty())
    FreeCells(result);
}

void EvaluateIndex(bool, Cell*, Cell*&) { ModuleNotAvailable("Indexing"); }
void ChrFunction(const Cell*, Cell*&, bool) { ModuleNotAvailable(OP_CHR); }
void StrFunction(const Cell*, Cell*&, bool) { ModuleNotAvailable(OP_STR); }
void AscFunction(const Value&, Cell*&) { ModuleNotAvailable(OP_ASC); }
void UpcaseValue(const Value&, Value&) { ModuleNotAvailable(OP_UPCASE); }
void ValValue(const Value&, Value&) { ModuleNotAvailable(OP_VAL); }
void BarOperator(Cell*, Cell*, Cell*&) { ModuleNotAvailable(OP_BAR); }
void PosFunction(const Value&, const Value&, Cell*&) { ModuleNotAvailable(OP_POS); }
void IndexedAssign(Cell* chain, Cell*, VariableRecord*& record, int&, std::string&) {
  // The chain was handed over to this call, so it is released here even though nothing gets
  // stored.
  FreeCells(chain);
  record = nullptr;
  ModuleNotAvailable("Assignment to an element");
}
