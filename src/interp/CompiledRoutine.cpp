#include "interp/CompiledRoutine.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "interp/PlainEngine.h"
#include "interp/PlainForm.h"
#include "interp/RunState.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "platform/Sanitizer.h"
#include "value/OperatorTable.h"

namespace {

using PlainForms::RealArithmetic;
using PlainForms::RealByRealTakes;
using PlainForms::RealComparison;

enum class Op : uint8_t {
  Constant,  // push `constant`
  Slot,      // push the frame's slot `a`
  Arith,     // x y -> x cls y (a Real-by-Real class from Add to Power)
  Test,      // x y -> nothing: the line's polls; on to `target` when x cls y is false
  Jump,      // the line's polls (if any); on to `target`
  Call,      // the arguments on top become the frame of routine `a`
  Return,    // the line's polls; the top is the call's value
  Fail,      // what only the general runner does (a FUNCTION ended without RETURN)
  // The commonest pairs as one instruction: a parameter and a constant.
  ArithSlotConstant,  // push slot `a` cls `constant`
  TestSlotConstant,   // Test of slot `a` cls `constant`
};

struct Instruction {
  Op op;
  PlainClass cls = PlainClass::None;
  uint16_t a = 0;
  int32_t target = 0;
  int32_t steps = 0;  // the polls the general runner counts for the line here
  Real6 constant{};
};

enum class Status : uint8_t { Compiling, Ready, Refused };

struct Routine {
  EditLine* procedure;
  Status status = Status::Compiling;
  int parameters = 0;
  int start = -1;  // its first instruction in the shared array; -1 until Ready
  int height = 0;  // the most values its lines hold on the stack at once
};

// A call the compiled forms make, by name: it must still find its routine
// when a run starts (a variable of that name made since would take it).
struct NamedCall {
  const Cell* call;
  EditLine* procedure;
};

struct CallFrame {
  int returnTo;
  int base;
};

constexpr size_t StackKept = 1 << 16;

// The C++ stack a level of the general runner's recursion takes, with a
// margin: about 1.5 KB in an optimised build, several times that with
// the address sanitizer's redzones.
#if defined(QK_ADDRESS_SANITIZER)
constexpr long GeneralLevelBytes = 64 * 1024;
#else
constexpr long GeneralLevelBytes = 4 * 1024;
#endif

// The state of the compiled forms: one record, changed by this file alone.
struct CompiledState {
  std::vector<Routine> routines;
  std::unordered_map<const EditLine*, int> indexOf;
  std::vector<Instruction> code;
  std::vector<NamedCall> calls;
  std::vector<Real6> stack;
  std::vector<CallFrame> frames;
  long runs = 0;         // runs that gave their value
  bool lacking = false;  // a routine met has no plan yet: compiled again later
  // A run that went deeper than it takes was entered at this routine depth:
  // the general runner's calls below it are not tried again (0: none).
  int generalBelow = 0;
  uint32_t lines = 0;  // LineChanges when the forms were made
};

CompiledState Compiled;

// ---- the compiler

struct Compiler {
  RoutineStepsSource stepsOf = nullptr;
  const Cell* formals = nullptr;
  std::vector<Instruction> out;
  int height = 0;  // values on the stack at this point of the line
  int most = 0;
  bool ok = true;

  void Push() {
    if (++height > most)
      most = height;
  }
  void Emit(const Instruction& ins) {
    size_t n = out.size();
    if ((ins.op == Op::Arith || ins.op == Op::Test) && n >= 2 && out[n - 2].op == Op::Slot &&
        out[n - 1].op == Op::Constant) {
      Instruction fused = ins;
      fused.op = ins.op == Op::Arith ? Op::ArithSlotConstant : Op::TestSlotConstant;
      fused.a = out[n - 2].a;
      fused.constant = out[n - 1].constant;
      out.resize(n - 2);
      out.push_back(fused);
      return;
    }
    out.push_back(ins);
  }
  // A formula's instructions; its cells (the general walk's steps) added to `steps`.
  void Formula(const Cell* c, long& steps);
  void Condition(const Cell* c, long& steps, PlainClass& cls);
};

int CompileRoutine(EditLine* procedure, RoutineStepsSource stepsOf);

// The slot of a parameter: the last of the name, as the newest record of
// it is the one found; -1 when the name is none of them.
int ParameterSlotOf(const Cell* formals, const Cell* name) {
  int slot = -1, k = 0;
  for (const Cell* f = formals; f; f = f->next, ++k)
    if (std::string_view(f->name) == name->name)
      slot = k;
  return slot;
}

// The FUNCTION a call names, as the general walk finds it now: no record
// of the name, no built-in word, a FUNCTION of the window whose parameters
// all take values and are as many as the arguments.
EditLine* CalledFunction(const Cell* call) {
  GlobalMeaning meaning = ClassifyGlobalName(call->name);
  EditLine* procedure = meaning.procedure;
  if (meaning.record || meaning.op || !procedure || procedure->state != StateFunction ||
      !procedure->code)
    return nullptr;
  const Cell* formal = procedure->code->operands;
  const Cell* argument = call->args;
  for (; formal && argument; formal = formal->next, argument = argument->next)
    if (formal->kind != CellKind::Name || formal->name[0] == '%')
      return nullptr;
  return !formal && !argument ? procedure : nullptr;
}

void Compiler::Formula(const Cell* c, long& steps) {
  ++steps;
  switch (c->kind) {
  case CellKind::Constant:
    if (c->value.kind != ValueKind::Real || !IsZeroReal(c->value.im)) {
      ok = false;
      return;
    }
    Emit({Op::Constant, PlainClass::None, 0, 0, 0, c->value.re});
    Push();
    return;
  case CellKind::Name: {
    if (!c->args) {
      int slot = ParameterSlotOf(formals, c);
      if (slot < 0) {
        ok = false;  // a variable of the calculator: not pure
        return;
      }
      Emit({Op::Slot, PlainClass::None, uint16_t(slot)});
      Push();
      return;
    }
    // A parameter of the name is a variable inside the routine: x(2) is then
    // its value times the argument, not a call.
    EditLine* callee = ParameterSlotOf(formals, c) < 0 ? CalledFunction(c) : nullptr;
    int index = callee ? CompileRoutine(callee, stepsOf) : -1;
    if (index < 0) {
      ok = false;
      return;
    }
    int n = 0;
    for (const Cell* a = c->args; a && ok; a = a->next, ++n)
      Formula(a, steps);
    Compiled.calls.push_back({c, callee});
    Emit({Op::Call, PlainClass::None, uint16_t(index)});
    height -= n;
    Push();
    return;
  }
  case CellKind::Operator: {
    PlainClass cls = c->notPlain ? PlainClass::None : PlainClassOf(c->op);
    const Cell* x = c->operands;
    if (cls < PlainClass::Add || cls > PlainClass::Power || !x || !x->next || x->next->next) {
      ok = false;
      return;
    }
    Formula(x, steps);
    if (ok)
      Formula(x->next, steps);
    Emit({Op::Arith, cls});
    --height;
    return;
  }
  default:
    ok = false;
    return;
  }
}

// A comparison of two formulas, as a condition.
void Compiler::Condition(const Cell* c, long& steps, PlainClass& cls) {
  cls = c && c->kind == CellKind::Operator && !c->notPlain ? PlainClassOf(c->op) : PlainClass::None;
  const Cell* x = c ? c->operands : nullptr;
  if (cls < PlainClass::Less || !x || !x->next || x->next->next || c->next) {
    ok = false;
    return;
  }
  ++steps;
  Formula(x, steps);
  if (ok)
    Formula(x->next, steps);
  height -= 2;
}

bool IsStatement(const Cell* code, int op) {
  return code && code->kind == CellKind::Operator && code->op == op;
}

// The routine's index, compiled if need be; -1 when it has no compiled form.
int CompileRoutine(EditLine* procedure, RoutineStepsSource stepsOf) {
  auto found = Compiled.indexOf.find(procedure);
  if (found != Compiled.indexOf.end())
    return Compiled.routines[found->second].status == Status::Refused ? -1 : found->second;
  int index = static_cast<int>(Compiled.routines.size());
  Compiled.indexOf.emplace(procedure, index);
  Compiled.routines.push_back({procedure});
  std::vector<RoutineStep> steps;
  Compiler c;
  c.stepsOf = stepsOf;
  c.formals = procedure->code ? procedure->code->operands : nullptr;
  c.ok = procedure->code != nullptr;
  if (c.ok && !stepsOf(procedure, steps)) {
    Compiled.lacking = true;  // not run yet in this call: no plan to read
    c.ok = false;
  }
  c.ok = c.ok && !steps.empty();
  int parameters = 0;
  for (const Cell* f = c.formals; f; f = f->next)
    ++parameters;
  // Each step has two entries: in order (`at`), and as the branch an IF
  // that was false goes to (`branch`: an ELSE's condition).
  std::vector<int> at(steps.size() + 1), branch(steps.size() + 1);
  std::vector<std::pair<size_t, size_t>> patches;  // instruction, step (its branch entry)
  std::vector<std::pair<size_t, size_t>> inOrder;  // instruction, step (its entry in order)
  for (size_t k = 0; k < steps.size() && c.ok; ++k) {
    const RoutineStep& s = steps[k];
    at[k] = branch[k] = static_cast<int>(c.out.size());
    long polls = 0;
    PlainClass cls;
    switch (s.kind) {
    case RoutineStepKind::If:
      if (!IsStatement(s.code, OP_IF)) {
        c.ok = false;
        break;
      }
      c.Condition(s.code->operands, polls, cls);
      c.Emit({Op::Test, cls, 0, 0, int32_t(polls + 1)});  // and the statement's own step
      patches.push_back({c.out.size() - 1, s.jump});
      break;
    case RoutineStepKind::Else:
      inOrder.push_back({c.out.size(), s.chainEnd + 1});
      c.Emit({Op::Jump});
      branch[k] = static_cast<int>(c.out.size());
      if (s.plainElse) {  // its condition is the constant TRUE: one step
        inOrder.push_back({c.out.size(), k + 1});
        c.Emit({Op::Jump, PlainClass::None, 0, 0, 1});
      } else if (IsStatement(s.code, OP_ELSE)) {
        c.Condition(s.code->operands, polls, cls);
        c.Emit({Op::Test, cls, 0, 0, int32_t(polls)});
        patches.push_back({c.out.size() - 1, s.jump});
      } else {
        c.ok = false;
      }
      break;
    case RoutineStepKind::EndIf:
      break;
    case RoutineStepKind::Return:
      if (!IsStatement(s.code, OP_RETURN) || !s.code->operands || s.code->operands->next) {
        c.ok = false;
        break;
      }
      c.Formula(s.code->operands, polls);
      c.Emit({Op::Return, PlainClass::None, 0, 0, int32_t(polls + 1)});
      c.height = 0;
      break;
    case RoutineStepKind::EndRoutine:
      c.Emit({Op::Fail});
      break;
    case RoutineStepKind::Other:
      c.ok = false;
      break;
    }
  }
  Routine& r = Compiled.routines[index];
  if (!c.ok) {
    r.status = Status::Refused;
    return -1;
  }
  at[steps.size()] = branch[steps.size()] = static_cast<int>(c.out.size());
  c.Emit({Op::Fail});
  int start = static_cast<int>(Compiled.code.size());
  for (auto [ins, step] : patches)
    c.out[ins].target = start + branch[step];
  for (auto [ins, step] : inOrder)
    c.out[ins].target = start + at[step];
  Compiled.code.insert(Compiled.code.end(), c.out.begin(), c.out.end());
  r.status = Status::Ready;
  r.parameters = parameters;
  r.start = start;
  r.height = c.most;
  return index;
}

// ---- the run

// Every call still finds the routine it was compiled for.
bool CallsStillHold() {
  for (const NamedCall& named : Compiled.calls)
    if (CalledFunction(named.call) != named.procedure)
      return false;
  return true;
}

// Runs routine `entry` on the arguments in the stack's first slots: true
// with its value and its lines' polls; false when it met what it does not
// take (nothing it did can be seen).
bool Run(int entry, int framesAllowed, Real6& value, long& polls, long& refreshes, bool& tooDeep) {
  const Instruction* code = Compiled.code.data();
  Real6* stack = Compiled.stack.data();
  CallFrame* frames = Compiled.frames.data();
  const Routine* routines = Compiled.routines.data();
  int depth = 0, base = 0;
  int sp = routines[entry].parameters;
  int pc = routines[entry].start;
  long counted = 0;
  // The Working line blinks while the run lasts, at the pace its polls set.
  long shown = 0;
  long refreshAt = PollsPerRefresh - PollCount;
  for (;;) {
    const Instruction& ins = code[pc];
    switch (ins.op) {
    case Op::Constant:
      stack[sp++] = ins.constant;
      ++pc;
      break;
    case Op::Slot:
      stack[sp++] = stack[base + ins.a];
      ++pc;
      break;
    case Op::Arith: {
      Real6 y = stack[--sp];
      Real6 x = stack[sp - 1];
      Real6 out;
      if (!RealByRealTakes(ins.cls, y) || !RealArithmetic(ins.cls, x, y, out))
        return false;
      stack[sp - 1] = out;
      ++pc;
      break;
    }
    case Op::ArithSlotConstant: {
      Real6 out;
      if (!RealByRealTakes(ins.cls, ins.constant) ||
          !RealArithmetic(ins.cls, stack[base + ins.a], ins.constant, out))
        return false;
      stack[sp++] = out;
      ++pc;
      break;
    }
    case Op::TestSlotConstant:
      counted += ins.steps;
      pc = RealComparison(ins.cls, stack[base + ins.a], ins.constant) ? pc + 1 : ins.target;
      break;
    case Op::Test: {
      Real6 y = stack[--sp];
      Real6 x = stack[--sp];
      counted += ins.steps;
      pc = RealComparison(ins.cls, x, y) ? pc + 1 : ins.target;
      break;
    }
    case Op::Jump:
      counted += ins.steps;
      pc = ins.target;
      break;
    case Op::Call: {
      const Routine& callee = routines[ins.a];
      if (callee.start < 0 || KeyPressed())
        return false;
      if (depth == framesAllowed || size_t(sp + callee.height) >= StackKept) {
        tooDeep = true;
        return false;
      }
      while (counted >= refreshAt) {
        ShowWorkingRefresh();
        ++shown;
        refreshAt += PollsPerRefresh;
      }
      frames[depth++] = {pc + 1, base};
      base = sp - callee.parameters;
      pc = callee.start;
      break;
    }
    case Op::Return: {
      counted += ins.steps;
      Real6 v = stack[sp - 1];
      if (depth == 0) {
        value = v;
        polls = counted;
        refreshes = shown;
        return true;
      }
      sp = base;
      stack[sp++] = v;
      const CallFrame& f = frames[--depth];
      pc = f.returnTo;
      base = f.base;
      break;
    }
    case Op::Fail:
      return false;
    }
  }
}

}  // namespace

namespace {

// CompiledValueOf's checks before the run: the routine's index, or -1.
[[gnu::always_inline]] inline int PreparedEntry(EditLine* procedure, int arguments, int depth,
                                                RoutineStepsSource stepsOf) {
  if (Compiled.generalBelow) {
    if (depth > Compiled.generalBelow)
      return -1;
    Compiled.generalBelow = 0;
  }
  if (!ErrorText.empty() || !PlainPathOpen() || Engine.callsHeld)
    return -1;
  if (Compiled.lines != LineChanges) {  // a line compiled anew: its cells are others
    ForgetCompiledRoutines();
    Compiled.lines = LineChanges;
  }
  size_t routines = Compiled.routines.size(), code = Compiled.code.size(),
         calls = Compiled.calls.size();
  int entry = CompileRoutine(procedure, stepsOf);
  if (Compiled.lacking) {
    // What was compiled now is forgotten, to be compiled again once the
    // routines it calls have run.
    Compiled.lacking = false;
    for (size_t k = routines; k < Compiled.routines.size(); ++k)
      Compiled.indexOf.erase(Compiled.routines[k].procedure);
    Compiled.routines.resize(routines, Routine{nullptr});
    Compiled.code.resize(code);
    Compiled.calls.resize(calls);
    return -1;
  }
  if (entry < 0 || !ErrorText.empty())
    return -1;
  if (Compiled.stack.empty()) {
    Compiled.stack.resize(StackKept);
    Compiled.frames.resize(CompiledFramesKept);
  }
  const Routine& r = Compiled.routines[entry];
  if (arguments != r.parameters || r.parameters + r.height >= int(StackKept) || !CallsStillHold())
    return -1;
  return entry;
}

// The routine `entry` run on the arguments in the stack's first slots.
[[gnu::always_inline]] inline bool RunPrepared(int entry, int depth, PlainNumber& value,
                                               long& polls, long& refreshes) {
  // No deeper than the general runner could go from here, with room to
  // spare: it gives up on a recursion deeper than its stack allows.
  long levels = (StackLeft() - EvaluationStackReserve) / GeneralLevelBytes;
  int framesAllowed = static_cast<int>(std::min<long>(levels, CompiledFramesKept - 1));
  Real6 v;
  bool tooDeep = false;
  if (framesAllowed <= 0 || !Run(entry, framesAllowed, v, polls, refreshes, tooDeep)) {
    if (tooDeep || framesAllowed <= 0)
      Compiled.generalBelow = depth;
    return false;
  }
  ++Compiled.runs;
  value = PlainNumber{ValueKind::Real, v, Real6{}};
  return true;
}

}  // namespace

bool CompiledValueOf(EditLine* procedure, const Cell* values, int depth, RoutineStepsSource stepsOf,
                     PlainNumber& value, long& polls, long& refreshes) {
  int count = 0;
  for (const Cell* v = values; v; v = v->next)
    ++count;
  int entry = PreparedEntry(procedure, count, depth, stepsOf);
  if (entry < 0)
    return false;
  int k = 0;
  for (const Cell* v = values; v; v = v->next, ++k) {
    if (v->kind != CellKind::Constant || v->value.kind != ValueKind::Real ||
        !IsZeroReal(v->value.im))
      return false;
    Compiled.stack[k] = v->value.re;
  }
  return RunPrepared(entry, depth, value, polls, refreshes);
}

bool PrepareCompiledCall(EditLine* procedure, int arguments, int depth, RoutineStepsSource stepsOf,
                         CompiledCall& call) {
  int entry = PreparedEntry(procedure, arguments, depth, stepsOf);
  if (entry < 0)
    return false;
  call = CompiledCall{entry, depth};
  return true;
}

bool CompiledCallValue(const CompiledCall& call, const Real6* arguments, PlainNumber& value,
                       long& polls, long& refreshes) {
  if (KeyPressed())
    return false;
  Real6* stack = Compiled.stack.data();
  for (int k = 0, n = Compiled.routines[call.entry].parameters; k < n; ++k)
    stack[k] = arguments[k];
  return RunPrepared(call.entry, call.depth, value, polls, refreshes);
}

long CompiledRuns() { return Compiled.runs; }

void ForgetCompiledRoutines() {
  Compiled.routines.clear();
  Compiled.indexOf.clear();
  Compiled.code.clear();
  Compiled.calls.clear();
  Compiled.generalBelow = 0;
}
