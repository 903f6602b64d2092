// Sums, products and lists over a bound index whose terms run compiled
// (interp/CompiledSum), held to the general walk: with the trace on every
// term is evaluated by the walk, so a run with it and one without must give
// the same value to the bit and count the same polls.
#include "interp/CompiledSum.h"

#include <gtest/gtest.h>

#include "TempFiles.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "interp/EntryRunner.h"
#include "platform/Printer.h"
#include "screen/LineStore.h"
#include "value/Arithmetic.h"

namespace {

class CompiledSumTest : public InterpTest {
protected:
  std::string trace;
  std::vector<EditLine*> lines;  // the subroutine window, one piece a line
  EditLine* oldFirst = nullptr;
  void SetUp() override {
    InterpTest::SetUp();
    trace = TempFileFor("trace.txt");
    oldFirst = SubroutineSlot.firstLine;
  }
  void TearDown() override {
    for (EditLine* line : lines)
      FreeLine(line);
    SubroutineSlot.firstLine = oldFirst;
    std::remove(trace.c_str());
    InterpTest::TearDown();
  }
  // Makes `text` the subroutine window and compiles its lines.
  void Window(const std::vector<std::string>& text) {
    lines = CompiledSubroutineLines(text);
    SubroutineSlot.firstLine = lines.front();
  }
};

// The bits of every number of a value (a list's elements in order).
void BitsOf(const Cell* c, std::string& out) {
  for (; c; c = c->next) {
    if (c->kind == CellKind::List) {
      out += "(";
      BitsOf(c->elements, out);
      out += ")";
      continue;
    }
    if (c->kind != CellKind::Constant) {
      out += "formula ";
      continue;
    }
    uint64_t re, im;
    std::memcpy(&re, &c->value.re.x, 8);
    std::memcpy(&im, &c->value.im.x, 8);
    out += std::to_string(int(c->value.kind)) + ":" + std::to_string(re) + ":" +
           std::to_string(im) + " ";
  }
}

struct Outcome {
  std::string shown;  // the message line's text, or the error
  std::string bits;   // the value's numbers to the bit
  long polls = 0;
};

Outcome RunEntry(const std::string& entry, bool traced, const std::string& trace) {
  std::remove(trace.c_str());
  SetPrinterFile(trace);
  TraceOn = traced;
  PollCount = -100000000;
  ResetPass();
  ReleaseTemporaries();
  EditLine* line = BuildTestEntry(entry);
  std::string label;
  Cell* result = nullptr;
  RunCompiledEntry(line, label, result, false);
  Outcome o;
  o.polls = PollCount + 100000000;
  TraceOn = false;
  ClosePrinter();
  if (!ErrorText.empty())
    o.shown = "error: " + ErrorText;
  else if (result)
    o.shown = ValueLine(result, false, 255);
  BitsOf(result, o.bits);
  FreeCells(result);
  FreeTestEntry(line);
  ErrorText.clear();
  return o;
}

// The entry's outcome without the trace (compiled where it can be) and with
// it (the walk) must agree; `compiled` says whether any term ran compiled.
void ExpectSameAsTheWalk(const std::string& entry, bool compiled, const std::string& trace) {
  long before = CompiledTermsTaken();
  Outcome fast = RunEntry(entry, false, trace);
  long taken = CompiledTermsTaken() - before;
  Outcome walk = RunEntry(entry, true, trace);
  EXPECT_EQ(fast.shown, walk.shown) << entry;
  EXPECT_EQ(fast.bits, walk.bits) << entry;
  EXPECT_EQ(fast.polls, walk.polls) << entry;
  EXPECT_EQ(taken > 0, compiled) << entry << ": " << taken << " terms compiled";
}

struct SumCase {
  const char* entry;
  bool compiled;  // some of its terms run compiled
};

const SumCase Sums[] = {
    {"SUM(1/i^2, i, 1, 3000)", true},
    {"SUM(i^3 - 2*i^-3 + i^7 - i^-8 + i^16, i, 1, 200)", true},  // odd, negative, 2^k
    {"PRODUCT(1 + 1/i, i, 1, 60)", true},
    {"PRODUCT(i/3, i, 1, 200)", true},  // past 1E37 at the end: UNDEFINED
    {"SUM(i^20, i, 1, 100)", true},     // a power past the guard in the middle
    {"SUM(SIN(i)/i + LN(i) - EXP(-i) + SQRT(i)*ABS(COS(i)), i, 1, 500)", true},
    {"SUM(1/(i - 3), i, 1, 5)", true},      // UNDEFINED at the third term
    {"SUM(SQRT(10 - i), i, 1, 20)", true},  // complex from the eleventh
    {"SUM(i DIV 3 + i MOD 4 - i/2, i, -7, 7)", true},
    {"SUM(2 \\ i, i, 1, 4)", false},   // its row's own routine
    {"SUM(i, i, 10, 1, -1)", true},    // falling
    {"SUM(i^2, i, 0, 1, 0.1)", true},  // fractional: RangeValue's rounding
    {"SUM(1/i, i, 3, 0.5, -0.25)", true},
    {"PRODUCT(i, i, 0.1, 1, 0.1)", true},         // each index rounded to 40 bits
    {"SUM(i - 1E13, i, 1E13, 1E13 + 48)", true},  // past 40 bits: the index rounds
    {"SUM(i - 549755813888, i, 549755813880, 549755813890)", true},  // across 2^39
    {"SUM(i, i, 1, 0)", false},                                      // empty
    {"PRODUCT(i, i, 5, 1)", false},
    {"SUM((i - 3)^0, i, 1, 5)", true},                             // 0^0 at the third term
    {"SUM((1 + 1E-9*i)^-2147483648 + i^1048577, i, 1, 3)", true},  // one Power instruction
    {"SUM(i^0.5 + (-i)^0.5, i, 1, 20)", false},                    // complex from the first term
    {"SUM(i^2.5, i, 1, 40)", true},                                // the power's routine
    {"SUM(x*i + i^2, i, 1, 10)", false},                           // a formula
    {"SUM(i + #FF, i, 1, 3)", false},                              // not a Real
    {"SUM(i MOD 3 == 0, i, 1, 10)", false},                        // a Boolean
    {"SUM(SUM(i*j^2, j, 1, i), i, 1, 30)", true},  // the inner sums, the outer index a variable
    {"SUM(INT(i*1E9) + i, i, 1, 5)", true},        // a routine that reports
    {"SUM(1/i^2, i, 1, 20000)", true},             // a long run: the Working line's refreshes
    {"LIST(i, i, 0, 1, 0.1)", true},               // the index's values themselves
    {"LIST(i, i, 1E13, 1E13 + 48)", true},
    {"LIST(i^2 - 1/i + 2*SIN(i), i, 1, 50)", true},
    {"LIST(1/(i - 2), i, 1, 4)", true},  // UNDEFINED, then the general path
    {"LIST(3, i, 1, 4)", true},
    {"LIST(x + i, i, 1, 3)", false},
};

TEST_F(CompiledSumTest, SumsMatchTheWalk) {
  for (const SumCase& c : Sums)
    ExpectSameAsTheWalk(c.entry, c.compiled, trace);
}

// Variables read by a term, one that holds no Real, and angles in degrees.
TEST_F(CompiledSumTest, VariablesAndSettingsMatchTheWalk) {
  RunText("a = 2.5");
  RunText("b = -3");
  RunText("c = (1, 2)");
  ExpectSameAsTheWalk("SUM(a*i^a + b^i + i^b, i, 1, 50)", true, trace);
  ExpectSameAsTheWalk("SUM(c*i, i, 1, 3)", false, trace);
  ExpectSameAsTheWalk("SUM(a, i, 1, 4) + LENGTH(LIST(b, i, 1, 3))", true, trace);  // a leaf alone
  RunText("DEGREE");
  ExpectSameAsTheWalk("SUM(SIN(i)*COS(2*i), i, 0, 720, 7.5)", true, trace);
}

// Sums in FUNCTIONs: a parameter read by the term, a variable of the
// routine, sums in a loop.
TEST_F(CompiledSumTest, SumsInRoutinesMatchTheWalk) {
  Window({
      "FUNCTION ZETA(s, n)",
      "RETURN SUM(1/i^s + s*i, i, 1, n)",
      "END",
      "FUNCTION INNER(m)",
      "t = 0",
      "FOR k = 1 TO m",
      "t = t + SUM(k/i, i, 1, k) + PRODUCT(1 + t/i, i, 1, 3)",
      "END",
      "RETURN t",
      "END",
  });
  ExpectSameAsTheWalk("ZETA(2, 500)", true, trace);
  ExpectSameAsTheWalk("ZETA(2.5, 100)", true, trace);
  ExpectSameAsTheWalk("INNER(30)", true, trace);
  ExpectSameAsTheWalk("ZETA(x, 3)", false, trace);
}

// A whole power by a constant exponent is the squaring's products and
// quotient: the same bits as RealWholePowerOf, and UNDEFINED where it is,
// for a table of bases and exponents and random ones.
TEST_F(CompiledSumTest, WholePowersMatchTheSquaring) {
  std::vector<double> bases = {
      0,     1,    -1,   2,      0.5,   3,         -3,   1.1,  1E-5, 1E5,
      3E-39, 1E18, 9E36, -7E-20, 1E-30, 1.0000001, 2E37, -1E38};  // the last two past the guard
  std::vector<long> exponents = {1,  2,  3,  4,  5,  7,  8,    15,      16,      31,
                                 33, -1, -2, -3, -8, -9, 1023, 1048576, -1048576};
  std::mt19937_64 random(26);
  std::vector<std::pair<double, long>> cases;
  for (double b : bases)
    for (long k : exponents)
      cases.push_back({b, k});
  for (int n = 0; n < 2000; ++n) {
    double b = std::ldexp(std::uniform_real_distribution<double>(-2, 2)(random),
                          std::uniform_int_distribution<int>(-60, 60)(random));
    long k = n % 4 == 0 ? std::uniform_int_distribution<long>(-1048576, 1048576)(random)
                        : std::uniform_int_distribution<long>(-70, 70)(random);
    cases.push_back({b, k == 0 ? 1 : k});
  }
  RunText("b = 0");
  VariableRecord* b = FindVariable("B");
  ASSERT_TRUE(b && b->value);
  for (auto [base, k] : cases) {
    Real6 x = ToReal6(base), expected;
    b->value->value = RealValue(x);
    bool defined = RealWholePowerOf(x, Real6{double(k)}, expected);
    std::string entry = "LIST(i^" + std::to_string(k) + ", i, b, b)";  // the term itself
    Outcome o = RunEntry(entry, false, trace);
    std::string want = "(";
    Cell c;
    c.value = defined ? RealValue(expected) : UndefinedValue;
    BitsOf(&c, want);
    want += ")";
    EXPECT_EQ(o.bits, want) << base << " ^ " << k;
  }
}

// Keys that are not ESC, typed while a long sum runs compiled: each leaves
// the term it came at to the walk, which reads it (and drops it), and the
// terms after it run compiled again; the value and the polls are those of
// the same sum without keys.
TEST_F(CompiledSumTest, KeysLeaveTheirTermsToTheWalk) {
  const char* entry = "SUM(1/i^2, i, 1, 1E7)";
  ClearKeys();
  Outcome quiet = RunEntry(entry, false, trace);
  long before = CompiledTermsTaken();
  std::thread typist([] {
    for (int k = 0; k < 3; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      PushKey('a');
    }
  });
  Outcome typed = RunEntry(entry, false, trace);
  typist.join();
  long taken = CompiledTermsTaken() - before;
  EXPECT_EQ(typed.bits, quiet.bits);
  EXPECT_EQ(typed.polls, quiet.polls);
  EXPECT_LT(taken, 10000000L);  // a term or more went to the walk
  EXPECT_GE(taken, 10000000L - 3);
}

// ESC stops a long sum whose terms run compiled, within a term.
TEST_F(CompiledSumTest, EscapeStopsACompiledSum) {
  ClearKeys();
  long before = CompiledTermsTaken();
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushKey(27);
  });
  std::string shown = RunText("SUM(1/i^2, i, 1, 2E9)");
  typist.join();
  EXPECT_EQ(shown, "error: Computing interrupted--press any key to continue");
  EXPECT_GT(CompiledTermsTaken(), before);
  EXPECT_LT(CompiledTermsTaken() - before, 2000000000L);
}

}  // namespace
