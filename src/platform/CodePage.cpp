// CodePage: the 256 characters of code page 437 as Unicode, and the UTF-8
// forms the terminal, the key script and the text files speak.
#include "platform/CodePage.h"

#include <cstdio>
#include <iterator>

namespace {

// ORDER: indexed by the code page 437 character. 0 is shown as a blank (it
// stands for an empty cell); 1 to 31 and 127 are the usual screen glyphs.
constexpr char16_t Cp437Table[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct UnicodeAlias {
  char16_t unicode;  // a character people type for ...
  uint8_t cp437;     // ... this code page 437 character
};

// Look-alikes that keyboards and fonts offer in place of the table's own
// characters (Greek mu for the micro sign, the Ohm sign for Omega, ...).
constexpr UnicodeAlias UnicodeAliases[] = {
    {0x03BC, 0xE6},  // μ   Greek small mu
    {0x03B2, 0xE1},  // β   Greek small beta, shown as ß
    {0x2126, 0xEA},  // Ω   Ohm sign
    {0x2211, 0xE4},  // ∑   n-ary summation
    {0x220F, 0xE3},  // ∏   (no capital pi in the code page)
    {0x03D5, 0xED},  // ϕ   phi symbol
    {0x2205, 0xED},  // ∅   empty set
    {0x2208, 0xEE},  // ∈   element of
    {0x00C5, 0x8F},  // Å
    {0x2713, 0xFB},  // ✓   check mark, shown as √
};

}  // namespace

char32_t Cp437ToUnicode(uint8_t c) { return Cp437Table[c]; }

// The signs people type for arithmetic; the language writes them * / -.
// (The code page's own ÷ is no operator: "2÷3" read as ÷ gave a name error.)
constexpr UnicodeAlias ArithmeticSigns[] = {
    {0x00D7, '*'},  // ×   multiplication sign
    {0x00F7, '/'},  // ÷   division sign
    {0x2212, '-'},  // −   minus sign
};

int UnicodeToCp437(char32_t u) {
  if (u < 0x80)
    return static_cast<int>(u);  // ASCII, control characters included, is itself
  for (const UnicodeAlias& a : ArithmeticSigns)
    if (a.unicode == u)
      return a.cp437;
  for (int c = 0x80; c < 256; c++)
    if (Cp437Table[c] == u)
      return c;
  for (int c = 1; c < 0x20; c++)
    if (Cp437Table[c] == u)
      return c;
  if (u == 0x2302)
    return 0x7F;
  for (const UnicodeAlias& a : UnicodeAliases)
    if (a.unicode == u)
      return a.cp437;
  return -1;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u > 0x10FFFF)
    u = 0xFFFD;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The length of the UTF-8 character a lead byte starts; 0 when it starts none.
static int Utf8Length(uint8_t lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

char32_t DecodeUtf8(std::string_view s, size_t& pos) {
  uint8_t lead = static_cast<uint8_t>(s[pos]);
  int length = Utf8Length(lead);
  if (length <= 1 || pos + length > s.size()) {
    pos++;
    return lead;
  }
  char32_t u = lead & (0x7F >> length);
  for (int i = 1; i < length; i++) {
    uint8_t b = static_cast<uint8_t>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      pos++;
      return lead;
    }
    u = (u << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not characters: the lead byte reads as itself.
  constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (u < Smallest[length] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
    pos++;
    return lead;
  }
  pos += length;
  return u;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    uint8_t b = static_cast<uint8_t>(c);
    AppendUtf8(out, b < 0x80 ? b : Cp437ToUnicode(b));
  }
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    int c = UnicodeToCp437(DecodeUtf8(utf8, pos));
    out += static_cast<char>(c < 0 ? '?' : c);
  }
  return out;
}

bool ReadTypedText(std::string_view utf8, std::string& cp437, RefusedCharacter& refused) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  for (int position = 1; pos < utf8.size(); ++position) {
    char32_t u = DecodeUtf8(utf8, pos);
    int c = UnicodeToCp437(u);
    // A NUL cut names short ("y\0y" stood for y), and the glyphs of the
    // control codes (→ is 26) read as controls: neither is a character of
    // a line. A tab stays a blank.
    if (c < 0 || (c < 32 && c != '\t') || c == 127) {
      refused = {u, position};
      return false;
    }
    out += static_cast<char>(c);
  }
  cp437.swap(out);
  return true;
}

std::string CharacterCode(char32_t u) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(u));
  return buffer;
}
