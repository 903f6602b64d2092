// Tokenizer: turns the entry being compiled into tokens, in place.
//
// Owns Input: the entry's text (assembled from its pieces and then
// rewritten as it is cut), its length, the tokens' ends and count and the
// entry's copy for messages. They hold until the next AssembleInput /
// Tokenize, and only this file writes them (the big-number literal reader
// only reads the text).
//
// Positions are 1-based, as the compiler counts them: the entry is
// Input.text[1 .. Input.length], Input.text[0] is unused. Token k (from 1) is
// Input.text[Input.end[k-1]+1 .. Input.end[k]]; the blanks after a token belong
// to it, so the first character of token k+1 is always at Input.end[k]+1.
//
// The text is rewritten while it is cut: a string literal's apostrophes
// become OpenQuoteMark / CloseQuoteMark (tokens of their own) and its
// doubled apostrophes one; a "(" after a blank becomes SpacedParenMark;
// "**" becomes "^", ":=" becomes ":"; identifiers and operators are
// upper-cased (string contents never); a last token THEN, DO or ";" is
// dropped, and a last token WINDOW gets the default "(-1.4,1.4,-1,1)".
//
// Errors: an apostrophe without its partner, a misplaced decimal point, a
// symbol over 34 characters, more closing than opening brackets and more
// than 300 tokens set the pending error and end Tokenize; the tokens read so
// far stay in place.
#pragma once

#include <string>
#include <string_view>

struct EditLine;

constexpr int MaxInputLength = 2048;     // characters of one assembled logical line
constexpr int WindowDefaultLength = 15;  // "(-1.4,1.4,-1,1)" appended to a bare WINDOW
constexpr int MaxTokens = 300;           // a compiled line's token limit
constexpr int MaxSymbolLength = 34;      // longest identifier or number token (but "&" numbers)
constexpr int MaxTokenCopy = 255;        // InputToken copies at most this many characters
constexpr int MaxInputCopy = 255;        // Input.copy keeps the entry's first 255 characters

// Marker characters (code page 437) that Tokenize writes into Input.text.
constexpr unsigned char SpacedParenMark = 210;  // a "(" with a blank before it
constexpr unsigned char OpenQuoteMark = 211;    // the apostrophe opening a string literal
constexpr unsigned char CloseQuoteMark = 212;   // the apostrophe closing a string literal
constexpr unsigned char LineBreakMark = 255;    // a user's break inside a logical line; a blank

// The entry being compiled and its tokens.
struct TokenizedEntry {
  // Positions 1..length hold the entry; room is left for the WINDOW
  // default after a full 2048-character entry.
  char text[MaxInputLength + WindowDefaultLength + 2];
  int length = 0;          // 0..2048 (+15 after the WINDOW default)
  int end[MaxTokens + 1];  // end[0]: the position before token 1
  int count = 0;           // tokens, 0..300
  std::string copy;        // the entry as Tokenize found it, first 255 characters
};
extern TokenizedEntry Input;

// The character at position `pos` of Input.text, as a code page 437 code.
inline unsigned char InputChar(int pos) { return static_cast<unsigned char>(Input.text[pos]); }
// The position of the first character of token k (Input.end[k-1] + 1).
inline int TokenStart(int k) { return Input.end[k - 1] + 1; }

// Space (32) and the line-break mark (255).
bool IsBlank(unsigned char c);
// The characters that end an identifier and, alone, make a one-character token.
bool IsDelimiter(unsigned char c);

// Fills Input.text and Input.length from the logical line that holds `line`:
// its pieces joined without separator, from the first piece on. Unless
// `keepComments`, a "//" inside a piece cuts the entry there (also inside
// apostrophes; never across two pieces). A piece that would take the entry
// past 2048 characters is left out with all after it. Sets no error.
void AssembleInput(const EditLine* line, bool keepComments);
// Fills Input.text and Input.length with `text` directly (cut to 2048
// characters), for callers that compile text that lives in no window.
void SetInputText(std::string_view text);

// Cuts Input.text[1..InputLength] into tokens, rewriting it as described
// above; fills Input.end, Input.count and Input.copy. Callers test ErrorText
// afterwards.
void Tokenize();

// A copy of token k with its trailing blanks removed, at most 255
// characters. k outside 1..TokenCount or an empty token (the inside of '')
// is an internal fault: the error is set and the copy is empty.
std::string InputToken(int k);
// Text with the marks put back as the user typed them (apostrophes and
// "("), for messages that quote it.
std::string AsTyped(std::string_view text);
// True when no error is pending and token k is exactly `text`. While an
// error is pending it is false, so keyword tests fail quietly.
bool TokenIs(int k, std::string_view text);
// First character of token k is "(" or SpacedParenMark.
bool IsOpenParen(int k);
// First character of token k is "(", "[", "{" or SpacedParenMark.
bool IsOpeningBracket(int k);
// First character of token k is ")", "]" or "}".
bool IsClosingBracket(int k);
