/*
 * Joins the layers below to the modules above them, then starts the modules. The lower layers
 * reach a module through structures of function pointers such as Services, ModuleCompilers and
 * EditorModules, and ConnectModules fills these. InitModules calls it first and then runs the
 * Inits table from the first row to the last. ModuleOrder takes its names from the same table, so
 * the order reported to a caller cannot drift from the order that runs.
 */
#include "modules/Modules.h"

#include <iterator>
#include <string>

#include "compile/ModuleCompilers.h"
#include "display/FormulaWriter.h"
#include "interp/ListString.h"
#include "interp/Statement.h"
#include "lang/Cells.h"
#include "modules/BraceLiteral.h"
#include "modules/Calculus.h"
#include "modules/ColourTiming.h"
#include "modules/ConfigFile.h"
#include "modules/EquationSolver.h"
#include "modules/Files.h"
#include "modules/GraphDisplay.h"
#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/GraphicsArguments.h"
#include "modules/Help.h"
#include "modules/Matrix.h"
#include "modules/MatrixEditor.h"
#include "modules/MatrixOperators.h"
#include "modules/Polynomial.h"
#include "modules/PrintEcho.h"
#include "modules/RoutineCheck.h"
#include "modules/StartUp.h"
#include "modules/Utility.h"
#include "msg/MessageBox.h"
#include "msg/ModuleOutput.h"
#include "screen/EditorModules.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

constexpr char BigDisplayNoticeText[] = "Preparing Big Number for Display";

// The big-number module, and the box its digit making shows when it lasts.
static void InitBigNumbers() {
  InitBigNumberModule();
  // The hook is called without arguments while OpenMessage needs the text, so a small function
  // supplies it; CloseMessageBox already fits and is assigned as it is.
  BigDisplayNotice.open = [] { OpenMessage(BigDisplayNoticeText); };
  BigDisplayNotice.close = CloseMessageBox;
}

struct ModuleInit {
  const char* name;
  void (*init)();
};

// ORDER: the start-up module must run last; the others as listed.
constexpr ModuleInit Inits[] = {
    {"colour and timing", InitColourTimingModule},
    {"printing and echo", InitPrintEchoModule},
    {"big number", InitBigNumbers},
    {"polynomial", InitPolynomialModule},
    {"matrix operators", InitMatrixOperatorsModule},
    {"matrix", InitMatrixModule},
    {"3-D graphics", InitGraphics3DModule},
    {"help", InitHelpModule},
    {"file", InitFilesModule},
    {"equation solver", InitEquationSolverModule},
    {"2-D graphics", InitGraphics2DModule},
    {"statement", InitStatementModule},
    {"list and string", InitListStringModule},
    {"utility", InitUtilityModule},
    {"matrix editor", InitMatrixEditorModule},
    {"calculus", InitCalculusModule},
    {"start-up", InitStartUpModule},
};
// The header declares ModuleOrder with 17 entries too, so adding or removing a module means
// changing this count, the header's bound and the list of names below.
static_assert(std::size(Inits) == 17);

// Each entry refers to its row by index, so swapping two rows of Inits carries over by itself.
const char* const ModuleOrder[17] = {
    Inits[0].name,  Inits[1].name,  Inits[2].name,  Inits[3].name,  Inits[4].name,  Inits[5].name,
    Inits[6].name,  Inits[7].name,  Inits[8].name,  Inits[9].name,  Inits[10].name, Inits[11].name,
    Inits[12].name, Inits[13].name, Inits[14].name, Inits[15].name, Inits[16].name,
};

void ConnectModules() {
  // Designated initialisers must keep the order in which the structure declares its members. The
  // whole structure is replaced, so a member left out here falls back to its default.
  Services = {
      .matrixUnary = MatrixUnary,
      .matrixBinary = MatrixBinary,
      .matrixSharable = MatrixSharable,
      .evaluateMatrix = EvaluateMatrix,
      .evaluateMatrixForm = EvaluateMatrixForm,
      .eigenSystem = EigenSystem,
      .textColor = TextColorCommand,
      .window = WindowCommand,
      .selectFromMatrix = SelectFromMatrixCell,
      .storeIntoMatrix = StoreIntoMatrix,
  };
  ModuleCompilers = {
      .compileBraceLiteral = CompileBraceLiteral,
      .hasGraphicsArguments = HasGraphicsArguments,
      .compileGraphicsArguments = CompileGraphicsArguments,
  };
  FormulaWriterModules = {.showMatrixWhole = ShowMatrixWhole};
  ExportSources = {.lastGraphPicture = LastGraphPicture};
  // These are the same functions the dispatch rows call with DrawPass::Live, so a redrawn graph
  // goes through the code that first drew it.
  PlaneRedrawing = {
      .graph = GraphCommand,
      .frequencies = FrequencyFunction,
      .field = FieldCommand,
      .trajectory = TrajectoryFunction,
  };
  ModuleOutput = {
      .echoText = EchoText,
      .echoLine = EchoLine,
      .graphicsBoxKey = GraphicsBoxKey,
      .toggleCrossHair = ToggleCrossHair,
  };
  EditorModules = {
      .helpKey = HelpKey,
      .echoKey = EchoKey,
      .echoEntry = EchoEntry,
      .showLastGraph = ShowLastGraph,
      .moveLastGraphKey = MoveLastGraphKey,
      .saveSettingsKey = SaveSettingsKey,
      .workingDirectoryKey = WorkingDirectoryKey,
      .graphDirectoryKey = GraphDirectoryKey,
      .checkRoutinesKey = CheckRoutinesKey,
      .loadWorkFile = LoadWorkFile,
      .saveWorkFile = SaveWorkFile,
      .loadStartWorkFile = LoadStartWorkFile,
  };
}

void InitModules() {
  // Comes before the loop so that an initialisation which calls into a lower layer finds the
  // pointers back to the modules already set.
  ConnectModules();
  // The initialisations return nothing and the loop tests nothing, so an error set by one does not
  // keep the next from running.
  for (const ModuleInit& m : Inits)
    m.init();
}
