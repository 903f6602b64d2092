// Tokenizing a full entry (300 tokens) in place, against what a user would
// reach for instead: splitting a copy of the same text into std::strings.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "lang/Tokenizer.h"
#include "platform/PendingError.h"

namespace {

// 300 tokens of the usual mix: names, numbers, operators and brackets.
std::string FullEntry() {
  std::string entry;
  for (int i = 0; i < 49; i++)
    entry += "(a1 + 2.5) * ";
  return entry + "(b ^ 2) c";
}

void BM_TokenizeFullEntry(benchmark::State& state) {
  const std::string entry = FullEntry();
  for (auto _ : state) {
    ErrorText.clear();
    SetInputText(entry);
    Tokenize();
    benchmark::DoNotOptimize(Input.count);
  }
  if (Input.count != MaxTokens || !ErrorText.empty())
    state.SkipWithError("not a full entry");
  ErrorText.clear();
}
BENCHMARK(BM_TokenizeFullEntry);

void BM_StringSplitFullEntry(benchmark::State& state) {
  const std::string entry = FullEntry();
  for (auto _ : state) {
    std::vector<std::string> tokens;
    std::istringstream in(entry);
    for (std::string word; in >> word;)
      tokens.push_back(word);
    benchmark::DoNotOptimize(tokens.data());
  }
}
BENCHMARK(BM_StringSplitFullEntry);

}  // namespace
