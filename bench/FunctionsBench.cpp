// What SIN, EXP and LN cost per call on calculator values (the Real6
// routines with their kind tests, limits and 40-bit rounding) against the
// C library's double functions that a program would call instead.
#include "value/Functions.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int ArgumentCount = 64;  // arguments cycled through by every benchmark

// Arguments spread over (lo, hi), the same for both sides of a comparison.
struct Arguments {
  double x[ArgumentCount];
  Value v[ArgumentCount];
  Arguments(double lo, double hi) {
    for (int i = 0; i < ArgumentCount; ++i) {
      x[i] = ToReal6(lo + (hi - lo) * (i + 0.5) / ArgumentCount).x;
      v[i] = RealValue(ToReal6(x[i]));
    }
  }
};

const Arguments SinArguments(-10, 10);
const Arguments ExpArguments(-20, 20);
const Arguments LnArguments(1e-3, 1e3);

void RunValue(benchmark::State& state, const Arguments& a, Value (*f)(const Value&)) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a.v[i]));
    i = (i + 1) % ArgumentCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void RunDouble(benchmark::State& state, const Arguments& a, double (*f)(double)) {
  int i = 0;
  for (auto _ : state) {
    double x = a.x[i];
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(f(x));
    i = (i + 1) % ArgumentCount;
  }
  state.SetItemsProcessed(state.iterations());
}

double LibSin(double x) { return std::sin(x); }
double LibExp(double x) { return std::exp(x); }
double LibLn(double x) { return std::log(x); }

void SinValueReal6(benchmark::State& s) { RunValue(s, SinArguments, SinValue); }
void SinDouble(benchmark::State& s) { RunDouble(s, SinArguments, LibSin); }
void ExpValueReal6(benchmark::State& s) { RunValue(s, ExpArguments, ExpValue); }
void ExpDouble(benchmark::State& s) { RunDouble(s, ExpArguments, LibExp); }
void LnValueReal6(benchmark::State& s) { RunValue(s, LnArguments, LnValue); }
void LnDouble(benchmark::State& s) { RunDouble(s, LnArguments, LibLn); }

BENCHMARK(SinValueReal6);
BENCHMARK(SinDouble);
BENCHMARK(ExpValueReal6);
BENCHMARK(ExpDouble);
BENCHMARK(LnValueReal6);
BENCHMARK(LnDouble);

}  // namespace
