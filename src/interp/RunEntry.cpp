#include "interp/RunEntry.h"

#include "display/ValueLine.h"
#include "interp/Evaluator.h"
#include "interp/GrowingList.h"
#include "interp/ListString.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/OperatorTable.h"

static bool CalculatorCurrent() { return CurrentWindow == WindowId::Calculator; }

static void NoteAssigned(VariableRecord* record, const std::string& text) {
  if (!CalculatorCurrent())
    return;
  LastAssigned = record;
  LastAssignedByName = false;
  LastAssignedText = text.substr(0, MaxAssignedText);
}

// target = value: the variable takes the value over; the caller gets a copy
// to show, unless nobody shows it (a routine's line): then no copy is made
// (a copy and a free of the whole growing value at every step of
// x = (x, 0)). Null when the name cannot be assigned.

static VariableRecord* AssignToName(const Cell* target, Cell*& result, int& position,
                                    bool shownWanted) {
  position = 0;
  VariableRecord* record = DefineName(target, VariableRecordKind);
  if (!ErrorText.empty())
    return nullptr;
  if (!shownWanted) {
    AssignValue(record, result);
    result = nullptr;
    NoteAssigned(record, record->name);
    return record;
  }
  // The copy for the result line comes first: when memory runs short the
  // variable keeps its old value.
  Cell* shown = CopyCells(result);
  if (!ErrorText.empty())
    return nullptr;
  AssignValue(record, result);
  result = shown;
  NoteAssigned(record, record->name);
  return record;
}

// v[i] = value: the list module takes the value over and stores it.
static VariableRecord* AssignToElement(Cell* target, Cell*& result, int& position) {
  VariableRecord* record = nullptr;
  position = 0;
  std::string indexText;
  Cell* shown = CopyCells(result);
  if (!ErrorText.empty())
    return nullptr;
  IndexedAssign(result, target, record, position, indexText);
  result = shown;
  if (!ErrorText.empty() || !record)
    return nullptr;
  NoteAssigned(record, std::string(record->name) + "[" + indexText);
  return record;
}

// The variables panel follows an assignment typed in the calculator window;
// a procedure or an input line being evaluated leaves it alone.
static void AfterAssignment(VariableRecord* record, int position) {
  if (EvaluatingInput)
    return;
  // A command that draws and gives a value (HISTOGRAM, TRAJ) leaves its
  // picture showing: the panel is drawn on the text screen beneath it,
  // which comes back when the picture's keys are done.
  bool picture = GraphShowing;
  GraphShowing = false;
  ShowVariables(PanelPosition{record, position});
  GraphShowing = picture;
}

static void RunAssignment(EditLine* line, std::string& label, Cell*& result, bool shownWanted) {
  ResultNotice.clear();
  // v = (v, 0), y = SIN(y) or l = l | y in a routine: the old value moves into the new one.
  VariableRecord* grown = nullptr;
  if (!shownWanted && (AssignGrowingList(line, grown) || AssignGrowingFormula(line, grown) ||
                       AssignAppendedList(line, grown))) {
    if (ErrorText.empty() && !ResultNotice.empty())
      label = ResultNotice.substr(0, MaxLabelLength);
    if (grown) {
      NoteAssigned(grown, grown->name);
      AfterAssignment(grown, 0);
    }
    return;
  }
  result = EvaluateCopy(line->code, true);
  if (ErrorText.empty() && !ResultNotice.empty())
    label = ResultNotice.substr(0, MaxLabelLength);
  if (!ErrorText.empty() || !label.empty()) {
    FreeCells(result);
    return;
  }
  Cell* target = line->targets;
  bool isName = target && target->kind == CellKind::Name;
  bool isElement = target && target->kind == CellKind::Sublist;
  if (result && (isName || isElement)) {
    int position = 0;
    VariableRecord* record = isName ? AssignToName(target, result, position, shownWanted)
                                    : AssignToElement(target, result, position);
    if (!record)
      FreeCells(result);
    if (record)
      AfterAssignment(record, position);
    return;
  }
  if (!result)
    return;  // a command or statement without a value
  SetError("BUG -- Cannot Assign value to " + ValueLine(target, false, 50));
  FreeCells(result);
}

static void RunDefinition(EditLine* line, std::string& label) {
  VariableRecord* record = DefineName(line->targets, FunctionRecordKind);
  if (!ErrorText.empty() || !record)
    return;
  Cell* code = line->code;
  Cell* body = nullptr;
  if (code && code->kind == CellKind::Operator && code->op == OP_EVAL) {
    body = EvaluateCopy(code->operands, false);  // simplified now, parameters kept
    // An operand that failed gave nothing; calls then give UNDEFINED.
    if (!body)
      body = NewUndefinedCell();
  } else
    body = CopyCell(code);
  FreeCells(record->code);
  record->code = body;
  record->parameterCount = line->extra;
  label = "Function Defined";
}

static void Execute(EditLine* line, std::string& label, Cell*& result, bool shownWanted) {
  ResolveParameters = true;
  label.clear();
  result = nullptr;
  switch (line->state) {
  case StateChanged:
  case StateError:
  case StateEmpty:
    return;
  case StateStatement:
    ResultNotice.clear();
    result = EvaluateCopy(line->code, true);
    return;
  case StatePlain:
    RunAssignment(line, label, result, shownWanted);
    return;
  default:
    RunDefinition(line, label);
    return;
  }
}

void ExecuteEntry(EditLine* line, std::string& label, Cell*& result) {
  Execute(line, label, result, true);
}

void RunRoutineLine(EditLine* line) {
  std::string label;
  Cell* result = nullptr;
  Execute(line, label, result, false);
  FreeCells(result);
}

void RunCompiledEntry(EditLine* entry, std::string& label, Cell*& result, bool working) {
  label.clear();
  result = nullptr;
  if (entry->errorText) {
    SetError(*entry->errorText);
    return;
  }
  if (working)
    WriteWorkingLine(true);
  ExecuteEntry(entry, label, result);
  // However the run ended: after an error inside a routine the loop goes
  // to the subroutine window and the Working line stayed behind.
  if (working && !GraphShowing && !BatchMode && InCalculatorScreen)
    WriteWorkingLine(false);
}
