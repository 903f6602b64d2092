#include "lang/Tokenizer.h"

#include <algorithm>
#include <cstring>

#include "lang/LineRecord.h"
#include "platform/PendingError.h"

TokenizedEntry Input;

namespace {

constexpr unsigned char Apostrophe = '\'';
constexpr std::string_view WindowDefault = "(-1.4,1.4,-1,1)";
static_assert(WindowDefault.size() == WindowDefaultLength);

// The glyphs above 127 that are operators of their own and so end a name.
// ORDER: the single-character symbols of the OperatorTable.
constexpr unsigned char OperatorGlyphs[] = {136, 140, 227, 228, 242, 243, 251, 253};

// The two-character operators, kept as one token and never upper-cased.
constexpr std::string_view TwoCharOperators[] = {"./", ".*", "==", "<=", "<>", ">="};

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsExponentMark(unsigned char c) { return c == 'E' || c == 'e'; }
bool IsSign(unsigned char c) { return c == '+' || c == '-'; }

// Removes Input.text[pos], moving the rest of the entry one place left.
void DeleteInputChar(int pos) {
  std::memmove(&Input.text[pos], &Input.text[pos + 1], static_cast<size_t>(Input.length - pos));
  Input.length--;
}

void AddToken(int end) {
  Input.count++;
  Input.end[Input.count] = end;
}

// string literal: ' { character | '' } '
// Called with Input.text[q] the opening apostrophe; leaves q after the
// closing one. The contents are a token of their own, possibly empty.
void ScanString(int& q) {
  // A literal is three tokens; the 300-token array must hold all three.
  if (Input.count > MaxTokens - 3) {
    SetError("Too complex: " + Input.copy);
    return;
  }
  Input.text[q] = static_cast<char>(OpenQuoteMark);
  AddToken(q);
  q++;
  while (q <= Input.length) {
    if (InputChar(q) == Apostrophe && (q == Input.length || InputChar(q + 1) != Apostrophe))
      break;
    if (InputChar(q) == Apostrophe)
      DeleteInputChar(q);  // '' stands for one apostrophe
    q++;
  }
  if (q > Input.length) {
    SetError("Unbalanced apostrophes found");
    return;
  }
  AddToken(q - 1);
  Input.text[q] = static_cast<char>(CloseQuoteMark);
  AddToken(q);
  q++;
}

// Whether the number scan takes Input.text[q] = c; `start` is the token's
// first position, the flags say what the number has taken so far.
bool NumberTakes(int q, int start, bool noPoint, bool noExponent) {
  unsigned char c = InputChar(q);
  if (IsDigit(c))
    return true;
  if (noExponent && IsExponentMark(c)) {
    if (q + 1 <= Input.length && IsDigit(InputChar(q + 1)))
      return true;
    return q + 2 <= Input.length && IsSign(InputChar(q + 1)) && IsDigit(InputChar(q + 2));
  }
  if (c == '.')
    return noPoint && noExponent;
  return q > start && IsSign(c) && IsExponentMark(InputChar(q - 1));
}

// identifier | number | $hex: scans from p, returns the position after the
// token's last character (p itself when Input.text[p] is a delimiter).
int ScanWord(int p, bool& number, bool& hex) {
  int q = p;
  unsigned char first = InputChar(q);
  hex = first == '$';
  number =
      IsDigit(first) || first == '#' || first == '&' ||
      (first == '.' && (q == Input.length || (InputChar(q + 1) != '*' && InputChar(q + 1) != '/')));
  bool noExponent = true;
  // A number that starts with its point can take no second one: ".5.3"
  // is then caught as a misplaced point below.
  bool noPoint = !(number && first == '.');
  if (hex || number)
    q++;
  while (q <= Input.length) {
    unsigned char c = InputChar(q);
    if (!number && IsDelimiter(c))
      break;
    if (hex && !IsHexDigit(c))
      break;
    if (number && !NumberTakes(q, p, noPoint, noExponent))
      break;
    if (c == '.')
      noPoint = false;
    if (IsExponentMark(c))
      noExponent = false;
    q++;
  }
  return q;
}

// The rewrites of a token Input.text[p .. q-1]: "**" to "^", the
// two-character operators, ":=" to ":", a "(" after a blank to the mark,
// and upper case for everything else. May move q.
void RewriteToken(int p, int& q) {
  unsigned char c = InputChar(p);
  unsigned char next = p < Input.length ? InputChar(p + 1) : 0;
  if (c == '*' && next == '*') {
    DeleteInputChar(p + 1);
    Input.text[p] = '^';
    return;
  }
  for (std::string_view op : TwoCharOperators)
    if (c == static_cast<unsigned char>(op[0]) && next == static_cast<unsigned char>(op[1])) {
      q++;
      return;
    }
  if (c == ':' && next == '=') {
    DeleteInputChar(p + 1);
    return;
  }
  if (c == '(' && p > 1 && IsBlank(InputChar(p - 1))) {
    Input.text[p] = static_cast<char>(SpacedParenMark);
    return;
  }
  for (int i = p; i < q; i++)
    if (Input.text[i] >= 'a' && Input.text[i] <= 'z')
      Input.text[i] = static_cast<char>(Input.text[i] - 32);
}

// Ends the token Input.text[p .. q-1]: the symbol length limit and the
// bracket depth. False when an error was reported.
bool EndToken(int p, int q, int& depth) {
  if (q - p > MaxSymbolLength && InputChar(p) != '&') {
    AddToken(p + MaxSymbolLength - 1);
    SetError("Input symbol " + std::string(&Input.text[p], MaxSymbolLength) +
             "...\n\ris longer than 34 characters");
    return false;
  }
  AddToken(q - 1);
  if (IsOpeningBracket(Input.count))
    depth++;
  else if (IsClosingBracket(Input.count))
    depth--;
  if (depth >= 0)
    return true;
  SetError("Unbalanced parentheses: " + Input.copy);
  return false;
}

// The text of the last token without its trailing blanks, read without the
// fault checks of InputToken (the last token is never an empty one).
std::string_view LastTokenText() {
  int start = TokenStart(Input.count);
  int end = Input.end[Input.count];
  while (end >= start && IsBlank(InputChar(end)))
    end--;
  return std::string_view(&Input.text[start], static_cast<size_t>(std::max(0, end - start + 1)));
}

// One pass over Input.text: fills the tokens. False when it reported an error.
bool CutTokens() {
  Input.copy.assign(&Input.text[1], static_cast<size_t>(std::min(Input.length, MaxInputCopy)));
  Input.count = 0;
  Input.end[0] = 0;
  int p = 1;
  int depth = 0;
  while (p <= Input.length && Input.count < MaxTokens && ErrorText.empty()) {
    while (p <= Input.length && IsBlank(InputChar(p)))
      p++;
    if (p > Input.length)
      break;
    Input.end[Input.count] = p - 1;  // the previous token absorbs the blanks
    int q = p;
    if (InputChar(q) == Apostrophe) {
      ScanString(q);
      if (!ErrorText.empty())
        return false;
      p = q;
      continue;
    }
    bool number = false, hex = false;
    q = ScanWord(p, number, hex);
    if ((number || hex) && q <= Input.length && InputChar(q) == '.') {
      AddToken(std::min(q + 1, Input.length));
      SetError("Illegal decimal point in a number " +
               std::string(&Input.text[p], static_cast<size_t>(Input.end[Input.count] - p + 1)));
      return false;
    }
    if (q == p)
      q = p + 1;
    RewriteToken(p, q);
    if (!EndToken(p, q, depth))
      return false;
    p = q;
  }
  // Blanks after the 300th token are no 301st token.
  while (p <= Input.length && IsBlank(InputChar(p)))
    p++;
  if (p <= Input.length && ErrorText.empty()) {
    SetError("Too complex: " + Input.copy);
    return false;
  }
  return ErrorText.empty();
}

}  // namespace

bool IsBlank(unsigned char c) { return c == ' ' || c == LineBreakMark; }

bool IsDelimiter(unsigned char c) {
  // The line-break mark shows as a blank, so it ends a name as a blank does.
  if (c == LineBreakMark)
    return true;
  if ((c >= 32 && c <= 34) || (c >= 39 && c <= 47) || (c >= 58 && c <= 62))
    return true;
  if ((c >= 91 && c <= 94) || (c >= 123 && c <= 125))
    return true;
  return std::find(std::begin(OperatorGlyphs), std::end(OperatorGlyphs), c) !=
         std::end(OperatorGlyphs);
}

void AssembleInput(const EditLine* line, bool keepComments) {
  while (line && line->piece > 1 && line->prev)
    line = line->prev;
  Input.length = 0;
  for (const EditLine* piece = line; piece; piece = piece->next) {
    if (piece != line && piece->piece <= 1)
      break;
    std::string_view text = piece->text;
    if (Input.length + static_cast<int>(text.size()) > MaxInputLength)
      break;
    size_t comment = keepComments ? std::string_view::npos : text.find("//");
    if (comment != std::string_view::npos)
      text = text.substr(0, comment);
    std::memcpy(&Input.text[Input.length + 1], text.data(), text.size());
    Input.length += static_cast<int>(text.size());
    if (comment != std::string_view::npos)
      break;
  }
}

void SetInputText(std::string_view text) {
  text = text.substr(0, MaxInputLength);
  std::memcpy(&Input.text[1], text.data(), text.size());
  Input.length = static_cast<int>(text.size());
}

void Tokenize() {
  // Kept so that the WINDOW default is added to the text as typed, not to
  // the rewritten one (whose marks a second pass would misread).
  std::string original(&Input.text[1], static_cast<size_t>(Input.length));
  if (!CutTokens() || Input.count == 0)
    return;
  std::string_view last = LastTokenText();
  if (last == "THEN" || last == "DO" || last == ";") {
    Input.count--;
    return;
  }
  if (last != "WINDOW")
    return;
  std::memcpy(&Input.text[1], original.data(), original.size());
  std::memcpy(&Input.text[original.size() + 1], WindowDefault.data(), WindowDefault.size());
  Input.length = static_cast<int>(original.size() + WindowDefault.size());
  CutTokens();
}

std::string InputToken(int k) {
  if (k < 1 || k > Input.count) {
    SetError("Bug--error in parameter passed to InputToken");
    return {};
  }
  int length = std::min(Input.end[k] - Input.end[k - 1], MaxTokenCopy);
  std::string token(&Input.text[TokenStart(k)], static_cast<size_t>(std::max(length, 0)));
  while (!token.empty() && IsBlank(static_cast<unsigned char>(token.back())))
    token.pop_back();
  // The empty string '' is a token without characters between its marks;
  // its messages name it as typed (''='' reported a BUG here).
  return token;
}

std::string AsTyped(std::string_view text) {
  std::string typed(text);
  for (char& c : typed) {
    auto u = static_cast<unsigned char>(c);
    if (u == OpenQuoteMark || u == CloseQuoteMark)
      c = '\'';
    else if (u == SpacedParenMark)
      c = '(';
  }
  return typed;
}

bool TokenIs(int k, std::string_view text) {
  if (!ErrorText.empty())
    return false;
  std::string token = InputToken(k);
  return ErrorText.empty() && token == text;
}

// The first character of token k, or 0 for a k that names no token.
static unsigned char FirstChar(int k) {
  if (k < 1 || k > Input.count)
    return 0;
  return InputChar(TokenStart(k));
}

bool IsOpenParen(int k) {
  unsigned char c = FirstChar(k);
  return c == '(' || c == SpacedParenMark;
}

bool IsOpeningBracket(int k) {
  unsigned char c = FirstChar(k);
  return c == '(' || c == '[' || c == '{' || c == SpacedParenMark;
}

bool IsClosingBracket(int k) {
  unsigned char c = FirstChar(k);
  return c == ')' || c == ']' || c == '}';
}
