// What the calculator's own number notation costs against the C library's
// "%.6g", on the same mix of magnitudes (fixed, small fixed and exponent
// forms), and what writing a formula tree back as text costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/FormulaWriter.h"
#include "display/NumberFormat.h"
#include "lang/Cells.h"
#include "value/OperatorTable.h"
#include "value/Settings.h"

namespace {

// A spread of numbers that reaches every branch of the notation.
std::vector<Real6> SampleNumbers() {
  std::vector<Real6> numbers;
  double x = 1.2345678901e-14;
  for (int i = 0; i < 64; ++i, x *= -3.7)
    numbers.push_back(ToReal6(x));
  return numbers;
}

void FormatRealAtPrecision6(benchmark::State& state) {
  std::vector<Real6> numbers = SampleNumbers();
  NumberSettings.precision = DefaultPrecision;
  for (auto _ : state)
    for (Real6 r : numbers)
      benchmark::DoNotOptimize(FormatReal(r));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(numbers.size()));
}
BENCHMARK(FormatRealAtPrecision6);

void SnprintfG6(benchmark::State& state) {
  std::vector<Real6> numbers = SampleNumbers();
  char text[64];
  for (auto _ : state)
    for (Real6 r : numbers) {
      std::snprintf(text, sizeof text, "%.6g", ToDouble(r));
      benchmark::DoNotOptimize(std::string(text));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(numbers.size()));
}
BENCHMARK(SnprintfG6);

// ((x^2)+1)*... : a product of 32 small sums, as a result formula.
void WriteFormula(benchmark::State& state) {
  Cell* tree = nullptr;
  for (int i = 1; i <= 32; ++i) {
    Cell* term = NewOpCell(
        OP_PLUS, NewOpCell(OP_POWER, NewNameCell("X", nullptr), NewValueCell(RealValue(i))),
        NewValueCell(RealValue(1)));
    tree = tree ? NewOpCell(OP_TIMES, tree, term) : term;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(FormulaText(tree));
  FreeCells(tree);
}
BENCHMARK(WriteFormula);

}  // namespace
