/*
 * Checks how an entry is cut into tokens and how the pieces of a logical line are joined before
 * that. SetInputText or AssembleInput fills the global Input, Tokenize rewrites it and records
 * where tokens end, and the query functions then read that result by token number, starting at 1.
 * Most tests go through TokenDump, which turns the tokens or the pending error into one string to
 * compare. Input keeps its contents after TokenDump returns, and several tests call it just to
 * prepare Input for their own checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"

namespace {

// The tokens of `text` joined by "|", trailing blanks dropped and marker
// characters written as <code>; or "error: " and the message.
std::string TokenDump(const std::string& text) {
  ErrorText.clear();
  SetInputText(text);
  Tokenize();
  if (!ErrorText.empty()) {
    std::string message = "error: " + ErrorText;
    ErrorText.clear();
    return message;
  }
  std::string dump;
  for (int k = 1; k <= Input.count; k++) {
    if (k > 1)
      dump += "|";
    // A token's recorded end includes the blanks after it, so they are trimmed here. The empty
    // text of '' ends before it starts; the bound on end stops the loop at once and the dump shows
    // nothing between its bars.
    int end = Input.end[k];
    while (end >= TokenStart(k) && IsBlank(InputChar(end)))
      end--;
    for (int pos = TokenStart(k); pos <= end; pos++) {
      // Unsigned, so that marks above 127 compare as such: \xD3 is written as <211>.
      unsigned char c = InputChar(pos);
      dump += c >= 128 ? "<" + std::to_string(c) + ">" : std::string(1, static_cast<char>(c));
    }
  }
  return dump;
}

struct TokenCase {
  const char* text;
  const char* tokens;
};

// A parenthesis after a blank becomes mark 210, which keeps f (x) apart from f(x). A point joins
// the digits before it, so 3./2 is 3. divided by 2, while a./b contains the operator "./". THEN,
// DO and ";" are dropped at the end of an entry, and WINDOW alone gets default arguments.
const TokenCase Rewrites[] = {
    {"x = 'it''s'", "X|=|<211>|it's|<212>"},
    {"''", "<211>||<212>"},
    {"'MiXed' + b", "<211>|MiXed|<212>|+|B"},
    {"2**3", "2|^|3"},
    {"FOR i := 1 TO 10", "FOR|I|:|1|TO|10"},
    {"f (x)", "F|<210>|X|)"},
    {"f(x)", "F|(|X|)"},
    {"sin(x)", "SIN|(|X|)"},
    {"a./b", "A|./|B"},
    {"a.*b", "A|.*|B"},
    {"3./2", "3.|/|2"},
    {"a<=b<>c==d>=e", "A|<=|B|<>|C|==|D|>=|E"},
    {"2x", "2|X"},
    {"x\xFFy", "X|Y"},  // the editor's break mark is a blank, so it ends a name
    {"IF x > 0 THEN", "IF|X|>|0"},
    {"WHILE a DO", "WHILE|A"},
    {"PAUSE;", "PAUSE"},
    {"x; y", "X|;|Y"},  // only the last token is dropped
    {"WINDOW", "WINDOW|(|-|1.4|,|1.4|,|-|1|,|1|)"},
    {"window", "WINDOW|(|-|1.4|,|1.4|,|-|1|,|1|)"},
    {"WI", "WI"},
    // The default is added to the text as typed, so marks made on the
    // first pass are not read again as name characters.
    {"f ('a') WINDOW", "F|<210>|<211>|a|<212>|)|WINDOW|(|-|1.4|,|1.4|,|-|1|,|1|)"},
    {"((", "(|("},
    {"v[1]{2}", "V|[|1|]|{|2|}"},
};

// An E belongs to the number only if digits follow, with or without a sign: 1E+5 is one token, but
// 1E+ falls apart into 1, E and +.
const TokenCase Numbers[] = {
    {"1E5", "1E5"},
    {"1.5e-3", "1.5E-3"},
    {".5", ".5"},
    {"5.", "5."},
    {"1Ex", "1|EX"},
    {"1E+", "1|E|+"},
    {"1E+5", "1E+5"},
    {"1e-x", "1|E|-|X"},
    {"#101", "#101"},
    {"$ff+1", "$FF|+|1"},
    {"$1G", "$1|G"},
    {"&12.5", "&12.5"},
    {"2.5E3.", "error: Illegal decimal point in a number 2.5E3."},
    {"1.2.3", "error: Illegal decimal point in a number 1.2.3"},
    {"$1F.5", "error: Illegal decimal point in a number $1F.5"},
    // A number that starts with its point takes no second one.
    {".5.3", "error: Illegal decimal point in a number .5.3"},
};

// Inside a string two apostrophes stand for one, so 'a'' is still open at its end and 'a''' is the
// text a'. Parentheses are checked for order as well as number: )( fails although the counts
// match.
const TokenCase Errors[] = {
    {"'abc", "error: Unbalanced apostrophes found"},
    {"x = 'a''", "error: Unbalanced apostrophes found"},
    {"x = 'a'''", "X|=|<211>|a'|<212>"},
    {")(", "error: Unbalanced parentheses: )("},
    {"(a))", "error: Unbalanced parentheses: (a))"},
};

TEST(Tokenizer, RewritesAndSplits) {
  for (const TokenCase& c : Rewrites) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenDump(c.text), c.tokens);
  }
}

TEST(Tokenizer, NumberShapes) {
  for (const TokenCase& c : Numbers) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenDump(c.text), c.tokens);
  }
}

TEST(Tokenizer, Errors) {
  for (const TokenCase& c : Errors) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokenDump(c.text), c.tokens);
  }
}

TEST(Tokenizer, SymbolLengthLimit) {
  // One name at the limit and one just above it. The message quotes the first 34 characters,
  // already in upper case.
  std::string name34(34, 'A'), name35(35, 'a');
  EXPECT_EQ(TokenDump(name34), name34);
  EXPECT_EQ(TokenDump(name35 + "+1"),
            "error: Input symbol " + name34 + "...\n\ris longer than 34 characters");
  std::string big = "&" + std::string(200, '7');
  EXPECT_EQ(TokenDump(big), big) << "a & number has no length limit";
  std::string text = "'" + std::string(100, 'x') + "'";
  EXPECT_EQ(TokenDump(text), "<211>|" + std::string(100, 'x') + "|<212>");
}

TEST(Tokenizer, TokenCountLimit) {
  std::string entry;
  for (int i = 0; i < 150; i++)
    entry += "a+";  // 300 tokens
  EXPECT_EQ(TokenDump(entry + "   ").substr(0, 6), "A|+|A|") << "trailing blanks are no token";
  EXPECT_EQ(Input.count, 300);
  std::string over = entry + "b";
  // The message keeps the start of the entry, as far as 255 characters go.
  EXPECT_EQ(TokenDump(over), ("error: Too complex: " + over).substr(0, 7 + 255));
  // A string literal is three tokens; it may not run past the array.
  std::string near;
  for (int i = 0; i < 149; i++)
    near += "a+";  // 298 tokens
  // 298 tokens and the three of the string make 301, one above the limit of 300.
  EXPECT_EQ(TokenDump(near + "'s'").substr(0, 19), "error: Too complex:");
}

TEST(Tokenizer, InputCopyIsTheTextAsTyped) {
  EXPECT_EQ(TokenDump("a := 'x''y' ** 2"), "A|:|<211>|x'y|<212>|^|2");
  EXPECT_EQ(Input.copy, "a := 'x''y' ** 2");
  std::string longEntry(300, 'x');
  // The name is too long and tokenizing fails, but the copy is there all the same, cut to 255
  // characters.
  TokenDump(longEntry);
  EXPECT_EQ(Input.copy.size(), 255u);
}

TEST(Tokenizer, TokenBoundariesAndQueries) {
  TokenDump("f  (x) + g(y) [z]");
  // Blanks belong to the token before them.
  EXPECT_EQ(InputToken(1), "F");
  // The character after a token's end is the first one of the next token, here the mark that
  // replaced "(".
  EXPECT_EQ(InputChar(Input.end[1] + 1), SpacedParenMark);
  EXPECT_TRUE(IsOpenParen(2));
  EXPECT_TRUE(IsOpeningBracket(2));
  EXPECT_TRUE(TokenIs(6, "G"));
  EXPECT_TRUE(IsOpenParen(7));
  EXPECT_FALSE(TokenIs(2, "(")) << "the spaced mark is not the token (";
  EXPECT_TRUE(IsOpeningBracket(10));
  EXPECT_FALSE(IsOpenParen(10));
  EXPECT_TRUE(IsClosingBracket(12));
  EXPECT_FALSE(IsClosingBracket(0)) << "no token 0";
  EXPECT_TRUE(ErrorText.empty());
}

TEST(Tokenizer, InputTokenFaults) {
  // Gives three tokens, opening mark, empty text and closing mark, so token 4 used below is out of
  // range.
  TokenDump("''");
  EXPECT_EQ(InputToken(2), "") << "the empty string's text: no characters, no error";
  EXPECT_TRUE(ErrorText.empty());
  EXPECT_TRUE(TokenIs(1, "\xD3"));
  SetError("pending");
  EXPECT_FALSE(TokenIs(1, "\xD3")) << "false while an error is pending";
  ErrorText.clear();
  EXPECT_EQ(InputToken(4), "");
  EXPECT_EQ(ErrorText, "Bug--error in parameter passed to InputToken");
  ErrorText.clear();
}

// A window of pieces, freed with every line it made.
class Pieces : public ::testing::Test {
protected:
  // The next pointer is read before its line is freed. The block count comes last, when the window
  // is empty again.
  void TearDown() override {
    while (first) {
      EditLine* next = first->next;
      FreeLine(first);
      first = next;
    }
    EXPECT_EQ(HeapBlocks(), blocks);
  }
  // Appends a line to the window. Piece 1 starts a logical line and higher numbers continue it.
  EditLine* Add(const std::string& text, int piece) {
    last = NewLine(last, nullptr, piece);
    last->text = text;
    if (!first)
      first = last;
    return last;
  }
  std::string Assembled(const EditLine* line, bool keepComments = false) {
    AssembleInput(line, keepComments);
    // The input text is indexed from 1.
    return std::string(&Input.text[1], Input.length);
  }
  long blocks = HeapBlocks();
  EditLine* first = nullptr;
  EditLine* last = nullptr;
};

TEST_F(Pieces, JoinsTheLogicalLine) {
  Add("before", 1);
  EditLine* start = Add("x = 'ab", 1);
  EditLine* middle = Add("cd' + 1", 2);
  Add("after", 1);
  EXPECT_EQ(Assembled(middle), "x = 'abcd' + 1") << "starts at the first piece";
  EXPECT_EQ(Assembled(start), "x = 'abcd' + 1");
}

TEST_F(Pieces, CommentsEndTheEntry) {
  EditLine* line = Add("x = 1 // note", 1);
  Add("more", 2);
  // The comment takes the following piece with it, so "more" is missing too.
  EXPECT_EQ(Assembled(line), "x = 1 ");
  EXPECT_EQ(Assembled(line, true), "x = 1 // notemore");
  EXPECT_EQ(TokenDump("x = 'a//b'"), "X|=|<211>|a//b|<212>");
}

TEST_F(Pieces, CommentInsideAStringCutsIt) {
  EditLine* line = Add("x = 'a//b'", 1);
  // The cut is made while joining, before strings are recognized, and leaves x = 'a with an open
  // apostrophe. TokenDump on the same kind of text keeps the slashes, because it does not
  // assemble.
  Assembled(line);
  ErrorText.clear();
  Tokenize();
  EXPECT_EQ(ErrorText, "Unbalanced apostrophes found");
  ErrorText.clear();
}

// Comments are looked for within single pieces, so slashes that meet only after joining stay in
// the text.
TEST_F(Pieces, SlashesOfTwoPiecesAreNoComment) {
  EditLine* line = Add("6/", 1);
  Add("/2", 2);
  EXPECT_EQ(Assembled(line), "6//2");
}

TEST_F(Pieces, LengthLimitDropsTheRest) {
  EditLine* line = Add(std::string(80, 'a'), 1);
  for (int i = 2; i <= 25; i++)
    Add(std::string(80, 'b'), i);  // 2000 characters
  // 2000 + 49 is above the limit of 2048, so this piece is left out whole, and so is the "d" after
  // it, although one more character would fit.
  Add(std::string(49, 'c'), 26);   // would make 2049
  Add("d", 27);
  EXPECT_EQ(Assembled(line).size(), 2000u);
  // last is the "d" piece, so this shortens piece 26: 2000 + 48 fills the limit exactly and "d"
  // would be character 2049.
  last->prev->text = std::string(48, 'c');  // exactly 2048
  EXPECT_EQ(Assembled(line).size(), 2048u) << "the piece after the limit is still left out";
}

}  // namespace
