// KeyDecoder: the sequence table and the decoding of CSI and SS3 forms with
// modifiers. A modified form (ESC[1;5D, ESC[5;5~, ESC[1;2P, ESC O5A) is
// reduced to its unmodified row (ESC OD, ESC[5~, ESC OP) and the modifier
// then picks the column of that row's ModifiedKey.
#include "platform/KeyDecoder.h"

#include <cstdint>
#include <string>

#include "platform/CodePage.h"
#include "platform/Keyboard.h"

namespace {

struct KeySequence {
  std::string_view bytes;  // as the terminal sends the key without modifiers
  ModifiedKey key;
};

constexpr ModifiedKey Only(int key) { return {key, key, key, key}; }

constexpr ModifiedKey F(int n) { return FunctionKeys[n - 1]; }

// Terminal byte sequences and the keys they stand for. No row is a prefix of
// another, so the first row that matches is the key.
constexpr KeySequence KeySequences[] = {
    {"\x1b[A", UpKey},
    {"\x1bOA", UpKey},  // arrows: normal and application mode
    {"\x1b[B", DownKey},
    {"\x1bOB", DownKey},
    {"\x1b[C", RightKey},
    {"\x1bOC", RightKey},
    {"\x1b[D", LeftKey},
    {"\x1bOD", LeftKey},
    {"\x1b[H", HomeKey},
    {"\x1bOH", HomeKey},
    {"\x1b[1~", HomeKey},
    {"\x1b[7~", HomeKey},
    {"\x1b[F", EndKey},
    {"\x1bOF", EndKey},
    {"\x1b[4~", EndKey},
    {"\x1b[8~", EndKey},
    {"\x1b[2~", InsKey},
    {"\x1b[3~", DelKey},
    {"\x1b[5~", PgUpKey},
    {"\x1b[6~", PgDnKey},
    {"\x1bOP", F(1)},
    {"\x1bOQ", F(2)},
    {"\x1bOR", F(3)},
    {"\x1bOS", F(4)},
    {"\x1b[11~", F(1)},
    {"\x1b[12~", F(2)},
    {"\x1b[13~", F(3)},
    {"\x1b[14~", F(4)},
    {"\x1b[15~", F(5)},
    {"\x1b[17~", F(6)},
    {"\x1b[18~", F(7)},
    {"\x1b[19~", F(8)},
    {"\x1b[20~", F(9)},
    {"\x1b[21~", F(10)},
    {"\x1b[23~", F(11)},
    {"\x1b[24~", F(12)},
    {"\x1b[[A", F(1)},
    {"\x1b[[B", F(2)},
    {"\x1b[[C", F(3)},  // Linux console
    {"\x1b[[D", F(4)},
    {"\x1b[[E", F(5)},
    {"\x1b[Z", Only(Tk(15))},  // Shift-Tab
    {"\x1bOM", EnterKey},      // keypad Enter
    {"\x1bOa", Only(UpKey.ctrl)},
    {"\x1bOb", Only(DownKey.ctrl)},  // rxvt Ctrl forms
    {"\x1bOc", Only(RightKey.ctrl)},
    {"\x1bOd", Only(LeftKey.ctrl)},
    {"\x1b[7^", Only(HomeKey.ctrl)},
    {"\x1b[8^", Only(EndKey.ctrl)},
    {"\x1b[5^", Only(PgUpKey.ctrl)},
    {"\x1b[6^", Only(PgDnKey.ctrl)},
    {"\x1b[2^", Only(InsKey.ctrl)},
    {"\x1b[3^", Only(DelKey.ctrl)},
};

constexpr size_t MaxSequenceLength = 16;  // a longer CSI is dropped, not waited for
// Terminal replies that arrive late (DA1 lists many features; a kitty reply
// carries a message) are waited for up to these lengths and then dropped.
constexpr size_t MaxReplyLength = 128;         // "ESC [ ? ..." replies
constexpr size_t MaxStringReplyLength = 4096;  // "ESC _ ... ESC \\" (APC) replies

// The column of a ModifiedKey for the xterm modifier parameter (1 + shift 1,
// alt 2, ctrl 4). Ctrl wins over Alt, Alt over Shift, as only one applies.
int PickModified(const ModifiedKey& k, int modifier) {
  int bits = modifier - 1;
  if (bits & 4)
    return k.ctrl;
  if (bits & 2)
    return k.alt;
  if (bits & 1)
    return k.shift;
  return k.plain;
}

const KeySequence* FindSequence(std::string_view bytes) {
  for (const KeySequence& s : KeySequences)
    if (s.bytes == bytes)
      return &s;
  return nullptr;
}

DecodedKey Found(size_t length, int key) {
  if (key == 0)
    return {DecodeStatus::Ignored, length, 0};
  return {DecodeStatus::Key, length, key};
}

DecodedKey Ignore(size_t length) { return {DecodeStatus::Ignored, length, 0}; }

// CSI u form (ESC [ code ; modifier u): the key by its character code.
int CsiUKey(int code, int modifier) {
  switch (code) {
  case 8:
  case 127:
    return PickModified(BackspaceKey, modifier);
  case 9:
    return PickModified(TabKey, modifier);
  case 13:
    return PickModified(EnterKey, modifier);
  case 27:
    return PickModified(EscKey, modifier);
  }
  if (code < 32 || code > 126)
    return 0;
  int bits = modifier - 1;
  bool letter = (code | 0x20) >= 'a' && (code | 0x20) <= 'z';
  if ((bits & 4) && letter)
    return code & 0x1F;
  if (bits & 2)
    return AltKeyCode(static_cast<char>(code)) ? Tk(AltKeyCode(static_cast<char>(code))) : 0;
  return code;
}

// A parameter as a number; -1 when it holds anything but digits. Large
// values are capped, so no sequence can overflow it.
int ParameterValue(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return -1;
    value = value < 100000 ? value * 10 + (c - '0') : value;
  }
  return value;
}

// A complete CSI sequence: parameters `params` (digits and ';') and final byte.
int CsiKey(std::string_view params, char final) {
  size_t semicolon = params.find(';');
  int number = ParameterValue(params.substr(0, semicolon));
  int modifier = 1;
  if (semicolon != std::string_view::npos) {
    std::string_view rest = params.substr(semicolon + 1);
    modifier = ParameterValue(rest.substr(0, rest.find(';')));
  }
  if (number < 0 || modifier < 1 || modifier > 16)
    return 0;
  if (final == 'u')
    return CsiUKey(number, modifier);
  std::string base = "\x1b[";
  if (final == '~')
    base += std::to_string(number) + "~";
  else if (number <= 1)
    base = std::string("\x1bO") + final;  // ESC[1;5D reduces to ESC OD, ESC[1;2P to ESC OP
  else
    return 0;
  const KeySequence* s = FindSequence(base);
  return s ? PickModified(s->key, modifier) : 0;
}

constexpr std::string_view PasteStart = "\x1b[200~", PasteEnd = "\x1b[201~";

// ESC[200~ text ESC[201~.
DecodedKey DecodePaste(std::string_view bytes) {
  size_t end = bytes.find(PasteEnd, PasteStart.size());
  if (end != std::string_view::npos)
    return {DecodeStatus::Paste,
            end + PasteEnd.size(),
            0,
            bytes.substr(PasteStart.size(), end - PasteStart.size()),
            {}};
  if (bytes.size() >= MaxPasteBytes)
    return {DecodeStatus::Paste, bytes.size(), 0, bytes.substr(PasteStart.size()), {}};
  return {DecodeStatus::NeedMore, 0, 0, {}, {}};
}

// The parameters of ESC[<b;x;y and its final byte (M press or motion, m release).
DecodedKey DecodeMouse(std::string_view params, char final, size_t length) {
  int values[3] = {0, 0, 0};
  for (int n = 0; n < 3; n++) {
    size_t semicolon = n < 2 ? params.find(';') : params.size();  // the last takes the rest
    if (semicolon == std::string_view::npos)
      return Ignore(length);
    values[n] = ParameterValue(params.substr(0, semicolon));
    if (values[n] < 0 || semicolon == 0)
      return Ignore(length);
    params.remove_prefix(n < 2 ? semicolon + 1 : params.size());
  }
  int b = values[0], column = values[1], row = values[2];
  constexpr int ShiftBit = 4, DragBit = 32, WheelBit = 64;
  if ((b & ShiftBit) || column < 1 || row < 1 || column > 80 || row > 25)
    return Ignore(length);
  MouseEvent e;
  e.column = static_cast<uint8_t>(column);
  e.row = static_cast<uint8_t>(row);
  e.button = static_cast<uint8_t>(b & 3);
  if (b & WheelBit) {
    if ((b & 3) > 1)
      return Ignore(length);  // sideways wheels
    e.action = (b & 1) ? MouseAction::WheelDown : MouseAction::WheelUp;
  } else if (final == 'm' || (b & DragBit)) {
    return Ignore(length);  // releases and drags
  }
  return {DecodeStatus::Mouse, length, 0, {}, e};
}

// ESC [ parameters intermediates final.
DecodedKey DecodeCsi(std::string_view bytes, bool noMoreComing) {
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F)
    i++;
  size_t paramsEnd = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F)
    i++;
  if (i >= bytes.size()) {
    // No key sends a "?" parameter; a mouse report ("<") may be long too.
    bool reply = bytes.size() > 2 && (bytes[2] == '?' || bytes[2] == '<');
    if (i >= (reply ? MaxReplyLength : MaxSequenceLength))
      return Ignore(i);
    if (noMoreComing)
      return Found(1, 27);
    return {DecodeStatus::NeedMore, 0, 0};
  }
  char final = bytes[i];
  if (final < 0x40 || final > 0x7E)
    return Ignore(i);  // a broken sequence: drop it up to the stray byte
  if (paramsEnd != i)
    return Ignore(i + 1);
  if (paramsEnd > 2 && bytes[2] == '<' && (final == 'M' || final == 'm'))
    return DecodeMouse(bytes.substr(3, paramsEnd - 3), final, i + 1);
  return Found(i + 1, CsiKey(bytes.substr(2, paramsEnd - 2), final));
}

// ESC O digit(s) letter: old xterm modified function and cursor keys.
DecodedKey DecodeSs3(std::string_view bytes, bool noMoreComing) {
  size_t i = 2;
  int modifier = 0;
  while (i < bytes.size() && i < 5 && bytes[i] >= '0' && bytes[i] <= '9')
    modifier = modifier * 10 + (bytes[i++] - '0');
  if (i >= bytes.size()) {
    if (noMoreComing)
      return Found(1, 27);
    return {DecodeStatus::NeedMore, 0, 0};
  }
  const KeySequence* s = FindSequence(std::string("\x1bO") + bytes[i]);
  if (!s || modifier < 1 || modifier > 16)
    return Ignore(i + 1);
  return Found(i + 1, PickModified(s->key, modifier));
}

// ESC and one more byte: an Alt key, or else ESC itself.
DecodedKey DecodeAlt(std::string_view bytes) {
  uint8_t next = static_cast<uint8_t>(bytes[1]);
  if (next == 0x7F || next == 0x08)
    return Found(2, BackspaceKey.alt);
  if (next == '\r')
    return Found(2, EnterKey.alt);
  if (int code = AltKeyCode(static_cast<char>(next)))
    return Found(2, Tk(code));
  return Found(1, 27);
}

// ESC _ ... ESC \ (or BEL): an APC, which only terminals send (kitty
// graphics replies, from terminals that ignore q=2). Dropped whole; cut
// short, it reads as the keys typed.
DecodedKey DecodeStringReply(std::string_view bytes, bool noMoreComing) {
  for (size_t i = 2; i < bytes.size(); i++) {
    if (bytes[i] == '\a')
      return Ignore(i + 1);
    if (bytes[i] == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '\\')
      return Ignore(i + 2);
  }
  if (bytes.size() >= MaxStringReplyLength)
    return Ignore(bytes.size());
  if (noMoreComing)
    return Found(1, 27);
  return {DecodeStatus::NeedMore, 0, 0};
}

DecodedKey DecodeEscape(std::string_view bytes, bool noMoreComing) {
  if (bytes.size() == 1)
    return noMoreComing ? Found(1, 27) : DecodedKey{DecodeStatus::NeedMore, 0, 0};
  if (bytes[1] == '_')
    return DecodeStringReply(bytes, noMoreComing);
  if (bytes.substr(0, PasteStart.size()) == PasteStart)
    return DecodePaste(bytes);
  bool prefixOfRow = false;
  for (const KeySequence& s : KeySequences) {
    if (bytes.substr(0, s.bytes.size()) == s.bytes)
      return Found(s.bytes.size(), s.key.plain);
    if (s.bytes.substr(0, bytes.size()) == bytes)
      prefixOfRow = true;
  }
  if (prefixOfRow && !noMoreComing)
    return {DecodeStatus::NeedMore, 0, 0};
  if (bytes[1] == '[')
    return DecodeCsi(bytes, noMoreComing);
  if (bytes[1] == 'O' && bytes.size() > 2)
    return DecodeSs3(bytes, noMoreComing);
  return DecodeAlt(bytes);
}

int Utf8LeadLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

DecodedKey DecodeUtf8Key(std::string_view bytes, bool noMoreComing) {
  size_t length = Utf8LeadLength(static_cast<uint8_t>(bytes[0]));
  if (length == 0)
    return Ignore(1);
  if (bytes.size() < length)
    return noMoreComing ? Ignore(1) : DecodedKey{DecodeStatus::NeedMore, 0, 0};
  size_t pos = 0;
  char32_t u = DecodeUtf8(bytes, pos);
  if (pos != length)
    return Ignore(1);
  // × ÷ − read as * / -. A character the code page lacks, or a glyph of a
  // control code (☺, →, ¶, §, ⌂, which would read as Ctrl keys), is a key
  // of its own that the editor refuses with a beep: both were dropped
  // unheard (2×3 gave 23, 1→2 gave 12).
  int c = UnicodeToCp437(u);
  if (c < 32 || c == 127)
    return Found(length, RefusedCharacterKey);
  return Found(length, c);
}

}  // namespace

int AltKeyCode(char c) {
  // ORDER: the keyboard's rows, whose scan codes run on from 16, 30, 44 and 120.
  constexpr std::string_view Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", "1234567890"};
  constexpr int FirstCodes[] = {16, 30, 44, 120};
  if (c >= 'a' && c <= 'z')
    c = static_cast<char>(c - 'a' + 'A');
  for (int row = 0; row < 4; row++) {
    size_t at = Rows[row].find(c);
    if (at != std::string_view::npos)
      return FirstCodes[row] + static_cast<int>(at);
  }
  return 0;
}

DecodedKey DecodeKey(std::string_view bytes, bool noMoreComing) {
  uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == 0x1B)
    return DecodeEscape(bytes, noMoreComing);
  if (first >= 0x80)
    return DecodeUtf8Key(bytes, noMoreComing);
  if (first == 0x7F)
    return Found(1, 8);
  if (first == 0x08)
    return Found(1, 127);
  return Found(1, first);  // 0 (Ctrl-Space) has no code and is dropped by Found
}

std::string PasteCodes(std::string_view utf8) {
  constexpr int TabWidth = 8;
  std::string codes;
  int column = 0;  // in the pasted line, for the tab stops
  size_t pos = 0;
  while (pos < utf8.size()) {
    char c = utf8[pos];
    if (c == '\r' || c == '\n') {
      pos += (c == '\r' && pos + 1 < utf8.size() && utf8[pos + 1] == '\n') ? 2 : 1;
      codes += '\r';
      column = 0;
      continue;
    }
    if (c == '\t') {
      pos++;
      do
        codes += ' ';
      while (++column % TabWidth != 0);
      continue;
    }
    if (static_cast<uint8_t>(c) < 32 || c == 127) {
      pos++;
      continue;
    }
    size_t before = pos;
    char32_t u = DecodeUtf8(utf8, pos);
    if (pos == before)
      pos++;
    int code = UnicodeToCp437(u);
    if (code < 32 || code == 127)
      codes += std::string("\0\xff", 2);
    else
      codes += static_cast<char>(code);
    column++;
  }
  return codes;
}
