// CodePage: code page 437 and Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The character a screen cell shows: 1 to 31 and 127 as their glyphs (☺ ☻ ♥ ...
// ⌂), 0 as a blank.
char32_t Cp437ToUnicode(uint8_t c);
// The CP437 character for a code point, or -1 when there is none. ASCII is
// itself; the glyphs of 1 to 31 and 127 and a few look-alikes (μ, Ω sign, ∑)
// map to their characters too.
int UnicodeToCp437(char32_t u);
// Text to UTF-8; ASCII, control characters included, stays as it is, so line
// ends and tabs keep their meaning.
std::string Cp437ToUtf8(std::string_view cp437);
// UTF-8 to CP437; characters without a CP437 form become '?' (for names
// of files and texts the program shows, never for what is computed).
std::string Utf8ToCp437(std::string_view utf8);

// A character that typed text may not hold, and where it stood.
struct RefusedCharacter {
  char32_t u = 0;    // the character (a stray byte reads as itself)
  int position = 0;  // 1-based, counted in characters
};
// Typed text (a batch entry, a work-file line) to CP437: × ÷ − become * / -,
// and a character without a CP437 form, or a control code other than tab
// (NUL, or a glyph such as → that stands for one), is refused: false, with
// `refused` set and `cp437` left alone. Never turns a character into another.
bool ReadTypedText(std::string_view utf8, std::string& cp437, RefusedCharacter& refused);
// "U+20AC": how a message names a character the screen cannot show.
std::string CharacterCode(char32_t u);
void AppendUtf8(std::string& out, char32_t u);
// Decodes one UTF-8 character at `pos` (advancing it); invalid bytes read as themselves.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
