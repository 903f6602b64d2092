#include "modules/Help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "value/OperatorTable.h"
#include "platform/CodePage.h"

namespace {

std::string ManualSource() {
  std::ifstream in(QK_SOURCE_DIR "/docs/help.txt", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The manual is well formed: every reference names a topic.
TEST(Help, ManualParses) {
  std::vector<HelpTopic> topics;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error)) << error;
  EXPECT_EQ(topics[0].key, HelpIndexKey);
}

// A built-in word added to the table without a topic in docs/help.txt fails here.
TEST(Help, EveryMainRowHasATopic) {
  std::vector<HelpTopic> topics;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error)) << error;
  for (int op = 1; op < OperatorRowCount; ++op) {
    if (IsAliasRow(op))
      continue;
    EXPECT_GE(FindHelpTopic(topics, OperatorName(op)), 0)
        << "no help topic for " << Cp437ToUtf8(OperatorName(op));
  }
}

struct WordCase {
  const char* line;  // UTF-8
  int position;      // 0-based character of the line (code page 437)
  const char* word;  // UTF-8; "" for none
};

const WordCase Words[] = {
    {"GRAPH(SIN(x), x)", 0, "GRAPH"},
    {"GRAPH(SIN(x), x)", 3, "GRAPH"},
    {"GRAPH(SIN(x), x)", 10, "SIN"},  // on x: the word before it
    {"GRAPH(SIN(x), x)", 15, "SIN"},
    {"GRAPH(SIN(x), x)", 99, "SIN"},  // past the end
    {"sum(i, i = 1 TO 3)", 1, "Σ"},   // lower case and an alias
    {"x <= 3", 3, "≤"},
    {"2*π", 2, "π"},
    {"a+b", 2, "+"},
    {"WRITE@(1)", 2, "WRITE@"},
    {"my_var", 3, ""},
    {"", 0, ""},
};

TEST(Help, WordAtCursor) {
  for (const WordCase& c : Words) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Cp437ToUtf8(HelpWordAt(Utf8ToCp437(c.line), c.position)), c.word);
  }
}

struct ParseCase {
  const char* text;
  const char* error;
};

const ParseCase BadTexts[] = {
    {"text first\n@ INDEX x\n", "line 1: text before the first topic"},
    {"@ INDEX x\nSee: NOWHERE\n", "line 1: topic INDEX refers to NOWHERE, which has no topic"},
    {"@ INDEX x\n@ INDEX y\n", "line 2: a second topic INDEX"},
    {"@ SIN x\n", "no INDEX topic"},
    {"@ INDEX x\n@\n", "line 2: a topic without a key"},
};

TEST(Help, BadTextsAreRefused) {
  for (const ParseCase& c : BadTexts) {
    std::vector<HelpTopic> topics;
    std::string error;
    EXPECT_FALSE(ParseHelpText(c.text, topics, error));
    EXPECT_EQ(error, c.error);
  }
  std::vector<HelpTopic> topics;
  std::string error;
  EXPECT_FALSE(ParseHelpText("@ INDEX " + std::string(80, 'x') + "\n", topics, error));
  EXPECT_EQ(error, "line 1: longer than 78 characters");
}

// The built file reads back to the same topics.
TEST(Help, HelpFileRoundTrip) {
  std::vector<HelpTopic> topics, again;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error));
  ASSERT_TRUE(ParseHelpText(HelpFileText(topics), again, error)) << error;
  ASSERT_EQ(again.size(), topics.size());
  for (size_t i = 0; i < topics.size(); ++i) {
    EXPECT_EQ(again[i].key, topics[i].key);
    EXPECT_EQ(again[i].lines, topics[i].lines);
    EXPECT_EQ(again[i].see, topics[i].see);
  }
  std::string page = ManualPage(topics);
  EXPECT_NE(page.find(".SS GRAPH \\- Graph of a function\n"), std::string::npos);
  EXPECT_NE(page.find(".SH FILES\n"), std::string::npos);
}

}  // namespace
