// GRAPH from the entry to the finished picture (compiled, sampled once per
// pixel column with refinement, drawn with its axes into the framebuffer and
// kept as the last graph), for a built-in function and for a FUNCTION of the
// subroutine window; beside it what a user would script instead: python3
// sampling the same 640 columns with math.sin and drawing the polyline into
// a 640 x 480 bytearray, timed in the same run (a child process, best of
// five timeit rounds), reported as the counters py_us and ratio.
#include <benchmark/benchmark.h>

#include "BenchWindow.h"
#include "CommandFigure.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/GraphDisplay.h"
#include "modules/Graphics2D.h"
#include "names/VariableStore.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"

namespace {

// The python3 alternative: 640 samples of sin over -10..10 joined by
// Bresenham lines in a bytearray; microseconds per picture, or -1.
double PythonMicroseconds() {
  const char* script =
      "import timeit\n"
      "setup='''\n"
      "import math\n"
      "W, H = 640, 480\n"
      "def line(fb, x0, y0, x1, y1):\n"
      "    dx, dy = abs(x1 - x0), -abs(y1 - y0)\n"
      "    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)\n"
      "    e = dx + dy\n"
      "    while True:\n"
      "        if 0 <= x0 < W and 0 <= y0 < H: fb[y0 * W + x0] = 15\n"
      "        if x0 == x1 and y0 == y1: return\n"
      "        e2 = 2 * e\n"
      "        if e2 >= dy: e += dy; x0 += sx\n"
      "        if e2 <= dx: e += dx; y0 += sy\n"
      "def graph():\n"
      "    fb = bytearray(W * H)\n"
      "    last = None\n"
      "    for px in range(W):\n"
      "        y = math.sin(-10 + px / W * 20)\n"
      "        p = (px, round((10 - y) / 20 * H))\n"
      "        if last: line(fb, last[0], last[1], p[0], p[1])\n"
      "        last = p\n"
      "    return fb\n"
      "'''\n"
      "print(min(timeit.repeat('graph()', setup, number=20, repeat=5)) / 20 * 1e6)\n";
  std::string command = "python3 - 2>/dev/null <<'EOF'\n" + std::string(script) + "EOF\n";
  return FigurePrintedBy(command);
}

double PythonFigure() {
  static double us = PythonMicroseconds();
  return us;
}

const char* const Routines[] = {
    "FUNCTION WAVE(x)",
    "RETURN SIN(x)*x/10",
    "END",
};

// One picture per iteration: a fresh picture (outside the timing), then the
// entry compiled, run and finished as the batch run finishes it.
void GraphEntry(benchmark::State& state, const char* text) {
  BatchMode = true;
  std::vector<EditLine*> window = MakeSubroutineWindow(Routines);
  for (auto _ : state) {
    state.PauseTiming();
    EraseGraphics();
    ResultNotice.clear();
    state.ResumeTiming();
    ResetPass();
    EditLine* line = NewLine(nullptr, nullptr, 1);
    line->text = text;
    CompileLine(line);
    std::string label;
    Cell* result = nullptr;
    ExecuteEntry(line, label, result);
    FinishGraphDisplay();
    FreeCells(result);
    FreeLine(line);
    if (!ErrorText.empty()) {
      state.SkipWithError(ErrorText.c_str());
      break;
    }
  }
  EraseGraphics();
  ErrorText.clear();
  FreeSubroutineWindow(window);
  ClearVariables();
  double py = PythonFigure();
  state.counters["py_us"] = py;
  if (py > 0)
    state.counters["ratio"] =
        benchmark::Counter(py * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_GraphSinEntryToPicture(benchmark::State& state) { GraphEntry(state, "GRAPH(SIN(x), x)"); }
BENCHMARK(BM_GraphSinEntryToPicture)->Unit(benchmark::kMillisecond);

void BM_GraphOfUserFunction(benchmark::State& state) { GraphEntry(state, "GRAPH(WAVE(x), x)"); }
BENCHMARK(BM_GraphOfUserFunction)->Unit(benchmark::kMillisecond);

void BM_GraphOfTanWithItsAsymptotes(benchmark::State& state) {
  GraphEntry(state, "GRAPH(TAN(x), x)");
}
BENCHMARK(BM_GraphOfTanWithItsAsymptotes)->Unit(benchmark::kMillisecond);

}  // namespace
