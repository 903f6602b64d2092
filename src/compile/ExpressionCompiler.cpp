#include "compile/ExpressionCompiler.h"

#include <algorithm>
#include <string>

#include "compile/ArgumentCompiler.h"
#include "compile/ModuleCompilers.h"
#include "lang/Cells.h"
#include "lang/NumberLiterals.h"
#include "lang/Tokenizer.h"
#include "names/NameRules.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"

namespace {

constexpr int ListLevel = 0, LogicLevel = 1, CompareLevel = 2, ProductLevel = 5, PowerLevel = 6,
              PrimaryLevel = 7;
constexpr unsigned char DoubleQuote = 34;   // the transpose mark
constexpr unsigned char SquareGlyph = 253;  // ²

// The split operators of levels 1 to 5. The glyphs ≤ and ≥ split as the
// typed <= and >= do: the editor types them on Alt-L and Alt-M and listings
// show every comparison with them, so "X≤2" must read back.
constexpr std::string_view LogicOps[] = {"AND", "OR", "XOR"};
constexpr std::string_view CompareOps[] = {"<", "<=", "\xF3", ">", ">=", "\xF2", "==", "<>"};
constexpr std::string_view BarOps[] = {"|"};
constexpr std::string_view SumOps[] = {"+", "-"};
constexpr std::string_view ProductOps[] = {"*", "/", "\\", "./", ".*", "DIV", "MOD"};
// The separators of a list and of an index.
constexpr std::string_view Separators[] = {",", "=", "TO", "STEP", ":", ";"};

template <size_t N> bool IsOneOf(std::string_view t, const std::string_view (&set)[N]) {
  return std::find(std::begin(set), std::end(set), t) != std::end(set);
}

unsigned char FirstCharOfToken(int k) { return InputChar(TokenStart(k)); }

bool TokenStartsWith(int k, std::string_view chars) {
  return chars.find(static_cast<char>(FirstCharOfToken(k))) != std::string_view::npos;
}

void ReportErrorIn() { SetError("Error in: " + Input.copy); }

void ReportCannotInterpret(int first, int last) {
  // As typed: x'a' showed the tokenizer's quote mark.
  SetError("Cannot interpret " + AsTyped(InputToken(first)) + " ... " + AsTyped(InputToken(last)));
}

// Whether token k splits a range of `level` (1..5).
bool IsSplitPoint(int k, int level) {
  std::string_view t = TokenView(k);
  switch (level) {
  case 1:
    return IsOneOf(t, LogicOps);
  case 2:
    return IsOneOf(t, CompareOps);
  case 3:
    return IsOneOf(t, BarOps);
  case 4:
    return IsOneOf(t, SumOps) && !(t == "-" && TokenView(k - 1) == "^");
  default:
    return IsOneOf(t, ProductOps) || IsImplicitProduct(k);
  }
}

// The string and bracket bookkeeping of the splitters. `inString` flips at
// the quote marks; brackets count only outside strings.
struct ScanState {
  int depth = 0;
  bool inString = false;
};

// Steps the scan over token k; `opening` is what an opening bracket adds.
// Returns true when token k is outside strings and may be tested.
bool ScanToken(ScanState& s, int k, int opening) {
  unsigned char c = FirstCharOfToken(k);
  if (TokenView(k).size() == 1 && (c == OpenQuoteMark || c == CloseQuoteMark)) {
    s.inString = !s.inString;
    return false;
  }
  if (s.inString)
    return false;
  if (IsOpeningBracket(k))
    s.depth += opening;
  else if (IsClosingBracket(k))
    s.depth -= opening;
  return true;
}

// level 6: "-" primary-or-power | "+" ... | primary [ "^" power ]
void CompilePower(int first, int last, Cell*& out) {
  int c = FindPower(first, last);
  if (c < 0)
    return SetError("possible unbalanced parentheses or apostrophes: " + Input.copy);
  if (c <= first)
    return CompileExpression(first, last, PrimaryLevel, out);
  out = NewOpCell(OP_POWER, nullptr, nullptr);
  Cell* left = nullptr;
  CompilePrimary(first, c - 1, left);
  out->operands = left;
  if (!ErrorText.empty() || !left)
    return;
  CompileExpression(c + 1, last, PowerLevel, left->next);
}

// levels 1 to 5: range { operator range }, left-associative
void CompileBinaryLevel(int first, int last, int level, Cell*& out) {
  int c = FindSplit(first, last, level);
  if (c < 0)
    return SetError("possible unbalanced parentheses or apostrophes: " + Input.copy);
  if (c == 0)
    return CompileExpression(first, last, level + 1, out);
  std::string_view t = TokenView(c);
  bool implicit = level == ProductLevel && !IsOneOf(t, ProductOps);
  int op = implicit ? OP_TIMES : LookupOperator(t);
  int rightStart = implicit ? c : c + 1;
  out = NewOpCell(op, nullptr, nullptr);
  Cell* left = nullptr;
  CompileExpression(first, c - 1, level, left);
  out->operands = left;
  if (!ErrorText.empty() || !left)
    return;
  CompileExpression(rightStart, last, level + 1, left->next);
}

// level 0: expression { separator expression }; two or more pieces are a list
void CompileList(int first, int last, Cell*& out) {
  SplitList split;
  SplitArguments(first - 1, last + 1, split);
  if (split.at[0] < 2)
    return CompileExpression(first, last, LogicLevel, out);
  out = NewListCell(nullptr, -1);
  CompileArguments(split, 0, first - 1, last + 1, -1, out->elements, 0);
}

// The characters of a "&" literal after the "&", trailing blanks excluded.
std::string_view BigDigits(int k) {
  int from = TokenStart(k) + 1, to = Input.end[k];
  while (to >= from && IsBlank(InputChar(to)))
    to--;
  return std::string_view(&Input.text[from], static_cast<size_t>(std::max(to - from + 1, 0)));
}

// number: one token starting with a digit, ".", "#", "$" or "&"
void CompileNumber(int k, Cell*& out) {
  if (FirstCharOfToken(k) == '&') {
    std::string_view digits = BigDigits(k);
    if (digits.empty())
      return SetError("No digits follow &");
    ParseBigNumberLiteral(digits, out);
  } else {
    ParseNumberLiteral(TokenView(k), out);
  }
  if (!out)
    SetError(InputToken(k) + " is not a valid number");
}

// string: OpenQuoteMark text CloseQuoteMark. The text is taken as written,
// trailing blanks included: 'Enter: ' keeps its blank, and ' ' is a string
// of one blank rather than an empty token.
void CompileString(int k, Cell*& out) {
  int length = std::min(Input.end[k] - Input.end[k - 1], MaxTextLength);
  Value text = NewStringValue(std::string_view(&Input.text[TokenStart(k)], length));
  out = NewValueCell(text);
  ReleaseValue(text);
}

// postfix: primary ( "!" | "²" | '"' )
void CompilePostfix(int first, int last, Cell*& out) {
  if (first == last)
    return SetError(std::string(1, static_cast<char>(FirstCharOfToken(last))) +
                    " must be used at end of expression");
  out = NewOpCell(LookupOperator(TokenView(last)), nullptr, nullptr);
  CompilePrimary(first, last - 1, out->operands);
}

// The "[" that opens the index ending at `last`, or a position that is no
// "[" when brackets do not match. Braces and strings are not considered.
int MatchingIndexBracket(int first, int last, int& depth) {
  int j = last;
  depth = 1;
  while (first + 1 < j && depth > 0) {
    j--;
    unsigned char c = FirstCharOfToken(j);
    if (c == '(' || c == '[' || c == SpacedParenMark)
      depth--;
    else if (c == ')' || c == ']')
      depth++;
  }
  return j;
}

// The bounds of one index position: lower [":" upper]. Returns the number
// of pieces used, 0 after reporting a bad separator.
// `slot` is the link that receives the bounds.
int CompileIndexBounds(const SplitList& split, int i, Cell*& slot) {
  int n = split.at[0];
  Cell* bound = nullptr;
  CompileExpression(split.at[i] + 1, split.at[i + 1] - 1, LogicLevel, bound);
  slot = bound;
  if (!ErrorText.empty())
    return 0;
  auto closesPosition = [&](int j) { return TokenStartsWith(split.at[j + 1], ",]"); };
  if (TokenView(split.at[i + 1]) == ":" && i < n && closesPosition(i + 1)) {
    CompileExpression(split.at[i + 1] + 1, split.at[i + 2] - 1, LogicLevel, bound->next);
    return 2;
  }
  if (closesPosition(i)) {
    bound->next = NewNameCell("%%", nullptr);
    return 1;
  }
  SetError("Error in sublist specification");
  return 0;
}

// index: primary "[" bounds { "," bounds } "]"
void CompileIndex(int first, int last, Cell*& out) {
  int depth = 0;
  int j = MatchingIndexBracket(first, last, depth);
  if (TokenView(j) != "[" || depth > 0 || j == last - 1 || j == first) {
    if (j == last - 1)
      return SetError("Empty sublist specification");
    return ReportCannotInterpret(first, last);
  }
  out = NewCell(CellKind::Sublist);
  CompilePrimary(first, j - 1, out->items);
  if (!ErrorText.empty())
    return FreeCells(out);
  SplitList split;
  SplitArguments(j, last, split);
  Cell* tail = out->items;
  int i = 1;
  while (i <= split.at[0] && ErrorText.empty()) {
    int used = CompileIndexBounds(split, i, tail->next);
    tail = LastCell(tail);
    i += used;
    if (used == 0)
      break;
  }
  if (i <= split.at[0] || !ErrorText.empty()) {
    SetError("Error in sublist specification");
    FreeCells(out);
  }
}

// name: a built-in word with its arguments, a bound variable, a parameter,
// a plain name, or a call name "(" arguments ")"
void CompileName(int first, int last, Cell*& out) {
  std::string a = InputToken(first);
  NameMeaning meaning = ClassifyName(a);
  if (!ErrorText.empty())
    return;
  if (meaning.op != 0) {
    if (IsCommandRow(meaning.op) && !(first == 1 && last == Input.count))
      return SetError("The command " + std::string(OperatorName(meaning.op)) +
                      " must be the only command on a line");
    SplitList split;
    SplitArguments(first + 1, last, split);
    return CompileOperator(meaning.op, first, last, split, out);
  }
  if (first == last) {
    if (meaning.boundSlot != 0)
      out = NewNameCell(BoundVariables[meaning.boundSlot], nullptr);
    else if (meaning.parameter != 0)
      out = NewParameterCell(meaning.parameter, a);
    else
      out = NewNameCell(a, nullptr);
    return;
  }
  if (meaning.parameter == 0 && TokenView(first + 1) == "(" && TokenView(last) == ")") {
    out = NewNameCell(a, nullptr);
    SplitList split;
    SplitArguments(first + 1, last, split);
    return CompileArguments(split, 0, first + 1, last, -1, out->args, 0);
  }
  ReportCannotInterpret(first, last);
}

}  // namespace

std::string_view TokenView(int k) {
  if (k < 1 || k > Input.count)
    return {};
  int from = TokenStart(k), to = Input.end[k];
  while (to >= from && IsBlank(InputChar(to)))
    to--;
  return std::string_view(&Input.text[from], static_cast<size_t>(std::max(to - from + 1, 0)));
}

void CompileExpression(int first, int last, int level, Cell*& out) {
  out = nullptr;
  if (NotEnoughMemory(0) || StackLeft() < CompileStackReserve)
    SetError("Formula is too complex to evaluate--check for infinite recursion");
  if (!ErrorText.empty())
    return;
  if (last < first)
    return ReportErrorIn();
  if (level == PowerLevel && TokenView(first) == "-") {
    out = NewOpCell(OP_CHS, nullptr, nullptr);
    return CompileExpression(first + 1, last, ProductLevel, out->operands);
  }
  if (level == PowerLevel && TokenView(first) == "+")
    return CompileExpression(first + 1, last, ProductLevel, out);
  if (level == CompareLevel && TokenView(first) == "NOT") {
    out = NewOpCell(OP_NOT, nullptr, nullptr);
    return CompileExpression(first + 1, last, ProductLevel, out->operands);
  }
  if (level >= PrimaryLevel)
    return CompilePrimary(first, last, out);
  if (level <= ListLevel)
    return CompileList(first, last, out);
  if (level == PowerLevel)
    return CompilePower(first, last, out);
  CompileBinaryLevel(first, last, level, out);
}

void CompilePrimary(int first, int last, Cell*& out) {
  out = nullptr;
  if (!ErrorText.empty())
    return;
  if (last < first)
    return ReportErrorIn();
  std::string_view b = TokenView(last);
  unsigned char bFirst = FirstCharOfToken(last);
  if (IsOpenParen(first) && b == ")") {
    if (last == first + 1)
      out = NewListCell(nullptr, 0);
    else
      CompileExpression(first + 1, last - 1, ListLevel, out);
    return;
  }
  if (TokenView(first) == "{" && b == "}")
    return ModuleCompilers.compileBraceLiteral(first + 1, last - 1, out);
  if (b.size() == 1 && (bFirst == '!' || bFirst == DoubleQuote || bFirst == SquareGlyph))
    return CompilePostfix(first, last, out);
  if (FirstCharOfToken(first) == OpenQuoteMark && bFirst == CloseQuoteMark && last == first + 2)
    return CompileString(first + 1, out);
  if (first == last && (TokenStartsWith(first, "#$.&0123456789")))
    return CompileNumber(first, out);
  if (b == "]")
    return CompileIndex(first, last, out);
  CompileName(first, last, out);
}

int FindSplit(int first, int last, int level) {
  ScanState s;
  int found = 0;
  for (int k = last; k > first && found == 0 && s.depth >= 0; k--) {
    bool outside = ScanToken(s, k, -1);
    if (outside && s.depth == 0 && IsSplitPoint(k, level))
      found = k;
  }
  if (found == 0 && !s.inString && IsOpeningBracket(first))
    s.depth--;
  if (found == 0 && FirstCharOfToken(first) == OpenQuoteMark)
    s.inString = false;
  if (s.depth != 0 || s.inString)
    return -1;
  return found;
}

int FindPower(int first, int last) {
  ScanState s;
  for (int k = first; k <= last; k++) {
    bool outside = ScanToken(s, k, 1);
    if (s.depth < 0)
      return -1;
    if (outside && s.depth <= 0 && TokenView(k) == "^")
      return k;
  }
  return s.depth != 0 || s.inString ? -1 : 0;
}

void SplitArguments(int first, int last, SplitList& split) {
  int n = 0;
  split.at[1] = static_cast<int16_t>(first);
  ScanState s;
  for (int k = first + 1; k <= last - 1; k++) {
    if (!ScanToken(s, k, 1) || s.depth != 0 || !IsOneOf(TokenView(k), Separators))
      continue;
    if (n + 1 >= MaxSplitPieces) {
      SetError("Too complex: " + Input.copy);
      break;
    }
    n++;
    split.at[n + 1] = static_cast<int16_t>(k);
  }
  n++;
  split.at[0] = static_cast<int16_t>(n);
  split.at[n + 1] = static_cast<int16_t>(last);
}

bool IsImplicitProduct(int k) {
  if (k <= 1)
    return false;
  // What may not begin the right factor, and what may not begin the left one.
  static constexpr char NotAfterChars[] = {'!',
                                           '&',
                                           ')',
                                           ',',
                                           ':',
                                           ';',
                                           '=',
                                           '[',
                                           '"',
                                           char(OpenQuoteMark),
                                           char(CloseQuoteMark),
                                           char(SquareGlyph)};
  static constexpr char NotBeforeChars[] = {
      '(', ',', ':', ';', '=', '[', char(OpenQuoteMark), char(CloseQuoteMark)};
  constexpr std::string_view notAfter(NotAfterChars, sizeof NotAfterChars);
  constexpr std::string_view notBefore(NotBeforeChars, sizeof NotBeforeChars);
  std::string_view t = TokenView(k), u = TokenView(k - 1);
  if (TokenStartsWith(k, notAfter) || TokenStartsWith(k - 1, notBefore))
    return false;
  if (t == "TO" || t == "STEP" || u == "TO" || u == "STEP")
    return false;
  if (t == "(" && !TokenStartsWith(k - 1, "#$).0123456789"))
    return false;
  if (StopsImplicitProduct(LookupOperator(t)))
    return false;
  return OperatorCount(LookupOperator(u)) == 0;
}
