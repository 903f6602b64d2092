#include "interp/Statement.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "compile/StatementCompiler.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/CompiledRoutine.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/GrowingList.h"
#include "interp/InputLine.h"
#include "interp/ListString.h"
#include "interp/PlainEngine.h"
#include "interp/PlainForm.h"
#include "interp/RoutinePlan.h"
#include "interp/RunEntry.h"
#include "interp/SettledValues.h"
#include "interp/SlotLoop.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "platform/StandardOutput.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/Arithmetic.h"
#include "value/OperatorTable.h"

namespace {

constexpr const char* InterruptedText = "Computing interrupted--press any key to continue";
constexpr const char* UndefinedInputText = "Input value was UNDEFINED";
constexpr int EnterKey = Keys::Enter;
constexpr int EscapeKey = Keys::Escape;
constexpr int BackspaceKey = Keys::Backspace;

std::string OpText(int op) { return OperatorName(op); }

Cell* MarkerCell(ValueKind kind) {
  Cell* c = NewUndefinedCell();
  c->value.kind = kind;
  return c;
}

bool IsRealConstant(const Cell* c) {
  return c && c->kind == CellKind::Constant && IsRealKind(c->value.kind);
}

// The condition of IF, ELSE IF, WHILE or UNTIL must come out TRUE or FALSE;
// a formula (a name without a value in it) or a number is refused, so that
// a misspelt name does not quietly count as FALSE.
bool ConditionHolds(Cell* condition, int op, PlainRun& run) {
  if (!condition)
    return true;  // a plain ELSE
  PlainNumber plain;
  long steps = 0;
  if (PlainStepValue(condition, nullptr, run, plain, steps) && plain.kind == ValueKind::Boolean) {
    CountPolls(steps);
    return !IsZeroReal(plain.re);
  }
  run.open = false;
  Cell* value = EvaluateCopy(condition);
  bool holds = false;
  if (ErrorText.empty()) {
    if (CellIsConstantOf(value, ValueKind::Boolean))
      holds = !IsZeroReal(value->value.re);
    else
      SetError(OpText(op) +
               " condition is neither TRUE nor FALSE: " + ValueLine(value, false, MaxLabelLength));
  }
  FreeCells(value);
  return holds;
}

void Decide(Cell* node, ValueKind yes, ValueKind no, Cell*& result) {
  PlainRun run;
  bool holds = ConditionHolds(node->operands, node->op, run);
  if (ErrorText.empty())
    result = MarkerCell(holds ? yes : no);
}

}  // namespace

void InitStatementModule() {}

// ---------------------------------------------------------------- statement handlers

void IfStatement(Cell* node, Cell*& result) {
  Decide(node, ValueKind::IfTrue, ValueKind::IfFalse, result);
}
void WhileStatement(Cell* node, Cell*& result) {
  Decide(node, ValueKind::WhileTrue, ValueKind::WhileFalse, result);
}
void UntilStatement(Cell* node, Cell*& result) {
  Decide(node, ValueKind::UntilTrue, ValueKind::UntilFalse, result);
}
void RepeatStatement(Cell*& result) { result = MarkerCell(ValueKind::Repeat); }

// FOR variable, start, end, step (the compiler supplies step 1): the three
// values are evaluated once, when the loop starts.
void ForStatement(Cell* node, Cell*& result) {
  Cell* variable = node->operands;
  Cell* values = nullptr;
  Cell** tail = &values;
  for (Cell* operand = variable ? variable->next : nullptr; operand && ErrorText.empty();
       operand = operand->next) {
    Cell* v = EvaluateCopy(operand);
    if (v)
      FreeCells(v->next);
    if (ErrorText.empty() && !IsRealConstant(v))
      SetError("FOR limits and STEP must be real numbers: " + ValueLine(v, false, MaxLabelLength));
    *tail = v;
    if (v)
      tail = &v->next;
  }
  if (ErrorText.empty() && ChainLength(values) != 3)
    SetError("BUG -- FOR without its limits");
  if (ErrorText.empty() && IsZeroReal(values->next->next->value.re))
    SetError("FOR cannot count with a STEP of 0");
  if (!ErrorText.empty()) {
    FreeCells(values);
    return;
  }
  result = MarkerCell(ValueKind::For);
  result->next = values;
}

void ReturnStatement(Cell* node, Cell*& result) {
  result = node->operands ? EvaluateCopy(node->operands) : nullptr;
  if (ErrorText.empty() && !result)
    result = NewUndefinedCell();
}

// TEXT goes back to the text screen (GRAPHICS belongs to the graph display).
void ShowTextScreen() {
  GraphShowing = false;
  HidePicture();
}

namespace {

struct Frame;

// The runner's state: one record, changed by this file alone.
struct RunnerState {
  // The output view of WRITE.
  bool viewOpen = false;         // the output screen is showing
  bool viewKeptWorking = false;  // WorkingSuppressed as it was before the view came up
  int viewX = 1, viewY = 1;      // where the next line goes
  // The plans of the routines of the outermost call in progress, by heading.
  std::unordered_map<const EditLine*, Plan> plans;
  Frame* running = nullptr;      // the innermost call
  int depth = 0;                 // calls in progress
  uint32_t run = 0;              // ProcedureRun
  uint32_t runs = 0;             // the outermost calls numbered so far
  uint32_t removedByFrames = 0;  // parameter records the frames removed
  long listLinesPlain = 0;       // ListLinesRunPlain's count
};
RunnerState Runner;

}  // namespace

// ---------------------------------------------------------------- the output view of WRITE

namespace {

constexpr int ViewRows = ScreenRows - 1;  // rows 1 to 24 take the lines, row 25 the prompt

// Runs `draw` with the console window on the view, keeping the caller's window and cursor.
template <class Draw> void InView(int top, int bottom, Draw draw) {
  ConsoleWindow saved = SaveConsoleWindow();
  SetWindow(1, top, ScreenColumns, bottom);
  draw();
  RestoreConsoleWindow(saved);
}

void OpenOutputView() {
  SaveScreen();
  Runner.viewOpen = true;
  Runner.viewKeptWorking = WorkingSuppressed;
  WorkingSuppressed = true;  // the Working line would be written over the output
  InView(1, ScreenRows, [] { ClearWindow(); });
  Runner.viewX = Runner.viewY = 1;
}

void ShowInOutputView(const std::string& line) {
  if (!Runner.viewOpen)
    OpenOutputView();
  InView(1, ViewRows, [&] {
    GotoXY(Runner.viewX, Runner.viewY);
    WriteOutputLine(line);
    Runner.viewX = WhereX();
    Runner.viewY = WhereY();
  });
  FlushScreen();
}

// At the end of the outermost call: the user reads the output, presses a
// key, and the screen comes back as it was. After ESC nobody waits.
void CloseOutputView() {
  if (!Runner.viewOpen)
    return;
  Runner.viewOpen = false;
  if (!Interrupted) {
    InView(ScreenRows, ScreenRows, [] {
      ClearWindow();
      WriteText(PausePromptText);
    });
    GetKey();
  }
  RestoreScreen();
  WorkingSuppressed = Runner.viewKeptWorking;
}

// The text of one value for WRITE and for prompts: strings as they are.
std::string ItemText(const Cell* value) {
  if (CellIsConstantOf(value, ValueKind::String))
    return StringText(value->value);
  bool overflowed = false;
  return FormatChain(value, false, true, BatchMode ? WholeValueWidth : MaxTextLength, false,
                     overflowed);
}

// The values of WRITE as one line: a blank between two values, none next to a string.
std::string OutputLine(Cell* node) {
  std::string line;
  bool afterString = true;
  for (Cell* operand = node->operands; operand && ErrorText.empty(); operand = operand->next) {
    Cell* value = EvaluateCopy(operand);
    bool isString = CellIsConstantOf(value, ValueKind::String);
    if (ErrorText.empty()) {
      if (!isString && !afterString)
        line += ' ';
      line += ItemText(value);
    }
    afterString = isString;
    FreeCells(value);
  }
  return line;
}

// Written whole: a string may hold the character 0.
void WriteWholeLine(const std::string& cp437) { WriteStdoutLine(cp437); }

}  // namespace

void WriteStatement(Cell* node) {
  std::string line = OutputLine(node);
  if (!ErrorText.empty())
    return;
  if (BatchMode)
    WriteWholeLine(line);
  else
    ShowInOutputView(line);
}

// ---------------------------------------------------------------- INPUT

namespace {

struct InputPlace {
  bool given = false;  // INPUT@ / INPUTS@
  int column = 1, row = 1;
};

// A column or row of INPUT@, kept on the screen.
int ScreenPosition(Cell* code, int highest) {
  Value v;
  EvaluateToValue(false, false, code, v);
  int32_t n = 1;
  if (ErrorText.empty() && (!IsRealKind(v.kind) || !RoundToInt32(v.re, n)))
    SetError("INPUT@ needs a column and a row");
  ReleaseValue(v);
  return n < 1 ? 1 : n > highest ? highest : static_cast<int>(n);
}

// Reads a line where INPUT@ puts its prompt; false after ESC.
bool ReadLineAt(const InputPlace& place, const std::string& prompt, std::string& answer) {
  SaveScreen();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  GotoXY(place.column, place.row);
  WriteText(prompt);
  answer.clear();
  int key = 0;
  while ((key = ReadSymbolKey()) != EnterKey && key != EscapeKey) {
    if (key == BackspaceKey && !answer.empty()) {
      answer.pop_back();
      WriteText("\b \b");
    } else if (key >= ' ' && key < BreakCharacter && answer.size() < MaxTextLength) {
      answer += static_cast<char>(key);
      WriteChar(static_cast<uint8_t>(key));
    }
  }
  RestoreScreen();
  return key == EnterKey;
}

// Batch mode: the prompt on its own line, the answer from standard input.
bool ReadStandardInput(const std::string& prompt, std::string& answer) {
  WriteWholeLine(prompt);
  std::string line;
  if (!std::getline(std::cin, line)) {
    SetError("INPUT found no more lines to read");
    return false;
  }
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  answer = Utf8ToCp437(line);
  return true;
}

// The line the user answers; false with the error set when there is none.
bool AskAnswer(const InputPlace& place, const std::string& prompt, std::string& answer) {
  if (BatchMode)
    return ReadStandardInput(prompt, answer);
  bool answered = false;
  if (place.given && !GraphShowing) {
    answered = ReadLineAt(place, prompt, answer);
  } else if (GraphShowing) {  // the arrows move the cross-hair while the answer is typed
    uint8_t key = 0;
    answer = " ";
    MessageBox(prompt + CarriageReturnText, answer, false, key);
    answered = answer != EscapeAnswer;
  } else {
    AskLine(prompt, answer);
    answered = answer != EscapeAnswer;
  }
  if (!answered) {
    SetError(InterruptedText);
    Interrupted = true;
  }
  return answered;
}

// A failure inside a routine that a typed line called was reported to the
// user already; its line must not be taken for the failure of this run.
void ForgetInnerErrorLine(EditLine* before) {
  if (ErrorLine == before)
    return;
  if (ErrorLine && ErrorLine->endOfLines)
    FreeLine(ErrorLine);
  ErrorLine = before;
}

// INPUT: the typed line is evaluated as an entry line would be, until it
// gives a value (after an error or UNDEFINED the user is told and asked again).
Cell* AskValue(const InputPlace& place, const std::string& prompt) {
  while (ErrorText.empty()) {
    std::string answer;
    if (!AskAnswer(place, prompt, answer))
      return nullptr;
    std::string error;
    Cell* result = nullptr;
    EditLine* errorLine = ErrorLine;
    EvaluateInputLine(answer, error, result);
    ForgetInnerErrorLine(errorLine);
    if (Interrupted) {
      SetError(error);
      FreeCells(result);
      return nullptr;
    }
    if (error.empty() && result && !CellIsUndefined(result))
      return result;
    FreeCells(result);
    std::string message = error.empty() ? UndefinedInputText : error;
    if (BatchMode)
      SetError(message);
    else
      ShowMessage(message);
  }
  return nullptr;
}

Cell* AskString(const InputPlace& place, const std::string& prompt) {
  std::string answer;
  if (!AskAnswer(place, prompt, answer))
    return nullptr;
  Value text = NewStringValue(answer);
  Cell* result = NewValueCell(text);
  ReleaseValue(text);
  return result;
}

}  // namespace

// INPUT(prompt, variable), INPUTS(prompt, variable), and INPUT@ and INPUTS@
// with a column and a row before them.
void InputStatement(Cell* node) {
  int op = node->op;
  InputPlace place;
  place.given = op == OP_INPUTAT || op == OP_INPUTSAT;
  Cell* operand = node->operands;
  if (place.given && operand && operand->next) {
    place.column = ScreenPosition(operand, ScreenColumns);
    place.row = ScreenPosition(operand->next, ScreenRows);
    operand = operand->next->next;
  }
  if (!operand || !operand->next || !ErrorText.empty())
    return;
  Cell* promptValue = EvaluateCopy(operand);
  std::string prompt = ItemText(promptValue);
  FreeCells(promptValue);
  if (!ErrorText.empty())
    return;
  bool asString = op == OP_INPUTS || op == OP_INPUTSAT;
  Cell* value = asString ? AskString(place, prompt) : AskValue(place, prompt);
  VariableRecord* record =
      ErrorText.empty() ? DefineName(operand->next, VariableRecordKind) : nullptr;
  if (!record) {
    FreeCells(value);
    return;
  }
  AssignValue(record, value);
}

// ---------------------------------------------------------------- block plans

namespace {

// A block whose END (or UNTIL) has not been met yet while a plan is built.
struct OpenBlock {
  StepKind kind;              // If, While, Repeat or For
  size_t at;                  // its step
  size_t branch;              // If: the IF or its last ELSE, whose jump the next one fills
  std::vector<size_t> elses;  // If: the ELSEs, whose chainEnd the END fills
  std::vector<size_t> exits;  // loops: the EXITs, whose jump the loop's end fills
};

EditLine* FollowingLogicalLine(EditLine* line) {
  for (line = line->next; line && line->piece > 1; line = line->next) {
  }
  return line;
}

bool IsHeading(const EditLine* line) {
  return line->state == StateProcedure || line->state == StateFunction;
}

std::string HeadingText(const EditLine* heading) {
  std::string kind = heading->state == StateFunction ? "FUNCTION" : "PROCEDURE";
  const Cell* name = heading->targets;
  return name && name->kind == CellKind::Name ? kind + " " + name->name : kind;
}

// A failure at `line` (null: past the last line of the window). Without a
// screen there is no window to take the user to, so no marker line is made.
bool FailAt(EditLine* line, const std::string& message) {
  SetError(message);
  if (ErrorLine)
    return false;
  if (line) {
    ErrorLine = line;
  } else if (!BatchMode) {
    ErrorLine = NewLine(nullptr, nullptr, 1);
    ErrorLine->endOfLines = true;
  }
  return false;
}

// A line changed and left without being compiled is compiled now; its
// error, if any, is reported by the run, not by a box of its own.
void CompileQuietly(EditLine* line) {
  CompileEntry(line, WindowId::Subroutine, CompileErrors::OnLine);
}

std::string OpenBlockName(StepKind kind) {
  switch (kind) {
  case StepKind::If:
    return "IF";
  case StepKind::While:
    return "WHILE";
  case StepKind::Repeat:
    return "REPEAT";
  default:
    return "FOR";
  }
}

bool IsLoop(StepKind kind) {
  return kind == StepKind::While || kind == StepKind::Repeat || kind == StepKind::For;
}

void CloseLoop(Plan& plan, const OpenBlock& block, size_t after) {
  for (size_t e : block.exits)
    plan.steps[e].jump = after;
  if (block.kind != StepKind::Repeat)
    plan.steps[block.at].jump = after;
}

// END: closes the innermost block, or the routine when none is open.
bool AddEnd(Plan& plan, std::vector<OpenBlock>& open, EditLine* line, bool& done) {
  size_t at = plan.steps.size();
  if (open.empty()) {
    plan.steps.push_back({line, StepKind::EndRoutine});
    done = true;
    return true;
  }
  OpenBlock block = std::move(open.back());
  open.pop_back();
  switch (block.kind) {
  case StepKind::If:
    plan.steps[block.branch].jump = at;
    for (size_t e : block.elses)
      plan.steps[e].chainEnd = at;
    plan.steps.push_back({line, StepKind::EndIf});
    return true;
  case StepKind::While:
    plan.steps.push_back({line, StepKind::EndWhile, block.at});
    break;
  case StepKind::For:
    plan.steps.push_back({line, StepKind::EndFor, block.at + 1});
    break;
  default:
    return FailAt(line, "REPEAT without UNTIL");
  }
  CloseLoop(plan, block, at + 1);
  return true;
}

bool AddElse(Plan& plan, std::vector<OpenBlock>& open, EditLine* line) {
  if (open.empty() || open.back().kind != StepKind::If)
    return FailAt(line, "ELSE without IF");
  size_t at = plan.steps.size();
  OpenBlock& block = open.back();
  plan.steps[block.branch].jump = at;
  block.branch = at;
  block.elses.push_back(at);
  plan.steps.push_back({line, StepKind::Else});
  const Cell* condition = line->code ? line->code->operands : nullptr;
  plan.steps.back().plainElse =
      condition && !condition->next && condition->kind == CellKind::Constant &&
      condition->value.kind == ValueKind::Boolean && !IsZeroReal(condition->value.re);
  return true;
}

bool AddUntil(Plan& plan, std::vector<OpenBlock>& open, EditLine* line) {
  if (open.empty() || open.back().kind != StepKind::Repeat)
    return FailAt(line, "UNTIL without REPEAT");
  size_t at = plan.steps.size();
  plan.steps.push_back({line, StepKind::Until, open.back().at + 1});
  CloseLoop(plan, open.back(), at + 1);
  open.pop_back();
  return true;
}

bool AddExit(Plan& plan, std::vector<OpenBlock>& open, EditLine* line) {
  for (size_t k = open.size(); k-- > 0;) {
    if (!IsLoop(open[k].kind))
      continue;
    open[k].exits.push_back(plan.steps.size());
    plan.steps.push_back(
        {line, open[k].kind == StepKind::For ? StepKind::ExitFor : StepKind::Exit});
    return true;
  }
  return FailAt(line, "EXIT outside of a loop");
}

void AddOpening(Plan& plan, std::vector<OpenBlock>& open, EditLine* line, StepKind kind) {
  size_t at = plan.steps.size();
  plan.steps.push_back({line, kind});
  open.push_back({kind, at, at, {}, {}});
}

// A statement line (State 6) by its keyword.
bool AddStatement(Plan& plan, std::vector<OpenBlock>& open, EditLine* line, bool& done) {
  int op = line->code && line->code->kind == CellKind::Operator ? line->code->op : 0;
  switch (op) {
  case OP_END:
    return AddEnd(plan, open, line, done);
  case OP_ELSE:
    return AddElse(plan, open, line);
  case OP_UNTIL:
    return AddUntil(plan, open, line);
  case OP_EXIT:
    return AddExit(plan, open, line);
  case OP_IF:
    AddOpening(plan, open, line, StepKind::If);
    return true;
  case OP_WHILE:
    AddOpening(plan, open, line, StepKind::While);
    return true;
  case OP_REPEAT:
    AddOpening(plan, open, line, StepKind::Repeat);
    return true;
  case OP_FOR:
    AddOpening(plan, open, line, StepKind::For);
    return true;
  case OP_RETURN:
    plan.steps.push_back({line, StepKind::Return});
    return true;
  default:
    plan.steps.push_back({line, StepKind::Statement});
    return true;
  }
}

// The lines of the routine headed by `heading`, down to its matching END.
bool BuildPlan(EditLine* heading, Plan& plan) {
  std::vector<OpenBlock> open;
  bool done = false;
  for (EditLine* line = FollowingLogicalLine(heading); !done; line = FollowingLogicalLine(line)) {
    if (!ErrorText.empty())
      return false;
    if (line && line->state == StateChanged)
      CompileQuietly(line);
    if (!line || IsHeading(line)) {
      std::string what = open.empty() ? HeadingText(heading) : OpenBlockName(open.back().kind);
      return FailAt(line, what + " without END");
    }
    switch (line->state) {
    case StateEmpty:
      break;
    case StateError:
      return FailAt(line, line->errorText ? *line->errorText : "BUG -- error line without text");
    case StateStatement:
      if (!AddStatement(plan, open, line, done))
        return false;
      break;
    default:
      plan.steps.push_back({line, StepKind::Line});
      break;
    }
  }
  return true;
}

// The plan found last: a loop calls one routine again and again. (A plan
// keeps its place in the map until the map is cleared.)
const EditLine* LastHeading = nullptr;
const Plan* LastPlan = nullptr;

const Plan* PlanOf(EditLine* heading) {
  if (heading == LastHeading && LastPlan)
    return LastPlan;
  auto found = Runner.plans.find(heading);
  const Plan* plan = nullptr;
  if (found != Runner.plans.end()) {
    plan = &found->second;
  } else {
    Plan built;
    if (!BuildPlan(heading, built))
      return nullptr;
    plan = &Runner.plans.emplace(heading, std::move(built)).first->second;
  }
  LastHeading = heading;
  LastPlan = plan;
  return plan;
}

void DropPlans() {
  for (auto& [heading, plan] : Runner.plans)
    for (Step& step : plan.steps)
      FreePlainForm(step.form);
  Runner.plans.clear();
  ForgetLoopOnSlots();
  ForgetCompiledRoutines();
  LastHeading = nullptr;
  LastPlan = nullptr;
}

// ---------------------------------------------------------------- calls in progress

// One parameter record of a running call.
// (Filled whole when a frame takes it, so a frame's room for a few is not cleared first.)
struct Parameter {
  VariableRecord* record;  // pushed for the call, removed when it ends
  char first;              // its name's first character while it is hidden
  uint32_t hiddenShape;    // its name's shape just after it was hidden
};

// The parameters of one call: a few in the frame itself, more in a vector.
class ParameterList {
public:
  Parameter* begin() { return more.empty() ? few : more.data(); }
  Parameter* end() { return begin() + count; }
  const Parameter* begin() const { return more.empty() ? few : more.data(); }
  const Parameter* end() const { return begin() + count; }
  void push_back(const Parameter& p) {
    if (count < FewParameters && more.empty()) {
      few[count++] = p;
      return;
    }
    if (more.empty())
      more.assign(few, few + count);
    more.push_back(p);
    ++count;
  }

private:
  static constexpr int FewParameters = 6;
  Parameter few[FewParameters];
  std::vector<Parameter> more;
  int count = 0;
};

struct Frame {
  Frame* caller = nullptr;
  ParameterList parameters;
  uint32_t removedElsewhere = 0;  // records removed by others than the frames, at the call
  // A caller that takes a plain RETURN value as it is (no cell): the value.
  bool plainWanted = false;
  bool plainGiven = false;
  PlainNumber plain{};
};

uint32_t RemovedElsewhere() { return RecordsRemoved - Runner.removedByFrames; }

// A routine may have removed a record (FORGET); a record no longer in the
// store is left alone. While no record was removed but by the frames since
// `frame` was opened, each of its own is still there.
bool InStore(const Frame& frame, const VariableRecord* record) {
  if (RemovedElsewhere() == frame.removedElsewhere)
    return true;
  for (const VariableRecord* r = VariableTop; r; r = r->older)
    if (r == record)
      return true;
  return false;
}

// The caller's parameters are hidden from the routine it calls by an empty
// name, which no lookup matches, and get their names back when it returns.
void HideParameters(Frame& frame) {
  for (Parameter& p : frame.parameters) {
    p.first = p.record->name[0];
    p.record->name[0] = '\0';
    NameChanged(p.record);
    p.hiddenShape = p.record->symbol ? NameEntryOf(p.record->symbol).shape : 0;
  }
}

// Puts `record` on top of the store, where lookups meet it first.
void MoveToTop(VariableRecord* record) {
  if (record == VariableTop)
    return;
  if (record->older)
    record->older->newer = record->newer;
  record->newer->older = record->older;
  record->older = VariableTop;
  record->newer = nullptr;
  VariableTop->newer = record;
  VariableTop = record;
  NameChanged(record);
}

// A variable of a parameter's name that the called routine made while the
// parameter was hidden lies above it; the parameter goes back on top, so
// that the caller sees its own parameter again. A visible parameter is the
// newest record of its name, so while the name's shape is as the hiding
// left it (no record of that name pushed, removed or moved since) it still is.
void RevealParameters(Frame& frame) {
  for (Parameter& p : frame.parameters) {
    if (!InStore(frame, p.record))
      continue;
    bool unchanged = p.record->symbol && NameEntryOf(p.record->symbol).shape == p.hiddenShape;
    p.record->name[0] = p.first;
    NameChanged(p.record);
    if (unchanged)
      continue;
    for (VariableRecord* r = p.record->newer; r; r = r->newer)
      if (std::strcmp(r->name, p.record->name) == 0) {
        MoveToTop(p.record);
        break;
      }
  }
}

const Cell* ParameterValue(const Frame* frame, const char* name) {
  if (!frame)
    return nullptr;
  for (const Parameter& p : frame->parameters)
    if (std::string_view(p.record->name) == name)
      return p.record->value;
  return nullptr;
}

// A % argument is passed as written, but the caller's own parameters in it
// (which the routine cannot see) are replaced by their values, as are the
// parameters of a one-line function being evaluated.
void PutInCallerValues(Cell** link) {
  for (; *link; link = &(*link)->next) {
    Cell* c = *link;
    Cell* value = nullptr;
    if (c->kind == CellKind::Name && !c->args) {
      if (const Cell* known = ParameterValue(Runner.running, c->name))
        value = CopyCell(known);
    } else if (c->kind == CellKind::Parameter && ResolveParameters) {
      ResolveParameter(c, value);
    }
    if (value) {
      FreeCells(value->next);
      value->next = c->next;
      c->next = nullptr;
      FreeCells(c);
      *link = value;
      continue;
    }
    PutInCallerValues(&c->args);
    PutInCallerValues(&c->operands);
    PutInCallerValues(&c->elements);
    PutInCallerValues(&c->items);
  }
}

// A plain number as the cell a copying evaluation gives for it (a complex
// number without an imaginary part is a real).
Cell* PlainCell(const PlainNumber& n) {
  Cell* c = NewCell(CellKind::Constant);
  c->value.kind = n.kind == ValueKind::Complex && IsZeroReal(n.im) ? ValueKind::Real : n.kind;
  c->value.re = n.re;
  c->value.im = n.im;
  return c;
}

// The value of `code` as a new cell: a plain number without the general
// path's cells where it can, its steps counted as that path would count them.
Cell* ValueCopy(Cell* code) {
  PlainNumber n;
  long steps = 0;
  if (EvaluatingInput && PlainValueTaken(code, n, steps, Runner.depth)) {
    CountPolls(steps);
    return PlainCell(n);
  }
  return EvaluateCopy(code);
}

// The arguments, one value each: evaluated, or as written for a % parameter.
Cell* BindArguments(Cell* arguments, const Cell* formals) {
  Cell* values = nullptr;
  Cell** tail = &values;
  for (Cell* a = arguments; a && formals && ErrorText.empty();
       a = a->next, formals = formals->next) {
    Cell* v = nullptr;
    if (formals->name[0] == '%') {
      v = CopyCell(a);
      PutInCallerValues(&v);
    } else {
      v = ValueCopy(a);
    }
    if (!v && ErrorText.empty())
      v = NewUndefinedCell();  // a command gives nothing
    if (v)
      FreeCells(v->next);
    *tail = v;
    if (v)
      tail = &v->next;
  }
  return values;
}

// Pushes a record for each parameter with its value (the chain is taken over).
void OpenFrame(Frame& frame, const Cell* formals, Cell* values) {
  if (Runner.running)
    HideParameters(*Runner.running);
  frame.caller = Runner.running;
  frame.removedElsewhere = RemovedElsewhere();
  Runner.running = &frame;
  for (const Cell* f = formals; f && values; f = f->next) {
    Cell* value = values;
    values = values->next;
    value->next = nullptr;
    VariableRecord* record = PushVariableOf(f, VariableRecordKind);
    record->value = value;  // a new record holds no value or text to free
    frame.parameters.push_back({record, 0, 0});
  }
  FreeCells(values);
}

void CloseFrame(Frame& frame) {
  for (Parameter& p : frame.parameters)
    if (InStore(frame, p.record)) {
      RemoveVariable(p.record);
      ++Runner.removedByFrames;
    }
  Runner.running = frame.caller;
  if (Runner.running)
    RevealParameters(*Runner.running);
}

// ---------------------------------------------------------------- the runner

// IF, WHILE and UNTIL on a condition that is a plain TRUE or FALSE: the
// marker the statement would leave, decided without the statement's cells.
// `op` is the statement the step was planned for.
bool PlainMarker(Cell* code, int op, PlainForm* form, bool& is, PlainRun& run) {
  if (!EvaluatingInput || code->kind != CellKind::Operator || code->op != op || !code->operands)
    return false;
  PlainNumber v;
  long steps = 0;
  bool clean = ErrorText.empty();
  if (!PlainStepValue(code->operands, form, run, v, steps) || v.kind != ValueKind::Boolean) {
    if (clean && !ErrorText.empty())
      CountPolls(1);  // a call in it reported: the statement's own step was polled before it
    return false;
  }
  CountPolls(steps + 1);  // and the statement's own step
  is = !IsZeroReal(v.re);
  return true;
}

// RETURN of a plain number: its cell without the statement's evaluation
// (the statement's own step is counted with its operand's), or for a
// caller that takes plain numbers (Frame::plainWanted) no cell at all: the
// value is left in the frame and null returned.
Cell* ReturnedValue(Cell* code) {
  PlainNumber n;
  long steps = 0;
  bool clean = ErrorText.empty();
  if (EvaluatingInput && code->kind == CellKind::Operator && code->op == OP_RETURN &&
      code->operands && PlainValueTaken(code->operands, n, steps, Runner.depth)) {
    CountPolls(steps + 1);
    if (Runner.running && Runner.running->plainWanted) {
      Runner.running->plain = n;
      Runner.running->plainGiven = true;
      return nullptr;
    }
    return PlainCell(n);
  }
  if (clean && !ErrorText.empty())
    CountPolls(1);  // a call in it reported: the statement's own step was polled before it
  return EvaluateCopy(code);
}

// Whether IF, WHILE or UNTIL (`op`) leaves the marker `kind`, its TRUE one.
// The marker as the statement leaves it (kept out of the plain steps' way).
[[gnu::noinline]] bool StatementMarkerIs(Cell* code, ValueKind kind) {
  Cell* marker = EvaluateCopy(code);
  bool is = CellIsConstantOf(marker, kind);
  FreeCells(marker);
  return is;
}

bool MarkerIs(const Step& step, int op, ValueKind kind, PlainRun& run) {
  Cell* code = step.line->code;
  bool is = false;
  if (PlainMarker(code, op, step.form, is, run))
    return is;
  run.open = false;
  return StatementMarkerIs(code, kind);
}

// Whether v is still within the loop's range.
bool WithinLoop(const Value& v, const ForLoop& loop) {
  return ForInRange(ToDouble(v.re), ToDouble(loop.end.re), ToDouble(loop.step.re));
}

// The loop variable takes v; a real already there is overwritten in place.
void SetLoopVariable(VariableRecord* record, const Value& v) {
  Cell* now = record->value;
  if (IsRealConstant(now) && !now->next) {
    now->value = v;
    DropShownText(record);
    return;
  }
  AssignValue(record, NewValueCell(v));
}

bool StartFor(Cell* code, std::vector<ForLoop>& loops) {
  Cell* marker = EvaluateCopy(code);
  bool entered = false;
  if (ErrorText.empty() && CellIsConstantOf(marker, ValueKind::For) && ChainLength(marker) == 4) {
    Value start = marker->next->value;
    ForLoop loop{
        code->operands, marker->next->next->value, marker->next->next->next->value, start, 0,
        start};
    VariableRecord* record = DefineName(loop.variable, VariableRecordKind);
    if (record) {
      SetLoopVariable(record, start);
      entered = WithinLoop(start, loop);
      if (entered)
        loops.push_back(loop);
    }
  }
  FreeCells(marker);
  return entered;
}

// At the END of a FOR: the variable steps on; true for another turn.
// The next turn of the innermost loop; false when it is done. `tookHeap`:
// the variable's value was not overwritten in place.
bool NextFor(std::vector<ForLoop>& loops, bool& tookHeap) {
  PollInterrupt();
  if (!ErrorText.empty() || loops.empty())
    return false;
  ForLoop& loop = loops.back();
  VariableRecord* record = DefineName(loop.variable, VariableRecordKind);
  if (!record)
    return false;
  if (!IsRealConstant(record->value)) {
    SetError(std::string("FOR variable ") + record->name + " is no longer a number");
    return false;
  }
  if (ToDouble(record->value->value.re) != ToDouble(loop.last.re)) {
    loop.from = record->value->value;  // the body set the variable: count on from there
    loop.turns = 0;
  }
  ++loop.turns;
  Value next = RealValue(ForValueAt(ToDouble(loop.from.re), loop.turns, ToDouble(loop.step.re)));
  tookHeap = record->value->next != nullptr;
  SetLoopVariable(record, next);
  loop.last = next;
  if (WithinLoop(next, loop))
    return true;
  loops.pop_back();
  return false;
}

// IF (or an ELSE IF) was false: the first branch whose condition holds, or the END.
size_t TakeBranch(const Plan& plan, size_t target, PlainRun& run) {
  while (ErrorText.empty() && plan.steps[target].kind == StepKind::Else) {
    // A plain ELSE: its TRUE taken as the plain path takes a constant.
    if (plan.steps[target].plainElse && PlainRunOpen(run)) {
      CountPolls(1);
      return target + 1;
    }
    EditLine* line = plan.steps[target].line;
    if (ConditionHolds(line->code->operands, OP_ELSE, run))
      return target + 1;
    if (!ErrorText.empty() && !ErrorLine)
      ErrorLine = line;
    target = plan.steps[target].jump;
  }
  return target;
}

void RunLine(EditLine* line) { RunRoutineLine(line); }

// PAUSE on the text screen: the user reads what is showing and presses a
// key (ESC interrupts the run). On the graphics screen the graphics module
// pauses; without a screen there is nothing to wait for.
void PauseForKey() {
  PollInterrupt();
  if (BatchMode || !ErrorText.empty())
    return;
  SaveScreen();
  InView(ScreenRows, ScreenRows, [] {
    ClearWindow();
    WriteText(PausePromptText);
  });
  int key = GetKey();
  RestoreScreen();
  if (key == EscapeKey) {
    SetError(InterruptedText);
    Interrupted = true;
  }
}

void RunStatement(Cell* code) {
  if (code->op == OP_PAUSE && !GraphShowing) {
    PauseForKey();
    return;
  }
  Cell* result = EvaluateCopy(code);
  FreeCells(result);
}

// The record a plain assignment writes to: the one its name found last
// while the store keeps that shape (what DefineName gives first), else
// DefineName's. A record pushed takes heap, so the run's checks are made
// again before its next step.
VariableRecord* AssignedRecord(const Cell* target, PlainRun& run) {
  VariableRecord* bound = BoundRecord(target);
  if (bound && bound->kind == VariableRecordKind && ErrorText.empty())
    return bound;
  run.open = false;
  return DefineName(target, VariableRecordKind);
}

// A plain number that cannot be written over the old value: a new cell.
[[gnu::noinline]] void AssignPlainCell(VariableRecord* record, const PlainNumber& n) {
  Cell* cell = NewCell(CellKind::Constant);
  cell->value.kind = n.kind;
  cell->value.re = n.re;
  cell->value.im = n.im;
  AssignValue(record, cell);
}

// The last-assigned note of a plain assignment (NoteAssigned's, a name being
// shorter than the label's limit): the label is written when it is read.
void NoteAssignedName(VariableRecord* record) {
  LastAssigned = record;
  LastAssignedByName = true;
}

// A line of the routine that assigns a formula to a name (s = s + i*i; the
// step has found it to be one: compile state plain, the target a name
// cell), run as ExecuteEntry runs it but with no cell made for the value
// on its way and none for a result nobody shows. False, with nothing done,
// when its value is not plain: the caller then runs the line as an entry.
// `form`, when not null, is the compact form of its formula. The run's
// checks are made when they are not known to hold, and left to be made
// again after a step that took heap.
bool RunPlainAssignment(EditLine* line, PlainForm* form, PlainRun& run) {
  Cell* target = line->targets;
  if (!EvaluatingInput)
    return false;
  PlainNumber n;
  long steps = 0;
  if (!PlainStepValue(line->code, form, run, n, steps))
    return false;
  CountPolls(steps);
  ResolveParameters = true;
  ResultNotice.clear();
  if (n.kind == ValueKind::Complex && IsZeroReal(n.im))
    n.kind = ValueKind::Real;  // the copy an entry's value is
  VariableRecord* record = AssignedRecord(target, run);
  if (!ErrorText.empty() || !record)
    return true;
  // The value replaces the old one; a single plain number is overwritten
  // where it lies, which takes and gives back the heap a new cell would.
  Cell* old = record->value;
  if (old && !old->next && old->kind == CellKind::Constant && IsPlainNumberKind(old->value.kind)) {
    old->value.kind = n.kind;  // a plain number's other parts are empty
    old->value.re = n.re;
    old->value.im = n.im;
    if (record->shownText)
      DropShownText(record);
  } else if (old && !old->next && old->kind == CellKind::Constant &&
             old->value.kind != ValueKind::String && old->value.kind != ValueKind::BigNumber) {
    Value v;
    v.kind = n.kind;
    v.re = n.re;
    v.im = n.im;
    old->value = v;
    if (record->shownText)
      DropShownText(record);
  } else {
    run.open = false;  // a new cell
    AssignPlainCell(record, n);
  }
  if (CurrentWindow == WindowId::Calculator)
    NoteAssignedName(record);
  return true;
}

// A line x[i] = formula of the routine (the step has found it to be one:
// compile state plain, x a name and one index, a compact form), run as
// ExecuteEntry runs it where the value is a plain number and x's element i
// is one: the element overwritten where it lies, with no cell made for the
// value, for its copy nobody shows or for the index. False, with nothing
// done, otherwise: the caller runs the line as an entry, which reports.
bool RunPlainElementAssignment(EditLine* line, PlainForm* form, PlainRun& run) {
  if (!EvaluatingInput)
    return false;
  PlainNumber n;
  long steps = 0, indexSteps = 0;
  VariableRecord* record = nullptr;
  Cell* element = nullptr;
  int i = 0;
  if (!PlainStepValue(line->code, form, run, n, steps) ||
      !PlainElementTarget(form, record, i, element, indexSteps))
    return false;
  CountPolls(steps + indexSteps);  // the value's, then the index's
  ResolveParameters = true;
  ResultNotice.clear();
  Value v;
  v.kind = n.kind == ValueKind::Complex && IsZeroReal(n.im) ? ValueKind::Real : n.kind;
  v.re = n.re;
  v.im = n.im;
  OverwriteListElement(record, i, element, v);
  if (CurrentWindow == WindowId::Calculator)
    NoteAssignedElement(record, i);
  ++Runner.listLinesPlain;
  return true;
}

// A line l = l | y of the routine whose y has a compact form (the step has
// found it to be one), run as the appender runs it where y is a plain
// number. False, with nothing done, otherwise.
bool RunPlainAppend(EditLine* line, PlainForm* form, PlainRun& run) {
  if (!EvaluatingInput)
    return false;
  PlainNumber n;
  long steps = 0;
  if (!PlainStepValue(line->code->operands->next, form, run, n, steps))
    return false;
  Value v;
  v.kind = n.kind;  // y's value as the operand shares it, not a copy's
  v.re = n.re;
  v.im = n.im;
  VariableRecord* record = AppendPlainValue(line, v, steps);
  if (!record)
    return false;
  run.open = false;  // a new cell
  ResolveParameters = true;
  ResultNotice.clear();
  if (CurrentWindow == WindowId::Calculator)
    NoteAssignedName(record);
  ++Runner.listLinesPlain;
  return true;
}

// The compact form of a step's formula or condition, made on its first run.
[[gnu::noinline]] void MakeForm(const Step& step) {
  FreePlainForm(step.form);
  step.form = nullptr;
  step.formMade = true;
  step.formLines = LineChanges;
  const EditLine* line = step.line;
  const Cell* code = line->code;
  switch (step.kind) {
  case StepKind::Line: {
    const Cell* target = line->state == StatePlain ? line->targets : nullptr;
    step.plainLine = target && target->kind == CellKind::Name;
    step.elementLine = step.appendLine = false;
    if (step.plainLine && IsAppendToItself(target, code)) {
      step.form = NewPlainForm(code->operands->next);
      step.appendLine = step.form != nullptr;
      step.plainLine = !step.appendLine;
    } else if (step.plainLine) {
      step.form = NewPlainForm(code);
    } else if (target && target->kind == CellKind::Sublist) {
      step.form = NewPlainElementForm(target, code);
      step.elementLine = step.form != nullptr;
    }
    return;
  }
  case StepKind::If:
  case StepKind::While:
  case StepKind::Until: {
    int op = step.kind == StepKind::If ? OP_IF : step.kind == StepKind::While ? OP_WHILE : OP_UNTIL;
    if (code && code->kind == CellKind::Operator && code->op == op && code->operands)
      step.form = NewPlainForm(code->operands);
    return;
  }
  default:
    return;
  }
}

inline const Step& WithForm(const Step& step) {
  if (!step.formMade || step.formLines != LineChanges) [[unlikely]]
    MakeForm(step);
  return step;
}

// IF, WHILE or UNTIL by the compact form of its condition, as PlainMarker
// decides it; false when the form gives no Boolean this time.
inline bool FormHolds(const Step& step, PlainRun& run, bool& holds) {
  PlainNumber v;
  long steps = 0;
  if (!step.form || !EvaluatingInput || !PlainStepValue(nullptr, step.form, run, v, steps) ||
      v.kind != ValueKind::Boolean)
    return false;
  CountPolls(steps + 1);  // and the statement's own step
  holds = !IsZeroReal(v.re);
  return true;
}

}  // namespace

static bool RoutineStepsOf(EditLine* procedure, std::vector<RoutineStep>& steps);

namespace {

// What a FOR loop on slots uses of the runner's.
SlotLoopRunner LoopRunner() { return SlotLoopRunner{Runner.depth, RoutineStepsOf, TakeBranch}; }

// Carries out the step at `at`; the step to go on with. The steps that
// evaluate through the general path, poll or may take heap leave the run's
// checks to be made again.
size_t RunStep(const Plan& plan, const Step& step, size_t at, std::vector<ForLoop>& loops,
               Cell*& returned, PlainRun& run) {
  Cell* code = step.line->code;
  switch (step.kind) {
  case StepKind::Line:
    if (WithForm(step).plainLine ? !RunPlainAssignment(step.line, step.form, run)
        : step.elementLine       ? !RunPlainElementAssignment(step.line, step.form, run)
                                 : !step.appendLine || !RunPlainAppend(step.line, step.form, run)) {
      run.open = false;
      RunLine(step.line);
    }
    return at + 1;
  case StepKind::Statement:
    run.open = false;
    RunStatement(code);
    return at + 1;
  case StepKind::If: {
    bool holds = false;
    if (!FormHolds(WithForm(step), run, holds))
      holds = MarkerIs(step, OP_IF, ValueKind::IfTrue, run);
    return holds ? at + 1 : TakeBranch(plan, step.jump, run);
  }
  case StepKind::Else:
    return step.chainEnd + 1;
  case StepKind::EndIf:
  case StepKind::Repeat:
    return at + 1;
  case StepKind::While: {
    bool holds = false;
    if (!FormHolds(WithForm(step), run, holds))
      holds = MarkerIs(step, OP_WHILE, ValueKind::WhileTrue, run);
    return holds ? at + 1 : step.jump;
  }
  case StepKind::EndWhile:
    return step.jump;
  case StepKind::Until: {
    bool holds = false;
    if (!FormHolds(WithForm(step), run, holds))
      holds = MarkerIs(step, OP_UNTIL, ValueKind::UntilTrue, run);
    return holds ? at + 1 : step.jump;
  }
  case StepKind::For:
    run.open = false;
    return StartFor(code, loops) ? RunLoopOnSlots(plan, at, loops, run, LoopRunner()) : step.jump;
  case StepKind::EndFor: {
    // Its poll moves nothing the plain path's checks look at but a key,
    // which they look at for every step, or an error, which ends the loop.
    bool tookHeap = false;
    bool more = NextFor(loops, tookHeap);
    if (tookHeap || !more)
      run.open = false;
    return more ? RunLoopOnSlots(plan, step.jump - 1, loops, run, LoopRunner()) : at + 1;
  }
  case StepKind::ExitFor:
    loops.pop_back();
    return step.jump;
  case StepKind::Exit:
    return step.jump;
  case StepKind::Return:
    returned = ReturnedValue(code);
    return plan.steps.size();
  case StepKind::EndRoutine:
    return plan.steps.size();
  }
  return plan.steps.size();
}

// A routine whose first line is its RETURN (a FUNCTION of one formula):
// that line as the runner would run it.
Cell* RunReturnOnly(const Step& step) {
  if (!ErrorText.empty())
    return nullptr;
  Cell* returned = ReturnedValue(step.line->code);
  ForgetCallsOfLine(Runner.depth);
  if (!ErrorText.empty() && !ErrorLine)
    ErrorLine = step.line;
  return returned;
}

// Runs a routine's lines; the value of its RETURN, or null. A failure names
// its line in ErrorLine unless a routine it called named one already.
Cell* RunPlan(const Plan& plan) {
  if (!plan.steps.empty() && plan.steps[0].kind == StepKind::Return)
    return RunReturnOnly(plan.steps[0]);
  std::vector<ForLoop> loops;
  Cell* returned = nullptr;
  PlainRun run;
  const Step* steps = plan.steps.data();  // a plan stays as it is while it runs
  const size_t count = plan.steps.size();
  for (size_t at = 0; at < count && ErrorText.empty();) {
    size_t next = RunStep(plan, steps[at], at, loops, returned, run);
    ForgetCallsOfLine(Runner.depth);
    if (!ErrorText.empty() && !ErrorLine)
      ErrorLine = steps[at].line;
    at = next;
  }
  return returned;
}

// After the outermost call: the plans are dropped (the lines may be edited
// before the next run), the output waits for its key, and the variables
// panel shows what the routine assigned.
void FinishOutermostCall(bool fromCalculator) {
  DropPlans();
  CloseOutputView();
  if (fromCalculator && !BatchMode && VariableTop && CurrentWindow == WindowId::Calculator)
    ShowVariables(PanelPosition{LastAssigned ? LastAssigned : VariableTop, 0});
}

}  // namespace

long ListLinesRunPlain() { return Runner.listLinesPlain; }

int ProcedureDepth() { return Runner.depth; }

namespace {

// A formula of constants, names without arguments and operators on them.
bool WithoutCalls(const Cell* c) {
  for (; c; c = c->next) {
    switch (c->kind) {
    case CellKind::Constant:
    case CellKind::Parameter:
      break;
    case CellKind::Name:
      if (c->args)
        return false;
      break;
    case CellKind::Operator:
      if (!WithoutCalls(c->operands))
        return false;
      break;
    default:
      return false;
    }
  }
  return true;
}

}  // namespace

const Cell* ReturnedFormulaOf(EditLine* procedure) {
  const Plan* plan = PlanOf(procedure);
  if (!plan || plan->steps.empty() || plan->steps[0].kind != StepKind::Return)
    return nullptr;
  const Cell* code = plan->steps[0].line->code;
  if (plan->returnsFormula < 0)
    plan->returnsFormula = code && code->kind == CellKind::Operator && code->op == OP_RETURN &&
                           code->operands && !code->operands->next && WithoutCalls(code->operands);
  return plan->returnsFormula ? code->operands : nullptr;
}

bool HiddenByACall(const VariableRecord* record) {
  if (Runner.running)
    for (const Parameter& p : Runner.running->parameters)
      if (p.record == record)
        return true;
  return false;
}

// The compiler's view of a routine's plan: one already made in this run
// (making one may compile lines and report, which only a call may do).
static bool RoutineStepsOf(EditLine* procedure, std::vector<RoutineStep>& steps) {
  auto found = Runner.plans.find(procedure);
  if (found == Runner.plans.end())
    return false;
  for (const Step& step : found->second.steps) {
    RoutineStep s;
    s.code = step.line->code;
    s.jump = step.jump;
    s.chainEnd = step.chainEnd;
    s.plainElse = step.plainElse;
    switch (step.kind) {
    case StepKind::If:
      s.kind = RoutineStepKind::If;
      break;
    case StepKind::Else:
      s.kind = RoutineStepKind::Else;
      break;
    case StepKind::EndIf:
      s.kind = RoutineStepKind::EndIf;
      break;
    case StepKind::Return:
      s.kind = RoutineStepKind::Return;
      break;
    case StepKind::EndRoutine:
      s.kind = RoutineStepKind::EndRoutine;
      break;
    default:
      s.kind = RoutineStepKind::Other;
      break;
    }
    steps.push_back(s);
  }
  return true;
}

// A routine run on its arguments' values (which it takes over): its plan in
// a frame of its own, the runs of routines counted from the outermost call,
// which finishes them. The value of its RETURN, or null.
static Cell* RunOnValues(EditLine* procedure, Cell* values, Frame& frame) {
  bool fromCalculator = !EvaluatingInput;
  if (++Runner.depth == 1 && ++Runner.runs == 0)
    Runner.runs = 1;
  if (Runner.depth == 1)
    Runner.run = Runner.runs;
  Cell* returned = nullptr;
  PlainNumber compiled;
  long polls = 0, refreshes = 0;
  const Plan* plan = PlanOf(procedure);
  if (plan && CompiledValueOf(procedure, values, Runner.depth, RoutineStepsOf, compiled, polls,
                              refreshes)) {
    // Pure, and run to its end: its value and its lines' polls as the
    // lines below would give them.
    FreeCells(values);
    CountPollsShown(polls, refreshes);
    if (frame.plainWanted) {
      frame.plain = compiled;
      frame.plainGiven = true;
    } else {
      returned = PlainCell(compiled);
    }
  } else if (plan) {
    OpenFrame(frame, procedure->code->operands, values);
    EvaluatingInput = true;
    returned = RunPlan(*plan);
    EvaluatingInput = !fromCalculator;
    CloseFrame(frame);
  } else {
    FreeCells(values);
  }
  if (--Runner.depth == 0) {
    Runner.run = 0;
    FinishOutermostCall(fromCalculator);
  }
  return returned;
}

// A FUNCTION that ended without a RETURN value gives UNDEFINED; the first
// of a run is noted for batch --strict.
static Cell* FunctionEndedEmpty(const EditLine* procedure) {
  if (FunctionWithoutValue.empty() && procedure->targets)
    FunctionWithoutValue = procedure->targets->name;
  return NewUndefinedCell();
}

// CallProcedure for a FUNCTION whose arguments are evaluated already: the
// same steps, and a plain RETURN value handed back as it is.
void CallFunctionOnValues(EditLine* procedure, Cell* values, bool& plain, PlainNumber& value,
                          Cell*& result) {
  result = nullptr;
  plain = false;
  if (!ErrorText.empty()) {
    FreeCells(values);
    return;
  }
  Frame frame;
  frame.plainWanted = true;
  Cell* returned = RunOnValues(procedure, values, frame);
  if (!ErrorText.empty()) {
    FreeCells(returned);
    return;
  }
  plain = frame.plainGiven;
  value = frame.plain;
  if (!plain)
    result = returned ? returned : FunctionEndedEmpty(procedure);
}
uint32_t ProcedureRun() { return Runner.run; }

void CallProcedure(Cell* call, EditLine* procedure, Cell*& result) {
  result = nullptr;
  if (!ErrorText.empty() || !procedure || !procedure->code)
    return;
  bool isFunction = procedure->state == StateFunction;
  const Cell* formals = procedure->code->operands;
  int count = ChainLength(formals);
  if (ChainLength(call->args) != count) {
    SetError(std::string(isFunction ? "Function " : "Procedure ") + call->name + " requires " +
             std::to_string(count) + " variable(s)");
    return;
  }
  Cell* values = BindArguments(call->args, formals);
  if (!ErrorText.empty()) {
    FreeCells(values);
    return;
  }
  Frame frame;
  Cell* returned = RunOnValues(procedure, values, frame);
  if (!ErrorText.empty() || !isFunction) {
    FreeCells(returned);
    return;
  }
  result = returned ? returned : FunctionEndedEmpty(procedure);
}

// The engine for plain numbers, the calls of names and the notes of settled
// values reach this runner through their seams alone.
static const bool RunnerSeamsFilled = [] {
  Engine.runner = RoutineRunnerSeam{ProcedureDepth, ProcedureRun,        ReturnedFormulaOf,
                                    HiddenByACall,  TakesPlainArguments, CallFunctionOnValues};
  RoutineCalls = RoutineCallSeam{ProcedureRun, CallProcedure};
  SettledRuns = SettledValuesSeam{ProcedureRun};
  return true;
}();
