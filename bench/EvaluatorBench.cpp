// The cost of one evaluation step: a numeric formula, a call of a one-line
// function, and the common path of the interrupt check; each beside the same
// work done by a python3 loop in the same run (what a user would script
// instead), reported as the counters py_ns and ratio.
#include <benchmark/benchmark.h>

#include "CommandFigure.h"

#include <cstdio>
#include <string>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "interp/Calls.h"
#include "interp/Evaluator.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"

namespace {

EditLine* Compile(const char* text) {
  EditLine* line = NewLine(nullptr, nullptr, 1);
  line->text = text;
  CompileLine(line);
  return line;
}

void Run(const char* text) {
  ResetPass();
  EditLine* line = Compile(text);
  std::string label;
  Cell* result = nullptr;
  ExecuteEntry(line, label, result);
  FreeCells(result);
  FreeLine(line);
}

// Nanoseconds per loop of `statement` timed by python3's timeit, or -1.
double PythonNanoseconds(const char* setup, const char* statement) {
  std::string command = "python3 -c \"import timeit; n=1000000; print(min(timeit.repeat('" +
                        std::string(statement) + "', '" + setup +
                        "', number=n, repeat=5)) / n * 1e9)\" 2>/dev/null";
  return FigurePrintedBy(command);
}

// Evaluates the compiled entry `steps`-step formula in copy mode, as an
// entry's code is run, and frees the result.
void EvaluateLoop(benchmark::State& state, const char* text, int steps, double pythonNs) {
  ClearVariables();
  Run("a = 2");
  Run("b = 3");
  Run("f(x) = x+1");
  EditLine* line = Compile(text);
  ResolveParameters = true;
  for (auto _ : state) {
    bool copy = false;
    Cell* result = nullptr;
    Evaluate(copy, false, true, line->code, result);
    benchmark::DoNotOptimize(result);
    FreeCells(result);
  }
  FreeLine(line);
  ClearVariables();
  state.SetItemsProcessed(state.iterations() * steps);
  state.counters["ns_per_step"] =
      benchmark::Counter(static_cast<double>(state.iterations() * steps),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["py_ns"] = pythonNs;
}

// a*(b+1)-a/b: the steps -, *, a, +, b, 1, /, a, b.
void BM_NumericFormula(benchmark::State& state) {
  static double py = PythonNanoseconds("a=2.0; b=3.0", "a*(b+1)-a/b");
  EvaluateLoop(state, "a*(b+1)-a/b", 9, py);
}
BENCHMARK(BM_NumericFormula);

// f(2) with f(x) = x+1: the steps F, 2, +, X, 1, with the push and pop.
void BM_UserFunctionCall(benchmark::State& state) {
  static double py = PythonNanoseconds("def f(x): return x+1", "f(2)");
  EvaluateLoop(state, "f(2)", 5, py);
}
BENCHMARK(BM_UserFunctionCall);

// The check every step makes: heap and stack, the key queue, the counter.
void BM_PollInterrupt(benchmark::State& state) {
  static double py = PythonNanoseconds("k=[]", "k or None");
  ErrorText.clear();
  for (auto _ : state)
    PollInterrupt();
  ErrorText.clear();
  state.counters["py_ns"] = py;
}
BENCHMARK(BM_PollInterrupt);

}  // namespace
