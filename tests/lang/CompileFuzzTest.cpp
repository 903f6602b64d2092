// A bounded random run of the compiler: thousands of lines of up to 2048
// characters, drawn from the language's own pieces so that most of them get
// deep into the compiler. Every line must end with a tree or a message and
// leave no heap block behind (the sanitizers catch the rest).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CompileTestSupport.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"

namespace {

constexpr int FuzzLines = 10000;        // lines a run compiles
constexpr size_t MaxFuzzLength = 2048;  // the longest logical line

// Words the generator draws from.
const char* const Atoms[] = {"x",    "y",    "I",    "abc",       "%a",   "\xE0", "1",  "2.5",
                             ".5",   "1E5",  "#101", "$FF",       "&123", "'s'",  "''", "PI",
                             "\xE3", "TRUE", "v[2]", "m[1:2, 3]", "f()",  "ERASE"};
const char* const Binary[] = {"+",     "-",     "*",     "/",  "\\",   "^",  "**", "./",    ".*",
                              "|",     "<",     ">",     "<=", ">=",   "==", "<>", " AND ", " OR ",
                              " XOR ", " DIV ", " MOD ", " ",  "\xF3", "=",  ",",  ":",     " TO "};
const char* const Functions[] = {"SIN",     "ABS",    "f",    "g",       "ATAN2",  "ROOT",  "REGR",
                                 "ISALIST", "RANDOM", "SQRT", "WRITE@C", "WRITE@", "GRAPH", "EYE"};
const char* const Binders[] = {"SUM",   "\xE4",   "PRODUCT", "LIST",     "INTEG",
                               "DIF",   "DIFFG",  "PARAMG",  "POLARG",   "TABLE",
                               "SOLVE", "MATRIX", "GRAPH3D", "PARAMG3D", "CURVE3D",
                               "FIELD", "TRAJ",   "LEVELC",  "MATRIXG"};
// Bytes that a mutation drops into a line.
const char* const Noise[] = {"(",  ")", "[", "]", "{",    "}",     "'",  ",",    ";",
                             ":",  "=", "-", "!", "\xFD", "\"",    " (", "\xFF", "\x01",
                             "//", ".", "E", "$", "#",    "1.2.3", "#2", "&",    "ABCDEFGHIJKLMN"};
// What a line may start with.
const char* const Starts[] = {"",
                              "",
                              "",
                              "x = ",
                              "f(x, y) = ",
                              "v[2] = ",
                              "IF ",
                              "ELSE IF ",
                              "WHILE ",
                              "FOR i = 1 TO ",
                              "RETURN ",
                              "UNTIL ",
                              "PROCEDURE P(a, b",
                              "WRITE(",
                              "INPUT(",
                              "END"};

template <size_t N> const char* Pick(std::mt19937& random, const char* const (&set)[N]) {
  return set[random() % N];
}

// A random expression, `depth` levels of nesting at most.
std::string RandomExpression(std::mt19937& random, int depth) {
  if (depth <= 0)
    return Pick(random, Atoms);
  switch (random() % 9) {
  case 0:
    return Pick(random, Atoms);
  case 1:
  case 2:
    return RandomExpression(random, depth - 1) + Pick(random, Binary) +
           RandomExpression(random, depth - 1);
  case 3:
    return (random() % 2 ? "-" : "NOT ") + RandomExpression(random, depth - 1);
  case 4:
    return "(" + RandomExpression(random, depth - 1) + ")";
  case 5:
    return std::string(Pick(random, Functions)) + "(" + RandomExpression(random, depth - 1) +
           (random() % 2 ? ", " + RandomExpression(random, depth - 1) : "") + ")";
  case 6: {
    std::string line =
        std::string(Pick(random, Binders)) + "(" + RandomExpression(random, depth - 1);
    int more = static_cast<int>(random() % 8);
    for (int i = 0; i < more; i++)
      line += (i == 0 ? ", i" : random() % 3 ? ", " : "; ") + RandomExpression(random, depth - 2);
    return line + ")";
  }
  case 7:
    return "{" + RandomExpression(random, depth - 1) + (random() % 2 ? "; " : ", ") +
           RandomExpression(random, depth - 1) + "}";
  default:
    return RandomExpression(random, depth - 1) + (random() % 2 ? "!" : "\xFD");
  }
}

// Drops, doubles or inserts a few bytes, so that nearly right lines are tried too.
void Mutate(std::mt19937& random, std::string& line) {
  int changes = 1 + static_cast<int>(random() % 3);
  for (int i = 0; i < changes && !line.empty(); i++) {
    size_t at = random() % line.size();
    switch (random() % 3) {
    case 0:
      line.erase(at, 1);
      break;
    case 1:
      line.insert(at, line.substr(at, 1 + random() % 8));
      break;
    default:
      line.insert(at, Pick(random, Noise));
      break;
    }
  }
}

std::string RandomLine(std::mt19937& random) {
  // Mostly ordinary lines, some long ones near the token limit, a few up to
  // the logical-line limit (those end in "Too complex" as a rule).
  size_t shape = random() % 20;
  size_t target = shape < 16 ? 1 : shape < 19 ? random() % 700 : random() % (MaxFuzzLength + 1);
  std::string line = Pick(random, Starts) + RandomExpression(random, 1 + random() % 5);
  while (line.size() < target)
    line += Pick(random, Binary) + RandomExpression(random, 1 + random() % 4);
  if (random() % 10 < 4)
    Mutate(random, line);
  return line.substr(0, MaxFuzzLength);
}

void ExpectTreeOrMessage(const std::string& line, WindowId window) {
  CompiledLine r = CompileForTest(line, window);
  ASSERT_TRUE(ErrorText.empty()) << line;
  if (r.state == StateError) {
    EXPECT_FALSE(r.error.empty()) << line;
    EXPECT_TRUE(r.code.empty() && r.targets.empty()) << line;
  } else if (r.state != StateEmpty) {
    EXPECT_TRUE(r.error.empty()) << line;
    EXPECT_FALSE(r.code.empty() && r.state != StateProcedure && r.state != StateFunction) << line;
  }
}

TEST(CompileFuzz, RandomLinesEndInTreeOrMessage) {
  std::mt19937 random(20240601);  // fixed, so that a failure can be replayed
  long blocks = HeapBlocks();
  for (int i = 0; i < FuzzLines; i++) {
    std::string line = RandomLine(random);
    ExpectTreeOrMessage(line, i % 2 ? WindowId::Subroutine : WindowId::Calculator);
    ASSERT_EQ(HeapBlocks(), blocks) << line;
  }
}

}  // namespace
