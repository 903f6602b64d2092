#include <gtest/gtest.h>

#include <string>

#include "msg/MessageBox.h"
#include "msg/ModuleOutput.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

namespace {

// Each test starts on a blank screen with the start-up screen saved, as the
// program does, and checks that every box it opened is closed again.
class MessageBoxes : public ::testing::Test {
protected:
  void SetUp() override {
    InitConsole();
    ClearKeys();
    SaveStartupScreen();
  }
  void TearDown() override {
    EXPECT_EQ(Boxes.lastError, -1);
    StopBackend();
    RestoreStartupScreen();
  }
};

// Types the keys of a script ahead, as the headless program gets them.
void Type(const std::string& script) {
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend(script, false, message)) << message;
}

std::string ScreenRow(int row) {
  std::string s;
  for (int c = 0; c < ScreenColumns; ++c)
    s += static_cast<char>(TextScreen[row - 1][c].ch);
  return s;
}

TEST(MessageBoxPlacement, KeyBoxCentresShortTextsOnly) {
  EXPECT_EQ(BoxTextColumn(std::string(10, 'x'), true), 29);
  EXPECT_EQ(BoxTextColumn(std::string(67, 'x'), true), 1);
  EXPECT_EQ(BoxTextColumn(std::string(68, 'x'), true), 2);
  EXPECT_EQ(BoxTextColumn("short", false), 2) << "a line box never centres";
}

TEST_F(MessageBoxes, KeyBoxWritesCentredText) {
  // An open box shows its text and returns, so the screen can be read.
  OpenMessage("open");
  EXPECT_EQ(ScreenRow(11).substr(5, 4), "open");
  CloseMessageBox();
  Type("a");
  uint8_t key = 0;
  AskKey("centred", key);
  EXPECT_EQ(key, 'A') << "key boxes upper-case the key";
}

// An open box reads no key, so what was typed ahead stays for what follows:
// an ESC for the computation it announces, the next arrow for the cross-hair
// under a graph's prompt box (each of its keys opens the prompt again).
TEST_F(MessageBoxes, OpenBoxKeepsKeysTypedAhead) {
  PushKey(27);
  PushTwoCodeKey(77);
  OpenMessage("Searching");
  CloseMessageBox();
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(GetKey(), 300 + 77);
}

// While the echo is on, a box that is answered goes to it with its answer;
// an open box, which only announces work in progress, does not.
std::string Echoed;
TEST_F(MessageBoxes, OnlyAnsweredBoxesAreEchoed) {
  ModuleOutputRoutines kept = ModuleOutput;
  ModuleOutput.echoText = [](std::string_view t) { Echoed += t; };
  ModuleOutput.echoLine = [](std::string_view t) { (Echoed += t) += '\n'; };
  Boxes.echoOn = true;
  Echoed.clear();
  OpenMessage("Searching");
  CloseMessageBox();
  EXPECT_EQ(Echoed, "");
  Type("y");
  uint8_t key = 0;
  AskChoice("Sure?", key);
  Type("ab<Enter>");
  std::string answer;
  AskLine("Value?", answer);
  Boxes.echoOn = false;
  ModuleOutput = kept;
  EXPECT_EQ(Echoed, "  Sure?\nY\n  Value?\n  ab\n");
}

TEST_F(MessageBoxes, TwoCodeKeyInAKeyBoxIsZero) {
  Type("<F1>");
  uint8_t key = 99;
  AskKey("Press F1", key);
  EXPECT_EQ(key, 0);
}

TEST_F(MessageBoxes, LineBoxAnswers) {
  struct Case {
    const char* name;
    const char* keys;
    std::string answer;
  };
  const Case cases[] = {
      {"typed", "ab<Enter>", "ab"},
      {"escape", "a<Esc>", "<ESC>"},
      {"empty", "<Enter>", ""},
      {"backspace at start", "<BS>x<Enter>", "x"},
      {"backspace", "xy<BS><Enter>", "x"},
      {"alt-p is pi", "<A-P><Enter>", "\xE3"},
      {"alt-z is ignored", "<A-Z><Enter>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.keys);
    std::string answer;
    AskLine("Value?", answer);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(MessageBoxes, AskChoiceWaitsForAnAllowedKey) {
  Type("q7n");
  uint8_t key = 0;
  AskChoice("Save (y/n)?", key);
  EXPECT_EQ(key, 'N');
}

TEST_F(MessageBoxes, BoxRestoresWhatItCovered) {
  GotoXY(10, 11);
  WriteText("under the box");
  std::string before = ScreenRow(11);
  Type(" ");
  ShowMessage("A message");
  EXPECT_EQ(ScreenRow(11), before);
}

TEST_F(MessageBoxes, SeventhBoxHalts) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 7; ++i)
          OpenMessage("box");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ReadSymbolKey, AltLettersAndOtherKeys) {
  ClearKeys();
  PushTwoCodeKey(16);  // Alt-Q
  PushTwoCodeKey(59);  // F1
  PushKey('a');
  EXPECT_EQ(ReadSymbolKey(), 251);
  EXPECT_EQ(ReadSymbolKey(), 359);
  EXPECT_EQ(ReadSymbolKey(), 'a');
}

}  // namespace
