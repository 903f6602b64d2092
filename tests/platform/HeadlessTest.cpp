#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"

namespace {

// The codes a script types ahead, as "97 0 72", until the first dump.
std::string TypedAhead(const std::string& script) {
  std::string message;
  if (!StartHeadlessBackend(script, false, message))
    return "error: " + message;
  std::string codes;
  // KeyPressed turns false at a dump, which ends the loop; ReadKey alone would run on past it. A
  // key with two codes takes two turns: <Up> gives 0, then 72.
  while (KeyPressed())
    codes += (codes.empty() ? "" : " ") + std::to_string(ReadKey());
  return codes;
}

struct ScriptCase {
  const char* script;
  const char* result;
};

// The scripts run one after another without a stop between them, so the unread "c" of "ab<dump>c"
// must not turn up in the result of the next one.
const ScriptCase Scripts[] = {
    {"ab\r\n c\n", "97 98 32 99"},  // line ends are layout
    {"<<x>", "60 120 62"},
    {"<Code 200><Code 0><code 7>", "200 0 7"},
    {"π√²Σ", "227 251 253 228"},
    {"<Enter><Esc><Tab><BS><C-BS><C-Enter>", "13 27 9 8 127 10"},
    {"<Del><Ins><Home><End><Up><Down>", "0 83 0 82 0 71 0 79 0 72 0 80"},
    {"<Left><Right><PgUp><PgDn>", "0 75 0 77 0 73 0 81"},
    {"<F1><F10><S-F3><C-F8><A-F7><S-F10>", "0 59 0 68 0 86 0 101 0 110 0 93"},
    {"<C-Left><C-Right><C-PgUp><C-PgDn><C-Home><C-End>", "0 115 0 116 0 132 0 118 0 119 0 117"},
    {"<C-J><C-Y><C-Q><C-B><C-T><C-D><c-a>", "10 25 17 2 20 4 1"},
    {"<A-P><A-Q><A-M><A-y><A-1>", "0 25 0 16 0 50 0 21 0 120"},
    {"ab<dump>c", "97 98"},      // keys after a dump wait for it
    {"1€2×", "49 0 255 50 42"},  // typed as a terminal types them: € is refused by the editor
};

const ScriptCase BadScripts[] = {
    {"<Foo>", "error: Unknown key <Foo> in the key script (line 1)"},
    {"a\n\n<S-Q>", "error: Unknown key <S-Q> in the key script (line 3)"},
    {"<Code 256>", "error: Unknown key <Code 256> in the key script (line 1)"},
    {"<F13>", "error: Unknown key <F13> in the key script (line 1)"},
    {"<X-F1>", "error: Unknown key <X-F1> in the key script (line 1)"},
    {"<>", "error: Unknown key <> in the key script (line 1)"},
    {"ok <Enter", "error: A < without its > in the key script (line 1)"},
    {"<Enter\n>", "error: A < without its > in the key script (line 1)"},
};

// Every code a script types ahead, pasted ones marked "p", a mouse report
// with its cell ("0 250@10,7").
std::string AllAhead(const std::string& script) {
  std::string message;
  if (!StartHeadlessBackend(script, false, message))
    return "error: " + message;
  std::string codes;
  while (CodesWaiting()) {
    int code = ReadKey();
    codes +=
        (codes.empty() ? "" : " ") + std::string(KeyWasPasted() ? "p" : "") + std::to_string(code);
    if (code == Keys::Mouse - TwoCodeKey)
      codes += "@" + std::to_string(LastMouse().column) + "," + std::to_string(LastMouse().row) +
               ":" + std::to_string(static_cast<int>(LastMouse().action));
  }
  return codes;
}

const ScriptCase PasteAndMouseScripts[] = {
    {"a<Paste>b\r\nc</Paste>d", "97 p98 p13 p99 100"},  // the paste's own line ends are its text
    // No names inside a paste.
    {"<paste><<x><Enter></Paste>", "p60 p60 p120 p62 p60 p69 p110 p116 p101 p114 p62"},
    {"<Paste></Paste>x", "120"},
    {"<Click 10 7><WheelUp 1 1><wheeldown 80 25>", "0 250@10,7:0 0 250@1,1:1 0 250@80,25:2"},
    {"<Paste>abc", "error: A <Paste> without its </Paste> in the key script (line 1)"},
    {"\n<Paste>a\nb</Paste>\n<Foo>", "error: Unknown key <Foo> in the key script (line 4)"},
    {"<Click 0 5>", "error: Unknown key <Click 0 5> in the key script (line 1)"},
    {"<Click 10 26>", "error: Unknown key <Click 10 26> in the key script (line 1)"},
    {"<Click 10>", "error: Unknown key <Click 10> in the key script (line 1)"},
    {"<Click 1 2 3>", "error: Unknown key <Click 1 2 3> in the key script (line 1)"},
};

class Headless : public testing::Test {
protected:
  void SetUp() override { InitConsole(); }
  // Keys a test left unread would otherwise reach the next test.
  void TearDown() override {
    StopBackend();
    ClearKeys();
  }
};

TEST_F(Headless, ScriptKeys) {
  for (const ScriptCase& c : Scripts) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(TypedAhead(c.script), c.result);
  }
}

TEST_F(Headless, BadScripts) {
  for (const ScriptCase& c : BadScripts) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(TypedAhead(c.script), c.result);
    EXPECT_FALSE(HeadlessRunning());
  }
}

TEST_F(Headless, PastesAndMouseReports) {
  for (const ScriptCase& c : PasteAndMouseScripts) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(AllAhead(c.script), c.result);
  }
}

TEST_F(Headless, DumpWhenTheProgramWaits) {
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("a<dump><dump>b", false, message));
  EXPECT_EQ(ReadKey(), 'a');
  // A dump comes due only when ReadKey has to wait, so the text written below still gets into both
  // dumps.
  EXPECT_FALSE(KeyPressed());  // polling does not run past the dump
  WriteText("x \xe3\xfb ");
  GotoXY(80, 3);
  WriteText("\xcd");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadKey(), 'b');
  // Trailing blanks are cut, row 2 is empty and row 3 ends in column 80; 22 empty rows then make
  // up the 25.
  std::string screen = "x π√\n\n" + std::string(79, ' ') + "═\n" + std::string(22, '\n') + "----\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), screen + screen);
}

// The keyboard waits through whichever backend feeds it: while a script
// runs its keys are kept when a box throws typed-ahead keys away, and once
// it stopped (or never started) nobody can type and a wait is answered
// with Escape instead of reaching a script that is gone.
TEST_F(Headless, TheScriptFeedsTheKeyboardWhileItRuns) {
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("ab", false, message));
  DiscardTypedAhead();
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 'b');
  StopBackend();
  PushKey('c');
  DiscardTypedAhead();
  EXPECT_FALSE(CodesWaiting());
  EXPECT_EQ(ReadKey(), Keys::Escape);
  ASSERT_FALSE(StartHeadlessBackend("<Foo>", false, message));
  EXPECT_EQ(ReadKey(), Keys::Escape);
}

void SayEnd() { fputs("script over\n", stderr); }

TEST_F(Headless, ScriptEndEndsTheProgram) {
  // This style runs the test again from its start in the child process, so the child too has read
  // 'a' before the death statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("a", true, message));
  SetBackendEndHook(SayEnd);
  EXPECT_EQ(ReadKey(), 'a');
  // The final dump goes to standard error here, so the death test can see it.
  auto readPastTheEnd = [] {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    ReadKey();
  };
  EXPECT_EXIT(readPastTheEnd(), testing::ExitedWithCode(0), "----\nscript over");
  // The hook outlives this test, so it is taken out again.
  SetBackendEndHook(nullptr);
}

}  // namespace
