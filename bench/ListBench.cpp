// SUM(1/i^2, i, 1, 1000000) evaluated as an entry's code is run (copy
// mode, the bound index a variable of its own for the whole sum), against
// what a user would pick instead, timed in the same run: python3's
// sum(1/i**2 for i in range(1, 1000001)) (best of three timeit rounds) and
// the same loop in `bc -l` (one run of the process; bc works to 20 digits).
// The counters give the ratios and the heap in use before and after the sum,
// which must be equal: every cell a step takes is given back.
#include <benchmark/benchmark.h>

#include "CommandFigure.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"

namespace {

constexpr const char* SumEntry = "SUM(1/i^2, i, 1, 1000000)";
constexpr double SumValue = 1.6449330668;  // π²/6 - 1/1000000, near enough

// Seconds of the best of three timeit rounds of the python3 sum, or -1.
double PythonSeconds() {
  const char* command =
      "python3 -c \"import timeit; print(min(timeit.repeat("
      "'sum(1/i**2 for i in range(1, 1000001))', number=1, repeat=3)))\" 2>/dev/null";
  return FigurePrintedBy(command);
}

// Seconds of one bc -l process summing the same series, or -1 (its
// result is checked too, so that a missing bc shows as -1).
double BcSeconds() {
  const char* command = "echo 's=0; for(i=1; i<=1000000; i++) s+=1/i^2; s' | bc -l 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  double sum = FigurePrintedBy(command);
  std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  return std::fabs(sum - SumValue) < 1e-9 ? taken.count() : -1;
}

void BM_SumInverseSquares(benchmark::State& state) {
  ClearVariables();
  ResetPass();
  EditLine* line = NewLine(nullptr, nullptr, 1);
  line->text = SumEntry;
  CompileLine(line);
  ResolveParameters = true;
  long before = HeapUse(), after = 0;
  double sum = 0, qk = 1e30;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool copy = false;
    Cell* result = nullptr;
    Evaluate(copy, false, true, line->code, result);
    if (result && result->kind == CellKind::Constant)
      sum = ToDouble(result->value.re);
    FreeCells(result);
    std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    qk = std::fmin(qk, taken.count());
    after = HeapUse();
  }
  FreeLine(line);
  if (!ErrorText.empty() || std::fabs(sum - SumValue) > 1e-9)
    state.SkipWithError(("unexpected result " + ErrorText).c_str());
  ErrorText.clear();
  double python = PythonSeconds(), bc = BcSeconds();
  state.counters["heap_before"] = static_cast<double>(before);
  state.counters["heap_after"] = static_cast<double>(after);
  state.counters["qk_s"] = qk;  // best of the iterations
  state.counters["python_s"] = python;
  state.counters["bc_s"] = bc;
  state.counters["python_per_qk"] = python > 0 ? python / qk : -1;
  state.counters["bc_per_qk"] = bc > 0 ? bc / qk : -1;
}
BENCHMARK(BM_SumInverseSquares)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
