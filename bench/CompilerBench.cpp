// What compiling an entry costs against cutting it into tokens alone. The
// expression compiler rescans each range at every level, so its cost grows
// faster than the tokenizer's with the entry's length; the entry here sits
// at the 300-token limit.
#include <benchmark/benchmark.h>

#include <string>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "platform/PendingError.h"

namespace {

// An assignment as close to the 300-token limit as whole terms allow.
std::string LongEntry() {
  std::string entry = "y = 1";
  while (true) {
    std::string next = entry + " + SIN(a*2)^2 - b[1]";  // 13 tokens a term
    SetInputText(next);
    Tokenize();
    if (Input.count > MaxTokens - 13)
      break;
    entry = next;
  }
  ErrorText.clear();
  return entry;
}

void TokenizeEntry(benchmark::State& state) {
  const std::string entry = LongEntry();
  for (auto _ : state) {
    SetInputText(entry);
    Tokenize();
    benchmark::DoNotOptimize(Input.count);
  }
  state.counters["tokens"] = Input.count;
}
BENCHMARK(TokenizeEntry);

void CompileWholeEntry(benchmark::State& state) {
  const std::string entry = LongEntry();
  EditLine* first = NewDetachedLine(entry);
  EditLine* last = LastPiece(first);
  for (auto _ : state) {
    CompileEntry(last, WindowId::Calculator);
    benchmark::DoNotOptimize(first->code);
  }
  if (first->state != StatePlain)
    state.SkipWithError("the entry did not compile");
  state.counters["tokens"] = Input.count;
  FreeDetachedLine(first);
}
BENCHMARK(CompileWholeEntry);

}  // namespace
