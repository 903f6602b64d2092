#include "platform/Keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Backend.h"

namespace {

class Keyboard : public testing::Test {
protected:
  void SetUp() override { ClearKeys(); }
  void TearDown() override { ClearKeys(); }
};

// A paste waiting is no key to the interrupt poll: ESC typed after it is
// taken, the paste stays whole and in order for the editor.
TEST_F(Keyboard, PollTakesTypedKeysAndLeavesAPaste) {
  PushPaste("a\rb");
  EXPECT_FALSE(KeyPressed());
  EXPECT_TRUE(CodesWaiting());
  EXPECT_EQ(ReadTypedKey(), -1);
  PushKey(27);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadTypedKey(), 27);
  EXPECT_FALSE(KeyPressed());
  std::string read;
  while (CodesWaiting()) {
    read += static_cast<char>(ReadKey());
    EXPECT_TRUE(KeyWasPasted());
  }
  EXPECT_EQ(read, "a\rb");
  PushKey('x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyWasPasted());
}

// A question of one key is never answered by a paste: "yes" is no Y.
TEST_F(Keyboard, GetKeyPassesOverPastes) {
  PushPaste("yes\r");
  PushPaste(std::string("\0\xff", 2));
  PushKey('q');
  EXPECT_EQ(GetKey(), 'Q');
  EXPECT_FALSE(CodesWaiting());
}

// A paste larger than the queue is cut to what fits; a key that does not fit is dropped whole.
TEST_F(Keyboard, RunawayPasteIsCut) {
  PushPaste(std::string(70000, 'a'));
  EXPECT_EQ(KeyQueue::QueuedCodes.load(), 1 << 16);
  EXPECT_EQ(TakePasteCutCount(), 70000 - (1 << 16));  // the editor says so
  EXPECT_EQ(TakePasteCutCount(), 0);
  PushTwoCodeKey(72);
  EXPECT_EQ(KeyQueue::QueuedCodes.load(), 1 << 16);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(Keyboard, MouseReportTravelsWithItsKey) {
  PushMouse({MouseAction::WheelDown, 0, 12, 9});
  EXPECT_EQ(ReadTypedKey(), 0);  // the poll drops the key whole, report and all
  EXPECT_EQ(ReadTypedKey(), Keys::Mouse - TwoCodeKey);
  PushMouse({MouseAction::Press, 2, 80, 25});
  EXPECT_EQ(GetKey(), Keys::Mouse);
  EXPECT_EQ(LastMouse().action, MouseAction::Press);
  EXPECT_EQ(LastMouse().button, 2);
  EXPECT_EQ(LastMouse().column, 80);
  EXPECT_EQ(LastMouse().row, 25);
}

TEST(Clipboard, SequenceIsBase64InOsc52) {
  EXPECT_EQ(ClipboardSequence("1+B"), "\x1b]52;c;MStC\x07");
  EXPECT_EQ(ClipboardSequence("ab"), "\x1b]52;c;YWI=\x07");
  EXPECT_EQ(ClipboardSequence("\xcf\x80"), "\x1b]52;c;z4A=\x07");  // π, as UTF-8
  EXPECT_EQ(ClipboardSequence(""), "\x1b]52;c;\x07");
}

}  // namespace
