// The numeric methods as entries run them, against what a user would pick
// instead, in the same run:
// - IN of a smooth integrand against the same Gauss-Kronrod rule on a C++
//   double function (the cost of evaluating the formula) and a python3
//   composite Simpson rule of 1000 panels (what one writes by hand);
// - SOLVEPOLY of degree 20 against Eigen's eigenvalues of the plain
//   companion matrix in double (no balancing, no polishing), and of degree
//   500 (Aberth's iteration, polling for ESC) against the complex
//   eigenvalues of its companion matrix, which no poll can interrupt;
// - 640 evaluations, as a graph makes them, of FIN against IN and of DIFFG
//   against DIF.
#include <benchmark/benchmark.h>

#include "CommandFigure.h"

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/Quadrature.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

namespace {

// Runs the entry's code `state` times; the best time in seconds.
double RunEntryCode(benchmark::State& state, const char* entry, std::string& shown) {
  ClearVariables();
  ResetPass();
  EditLine* line = NewLine(nullptr, nullptr, 1);
  line->text = entry;
  CompileLine(line);
  ResolveParameters = true;
  double best = 1e30;
  long before = HeapUse();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool copy = false;
    Cell* result = nullptr;
    Evaluate(copy, false, true, line->code, result);
    shown = result && result->kind == CellKind::Constant ? std::to_string(result->value.re.x) : "";
    if (result && result->kind == CellKind::List)
      shown = "list";
    FreeCells(result);
    std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    best = std::fmin(best, taken.count());
  }
  state.counters["heap_kept"] = static_cast<double>(HeapUse() - before);
  FreeLine(line);
  if (!ErrorText.empty())
    state.SkipWithError(ErrorText.c_str());
  ErrorText.clear();
  return best;
}

double PythonSimpsonSeconds() {
  const char* command = "python3 -c \"import timeit; print(min(timeit.repeat('"
                        "import math\\nh=1/1000\\ns=math.exp(0)+math.exp(-1)\\n"
                        "for i in range(1,1000): s+=(4 if i%2 else 2)*math.exp(-(i*h)**2)\\n"
                        "s*h/3', number=1, repeat=5)))\" 2>/dev/null";
  return FigurePrintedBy(command);
}

void BM_IntegralOfSmoothIntegrand(benchmark::State& state) {
  std::string shown;
  double qk = RunEntryCode(state, "IN(EXP(-x^2), x = 0 TO 1)", shown);
  auto start = std::chrono::steady_clock::now();
  QuadratureResult r;
  QuadratureGoal goal;
  goal.firstPieces = 1 << NumberSettings.integrationDepth;  // as IN's first look
  for (int i = 0; i < 100; ++i)
    r = AdaptiveIntegral(
        [](double x, std::complex<double>& y) {
          y = std::exp(-x * x);
          return true;
        },
        0, 1, goal);
  std::chrono::duration<double> native = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(r);
  double python = PythonSimpsonSeconds();
  state.counters["qk_us"] = qk * 1e6;
  state.counters["double_rule_us"] = native.count() / 100 * 1e6;
  state.counters["python_simpson_us"] = python * 1e6;
  state.counters["evaluations"] = r.evaluations;
}
BENCHMARK(BM_IntegralOfSmoothIntegrand)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_RootsOfDegree20(benchmark::State& state) {
  std::string shown;
  double qk = RunEntryCode(
      state, "SOLVEPOLY((1,-2,3,-4,5,-6,7,-8,9,-10,11,-12,13,-14,15,-16,17,-18,19,-20,21))", shown);
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < 20; ++k) {
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(20, 20);
    for (int j = 0; j < 20; ++j)
      a(0, j) = (j % 2 ? -1.0 : 1.0) * -(j + 2);
    for (int i = 1; i < 20; ++i)
      a(i, i - 1) = 1;
    Eigen::EigenSolver<Eigen::MatrixXd> solver(a, false);
    benchmark::DoNotOptimize(solver.eigenvalues());
  }
  std::chrono::duration<double> eigen = std::chrono::steady_clock::now() - start;
  state.counters["qk_us"] = qk * 1e6;
  state.counters["eigen_plain_us"] = eigen.count() / 20 * 1e6;
}
BENCHMARK(BM_RootsOfDegree20)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_RootsOfDegree500(benchmark::State& state) {
  std::string shown;
  double qk = RunEntryCode(state, "SOLVEPOLY(LIST(SIN(k)+COS(k)*SQRT(-1), k = 1 TO 501))", shown);
  Eigen::MatrixXcd a = Eigen::MatrixXcd::Zero(500, 500);
  std::complex<double> lead(std::sin(1.0), std::cos(1.0));
  for (int j = 0; j < 500; ++j)
    a(0, j) = -std::complex<double>(std::sin(j + 2.0), std::cos(j + 2.0)) / lead;
  for (int i = 1; i < 500; ++i)
    a(i, i - 1) = 1;
  auto start = std::chrono::steady_clock::now();
  Eigen::ComplexEigenSolver<Eigen::MatrixXcd> solver(a, false);
  benchmark::DoNotOptimize(solver.eigenvalues());
  std::chrono::duration<double> eigen = std::chrono::steady_clock::now() - start;
  state.counters["qk_ms"] = qk * 1e3;
  state.counters["eigen_companion_ms"] = eigen.count() * 1e3;
}
BENCHMARK(BM_RootsOfDegree500)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GraphOfFin(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(FIN(SIN(k*t/100), t = 0 TO 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfFin)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GraphOfIn(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(IN(SIN(k*t/100), t = 0 TO 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfIn)->Unit(benchmark::kMillisecond)->Iterations(5);

// A kink that moves with k: IN adapts to each point, FIN pays its fixed price.
void BM_GraphOfFinAtAKink(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(FIN(SQRT(ABS(t-k/640)), t = 0 TO 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfFinAtAKink)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GraphOfInAtAKink(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(IN(SQRT(ABS(t-k/640)), t = 0 TO 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfInAtAKink)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GraphOfDiffg(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(DIFFG(SIN(k*x/100), x, 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfDiffg)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GraphOfDif(benchmark::State& state) {
  std::string shown;
  state.counters["qk_ms"] =
      RunEntryCode(state, "SUM(DIF(SIN(k*x/100), x = 1), k, 1, 640)", shown) * 1e3;
}
BENCHMARK(BM_GraphOfDif)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
