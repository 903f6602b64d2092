#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct SymbolCase {
  const char* utf8;
  int cp437;
};

// The characters the language writes in names, operators and constants.
const SymbolCase LanguageSymbols[] = {
    {"π", 227}, {"î", 140}, {"ê", 136}, {"²", 253}, {"√", 251}, {"Σ", 228}, {"≤", 243}, {"≥", 242},
    {"α", 224}, {"ß", 225}, {"Γ", 226}, {"Θ", 233}, {"Ω", 234}, {"δ", 235}, {"φ", 237}, {"ε", 238},
    {"┴", 193}, {"┘", 217}, {"╔", 201}, {"═", 205}, {"╗", 187}, {"║", 186}, {"╚", 200}, {"╝", 188},
};

TEST(CodePage, LanguageSymbolsRoundTrip) {
  for (const SymbolCase& c : LanguageSymbols) {
    SCOPED_TRACE(c.utf8);
    std::string cp437 = Utf8ToCp437(c.utf8);
    ASSERT_EQ(cp437.size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(cp437[0]), c.cp437);
    EXPECT_EQ(Cp437ToUtf8(cp437), c.utf8);
  }
}

// A slip in the table (a repeated or mistyped code point) breaks the round trip.
TEST(CodePage, EveryCharacterHasItsOwnCodePoint) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; c++) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << c;
    if (c != 0xF6) {  // ÷ is typed for division: it reads as /
      EXPECT_EQ(UnicodeToCp437(u), c) << c;
    }
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');  // an empty cell shows as a blank
}

TEST(CodePage, TextConversions) {
  EXPECT_EQ(Cp437ToUtf8("a\r\nb\t"), "a\r\nb\t");  // control codes stay in texts
  EXPECT_EQ(Utf8ToCp437("x€y"), "x?y");
  EXPECT_EQ(Utf8ToCp437("µμ"), "\xe6\xe6");     // micro sign and Greek mu
  EXPECT_EQ(Utf8ToCp437("\xe9"), "\x82");       // a stray Latin-1 byte reads as é
  EXPECT_EQ(Utf8ToCp437("\xc0\xaf"), "??");     // an overlong form is two bad bytes
  EXPECT_EQ(Utf8ToCp437("\xe2\x88"), "\x83?");  // cut short: â, then a byte with no form
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

TEST(CodePage, Utf8Forms) {
  const char32_t points[] = {U'A', U'é', U'π', U'√', U'😀', 0x7FF, 0x800, 0xFFFF};
  for (char32_t u : points) {
    std::string text;
    AppendUtf8(text, u);
    size_t pos = 0;
    EXPECT_EQ(DecodeUtf8(text, pos), u);
    EXPECT_EQ(pos, text.size());
  }
  std::string surrogate = "\xed\xa0\x80";
  size_t pos = 0;
  EXPECT_EQ(DecodeUtf8(surrogate, pos), 0xEDu);
  EXPECT_EQ(pos, 1u);
}

}  // namespace
