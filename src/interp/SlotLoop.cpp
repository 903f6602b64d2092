#include "interp/SlotLoop.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "interp/Calls.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/GrowingList.h"
#include "interp/ListString.h"
#include "interp/PlainEngine.h"
#include "interp/PlainForm.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "platform/RunSignals.h"
#include "value/Arithmetic.h"
#include "value/OperatorTable.h"

namespace {

// The registers: the variables' slots first, then the constants (copied in
// when a run starts), then the values on their way (each operator of a
// step its own).
constexpr int MaxSlots = 32;
constexpr int ConstantBase = MaxSlots;
constexpr int MaxConstants = 96;
constexpr int TemporaryBase = ConstantBase + MaxConstants;
constexpr int Registers = 256;
constexpr int MaxNested = 8;     // FOR loops started in the body, one inside the other
constexpr int MaxArguments = 8;  // of a call
constexpr int LoopsKept = 4;     // compiled loops (the loops of a nest, each entered anew)
constexpr int FailuresKept = 3;  // hand-overs for a step the slots could not take, then refused
constexpr int MaxLists = 8;      // list variables whose elements the body reads or writes
constexpr int MaxTyped = 16;     // constants written or appended as they stand (TRUE, FALSE)
constexpr int MaxAppends = 8;    // lines l = l | y

enum class SlotOp : uint8_t {
  // d = x op y, by the Real-by-Real routines; a result not defined hands over
  Add,
  Subtract,
  Multiply,
  Divide,
  LeftDivide,
  IntDivide,
  Modulo,
  Power,
  // the same, the value the last of a line: assigned to slot `aux` (Assign)
  AddLine,
  SubtractLine,
  MultiplyLine,
  DivideLine,
  LeftDivideLine,
  IntDivideLine,
  ModuloLine,
  PowerLine,
  Unary,   // d = the row's routine of operator `code` on x (a Real, or hands over)
  Call,    // d = the compiled FUNCTION of call `aux` on its argument registers
  Assign,  // the line's polls; slot d = x
  // the condition's polls; x compared with y holds, or on to `target`
  TestLess,
  TestGreater,
  TestLessOrEqual,
  TestGreaterOrEqual,
  TestEqual,
  TestNotEqual,
  Jump,      // `polls` polls; on to `target`
  ForStart,  // a FOR of the body: from x to y by d (its polls first); none: to `target`
  ForEnd,    // its END: the next turn, back to `target`
  ExitFor,   // EXIT of the FOR started last in the body: on to `target`
  TopEnd,    // the END of the loop compiled: the next turn, from the first instruction
  TopExit,   // EXIT of the loop compiled
  Leave,     // a step the runner takes (RETURN)
  // List `aux`'s element at the index in register x (a whole Real, the
  // element a plain number, or hands over):
  Element,      // d = the element, a Real
  TestElement,  // the condition's polls; the element, a Boolean, holds, or on to `target`
  ElementLine,  // x[i] = v: the line's polls; the element at index y becomes value x
  AppendLine,   // l = l | y: append line `aux` joins value x to its list, with its polls
};

// Flags of an instruction.
constexpr uint8_t Back = 1;    // Jump, Test: a loop's turn (a key waiting hands over at `aux`)
constexpr uint8_t Branch = 2;  // its step is an ELSE IF taken as a branch of its IF
constexpr uint8_t Calls = 4;   // Assign, Test, ForStart: its step made calls, their polls first
constexpr uint8_t Typed = 8;   // ElementLine, AppendLine: x is a typed constant, not a register

struct SlotInstruction {
  SlotOp op;
  PlainClass cls = PlainClass::None;  // Test: the comparison
  uint8_t code = 0;                   // Unary: the operator
  uint8_t flags = 0;
  uint16_t d = 0, x = 0, y = 0;
  int32_t target = 0;
  int32_t at = 0;     // the plan's step it belongs to
  int32_t polls = 0;  // the polls the runner counts for the step here
  int32_t aux = 0;    // Call: the call; ForStart: the FOR; Back: the step it turns to
};

struct SlotCall {
  EditLine* procedure;
  int first, count;       // its argument registers in LoopCode::arguments
  CompiledCall compiled;  // prepared in the run numbered `prepared`
  uint32_t prepared = 0;
};

struct NestedFor {
  Cell* variable;  // the FOR line's variable cell
  int slot;
};

// A FOR loop compiled for the store's shape `names` and the lines as of `lines`.
struct LoopCode {
  const Step* forStep = nullptr;
  uint64_t names = 0;
  uint32_t lines = 0;
  bool takes = false;
  int failures = 0;
  int slotCount = 0, constantCount = 0;
  int variable = 0;  // the slot of the loop's own variable
  VariableRecord* records[MaxSlots];
  double constants[MaxConstants];
  std::vector<SlotInstruction> code;
  std::vector<uint16_t> arguments;     // the calls' argument registers
  Real6 argumentValues[MaxArguments];  // a call's arguments on their way
  std::vector<SlotCall> calls;
  std::vector<NestedFor> fors;
  int listCount = 0, typedCount = 0, appendCount = 0;
  VariableRecord* lists[MaxLists];  // the list variables the body's elements name
  PlainNumber typed[MaxTyped];      // the constants written as they stand
  EditLine* appends[MaxAppends];    // the lines l = l | y
};

// The state of the loops on slots: one record, changed by this file alone.
struct SlotLoopState {
  LoopCode loops[LoopsKept];
  int replace = 0;  // the next to give up its place
  long linesRun = 0;
  uint32_t runs = 0;  // runs of compiled loops, numbered from 1
};

SlotLoopState Slots;

void ClearCode(LoopCode& lc) {
  lc.calls.clear();
  lc.code.clear();
  lc.arguments.clear();
  lc.fors.clear();
  lc.slotCount = lc.constantCount = 0;
  lc.listCount = lc.typedCount = lc.appendCount = 0;
  lc.takes = false;
  lc.failures = 0;
}

bool HoldsOneReal(const VariableRecord* record) {
  const Cell* v = record->value;
  return v && !v->next && v->kind == CellKind::Constant && v->value.kind == ValueKind::Real &&
         IsZeroReal(v->value.im);
}

// The record a name finds now, as the plain path and DefineName find it.
VariableRecord* RecordOf(const Cell* name) {
  VariableRecord* record = BoundRecord(name);
  if (!record)
    record = FindVariableOf(name);
  return record && record->kind == VariableRecordKind ? record : nullptr;
}

// The FUNCTION of the window a call names, as EvaluateName finds it (no
// record of the name bound, no built-in word of it), or null.
EditLine* CalledFunction(const Cell* call) {
  if (EditLine* known = KnownProcedureOf(call))
    return known;
  if (BoundRecord(call))
    return nullptr;
  GlobalMeaning meaning = ClassifyGlobalName(call->name);
  return !meaning.record && !meaning.op ? meaning.procedure : nullptr;
}

// An operand that always gives the same plain number, as the forms take it:
// a constant of a plain kind, or TRUE, FALSE, PI, E, I, UNDEFINED.
bool TypedConstantOf(const Cell* c, PlainNumber& n) {
  const Value* v = nullptr;
  if (c->kind == CellKind::Constant)
    v = &c->value;
  else if (c->kind == CellKind::Operator && !c->operands)
    v = c->op == OP_TRUE        ? &TrueValue
        : c->op == OP_FALSE     ? &FalseValue
        : c->op == OP_PI        ? &PiValue
        : c->op == OP_E         ? &EValue
        : c->op == OP_I         ? &ImaginaryUnitValue
        : c->op == OP_UNDEFINED ? &UndefinedValue
                                : nullptr;
  if (!v || !IsPlainNumberKind(v->kind))
    return false;
  n = PlainNumber{v->kind, v->re, v->im};
  return true;
}

// The name cell and the index of x[i] (one index, no range), as the forms
// take an element: the cell's items are the name, the index and the
// marker of a single index.
bool SingleElementOf(const Cell* c, const Cell*& name, const Cell*& index) {
  name = c->items;
  index = name ? name->next : nullptr;
  const Cell* high = index ? index->next : nullptr;
  return name && name->kind == CellKind::Name && !name->args && high && !high->next &&
         high->kind == CellKind::Name && high->name[0] == '%' && high->name[1] == '%' &&
         high->name[2] == '\0';
}

// ---- the compiler

struct LoopCompiler {
  LoopCompiler(LoopCode& code, const Plan& p, size_t forAt, size_t endAt)
      : lc(code), plan(p), f(forAt), e(endAt) {}
  LoopCode& lc;
  const Plan& plan;
  size_t f, e;
  bool ok = true;
  int temporary = TemporaryBase;
  int32_t atStep = 0;
  uint8_t flags = 0;
  std::vector<int> inOrder, asBranch;                // per step from f: its two entries
  std::vector<std::pair<size_t, size_t>> toInOrder;  // instruction, step
  std::vector<std::pair<size_t, size_t>> toBranch;

  int SlotOf(VariableRecord* record) {
    for (int k = 0; k < lc.slotCount; ++k)
      if (lc.records[k] == record)
        return k;
    if (lc.slotCount == MaxSlots)
      return ok = false, 0;
    lc.records[lc.slotCount] = record;
    return lc.slotCount++;
  }
  int Temporary() {
    if (temporary == Registers)
      return ok = false, TemporaryBase;
    return temporary++;
  }
  void Emit(SlotInstruction ins) {
    ins.at = atStep;
    ins.flags |= flags;
    if (ins.op == SlotOp::Call)
      flags |= Calls;  // the instructions after it in the step count its polls
    lc.code.push_back(ins);
  }
  void JumpTo(SlotInstruction ins, size_t step, bool branch) {
    (branch ? toBranch : toInOrder).push_back({lc.code.size(), step});
    Emit(ins);
  }
  int Value(const Cell* c, long& cells);
  int ListOf(VariableRecord* record) {
    for (int k = 0; k < lc.listCount; ++k)
      if (lc.lists[k] == record)
        return k;
    if (lc.listCount == MaxLists)
      return ok = false, 0;
    lc.lists[lc.listCount] = record;
    return lc.listCount++;
  }
  // A value written or appended: a typed constant (flag Typed) or a register.
  uint16_t Written(const Cell* c, long& cells, SlotInstruction& ins) {
    PlainNumber n;
    if (!TypedConstantOf(c, n))
      return uint16_t(Value(c, cells));
    ++cells;
    if (lc.typedCount == MaxTyped)
      return ok = false, 0;
    if (n.kind == ValueKind::Complex && IsZeroReal(n.im))
      n.kind = ValueKind::Real;  // the copy an entry's value is
    lc.typed[lc.typedCount] = n;
    ins.flags |= Typed;
    return uint16_t(lc.typedCount++);
  }
  bool Element(const Cell* c, long& cells, int& list, int& index);
  int Call(const Cell* c, long& cells);
  bool Condition(const Cell* code, int op, long& cells, SlotInstruction& test);
  void Line(const EditLine* line);
  void Test(const Step& step, int op, size_t to, bool branch);
  void Else(const Step& step, size_t k);
  void Turn(size_t to);
  void Exit(const Step& step);
  void For(const Step& step);
  void EndFor(const Step& step, size_t k);
  void StepAt(size_t k);
};

// The register that holds the value of `c` once its instructions have run;
// its cells (the walk's steps) added to `cells`.
int LoopCompiler::Value(const Cell* c, long& cells) {
  ++cells;
  PlainNumber fixed;
  if (c->kind == CellKind::Operator && !c->operands && TypedConstantOf(c, fixed)) {
    if (fixed.kind != ValueKind::Real || !IsZeroReal(fixed.im) || lc.constantCount == MaxConstants)
      return ok = false, 0;
    lc.constants[lc.constantCount] = ToDouble(fixed.re);
    return ConstantBase + lc.constantCount++;
  }
  switch (c->kind) {
  case CellKind::Sublist: {
    int list = 0, index = 0;
    if (!Element(c, cells, list, index))
      return ok = false, 0;
    int d = Temporary();
    SlotInstruction ins{SlotOp::Element};
    ins.code = uint8_t(list);
    ins.d = uint16_t(d);
    ins.x = uint16_t(index);
    Emit(ins);
    return d;
  }
  case CellKind::Constant:
    if (c->value.kind != ValueKind::Real || !IsZeroReal(c->value.im) ||
        lc.constantCount == MaxConstants)
      return ok = false, 0;
    lc.constants[lc.constantCount] = ToDouble(c->value.re);
    return ConstantBase + lc.constantCount++;
  case CellKind::Name: {
    if (c->args)
      return Call(c, cells);
    VariableRecord* record = RecordOf(c);
    return record ? SlotOf(record) : (ok = false, 0);
  }
  case CellKind::Operator:
    break;
  default:
    return ok = false, 0;
  }
  PlainClass cls = c->notPlain ? PlainClass::None : PlainClassOf(c->op);
  const Cell* first = c->operands;
  if (!first)
    return ok = false, 0;
  if (cls == PlainClass::Unary) {
    if (first->next || c->op == OP_NOT || !DispatchTable[c->op].unary)
      return ok = false, 0;
    int x = Value(first, cells);
    int d = Temporary();
    Emit({SlotOp::Unary, cls, uint8_t(c->op), 0, uint16_t(d), uint16_t(x)});
    return d;
  }
  if (cls < PlainClass::Add || cls > PlainClass::Power || !first->next || first->next->next)
    return ok = false, 0;
  int x = Value(first, cells);
  int y = ok ? Value(first->next, cells) : 0;
  int d = Temporary();
  auto op = static_cast<SlotOp>(int(SlotOp::Add) + int(cls) - int(PlainClass::Add));
  Emit({op, cls, 0, 0, uint16_t(d), uint16_t(x), uint16_t(y)});
  return d;
}

// x[i] (its cell counted by the caller): x a variable's name, i a Real
// constant or a name, as the forms take an element; the list's number and
// the index's register, the name's and the index's cells added to `cells`.
bool LoopCompiler::Element(const Cell* c, long& cells, int& list, int& index) {
  const Cell* name = nullptr;
  const Cell* at = nullptr;
  if (!SingleElementOf(c, name, at) ||
      !(at->kind == CellKind::Constant || (at->kind == CellKind::Name && !at->args)))
    return false;
  VariableRecord* record = RecordOf(name);
  if (!record)
    return false;
  ++cells;
  list = ListOf(record);
  index = Value(at, cells);
  return ok;
}

// A call of a FUNCTION of the window that the plain path would make now,
// by its compiled form.
int LoopCompiler::Call(const Cell* c, long& cells) {
  if (!TakesPlainArguments(CalledFunction(c), c->args))
    return ok = false, 0;
  // The arguments' registers first: a call among them puts its own
  // arguments in lc.arguments before this call's are known.
  uint16_t registers[MaxArguments];
  int count = 0;
  for (const Cell* a = c->args; a && ok; a = a->next, ++count) {
    if (count == MaxArguments)
      return ok = false, 0;
    registers[count] = uint16_t(Value(a, cells));
  }
  if (!ok)
    return 0;
  int first = static_cast<int>(lc.arguments.size());
  lc.arguments.insert(lc.arguments.end(), registers, registers + count);
  lc.calls.push_back({CalledFunction(c), first, count, {}, 0});
  int d = Temporary();
  SlotInstruction ins{SlotOp::Call};
  ins.d = uint16_t(d);
  ins.aux = static_cast<int32_t>(lc.calls.size() - 1);
  Emit(ins);
  return d;
}

// The comparison of statement `op`'s condition (code: the statement's
// cell): its operands' instructions, and `test` to emit.
bool LoopCompiler::Condition(const Cell* code, int op, long& cells, SlotInstruction& test) {
  const Cell* c =
      code && code->kind == CellKind::Operator && code->op == op ? code->operands : nullptr;
  if (c && c->kind == CellKind::Sublist && !c->next) {  // IF s[p]: a Boolean element
    ++cells;
    int list = 0, index = 0;
    if (!Element(c, cells, list, index))
      return ok = false;
    test = SlotInstruction{SlotOp::TestElement};
    test.code = uint8_t(list);
    test.x = uint16_t(index);
    return true;
  }
  PlainClass cls = c && c->kind == CellKind::Operator && !c->notPlain && !c->next
                       ? PlainClassOf(c->op)
                       : PlainClass::None;
  const Cell* x = c ? c->operands : nullptr;
  if (cls < PlainClass::Less || !x || !x->next || x->next->next)
    return ok = false;
  ++cells;  // the comparison's cell
  int rx = Value(x, cells);
  int ry = ok ? Value(x->next, cells) : 0;
  test = SlotInstruction{
      static_cast<SlotOp>(int(SlotOp::TestLess) + int(cls) - int(PlainClass::Less)), cls};
  test.x = uint16_t(rx);
  test.y = uint16_t(ry);
  return ok;
}

// line: name "=" formula | name "[" index "]" "=" formula | name "=" name "|" formula
void LoopCompiler::Line(const EditLine* line) {
  const Cell* target = line->targets;
  const Cell* code = line->code;
  VariableRecord* record = nullptr;
  if (line->state == StatePlain && target && target->kind == CellKind::Sublist && code &&
      !code->next) {
    // x[i] = v: the value, then the index (IndexedAssign's order); the
    // value's polls and the index's one.
    long cells = 0, indexCells = 0;
    int list = 0, index = 0;
    SlotInstruction ins{SlotOp::ElementLine};
    ins.x = Written(code, cells, ins);
    if (!ok || !Element(target, indexCells, list, index)) {
      ok = false;
      return;
    }
    ins.code = uint8_t(list);
    ins.y = uint16_t(index);
    ins.polls = static_cast<int32_t>(cells + 1);
    Emit(ins);
    return;
  }
  if (line->state == StatePlain && IsAppendToItself(target, code)) {
    // l = l | y: y's value, joined by the appender (which counts the polls).
    if (!(record = RecordOf(target)) || lc.appendCount == MaxAppends) {
      ok = false;
      return;
    }
    long cells = 0;
    SlotInstruction ins{SlotOp::AppendLine};
    ins.x = Written(code->operands->next, cells, ins);
    ListOf(record);
    ins.code = uint8_t(lc.appendCount);
    lc.appends[lc.appendCount++] = const_cast<EditLine*>(line);
    ins.polls = static_cast<int32_t>(cells);
    Emit(ins);
    return;
  }
  if (line->state != StatePlain || !target || target->kind != CellKind::Name || !code ||
      code->next || !(record = RecordOf(target))) {
    ok = false;
    return;
  }
  long cells = 0;
  int x = Value(code, cells);
  int slot = SlotOf(record);
  SlotInstruction* last = lc.code.empty() ? nullptr : &lc.code.back();
  if (last && last->at == atStep && last->op <= SlotOp::Power && last->d == x && !(flags & Calls)) {
    // The line's last operator assigns its value itself.
    last->op = static_cast<SlotOp>(int(last->op) + int(SlotOp::AddLine) - int(SlotOp::Add));
    last->aux = slot;
    last->polls = static_cast<int32_t>(cells);
    return;
  }
  SlotInstruction ins{SlotOp::Assign};
  ins.d = uint16_t(slot);
  ins.x = uint16_t(x);
  ins.polls = static_cast<int32_t>(cells);
  Emit(ins);
}

// IF, WHILE, UNTIL or ELSE IF (`op`): a test of its condition, on to step
// `to` when it does not hold; the statement's own step counted but for
// ELSE IF's (TakeBranch counts the condition alone).
void LoopCompiler::Test(const Step& step, int op, size_t to, bool branch) {
  long cells = op == OP_ELSE ? 0 : 1;
  SlotInstruction test{SlotOp::TestLess};
  if (!Condition(step.line->code, op, cells, test))
    return;
  test.polls = static_cast<int32_t>(cells);
  if (step.kind == StepKind::Until) {
    test.flags = Back;
    test.aux = static_cast<int32_t>(to);
  }
  JumpTo(test, to, branch);
}

// ELSE: in order, on past the END of its IF; as a branch of it, its
// condition (a plain ELSE's constant TRUE one step, as the plain path takes it).
void LoopCompiler::Else(const Step& step, size_t k) {
  JumpTo({SlotOp::Jump}, step.chainEnd + 1, false);
  asBranch[k - f] = static_cast<int>(lc.code.size());
  flags = Branch;
  const Cell* code = step.line->code;
  bool condition =
      code && code->kind == CellKind::Operator && code->op == OP_ELSE && code->operands;
  if (!step.plainElse && condition) {
    Test(step, OP_ELSE, step.jump, true);
    return;
  }
  SlotInstruction ins{SlotOp::Jump};
  ins.polls = step.plainElse ? 1 : 0;
  JumpTo(ins, k + 1, false);
}

// A turn of a loop: on to `to`, where a key waiting hands over.
void LoopCompiler::Turn(size_t to) {
  SlotInstruction ins{SlotOp::Jump};
  ins.flags = Back;
  ins.aux = static_cast<int32_t>(to);
  JumpTo(ins, to, false);
}

// EXIT: of the loop compiled, of a FOR of the body, or of a WHILE or REPEAT.
void LoopCompiler::Exit(const Step& step) {
  if (step.jump == e + 1 && step.kind == StepKind::ExitFor)
    Emit({SlotOp::TopExit});
  else if (step.jump > e)
    ok = false;
  else
    JumpTo({step.kind == StepKind::ExitFor ? SlotOp::ExitFor : SlotOp::Jump}, step.jump, false);
}

// for: "FOR" name "=" start "TO" end ["STEP" step] (the step supplied):
// the statement's step and its limits' cells.
void LoopCompiler::For(const Step& step) {
  const Cell* code = step.line->code;
  const Cell* variable =
      code && code->kind == CellKind::Operator && code->op == OP_FOR ? code->operands : nullptr;
  const Cell* start = variable ? variable->next : nullptr;
  VariableRecord* record = variable ? RecordOf(variable) : nullptr;
  if (!record || !start || !start->next || !start->next->next || start->next->next->next ||
      step.jump > e) {
    ok = false;
    return;
  }
  long cells = 1;
  SlotInstruction ins{SlotOp::ForStart};
  ins.x = uint16_t(Value(start, cells));
  ins.y = uint16_t(ok ? Value(start->next, cells) : 0);
  ins.d = uint16_t(ok ? Value(start->next->next, cells) : 0);
  ins.polls = static_cast<int32_t>(cells);
  ins.aux = static_cast<int32_t>(lc.fors.size());
  lc.fors.push_back({const_cast<Cell*>(variable), SlotOf(record)});
  JumpTo(ins, step.jump, false);
}

// The END of a FOR: the loop compiled's, or one of the body's.
void LoopCompiler::EndFor(const Step& step, size_t k) {
  if (k == e) {
    Emit({SlotOp::TopEnd});
    return;
  }
  SlotInstruction ins{SlotOp::ForEnd};
  JumpTo(ins, step.jump, false);
}

void LoopCompiler::StepAt(size_t k) {
  const Step& step = plan.steps[k];
  inOrder[k - f] = asBranch[k - f] = static_cast<int>(lc.code.size());
  atStep = static_cast<int32_t>(k);
  flags = 0;
  temporary = TemporaryBase;
  switch (step.kind) {
  case StepKind::Line:
    return Line(step.line);
  case StepKind::If:
    return Test(step, OP_IF, step.jump, true);
  case StepKind::Else:
    return Else(step, k);
  case StepKind::EndIf:
  case StepKind::Repeat:
    return;
  case StepKind::While:
    return Test(step, OP_WHILE, step.jump, false);
  case StepKind::EndWhile:
    return Turn(step.jump);
  case StepKind::Until:
    return Test(step, OP_UNTIL, step.jump, false);
  case StepKind::Exit:
  case StepKind::ExitFor:
    return Exit(step);
  case StepKind::For:
    return For(step);
  case StepKind::EndFor:
    return EndFor(step, k);
  case StepKind::Return:
    return Emit({SlotOp::Leave});
  default:  // a statement, a line run as an entry: the runner's
    ok = false;
    return;
  }
}

// Compiles the FOR at `f` (its variable `variable`) as the lines and the
// store stand now.
void CompileLoop(LoopCode& lc, const Plan& plan, size_t f, const Cell* variable) {
  ClearCode(lc);
  lc.forStep = &plan.steps[f];
  lc.names = NameChanges;
  lc.lines = LineChanges;
  size_t e = plan.steps[f].jump - 1;
  if (e <= f + 1 || e >= plan.steps.size() || plan.steps[e].kind != StepKind::EndFor ||
      plan.steps[e].jump != f + 1)
    return;
  VariableRecord* record = RecordOf(variable);
  if (!record)
    return;
  LoopCompiler c(lc, plan, f, e);
  lc.variable = c.SlotOf(record);
  c.inOrder.assign(e - f + 2, -1);
  c.asBranch.assign(e - f + 2, -1);
  for (size_t k = f + 1; k <= e && c.ok; ++k)
    c.StepAt(k);
  if (!c.ok) {
    ClearCode(lc);
    return;
  }
  for (auto [ins, step] : c.toInOrder)
    lc.code[ins].target = c.inOrder[step - f];
  for (auto [ins, step] : c.toBranch)
    lc.code[ins].target = c.asBranch[step - f];
  for (const SlotInstruction& ins : lc.code)
    if (ins.target < 0) {
      ClearCode(lc);
      return;
    }
  // A list is changed by the slot code alone: no call that could reach it,
  // no slot of its record (which holds one Real while the loop runs).
  for (int k = 0; k < lc.listCount; ++k)
    for (int j = 0; j < lc.slotCount; ++j)
      if (lc.records[j] == lc.lists[k]) {
        ClearCode(lc);
        return;
      }
  if (lc.listCount && !lc.calls.empty()) {
    ClearCode(lc);
    return;
  }
  lc.takes = true;
}

// ---- the run

// What the slots hold for a variable's record since the run started.
constexpr uint8_t LineWrote = 1;  // a line assigned it last
constexpr uint8_t LoopWrote = 2;  // a FOR gave it its value last
constexpr uint8_t LoopEver = 4;   // a FOR gave it a value at some time

// SlotRun::lastTarget past the slots.
constexpr int LastAppended = -2;
constexpr int LastElement = -3;

// NextFor's poll when it only counts or refreshes the Working line; false
// where it would do more (a key waiting, a shortage to report).
inline bool EndPoll() {
  if (KeyPressed()) [[unlikely]]
    return false;
  if (PollCount + 1 < PollsPerRefresh) [[likely]] {
    ++PollCount;
    return true;
  }
  if (!RoomToEvaluate(EvaluationStackReserve) || NotEnoughMemory(0))
    return false;
  PollCount = 0;
  ShowWorkingRefresh();
  return true;
}

inline Real6 R(double d) { return Real6{d}; }

// A count of whole numbers (from, end and step whole, the values within
// 2^38 and the step below 10^8) is worked out on doubles as it stands:
// from + turns * step is exact, so it is ForValueAt's whole number (a zero
// is from + -from, +0), and a value past the end by at least 1 is past it
// by at least 10^-8 steps, beyond ForInRange's allowance.
inline bool WholeWithin(double x, double span) {
  return std::fabs(x) <= span && static_cast<double>(static_cast<int64_t>(x)) == x;
}
inline bool WholeCount(double from, double end, double step) {
  constexpr double Span = 274877906944.0;  // 2^38
  return WholeWithin(from, Span) && WholeWithin(end, Span) && std::fabs(step) < 1e8 &&
         static_cast<double>(static_cast<int64_t>(step)) == step;
}

// A FOR loop's count in registers, as ForLoop holds it.
// (Left unset by default, so that the counts of the loops a run may start
// cost nothing when it starts.)
struct Count {
  double from, end, step, last;
  long turns;
  bool whole;  // WholeCount

  Count() = default;
  Count(double start, double limit, double by, long turned, double given)
      : from(start), end(limit), step(by), last(given), turns(turned),
        whole(WholeCount(start, limit, by)) {}
  // NextFor's count for the variable's value `v`: a value the body gave it
  // restarts the count from there; true while the next is in range.
  [[gnu::always_inline]] bool Next(double& v) {
    if (v != last) {
      from = v;
      turns = 0;
      whole = WholeCount(from, end, step);
    }
    ++turns;
    v = whole ? from + static_cast<double>(turns) * step : ToDouble(ForValueAt(from, turns, step));
    last = v;
    if (whole) [[likely]]
      return step > 0 ? v <= end : v >= end;
    return ForInRange(v, end, step);
  }
  ForLoop Record(Cell* variable) const {
    return ForLoop{variable, RealValue(Real6{end}), RealValue(Real6{step}), RealValue(Real6{from}),
                   turns,    RealValue(Real6{last})};
  }
};

// A FOR loop of the body in progress.
struct ActiveFor {
  int index;  // its NestedFor
  Count count;
};

// One run of a compiled loop: the registers, what the slots' records are
// owed, the counts of the loops in progress, the polls of calls not yet counted.
struct SlotRun {
  LoopCode& lc;
  const Plan& plan;
  std::vector<ForLoop>& loops;
  PlainRun& plain;
  const SlotLoopRunner& runner;
  size_t top;  // the loop's record in `loops`
  uint32_t number;
  Count count;
  bool topDone = false;
  int activeCount = 0;
  // The last line's target: a slot, the list of an append or of an element
  // written (LastAppended, LastElement), or none (-1).
  int lastTarget = -1;
  VariableRecord* appendedTo = nullptr;
  VariableRecord* elementList = nullptr;  // the last element written: its label
  int elementAt = 0;
  bool called = false;
  long pendingPolls = 0, pendingShown = 0, linesRun = 0;
  uint8_t wrote[MaxSlots] = {};
  ActiveFor active[MaxNested];
  double r[Registers];

  SlotRun(LoopCode& code, const Plan& p, std::vector<ForLoop>& l, PlainRun& run,
          const SlotLoopRunner& by, uint32_t n)
      : lc(code), plan(p), loops(l), plain(run), runner(by), top(l.size() - 1), number(n),
        count(ToDouble(l.back().from.re), ToDouble(l.back().end.re), ToDouble(l.back().step.re),
              l.back().turns, ToDouble(l.back().last.re)) {}

  size_t HandOver(size_t next, bool failed, bool viaBranch);
  // The step the slots could not take (a key waiting makes it no failure).
  size_t Fail(const SlotInstruction& ins) {
    return HandOver(size_t(ins.at), !KeyPressed(), (ins.flags & Branch) != 0);
  }
  // The loop compiled ends: the runner goes on at `next`.
  size_t Finish(size_t next) {
    loops.pop_back();
    topDone = true;
    return HandOver(next, false, false);
  }
  // A loop's turn (Back) with a key waiting.
  static bool KeyAtTurn(const SlotInstruction& ins) { return (ins.flags & Back) && KeyPressed(); }
  void CountPending(const SlotInstruction& ins) {
    if (ins.flags & Calls) [[unlikely]] {
      CountPollsShown(pendingPolls, pendingShown);
      pendingPolls = pendingShown = 0;
    }
  }
  template <PlainClass C>
  [[gnu::always_inline]] bool Arithmetic(const SlotInstruction& ins, double& out) {
    Real6 v;
    if (!PlainForms::RealByRealTakes(C, R(r[ins.y])) ||
        !PlainForms::RealArithmetic(C, R(r[ins.x]), R(r[ins.y]), v))
      return false;
    out = ToDouble(v);
    return true;
  }
  // A line's value assigned: its polls (the calls' first), the slot written.
  [[gnu::always_inline]] void Assign(const SlotInstruction& ins, int slot, double value) {
    CountPending(ins);
    CountPolls(ins.polls);
    r[slot] = value;
    wrote[slot] = LineWrote | (wrote[slot] & LoopEver);
    lastTarget = slot;
    ++linesRun;
  }
  template <PlainClass C> [[gnu::always_inline]] bool Holds(const SlotInstruction& ins) {
    CountPending(ins);
    CountPolls(ins.polls);
    return PlainForms::RealComparison(C, R(r[ins.x]), R(r[ins.y]));
  }
  bool Call(const SlotInstruction& ins);
  bool StartFor(const SlotInstruction& ins);
  // The element of list `ins.code` at the index in register `at`, as x[i]
  // selects it, where the index is whole and the element a plain number.
  [[gnu::always_inline]] Cell* ElementAt(const SlotInstruction& ins, int at, int& i) {
    if (!WholeIndexOf(R(r[at]), i))
      return nullptr;
    Cell* e = ListElementOf(lc.lists[ins.code], i);
    return e && e->kind == CellKind::Constant && IsPlainNumberKind(e->value.kind) ? e : nullptr;
  }
  Value Written(const SlotInstruction& ins) const {
    Value v;
    if (ins.flags & Typed) {
      const PlainNumber& n = lc.typed[ins.x];
      v.kind = n.kind;
      v.re = n.re;
      v.im = n.im;
    } else {
      v.kind = ValueKind::Real;
      v.re = R(r[ins.x]);
    }
    return v;
  }
  bool WriteElement(const SlotInstruction& ins);
  bool Append(const SlotInstruction& ins);
  // The END of the FOR started last in the body: true for another turn.
  [[gnu::always_inline]] bool NextInner() {
    ActiveFor& a = active[activeCount - 1];
    int slot = lc.fors[size_t(a.index)].slot;
    bool more = a.count.Next(r[slot]);
    wrote[slot] = LoopWrote | LoopEver;
    activeCount -= !more;
    return more;
  }
  [[gnu::always_inline]] bool NextTop() {
    bool more = count.Next(r[lc.variable]);
    wrote[lc.variable] = LoopWrote | LoopEver;
    return more;
  }
};

// The records take the slots' numbers as the steps would have left them,
// the loop stack as the runner would have it at step `next` (reached as a
// branch of an IF: the runner's TakeBranch goes on from that ELSE).
size_t SlotRun::HandOver(size_t next, bool failed, bool viaBranch) {
  for (int k = 0; k < lc.slotCount; ++k) {
    if (!wrote[k])
      continue;
    VariableRecord* record = lc.records[k];
    Value& v = record->value->value;
    v.kind = ValueKind::Real;
    v.re = Real6{r[k]};
    v.im = Real6{};
    if ((wrote[k] & LoopEver) || record->shownText)
      DropShownText(record);
  }
  if (!topDone) {
    ForLoop& loop = loops[top];
    loop = count.Record(loop.variable);
    for (int k = 0; k < activeCount; ++k)
      loops.push_back(active[k].count.Record(lc.fors[size_t(active[k].index)].variable));
  }
  if (lastTarget != -1) {
    ResolveParameters = true;
    ResultNotice.clear();
    if (CurrentWindow == WindowId::Calculator) {
      if (elementList)
        NoteAssignedElement(elementList, elementAt);
      if (lastTarget >= 0 || lastTarget == LastAppended) {
        LastAssigned = lastTarget >= 0 ? lc.records[lastTarget] : appendedTo;
        LastAssignedByName = true;
      }
    }
  } else if (called) {
    ResultNotice.clear();  // as after a FUNCTION called by name
  }
  Slots.linesRun += linesRun;
  plain.open = false;
  if (failed && ++lc.failures >= FailuresKept)
    lc.takes = false;  // refused from now on, as the lines and the store stand
  return viaBranch ? runner.takeBranch(plan, next, plain) : next;
}

// x[i] = v as the runner's element line writes it: the element a plain
// number overwritten where it lies (OverwriteListElement's notes), after
// the line's polls; false, with nothing done, where the runner must.
bool SlotRun::WriteElement(const SlotInstruction& ins) {
  int i = 0;
  Cell* element = ElementAt(ins, ins.y, i);
  if (!element)
    return false;
  CountPolls(ins.polls);
  VariableRecord* record = lc.lists[ins.code];
  OverwriteListElement(record, i, element, Written(ins));
  elementList = record;
  elementAt = i;
  lastTarget = LastElement;
  ++linesRun;
  return true;
}

// l = l | y as the runner's append line joins it (AppendPlainValue, its
// polls and notes); false, with nothing done, where the runner must.
bool SlotRun::Append(const SlotInstruction& ins) {
  VariableRecord* record = AppendPlainValue(lc.appends[ins.code], Written(ins), ins.polls);
  if (!record)
    return false;
  appendedTo = record;
  lastTarget = LastAppended;
  ++linesRun;
  return true;
}

// A call by the FUNCTION's compiled form: CompiledValueOf's checks once in
// a run (what they look at stands still while it lasts), then the call on
// the arguments' numbers. Its polls wait for the step's own.
bool SlotRun::Call(const SlotInstruction& ins) {
  SlotCall& call = lc.calls[size_t(ins.aux)];
  if (call.prepared != number) {
    if (!PrepareCompiledCall(call.procedure, call.count, runner.depth + 1, runner.stepsOf,
                             call.compiled))
      return false;
    call.prepared = number;
  }
  Real6* arguments = lc.argumentValues;
  const uint16_t* argument = lc.arguments.data() + call.first;
  for (int k = 0; k < call.count; ++k)
    arguments[k] = Real6{r[argument[k]]};
  PlainNumber value;
  long polls = 0, refreshes = 0;
  if (!CompiledCallValue(call.compiled, arguments, value, polls, refreshes))
    return false;
  r[ins.d] = ToDouble(value.re);
  pendingPolls += polls;
  pendingShown += refreshes;
  called = true;
  return true;
}

// StartFor: the variable set to the start (its polls first), and a turn
// when the start is in range. (A STEP of 0 is the runner's to report.)
bool SlotRun::StartFor(const SlotInstruction& ins) {
  CountPending(ins);
  CountPolls(ins.polls);
  const NestedFor& nested = lc.fors[size_t(ins.aux)];
  double start = r[ins.x], limit = r[ins.y], step = r[ins.d];
  r[nested.slot] = start;
  wrote[nested.slot] = LoopWrote | LoopEver;
  if (!ForInRange(start, limit, step))
    return false;
  active[activeCount++] = ActiveFor{ins.aux, Count(start, limit, step, 0, start)};
  return true;
}

// Runs the loop compiled in `lc` from the first line of its body: the step
// the runner goes on with.
size_t RunCompiled(LoopCode& lc, const Plan& plan, size_t f, std::vector<ForLoop>& loops,
                   PlainRun& plain, const SlotLoopRunner& runner) {
  for (int k = 0; k < lc.slotCount; ++k)
    if (!HoldsOneReal(lc.records[k]))
      return f + 1;
  if (!PlainRunOpen(plain))
    return f + 1;
  if (++Slots.runs == 0)
    Slots.runs = 1;
  SlotRun run(lc, plan, loops, plain, runner, Slots.runs);
  double* r = run.r;
  for (int k = 0; k < lc.slotCount; ++k)
    r[k] = ToDouble(lc.records[k]->value->value.re);
  std::memcpy(r + ConstantBase, lc.constants, sizeof(double) * size_t(lc.constantCount));
  ForgetCallsOfLine(runner.depth);
  const size_t e = plan.steps[f].jump - 1;
  const SlotInstruction* code = lc.code.data();
  for (const SlotInstruction* ins = code;;) {
    switch (ins->op) {
#define SLOT_ARITHMETIC(NAME)                                                                      \
  case SlotOp::NAME:                                                                               \
    if (!run.Arithmetic<PlainClass::NAME>(*ins, r[ins->d]))                                        \
      return run.Fail(*ins);                                                                       \
    ++ins;                                                                                         \
    break;                                                                                         \
  case SlotOp::NAME##Line: {                                                                       \
    double v;                                                                                      \
    if (!run.Arithmetic<PlainClass::NAME>(*ins, v))                                                \
      return run.Fail(*ins);                                                                       \
    run.Assign(*ins, ins->aux, v);                                                                 \
    ++ins;                                                                                         \
    break;                                                                                         \
  }
      SLOT_ARITHMETIC(Add)
      SLOT_ARITHMETIC(Subtract)
      SLOT_ARITHMETIC(Multiply)
      SLOT_ARITHMETIC(Divide)
      SLOT_ARITHMETIC(LeftDivide)
      SLOT_ARITHMETIC(IntDivide)
      SLOT_ARITHMETIC(Modulo)
      SLOT_ARITHMETIC(Power)
#undef SLOT_ARITHMETIC
    case SlotOp::Unary:
      if (!PlainForms::RealUnary(ins->code, r[ins->x], r[ins->d]))
        return run.Fail(*ins);
      ++ins;
      break;
    case SlotOp::Call:
      if (!run.Call(*ins))
        return run.Fail(*ins);
      ++ins;
      break;
    case SlotOp::Assign:
      run.Assign(*ins, ins->d, r[ins->x]);
      ++ins;
      break;
#define SLOT_TEST(NAME)                                                                            \
  case SlotOp::Test##NAME:                                                                         \
    if (run.Holds<PlainClass::NAME>(*ins)) {                                                       \
      ++ins;                                                                                       \
      break;                                                                                       \
    }                                                                                              \
    if (SlotRun::KeyAtTurn(*ins))                                                                  \
      return run.HandOver(size_t(ins->aux), false, false);                                         \
    ins = code + ins->target;                                                                      \
    break;
      SLOT_TEST(Less)
      SLOT_TEST(Greater)
      SLOT_TEST(LessOrEqual)
      SLOT_TEST(GreaterOrEqual)
      SLOT_TEST(Equal)
      SLOT_TEST(NotEqual)
#undef SLOT_TEST
    case SlotOp::Jump:
      if (ins->polls)
        CountPolls(ins->polls);
      if (SlotRun::KeyAtTurn(*ins))
        return run.HandOver(size_t(ins->aux), false, false);
      ins = code + ins->target;
      break;
    case SlotOp::ForStart:
      if (r[ins->d] == 0 || run.activeCount == MaxNested)
        return run.Fail(*ins);
      ins = run.StartFor(*ins) ? ins + 1 : code + ins->target;
      break;
    case SlotOp::ForEnd:
      if (!EndPoll())
        return run.HandOver(size_t(ins->at), false, false);
      ins = run.NextInner() ? code + ins->target : ins + 1;
      break;
    case SlotOp::ExitFor:
      --run.activeCount;
      ins = code + ins->target;
      break;
    case SlotOp::TopEnd:
      if (!EndPoll())
        return run.HandOver(e, false, false);
      if (!run.NextTop())
        return run.Finish(e + 1);
      ins = code;
      break;
    case SlotOp::TopExit:
      return run.Finish(plan.steps[size_t(ins->at)].jump);
    case SlotOp::Leave:
      return run.HandOver(size_t(ins->at), false, false);
    case SlotOp::Element: {
      int i = 0;
      const Cell* e = run.ElementAt(*ins, ins->x, i);
      if (!e || e->value.kind != ValueKind::Real || !IsZeroReal(e->value.im))
        return run.Fail(*ins);
      r[ins->d] = ToDouble(e->value.re);
      ++ins;
      break;
    }
    case SlotOp::TestElement: {
      int i = 0;
      const Cell* e = run.ElementAt(*ins, ins->x, i);
      if (!e || e->value.kind != ValueKind::Boolean)
        return run.Fail(*ins);
      CountPolls(ins->polls);
      if (!IsZeroReal(e->value.re)) {
        ++ins;
        break;
      }
      if (SlotRun::KeyAtTurn(*ins))
        return run.HandOver(size_t(ins->aux), false, false);
      ins = code + ins->target;
      break;
    }
    case SlotOp::ElementLine:
      if (!run.WriteElement(*ins))
        return run.Fail(*ins);
      ++ins;
      break;
    case SlotOp::AppendLine:
      if (!run.Append(*ins))
        return run.Fail(*ins);
      // The runner looks at the plain path's checks again after a step that
      // took heap: where they fail, it takes the next step itself.
      if (!PlainPathOpen())
        return run.HandOver(size_t(ins[1].at), false, false);
      ++ins;
      break;
    }
  }
}

LoopCode& CodeFor(const Step* forStep) {
  for (LoopCode& lc : Slots.loops)
    if (lc.forStep == forStep)
      return lc;
  LoopCode& lc = Slots.loops[Slots.replace];
  Slots.replace = (Slots.replace + 1) % LoopsKept;
  return lc;
}

[[gnu::noinline]] size_t RunLoopOnSlotsNow(const Plan& plan, size_t f, std::vector<ForLoop>& loops,
                                           PlainRun& run, const SlotLoopRunner& runner) {
  const Step* forStep = &plan.steps[f];
  if (!EvaluatingInput || loops.empty() || loops.back().variable != forStep->line->code->operands)
    return f + 1;
  LoopCode& lc = CodeFor(forStep);
  if (lc.forStep != forStep || lc.names != NameChanges || lc.lines != LineChanges)
    CompileLoop(lc, plan, f, loops.back().variable);
  if (!lc.takes)
    return f + 1;
  return RunCompiled(lc, plan, f, loops, run, runner);
}

}  // namespace

bool TakesPlainArguments(const EditLine* procedure, const Cell* arguments) {
  if (!procedure || !procedure->code || procedure->state != StateFunction)
    return false;
  const Cell* formal = procedure->code->operands;
  for (; formal && arguments; formal = formal->next, arguments = arguments->next)
    if (formal->kind != CellKind::Name || formal->name[0] == '%')
      return false;
  return !formal && !arguments;
}

size_t RunLoopOnSlots(const Plan& plan, size_t f, std::vector<ForLoop>& loops, PlainRun& run,
                      const SlotLoopRunner& runner) {
  const Step* forStep = &plan.steps[f];
  for (const LoopCode& lc : Slots.loops)
    if (lc.forStep == forStep && !lc.takes && lc.names == NameChanges && lc.lines == LineChanges)
      return f + 1;
  return RunLoopOnSlotsNow(plan, f, loops, run, runner);
}

void ForgetLoopOnSlots() {
  for (LoopCode& lc : Slots.loops) {
    ClearCode(lc);
    lc.forStep = nullptr;
  }
}

long LinesRunOnSlots() { return Slots.linesRun; }
