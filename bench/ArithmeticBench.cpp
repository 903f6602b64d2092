// What the value layer's arithmetic (prologue, guard band, exponent tests,
// 40-bit rounding) costs per operation against plain double arithmetic, and
// what exact big numbers through Value records cost against GMP used alone.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Functions.h"

namespace {

constexpr int LoopLength = 1000;  // operations a benchmark iteration

// s := s * a + b through AddValues and MultiplyValues, one call per operation;
// the same loop on double is DoubleMultiplyAdd in Real6Bench.cpp.
void ValueMultiplyAdd(benchmark::State& state) {
  Value a = RealValue(0.999), b = RealValue(0.001);
  for (auto _ : state) {
    Value s = OneValue;
    for (int i = 0; i < LoopLength; ++i)
      s = AddValues(MultiplyValues(s, a), b);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * LoopLength * 2);
}
BENCHMARK(ValueMultiplyAdd);

// &1000! through the module (size checks, heap-accounted parts) against mpz_fac_ui.
void BigFactorial1000(benchmark::State& state) {
  InitBigNumberModule();
  Value n;
  ParseBigLiteral("1000", n);
  for (auto _ : state) {
    Value f = BigFactorial(n);
    benchmark::DoNotOptimize(f.a.digits);
    ReleaseValue(f);
  }
  ReleaseValue(n);
}
BENCHMARK(BigFactorial1000);

void GmpFactorial1000(benchmark::State& state) {
  for (auto _ : state) {
    mpz_t f;
    mpz_init(f);
    mpz_fac_ui(f, 1000);
    benchmark::DoNotOptimize(f->_mp_d);
    mpz_clear(f);
  }
}
BENCHMARK(GmpFactorial1000);

// &2^100000 by PowerValues (squaring through exact Value products) against mpz_pow_ui.
void BigPower2To100000(benchmark::State& state) {
  InitBigNumberModule();
  Value two;
  ParseBigLiteral("2", two);
  Value e = RealValue(100000.0);
  for (auto _ : state) {
    Value p = PowerValues(two, e);
    benchmark::DoNotOptimize(p.a.digits);
    ReleaseValue(p);
  }
  ReleaseValue(two);
}
BENCHMARK(BigPower2To100000);

void GmpPower2To100000(benchmark::State& state) {
  for (auto _ : state) {
    mpz_t p;
    mpz_init(p);
    mpz_ui_pow_ui(p, 2, 100000);
    benchmark::DoNotOptimize(p->_mp_d);
    mpz_clear(p);
  }
}
BENCHMARK(GmpPower2To100000);

}  // namespace
