#include "interp/SlotLoop.h"

#include <cmath>
#include <cstring>

#include "interp/Calls.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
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
};

// Flags of an instruction.
constexpr uint8_t Back = 1;    // Jump, Test: a loop's turn (a key waiting hands over at `aux`)
constexpr uint8_t Branch = 2;  // its step is an ELSE IF taken as a branch of its IF
constexpr uint8_t Calls = 4;   // Assign, Test, ForStart: its step made calls, their polls first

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

// Whether a call of `procedure` takes its arguments' values (the runner's
// rule: a FUNCTION, as many arguments as parameters, none a %-parameter).
bool TakesValues(const EditLine* procedure, const Cell* arguments) {
  if (!procedure || !procedure->code || procedure->state != StateFunction)
    return false;
  const Cell* formal = procedure->code->operands;
  for (; formal && arguments; formal = formal->next, arguments = arguments->next)
    if (formal->kind != CellKind::Name || formal->name[0] == '%')
      return false;
  return !formal && !arguments;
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
  int Call(const Cell* c, long& cells);
  bool Condition(const Cell* code, int op, long& cells, SlotInstruction& test);
  void StepAt(size_t k);
};

// The register that holds the value of `c` once its instructions have run;
// its cells (the walk's steps) added to `cells`.
int LoopCompiler::Value(const Cell* c, long& cells) {
  ++cells;
  switch (c->kind) {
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

// A call of a FUNCTION of the window that the plain path would make now,
// by its compiled form.
int LoopCompiler::Call(const Cell* c, long& cells) {
  if (!TakesValues(CalledFunction(c), c->args))
    return ok = false, 0;
  int first = static_cast<int>(lc.arguments.size()), count = 0;
  for (const Cell* a = c->args; a && ok; a = a->next, ++count) {
    if (count == MaxArguments)
      return ok = false, 0;
    int r = Value(a, cells);
    lc.arguments.push_back(uint16_t(r));
  }
  if (!ok)
    return 0;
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
  PlainClass cls = c && c->kind == CellKind::Operator && !c->notPlain && !c->next
                       ? PlainClassOf(c->op)
                       : PlainClass::None;
  const Cell* x = c ? c->operands : nullptr;
  if (cls < PlainClass::Less || !x || !x->next || x->next->next)
    return ok = false;
  ++cells;
  int rx = Value(x, cells);
  int ry = ok ? Value(x->next, cells) : 0;
  test = SlotInstruction{
      static_cast<SlotOp>(int(SlotOp::TestLess) + int(cls) - int(PlainClass::Less)), cls};
  test.x = uint16_t(rx);
  test.y = uint16_t(ry);
  return ok;
}

void LoopCompiler::StepAt(size_t k) {
  const Step& step = plan.steps[k];
  const EditLine* line = step.line;
  const Cell* code = line->code;
  inOrder[k - f] = asBranch[k - f] = static_cast<int>(lc.code.size());
  atStep = static_cast<int32_t>(k);
  flags = 0;
  temporary = TemporaryBase;
  long cells = 0;
  SlotInstruction test{SlotOp::TestLess};
  switch (step.kind) {
  case StepKind::Line: {
    const Cell* target = line->targets;
    VariableRecord* record = nullptr;
    if (line->state != StatePlain || !target || target->kind != CellKind::Name || !code ||
        code->next || !(record = RecordOf(target))) {
      ok = false;
      return;
    }
    int x = Value(code, cells);
    int slot = SlotOf(record);
    SlotInstruction* last = lc.code.empty() ? nullptr : &lc.code.back();
    if (last && last->at == atStep && last->op <= SlotOp::Power && last->d == x &&
        !(flags & Calls)) {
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
    return;
  }
  case StepKind::If:
    if (Condition(code, OP_IF, cells, test)) {
      test.polls = static_cast<int32_t>(cells + 1);  // and the statement's own step
      JumpTo(test, step.jump, true);
    }
    return;
  case StepKind::Else: {
    JumpTo({SlotOp::Jump}, step.chainEnd + 1, false);
    asBranch[k - f] = static_cast<int>(lc.code.size());
    flags = Branch;
    const Cell* condition =
        code && code->kind == CellKind::Operator && code->op == OP_ELSE ? code->operands : nullptr;
    if (step.plainElse || !condition) {
      SlotInstruction ins{SlotOp::Jump};
      ins.polls = step.plainElse ? 1 : 0;  // the constant TRUE, as the plain path takes it
      JumpTo(ins, k + 1, false);
    } else if (Condition(code, OP_ELSE, cells, test)) {
      test.polls = static_cast<int32_t>(cells);
      JumpTo(test, step.jump, true);
    }
    return;
  }
  case StepKind::EndIf:
  case StepKind::Repeat:
    return;
  case StepKind::While:
    if (Condition(code, OP_WHILE, cells, test)) {
      test.polls = static_cast<int32_t>(cells + 1);
      JumpTo(test, step.jump, false);
    }
    return;
  case StepKind::EndWhile: {
    SlotInstruction ins{SlotOp::Jump};
    ins.flags = Back;
    ins.aux = static_cast<int32_t>(step.jump);
    JumpTo(ins, step.jump, false);
    return;
  }
  case StepKind::Until:
    if (Condition(code, OP_UNTIL, cells, test)) {
      test.polls = static_cast<int32_t>(cells + 1);
      test.flags = Back;
      test.aux = static_cast<int32_t>(step.jump);
      JumpTo(test, step.jump, false);
    }
    return;
  case StepKind::Exit:
    if (step.jump > e)
      ok = false;
    else
      JumpTo({SlotOp::Jump}, step.jump, false);
    return;
  case StepKind::ExitFor:
    if (step.jump == e + 1)
      Emit({SlotOp::TopExit});
    else if (step.jump <= e)
      JumpTo({SlotOp::ExitFor}, step.jump, false);
    else
      ok = false;
    return;
  case StepKind::For: {
    // FOR v = start TO end STEP s: the statement's step and its limits' cells.
    const Cell* variable =
        code && code->kind == CellKind::Operator && code->op == OP_FOR ? code->operands : nullptr;
    const Cell* start = variable ? variable->next : nullptr;
    VariableRecord* record = variable ? RecordOf(variable) : nullptr;
    if (!record || !start || !start->next || !start->next->next || start->next->next->next ||
        step.jump > e) {
      ok = false;
      return;
    }
    cells = 1;
    int x = Value(start, cells);
    int y = ok ? Value(start->next, cells) : 0;
    int s = ok ? Value(start->next->next, cells) : 0;
    SlotInstruction ins{SlotOp::ForStart};
    ins.x = uint16_t(x);
    ins.y = uint16_t(y);
    ins.d = uint16_t(s);
    ins.polls = static_cast<int32_t>(cells);
    ins.aux = static_cast<int32_t>(lc.fors.size());
    lc.fors.push_back({const_cast<Cell*>(variable), SlotOf(record)});
    JumpTo(ins, step.jump, false);
    return;
  }
  case StepKind::EndFor:
    if (k == e) {
      Emit({SlotOp::TopEnd});
    } else {
      SlotInstruction ins{SlotOp::ForEnd};
      ins.aux = static_cast<int32_t>(step.jump);  // the first step of its body
      JumpTo(ins, step.jump, false);
    }
    return;
  case StepKind::Return:
    Emit({SlotOp::Leave});
    return;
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
  lc.takes = true;
}

// ---- the run

// A FOR loop of the body in progress: as ForLoop, in registers.
struct ActiveFor {
  int index;  // its NestedFor
  double from, end, step, last;
  long turns;
  bool whole;  // WholeCount
};

// What the slots hold for a variable's record since the run started.
constexpr uint8_t LineWrote = 1;  // a line assigned it last
constexpr uint8_t LoopWrote = 2;  // a FOR gave it its value last
constexpr uint8_t LoopEver = 4;   // a FOR gave it a value at some time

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
inline bool WholeCount(double from, double end, double step) {
  constexpr double Span = 274877906944.0;  // 2^38
  return from == std::trunc(from) && end == std::trunc(end) && step == std::trunc(step) &&
         std::fabs(from) <= Span && std::fabs(end) <= Span && std::fabs(step) < 1e8;
}
inline double CountValue(double from, long turns, double step, bool whole) {
  if (whole) [[likely]]
    return from + static_cast<double>(turns) * step;
  return ToDouble(ForValueAt(from, turns, step));
}
inline bool CountInRange(double v, double end, double step, bool whole) {
  if (whole) [[likely]]
    return step > 0 ? v <= end : v >= end;
  return ForInRange(v, end, step);
}

size_t RunCompiled(LoopCode& lc, const Plan& plan, size_t f, std::vector<ForLoop>& loops,
                   PlainRun& run, const SlotLoopRunner& runner) {
  double r[Registers];
  for (int k = 0; k < lc.slotCount; ++k) {
    if (!HoldsOneReal(lc.records[k]))
      return f + 1;
    r[k] = ToDouble(lc.records[k]->value->value.re);
  }
  if (!PlainRunOpen(run))
    return f + 1;
  std::memcpy(r + ConstantBase, lc.constants, sizeof(double) * size_t(lc.constantCount));
  if (++Slots.runs == 0)
    Slots.runs = 1;
  const uint32_t runNumber = Slots.runs;
  ForgetCallsOfLine(runner.depth);
  const size_t top = loops.size() - 1;
  const size_t e = plan.steps[f].jump - 1;
  // The loop's count in registers.
  double from = ToDouble(loops[top].from.re), last = ToDouble(loops[top].last.re);
  const double end = ToDouble(loops[top].end.re), by = ToDouble(loops[top].step.re);
  long turns = loops[top].turns;
  bool whole = WholeCount(from, end, by);
  bool topDone = false;
  uint8_t wrote[MaxSlots] = {};
  ActiveFor active[MaxNested];
  int activeCount = 0;
  int lastTarget = -1;
  bool called = false;
  long pendingPolls = 0, pendingShown = 0, linesRun = 0;
  const SlotInstruction* code = lc.code.data();
  const int variable = lc.variable;

  // The records take the slots' numbers as the steps would have left them,
  // the loop stack as the runner would have it at step `next`.
  auto handOver = [&](size_t next, bool failed, bool viaBranch) -> size_t {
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
      loop.from = RealValue(Real6{from});
      loop.turns = turns;
      loop.last = RealValue(Real6{last});
      for (int k = 0; k < activeCount; ++k) {
        const ActiveFor& a = active[k];
        loops.push_back(ForLoop{lc.fors[size_t(a.index)].variable, RealValue(Real6{a.end}),
                                RealValue(Real6{a.step}), RealValue(Real6{a.from}), a.turns,
                                RealValue(Real6{a.last})});
      }
    }
    if (lastTarget >= 0) {
      ResolveParameters = true;
      ResultNotice.clear();
      if (CurrentWindow == WindowId::Calculator) {
        LastAssigned = lc.records[lastTarget];
        LastAssignedByName = true;
      }
    } else if (called) {
      ResultNotice.clear();  // as after a FUNCTION called by name
    }
    Slots.linesRun += linesRun;
    run.open = false;
    if (failed && ++lc.failures >= FailuresKept)
      lc.takes = false;  // refused from now on, as the lines and the store stand
    return viaBranch ? runner.takeBranch(plan, next, run) : next;
  };
  auto fail = [&](const SlotInstruction& ins) {
    return handOver(size_t(ins.at), !KeyPressed(), (ins.flags & Branch) != 0);
  };
  auto countPending = [&](const SlotInstruction& ins) {
    if (ins.flags & Calls) [[unlikely]] {
      CountPollsShown(pendingPolls, pendingShown);
      pendingPolls = pendingShown = 0;
    }
  };
  // A line's value assigned: its polls (the calls' first), the slot written.
  auto assign = [&](const SlotInstruction& ins, int slot, double value, long polls) {
    countPending(ins);
    CountPolls(polls);
    r[slot] = value;
    wrote[slot] = LineWrote | (wrote[slot] & LoopEver);
    lastTarget = slot;
    ++linesRun;
  };

  for (const SlotInstruction* ins = code;;) {
    Real6 out;
    switch (ins->op) {
#define SLOT_ARITHMETIC(NAME)                                                                      \
  case SlotOp::NAME:                                                                               \
    if (!PlainForms::RealByRealTakes(PlainClass::NAME, R(r[ins->y])) ||                            \
        !PlainForms::RealArithmetic(PlainClass::NAME, R(r[ins->x]), R(r[ins->y]), out))            \
      return fail(*ins);                                                                           \
    r[ins->d] = ToDouble(out);                                                                     \
    ++ins;                                                                                         \
    break;                                                                                         \
  case SlotOp::NAME##Line:                                                                         \
    if (!PlainForms::RealByRealTakes(PlainClass::NAME, R(r[ins->y])) ||                            \
        !PlainForms::RealArithmetic(PlainClass::NAME, R(r[ins->x]), R(r[ins->y]), out))            \
      return fail(*ins);                                                                           \
    assign(*ins, ins->aux, ToDouble(out), ins->polls);                                             \
    ++ins;                                                                                         \
    break;
      SLOT_ARITHMETIC(Add)
      SLOT_ARITHMETIC(Subtract)
      SLOT_ARITHMETIC(Multiply)
      SLOT_ARITHMETIC(Divide)
      SLOT_ARITHMETIC(LeftDivide)
      SLOT_ARITHMETIC(IntDivide)
      SLOT_ARITHMETIC(Modulo)
      SLOT_ARITHMETIC(Power)
#undef SLOT_ARITHMETIC
    case SlotOp::Unary: {
      double v;
      if (!PlainForms::RealUnary(ins->code, r[ins->x], v))
        return fail(*ins);
      r[ins->d] = v;
      ++ins;
      break;
    }
    case SlotOp::Call: {
      // CompiledValueOf's checks once in a run (what they look at stands
      // still while it lasts), then each call on the arguments' numbers.
      SlotCall& call = lc.calls[size_t(ins->aux)];
      if (call.prepared != runNumber) {
        if (!PrepareCompiledCall(call.procedure, call.count, runner.depth + 1, runner.stepsOf,
                                 call.compiled))
          return fail(*ins);
        call.prepared = runNumber;
      }
      Real6* arguments = lc.argumentValues;
      const uint16_t* argument = lc.arguments.data() + call.first;
      for (int k = 0; k < call.count; ++k)
        arguments[k] = Real6{r[argument[k]]};
      PlainNumber value;
      long polls = 0, refreshes = 0;
      if (!CompiledCallValue(call.compiled, arguments, value, polls, refreshes))
        return fail(*ins);
      r[ins->d] = ToDouble(value.re);
      pendingPolls += polls;
      pendingShown += refreshes;
      called = true;
      ++ins;
      break;
    }
    case SlotOp::Assign:
      assign(*ins, ins->d, r[ins->x], ins->polls);
      ++ins;
      break;
#define SLOT_TEST(NAME)                                                                            \
  case SlotOp::Test##NAME:                                                                         \
    countPending(*ins);                                                                            \
    CountPolls(ins->polls);                                                                        \
    if (PlainForms::RealComparison(PlainClass::NAME, R(r[ins->x]), R(r[ins->y]))) {                \
      ++ins;                                                                                       \
      break;                                                                                       \
    }                                                                                              \
    if ((ins->flags & Back) && KeyPressed())                                                       \
      return handOver(size_t(ins->aux), false, false);                                             \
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
      if ((ins->flags & Back) && KeyPressed())
        return handOver(size_t(ins->aux), false, false);
      ins = code + ins->target;
      break;
    case SlotOp::ForStart: {
      // StartFor: the limits (a STEP of 0 is the runner's to report), the
      // variable set to the start, and a turn when the start is in range.
      double step = r[ins->d];
      if (step == 0 || activeCount == MaxNested)
        return fail(*ins);
      countPending(*ins);
      CountPolls(ins->polls);
      const NestedFor& nested = lc.fors[size_t(ins->aux)];
      double start = r[ins->x], limit = r[ins->y];
      r[nested.slot] = start;
      wrote[nested.slot] = LoopWrote | LoopEver;
      if (!ForInRange(start, limit, step)) {
        ins = code + ins->target;
        break;
      }
      active[activeCount++] =
          ActiveFor{ins->aux, start, limit, step, start, 0, WholeCount(start, limit, step)};
      ++ins;
      break;
    }
    case SlotOp::ForEnd: {
      if (!EndPoll())
        return handOver(size_t(ins->at), false, false);
      ActiveFor& a = active[activeCount - 1];
      int slot = lc.fors[size_t(a.index)].slot;
      if (r[slot] != a.last) {
        a.from = r[slot];  // the body set the variable: count on from there
        a.turns = 0;
        a.whole = WholeCount(a.from, a.end, a.step);
      }
      ++a.turns;
      double next = CountValue(a.from, a.turns, a.step, a.whole);
      r[slot] = next;
      wrote[slot] = LoopWrote | LoopEver;
      a.last = next;
      if (CountInRange(next, a.end, a.step, a.whole)) {
        ins = code + ins->target;
      } else {
        --activeCount;
        ++ins;
      }
      break;
    }
    case SlotOp::ExitFor:
      --activeCount;
      ins = code + ins->target;
      break;
    case SlotOp::TopEnd: {
      if (!EndPoll())
        return handOver(e, false, false);
      if (r[variable] != last) {
        from = r[variable];
        turns = 0;
        whole = WholeCount(from, end, by);
      }
      ++turns;
      double next = CountValue(from, turns, by, whole);
      r[variable] = next;
      wrote[variable] = LoopWrote | LoopEver;
      last = next;
      if (!CountInRange(next, end, by, whole)) {
        loops.pop_back();
        topDone = true;
        return handOver(e + 1, false, false);
      }
      ins = code;
      break;
    }
    case SlotOp::TopExit:
      loops.pop_back();
      topDone = true;
      return handOver(plan.steps[size_t(ins->at)].jump, false, false);
    case SlotOp::Leave:
      return handOver(size_t(ins->at), false, false);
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
