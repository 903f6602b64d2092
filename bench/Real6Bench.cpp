// What rounding every result to 40 bits costs against plain double
// arithmetic, and the exact decimal conversion against the C library's.
#include "value/Real6.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int LoopLength = 1000;  // multiply-adds a benchmark iteration

// s := s * a + b, a thousand times; a stays near 1 so s neither grows nor vanishes.
void Real6MultiplyAdd(benchmark::State& state) {
  Real6 a = ToReal6(0.999L), b = ToReal6(0.001L);
  for (auto _ : state) {
    Real6 s = ToReal6(1);
    for (int i = 0; i < LoopLength; ++i)
      s = s * a + b;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * LoopLength);
}
BENCHMARK(Real6MultiplyAdd);

void DoubleMultiplyAdd(benchmark::State& state) {
  double a = 0.999, b = 0.001;
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  for (auto _ : state) {
    double s = 1;
    for (int i = 0; i < LoopLength; ++i)
      s = s * a + b;
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * LoopLength);
}
BENCHMARK(DoubleMultiplyAdd);

// Numbers across the range, so that both long and short expansions are written.
const Real6 Samples[] = {ToReal6(1.0L / 3), ToReal6(-2.5L),       ToReal6(1e37L),
                         ToReal6(1e-30L),   ToReal6(123456.789L), ToReal6(3e-39L)};

void ScientificTextOf11Digits(benchmark::State& state) {
  for (auto _ : state)
    for (Real6 x : Samples)
      benchmark::DoNotOptimize(ScientificText(x, 11));
  state.SetItemsProcessed(state.iterations() * std::size(Samples));
}
BENCHMARK(ScientificTextOf11Digits);

void SnprintfE10(benchmark::State& state) {
  char text[32];
  for (auto _ : state)
    for (Real6 x : Samples) {
      std::snprintf(text, sizeof text, "%.10e", x.x);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * std::size(Samples));
}
BENCHMARK(SnprintfE10);

}  // namespace
