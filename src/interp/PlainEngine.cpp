#include "interp/PlainEngine.h"

#include <cstdint>

#include "interp/Calls.h"
#include "interp/CompiledSum.h"
#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "interp/ListString.h"
#include "interp/PlainForm.h"
#include "interp/RunState.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "value/Arithmetic.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/OperatorTable.h"

// Most of what a program computes is numbers from numbers: an operator cell
// whose operands, down to the leaves, are constants, variables holding a
// number and parameters holding one. Such a tree is evaluated here on the
// C++ stack, with no cell for any intermediate value, by the very value
// routines and in the very order of the general path below, which it must
// match step for step: the same result, the same number of steps (each is a
// poll), nothing else changed. Whatever it meets that it does not take (a
// string, a big number, a list, a formula, a call, an error) makes it give
// up before anything is changed, and the general path does the work.
//
// A cell it can never take for what it is (an operator not among these, an
// operand that is a call or a list) is marked, so that it is not tried again.

namespace {

// A plain value as this path carries it: its kind and the two numbers (a
// Value's other fields stay empty for these kinds).
using Num = PlainNumber;

union Argument {  // an argument's value; filled before it is read
  Num n;
  Argument() {}
};

}  // namespace

// A call's parameters bound where they stand (see BoundVariable).
struct PlainBinding {
  const Cell* formals;
  const Argument* values;
};

constinit PlainEngineState Engine{};

namespace {

Value ToValue(const Num& n) {
  Value v;
  v.kind = n.kind;
  v.re = n.re;
  v.im = n.im;
  return v;
}

Num ToNum(const Value& v) { return Num{v.kind, v.re, v.im}; }

// A Real routine's result: UNDEFINED where it says the result is not defined.
inline void SetRealOrUndefined(Num& out, bool defined, Real6 r) {
  out.kind = defined ? ValueKind::Real : ValueKind::Undefined;
  out.re = defined ? r : Real6{};
  out.im = Real6{};
}

using PlainForms::FormBoolean;
using PlainForms::RealArithmetic;
using PlainForms::RealByRealTakes;
using PlainForms::RealComparison;

// The operators of the Real-by-Real classes on two Reals. `cls` is one of them.
[[gnu::always_inline]] inline void RealByReal(PlainClass cls, const Num& x, const Num& y,
                                              Num& out) {
  if (cls < PlainClass::Less) {
    Real6 r;
    SetRealOrUndefined(out, RealArithmetic(cls, x.re, y.re, r), r);
    return;
  }
  bool holds = RealComparison(cls, x.re, y.re);
  if ((cls == PlainClass::Equal || cls == PlainClass::NotEqual) && x.im != y.im)
    holds = cls == PlainClass::NotEqual;
  FormBoolean(out, holds);
}

enum class Plain : uint8_t { Yes, Now, Never };  // Now: not this time; Never: mark the cell

// An operator without operands that always gives the same plain number
// (TRUE, FALSE, PI, E, I, UNDEFINED): its value as its row gives it; false
// for any other.
bool FixedConstant(const Cell* node, Num& out) {
  int op = node->op;
  if (node->operands || op <= 0 || op >= OperatorRowCount ||
      DispatchTable[op].kind != OperatorClass::NoOperand)
    return false;
  const Value* v = op == OP_TRUE        ? &TrueValue
                   : op == OP_FALSE     ? &FalseValue
                   : op == OP_PI        ? &PiValue
                   : op == OP_E         ? &EValue
                   : op == OP_I         ? &ImaginaryUnitValue
                   : op == OP_UNDEFINED ? &UndefinedValue
                                        : nullptr;
  if (!v)
    return false;
  out = ToNum(*v);
  return true;
}

// Room the general path may use in one evaluation beyond what it asks of
// the poll, so that it meets no shortage where this path would meet none.
constexpr long PlainStackMargin = 2L * 1024 * 1024;
constexpr long PlainHeapMargin = 1L * 1024 * 1024;

// The leaves, which most operands are: a constant, a variable's name and a
// parameter of a one-line function.
[[gnu::always_inline]] inline Plain PlainConstant(const Cell* code, Num& out) {
  if (!IsPlainNumberKind(code->value.kind))
    return Plain::Never;
  out = ToNum(code->value);
  return Plain::Yes;
}

Plain BoundVariable(const Cell* code, Num& out);

// The plain number a variable's record holds, or Now when it holds none.
[[gnu::always_inline]] inline Plain RecordNumber(const VariableRecord* record, Num& out) {
  if (!record || record->kind != VariableRecordKind)
    return Plain::Now;
  const Cell* value = record->value;
  if (!value || value->kind != CellKind::Constant || !IsPlainNumberKind(value->value.kind))
    return Plain::Now;
  out = ToNum(value->value);
  return Plain::Yes;
}

[[gnu::always_inline]] inline Plain PlainVariable(const Cell* code, Num& out) {
  if (Engine.binding) [[unlikely]]
    return BoundVariable(code, out);
  const VariableRecord* record = BoundRecord(code);
  if (!record)
    record = FindVariableOf(code);
  return RecordNumber(record, out);
}

[[gnu::always_inline]] inline Plain PlainParameter(const Cell* code, Num& out) {
  int k = code->index;
  if (!ResolveParameters || k < 1 || StackTop - k < StackBase)
    return Plain::Now;
  const Cell* entry = VariableStack[StackTop - k + 1];
  if (!entry || entry->kind != CellKind::Constant || !IsPlainNumberKind(entry->value.kind))
    return Plain::Now;
  out = ToNum(entry->value);
  return Plain::Yes;
}

// An operator cell, which is marked when it can never be taken (the walk
// recurses through this routine alone).
Plain PlainOperatorCell(const Cell* node, Num& out, long& steps);
Plain PlainCall(const Cell* call, Num& out, long& steps);
Plain PlainElement(const Cell* code, Num& out, long& steps);

// Any cell, with its own step: the leaves here (a variable's name first,
// the commonest), an operator by its routine.
[[gnu::always_inline]] inline Plain PlainOf(const Cell* code, Num& out, long& steps) {
  ++steps;
  CellKind kind = code->kind;
  if (kind == CellKind::Name)
    return code->args ? PlainCall(code, out, steps) : PlainVariable(code, out);
  if (kind == CellKind::Constant)
    return PlainConstant(code, out);
  if (kind == CellKind::Operator)
    return PlainOperatorCell(code, out, steps);
  if (kind == CellKind::Parameter)
    return PlainParameter(code, out);
  if (kind == CellKind::Sublist)
    return PlainElement(code, out, steps);
  return Plain::Never;
}

// ---- an element x[i] of a list variable

// The name cell and the index of x[i] (one index, no range), or false.
bool SingleElementOf(const Cell* code, const Cell*& name, const Cell*& index) {
  name = code->items;
  index = name ? name->next : nullptr;
  const Cell* high = index ? index->next : nullptr;
  return name->kind == CellKind::Name && !name->args && high && !high->next &&
         high->kind == CellKind::Name && high->name[0] == '%' && high->name[1] == '%' &&
         high->name[2] == '\0';
}

// Element `index` of the list the variable holds, as EvaluateIndex selects
// it: the index a whole Real, the element a plain number; Now otherwise
// (the walk decides, and reports).
Plain ListElementValue(const VariableRecord* record, const Num& index, Num& out) {
  int i = 0;
  if (index.kind != ValueKind::Real || !WholeIndexOf(index.re, i))
    return Plain::Now;
  const Cell* e = ListElementOf(const_cast<VariableRecord*>(record), i);
  if (!e || e->kind != CellKind::Constant || !IsPlainNumberKind(e->value.kind))
    return Plain::Now;
  out = ToNum(e->value);
  ++Engine.elementsRead;
  return Plain::Yes;
}

// x[i] with x a variable's name: the name's step and the index's are the
// walk's (EvaluateIndex evaluates the name shared, then the index). A call
// in the index could change the list, which the walk copies first: left to
// it. The cell's own step is the caller's.
[[gnu::noinline]] Plain PlainElement(const Cell* code, Num& out, long& steps) {
  const Cell* name = nullptr;
  const Cell* index = nullptr;
  if (!code->items || !SingleElementOf(code, name, index))
    return Plain::Never;
  if (Engine.binding)
    return Plain::Now;
  ++steps;
  const VariableRecord* record = BoundRecord(name);
  if (!record)
    record = FindVariableOf(name);
  if (!record || record->kind != VariableRecordKind)
    return Plain::Now;
  Num i;
  ++Engine.callsHeld;
  Plain p = PlainOf(index, i, steps);
  --Engine.callsHeld;
  if (p != Plain::Yes)
    return p;
  return ListElementValue(record, i, out);
}

// A routine's value taken back: a routine that reports (INT of a huge
// number) or gives a value that owns heap leaves the step to the general
// path, which does it again.
Plain TakeRoutineValue(Value v, Num& out) {
  if (!ErrorText.empty()) {
    ErrorText.clear();
    ReleaseValue(v);
    return Plain::Now;
  }
  if (!IsPlainNumberKind(v.kind)) {
    ReleaseValue(v);
    return Plain::Now;
  }
  out = ToNum(v);
  return Plain::Yes;
}

// Two operands that are not both Real, as RunTwoOperands decides them on
// constants: UNDEFINED spreads (but for == and <>), then the routines.
[[gnu::noinline]] Plain PlainMixedBinary(int op, const Num& x, const Num& y, Num& out) {
  if ((x.kind == ValueKind::Undefined || y.kind == ValueKind::Undefined) && op != OP_EQ &&
      op != OP_NE) {
    out = ToNum(UndefinedValue);
    return Plain::Yes;
  }
  if (IsLogic(op))
    return TakeRoutineValue(LogicValues(ToValue(x), ToValue(y), op), out);
  if (IsComparison(op))
    return TakeRoutineValue(CompareValues(ToValue(x), ToValue(y), op), out);
  if (BinaryValueRoutine routine = DispatchTable[op].binary)
    return TakeRoutineValue(routine(ToValue(x), ToValue(y)), out);
  return Plain::Never;
}

// ---- calls of FUNCTIONs on plain arguments

// A call the plain path ran, kept until its value is taken: by the plain
// path again (which reads it, and forgets it once the whole evaluation
// gave its value), or by the general path, which takes it in place of the
// call when the plain path gave up after the call had run. The calls of a
// line are forgotten when the line is done, so the calls noted for deeper
// routines are gone when one is noted at a depth: the depths never fall
// from the bottom of Engine.callRuns to its top, and the calls of the line being
// evaluated lie on top.
// (CallRun: PlainEngine.h, with the engine's state.)

void DropCallRun(int k) {
  FreeCells(Engine.callRuns[k].cell);
  for (int i = k + 1; i < Engine.callRunCount; ++i)
    Engine.callRuns[i - 1] = Engine.callRuns[i];
  --Engine.callRunCount;
  Engine.notedCallsDepth = Engine.callRunCount ? Engine.callRuns[Engine.callRunCount - 1].depth : 0;
}

// The end of a plain evaluation at the current depth: the calls it used
// are forgotten when its value was taken; otherwise they wait for the
// general path.
void SettleCallRuns(bool taken) {
  int depth = Engine.runner.procedureDepth();
  for (int k = Engine.callRunCount; k-- > 0 && Engine.callRuns[k].depth >= depth;) {
    CallRun& r = Engine.callRuns[k];
    if (!r.touched)
      continue;
    if (taken)
      DropCallRun(k);
    else
      r.touched = false;
  }
}

// A value as a copying evaluation would give it (a complex number without
// an imaginary part is a real).
Num AsCopied(Num n) {
  if (n.kind == ValueKind::Complex && IsZeroReal(n.im))
    n.kind = ValueKind::Real;
  return n;
}

constexpr int PlainArgumentsKept = 8;

// Each argument in a cell of its own, as the general path binds it.
Cell* ArgumentCells(const Argument* arguments, int n) {
  Cell* values = nullptr;
  Cell** tail = &values;
  for (int k = 0; k < n; ++k) {
    Cell* c = NewCell(CellKind::Constant);
    c->value = ToValue(arguments[k].n);
    *tail = c;
    tail = &c->next;
  }
  return values;
}

// A FUNCTION that only returns a formula without calls needs no frame: the
// formula is worked out with its parameters' names standing for the
// arguments, and every other name read as the called routine would read it
// (the caller's parameters hidden). Nothing in it has effects, so when it
// cannot be worked out so (a name that is a hidden parameter, or holds no
// plain number) the call is made as any other, which works it out again.
// (PlainBinding: above, beside the engine's state.)

inline uint32_t SymbolOf(const Cell* name) {
  return name->symbol ? name->symbol : CellSymbol(name);
}

Plain BoundVariable(const Cell* code, Num& out) {
  uint32_t symbol = SymbolOf(code);
  const Argument* bound = nullptr;
  const Argument* v = Engine.binding->values;
  for (const Cell* f = Engine.binding->formals; f; f = f->next, ++v)
    if (SymbolOf(f) == symbol)
      bound = v;  // the last of a name, as the newest record of it is found
  if (bound) {
    out = bound->n;
    return Plain::Yes;
  }
  const VariableRecord* record = FindVariableOf(code);
  if (record && Engine.runner.hiddenByACall(record))
    return Plain::Now;
  return RecordNumber(record, out);
}

// The value of such a FUNCTION on plain arguments, with `steps` the steps
// its RETURN line would count; false when the call must be made.
// The routine asked last whether it returns such a formula, in this run of
// routines (whose plans stay as they are while it lasts).
// (FormulaNote: PlainEngine.h, with the engine's state.)

const Cell* ReturnedFormula(EditLine* procedure) {
  uint32_t run = Engine.runner.procedureRun();
  if (Engine.lastFormula.procedure != procedure || Engine.lastFormula.run != run ||
      Engine.lastFormula.lines != LineChanges) {
    const Cell* formula = Engine.runner.returnedFormulaOf(procedure);
    if (!ErrorText.empty())
      return nullptr;
    FreePlainForm(Engine.lastFormula.form);
    Engine.lastFormula = FormulaNote{procedure, run, LineChanges, formula};
  }
  return Engine.lastFormula.formula;
}

PlainForm* NewFormulaForm(const Cell* formula, const Cell* formals);
bool ArgumentFormValue(const PlainForm& form, const Argument* arguments, Num& out);

// (The parameters are as many as the arguments.) The formula's compact
// form, made once for the note, works it out where it can: pure, so where
// it cannot the walk below decides as ever.
bool FormulaOfArguments(const Cell* formula, const EditLine* procedure, const Argument* arguments,
                        PlainNumber& value, long& steps) {
  FormulaNote& note = Engine.lastFormula;
  if (note.formula == formula && !note.formMade) {
    note.form = NewFormulaForm(formula, procedure->code->operands);
    note.formMade = true;
  }
  Num v;
  if (note.formula == formula && note.form && ArgumentFormValue(*note.form, arguments, v)) {
    steps += note.form->steps + 1;  // and the RETURN statement's own step
    value = PlainNumber{v.kind, v.re, v.im};
    return true;
  }
  PlainBinding binding{procedure->code->operands, arguments};
  Engine.binding = &binding;
  long formulaSteps = 0;
  Plain p = PlainOf(formula, v, formulaSteps);
  Engine.binding = nullptr;
  if (p != Plain::Yes)
    return false;
  steps += formulaSteps + 1;  // and the RETURN statement's own step
  value = PlainNumber{v.kind, v.re, v.im};
  return true;
}

// A call operand: `F(a, b)` naming a FUNCTION of the subroutine window,
// its arguments plain. The call cell's own step is counted with the
// evaluation's; when the call is made, the arguments' steps are counted
// before the body runs, as the general path polls them, since once it has
// run the call is never run again for this evaluation. A FUNCTION of one
// formula is worked out without a call, its steps counted with the
// evaluation's.
[[gnu::noinline]] Plain PlainCall(const Cell* call, Num& out, long& steps) {
  int depth = Engine.runner.procedureDepth();
  if (depth == 0)
    return Plain::Never;  // an entry of the calculator: the general path calls
  if (Engine.callsHeld)
    return Plain::Now;
  for (int k = Engine.callRunCount; k-- > 0 && Engine.callRuns[k].depth >= depth;) {
    CallRun& r = Engine.callRuns[k];
    if (r.call != call)
      continue;
    if (!r.plain)
      return Plain::Now;
    r.touched = true;
    out = r.value;
    return Plain::Yes;
  }
  EditLine* procedure = KnownProcedureOf(call);
  if (!procedure)  // not met yet in this run: the general path notes it
    return NamesAFunction(call) ? Plain::Now : Plain::Never;
  if (!Engine.runner.takesPlainArguments(procedure, call->args))
    return Plain::Never;
  if (Engine.callRunCount == CallRunsKept || Engine.binding)
    return Plain::Now;
  Argument arguments[PlainArgumentsKept];
  int n = 0;
  long argumentSteps = 0;
  for (const Cell* a = call->args; a; a = a->next) {
    if (n == PlainArgumentsKept)
      return Plain::Never;
    Num v;
    Plain p = PlainOf(a, v, argumentSteps);
    if (p != Plain::Yes) {
      steps += argumentSteps;  // polled by the walk before a call in them reported
      return p;
    }
    arguments[n++].n = AsCopied(v);  // as the argument's cell holds it
  }
  bool plain = false;
  PlainNumber value{};
  const Cell* formula = ReturnedFormula(procedure);
  if (formula && !KeyPressed() && FormulaOfArguments(formula, procedure, arguments, value, steps)) {
    // Nothing ran that would not run again alike: its steps go with the
    // evaluation's, and the general path may make the call if need be.
    steps += argumentSteps;
    ResultNotice.clear();  // as after a FUNCTION called by name
    out = AsCopied(Num{value.kind, value.re, value.im});
    return Plain::Yes;
  }
  if (!ErrorText.empty())
    return Plain::Now;
  CountPolls(argumentSteps);
  Cell* result = nullptr;
  Engine.runner.callFunctionOnValues(procedure, ArgumentCells(arguments, n), plain, value, result);
  ResultNotice.clear();  // as after a FUNCTION called by name
  if (!ErrorText.empty()) {
    FreeCells(result);
    return Plain::Now;
  }
  CallRun& r = Engine.callRuns[Engine.callRunCount++];
  r = CallRun{call, depth, true, plain, Num{value.kind, value.re, value.im}, nullptr};
  Engine.notedCallsDepth = depth;
  if (plain) {
    r.value = AsCopied(r.value);
  } else if (result && !result->next && result->kind == CellKind::Constant &&
             IsPlainNumberKind(result->value.kind)) {
    r.plain = true;
    r.value = ToNum(result->value);
    FreeCells(result);
  } else {
    r.cell = result;
    return Plain::Now;
  }
  // A key that came in meanwhile, or a call that used up heap or stack:
  // the rest goes the general way, which polls at every step.
  if (KeyPressed() || !RoomToEvaluate(EvaluationStackReserve + PlainStackMargin) ||
      HeapFigures::Budget - HeapFigures::Use < PlainHeapMargin)
    return Plain::Now;
  out = r.value;
  return Plain::Yes;
}

[[gnu::always_inline]] inline Plain PlainUnaryOperator(int op, const Num& x, Num& out) {
  if (UnaryValueRoutine routine = DispatchTable[op].unary)
    return TakeRoutineValue(routine(ToValue(x)), out);
  return TakeRoutineValue(LogicValues(ToValue(x), ZeroValue, OP_NOT), out);
}

[[gnu::noinline]] Plain PlainUnaryOperator(int op, const Cell* first, Num& out, long& steps) {
  Num x;
  Plain p = PlainOf(first, x, steps);
  if (p != Plain::Yes)
    return p;
  return PlainUnaryOperator(op, x, out);
}

[[gnu::always_inline]] inline Plain PlainOperator(const Cell* node, Num& out, long& steps) {
  PlainClass cls = node->notPlain ? PlainClass::None : PlainClasses.of[node->op];
  const Cell* first = node->operands;
  if (cls == PlainClass::None || !first)
    return !first && FixedConstant(node, out) ? Plain::Yes : Plain::Never;
  if (cls == PlainClass::Unary)
    return PlainUnaryOperator(node->op, first, out, steps);
  const Cell* second = first->next;
  if (!second)
    return Plain::Never;
  Num x, y;
  Plain p = PlainOf(first, x, steps);
  if (p != Plain::Yes)
    return p;
  if (cls == PlainClass::AndOr && x.kind == ValueKind::Boolean) {
    // TRUE OR y, FALSE AND y: y is not evaluated
    bool isTrue = !IsZeroReal(x.re);
    if (isTrue == (node->op == OP_OR)) {
      FormBoolean(out, isTrue);
      return Plain::Yes;
    }
  }
  p = PlainOf(second, y, steps);
  if (p != Plain::Yes)
    return p;
  if (cls >= PlainClass::Add && x.kind == ValueKind::Real && y.kind == ValueKind::Real &&
      RealByRealTakes(cls, y.re)) {
    RealByReal(cls, x, y, out);
    return Plain::Yes;  // no error, a plain kind
  }
  return PlainMixedBinary(node->op, x, y, out);
}

// The walk recurses once a level of the formula: a formula grown around its
// own value can be tens of thousands of levels deep, which the general
// path, with its stack checks, evaluates or reports. This path keeps to
// half the margin it was opened with.
Plain PlainOperatorCell(const Cell* node, Num& out, long& steps) {
  if (!RoomToEvaluate(EvaluationStackReserve + PlainStackMargin / 2)) [[unlikely]]
    return Plain::Now;
  Plain p = PlainOperator(node, out, steps);
  if (p == Plain::Never)
    node->notPlain = 1;
  return p;
}

}  // namespace

// ---- compact forms of routine lines

namespace {

bool AddToForm(PlainForm& form, const Cell* code, FormOperand& where, int& depth,
               const Cell* formals);

// x[i]: the name and the index, a constant or a name, as leaves of the form
// (their steps counted), and the element as a leaf of its own.
bool AddElementToForm(PlainForm& form, const Cell* code, FormOperand& where, int& depth) {
  const Cell* name = nullptr;
  const Cell* index = nullptr;
  if (!code->items || !SingleElementOf(code, name, index) || form.elementCount == FormElements)
    return false;
  FormElement e;
  FormOperand list;
  if (!AddToForm(form, name, list, depth, nullptr) ||
      !AddToForm(form, index, e.index, depth, nullptr))
    return false;
  if (list.source != FormSource::Variable ||
      (e.index.source != FormSource::Constant && e.index.source != FormSource::Variable))
    return false;
  e.list = list.slot;
  form.elements[form.elementCount] = e;
  where = FormOperand{FormSource::Element, uint8_t(form.elementCount++)};
  return true;
}

// Adds `code` to the form; its place as an operand in `where`, `depth` the
// values on the stack. False when the formula has no compact form.
// With `formals` (a FUNCTION's formula) its names are those parameters alone.
bool AddToForm(PlainForm& form, const Cell* code, FormOperand& where, int& depth,
               const Cell* formals) {
  ++form.steps;
  switch (code->kind) {
  case CellKind::Constant:
    if (!IsPlainNumberKind(code->value.kind) || form.constantCount == FormConstants)
      return false;
    form.constants[form.constantCount] = ToNum(code->value);
    where = FormOperand{FormSource::Constant, uint8_t(form.constantCount++)};
    return true;
  case CellKind::Name: {
    if (code->args)
      return false;
    if (formals) {
      int slot = -1, k = 0;
      for (const Cell* f = formals; f; f = f->next, ++k)
        if (SymbolOf(f) == SymbolOf(code))
          slot = k;  // the last of a name, as the binding reads it
      if (slot < 0)
        return false;
      where = FormOperand{FormSource::Argument, uint8_t(slot)};
      return true;
    }
    if (form.variableCount == FormVariables)
      return false;
    form.variableCells[form.variableCount] = code;
    where = FormOperand{FormSource::Variable, uint8_t(form.variableCount++)};
    return true;
  }
  case CellKind::Operator: {
    Num fixed;
    if (!FixedConstant(code, fixed))
      break;
    if (form.constantCount == FormConstants)
      return false;
    form.constants[form.constantCount] = fixed;
    where = FormOperand{FormSource::Constant, uint8_t(form.constantCount++)};
    return true;
  }
  case CellKind::Sublist:
    return !formals && AddElementToForm(form, code, where, depth);
  default:
    return false;
  }
  PlainClass cls = code->notPlain ? PlainClass::None : PlainClasses.of[code->op];
  const Cell* first = code->operands;
  if (cls == PlainClass::None || cls == PlainClass::AndOr || !first)
    return false;
  FormOperator o{cls, uint8_t(code->op), {}, {}};
  if (!AddToForm(form, first, o.x, depth, formals))
    return false;
  if (cls != PlainClass::Unary) {
    const Cell* second = first->next;
    if (!second || !AddToForm(form, second, o.y, depth, formals))
      return false;
  }
  if (form.operatorCount == FormOperators)
    return false;
  form.operators[form.operatorCount++] = o;
  // The operands on the stack are taken and the result put there.
  depth -= (o.x.source == FormSource::Stack) +
           (cls != PlainClass::Unary && o.y.source == FormSource::Stack);
  if (++depth > FormStack)
    return false;
  where = FormOperand{FormSource::Stack, 0};
  return true;
}

// The records the names find now, as PlainVariable would take them: a
// name without a variable's record leaves the form without a value until
// the names change.
void ResolveForm(PlainForm& form) {
  form.resolved = true;
  form.names = NameChanges;
  form.found = true;
  form.fast = false;
  for (int k = 0; k < form.variableCount; ++k) {
    const VariableRecord* record = FindVariableOf(form.variableCells[k]);
    if (!record || record->kind != VariableRecordKind) {
      form.found = false;
      return;
    }
    form.records[k] = record;
  }
  form.fast = form.realOnly && !form.dead;
}

bool ReadElement(const PlainForm& form, const FormElement& e, Num& out);

[[gnu::always_inline]] inline bool ReadLeaf(const PlainForm& form, FormOperand where, Num& out) {
  if (where.source == FormSource::Constant) {
    out = form.constants[where.slot];
    return true;
  }
  if (where.source == FormSource::Element) [[unlikely]]
    return ReadElement(form, form.elements[where.slot], out);
  const Cell* value = form.records[where.slot]->value;
  if (!value || value->kind != CellKind::Constant || !IsPlainNumberKind(value->value.kind))
    return false;
  out = ToNum(value->value);
  return true;
}

// The element of a form's leaf, its index a leaf of the form (not an element).
[[gnu::noinline]] bool ReadElement(const PlainForm& form, const FormElement& e, Num& out) {
  Num index;
  return ReadLeaf(form, e.index, index) &&
         ListElementValue(form.records[e.list], index, out) == Plain::Yes;
}

// With `unary` one-operand operators through their routines are taken too
// (NOT, through LogicValues, is not).
bool IsRealOnly(const PlainForm& form, bool unary) {
  if (form.elementCount)
    return false;
  for (int k = 0; k < form.constantCount; ++k)
    if (form.constants[k].kind != ValueKind::Real || !IsZeroReal(form.constants[k].im))
      return false;
  for (int k = 0; k < form.operatorCount; ++k) {
    PlainClass cls = form.operators[k].cls;
    if (unary && cls == PlainClass::Unary && DispatchTable[form.operators[k].op].unary)
      continue;
    if (cls < PlainClass::Add || (cls >= PlainClass::Less && k != form.operatorCount - 1))
      return false;
  }
  return form.operatorCount > 0;
}

}  // namespace

PlainForm* NewPlainForm(const Cell* code) {
  if (!code)
    return nullptr;
  PlainForm* form = new PlainForm;
  int depth = 0;
  if (!AddToForm(*form, code, form->value, depth, nullptr)) {
    delete form;
    return nullptr;
  }
  form->realOnly = IsRealOnly(*form, false);
  form->realUnary = !form->realOnly && IsRealOnly(*form, true);
  return form;
}

void FreePlainForm(PlainForm* form) { delete form; }

PlainForm* NewPlainElementForm(const Cell* target, const Cell* code) {
  PlainForm* form = NewPlainForm(code);
  if (!form)
    return nullptr;
  // The target's name and index are leaves of the form, resolved with it;
  // the element itself is kept apart (IndexedAssign evaluates the index
  // alone, the name and the cell are not evaluated).
  long steps = form->steps;
  int elements = form->elementCount;
  FormOperand where;
  int depth = 0;
  if (!target || target->kind != CellKind::Sublist ||
      !AddElementToForm(*form, target, where, depth)) {
    delete form;
    return nullptr;
  }
  form->target = form->elements[--form->elementCount];
  form->elementCount = elements;
  form->steps = steps;
  form->assignsElement = true;
  return form;
}

bool PlainElementTarget(PlainForm* form, VariableRecord*& record, int& i, Cell*& element,
                        long& steps) {
  if (!form->assignsElement || Engine.binding)
    return false;
  if (!form->resolved || form->names != NameChanges)
    ResolveForm(*form);
  if (!form->found)
    return false;
  const FormElement& t = form->target;
  Num index;
  if (!ReadLeaf(*form, t.index, index) || index.kind != ValueKind::Real ||
      !WholeIndexOf(index.re, i))
    return false;
  record = const_cast<VariableRecord*>(form->records[t.list]);
  element = ListElementOf(record, i);
  if (!element || element->kind != CellKind::Constant || !IsPlainNumberKind(element->value.kind))
    return false;
  steps = 1;  // the index, a leaf
  return true;
}

namespace {

PlainForm* NewFormulaForm(const Cell* formula, const Cell* formals) {
  PlainForm* form = new PlainForm;
  int depth = 0;
  if (!formals || !AddToForm(*form, formula, form->value, depth, formals)) {
    delete form;
    return nullptr;
  }
  return form;
}

// The value of a FUNCTION's formula form on its arguments, by the routines
// and in the order of the engine's walk of the formula with its parameters
// bound; false where the walk must decide (a value not plain, a routine
// that reports, an operator it leaves to the general walk).
bool ArgumentFormValue(const PlainForm& form, const Argument* arguments, Num& out) {
  auto leaf = [&](FormOperand where) {
    return where.source == FormSource::Constant ? form.constants[where.slot]
                                                : arguments[where.slot].n;
  };
  if (form.operatorCount == 0) {
    out = leaf(form.value);
    return true;
  }
  Argument held[FormStack];  // filled before it is read, as the arguments
  int top = 0;
  const FormOperator* end = form.operators + form.operatorCount;
  for (const FormOperator* o = form.operators; o != end; ++o) {
    if (o->cls == PlainClass::Unary) {
      Num x = o->x.source == FormSource::Stack ? held[--top].n : leaf(o->x);
      if (PlainUnaryOperator(o->op, x, held[top].n) != Plain::Yes)
        return false;
      ++top;
      continue;
    }
    Num y = o->y.source == FormSource::Stack ? held[--top].n : leaf(o->y);
    Num x = o->x.source == FormSource::Stack ? held[--top].n : leaf(o->x);
    Num& r = held[top++].n;
    if (o->cls >= PlainClass::Add && x.kind == ValueKind::Real && y.kind == ValueKind::Real &&
        RealByRealTakes(o->cls, y.re)) {
      RealByReal(o->cls, x, y, r);
      continue;
    }
    if (PlainMixedBinary(o->op, x, y, r) != Plain::Yes)
      return false;
  }
  out = held[0].n;
  return true;
}

}  // namespace

bool FormElementValue(const PlainForm& form, int k, PlainNumber& n) {
  return ReadElement(form, form.elements[k], n);
}

int FormValueOfAnyKind(PlainForm* form, PlainNumber& n, long& steps) {
  if (form->dead || Engine.binding)
    return -1;
  if (!form->resolved || form->names != NameChanges) {
    ResolveForm(*form);
    if (form->fast) {
      steps = form->steps;
      if (PlainForms::RealFormValueOf<false>(*form, n))
        return 1;
    }
  }
  if (!form->found)
    return 0;
  steps = form->steps;
  if (form->realUnary && PlainForms::RealFormValueOf<true>(*form, n))
    return 1;
  if (form->operatorCount == 0)
    return ReadLeaf(*form, form->value, n) ? 1 : 0;
  Argument held[FormStack];  // filled before it is read, as the arguments
  int top = 0;
  const FormOperator* o = form->operators;
  const FormOperator* end = o + form->operatorCount;
  for (; o != end; ++o) {
    Argument xa, ya;
    Num& x = xa.n;
    Num& y = ya.n;
    if (o->cls == PlainClass::Unary) {
      if (o->x.source == FormSource::Stack)
        x = held[--top].n;
      else if (!ReadLeaf(*form, o->x, x))
        return 0;
      Plain p = PlainUnaryOperator(o->op, x, held[top].n);
      if (p != Plain::Yes)
        return p == Plain::Now ? 0 : (form->dead = true, form->fast = false, -1);
      ++top;
      continue;
    }
    if (o->y.source == FormSource::Stack)
      y = held[--top].n;
    else if (!ReadLeaf(*form, o->y, y))
      return 0;
    if (o->x.source == FormSource::Stack)
      x = held[--top].n;
    else if (!ReadLeaf(*form, o->x, x))
      return 0;
    Num& out = held[top++].n;
    if (o->cls >= PlainClass::Add && x.kind == ValueKind::Real && y.kind == ValueKind::Real &&
        RealByRealTakes(o->cls, y.re)) {
      RealByReal(o->cls, x, y, out);
      continue;
    }
    Plain p = PlainMixedBinary(o->op, x, y, out);
    if (p != Plain::Yes)
      return p == Plain::Now ? 0 : (form->dead = true, form->fast = false, -1);
  }
  n = held[0].n;
  return 1;
}

bool PlainPathOpen() {
  return Engine.held == 0 && !TraceOn && !KeyPressed() &&
         RoomToEvaluate(EvaluationStackReserve + PlainStackMargin) &&
         HeapFigures::Budget - HeapFigures::Use >= PlainHeapMargin && ErrorText.empty();
}

bool PlainNumberInRun(const Cell* code, PlainNumber& n, long& steps) {
  steps = 0;
  if (PlainOf(code, n, steps) == Plain::Yes)
    return true;
  // A call that ran reported: the walk stops there too, having polled the
  // cells up to it (the call's own among them), which the general path,
  // seeing the error, does not evaluate again.
  if (!ErrorText.empty())
    CountPolls(steps);
  if (Engine.callRunCount)
    SettleCallRuns(false);  // the general path takes the calls that ran
  return false;
}

bool PlainNumberOf(const Cell* code, PlainNumber& n, long& steps) {
  if (!code || !PlainPathOpen())
    return false;
  return PlainNumberInRun(code, n, steps);
}

// The value of an operator cell on plain values, as a new cell, or null
// when the general path must evaluate it. The cell's own poll has been made.
static Cell* EvaluatePlain(Cell* node, bool final, bool& tried) {
  tried = false;
  if (node->notPlain || !PlainPathOpen())
    return nullptr;
  Num v;
  long steps = 0;
  if (!final)  // EVAL keeps calls as formulas
    ++Engine.callsHeld;
  Plain p = PlainOperatorCell(node, v, steps);
  if (!final)
    --Engine.callsHeld;
  if (Engine.callRunCount)
    SettleCallRuns(p == Plain::Yes);
  if (p != Plain::Yes) {
    if (!ErrorText.empty())
      CountPolls(steps);  // as PlainNumberInRun: the cells up to the call that reported
    tried = p == Plain::Now;
    return nullptr;
  }
  CountPolls(steps);
  Cell* c = NewCell(CellKind::Constant);
  c->value = ToValue(v);
  return c;
}

long PlainElementsRead() { return Engine.elementsRead; }

void ForgetCallsTakenNoted() { SettleCallRuns(true); }

void ForgetCallsOfLineNoted(int depth) {
  while (Engine.callRunCount && Engine.callRuns[Engine.callRunCount - 1].depth >= depth)
    DropCallRun(Engine.callRunCount - 1);
}

// The general path meets a call that the plain path ran and gave up after:
// its value, as the call gave it.
static bool TakeCallRun(const Cell* call, Cell*& result) {
  int depth = Engine.runner.procedureDepth();
  for (int k = Engine.callRunCount; k-- > 0 && Engine.callRuns[k].depth >= depth;) {
    CallRun& r = Engine.callRuns[k];
    if (r.call != call)
      continue;
    if (r.plain) {
      result = NewCell(CellKind::Constant);
      result->value = ToValue(r.value);
    } else {
      result = r.cell;
      r.cell = nullptr;
    }
    DropCallRun(k);
    ResultNotice.clear();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the general walk's seam

void EvaluateOperatorCell(bool valuesOnly, bool final, Cell* code, Cell*& result) {
  // With ValuesOnly the names in the tree give UNDEFINED unlooked-at:
  // that is the general path's alone.
  bool tried = false;
  if (!valuesOnly && (result = EvaluatePlain(code, final, tried)))
    return;
  Engine.held += tried;
  ExecuteOperator(valuesOnly, final, code, result);
  Engine.held -= tried;
}

void EvaluateNameCell(bool& owned, bool final, Cell* code, Cell*& result) {
  if (Engine.callRunCount && TakeCallRun(code, result))
    return;  // the engine ran this call already
  int held = Engine.held;
  Engine.held = 0;  // a call starts afresh: its lines are not part of the tree held back
  EvaluateName(owned, final, code, result);
  Engine.held = held;
}

// The walk, its sums and the compiled terms of sums reach the engine
// through their seams alone.
static bool TermFormValue(PlainForm* form, PlainRun& run, PlainNumber& n, long& steps) {
  return PlainStepValue(nullptr, form, run, n, steps);
}
static bool FormulaBound() { return Engine.binding != nullptr; }
static const bool EngineSeamsFilled = [] {
  PlainPath = PlainPathSeam{EvaluateOperatorCell, EvaluateNameCell, PlainPathOpen,
                            NewPlainForm,         TermFormValue,    FreePlainForm};
  SumLeaves = CompiledSumSeam{PlainNumberInRun, FormulaBound};
  return true;
}();
