// OperatorDispatch: the dispatch table of the evaluator (interp/Dispatch.h)
// and the thin handlers that give each module's entry point the one
// signature of a row. A handler here does no work of its own beyond
// choosing the module's entry and its switch; the operation itself is the
// module's.
#include "interp/Dispatch.h"

#include <iterator>
#include <string>

#include "interp/Evaluator.h"
#include "interp/ListString.h"
#include "interp/Statement.h"
#include "lang/Cells.h"
#include "modules/Calculus.h"
#include "modules/ColourTiming.h"
#include "modules/EquationSolver.h"
#include "modules/GraphDisplay.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Matrix.h"
#include "modules/MatrixEditor.h"
#include "modules/MatrixOperators.h"
#include "modules/Modules.h"
#include "modules/Polynomial.h"
#include "modules/PrintEcho.h"
#include "modules/Utility.h"
#include "modules/ValueFiles.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "screen/StatusLine.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/Settings.h"

// ---------------------------------------------------------------- commands

#define ROW(name) static void name(bool valuesOnly, bool final, Cell* node, Cell*& result)
// Marks all four parameters as used, so a handler that needs only some of them compiles without
// warnings. It does not stop the handler from using them in its next line. The closing semicolon
// comes from the place of use.
#define UNUSED (void)valuesOnly, (void) final, (void)node, (void)result

// The command is not given the result slot, so result stays as the evaluator passed it in. The
// same holds for the other rows here that pass on the node alone.
ROW(TableRow) {
  UNUSED;
  TableCommand(node);
}
// SolveCommand cannot hand its solutions back as the value of this row, because it never sees
// result; SOLVEPOLY below is given the slot and can.
ROW(SolveRow) {
  UNUSED;
  SolveCommand(node);
}
ROW(FsolveRow) {
  UNUSED;
  FsolveCommand(node);
}
// SOLVEPOLY fills result but is not told whether the evaluation is final. That fits
// NumericOnlyOperator in NumericSupport.cpp, which lists it among the operations that can be
// computed only at numbers.
ROW(SolvePolyRow) {
  UNUSED;
  SolvePolyFunction(node, result);
}
// EVALPOLY does get final, unlike SOLVEPOLY, and is missing from the numeric-only list. At a
// matrix its work is done by EvaluatePolynomialAtMatrix, which takes the same flag.
ROW(EvalPolyRow) {
  UNUSED;
  EvalPolyFunction(final, node, result);
}
// IMPLICIT is given the result slot as well as the node, and it too counts as numeric-only in
// NeedsNumbers, which is why final is not passed on.
ROW(ImplicitRow) {
  UNUSED;
  ImplicitCommand(node, result);
}
// Serves six operators: DOTGRAPH, GRAPH, QUICKG, SKETCH, PARAMG and POLARG. Nothing but the node
// is handed over to tell them apart, so GraphCommand has to read the kind of graph from it.
// DrawPass::Live marks a command being run now; ConnectModules gives the same function to
// PlaneRedrawing for drawing the display list again.
ROW(GraphRow) {
  UNUSED;
  GraphCommand(node, DrawPass::Live);
}
// One entry for eleven rows: LINE, RECT, PLOT, MARK, UNMARK, LISTG, FILL and the four WRITEAT
// forms. A new drawing operator can share this handler as long as DrawingCommand recognises its
// number in the node.
ROW(DrawingRow) {
  UNUSED;
  DrawingCommand(node, DrawPass::Live);
}
// The file module's graph and work-file commands are not carried yet.
ROW(LoadGraphRow) {
  UNUSED;
  LoadGraphCommand(node);
}
// SAVEGRAPH and FSAVEGRAPH both come here, and no flag is passed, so any difference between the
// two must be made from the node inside SaveGraphCommand.
ROW(SaveGraphRow) {
  UNUSED;
  SaveGraphCommand(node);
}
// Shared by SAVE and FSAVE. The false says the output is to be saved, while PRINT below calls the
// same function with true; SAVE and FSAVE themselves differ only by the node.
ROW(SaveRow) {
  UNUSED;
  SaveOrPrintCommand(node, false);
}
// PRINT is the printing side of SaveOrPrintCommand, so a change to how values are written out for
// SAVE may change what PRINT gives too.
ROW(PrintRow) {
  UNUSED;
  SaveOrPrintCommand(node, true);
}
ROW(LoadRow) {
  UNUSED;
  LoadCommand(node);
}
// PrintGraph takes no arguments: the node is not handed on, so nothing in it can influence the
// printing.
ROW(PrintGraphRow) {
  UNUSED;
  PrintGraph();
}
// FREQUENCIES and HISTOGRAM are one function with a switch, false here and true below. Both
// receive the result slot and both draw as a live pass, and this function too is registered in
// PlaneRedrawing for drawing again.
ROW(FrequenciesRow) {
  UNUSED;
  FrequencyFunction(node, result, false, DrawPass::Live);
}
ROW(HistogramRow) {
  UNUSED;
  FrequencyFunction(node, result, true, DrawPass::Live);
}
// Passes the node itself rather than values worked out from it, so ForgetCommand sees its operands
// as they were written.
ROW(ForgetRow) {
  UNUSED;
  ForgetCommand(node);
}
// IN and INTEG share IntegrateFunction and differ only in the last argument, false here and true
// for INTEG. Swapping the two flags would exchange the operators without any complaint from the
// compiler.
ROW(InRow) {
  UNUSED;
  IntegrateFunction(node, result, false);
}
// FIN has a function of its own instead of a third switch value on IntegrateFunction.
ROW(FinRow) {
  UNUSED;
  FinFunction(node, result);
}
ROW(IntegRow) {
  UNUSED;
  IntegrateFunction(node, result, true);
}
// DIF receives final, while IN, FIN, INTEG and DIFFG do not. Those four are listed in
// NumericOnlyOperator as computable only at numbers; DIF is not, so its answer may depend on the
// kind of evaluation.
ROW(DifRow) {
  UNUSED;
  DifFunction(final, node, result);
}
ROW(DiffgRow) {
  UNUSED;
  DiffGraphFunction(node, result);
}
// Nine operators arrive here: SIGMA, PRODUCT, LENGTH, AVERAGE, STANDEV, MAX, MIN, REGR and LIST.
// ListFunction has to choose by the node's operator number. SUM has no path through this handler,
// since its row holds AliasOperator.
ROW(ListRow) {
  UNUSED;
  ListFunction(node, result, final);
}
ROW(MatrixRow) {
  UNUSED;
  MatrixFunction(node, result, final);
}
// The editor gets the node but not the result slot, so MEDIT gives no value to the expression
// around it.
ROW(MeditRow) {
  UNUSED;
  MatrixEditCommand(node);
}
// ONES, ZERO and EYE use the same function, which must tell them apart by the node's operator
// number.
ROW(SpecialMatrixRow) {
  UNUSED;
  SpecialMatrix(node, result, final);
}
// The one handler that reads valuesOnly, and the one that chooses between two functions by final;
// this is why it does without the UNUSED line. RandomNumbers runs only when final is true. In any
// other evaluation the node goes to KeepRandom, which also learns whether only values are wanted.
ROW(RandomRow) {
  if (final)
    RandomNumbers(node, result);
  else
    KeepRandom(valuesOnly, node, result);
}
// Used by GRAPH3D, PARAMG3D, MATRIXG and CURVE3D. There is no DrawPass argument as in the 2-D
// rows, and accordingly ConnectModules puts no 3-D function into PlaneRedrawing.
ROW(Graph3DRow) {
  UNUSED;
  Graph3DCommand(node);
}
// Running this row is itself the mistake: its one effect is the message, and result is left alone.
// EVAL at the start of a definition therefore has to be dealt with before the evaluator would
// reach this handler.
ROW(EvalRow) {
  UNUSED;
  SetError("Use EVAL only at the beginning of a definition");
}
ROW(DiagRow) {
  UNUSED;
  DiagFunction(node, result, final);
}
// ROWVECTOR and COLVECTOR come here together, and the direction has to be read from the node
// because no flag is passed.
ROW(VectorRow) {
  UNUSED;
  VectorFunction(node, result, final);
}
// SORT is told whether the evaluation is final although NeedsNumbers counts it among the
// numeric-only operators, so the two facts should not be taken as one rule.
ROW(SortRow) {
  UNUSED;
  SortFunction(node, result, final);
}
ROW(FieldRow) {
  UNUSED;
  FieldCommand(node, DrawPass::Live);
}
// TRAJ and LEVELC run the same function with false and true. TRAJ leaves result as the function
// filled it, so it can be used as a value.
ROW(TrajRow) {
  UNUSED;
  TrajectoryFunction(node, result, false, DrawPass::Live);
}
ROW(LevelcRow) {
  UNUSED;
  TrajectoryFunction(node, result, true, DrawPass::Live);
  // LEVELC is a command without a value, so whatever TrajectoryFunction left in result is freed
  // here. Without this line the cells would be passed on as the value of the command, as they are
  // for TRAJ.
  FreeCells(result);
}
ROW(DisplayRow) {
  UNUSED;
  DisplayValue(node);
}

// ---------------------------------------------------------------- statements

static void MarkerResult(ValueKind kind, Cell*& result) {
  // Builds an ordinary UNDEFINED cell and then changes only the kind of its value. The mark thus
  // travels through result like any other value, and a block can be seen to end, whereas an
  // untouched result would look the same as a command that gave no value.
  result = NewUndefinedCell();
  result->value.kind = kind;
}

// END does no work of its own: it only reports that it was reached, and the code running the block
// has to act on the kind of the returned value.
ROW(EndRow) {
  UNUSED;
  MarkerResult(ValueKind::End, result);
}
// The result slot goes along with the node, so the statement can pass something back to whoever
// runs the surrounding block. WHILE, UNTIL and FOR are called in the same way.
ROW(IfRow) {
  UNUSED;
  IfStatement(node, result);
}
// ELSE reports itself by a kind different from that of END, so the code that runs the lines of an
// IF can tell the end of the first branch from the end of the whole statement.
ROW(ElseRow) {
  UNUSED;
  MarkerResult(ValueKind::Else, result);
}
ROW(WhileRow) {
  UNUSED;
  WhileStatement(node, result);
}
// RepeatStatement receives no node, because nothing is to be read at the top of the loop. The
// condition belongs to UNTIL, whose row does pass its node.
ROW(RepeatRow) {
  UNUSED;
  RepeatStatement(result);
}
ROW(UntilRow) {
  UNUSED;
  UntilStatement(node, result);
}
ROW(ForRow) {
  UNUSED;
  ForStatement(node, result);
}
// Shared by EXIT, PROCEDURE and FUNCTION, which are errors whenever they are evaluated through the
// table. The name comes from the node, so one handler gives each its own message, for example
// "EXIT unexpected".
ROW(UnexpectedRow) {
  UNUSED;
  SetError(std::string(OperatorName(node->op)) + " unexpected");
}
// INPUT, INPUTS, INPUTAT and INPUTSAT differ only by the node. The statement has no access to
// result, so what is typed cannot come back as the value of this row.
ROW(InputRow) {
  UNUSED;
  InputStatement(node);
}
ROW(WriteRow) {
  UNUSED;
  WriteStatement(node);
}
// RETURN is given the result slot, unlike INPUT and WRITE, so it has a way to pass something up to
// the code that is running the routine.
ROW(ReturnRow) {
  UNUSED;
  ReturnStatement(node, result);
}
// GRAPHICS, TEXT and PAUSE use no operands, yet their rows must have the class Statement and not
// NoOperand, because ClassOf tests for statement keywords before it looks at the other groups.
ROW(GraphicsRow) {
  UNUSED;
  ShowGraphicsScreen();
}
ROW(TextRow) {
  UNUSED;
  ShowTextScreen();
}
ROW(PauseRow) {
  UNUSED;
  PauseCommand();
}

// ---------------------------------------------------------------- switches, which give no value

static void SetNotice(const char* text) { ResultNotice = text; }

ROW(EraseRow) {
  UNUSED;
  EraseGraphics();
}
// Changes the setting and leaves the screen alone: a picture already drawn keeps its axes or its
// lack of them, as the notice says. The notice is also the one visible answer, since no value is
// set.
ROW(AxisOnRow) {
  UNUSED;
  PictureSettings.axes = true;
  SetNotice("Axes will show on next graphics screen");
}
ROW(AxisOffRow) {
  UNUSED;
  PictureSettings.axes = false;
  SetNotice("Axes will not show on next graphics screen");
}
ROW(BeepRow) {
  UNUSED;
  BeepCommand();
}
ROW(DegreeRow) {
  UNUSED;
  SetDegreeMode();
}
ROW(RadianRow) {
  UNUSED;
  SetRadianMode();
}
// The numbers given to SetThickness choose both the thing and its weight: 1 is a thin line, 2 a
// thick line, 3 thick text and 4 thin text. The order is reversed between lines and text, so the
// codes cannot be worked out from one another.
ROW(ThickLineRow) {
  UNUSED;
  SetThickness(2);
}
ROW(ThinLineRow) {
  UNUSED;
  SetThickness(1);
}
ROW(ThickTextRow) {
  UNUSED;
  SetThickness(3);
}
ROW(ThinTextRow) {
  UNUSED;
  SetThickness(4);
}
// The name is the opposite of the flag: keeping the line style means varyLines is false, and
// VARYLINE sets it to true.
ROW(KeepLineRow) {
  UNUSED;
  PictureSettings.varyLines = false;
  SetNotice("Line style or color will not change automatically");
}
ROW(VaryLineRow) {
  UNUSED;
  PictureSettings.varyLines = true;
  SetNotice("Line style or color will change automatically");
}
// Sets the flag without a notice, unlike the axis and line switches, so the command ends without
// any visible answer from here.
ROW(WordWrapOnRow) {
  UNUSED;
  WordWrap = true;
}
ROW(WordWrapOffRow) {
  UNUSED;
  WordWrap = false;
}

// ---------------------------------------------------------------- constants

// The cross-hair may be read while a graph is showing or kept where the
// graphics module can read it back.
static Value CrossHair(bool vertical) {
  // A 2-D graph counts as at hand when it is kept in memory or on disk, even if it is not on the
  // screen. For any other place, only a graph that is showing now will do.
  bool graphAtHand =
      GraphState == GraphPlace::Memory2D || GraphState == GraphPlace::Disk2D || GraphShowing;
  // Both tests come before CrossHairValue is called, so without a usable graph, or with one whose
  // name text marks it as having no cross-hair, CROSSX and CROSSY are UNDEFINED and no error is
  // raised.
  if (!graphAtHand || GraphNameText == NoCrossHairText)
    return UndefinedValue;
  return CrossHairValue(vertical);
}

// The double parameter lets whole numbers, such as the colour differences below, be converted on
// their way to RealValue.
static Value RealOf(double x) { return RealValue(x); }

// The constants of 111..146.
static Value ConstantValue(int op) {
  // A colour's value is its distance from OP_BLACK, so the sixteen colour operators must stay
  // consecutive and in this order. BLACK is 122 - 122 = 0, CYAN is 125 - 122 = 3 and WHITE is 137
  // - 122 = 15. Inserting an operator among them would shift the colours after it.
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
  // false asks for the horizontal coordinate and true, in the next case, for the vertical one.
  case OP_CROSSX:
    return CrossHair(false);
  case OP_CROSSY:
    return CrossHair(true);
  case OP_COLOR:
    return RealOf(PictureSettings.drawingColour);
  case OP_BKCOLOR:
    return RealOf(PictureSettings.backgroundColour);
  case OP_MAXCOLOR:
    return RealOf(MaxColour);
  case OP_WINDOWLEFT:
    return RealValue(PictureSettings.windowLeft);
  case OP_WINDOWRIGHT:
    return RealValue(PictureSettings.windowRight);
  case OP_WINDOWTOP:
    return RealValue(PictureSettings.windowTop);
  case OP_WINDOWBOTTOM:
    return RealValue(PictureSettings.windowBottom);
  // INTOL, INDEPTH, SOLVETOL and MATRIXTOL only read the settings. Changing them goes through
  // separate one-operand operators, rows 211 to 213 and 219 of the table.
  case OP_INTOL:
    return RealValue(NumberSettings.integrationTolerance);
  case OP_INDEPTH:
    return RealOf(NumberSettings.integrationDepth);
  case OP_SOLVETOL:
    return RealValue(NumberSettings.solveTolerance);
  case OP_MATRIXTOL:
    return RealValue(NumberSettings.matrixTolerance);
  // A new constant that gets a ConstantRow in the table but no case above also lands here and
  // silently reads as UNDEFINED.
  default:
    return UndefinedValue;  // UNDEFINED itself
  }
}

// The value is looked up each time the row runs, so names such as COLOR or WINDOWLEFT give the
// setting of that moment and not the one in force when the line was entered.
ROW(ConstantRow) {
  UNUSED;
  // A new cell is made for every use, so the caller can change or free the result without touching
  // the shared constants or the settings.
  result = NewUndefinedCell();
  result->value = ConstantValue(node->op);
}

#undef UNUSED
#undef ROW

// ---------------------------------------------------------------- value routines

// The settings of 210..219 on a plain value: the result stays UNDEFINED.
static Value PrecisionSetting(const Value& v) { return SetDisplayPrecision(v), UndefinedValue; }
static Value IntegrationToleranceSetting(const Value& v) {
  // The comma runs the setter first, drops whatever it returns and then yields UNDEFINED. That
  // gives a setter the same shape as SinValue or SqrtValue, a Value made from a Value, which the
  // unary column of the table needs. The other settings are wrapped in the same way.
  return SetIntegrationTolerance(v), UndefinedValue;
}
static Value IntegrationDepthSetting(const Value& v) {
  return SetIntegrationDepth(v), UndefinedValue;
}
static Value SolveToleranceSetting(const Value& v) { return SetSolveTolerance(v), UndefinedValue; }
// WAIT changes no setting, but it takes one plain value and gives none, so it fits the same
// wrapper.
static Value WaitSetting(const Value& v) { return WaitCommand(v), UndefinedValue; }
// The second argument of SetColourCommand picks the colour to change: 1 for drawing, 2 for the
// background and 3 for the axes.
static Value ColourSetting(const Value& v) { return SetColourCommand(v, 1), UndefinedValue; }
static Value BackgroundColourSetting(const Value& v) {
  return SetColourCommand(v, 2), UndefinedValue;
}
static Value AxisColourSetting(const Value& v) { return SetColourCommand(v, 3), UndefinedValue; }
static Value LineStyleSetting(const Value& v) { return LineStyleCommand(v), UndefinedValue; }
static Value MatrixToleranceSetting(const Value& v) {
  return SetMatrixToleranceValue(v), UndefinedValue;
}

// The operands arrive in the order they are written, and the divisor of a left division is the
// first one, so they are exchanged: 2\10 calls DivideValues(10, 2) and gives 5. This serves plain
// values; a matrix operand goes to MatrixBinary, where the same operator is a linear solve.
static Value LeftDivide(const Value& a, const Value& b) { return DivideValues(b, a); }

// ---------------------------------------------------------------- the table

using K = OperatorClass;

// clang-format off
// ORDER: one row per OperatorTable row, in operator-number order.
constexpr DispatchRow DispatchTable[OperatorRowCount] = {
    //        op                class       handler           unary value routine          binary
    /*   0 */ {OP_NO_OP,        K::None,      NullOperator,     nullptr,                     nullptr},
    /*   1 */ {OP_TABLE,        K::Command,   TableRow,         nullptr,                     nullptr},
    /*   2 */ {OP_SOLVE,        K::Command,   SolveRow,         nullptr,                     nullptr},
    /*   3 */ {OP_FSOLVE,       K::Command,   FsolveRow,        nullptr,                     nullptr},
    /*   4 */ {OP_SOLVEPOLY,    K::Command,   SolvePolyRow,     nullptr,                     nullptr},
    /*   5 */ {OP_EVALPOLY,     K::Command,   EvalPolyRow,      nullptr,                     nullptr},
    /*   6 */ {OP_IMPLICIT,     K::Command,   ImplicitRow,      nullptr,                     nullptr},
    /*   7 */ {OP_IMP,          K::None,      AliasOperator,    nullptr,                     nullptr},
    /*   8 */ {OP_DOTGRAPH,     K::Command,   GraphRow,         nullptr,                     nullptr},
    /*   9 */ {OP_DTG,          K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  10 */ {OP_GRAPH,        K::Command,   GraphRow,         nullptr,                     nullptr},
    /*  11 */ {OP_GR,           K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  12 */ {OP_QUICKG,       K::Command,   GraphRow,         nullptr,                     nullptr},
    /*  13 */ {OP_QU,           K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  14 */ {OP_SKETCH,       K::Command,   GraphRow,         nullptr,                     nullptr},
    /*  15 */ {OP_SK,           K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  16 */ {OP_PARAMG,       K::Command,   GraphRow,         nullptr,                     nullptr},
    /*  17 */ {OP_PA,           K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  18 */ {OP_POLARG,       K::Command,   GraphRow,         nullptr,                     nullptr},
    /*  19 */ {OP_PO,           K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  20 */ {OP_LINE,         K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  21 */ {OP_RECT,         K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  22 */ {OP_PLOT,         K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  23 */ {OP_MARK,         K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  24 */ {OP_UNMARK,       K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  25 */ {OP_LOADGRAPH,    K::Command,   LoadGraphRow,     nullptr,                     nullptr},
    /*  26 */ {OP_SAVEGRAPH,    K::Command,   SaveGraphRow,     nullptr,                     nullptr},
    /*  27 */ {OP_FSAVEGRAPH,   K::Command,   SaveGraphRow,     nullptr,                     nullptr},
    /*  28 */ {OP_PRINTGRAPH,   K::Command,   PrintGraphRow,    nullptr,                     nullptr},
    /*  29 */ {OP_SAVE,         K::Command,   SaveRow,          nullptr,                     nullptr},
    /*  30 */ {OP_FSAVE,        K::Command,   SaveRow,          nullptr,                     nullptr},
    /*  31 */ {OP_PRINT,        K::Command,   PrintRow,         nullptr,                     nullptr},
    /*  32 */ {OP_LOAD,         K::Command,   LoadRow,          nullptr,                     nullptr},
    /*  33 */ {OP_LISTG,        K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  34 */ {OP_WRITEAT,      K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  35 */ {OP_WRITEATC,     K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  36 */ {OP_VWRITEAT,     K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  37 */ {OP_VWRITEATC,    K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  38 */ {OP_FILL,         K::Command,   DrawingRow,       nullptr,                     nullptr},
    /*  39 */ {OP_FREQUENCIES,  K::Command,   FrequenciesRow,   nullptr,                     nullptr},
    /*  40 */ {OP_HISTOGRAM,    K::Command,   HistogramRow,     nullptr,                     nullptr},
    /*  41 */ {OP_FORGET,       K::Command,   ForgetRow,        nullptr,                     nullptr},
    /*  42 */ {OP_IN,           K::Command,   InRow,            nullptr,                     nullptr},
    /*  43 */ {OP_FIN,          K::Command,   FinRow,           nullptr,                     nullptr},
    /*  44 */ {OP_INTEG,        K::Command,   IntegRow,         nullptr,                     nullptr},
    /*  45 */ {OP_DIF,          K::Command,   DifRow,           nullptr,                     nullptr},
    /*  46 */ {OP_DIFFG,        K::Command,   DiffgRow,         nullptr,                     nullptr},
    /*  47 */ {OP_SIGMA,        K::Command,   ListRow,          nullptr,                     nullptr},
    /*  48 */ {OP_SUM,          K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  49 */ {OP_PRODUCT,      K::Command,   ListRow,          nullptr,                     nullptr},
    /*  50 */ {OP_LENGTH,       K::Command,   ListRow,          nullptr,                     nullptr},
    /*  51 */ {OP_AVERAGE,      K::Command,   ListRow,          nullptr,                     nullptr},
    /*  52 */ {OP_STANDEV,      K::Command,   ListRow,          nullptr,                     nullptr},
    /*  53 */ {OP_MAX,          K::Command,   ListRow,          nullptr,                     nullptr},
    /*  54 */ {OP_MIN,          K::Command,   ListRow,          nullptr,                     nullptr},
    /*  55 */ {OP_REGR,         K::Command,   ListRow,          nullptr,                     nullptr},
    /*  56 */ {OP_LIST,         K::Command,   ListRow,          nullptr,                     nullptr},
    /*  57 */ {OP_MATRIX,       K::Command,   MatrixRow,        nullptr,                     nullptr},
    /*  58 */ {OP_MEDIT,        K::Command,   MeditRow,         nullptr,                     nullptr},
    /*  59 */ {OP_ONES,         K::Command,   SpecialMatrixRow, nullptr,                     nullptr},
    /*  60 */ {OP_ZERO,         K::Command,   SpecialMatrixRow, nullptr,                     nullptr},
    /*  61 */ {OP_EYE,          K::Command,   SpecialMatrixRow, nullptr,                     nullptr},
    /*  62 */ {OP_RANDOM,       K::Command,   RandomRow,        nullptr,                     nullptr},
    /*  63 */ {OP_GRAPH3D,      K::Command,   Graph3DRow,       nullptr,                     nullptr},
    /*  64 */ {OP_GR3,          K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  65 */ {OP_PARAMG3D,     K::Command,   Graph3DRow,       nullptr,                     nullptr},
    /*  66 */ {OP_PA3,          K::None,      AliasOperator,    nullptr,                     nullptr},
    /*  67 */ {OP_MATRIXG,      K::Command,   Graph3DRow,       nullptr,                     nullptr},
    /*  68 */ {OP_CURVE3D,      K::Command,   Graph3DRow,       nullptr,                     nullptr},
    /*  69 */ {OP_EVAL,         K::Command,   EvalRow,          nullptr,                     nullptr},
    /*  70 */ {OP_DIAG,         K::Command,   DiagRow,          nullptr,                     nullptr},
    /*  71 */ {OP_ROWVECTOR,    K::Command,   VectorRow,        nullptr,                     nullptr},
    /*  72 */ {OP_COLVECTOR,    K::Command,   VectorRow,        nullptr,                     nullptr},
    /*  73 */ {OP_SORT,         K::Command,   SortRow,          nullptr,                     nullptr},
    /*  74 */ {OP_FIELD,        K::Command,   FieldRow,         nullptr,                     nullptr},
    /*  75 */ {OP_TRAJ,         K::Command,   TrajRow,          nullptr,                     nullptr},
    /*  76 */ {OP_LEVELC,       K::Command,   LevelcRow,        nullptr,                     nullptr},
    /*  77 */ {OP_DISPLAY,      K::Command,   DisplayRow,       nullptr,                     nullptr},
    /*  78 */ {OP_END,          K::Statement, EndRow,           nullptr,                     nullptr},
    /*  79 */ {OP_IF,           K::Statement, IfRow,            nullptr,                     nullptr},
    /*  80 */ {OP_ELSE,         K::Statement, ElseRow,          nullptr,                     nullptr},
    /*  81 */ {OP_WHILE,        K::Statement, WhileRow,         nullptr,                     nullptr},
    /*  82 */ {OP_REPEAT,       K::Statement, RepeatRow,        nullptr,                     nullptr},
    /*  83 */ {OP_UNTIL,        K::Statement, UntilRow,         nullptr,                     nullptr},
    /*  84 */ {OP_FOR,          K::Statement, ForRow,           nullptr,                     nullptr},
    /*  85 */ {OP_EXIT,         K::Statement, UnexpectedRow,    nullptr,                     nullptr},
    /*  86 */ {OP_INPUT,        K::Statement, InputRow,         nullptr,                     nullptr},
    /*  87 */ {OP_INPUTS,       K::Statement, InputRow,         nullptr,                     nullptr},
    /*  88 */ {OP_INPUTAT,      K::Statement, InputRow,         nullptr,                     nullptr},
    /*  89 */ {OP_INPUTSAT,     K::Statement, InputRow,         nullptr,                     nullptr},
    /*  90 */ {OP_WRITE,        K::Statement, WriteRow,         nullptr,                     nullptr},
    /*  91 */ {OP_RETURN,       K::Statement, ReturnRow,        nullptr,                     nullptr},
    /*  92 */ {OP_GRAPHICS,     K::Statement, GraphicsRow,      nullptr,                     nullptr},
    /*  93 */ {OP_TEXT,         K::Statement, TextRow,          nullptr,                     nullptr},
    /*  94 */ {OP_PAUSE,        K::Statement, PauseRow,         nullptr,                     nullptr},
    /*  95 */ {OP_PROCEDURE,    K::Statement, UnexpectedRow,    nullptr,                     nullptr},
    /*  96 */ {OP_FUNCTION,     K::Statement, UnexpectedRow,    nullptr,                     nullptr},
    /*  97 */ {OP_ERASE,        K::NoOperand, EraseRow,         nullptr,                     nullptr},
    /*  98 */ {OP_AXISON,       K::NoOperand, AxisOnRow,        nullptr,                     nullptr},
    /*  99 */ {OP_AXISOFF,      K::NoOperand, AxisOffRow,       nullptr,                     nullptr},
    /* 100 */ {OP_BEEP,         K::NoOperand, BeepRow,          nullptr,                     nullptr},
    /* 101 */ {OP_DEGREE,       K::NoOperand, DegreeRow,        nullptr,                     nullptr},
    /* 102 */ {OP_RADIAN,       K::NoOperand, RadianRow,        nullptr,                     nullptr},
    /* 103 */ {OP_THICKLINE,    K::NoOperand, ThickLineRow,     nullptr,                     nullptr},
    /* 104 */ {OP_THINLINE,     K::NoOperand, ThinLineRow,      nullptr,                     nullptr},
    /* 105 */ {OP_THICKTEXT,    K::NoOperand, ThickTextRow,     nullptr,                     nullptr},
    /* 106 */ {OP_THINTEXT,     K::NoOperand, ThinTextRow,      nullptr,                     nullptr},
    /* 107 */ {OP_KEEPLINE,     K::NoOperand, KeepLineRow,      nullptr,                     nullptr},
    /* 108 */ {OP_VARYLINE,     K::NoOperand, VaryLineRow,      nullptr,                     nullptr},
    /* 109 */ {OP_WORDWRAPON,   K::NoOperand, WordWrapOnRow,    nullptr,                     nullptr},
    /* 110 */ {OP_WORDWRAPOFF,  K::NoOperand, WordWrapOffRow,   nullptr,                     nullptr},
    /* 111 */ {OP_I,            K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 112 */ {OP_E,            K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 113 */ {OP_PI,           K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 114 */ {OP_PI_ALIAS,     K::None,      AliasOperator,    nullptr,                     nullptr},
    /* 115 */ {OP_UNDEFINED,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 116 */ {OP_TRUE,         K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 117 */ {OP_FALSE,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 118 */ {OP_CROSSX,       K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 119 */ {OP_CROSSY,       K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 120 */ {OP_COLOR,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 121 */ {OP_BKCOLOR,      K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 122 */ {OP_BLACK,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 123 */ {OP_BLUE,         K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 124 */ {OP_GREEN,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 125 */ {OP_CYAN,         K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 126 */ {OP_RED,          K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 127 */ {OP_MAGENTA,      K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 128 */ {OP_BROWN,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 129 */ {OP_LIGHTGRAY,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 130 */ {OP_DARKGRAY,     K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 131 */ {OP_LIGHTBLUE,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 132 */ {OP_LIGHTGREEN,   K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 133 */ {OP_LIGHTCYAN,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 134 */ {OP_LIGHTRED,     K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 135 */ {OP_LIGHTMAGENTA, K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 136 */ {OP_YELLOW,       K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 137 */ {OP_WHITE,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 138 */ {OP_MAXCOLOR,     K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 139 */ {OP_WINDOWLEFT,   K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 140 */ {OP_WINDOWRIGHT,  K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 141 */ {OP_WINDOWTOP,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 142 */ {OP_WINDOWBOTTOM, K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 143 */ {OP_INTOL,        K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 144 */ {OP_INDEPTH,      K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 145 */ {OP_SOLVETOL,     K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 146 */ {OP_MATRIXTOL,    K::NoOperand, ConstantRow,      nullptr,                     nullptr},
    /* 147 */ {OP_NOT,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 148 */ {OP_CHS,          K::Unary,     RunOneOperand,    NegateValue,                 nullptr},
    /* 149 */ {OP_SQUARE,       K::Unary,     RunOneOperand,    SquareValue,                 nullptr},
    /* 150 */ {OP_SQRT,         K::Unary,     RunOneOperand,    SqrtValue,                   nullptr},
    /* 151 */ {OP_SQRT_ALIAS,   K::None,      AliasOperator,    nullptr,                     nullptr},
    /* 152 */ {OP_SIN,          K::Unary,     RunOneOperand,    SinValue,                    nullptr},
    /* 153 */ {OP_COS,          K::Unary,     RunOneOperand,    CosValue,                    nullptr},
    /* 154 */ {OP_TAN,          K::Unary,     RunOneOperand,    TanValue,                    nullptr},
    /* 155 */ {OP_COT,          K::Unary,     RunOneOperand,    CotValue,                    nullptr},
    /* 156 */ {OP_SEC,          K::Unary,     RunOneOperand,    SecValue,                    nullptr},
    /* 157 */ {OP_CSC,          K::Unary,     RunOneOperand,    CscValue,                    nullptr},
    /* 158 */ {OP_ASIN,         K::Unary,     RunOneOperand,    AsinValue,                   nullptr},
    /* 159 */ {OP_ACOS,         K::Unary,     RunOneOperand,    AcosValue,                   nullptr},
    /* 160 */ {OP_ATAN,         K::Unary,     RunOneOperand,    AtanValue,                   nullptr},
    /* 161 */ {OP_EXP,          K::Unary,     RunOneOperand,    ExpValue,                    nullptr},
    /* 162 */ {OP_LN,           K::Unary,     RunOneOperand,    LnValue,                     nullptr},
    /* 163 */ {OP_LOG10,        K::Unary,     RunOneOperand,    Log10Value,                  nullptr},
    /* 164 */ {OP_SINH,         K::Unary,     RunOneOperand,    SinhValue,                   nullptr},
    /* 165 */ {OP_COSH,         K::Unary,     RunOneOperand,    CoshValue,                   nullptr},
    /* 166 */ {OP_TANH,         K::Unary,     RunOneOperand,    TanhValue,                   nullptr},
    /* 167 */ {OP_ASINH,        K::Unary,     RunOneOperand,    AsinhValue,                  nullptr},
    /* 168 */ {OP_ACOSH,        K::Unary,     RunOneOperand,    AcoshValue,                  nullptr},
    /* 169 */ {OP_ATANH,        K::Unary,     RunOneOperand,    AtanhValue,                  nullptr},
    /* 170 */ {OP_ABS,          K::Unary,     RunOneOperand,    AbsValue,                    nullptr},
    /* 171 */ {OP_INT,          K::Unary,     RunOneOperand,    IntPartValue,                nullptr},
    /* 172 */ {OP_FRAC,         K::Unary,     RunOneOperand,    FracPartValue,               nullptr},
    /* 173 */ {OP_FACT,         K::Unary,     RunOneOperand,    FactorialValue,              nullptr},
    /* 174 */ {OP_LNGAMMA,      K::Unary,     RunOneOperand,    LnGammaValue,                nullptr},
    /* 175 */ {OP_HEX,          K::Unary,     RunOneOperand,    ToHexValue,                  nullptr},
    /* 176 */ {OP_BIN,          K::Unary,     RunOneOperand,    ToBinValue,                  nullptr},
    /* 177 */ {OP_INTEGER,      K::Unary,     RunOneOperand,    ToSignedValue,               nullptr},
    /* 178 */ {OP_RE,           K::Unary,     RunOneOperand,    RealPartValue,               nullptr},
    /* 179 */ {OP_IM,           K::Unary,     RunOneOperand,    ImagPartValue,               nullptr},
    /* 180 */ {OP_PAR,          K::Unary,     RunOneOperand,    ParityValue,                 nullptr},
    /* 181 */ {OP_FIX,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 182 */ {OP_FLOAT,        K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 183 */ {OP_ISALIST,      K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 184 */ {OP_ISBIGNUM,     K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 185 */ {OP_NUMERATOR,    K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 186 */ {OP_DENOMINATOR,  K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 187 */ {OP_CONJ,         K::Unary,     RunOneOperand,    ConjugateValue,              nullptr},
    /* 188 */ {OP_TRANS,        K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 189 */ {OP_TRANSPOSE,    K::Unary,     RunOneOperand,    ConjugateValue,              nullptr},
    /* 190 */ {OP_DET,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 191 */ {OP_TRACE,        K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 192 */ {OP_LU,           K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 193 */ {OP_QR,           K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 194 */ {OP_RREF,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 195 */ {OP_RANK,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 196 */ {OP_ROWS,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 197 */ {OP_COLS,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 198 */ {OP_BALANCE,      K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 199 */ {OP_CHARPOLY,     K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 200 */ {OP_EIGENVAL,     K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 201 */ {OP_EIG,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 202 */ {OP_SVD,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 203 */ {OP_PINV,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 204 */ {OP_COND,         K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 205 */ {OP_ASC,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 206 */ {OP_CHR,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 207 */ {OP_UPCASE,       K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 208 */ {OP_STR,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 209 */ {OP_VAL,          K::Unary,     RunOneOperand,    nullptr,                     nullptr},
    /* 210 */ {OP_PRECISION,    K::Unary,     RunOneOperand,    PrecisionSetting,            nullptr},
    /* 211 */ {OP_SETINTOL,     K::Unary,     RunOneOperand,    IntegrationToleranceSetting, nullptr},
    /* 212 */ {OP_SETINDEPTH,   K::Unary,     RunOneOperand,    IntegrationDepthSetting,     nullptr},
    /* 213 */ {OP_SETSOLVETOL,  K::Unary,     RunOneOperand,    SolveToleranceSetting,       nullptr},
    /* 214 */ {OP_WAIT,         K::Unary,     RunOneOperand,    WaitSetting,                 nullptr},
    /* 215 */ {OP_SETCOLOR,     K::Unary,     RunOneOperand,    ColourSetting,               nullptr},
    /* 216 */ {OP_SETBKCOLOR,   K::Unary,     RunOneOperand,    BackgroundColourSetting,     nullptr},
    /* 217 */ {OP_AXISCOLOR,    K::Unary,     RunOneOperand,    AxisColourSetting,           nullptr},
    /* 218 */ {OP_LINESTYLE,    K::Unary,     RunOneOperand,    LineStyleSetting,            nullptr},
    /* 219 */ {OP_SETMATRIXTOL, K::Unary,     RunOneOperand,    MatrixToleranceSetting,      nullptr},
    /* 220 */ {OP_BAR,          K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 221 */ {OP_AND,          K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 222 */ {OP_OR,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 223 */ {OP_XOR,          K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 224 */ {OP_LT,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 225 */ {OP_GT,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 226 */ {OP_LE,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 227 */ {OP_LE_ALIAS,     K::None,      AliasOperator,    nullptr,                     nullptr},
    /* 228 */ {OP_GE,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 229 */ {OP_GE_ALIAS,     K::None,      AliasOperator,    nullptr,                     nullptr},
    /* 230 */ {OP_EQ,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 231 */ {OP_NE,           K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 232 */ {OP_PLUS,         K::Binary,    RunTwoOperands,   nullptr,                     AddValues},
    /* 233 */ {OP_MINUS,        K::Binary,    RunTwoOperands,   nullptr,                     SubtractValues},
    /* 234 */ {OP_TIMES,        K::Binary,    RunTwoOperands,   nullptr,                     MultiplyValues},
    /* 235 */ {OP_DIVIDE,       K::Binary,    RunTwoOperands,   nullptr,                     DivideValues},
    /* 236 */ {OP_LEFTDIV,      K::Binary,    RunTwoOperands,   nullptr,                     LeftDivide},
    /* 237 */ {OP_ELDIV,        K::Binary,    RunTwoOperands,   nullptr,                     DivideValues},
    /* 238 */ {OP_ELTIMES,      K::Binary,    RunTwoOperands,   nullptr,                     MultiplyValues},
    /* 239 */ {OP_ATAN2,        K::Binary,    RunTwoOperands,   nullptr,                     Atan2Value},
    /* 240 */ {OP_ROOT,         K::Binary,    RunTwoOperands,   nullptr,                     RootValues},
    /* 241 */ {OP_DIV,          K::Binary,    RunTwoOperands,   nullptr,                     IntDivValues},
    /* 242 */ {OP_MOD,          K::Binary,    RunTwoOperands,   nullptr,                     ModValues},
    /* 243 */ {OP_POWER,        K::Binary,    RunTwoOperands,   nullptr,                     PowerValues},
    /* 244 */ {OP_BINOM,        K::Binary,    RunTwoOperands,   nullptr,                     BinomValue},
    /* 245 */ {OP_POS,          K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 246 */ {OP_TEXTCOLOR,    K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 247 */ {OP_WINDOW,       K::Binary,    RunTwoOperands,   nullptr,                     nullptr},
    /* 248 */ {OP_WI,           K::None,      AliasOperator,    nullptr,                     nullptr},
};
// clang-format on

// The class a row must have: what the operator table's groups and operand
// counts say of its number, so that the compiler (which reads the groups)
// and the evaluator (which reads the class) agree on every row.
static constexpr OperatorClass ClassOf(int op) {
  // Aliases have to be sorted out first. The later tests go by operator number alone, so the
  // second spelling of <= at 227, for instance, would otherwise fall through to Binary and its row
  // with class None would be rejected.
  if (op == OP_NO_OP || OperatorTable[op].alias)
    return OperatorClass::None;
  // The order of the tests decides the class when an operator would match more than one group; the
  // statement keywords come first, so GRAPHICS and PAUSE are statements even though they take no
  // operands.
  if (IsStatementKeyword(op))
    return OperatorClass::Statement;
  // Commands are found by their special arguments and not by a count. Their handlers receive the
  // whole node and read the arguments themselves.
  if (IsSpecialArgumentOp(op))
    return OperatorClass::Command;
  if (IsNoOperandOp(op))
    return OperatorClass::NoOperand;
  if (IsOneOperandOp(op))
    return OperatorClass::Unary;
  // Binary is what remains after all other tests. An operator that was added without being put
  // into a group is therefore expected to be Binary, and the operand count checked below is what
  // shows up the mistake if it takes fewer than two.
  return OperatorClass::Binary;
}

// Evaluated by the compiler through the static_assert at the end, so it costs nothing at run time,
// and a table that breaks a rule does not build. It can use only what is constexpr, which is why
// both tables and the group tests must stay so.
static constexpr bool RowsFollowTheOperatorTable() {
  for (int op = 0; op < OperatorRowCount; op++) {
    const DispatchRow& row = DispatchTable[op];
    // Comparing the number stored in the row with its index catches rows that were swapped, left
    // out or inserted. If row 10 were missing, the row for 11 would stand at index 10 and fail
    // here. The class is compared separately, because a row in the right place may still be
    // treated differently by the compiler and the evaluator.
    if (row.op != op || row.kind != ClassOf(op))
      return false;
    // Only the rows of the class may carry a value routine. (The address of
    // a routine is no constant to compare in every build, so only the rows
    // that must hold null are compared.)
    if (row.kind != OperatorClass::Unary && row.unary != nullptr)
      return false;
    // The rule works in one direction only. A Binary row may hold null here, as the comparisons,
    // the logical operators and | do, so a forgotten value routine is not noticed by this check.
    if (row.kind != OperatorClass::Binary && row.binary != nullptr)
      return false;
    // The count is tested for the three classes with plain operands. Commands and statements pass
    // whatever their count is, since they are not run by operand number.
    int count = OperatorTable[op].count;
    if (row.kind == OperatorClass::NoOperand && count != 0)
      return false;
    // The postfix operators (², ! and ") count 0: their operand is written before them.
    if (row.kind == OperatorClass::Unary && count != 1 && count != 0)
      return false;
    // Asks for at least two operands and not exactly two, so an operator that takes more can still
    // be a Binary row and go through RunTwoOperands.
    if (row.kind == OperatorClass::Binary && count < 2)
      return false;
  }
  return true;
}
// The table is declared with this bound, so it has the right length even if rows are missing at
// its end. Such rows would be filled with defaults, and the comparison of row number and index in
// the check below is what exposes them.
static_assert(std::size(DispatchTable) == OperatorRowCount);
// A failure does not name the row. The quickest way to find it is to compare the index comments of
// the table with the operator numbers around the latest change, then the class against the order
// of tests in ClassOf.
static_assert(RowsFollowTheOperatorTable(), "a dispatch row is out of order or of the wrong class");
