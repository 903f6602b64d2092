// Routines of the subroutine window against what a user would pick
// instead: the same programs in python3, timed in the same run through a
// child process (best of three rounds).
//
// A FOR loop of 1,000,000 turns adding i*i into a variable, and a
// recursive Fibonacci(25) (242,785 calls), each called as an entry of the
// calculator window would call it; and values that grow at every step.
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
#include "names/VariableStore.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"

namespace {

const char* const Routines[] = {
    "PROCEDURE SQUARES(n)",
    "s = 0",
    "FOR i = 1 TO n",
    "  s = s + i*i",
    "END",
    "END",
    "FUNCTION FIB(n)",
    "IF n < 2",
    "  RETURN n",
    "END",
    "RETURN FIB(n-1) + FIB(n-2)",
    "END",
    "PROCEDURE DEEPSIN(n)",
    "y = x",
    "FOR i = 1 TO n",
    "  y = SIN(y)",
    "END",
    "END",
    "PROCEDURE NEST(n)",
    "v = z",
    "FOR i = 1 TO n",
    "  v = (v, 0)",
    "END",
    "END",
    "PROCEDURE THREE(a, b)",
    "s = STR(a)",
    "c = a + b",
    "t = c * a",
    "END",
    "PROCEDURE CALLS(n)",
    "FOR i = 1 TO n",
    "  THREE(i, 2)",
    "END",
    "END",
};

void RunRoutine(benchmark::State& state, const char* entryText) {
  BatchMode = true;
  std::vector<EditLine*> window = MakeSubroutineWindow(Routines);
  RunEntryTurns(state, entryText);
  FreeSubroutineWindow(window);
  ClearVariables();
}

void BM_QkForLoopMillion(benchmark::State& state) { RunRoutine(state, "SQUARES(1000000)"); }
BENCHMARK(BM_QkForLoopMillion)->Unit(benchmark::kMillisecond);

void BM_QkFibonacci25(benchmark::State& state) { RunRoutine(state, "FIB(25)"); }
BENCHMARK(BM_QkFibonacci25)->Unit(benchmark::kMillisecond);

// Values that grow at every step around unknowns (x, z): a formula nested
// n deep, a list nested n deep. 800 steps of y = SIN(y) took 5.45 s when
// every step evaluated the whole formula again; a step of either copied and
// freed the whole value until the value moved into the new one, so that now
// doubling n doubles the time (python3's nest(n) beside it).
void BM_QkDeepFormula(benchmark::State& state) {
  std::string entry = "DEEPSIN(" + std::to_string(state.range(0)) + ")";
  RunRoutine(state, entry.c_str());
}
BENCHMARK(BM_QkDeepFormula)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_QkDeepList(benchmark::State& state) {
  std::string entry = "NEST(" + std::to_string(state.range(0)) + ")";
  RunRoutine(state, entry.c_str());
}
BENCHMARK(BM_QkDeepList)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// 10,000 calls of a routine of three lines that the general runner runs
// (STR keeps it from the compiled forms): what a call costs in opening and
// closing its frame, the parameters' records pushed and removed (python3's
// calls(10000) beside it).
void BM_QkCallsOfRoutine(benchmark::State& state) { RunRoutine(state, "CALLS(10000)"); }
BENCHMARK(BM_QkCallsOfRoutine)->Unit(benchmark::kMillisecond);

// Seconds per call of `call` in python3 (best of three), or a negative
// figure when python3 is missing.
double PythonSeconds(const char* call) {
  std::string command = std::string("python3 -c '\n"
                                    "import timeit\n"
                                    "def squares(n):\n"
                                    "    s = 0\n"
                                    "    for i in range(1, n + 1):\n"
                                    "        s = s + i*i\n"
                                    "    return s\n"
                                    "def fib(n):\n"
                                    "    if n < 2:\n"
                                    "        return n\n"
                                    "    return fib(n-1) + fib(n-2)\n"
                                    "def three(a, b):\n"
                                    "    s = str(a)\n"
                                    "    c = a + b\n"
                                    "    t = c * a\n"
                                    "def calls(n):\n"
                                    "    for i in range(1, n + 1):\n"
                                    "        three(i, 2)\n"
                                    "def nest(n):\n"
                                    "    v = \"z\"\n"
                                    "    for i in range(1, n + 1):\n"
                                    "        v = (v, 0)\n"
                                    "    return v\n"
                                    "print(min(timeit.repeat(lambda: ") +
                        call + ", number=1, repeat=3)))' 2>/dev/null";
  return FigurePrintedBy(command);
}

void ReportPython(benchmark::State& state, const char* call) {
  double seconds = PythonSeconds(call);
  for (auto _ : state)
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  if (seconds < 0)
    state.SkipWithError("no system python3 (/usr/bin/python3)");
}

void BM_PythonForLoopMillion(benchmark::State& state) { ReportPython(state, "squares(1000000)"); }
BENCHMARK(BM_PythonForLoopMillion)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PythonFibonacci25(benchmark::State& state) { ReportPython(state, "fib(25)"); }
BENCHMARK(BM_PythonFibonacci25)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PythonCallsOfRoutine(benchmark::State& state) { ReportPython(state, "calls(10000)"); }
BENCHMARK(BM_PythonCallsOfRoutine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PythonDeepList(benchmark::State& state) {
  std::string call = "nest(" + std::to_string(state.range(0)) + ")";
  ReportPython(state, call.c_str());
}
BENCHMARK(BM_PythonDeepList)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
