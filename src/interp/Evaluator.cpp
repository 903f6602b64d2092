#include "interp/Evaluator.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "app/ProgramState.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/RunEntry.h"
#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "lang/OperatorTable.h"
#include "modules/BigNumber.h"
#include "modules/Calculus.h"
#include "modules/ColourTiming.h"
#include "modules/EquationSolver.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/ListString.h"
#include "modules/Matrix.h"
#include "modules/MatrixEditor.h"
#include "modules/MatrixOperators.h"
#include "modules/Modules.h"
#include "modules/Polynomial.h"
#include "modules/GraphFiles.h"
#include "modules/PrintEcho.h"
#include "modules/ValueFiles.h"
#include "modules/Statement.h"
#include "modules/Utility.h"
#include "msg/MessageBox.h"
#include "platform/Printer.h"
#include "screen/LineEditor.h"
#include "screen/StatusLine.h"
#include "value/Arithmetic.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/Settings.h"

bool ResolveParameters = false;
int EvalDepth = 0;
bool AxesOn = true;
bool VaryLineStyle = true;

static std::string OpName(int op) { return OperatorTable[op].name; }

static bool IsKind(const Cell* c, CellKind k) { return c && c->kind == k; }
static bool IsList(const Cell* c) { return IsKind(c, CellKind::List); }
static bool IsMatrix(const Cell* c) {
  return IsKind(c, CellKind::Matrix) || IsKind(c, CellKind::MatrixForm);
}
static bool IsConstantOf(const Cell* c, ValueKind k) {
  return IsKind(c, CellKind::Constant) && c->value.kind == k;
}

// Frees an operand that the evaluation handed over (its flag still true).
static void Release(Cell*& c, bool owned) {
  if (owned)
    FreeCells(c);
  c = nullptr;
}

// Appends a chain at *tail and moves tail to the new end.
static Cell** Append(Cell** tail, Cell* chain) {
  *tail = chain;
  while (*tail)
    tail = &(*tail)->next;
  return tail;
}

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
    MatrixSharable(code, asIs, other);
  if (asIs) {
    result = code;
    owned = false;
    return;
  }
  EvaluateMatrix(final, code, result);
}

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
    EvaluateName(owned, final, code, result);
    return;
  case CellKind::Operator:
    ExecuteOperator(valuesOnly, final, code, result);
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
    EvaluateMatrixForm(final, code, result);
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
      SetError("BUG -- attempt to execute Nil code pointer");
    else
      EvaluateCell(owned, valuesOnly, final, code, result);
  }
  // A copy is the caller's own, so a complex result without an imaginary
  // part may become a real; a shared result is never changed.
  if (copyMode && IsConstantOf(result, ValueKind::Complex) && IsZeroReal(result->value.im))
    result->value.kind = ValueKind::Real;
  --EvalDepth;
  if (TraceOn)
    TraceStep(code, result, final);
}

// ---------------------------------------------------------------- commands and statements

// RANDOM while a definition is simplified: kept as a formula over its
// evaluated operands, so that every call draws anew.
static void KeepRandom(bool valuesOnly, Cell* node, Cell*& result) {
  result = NewOpCell(OP_RANDOM, nullptr, nullptr);
  Cell** tail = &result->operands;
  int taken = 0;
  for (Cell* operand = node->operands; operand && taken < 2; operand = operand->next, ++taken) {
    bool copy = false;
    Cell* value = nullptr;
    Evaluate(copy, valuesOnly, false, operand, value);
    tail = Append(tail, value);
  }
}

static void MarkerResult(ValueKind kind, Cell*& result) {
  result = NewUndefinedCell();
  result->value.kind = kind;
}

static bool IsStatement(int op) { return op >= OP_END && op <= OP_FUNCTION; }

// The commands and statements: the node goes to its handler whole, and the
// handler evaluates the operands itself.
static void RunCommand(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  int op = node->op;
  if (IsStatement(op) && !EvaluatingInput) {
    SetError("Cannot use " + OpName(op) + " in calculator mode");
    return;
  }
  switch (op) {
  case OP_TABLE:
    TableCommand(node);
    return;
  case OP_SOLVE:
    SolveCommand(node);
    return;
  case OP_FSOLVE:
    FsolveCommand(node);
    return;
  case OP_SOLVEPOLY:
    SolvePolyFunction(node, result);
    return;
  case OP_EVALPOLY:
    EvalPolyFunction(final, node, result);
    return;
  case OP_IMPLICIT:
    ImplicitCommand(node, result);
    return;
  case OP_DOTGRAPH:
  case OP_GRAPH:
  case OP_QUICKG:
  case OP_SKETCH:
  case OP_PARAMG:
  case OP_POLARG:
    GraphCommand(node);
    return;
  case OP_LINE:
  case OP_RECT:
  case OP_PLOT:
  case OP_MARK:
  case OP_UNMARK:
  case OP_LISTG:
  case OP_WRITEAT:
  case OP_WRITEATC:
  case OP_VWRITEAT:
  case OP_VWRITEATC:
  case OP_FILL:
    DrawingCommand(node);
    return;
  case OP_LOADGRAPH:
    LoadGraphCommand(node);
    return;
  case OP_SAVEGRAPH:
  case OP_FSAVEGRAPH:
    SaveGraphCommand(node);
    return;
  case OP_SAVE:
  case OP_FSAVE:
    SaveOrPrintCommand(node, false);
    return;
  case OP_PRINT:
    SaveOrPrintCommand(node, true);
    return;
  case OP_LOAD:
    LoadCommand(node);
    return;
  case OP_PRINTGRAPH:
    PrintGraph();
    return;
  case OP_FREQUENCIES:
    FrequencyFunction(node, result, false);
    return;
  case OP_HISTOGRAM:
    FrequencyFunction(node, result, true);
    return;
  case OP_FORGET:
    ForgetCommand(node);
    return;
  case OP_IN:
    IntegrateFunction(node, result, false);
    return;
  case OP_FIN:
    FinFunction(node, result);
    return;
  case OP_INTEG:
    IntegrateFunction(node, result, true);
    return;
  case OP_DIF:
    DifFunction(final, node, result);
    return;
  case OP_DIFFG:
    DiffGraphFunction(node, result);
    return;
  case OP_SIGMA:
  case OP_PRODUCT:
  case OP_LENGTH:
  case OP_AVERAGE:
  case OP_STANDEV:
  case OP_MAX:
  case OP_MIN:
  case OP_REGR:
  case OP_LIST:
    ListFunction(node, result, final);
    return;
  case OP_MATRIX:
    MatrixFunction(node, result, final);
    return;
  case OP_MEDIT:
    MatrixEditCommand(node);
    return;
  case OP_ONES:
  case OP_ZERO:
  case OP_EYE:
    SpecialMatrix(node, result, final);
    return;
  case OP_RANDOM:
    if (final)
      RandomNumbers(node, result);
    else
      KeepRandom(valuesOnly, node, result);
    return;
  case OP_GRAPH3D:
  case OP_PARAMG3D:
  case OP_MATRIXG:
  case OP_CURVE3D:
    Graph3DCommand(node);
    return;
  case OP_EVAL:
    SetError("Use EVAL only at the beginning of a definition");
    return;
  case OP_DIAG:
    DiagFunction(node, result, final);
    return;
  case OP_ROWVECTOR:
  case OP_COLVECTOR:
    VectorFunction(node, result, final);
    return;
  case OP_SORT:
    SortFunction(node, result, final);
    return;
  case OP_FIELD:
    FieldCommand(node);
    return;
  case OP_TRAJ:
    TrajectoryFunction(node, result, false);
    return;
  case OP_LEVELC:
    TrajectoryFunction(node, result, true);
    FreeCells(result);
    return;
  case OP_DISPLAY:
    DisplayValue(node);
    return;
  case OP_END:
    MarkerResult(ValueKind::End, result);
    return;
  case OP_IF:
    IfStatement(node, result);
    return;
  case OP_ELSE:
    MarkerResult(ValueKind::Else, result);
    return;
  case OP_WHILE:
    WhileStatement(node, result);
    return;
  case OP_REPEAT:
    RepeatStatement(result);
    return;
  case OP_UNTIL:
    UntilStatement(node, result);
    return;
  case OP_FOR:
    ForStatement(node, result);
    return;
  case OP_EXIT:
  case OP_PROCEDURE:
  case OP_FUNCTION:
    SetError(OpName(op) + " unexpected");
    return;
  case OP_INPUT:
  case OP_INPUTS:
  case OP_INPUTAT:
  case OP_INPUTSAT:
    InputStatement(node);
    return;
  case OP_WRITE:
    WriteStatement(node);
    return;
  case OP_RETURN:
    ReturnStatement(node, result);
    return;
  case OP_GRAPHICS:
    ShowGraphicsScreen();
    return;
  case OP_TEXT:
    ShowTextScreen();
    return;
  case OP_PAUSE:
    PauseCommand();
    return;
  default:
    return;  // alias rows: the compiler never leaves them
  }
}

// ---------------------------------------------------------------- operators without operands

static void SetNotice(const char* text) { ResultNotice = text; }

// The switches of 97..110, which give no value.
static void RunSwitch(int op) {
  switch (op) {
  case OP_ERASE:
    EraseGraphics();
    return;
  case OP_AXISON:
    AxesOn = true;
    SetNotice("Axes will show on next graphics screen");
    return;
  case OP_AXISOFF:
    AxesOn = false;
    SetNotice("Axes will not show on next graphics screen");
    return;
  case OP_BEEP:
    BeepCommand();
    return;
  case OP_DEGREE:
    SetDegreeMode();
    return;
  case OP_RADIAN:
    SetRadianMode();
    return;
  case OP_THICKLINE:
    SetThickness(2);
    return;
  case OP_THINLINE:
    SetThickness(1);
    return;
  case OP_THICKTEXT:
    SetThickness(3);
    return;
  case OP_THINTEXT:
    SetThickness(4);
    return;
  case OP_KEEPLINE:
    VaryLineStyle = false;
    SetNotice("Line style or color will not change automatically");
    return;
  case OP_VARYLINE:
    VaryLineStyle = true;
    SetNotice("Line style or color will change automatically");
    return;
  case OP_WORDWRAPON:
    WordWrap = true;
    return;
  case OP_WORDWRAPOFF:
    WordWrap = false;
    return;
  default:
    return;
  }
}

// The cross-hair may be read while a graph is showing or kept where the
// graphics module can read it back.
static Value CrossHair(bool vertical) {
  bool graphAtHand = GraphState == 0 || GraphState == 2 || GraphShowing;
  if (!graphAtHand || GraphNameText == "\xC7")
    return UndefinedValue;
  return CrossHairValue(vertical);
}

static Value RealOf(double x) { return RealValue(x); }

// The constants of 111..146.
static Value ConstantValue(int op) {
  if (op >= OP_BLACK && op <= OP_WHITE)
    return RealOf(op - OP_BLACK);
  switch (op) {
  case OP_I:
    return ImaginaryUnitValue;
  case OP_E:
    return EValue;
  case OP_PI:
    return PiValue;
  case OP_TRUE:
    return TrueValue;
  case OP_FALSE:
    return FalseValue;
  case OP_CROSSX:
    return CrossHair(false);
  case OP_CROSSY:
    return CrossHair(true);
  case OP_COLOR:
    return RealOf(DrawingColour);
  case OP_BKCOLOR:
    return RealOf(BackgroundColour);
  case OP_MAXCOLOR:
    return RealOf(MaxColour);
  case OP_WINDOWLEFT:
    return RealValue(GraphWindowLeft);
  case OP_WINDOWRIGHT:
    return RealValue(GraphWindowRight);
  case OP_WINDOWTOP:
    return RealValue(GraphWindowTop);
  case OP_WINDOWBOTTOM:
    return RealValue(GraphWindowBottom);
  case OP_INTOL:
    return RealValue(IntegrationTolerance);
  case OP_INDEPTH:
    return RealOf(IntegrationDepth);
  case OP_SOLVETOL:
    return RealValue(SolveTolerance);
  case OP_MATRIXTOL:
    return RealValue(MatrixTolerance);
  default:
    return UndefinedValue;  // UNDEFINED itself
  }
}

static void RunNoOperands(int op, Cell*& result) {
  if (op <= OP_WORDWRAPOFF) {
    RunSwitch(op);
    return;
  }
  result = NewUndefinedCell();
  result->value = ConstantValue(op);
}

// ---------------------------------------------------------------- one operand

using UnaryRoutine = Value (*)(const Value&);

struct UnaryRow {
  int op;
  UnaryRoutine routine;
};

// One-operand operators whose whole work is one routine of the value layer.
constexpr UnaryRow UnaryRoutines[] = {
    {OP_CHS, NegateValue},       {OP_SQUARE, SquareValue},
    {OP_SQRT, SqrtValue},        {OP_SIN, SinValue},
    {OP_COS, CosValue},          {OP_TAN, TanValue},
    {OP_COT, CotValue},          {OP_SEC, SecValue},
    {OP_CSC, CscValue},          {OP_ASIN, AsinValue},
    {OP_ACOS, AcosValue},        {OP_ATAN, AtanValue},
    {OP_EXP, ExpValue},          {OP_LN, LnValue},
    {OP_LOG10, Log10Value},      {OP_SINH, SinhValue},
    {OP_COSH, CoshValue},        {OP_TANH, TanhValue},
    {OP_ASINH, AsinhValue},      {OP_ACOSH, AcoshValue},
    {OP_ATANH, AtanhValue},      {OP_FACT, FactorialValue},
    {OP_LNGAMMA, LnGammaValue},  {OP_ABS, AbsValue},
    {OP_INT, IntPartValue},      {OP_FRAC, FracPartValue},
    {OP_HEX, ToHexValue},        {OP_BIN, ToBinValue},
    {OP_INTEGER, ToSignedValue}, {OP_RE, RealPartValue},
    {OP_IM, ImagPartValue},      {OP_PAR, ParityValue},
    {OP_CONJ, ConjugateValue},   {OP_TRANSPOSE, ConjugateValue},
};

static UnaryRoutine FindUnaryRoutine(int op) {
  for (const UnaryRow& row : UnaryRoutines)
    if (row.op == op)
      return row.routine;
  return nullptr;
}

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

// The settings and commands of 210..219: the result stays UNDEFINED.
static void RunSetting(int op, const Value& v) {
  switch (op) {
  case OP_PRECISION:
    SetDisplayPrecision(v);
    return;
  case OP_SETINTOL:
    SetIntegrationTolerance(v);
    return;
  case OP_SETINDEPTH:
    SetIntegrationDepth(v);
    return;
  case OP_SETSOLVETOL:
    SetSolveTolerance(v);
    return;
  case OP_WAIT:
    WaitCommand(v);
    return;
  case OP_SETCOLOR:
    SetColourCommand(v, 1);
    return;
  case OP_SETBKCOLOR:
    SetColourCommand(v, 2);
    return;
  case OP_AXISCOLOR:
    SetColourCommand(v, 3);
    return;
  case OP_LINESTYLE:
    LineStyleCommand(v);
    return;
  case OP_SETMATRIXTOL:
    SetMatrixToleranceValue(v);
    return;
  default:
    return;
  }
}

// A one-operand operator on the constant x; result holds a fresh UNDEFINED
// that the operator overwrites (or replaces, for the module handlers).
static void UnaryOnConstant(Cell* node, int op, Cell*& x, Cell*& result) {
  const Value& v = x->value;
  Value& out = result->value;
  if (UnaryRoutine routine = FindUnaryRoutine(op)) {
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
    EigenSystem(node, result, x);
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
  else
    RunSetting(op, v);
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
    tail = Append(tail, element);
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
  if (IsList(result) && result->count == 0)
    result->count = 1;
}

static bool IsStringCell(const Cell* c) { return IsConstantOf(c, ValueKind::String); }

static void ApplyUnary(bool valuesOnly, bool final, Cell* node, Cell*& x, Cell*& result) {
  int op = node->op;
  if (op == OP_ISALIST) {
    result = IsList(x) ? NewTrueCell() : NewFalseCell();
  } else if (op == OP_ISBIGNUM) {
    result = IsConstantOf(x, ValueKind::BigNumber) ? NewTrueCell() : NewFalseCell();
  } else if (!x) {
    result = NewUndefinedCell();  // an operand that gave no value, such as a command
  } else if (IsMatrix(x)) {
    MatrixUnary(final, x, op, result);
  } else if (IsList(x) && op != OP_CHR) {
    UnaryOverList(valuesOnly, final, op, x, result);
  } else if (op == OP_CHR) {
    ChrFunction(x, result, final);
  } else if (op == OP_STR) {
    StrFunction(x, result, final);
  } else if (x->kind != CellKind::Constant) {
    SymbolicApply(final, op, x, nullptr, result);
  } else if (!IsStringCell(x) || op == OP_ASC || op == OP_UPCASE || op == OP_VAL) {
    result = NewUndefinedCell();
    UnaryOnConstant(node, op, x, result);
  } else {
    SetError(OpName(op) + " cannot be applied to a string");
  }
}

static void RunOneOperand(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  bool owned = true;
  Cell* x = nullptr;
  Evaluate(owned, valuesOnly, final, node->operands, x);
  if (ErrorText.empty())
    ApplyUnary(valuesOnly, final, node, x, result);
  Release(x, owned);
}

// ---------------------------------------------------------------- two operands

using BinaryRoutine = Value (*)(const Value&, const Value&);

struct BinaryRow {
  int op;
  BinaryRoutine routine;
};

static Value LeftDivide(const Value& a, const Value& b) { return DivideValues(b, a); }

// Two-operand operators whose whole work is one routine of the value layer.
constexpr BinaryRow BinaryRoutines[] = {
    {OP_PLUS, AddValues},         {OP_MINUS, SubtractValues}, {OP_TIMES, MultiplyValues},
    {OP_ELTIMES, MultiplyValues}, {OP_DIVIDE, DivideValues},  {OP_ELDIV, DivideValues},
    {OP_LEFTDIV, LeftDivide},     {OP_ATAN2, Atan2Value},     {OP_BINOM, BinomValue},
    {OP_ROOT, RootValues},        {OP_DIV, IntDivValues},     {OP_MOD, ModValues},
    {OP_POWER, PowerValues},
};

static bool IsComparison(int op) {
  return op == OP_LT || op == OP_GT || op == OP_LE || op == OP_GE || op == OP_EQ || op == OP_NE;
}
static bool IsLogic(int op) { return op == OP_AND || op == OP_OR || op == OP_XOR; }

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
  for (const BinaryRow& row : BinaryRoutines)
    if (row.op == op)
      out = row.routine(a, b);
}

// The operand chain a list operand contributes: its elements; any other
// operand is linked to itself for the duration, so that it repeats.
static Cell* ElementsOf(Cell* operand) {
  if (IsList(operand))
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
    result->count = static_cast<int16_t>(result->count + (IsList(element) ? element->count : 1));
    tail = Append(tail, element);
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
  } else if (IsList(x) || IsList(y)) {
    BinaryOverLists(valuesOnly, final, op, x, y, result);
  } else if ((CellIsUndefined(x) || CellIsUndefined(y)) && op != OP_EQ && op != OP_NE) {
    result = NewUndefinedCell();
  } else if (IsMatrix(x) || IsMatrix(y)) {
    MatrixBinary(final, x, y, op, result);
  } else if (x->kind != CellKind::Constant || y->kind != CellKind::Constant) {
    SymbolicApply(final, op, x, y, result);
  } else if ((!IsStringCell(x) && !IsStringCell(y)) || IsComparison(op) || op == OP_POS) {
    result = NewUndefinedCell();
    BinaryOnConstants(op, x->value, y->value, result);
  } else {
    SetError(OpName(op) + " cannot be applied to a string");
  }
}

// TEXTCOLOR and WINDOW take further operands, evaluated as copies.
static Cell* EvaluateCopy(Cell* code) {
  bool copy = false;
  Cell* value = nullptr;
  Evaluate(copy, false, true, code, value);
  return value;
}

static Cell* OperandAfter(Cell* operand) { return operand ? operand->next : nullptr; }

static void RunTextColor(Cell* x, Cell* y, Cell* third) {
  Cell* z = EvaluateCopy(third);
  if (ErrorText.empty())
    TextColorCommand(x, y, z);
  FreeCells(z);
}

static void RunWindow(Cell* x, Cell* y, Cell* third) {
  Cell* z = EvaluateCopy(third);
  Cell* w = EvaluateCopy(OperandAfter(third));
  WindowCommand(x, y, z, w, false);
  FreeCells(z);
  FreeCells(w);
}

// TRUE OR x and FALSE AND x are decided by their first operand alone.
static bool ShortCircuit(int op, const Cell* x, Cell*& result) {
  if (!IsConstantOf(x, ValueKind::Boolean))
    return false;
  bool isTrue = !IsZeroReal(x->value.re);
  if (op == OP_OR && isTrue)
    result = NewValueCell(TrueValue);
  if (op == OP_AND && !isTrue)
    result = NewValueCell(FalseValue);
  return result != nullptr;
}

static void RunTwoOperands(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  int op = node->op;
  Cell* first = node->operands;
  bool xOwned = true, yOwned = true;
  Cell *x = nullptr, *y = nullptr;
  Evaluate(xOwned, valuesOnly, final, first, x);
  if (ErrorText.empty() && ShortCircuit(op, x, result)) {
    Release(x, xOwned);
    return;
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

void ExecuteOperator(bool valuesOnly, bool final, Cell* node, Cell*& result) {
  result = nullptr;
  int op = node->op;
  if (op == OP_NO_OP)
    SetError("BUG -- null op code encountered");
  else if (op <= OP_FUNCTION)
    RunCommand(valuesOnly, final, node, result);
  else if (op <= OP_MATRIXTOL)
    RunNoOperands(op, result);
  else if (op <= OP_SETMATRIXTOL)
    RunOneOperand(valuesOnly, final, node, result);
  else
    RunTwoOperands(valuesOnly, final, node, result);
}

// ---------------------------------------------------------------- services

void EvaluateToValue(bool keepBig, bool valuesOnly, Cell* code, Value& v) {
  bool owned = true;
  Cell* result = nullptr;
  Evaluate(owned, valuesOnly, true, code, result);
  v = UndefinedValue;
  if (ErrorText.empty() && IsKind(result, CellKind::Constant)) {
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
  if (!ErrorText.empty())
    return;
  bool overflowed = false;
  std::string text = FormatChain(v, true, false, 50, true, overflowed);
  if (!overflowed && !IsKind(v, CellKind::Matrix)) {
    text = text.substr(0, 80);
    // Without a screen the box's text is left as the run's notice, which
    // the batch runner prints after the result.
    if (BatchMode)
      NoticeText = text;
    else
      ShowMessage(text);
  }
  Release(v, owned);
  ResultNotice = "Value displayed";
}
