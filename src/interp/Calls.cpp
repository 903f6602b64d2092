#include "interp/Calls.h"

#include <string>

#include "interp/Evaluator.h"
#include "interp/RunState.h"
#include "interp/SettledValues.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "value/OperatorTable.h"

Cell* VariableStack[VariableStackSize + 1] = {};
constinit RoutineCallSeam RoutineCalls{};
int StackTop = 0;

constexpr uint8_t ProcedureHeading = 4;  // compile state of a PROCEDURE heading

// ---------------------------------------------------------------- names

// x(2) with x a variable: the value times the first argument. The name cell
// lends itself to a temporary product and gets its links back afterwards,
// so the code is the same after the product as before.
static void MultiplyByArgument(bool& owned, bool final, Cell* cell, Cell*& result) {
  Cell* arguments = cell->args;
  Cell* next = cell->next;
  Cell* argumentNext = arguments->next;
  cell->args = nullptr;
  Cell* product = NewOpCell(OP_TIMES, cell, arguments);
  arguments->next = nullptr;
  Evaluate(owned, false, final, product, result);
  product->operands = nullptr;
  FreeCells(product);
  cell->args = arguments;
  cell->next = next;
  arguments->next = argumentNext;
}

static bool IsOwnName(const Cell* value, const VariableRecord* record) {
  return value->kind == CellKind::Name && !value->args &&
         std::string_view(value->name) == record->name;
}

static void EvaluateVariable(bool& owned, bool final, Cell* cell, VariableRecord* record,
                             Cell*& result) {
  if (record->kind == FunctionRecordKind) {
    CallFunction(final, cell->args, record, result);
    return;
  }
  if (cell->args) {
    MultiplyByArgument(owned, final, cell, result);
    return;
  }
  Cell* value = record->value;
  if (!value) {
    result = NewNameCell(record->name, nullptr);
    return;
  }
  CellKind kind = value->kind;
  if (owned && (kind == CellKind::Constant || kind == CellKind::List || kind == CellKind::Matrix)) {
    result = value;
    owned = false;
  } else if (kind == CellKind::Constant) {
    result = NewValueCell(value->value);
  } else if (IsOwnName(value, record)) {
    result = NewNameCell(record->name, nullptr);
  } else if ((kind == CellKind::Operator || kind == CellKind::List) && ValueIsSettled(record)) {
    // Nothing in it to substitute: lent when the caller allows it, as
    // constants are; a copy otherwise. (A loop of y = SIN(y) evaluated the
    // whole growing formula at every step, which made 800 steps take seconds.)
    if (owned) {
      result = value;
      owned = false;
    } else {
      result = CopyCell(value);
    }
  } else {
    Evaluate(owned, false, final, value, result);  // a stored formula, evaluated each time
  }
}

// The formal parameter at the position of an argument of a procedure call,
// or null.
static const Cell* FormalParameter(const EditLine* procedure, int position) {
  if (!procedure || !procedure->code)
    return nullptr;
  const Cell* formal = procedure->code->operands;
  for (int k = 0; formal && k < position; ++k)
    formal = formal->next;
  return formal;
}

static bool PassedUnevaluated(const EditLine* procedure, int position) {
  const Cell* formal = FormalParameter(procedure, position);
  return formal && formal->kind == CellKind::Name && formal->name[0] == '%';
}

// An unknown name (or a procedure while a definition is simplified) stays a
// name, its arguments evaluated; a procedure's %-parameters take theirs as written.
static void KeepName(bool final, const Cell* cell, const EditLine* procedure, Cell*& result) {
  result = NewNameCell(cell->name, nullptr);
  Cell** tail = &result->args;
  int position = 0;
  for (Cell* a = cell->args; a && ErrorText.empty(); a = a->next, ++position) {
    *tail = PassedUnevaluated(procedure, position) ? CopyCell(a) : EvaluateCopy(a, final);
    while (*tail)
      tail = &(*tail)->next;
  }
}

// A procedure's name met again in the same run of routines, with no record
// of that name pushed or removed and no line freed or cleared since: the
// procedure it found then.
static EditLine* NotedProcedure(const Cell* cell) {
  uint32_t run = RoutineCalls.procedureRun();
  if (!run || !cell->symbol)
    return nullptr;
  const NameEntry& e = NameEntryOf(cell->symbol);
  return e.procedureRun == run && e.procedureShape == e.shape && e.procedureLines == LineChanges
             ? const_cast<EditLine*>(e.procedure)
             : nullptr;
}

static void NoteProcedure(const Cell* cell, EditLine* procedure) {
  uint32_t run = RoutineCalls.procedureRun();
  if (!run)
    return;
  NameEntry& e = NameEntryOf(CellSymbol(cell));
  e.procedure = procedure;
  e.procedureShape = e.shape;
  e.procedureRun = run;
  e.procedureLines = LineChanges;
}

EditLine* KnownProcedureOf(const Cell* cell) {
  return BoundRecord(cell) ? nullptr : NotedProcedure(cell);
}

bool NamesAFunction(const Cell* cell) {
  GlobalMeaning meaning = ClassifyGlobalName(cell->name);
  return !meaning.record && !meaning.op && meaning.procedure &&
         meaning.procedure->state == StateFunction;
}

static void RunProcedure(Cell* cell, EditLine* procedure, Cell*& result) {
  RoutineCalls.callProcedure(cell, procedure, result);
  ResultNotice = procedure->state == ProcedureHeading ? "Subroutine Procedure executed" : "";
}

void EvaluateName(bool& owned, bool final, Cell* cell, Cell*& result) {
  if (VariableRecord* bound = BoundRecord(cell)) {
    EvaluateVariable(owned, final, cell, bound, result);
    return;
  }
  if (final) {
    if (EditLine* procedure = NotedProcedure(cell)) {
      RunProcedure(cell, procedure, result);
      return;
    }
  }
  GlobalMeaning meaning = ClassifyGlobalName(cell->name);
  if (meaning.record) {
    cell->boundRecord = meaning.record;
    cell->boundShape = NameEntryOf(CellSymbol(cell)).shape;
    EvaluateVariable(owned, final, cell, meaning.record, result);
  } else if (meaning.procedure && final) {
    if (!meaning.op)
      NoteProcedure(cell, meaning.procedure);
    RunProcedure(cell, meaning.procedure, result);
  } else if (meaning.op) {
    result = NewUndefinedCell();
    SetError(std::string("BUG--") + cell->name + " was made into a name");
  } else {
    KeepName(final, cell, meaning.procedure, result);
  }
}

// ---------------------------------------------------------------- calls

// The arguments evaluated in order into a new chain, one cell each (a
// command that gives nothing counts as UNDEFINED, so the positions hold).
static Cell* EvaluateArguments(bool final, Cell* arguments, int& n) {
  Cell* chain = nullptr;
  Cell** tail = &chain;
  n = 0;
  for (Cell* a = arguments; a && ErrorText.empty(); a = a->next) {
    Cell* value = EvaluateCopy(a, final);
    if (!value && ErrorText.empty())
      value = NewUndefinedCell();
    if (value)
      FreeCells(value->next);
    *tail = value;
    if (value)
      tail = &value->next;
    ++n;
  }
  return chain;
}

static bool Push(Cell* chain, int n);

void CallFunction(bool final, Cell* arguments, VariableRecord* record, Cell*& result) {
  if (!ErrorText.empty()) {
    result = NewUndefinedCell();
    return;
  }
  int n = 0;
  Cell* chain = EvaluateArguments(final, arguments, n);
  if (n != record->parameterCount || !ErrorText.empty()) {
    SetError(std::string("Function ") + record->name + " requires " +
             std::to_string(record->parameterCount) + " variable(s)");
    result = NewUndefinedCell();
    FreeCells(chain);
    return;
  }
  // A refused push leaves the entries of the outer calls alone, so they pop their own.
  bool pushed = n > 0 && Push(chain, n);
  if (n == 0)
    FreeCells(chain);
  result = EvaluateCopy(record->code, final);
  if (pushed)
    PopArguments(n);
}

static bool Push(Cell* chain, int n) {
  if (!chain || n == 0 || !ErrorText.empty()) {
    FreeCells(chain);
    return false;
  }
  if (StackTop + n > VariableStackSize) {
    SetError("Too many function variables stored");
    FreeCells(chain);
    return false;
  }
  StackTop += n;
  for (int i = 1; i <= n; ++i) {
    Cell* cell = chain;
    chain = chain ? chain->next : nullptr;
    if (cell)
      cell->next = nullptr;
    VariableStack[StackTop + 1 - i] = cell;
  }
  FreeCells(chain);
  return true;
}

void PushArguments(Cell* chain, int n) { Push(chain, n); }

void PopArguments(int n) {
  if (StackTop < n + StackBase) {
    SetError("BUG -- Variable Stack Underflow");
    return;
  }
  for (int i = 0; i < n; ++i)
    FreeCells(VariableStack[StackTop - i]);
  StackTop -= n;
}

void ReleaseTemporaries() {
  for (int i = StackBase + 1; i <= StackTop; ++i)
    FreeCells(VariableStack[i]);
  if (StackTop > StackBase)
    StackTop = StackBase;
}

void ResolveParameter(const Cell* reference, Cell*& result) {
  int k = reference->index;
  if (k < 1 || StackTop - k < StackBase) {
    result = CopyCell(reference);
    return;
  }
  result = CopyCell(VariableStack[StackTop - k + 1]);
}
