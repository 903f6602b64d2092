// DifferFuzz: a libFuzzer target that holds the compiled paths to the
// general walk. Each input is a seed (its bytes hashed) for the routine
// generator of tests/interp/RoutineDiffer.h; the case it makes runs once
// compiled where it can be and once with the trace on, and any difference
// in what the entries show, the errors and their lines, the notices, the
// polls or the variables left aborts with the case as a work file to
// replay (`qk FILE -e ENTRY`). An input that differs is kept by libFuzzer.
#include "interp/RoutineDiffer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "modules/Modules.h"
#include "platform/Heap.h"

namespace {
std::string TracePath;  // the trace file of this process
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MarkStackBase();
  ConnectModules();
  BatchMode = true;
  TracePath = "/tmp/qk-differfuzz-" + std::to_string(getpid()) + "-trace.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t seed = 14695981039346656037ull;  // FNV-1a over the input
  for (size_t k = 0; k < size; ++k)
    seed = (seed ^ data[k]) * 1099511628211ull;
  DifferCase c = RoutineGenerator(seed).Make();
  int pollStart = seed % 3 == 0 ? int(seed % 40) : DifferPollsUnrefreshed;
  std::vector<DifferStep> fast = RunDifferCase(c, false, TracePath, pollStart);
  std::vector<DifferStep> walk = RunDifferCase(c, true, TracePath, pollStart);
  std::string difference = DifferDifference(fast, walk, c);
  if (!difference.empty()) {
    std::fprintf(stderr, "%s\n%sentries:", difference.c_str(), WorkFileText(c).c_str());
    for (const std::string& e : c.entries)
      std::fprintf(stderr, " -e '%s'", e.c_str());
    std::fprintf(stderr, "\n");
    std::abort();
  }
  return 0;
}
