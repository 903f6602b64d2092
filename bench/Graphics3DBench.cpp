// 3-D graphs from entry to picture: a 60 x 60 grid of a formula of the
// calculator and of a user FUNCTION of the subroutine window, sampled with
// the bound variables and drawn far to near; turning the view (drawing the
// kept mesh again); against the same grid sampled by python3 in the same
// run (a child process, best of three rounds), which is what a user would
// write to get the numbers alone.
#include <benchmark/benchmark.h>

#include "BenchWindow.h"
#include "CommandFigure.h"

#include <cstdio>
#include <string>
#include <vector>

#include "compile/StatementCompiler.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/GraphDisplay.h"
#include "modules/Graphics3D.h"
#include "names/VariableStore.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"

namespace {

const char* const Routines[] = {
    "FUNCTION PEAK(x, y)",
    "RETURN EXP(-10*(x^2+y^2))",
    "END",
};

void RunGraph(benchmark::State& state, const char* entryText) {
  BatchMode = true;
  std::vector<EditLine*> window = MakeSubroutineWindow(Routines);
  RunEntryTurns(state, entryText);
  GraphShowing = false;
  FreeSubroutineWindow(window);
  ForgetScenes3D();
  ClearPicture();
  ClearVariables();
}

void BM_QkSurface60Formula(benchmark::State& state) {
  RunGraph(state, "GRAPH3D(EXP(-10*(x^2+y^2)), x = -1 TO 1 STEP 60, y = -1 TO 1 STEP 60)");
}
BENCHMARK(BM_QkSurface60Formula)->Unit(benchmark::kMillisecond);

void BM_QkSurface60UserFunction(benchmark::State& state) {
  RunGraph(state, "GRAPH3D(PEAK(x, y), x = -1 TO 1 STEP 60, y = -1 TO 1 STEP 60)");
}
BENCHMARK(BM_QkSurface60UserFunction)->Unit(benchmark::kMillisecond);

// Left on a finished picture: the kept 61 x 61 mesh drawn again in the new view.
void BM_QkTurnSurface60(benchmark::State& state) {
  BatchMode = true;
  EditLine* entry = NewLine(nullptr, nullptr, 1);
  entry->text = "GRAPH3D(EXP(-10*(x^2+y^2)), x = -1 TO 1 STEP 60, y = -1 TO 1 STEP 60)";
  CompileLine(entry);
  std::string label;
  Cell* result = nullptr;
  ExecuteEntry(entry, label, result);
  FreeCells(result);
  for (auto _ : state)
    SpacePictures.takeKey(TwoCodeKey + 75);
  if (!ErrorText.empty())
    state.SkipWithError(ErrorText.c_str());
  ErrorText.clear();
  GraphShowing = false;
  FreeLine(entry);
  ForgetScenes3D();
  ClearPicture();
}
BENCHMARK(BM_QkTurnSurface60)->Unit(benchmark::kMillisecond);

// Seconds to sample the 61 x 61 grid in python3 (best of three), or a
// negative figure when python3 is missing.
double PythonGridSeconds() {
  const char* command = "python3 -c '\n"
                        "import timeit, math\n"
                        "def grid(n):\n"
                        "    return [[math.exp(-10*((-1+2*i/n)**2+(-1+2*j/n)**2))\n"
                        "             for i in range(n + 1)] for j in range(n + 1)]\n"
                        "print(min(timeit.repeat(lambda: grid(60), number=1, repeat=3)))' "
                        "2>/dev/null";
  return FigurePrintedBy(command);
}

void BM_PythonGrid60(benchmark::State& state) {
  double seconds = PythonGridSeconds();
  for (auto _ : state)
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  if (seconds < 0)
    state.SkipWithError("no system python3 (/usr/bin/python3)");
}
BENCHMARK(BM_PythonGrid60)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
