#include "modules/Help.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/BatchSession.h"
#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "modules/GraphDisplay.h"
#include "modules/Graphics3D.h"

#include "platform/CodePage.h"
#include "value/OperatorTable.h"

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

// F1 on a word of the rules opens its topic, where no built-in word would.
TEST(Help, TopicAtCursor) {
  std::vector<HelpTopic> topics;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error)) << error;
  const WordCase cases[] = {
      {"  LOCAL b", 3, "LOCAL"},       {"  elseif x < 0", 4, "ELSEIF"},  {"ENDIF", 5, "ENDIF"},
      {"scope", 0, "SCOPE"},           {"y = SIN(x)", 5, "SIN"},         {"RETRUN b", 2, ""},
      {"WRITE('x =', 3)", 1, "WRITE"}, {"x = LIMITS + 1", 10, "LIMITS"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.line);
    int topic = HelpTopicAt(topics, Utf8ToCp437(c.line), c.position);
    EXPECT_EQ(topic < 0 ? "" : Cp437ToUtf8(topics[topic].key), c.word);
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
  // References over several "See:" lines stay within the line limit when built.
  std::string many = "@ INDEX x\n";
  for (int i = 0; i < 3; ++i)
    many += "See: ALPHABETICAL BETAVERSION GAMMARAYS DELTAWAVE EPSILONS ZETAFUNC ETA\n";
  for (const char* k :
       {"ALPHABETICAL", "BETAVERSION", "GAMMARAYS", "DELTAWAVE", "EPSILONS", "ZETAFUNC", "ETA"})
    many += std::string("@ ") + k + " y\n";
  std::vector<HelpTopic> wide, wideAgain;
  ASSERT_TRUE(ParseHelpText(many, wide, error)) << error;
  ASSERT_TRUE(ParseHelpText(HelpFileText(wide), wideAgain, error)) << error;
  EXPECT_EQ(wideAgain[0].see, wide[0].see);
  std::string page = ManualPage(topics);
  EXPECT_NE(page.find(".SS GRAPH \\- Graph of a function\n"), std::string::npos);
  EXPECT_NE(page.find(".SH FILES\n"), std::string::npos);
}

// Every "Example: ENTRY" line of the manual runs without an error, in the
// manual's order in one session (so an example may use what one before it
// stored); "Example: ENTRY gives RESULT" prints RESULT, several printed
// lines written "first / second".
class HelpExamples : public BatchSession {
protected:
  std::filesystem::path home, dir;
  void SetUp() override {
    BatchSession::SetUp();
    home = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() /
          ("qk-help-examples-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    // The examples draw: the last pictures and the graph settings go too.
    for (const char* e : {"ERASE", "WINDOW(-10, 10, -10, 10)", "SETBKCOLOR(0)", "SETCOLOR(15)",
                          "LINESTYLE(0)", "THINLINE", "THINTEXT", "VARYLINE", "AXISON"})
      Run(e);
    ClearPicture();
    ForgetScenes3D();
    ResultNotice.clear();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    BatchSession::TearDown();
  }
};

TEST_F(HelpExamples, RunAsTheManualSays) {
  std::istringstream manual(ManualSource());
  const std::string prefix = "Example: ", gives = " gives ";
  int examples = 0;
  for (std::string line; std::getline(manual, line);) {
    if (line.rfind(prefix, 0) != 0)
      continue;
    ++examples;
    std::string entry = line.substr(prefix.size()), want;
    size_t at = entry.find(gives);
    if (at != std::string::npos) {
      want = entry.substr(at + gives.size());
      entry.resize(at);
    }
    SCOPED_TRACE(line);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = RunBatchEntry(entry.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << err;
    EXPECT_EQ(err, "");
    if (at == std::string::npos)
      continue;
    std::string printed;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);)
      printed += (printed.empty() ? "" : " / ") + l;
    EXPECT_EQ(printed, want);
  }
  EXPECT_GT(examples, 50);
}

// The usage lines of a built-in word's topic (its leading lines that name
// the word, up to the first sentence) are forms the compiler accepts. Forms
// on one line stand three blanks apart; ", ..." stands for more of the
// same and is left out; a statement's lines are written " ... " apart and
// compile in the subroutine window.
bool NamesWord(const std::string& line, const std::string& key) {
  auto letter = [](unsigned char c) { return std::isalnum(c) || c == '@' || c >= 128; };
  for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
    bool before = at > 0 && letter(line[at - 1]) && letter(key[0]);
    bool after =
        at + key.size() < line.size() && letter(line[at + key.size()]) && letter(key.back());
    if (!before && !after)
      return true;
  }
  return false;
}

// A placeholder in lower case that is also a built-in word ("list", "rows",
// "text") stands for a value: it gets a digit, so the word is not called.
std::string RenamePlaceholders(const std::string& form) {
  std::string out;
  for (size_t i = 0; i < form.size();) {
    if (!std::islower(static_cast<unsigned char>(form[i]))) {
      out += form[i++];
      continue;
    }
    size_t end = i;
    while (end < form.size() && std::isalnum(static_cast<unsigned char>(form[end])))
      ++end;
    std::string word = form.substr(i, end - i), upper = word;
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool quoted = i > 0 && form[i - 1] == '\'';
    out += word + (!quoted && LookupOperator(upper) > 0 ? "0" : "");
    i = end;
  }
  return out;
}

std::vector<std::string> UsageForms(const HelpTopic& topic) {
  std::vector<std::string> forms;
  for (const std::string& line : topic.lines) {
    bool sentence = line.size() > 1 && std::isupper(static_cast<unsigned char>(line[0])) &&
                    std::islower(static_cast<unsigned char>(line[1]));
    if (sentence || !NamesWord(line, topic.key) || line.rfind("Example:", 0) == 0 ||
        line.back() == '.' || line.back() == ':')
      break;
    size_t start = 0;
    for (size_t at; start < line.size(); start = line.find_first_not_of(' ', at)) {
      at = line.find("   ", start);
      forms.push_back(line.substr(start, at == std::string::npos ? at : at - start));
      if (at == std::string::npos)
        break;
    }
  }
  return forms;
}

// The message a line compiles to in `window`, or "" when it compiles.
std::string CompileMessage(const std::string& text, WindowId window) {
  EditLine* line = NewDetachedLine(text);
  CompileEntry(line, window, CompileErrors::OnLine);
  std::string message = line->state == StateError && line->errorText ? *line->errorText : "";
  FreeDetachedLine(line);
  return message;
}

class HelpUsage : public BatchSession {
protected:
  void TearDown() override {
    Run("ERASE");
    ClearPicture();
    ResultNotice.clear();
    BatchSession::TearDown();
  }
};

TEST_F(HelpUsage, EveryUsageFormCompiles) {
  std::vector<HelpTopic> topics;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error)) << error;
  int checked = 0;
  for (const HelpTopic& topic : topics) {
    int op = LookupOperator(topic.key);
    if (op <= 0)
      continue;
    for (std::string form : UsageForms(topic)) {
      for (size_t at; (at = form.find(", ...")) != std::string::npos;)
        form.erase(at, 5);
      form = RenamePlaceholders(form);
      bool statement = IsStatementKeyword(op);
      std::vector<std::string> lines;
      size_t start = 0;
      for (size_t at; statement && (at = form.find(" ... ", start)) != std::string::npos;
           start = at + 5)
        lines.push_back(form.substr(start, at - start));
      lines.push_back(form.substr(start));
      for (const std::string& line : lines) {
        SCOPED_TRACE(Cp437ToUtf8(topic.key) + ": " + Cp437ToUtf8(line));
        EXPECT_EQ(Cp437ToUtf8(CompileMessage(line, statement ? WindowId::Subroutine
                                                             : WindowId::Calculator)),
                  "");
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 200);
}

// TABLE's usage forms, with numbers and formulas for their placeholders,
// run: its second form compiled but failed when it ran.
TEST_F(HelpUsage, TableFormsRun) {
  std::vector<HelpTopic> topics;
  std::string error;
  ASSERT_TRUE(ParseHelpText(ManualSource(), topics, error)) << error;
  int topic = FindHelpTopic(topics, "TABLE");
  ASSERT_GE(topic, 0);
  const std::pair<std::string, std::string> values[] = {
      {"f", "x"}, {"g", "x^2"}, {"a", "1"}, {"b", "2"}, {"s", "1"}};
  int forms = 0;
  for (std::string form : UsageForms(topics[topic])) {
    std::string entry;
    for (size_t i = 0; i < form.size(); i++) {
      bool alone = (i == 0 || !std::isalnum(static_cast<unsigned char>(form[i - 1]))) &&
                   (i + 1 == form.size() || !std::isalnum(static_cast<unsigned char>(form[i + 1])));
      std::string c(1, form[i]);
      for (const auto& [name, value] : values)
        if (alone && c == name)
          c = value;
      entry += c;
    }
    SCOPED_TRACE(entry);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = RunBatchEntry(entry);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ok);
    ++forms;
  }
  EXPECT_EQ(forms, 2);
}

// The forms the help gives run as it says, where compiling alone would not
// show the fault: TABLE's two-expression form and ATAN2's order.
TEST_F(HelpUsage, FormsOnceRefusedRun) {
  EXPECT_EQ(Run("TABLE(x, x^2, x = 1 TO 2 STEP 1)"),
            "X                         X                         X^2\n"
            "1                         1                         1\n"
            "2                         2                         4\n");
  EXPECT_EQ(Run("ATAN2(-1, 0)"), "3.141593");
  EXPECT_EQ(Run("FIELD(y, -x, x, y, 10, 10)"),
            "Put \";\" between the variables when grid sizes follow: "
            "FIELD(f, g, x; y, columns, rows)");
  EXPECT_EQ(Run("TRAJ(y, -x, x = 1, y = 0, 0)"), "(1,0)");
}

}  // namespace
