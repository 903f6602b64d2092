#include "interp/Evaluator.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/Dispatch.h"
#include "interp/ListString.h"
#include "interp/RunState.h"
#include "interp/SettledValues.h"
#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

bool ResolveParameters = false;
int EvalDepth = 0;

static std::string OpName(int op) { return OperatorTable[op].name; }

// Frees an operand that the evaluation handed over (its flag still true).
static void Release(Cell*& c, bool owned) {
  if (owned)
    FreeCells(c);
  c = nullptr;
}

// The walk alone, until the engine fills the seam.
static bool PlainPathShut() { return false; }
static PlainForm* NoPlainForm(const Cell*) { return nullptr; }
static bool NoPlainValue(PlainForm*, PlainRun&, PlainNumber&, long&) { return false; }
static void FreeNoForm(PlainForm*) {}
constinit PlainPathSeam PlainPath{ExecuteOperator, EvaluateName, PlainPathShut,
                                  NoPlainForm,     NoPlainValue, FreeNoForm};

// The constants the simplifier folds, worked out for it through its seam
// with parameter references kept as they are.
static Cell* FoldWithParametersKept(Cell* formula, bool final) {
  bool resolveParameters = ResolveParameters;
  ResolveParameters = false;
  Cell* result = EvaluateCopy(formula, final);
  ResolveParameters = resolveParameters;
  return result;
}
static const bool SimplifierSeamFilled = [] {
  SimplifierWalk = SimplifierSeam{FoldWithParametersKept};
  return true;
}();

// ---------------------------------------------------------------- trace

static void TraceStep(const Cell* code, const Cell* result, bool final) {
  char depth[16];
  std::snprintf(depth, sizeof depth, "%2d: ", EvalDepth);
  PrintLine(depth);
  TraceDump(code);
  PrintLine("OUT: ");
  TraceDump(result);
  PrintLine(final ? "TRUE" : "FALSE");
}

// ---------------------------------------------------------------- Evaluate

// A list: handed out as it stands when it is a value and sharing is allowed;
// a list written in the code (count -1), or any list wanted as a copy, is
// evaluated element by element by the list module.
static void EvaluateListCell(bool& owned, bool final, Cell* code, Cell*& result) {
  if (owned && code->count >= 0) {
    result = code;
    owned = false;
    return;
  }
  EvaluateList(final, code, result);
}

static void EvaluateMatrixCell(bool& owned, bool final, Cell* code, Cell*& result) {
  bool asIs = false, other = false;
  if (owned)
    Services.matrixSharable(code, asIs, other);
  if (asIs) {
    result = code;
    owned = false;
    return;
  }
  Services.evaluateMatrix(final, code, result);
}

// While the general path works on a tree that the plain path gave up on for
// the time being, the operators inside it are not tried again one by one.

static void EvaluateCell(bool& owned, bool valuesOnly, bool final, Cell* code, Cell*& result) {
  bool lookedAt = code->kind == CellKind::Constant || code->kind == CellKind::Parameter ||
                  code->kind == CellKind::Operator;
  if (valuesOnly && !lookedAt) {
    result = code->kind == CellKind::Row ? nullptr : NewUndefinedCell();
    return;
  }
  switch (code->kind) {
  case CellKind::Constant:
    if (!owned) {
      result = NewValueCell(code->value);
      return;
    }
    result = code;
    owned = false;
    return;
  case CellKind::Parameter:
    if (ResolveParameters)
      ResolveParameter(code, result);
    else
      result = CopyCell(code);
    return;
  case CellKind::Name:
    PlainPath.nameCell(owned, final, code, result);
    return;
  case CellKind::Operator:
    PlainPath.operatorCell(valuesOnly, final, code, result);
    return;
  case CellKind::List:
    EvaluateListCell(owned, final, code, result);
    return;
  case CellKind::Sublist:
    EvaluateIndex(final, code, result);
    return;
  case CellKind::Matrix:
    EvaluateMatrixCell(owned, final, code, result);
    return;
  case CellKind::MatrixForm:
    Services.evaluateMatrixForm(final, code, result);
    return;
  default:
    return;
  }
}

void Evaluate(bool& owned, bool valuesOnly, bool final, Cell* code, Cell*& result) {
  bool copyMode = !owned;
  ++EvalDepth;
  PollInterrupt();
  result = nullptr;
  if (ErrorText.empty()) {
    if (!code)
      SetError("Nothing inside ( ) to compute");  // !() and "() compile to no operand
    else
      EvaluateCell(owned, valuesOnly, final, code, result);
  }
  // A copy is the caller's own, so a complex result without an imaginary
  // part may become a real; a shared result is never changed.
  if (copyMode && CellIsConstantOf(result, ValueKind::Complex) && IsZeroReal(result->value.im))
    result->value.kind = ValueKind::Real;
  --EvalDepth;
  if (TraceOn)
    TraceStep(code, result, final);
}

// ---------------------------------------------------------------- commands and statements

void KeepRandom(bool valuesOnly, Cell* node, Cell*& result) {
  result = NewOpCell(OP_RANDOM, nullptr, nullptr);
  Cell** tail = &result->operands;
  int taken = 0;
  for (Cell* operand = node->operands; operand && taken < 2; operand = operand->next, ++taken) {
    bool copy = false;
    Cell* value = nullptr;
    Evaluate(copy, valuesOnly, false, operand, value);
    tail = AppendChain(tail, value);
  }
}

// ---------------------------------------------------------------- one operand

// NUMERATOR and DENOMINATOR of a big number: new digits of the parts kept.
static Value NumeratorOf(const Value& v) {
  Value parts = v;
  parts.c = BigPart{};
  Value out = parts;
  CopyBigNumber(parts, out);
  return out;
}

// A big integer has the empty part as its denominator, which stands for 1;
// taken as a numerator it would read as 0, so 1 is made instead.
static Value DenominatorOf(const Value& v) {
  if (v.c.length == 0)
    return FloatToBigNumber(OneValue);
  Value parts;
  parts.kind = ValueKind::BigNumber;
  parts.a = v.c;
  Value out = parts;
  CopyBigNumber(parts, out);
  return out;
}

static Value RankOf(const Value& v) {
  if (IsZero(v))
    return ZeroValue;
  if (v.kind == ValueKind::Undefined)
    return UndefinedValue;
  return OneValue;
}

static Value PseudoInverseOf(const Value& v) {
  return IsZero(v) ? ZeroValue : DivideValues(OneValue, v);
}

static bool IsBig(const Value& v) { return v.kind == ValueKind::BigNumber; }

// The operators of the matrix family are the identity on a scalar, or 1, or UNDEFINED.
static Value MatrixFamilyOnScalar(int op, const Value& v) {
  switch (op) {
  case OP_TRANS:
  case OP_DET:
  case OP_TRACE:
  case OP_LU:
  case OP_RREF:
  case OP_EIGENVAL:
    return DuplicateValue(v);
  case OP_RANK:
    return RankOf(v);
  case OP_ROWS:
  case OP_COLS:
    return OneValue;
  case OP_PINV:
    return PseudoInverseOf(v);
  default:
    return UndefinedValue;  // QR BALANCE CHARPOLY COND
  }
}

// A one-operand operator on the constant x; result holds a fresh UNDEFINED
// that the operator overwrites (or replaces, for the module handlers).
static void UnaryOnConstant(Cell* node, int op, Cell*& x, Cell*& result) {
  const Value& v = x->value;
  Value& out = result->value;
  if (UnaryValueRoutine routine = DispatchTable[op].unary) {
    out = routine(v);
    return;
  }
  switch (op) {
  case OP_NOT:
    out = LogicValues(v, ZeroValue, OP_NOT);
    return;
  case OP_FIX:
    out = IsFloatKind(v.kind) ? FloatToBigNumber(v) : DuplicateValue(v);
    return;
  case OP_FLOAT:
    out = IsBig(v) ? BigNumberToFloat(v) : DuplicateValue(v);
    return;
  case OP_NUMERATOR:
    out = IsBig(v) ? NumeratorOf(v) : DuplicateValue(v);
    return;
  case OP_DENOMINATOR:
    out = IsBig(v) ? DenominatorOf(v) : DuplicateValue(v);
    return;
  case OP_EIG:
  case OP_SVD:
    Services.eigenSystem(node, result, x);
    return;
  case OP_ASC:
    AscFunction(v, result);
    return;
  case OP_UPCASE:
    UpcaseValue(v, out);
    return;
  case OP_VAL:
    ValValue(v, out);
    return;
  default:
    break;
  }
  if (op >= OP_TRANS && op <= OP_COND)
    out = MatrixFamilyOnScalar(op, v);
}

// Applies a one-operand operator to each element of the list x.
static void UnaryOverList(bool valuesOnly, bool final, int op, Cell* x, Cell*& result) {
  result = NewListCell(nullptr, 0);
  Cell** tail = &result->elements;
  for (Cell* e = x->elements; e && ErrorText.empty();) {
    Cell* after = e->next;
    e->next = nullptr;
    Cell* temp = NewOpCell(op, e, nullptr);
    bool copy = false;
    Cell* element = nullptr;
    Evaluate(copy, valuesOnly, final, temp, element);
    tail = AppendChain(tail, element);
    ++result->count;
    temp->operands = nullptr;
    FreeCells(temp);
    e->next = after;
    e = after;
    if (!ErrorText.empty()) {
      FreeCells(result);
      result = NewUndefinedCell();
    }
  }
  if (CellIsList(result) && result->count == 0)
    result->count = 1;
}

static void ApplyUnary(bool valuesOnly, bool final, Cell* node, Cell*& x, Cell*& result) {
  int op = node->op;
  if (op == OP_ISALIST) {
    result = CellIsList(x) ? NewTrueCell() : NewFalseCell();
  } else if (op == OP_ISBIGNUM) {
    result = CellIsConstantOf(x, ValueKind::BigNumber) ? NewTrueCell() : NewFalseCell();
  } else if (!x) {
    result = NewUndefinedCell();  // an operand that gave no value, such as a command
  } else if (CellIsMatrix(x)) {
    Services.matrixUnary(final, x, op, result);
  } else if (CellIsList(x) && op != OP_CHR) {
    UnaryOverList(valuesOnly, final, op, x, result);
  } else if (op == OP_CHR) {
    ChrFunction(x, result, final);
  } else if (op == OP_STR) {
    StrFunction(x, result, final);
  } else if (x->kind != CellKind::Constant) {
    SymbolicApply(final, op, x, nullptr, result);
  } else if (!CellIsString(x) || op == OP_ASC || op == OP_UPCASE || op == OP_VAL) {
    result = NewUndefinedCell();
    UnaryOnConstant(node, op, x, result);
  } else {
    SetError(OpName(op) + " cannot be applied to a string");
  }
}

void RunOneOperand(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  bool owned = true;
  Cell* x = nullptr;
  Evaluate(owned, valuesOnly, final, node->operands, x);
  if (ErrorText.empty())
    ApplyUnary(valuesOnly, final, node, x, result);
  Release(x, owned);
}

// ---------------------------------------------------------------- two operands

static void BinaryOnConstants(int op, const Value& a, const Value& b, Cell*& result) {
  Value& out = result->value;
  if (IsLogic(op)) {
    out = LogicValues(a, b, op);
    return;
  }
  if (IsComparison(op)) {
    out = CompareValues(a, b, op);
    return;
  }
  if (op == OP_POS) {
    PosFunction(a, b, result);
    return;
  }
  if (BinaryValueRoutine routine = DispatchTable[op].binary)
    out = routine(a, b);
}

// The operand chain a list operand contributes: its elements; any other
// operand is linked to itself for the duration, so that it repeats.
static Cell* ElementsOf(Cell* operand) {
  if (CellIsList(operand))
    return operand->elements;
  operand->next = operand;
  return operand;
}

// Applies a two-operand operator pairwise; the shorter list sets the length.
static void BinaryOverLists(bool valuesOnly, bool final, int op, Cell* x, Cell* y, Cell*& result) {
  Cell* xNext = x->next;
  Cell* yNext = y->next;
  result = NewListCell(nullptr, 0);
  Cell** tail = &result->elements;
  Cell* p = ElementsOf(x);
  Cell* q = ElementsOf(y);
  while (p && q && ErrorText.empty()) {
    Cell* pAfter = p->next;
    Cell* qAfter = q->next;
    // v+v hands both operands the same list: its element may not be linked to itself.
    Cell* second = p == q ? CopyCell(q) : q;
    p->next = nullptr;
    second->next = nullptr;
    Cell* temp = NewOpCell(op, p, second);
    bool copy = false;
    Cell* element = nullptr;
    Evaluate(copy, valuesOnly, final, temp, element);
    result->count =
        static_cast<int16_t>(result->count + (CellIsList(element) ? element->count : 1));
    tail = AppendChain(tail, element);
    temp->operands = nullptr;
    FreeCells(temp);
    if (second != q)
      FreeCells(second);
    if (!ErrorText.empty())
      FreeCells(result);
    p->next = pAfter;
    q->next = qAfter;
    p = pAfter;
    q = qAfter;
  }
  x->next = xNext;
  y->next = yNext;
  if (result && result->count == 0)
    result->count = 1;
}

static void ApplyBinary(bool valuesOnly, bool final, int op, Cell* x, Cell* y, Cell*& result) {
  if (!x || !y) {
    result = NewUndefinedCell();  // an operand that gave no value, such as a command
  } else if (CellIsList(x) || CellIsList(y)) {
    BinaryOverLists(valuesOnly, final, op, x, y, result);
  } else if ((CellIsUndefined(x) || CellIsUndefined(y)) && op != OP_EQ && op != OP_NE) {
    result = NewUndefinedCell();
  } else if (CellIsMatrix(x) || CellIsMatrix(y)) {
    Services.matrixBinary(final, x, y, op, result);
  } else if (x->kind != CellKind::Constant || y->kind != CellKind::Constant) {
    SymbolicApply(final, op, x, y, result);
  } else if ((!CellIsString(x) && !CellIsString(y)) || IsComparison(op) || op == OP_POS) {
    result = NewUndefinedCell();
    BinaryOnConstants(op, x->value, y->value, result);
  } else {
    SetError(OpName(op) + " cannot be applied to a string");
  }
}

static Cell* OperandAfter(Cell* operand) { return operand ? operand->next : nullptr; }

// TEXTCOLOR and WINDOW take further operands, evaluated as copies.
static void RunTextColor(Cell* x, Cell* y, Cell* third) {
  Cell* z = EvaluateCopy(third);
  if (ErrorText.empty())
    Services.textColor(x, y, z);
  FreeCells(z);
}

static void RunWindow(Cell* x, Cell* y, Cell* third) {
  Cell* z = EvaluateCopy(third);
  Cell* w = EvaluateCopy(OperandAfter(third));
  Services.window(x, y, z, w, false);
  FreeCells(z);
  FreeCells(w);
}

// TRUE OR x and FALSE AND x are decided by their first operand alone.
static bool ShortCircuit(int op, const Cell* x, Cell*& result) {
  if (!CellIsConstantOf(x, ValueKind::Boolean))
    return false;
  bool isTrue = !IsZeroReal(x->value.re);
  if (op == OP_OR && isTrue)
    result = NewValueCell(TrueValue);
  if (op == OP_AND && !isTrue)
    result = NewValueCell(FalseValue);
  return result != nullptr;
}

// A bare name that is no variable of the store but a routine, called without
// arguments, or a built-in word that is no constant.
static bool NameMayCall(const Cell* c) {
  if (BoundRecord(c))
    return false;
  GlobalMeaning meaning = ClassifyGlobalName(c->name);
  if (meaning.record)
    return false;
  return meaning.procedure ||
         (meaning.op && DispatchTable[meaning.op].kind != OperatorClass::NoOperand);
}

// A chain nested deeper than this is taken to change values without a look
// inside: the walk meets its own depth limit there, and the look must not
// overflow the stack first (LOAD of {150/v, ...} into v grew one that did).
constexpr int MaxChangeLookDepth = 200;

static bool MayChangeValuesWithin(const Cell* c, int depth) {
  if (depth > MaxChangeLookDepth)
    return c != nullptr;
  for (; c; c = c->next) {
    switch (c->kind) {
    case CellKind::Constant:
    case CellKind::Parameter:
      break;
    case CellKind::Name:
      if (c->args || NameMayCall(c))
        return true;
      break;
    case CellKind::Operator:
      if (DispatchTable[c->op].kind == OperatorClass::NoOperand)
        break;  // a constant or a switch
      if (!IsPureOperator(c->op) || MayChangeValuesWithin(c->operands, depth + 1))
        return true;
      break;
    case CellKind::List:
      if (MayChangeValuesWithin(c->elements, depth + 1))
        return true;
      break;
    case CellKind::Sublist:
      if (MayChangeValuesWithin(c->items, depth + 1))
        return true;
      break;
    default:
      return true;
    }
  }
  return false;
}

bool MayChangeValues(const Cell* c) { return MayChangeValuesWithin(c, 0); }

void RunTwoOperands(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  int op = node->op;
  Cell* first = node->operands;
  bool xOwned = true, yOwned = true;
  Cell *x = nullptr, *y = nullptr;
  Evaluate(xOwned, valuesOnly, final, first, x);
  if (ErrorText.empty() && ShortCircuit(op, x, result)) {
    Release(x, xOwned);
    return;
  }
  // A first operand shared with a variable's value must outlive what the
  // others do: l | F(i), where F assigns l, would free it under the join.
  if (!xOwned && x && MayChangeValues(OperandAfter(first))) {
    x = CopyCell(x);
    xOwned = true;
  }
  Evaluate(yOwned, valuesOnly, final, OperandAfter(first), y);
  if (ErrorText.empty()) {
    if (op == OP_BAR)
      BarOperator(x, y, result);
    else if (op == OP_TEXTCOLOR)
      RunTextColor(x, y, OperandAfter(OperandAfter(first)));
    else if (op == OP_WINDOW)
      RunWindow(x, y, OperandAfter(OperandAfter(first)));
    else
      ApplyBinary(valuesOnly, final, op, x, y, result);
  }
  Release(x, xOwned);
  Release(y, yOwned);
}

// ---------------------------------------------------------------- the dispatch

void ModuleNotAvailable(std::string_view what) {
  SetError(std::string(what) + " is not available in this version of QK");
}

void ModuleNotAvailable(int op) {
  ModuleNotAvailable(op > 0 && op < OperatorRowCount ? OperatorTable[op].name : "This operation");
}

void NullOperator(bool, bool, Cell*, Cell*&) { SetError("BUG -- null op code encountered"); }

void AliasOperator(bool, bool, Cell*, Cell*&) {}  // the compiler never leaves an alias row

void ExecuteOperator(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  result = nullptr;
  int op = node->op < OperatorRowCount ? int(node->op) : int(OP_NO_OP);
  const DispatchRow& row = DispatchTable[op];
  if (row.kind == OperatorClass::Statement && !EvaluatingInput) {
    SetError("Cannot use " + OpName(op) + " in calculator mode");
    return;
  }
  row.handler(valuesOnly, final, node, result);
}

// ---------------------------------------------------------------- services

bool EvaluateShared(Cell* code, Cell*& result, bool final) {
  bool owned = true;
  result = nullptr;
  Evaluate(owned, false, final, code, result);
  return owned;
}

Cell* EvaluateCopy(Cell* code, bool final) {
  bool copy = false;
  Cell* value = nullptr;
  Evaluate(copy, false, final, code, value);
  if (!ErrorText.empty()) {
    FreeCells(value);  // what an operator left before the error
    value = nullptr;
  }
  return value;
}

void EvaluateToValue(bool keepBig, bool valuesOnly, Cell* code, Value& v) {
  bool owned = true;
  Cell* result = nullptr;
  Evaluate(owned, valuesOnly, true, code, result);
  v = UndefinedValue;
  if (ErrorText.empty() && CellIsKind(result, CellKind::Constant)) {
    v = result->value;
    if (v.kind == ValueKind::String)
      v = DuplicateValue(result->value);
    if (IsBig(v) && keepBig)
      CopyBigNumber(result->value, v);
    if (IsBig(v) && !keepBig)
      v = BigNumberToFloat(result->value);
  }
  Release(result, owned);
}

void DisplayValue(Cell* node) {
  bool owned = true;
  Cell* v = nullptr;
  Evaluate(owned, false, true, node->operands, v);
  if (!ErrorText.empty()) {
    Release(v, owned);  // DISPLAY(1<TRUE) left a cell behind here
    return;
  }
  // Without a screen the value is left whole as the run's notice, which the
  // batch runner prints after the result; nothing pages and nothing waits.
  if (BatchMode) {
    NoticeText = FirstValueLine(v, false, WholeValueWidth);
    Release(v, owned);
    ResultNotice = "Value displayed";
    return;
  }
  bool overflowed = false;
  std::string text = FormatChain(v, true, false, 50, true, overflowed);
  if (!overflowed && !CellIsKind(v, CellKind::Matrix))
    ShowMessage(text.substr(0, 80));
  Release(v, owned);
  ResultNotice = "Value displayed";
}
