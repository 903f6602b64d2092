#include "platform/KeyDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Decodes all of `bytes` as the input thread does, settling a partial
// sequence at the end as if no more bytes came. Codes as "0,72 13".
std::string DecodeAll(std::string bytes) {
  std::string out;
  while (!bytes.empty()) {
    DecodedKey k = DecodeKey(bytes, false);
    if (k.status == DecodeStatus::NeedMore)
      k = DecodeKey(bytes, true);
    EXPECT_NE(k.status, DecodeStatus::NeedMore);
    EXPECT_GT(k.length, 0u);
    if (k.length == 0)
      break;
    if (k.status != DecodeStatus::Ignored && !out.empty())
      out += ' ';
    if (k.status == DecodeStatus::Key)
      out +=
          k.key >= TwoCodeKey ? "0," + std::to_string(k.key - TwoCodeKey) : std::to_string(k.key);
    if (k.status == DecodeStatus::Paste)
      out += "paste:" + std::string(k.paste);
    if (k.status == DecodeStatus::Mouse) {
      constexpr const char* Actions[] = {"press", "up", "down"};
      out += std::string(Actions[static_cast<int>(k.mouse.action)]) + ":" +
             std::to_string(k.mouse.button) + "@" + std::to_string(k.mouse.column) + "," +
             std::to_string(k.mouse.row);
    }
    bytes.erase(0, k.length);
  }
  return out;
}

struct SequenceCase {
  std::string bytes;
  const char* codes;
};

// One key each, so every proper prefix must ask for more bytes.
const SequenceCase SingleKeys[] = {
    {"\x1b[A", "0,72"},
    {"\x1bOA", "0,72"},
    {"\x1b[B", "0,80"},
    {"\x1b[D", "0,75"},
    {"\x1bOC", "0,77"},
    {"\x1b[H", "0,71"},
    {"\x1b[1~", "0,71"},
    {"\x1bOH", "0,71"},
    {"\x1b[7~", "0,71"},
    {"\x1b[F", "0,79"},
    {"\x1b[4~", "0,79"},
    {"\x1bOF", "0,79"},
    {"\x1b[2~", "0,82"},
    {"\x1b[3~", "0,83"},
    {"\x1b[5~", "0,73"},
    {"\x1b[6~", "0,81"},
    {"\x1bOP", "0,59"},
    {"\x1bOS", "0,62"},
    {"\x1b[11~", "0,59"},
    {"\x1b[14~", "0,62"},
    {"\x1b[15~", "0,63"},
    {"\x1b[17~", "0,64"},
    {"\x1b[18~", "0,65"},
    {"\x1b[19~", "0,66"},
    {"\x1b[20~", "0,67"},
    {"\x1b[21~", "0,68"},
    {"\x1b[[A", "0,59"},
    {"\x1b[[E", "0,63"},
    {"\x1b[1;5D", "0,115"},
    {"\x1b[1;5C", "0,116"},
    {"\x1b[1;5F", "0,117"},
    {"\x1b[6;5~", "0,118"},
    {"\x1b[1;5H", "0,119"},
    {"\x1b[5;5~", "0,132"},
    {"\x1b[1;2P", "0,84"},
    {"\x1b[1;2R", "0,86"},
    {"\x1b[15;2~", "0,88"},
    {"\x1b[21;2~", "0,93"},
    {"\x1b[1;5P", "0,94"},
    {"\x1b[19;5~", "0,101"},
    {"\x1b[1;3P", "0,104"},
    {"\x1b[18;3~", "0,110"},
    {"\x1b[19;3~", "0,111"},
    {"\x1bO2Q", "0,85"},
    {"\x1bOd", "0,115"},
    {"\x1b[5^", "0,132"},
    {"\x1b[Z", "0,15"},
    {"\x1b[127;5u", "127"},
    {"\x1bp", "0,25"},
    {"\x1bq", "0,16"},
    {"\x1bY", "0,21"},
    {"\033a", "0,30"},
    {"\x1bm", "0,50"},
    {"\0331", "0,120"},
    {"\x1b\x7f", "0,14"},
    {"\x7f", "8"},
    {"\x08", "127"},
    {"\r", "13"},
    {"\n", "10"},
    {"\x11", "17"},
    {"\xcf\x80", "227"},
    {"\xe2\x88\x9a", "251"},
    {"\xc2\xb2", "253"},
    {"\xe2\x89\xa4", "243"},
    {"\xce\xa3", "228"},
    {"\xc3\xae", "140"},
};

// Several keys, settled partial sequences and bytes that stand for nothing.
const SequenceCase Streams[] = {
    {"a\x1b[Bb", "97 0,80 98"},
    {"\x1b", "27"},                  // a lone ESC, once nothing follows
    {"\x1b\x1b[A", "27 0,72"},       // ESC, then Up
    {"\x1b[", "27 91"},              // ESC and "[" typed apart
    {"\x1bO", "0,24"},               // Alt-O, not the start of SS3
    {"\x1b[99;5~z", "122"},          // unknown key with a modifier
    {"\x1b[1;5", "27 91 49 59 53"},  // cut short: typed characters
    {"\xe2\x82\xac", "0,255"},       // euro sign: no code page 437 form, refused by the editor
    {"\xc3\x97\xc3\xb7\xe2\x88\x92", "42 47 45"},  // × ÷ − read as * / -
    {"\xc2\xb6", "0,255"},                         // pilcrow would read as Ctrl-T: refused
    {"\377a", "97"},                               // not UTF-8
    {std::string("\0b", 2), "98"},                 // Ctrl-Space has no code
};

TEST(KeyDecoder, TerminalSequences) {
  for (const SequenceCase& c : SingleKeys) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.codes);
    const std::string& bytes = c.bytes;
    DecodedKey whole = DecodeKey(bytes, false);
    EXPECT_EQ(whole.length, bytes.size());
    for (size_t n = 1; n < bytes.size(); n++)
      EXPECT_EQ(DecodeKey(bytes.substr(0, n), false).status, DecodeStatus::NeedMore) << n;
  }
}

TEST(KeyDecoder, StreamsAndStrayBytes) {
  for (const SequenceCase& c : Streams) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.codes);
  }
}

// A paste is text whatever it holds (ESC and sequences inside it too), and
// it waits for its end marker however long the quiet time.
const SequenceCase Pastes[] = {
    {"\x1b[200~x\x1b[201~", "paste:x"},
    {"\x1b[200~\x1b[201~", "paste:"},
    {"\x1b[200~a\r\nb\x1b[201~x", "paste:a\r\nb 120"},
    {"\x1b[200~\x1b[A\x1b\x1b[201~", "paste:\x1b[A\x1b"},
    {"q\x1b[200~1\x1b[201~\x1b[200~2\x1b[201~", "113 paste:1 paste:2"},
};

TEST(KeyDecoder, BracketedPaste) {
  for (const SequenceCase& c : Pastes) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.codes);
  }
  for (std::string part : {"\x1b[200~", "\x1b[200~abc", "\x1b[200~abc\x1b[201"})
    EXPECT_EQ(DecodeKey(part, true).status, DecodeStatus::NeedMore) << part;
  std::string endless = "\x1b[200~" + std::string(MaxPasteBytes, 'a');
  DecodedKey k = DecodeKey(endless, true);
  EXPECT_EQ(k.status, DecodeStatus::Paste);
  EXPECT_EQ(k.length, endless.size());
}

// SGR reports: presses and wheel turns count; releases, drags, Shift (the
// terminal's own selection) and cells beyond the screen do not.
const SequenceCase MouseReports[] = {
    {"\x1b[<0;10;7M", "press:0@10,7"},
    {"\x1b[<2;80;25Mx", "press:2@80,25 120"},
    {"\x1b[<64;3;4M\x1b[<65;3;4M", "up:0@3,4 down:1@3,4"},
    {"\x1b[<0;10;7m", ""},   // release
    {"\x1b[<32;10;7M", ""},  // drag
    {"\x1b[<4;10;7M", ""},   // Shift-click
    {"\x1b[<66;10;7M", ""},  // sideways wheel
    {"\x1b[<0;81;7M\x1b[<0;1;26M\x1b[<0;0;1M", ""},
    {"\x1b[<0;1000;1000M", ""},
    {"\x1b[<0;10M\x1b[<0;1;1;1M", ""},  // malformed
};

TEST(KeyDecoder, MouseReports) {
  for (const SequenceCase& c : MouseReports) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.codes);
  }
  EXPECT_EQ(DecodeKey("\x1b[<0;10;7", false).status, DecodeStatus::NeedMore);
}

TEST(KeyDecoder, PasteCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nb\rc\nd", "a\rb\rc\rd"},              // every line end is one 13
      {"\tx\nab\ty", "        x\rab      y"},      // tabs to columns of eight, per line
      {"\x1b[A\x07z", "[Az"},                      // control bytes dropped, the rest is text
      {"\xcf\x80\xc3\x97", "\xe3*"},               // π, and × read as *
      {"\xe2\x82\xac", std::string("\0\xff", 2)},  // no code page 437 form: refused
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(PasteCodes(in), out) << testing::PrintToString(in);
}

TEST(KeyDecoder, EndlessSequenceIsDropped) {
  std::string bytes = "\x1b[" + std::string(40, '1');
  DecodedKey k = DecodeKey(bytes, false);
  EXPECT_EQ(k.status, DecodeStatus::Ignored);
  EXPECT_GT(k.length, 0u);
  EXPECT_EQ(DecodeAll("\x1b[" + std::string(40, '9') + ";99999999999~"), "");
}

// Replies to the display queries that come late are no keys: dropped whole,
// whatever their length, and the key typed after them still counts.
const SequenceCase TerminalReplies[] = {
    {"\x1b[?63;1;2;4;6;9;15;16;22;28cx", "120"},  // DA1 of a sixel xterm
    {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;52;98cx", "120"},
    {"\x1b[6;20;9tx", "120"},          // cell size
    {"\x1b[?2;0;1000;1000Sx", "120"},  // sixel geometry
    {"\x1b_Gi=31;OK\x1b\\x", "120"},   // kitty
    {"\x1b_Gi=7;ENOENT:no such image\ax", "120"},
    {"\x1b_Gi=31;O", "27 95 71 105 61 51 49 59 79"},  // cut short: as typed
};

TEST(KeyDecoder, TerminalRepliesAreSwallowed) {
  for (const SequenceCase& c : TerminalReplies) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(DecodeAll(c.bytes), c.codes);
    if (std::string(c.codes) == "120") {  // one byte short of the whole reply: wait for the rest
      EXPECT_EQ(DecodeKey(c.bytes.substr(0, c.bytes.size() - 2), false).status,
                DecodeStatus::NeedMore);
    }
  }
}

TEST(KeyDecoder, AltKeyCodes) {
  EXPECT_EQ(AltKeyCode('Q'), 16);
  EXPECT_EQ(AltKeyCode('p'), 25);
  EXPECT_EQ(AltKeyCode('A'), 30);
  EXPECT_EQ(AltKeyCode('L'), 38);
  EXPECT_EQ(AltKeyCode('Z'), 44);
  EXPECT_EQ(AltKeyCode('M'), 50);
  EXPECT_EQ(AltKeyCode('9'), 128);
  EXPECT_EQ(AltKeyCode('['), 0);
}

}  // namespace
