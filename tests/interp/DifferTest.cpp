// Random routines run compiled and by the general walk (RoutineDiffer.h):
// a fixed row of seeds, quick enough for every test run, also under the
// sanitizers. QK_DIFFER_CASES and QK_DIFFER_SEED run more (a long run by
// hand; QK_DIFFER_FAILURES, 5 by default, is how many differences it shows
// before it stops); a failing case is printed as a work file to replay.
#include "interp/RoutineDiffer.h"

#include <gtest/gtest.h>

#include "TempFiles.h"
#include "interp/CompiledRoutine.h"
#include "interp/CompiledSum.h"
#include "interp/EntryRunner.h"
#include "interp/SlotLoop.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace {

class DifferTest : public InterpTest {
protected:
  std::string trace;
  void SetUp() override {
    InterpTest::SetUp();
    BatchMode = true;
    trace = TempFileFor("trace.txt");
  }
  void TearDown() override {
    BatchMode = false;
    std::remove(trace.c_str());
    InterpTest::TearDown();
  }
};

constexpr long DefaultCases = 100;  // a few seconds under the sanitizers

long EnvironmentNumber(const char* name, long otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atol(text) : otherwise;
}

std::string Replay(uint64_t seed, const DifferCase& c) {
  std::string text = "seed " + std::to_string(seed) + "\n" + WorkFileText(c) + "entries:";
  for (const std::string& e : c.entries)
    text += " -e '" + e + "'";
  return text;
}

// The names of the variables a run left (the text before each "/").
std::set<std::string> NamesIn(const std::string& variables) {
  std::set<std::string> names;
  size_t at = 0;
  while (at < variables.size()) {
    size_t slash = variables.find('/', at), end = variables.find("; ", at);
    if (slash == std::string::npos || end == std::string::npos)
      break;
    names.insert(variables.substr(at, slash - at));
    at = end + 2;
  }
  return names;
}

TEST_F(DifferTest, RandomRoutinesMatchTheWalk) {
  long cases = EnvironmentNumber("QK_DIFFER_CASES", DefaultCases);
  uint64_t first = uint64_t(EnvironmentNumber("QK_DIFFER_SEED", 1));
  int failures = 0;
  long runs = CompiledRuns(), slotLines = LinesRunOnSlots(), terms = CompiledTermsTaken();
  std::map<std::string, int> outcomes;  // the kinds of what the walk showed
  long failuresShown = EnvironmentNumber("QK_DIFFER_FAILURES", 5);
  long ran = 0;
  for (long n = 0; n < cases && failures < failuresShown; ++n, ++ran) {
    uint64_t seed = first + uint64_t(n);
    DifferCase c = RoutineGenerator(seed).Make();
    if (std::getenv("QK_DIFFER_VERBOSE"))
      std::cerr << "seed " << seed << "\n";
    if (std::getenv("QK_DIFFER_PRINT")) {  // the cases only, not run
      std::cerr << Replay(seed, c) << "\n";
      continue;
    }
    // Now and then the Working line is due within the run.
    int pollStart = seed % 3 == 0 ? int(seed % 40) : DifferPollsUnrefreshed;
    auto start = std::chrono::steady_clock::now();
    std::vector<DifferStep> fast = RunDifferCase(c, false, trace, pollStart);
    std::vector<DifferStep> walk = RunDifferCase(c, true, trace, pollStart);
    if (std::getenv("QK_DIFFER_VERBOSE")) {
      auto took = std::chrono::steady_clock::now() - start;
      long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
      if (ms > 50)
        std::cerr << "slow: seed " << seed << " " << ms << " ms\n";
    }
    for (const DifferStep& step : walk)
      ++outcomes[step.shown.substr(0, step.shown.find_first_of("0123456789(-", 7))];
    if (std::getenv("QK_DIFFER_VERBOSE") && n < 3) {
      std::cerr << Replay(seed, c) << "\n";
      for (const DifferStep& step : walk)
        std::cerr << "  -> " << step.shown << "\n";
    }
    std::string difference = DifferDifference(fast, walk, c);
    if (!difference.empty()) {
      ++failures;
      ADD_FAILURE() << difference << "\n" << Replay(seed, c);
    }
  }
  if (cases != DefaultCases)  // a long run says how far it went
    std::cerr << "differ: seeds " << first << " on, " << ran << " cases run, " << failures
              << " differed\n";
  // The cases reach every compiled path.
  runs = CompiledRuns() - runs;
  slotLines = LinesRunOnSlots() - slotLines;
  terms = CompiledTermsTaken() - terms;
  if (ran >= DefaultCases) {
    EXPECT_GT(runs, 0);
    EXPECT_GT(slotLines, 0);
    EXPECT_GT(terms, 0);
  }
  if (std::getenv("QK_DIFFER_VERBOSE")) {
    std::cerr << runs << " compiled runs, " << slotLines << " lines on slots, " << terms
              << " compiled terms\n";
    for (const auto& [shown, count] : outcomes)
      std::cerr << count << "  " << shown << "\n";
  }
}

// A case read back from a work file (QK_DIFFER_FILE, its entries in
// QK_DIFFER_ENTRIES, apart by ";;"), both ways shown: the replay of what a
// long run printed, while it is reduced by hand.
TEST_F(DifferTest, ReplayOfAWorkFile) {
  const char* file = std::getenv("QK_DIFFER_FILE");
  if (!file)
    GTEST_SKIP() << "QK_DIFFER_FILE names no case";
  DifferCase c;
  std::ifstream in(file);
  bool routines = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '\f') {
      routines = true;
      continue;
    }
    (routines ? c.routines : c.calculator).push_back(line);
  }
  std::string entries = std::getenv("QK_DIFFER_ENTRIES") ? std::getenv("QK_DIFFER_ENTRIES") : "";
  for (size_t at = 0; at <= entries.size();) {
    size_t end = entries.find(";;", at);
    if (end == std::string::npos)
      end = entries.size();
    c.entries.push_back(entries.substr(at, end - at));
    at = end + 2;
  }
  long runs = CompiledRuns(), slotLines = LinesRunOnSlots(), terms = CompiledTermsTaken();
  // QK_DIFFER_FRESH: each entry has the window compiled anew.
  bool fresh = std::getenv("QK_DIFFER_FRESH") != nullptr;
  std::vector<DifferStep> fast =
      RunDifferCase(c, false, trace, DifferPollsUnrefreshed, -1, 0, fresh);
  std::cerr << "compiled runs " << CompiledRuns() - runs << ", lines on slots "
            << LinesRunOnSlots() - slotLines << ", compiled terms " << CompiledTermsTaken() - terms
            << "\n";
  std::vector<DifferStep> walk =
      RunDifferCase(c, true, trace, DifferPollsUnrefreshed, -1, 0, fresh);
  for (size_t e = 0; e < c.entries.size(); ++e)
    std::cerr << c.entries[e] << "\n  compiled: " << fast[e].shown << " line " << fast[e].errorLine
              << " polls " << fast[e].polls - DifferPollsUnrefreshed
              << "\n  walk:     " << walk[e].shown << " line " << walk[e].errorLine << " polls "
              << walk[e].polls - DifferPollsUnrefreshed << "\n";
  EXPECT_EQ(DifferDifference(fast, walk, c), "");
}

// ESC waiting before an entry starts: both ways stop at its first poll,
// with the same error, polls and variables.
TEST_F(DifferTest, EscapeBeforeTheStartStopsBothWaysAlike) {
  long cases = EnvironmentNumber("QK_DIFFER_CASES", DefaultCases) / 3;
  uint64_t first = uint64_t(EnvironmentNumber("QK_DIFFER_SEED", 1)) + 900000;
  for (long n = 0; n < cases; ++n) {
    uint64_t seed = first + uint64_t(n);
    DifferCase c = RoutineGenerator(seed).Make();
    if (std::getenv("QK_DIFFER_VERBOSE"))
      std::cerr << "seed " << seed << "\n";
    int at = int(seed % c.entries.size());
    std::vector<DifferStep> fast = RunDifferCase(c, false, trace, DifferPollsUnrefreshed, at, -1);
    std::vector<DifferStep> walk = RunDifferCase(c, true, trace, DifferPollsUnrefreshed, at, -1);
    // The interrupt's message, or in an entry of the calculator the entry
    // that it stopped.
    EXPECT_EQ(fast[at].shown.rfind("error: ", 0), 0u) << Replay(seed, c);
    std::string difference = DifferDifference(fast, walk, c);
    EXPECT_EQ(difference, "") << Replay(seed, c);
  }
}

// ESC waiting from a random moment of an entry: the run stops with the
// interrupt's message (or ends as it would have, the key come too late),
// the entries before it are untouched, no parameter or bound name is left
// behind, and the heap is as it was (the fixture checks).
TEST_F(DifferTest, EscapeStopsRandomRoutinesCleanly) {
  long cases = EnvironmentNumber("QK_DIFFER_CASES", DefaultCases) / 3;
  uint64_t first = uint64_t(EnvironmentNumber("QK_DIFFER_SEED", 1)) + 500000;
  const std::string stopped = "error: Computing interrupted--press any key to continue";
  for (long n = 0; n < cases; ++n) {
    uint64_t seed = first + uint64_t(n);
    DifferCase c = RoutineGenerator(seed).Make();
    bool walk = n % 4 == 3;
    std::vector<DifferStep> whole = RunDifferCase(c, walk, trace, DifferPollsUnrefreshed);
    int at = int(seed % c.entries.size());
    int delay = int((seed * 7919) % 400);
    std::vector<DifferStep> cut = RunDifferCase(c, walk, trace, DifferPollsUnrefreshed, at, delay);
    ASSERT_EQ(cut.size(), whole.size());
    for (int e = 0; e < at; ++e)
      EXPECT_EQ(cut[e].variables, whole[e].variables) << Replay(seed, c);
    const DifferStep &x = cut[at], &y = whole[at];
    if (x.shown == stopped) {
      std::set<std::string> left = NamesIn(x.variables), allowed = NamesIn(y.variables);
      for (const std::string& name : NamesIn(at > 0 ? whole[at - 1].variables : ""))
        allowed.insert(name);
      for (const std::string& name : left)
        EXPECT_TRUE(allowed.count(name)) << name << " left behind\n" << Replay(seed, c);
      EXPECT_LE(x.polls, y.polls) << Replay(seed, c);
    } else {
      EXPECT_EQ(x.shown, y.shown) << Replay(seed, c);
      EXPECT_EQ(x.variables, y.variables) << Replay(seed, c);
    }
  }
}

}  // namespace
