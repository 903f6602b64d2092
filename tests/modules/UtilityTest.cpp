/*
 * Plays typed entries through a batch session and compares what comes back. A table row holds an
 * entry, the output it should give and the message it should be refused with, and RunSession plays
 * the rows of a table in order within one session, so a later row sees what earlier ones defined
 * or changed. Run gives the answer to a single entry as text, which suits the random draws, where
 * only ranges and sets of values can be checked.
 */
#include "modules/Utility.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/BatchSession.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

namespace {

using Utility = BatchSession;

// TABLE writes its heading and rows on standard output in batch mode.
const BatchCase Tables[] = {
    {"TABLE(i^2, i, 1, 3, 1)",
     "I                         I^2\n"
     "1                         1\n"
     "2                         4\n"
     "3                         9\n"
     "\n",
     ""},
    {"TABLE(x, 2*x, x = 0 TO 1 STEP 0.5)",
     "X                         X                         2*X\n"
     "0                         0                         0\n"
     "0.5                       0.5                       1\n"
     "1                         1                         2\n"
     "\n",
     ""},
    {"TABLE(i, i, 3, 1, 1)", "I                         I\n\n", ""},
    {"TABLE(i, i, 1, n, 1)", "", "The range of TABLE must be real numbers\n"},
    {"TABLE(SIN('a'), i, 1, 2, 1)", "I                         SIN('a')\n",
     "SIN cannot be applied to a string\n"},
    {"TABLE(i, i, 1, 2)", "", "Wrong number of arguments for TABLE\n"},
};

TEST_F(Utility, TableInBatchMode) {
  // Where a case fails decides what is still written: a range of 3 to 1 gives the heading and no
  // rows, a symbolic limit is refused before the heading, and SIN('a') fails only once the heading
  // is out, so that row expects both an output and a message.
  RunSession(Tables);
  EXPECT_EQ(VariableCount(), 0);  // the index went with its table
}

// FORGET removes what it names, or nothing when one name is wrong.
const BatchCase Forgetting[] = {
    {"a = 1", "1\n", ""},
    {"f(x) = x+a", "Function Defined\n", ""},
    {"FORGET(a, zz)", "", "ZZ is not one of your variables or functions\n"},
    {"a", "1\n", ""},
    {"FORGET(a, f, a)", "A, F forgotten\n", ""},
    {"f(2)", "F(2)\n", ""},
    {"a", "A\n", ""},
    {"FORGET(SIN)", "", "SIN expects arguments\n"},
    {"FORGET(2)", "", "2 is not a variable name\n"},
    {"FORGET", "", "FORGET expects arguments\n"},
};

// The rows depend on their order. The refused FORGET(a, zz) must leave a at 1, which the next row
// reads; A named twice is then reported once, and f(2) and a come back unevaluated because both
// are gone.
TEST_F(Utility, Forget) { RunSession(Forgetting); }

// RANDOM alone, with a count and with bounds, and its refusals.
TEST_F(Utility, RandomNumbers) {
  // A fixed seed gives the same draws in each run, so the sets below cannot miss a value by chance
  // on one run and not on another.
  SeedRandom(12345);
  std::set<std::string> dice, spans;
  for (int i = 0; i < 300; ++i) {
    dice.insert(Run("RANDOM(6)"));
    spans.insert(Run("RANDOM(-1, 1)"));
    std::string unit = Run("RANDOM");
    // stod throws when the text is no number, so an error message in place of a draw fails the
    // test as well.
    double u = std::stod(unit);
    EXPECT_TRUE(u >= 0 && u < 1) << unit;
    double r = std::stod(Run("RANDOM(2, 2.5)"));
    EXPECT_TRUE(r >= 2 && r < 2.5) << r;
  }
  // Comparing whole sets checks two things at once: no draw fell outside the range and each value
  // in it turned up.
  EXPECT_EQ(dice, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(spans, (std::set<std::string>{"-1", "0", "1"}));
  // Equal bounds are allowed, as a must only be not above b; the one value between 3 and 3 is 3.
  EXPECT_EQ(Run("RANDOM(3, 3)"), "3");
  SeedRandom(7);
  std::string first = Run("RANDOM");
  SeedRandom(7);
  EXPECT_EQ(Run("RANDOM"), first);
  const BatchCase refusals[] = {
      {"RANDOM(0)", "", "RANDOM(n) needs a whole number n of at least 1\n"},
      {"RANDOM(2.5)", "", "RANDOM(n) needs a whole number n of at least 1\n"},
      {"RANDOM(3, 1)", "", "RANDOM(a, b) needs a not above b\n"},
      {"RANDOM(1, 2, 3)", "", "RANDOM takes at most 2 arguments\n"},
      {"RANDOM('a')", "", "The arguments of RANDOM must be real numbers\n"},
      {"RANDOM(q)", "", "The arguments of RANDOM must be real numbers\n"},
  };
  RunSession(refusals);
}

// PRECISION with its notice and its refusals; the next display follows it.
const BatchCase Precisions[] = {
    {"PRECISION(3)", "Display precision set to 3 digits\n", ""},
    {"1/3", "0.333\n", ""},
    {"PRECISION(12)", "", "PRECISION must be a whole number from 0 to 11\n"},
    {"PRECISION(-1)", "", "PRECISION must be a whole number from 0 to 11\n"},
    {"PRECISION(2.5)", "", "PRECISION must be a whole number from 0 to 11\n"},
    {"1/3", "0.333\n", ""},
    {"PRECISION(11)", "Display precision set to 11 digits\n", ""},
    {"PRECISION(0)", "Display precision set to full precision\n", ""},
};

// The second 1/3 shows that the three refused settings left the 3 digits in force. 0 is accepted
// and stands for full precision, not for no digits.
TEST_F(Utility, Precision) { RunSession(Precisions); }

// TEXTCOLOR, WAIT and BEEP.
TEST_F(Utility, SmallCommands) {
  uint8_t normal = LineAttr.normal, highlight = LineAttr.highlight, text = TextAttr;
  const BatchCase rows[] = {
      {"TEXTCOLOR(14, 1, 15)", "Text colors set\n", ""},
      {"TEXTCOLOR(16, 1, 15)", "",
       "TEXTCOLOR needs colours from 0 to 15 (the background from 0 to 7)\n"},
      {"TEXTCOLOR(1, 8, 1)", "",
       "TEXTCOLOR needs colours from 0 to 15 (the background from 0 to 7)\n"},
      {"WAIT(0.05)", "UNDEFINED\n", ""},
      {"WAIT(-1)", "", "WAIT needs a number of seconds from 0 to 3600\n"},
      {"WAIT(1E9)", "", "WAIT needs a number of seconds from 0 to 3600\n"},
      {"BEEP", "\n", ""},
  };
  RunSession(rows);
  // The background is the high half of the byte and the text colour the low half: 1 and 14 give
  // 0x1E, 1 and 15 give 0x1F. Both also show that the two refused TEXTCOLOR rows changed nothing.
  EXPECT_EQ(LineAttr.normal, 0x1E);
  EXPECT_EQ(LineAttr.highlight, 0x1F);
  // The colours are globals that outlive the session, so they are put back for the tests that
  // follow.
  LineAttr.normal = normal;
  LineAttr.highlight = highlight;
  TextAttr = text;
}

}  // namespace
