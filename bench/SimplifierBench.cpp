// Simplifying products of six sums of four terms, built as the evaluator
// builds them (one SymbolicApply a factor), against what a user would pick
// instead: python3's sympy, timed in the same run through a child process.
//
// Equal sums are collected into a power, (1+X+Y+Z)^6, since the simplifier
// does not expand powers of sums; sympy's product of equal sums collects to
// the same power. Sums that differ in their coefficients, (k+X+k*Y+Z) for
// k = 1..6, are multiplied out and collected into the 84 terms of a
// polynomial of degree 6; sympy's expand does the same work.
#include <benchmark/benchmark.h>

#include "CommandFigure.h"

#include <cstdio>
#include <string>

#include "interp/Simplifier.h"
#include "lang/Cells.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

Cell* Apply(int op, Cell* x, Cell* y) {
  Cell* result = nullptr;
  SymbolicApply(true, op, x, y, result);
  FreeCells(x);
  FreeCells(y);
  return result;
}

Cell* Number(double x) { return NewValueCell(RealValue(x)); }

// k + X + k*Y + Z, simplified as typed.
Cell* Sum(int k) {
  Cell* s = Apply(OP_PLUS, NewNameCell("X", nullptr),
                  Apply(OP_TIMES, Number(k), NewNameCell("Y", nullptr)));
  s = Apply(OP_PLUS, s, NewNameCell("Z", nullptr));
  return Apply(OP_PLUS, s, Number(k));
}

// The terms of a sum in the normal form (sums lean to the left).
int TermCount(const Cell* c) {
  int n = 1;
  for (; c && c->kind == CellKind::Operator && (c->op == OP_PLUS || c->op == OP_MINUS);
       c = c->operands)
    ++n;
  return n;
}

void MultiplySums(benchmark::State& state, bool equal, int expectedTerms) {
  ErrorText.clear();
  Cell* sums[6];
  for (int k = 0; k < 6; ++k)
    sums[k] = Sum(equal ? 1 : k + 1);
  int terms = 0;
  for (auto _ : state) {
    Cell* product = CopyCell(sums[0]);
    for (int k = 1; k < 6; ++k) {
      Cell* next = nullptr;
      SymbolicApply(true, OP_TIMES, product, sums[k], next);
      FreeCells(product);
      product = next;
    }
    terms = TermCount(product);
    FreeCells(product);
  }
  for (Cell*& s : sums)
    FreeCells(s);
  if (!ErrorText.empty() || terms != expectedTerms)
    state.SkipWithError("unexpected result");
  state.counters["terms"] = terms;
  ErrorText.clear();
}

void BM_SimplifyEqualSums(benchmark::State& state) { MultiplySums(state, true, 1); }
BENCHMARK(BM_SimplifyEqualSums)->Unit(benchmark::kMicrosecond);

void BM_SimplifyExpandSums(benchmark::State& state) { MultiplySums(state, false, 84); }
BENCHMARK(BM_SimplifyExpandSums)->Unit(benchmark::kMillisecond);

// Seconds per run of `statement` in python3 with sympy (best of three
// timeit rounds), or a negative figure when python3 or sympy is missing.
// sympy keeps the results of earlier calls, so every run clears that
// cache first, as a fresh formula would find it.
double SympySeconds(const char* setup, const char* statement) {
  std::string command = std::string("python3 -c \"import timeit\ntry:\n import sympy\nexcept "
                                    "ImportError:\n print(-1); raise SystemExit\n") +
                        "n = 20\nt = min(timeit.repeat(" + statement + ", setup=" + setup +
                        ", number=n, repeat=3))\nprint(t / n)\" 2>/dev/null";
  return FigurePrintedBy(command);
}

constexpr const char* SympySetup =
    "'from sympy import symbols, expand, Integer; from sympy.core.cache import clear_cache; "
    "x, y, z = symbols(\\\"x y z\\\")'";

void ReportSympy(benchmark::State& state, const char* statement) {
  double seconds = SympySeconds(SympySetup, statement);
  for (auto _ : state)
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  if (seconds < 0)
    state.SkipWithError("sympy is not installed");
}

// The same product of equal sums, which sympy also collects into a power.
void BM_SympyEqualSums(benchmark::State& state) {
  ReportSympy(state, "'clear_cache(); s = x + y + z + 1; p = s*s*s*s*s*s'");
}
BENCHMARK(BM_SympyEqualSums)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The six different sums multiplied out.
void BM_SympyExpandSums(benchmark::State& state) {
  ReportSympy(state, "'clear_cache(); p = 1\\nfor k in range(1, 7): "
                     "p = expand(p * (Integer(k) + x + k*y + z))'");
}
BENCHMARK(BM_SympyExpandSums)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The product of equal sums expanded: the same 84 terms.
void BM_SympyExpandEqualSums(benchmark::State& state) {
  ReportSympy(state, "'clear_cache(); expand((x + y + z + 1)**6)'");
}
BENCHMARK(BM_SympyExpandEqualSums)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What clearing the cache alone costs, to be taken off the figures above.
void BM_SympyClearCacheOnly(benchmark::State& state) { ReportSympy(state, "'clear_cache()'"); }
BENCHMARK(BM_SympyClearCacheOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
