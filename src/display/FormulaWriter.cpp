// FormulaWriter: cells back to formula text (see the header).
//
// The parenthesis rules follow the compiler's splitting: it splits a range
// at the loosest operator (the rightmost, so sums, products, comparisons and
// logic lean left, and ^ leans right with a primary on its left), and it
// binds | between the sums and the comparisons. WriterRank below is that
// order; an operand is put in parentheses exactly when the compiler would
// otherwise split the text in another place.
#include "display/FormulaWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "display/NumberFormat.h"
#include "lang/Cells.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

int WriterLineCount = 0;
FormulaWriterModuleRoutines FormulaWriterModules;

constexpr char ImaginaryUnit[] = "\x8C";  // î
constexpr char BoundMarker = static_cast<char>(BoundMark);
constexpr int MaxStringChars = 253;             // of a string constant's text
constexpr long WriterStackReserve = 32 * 1024;  // below this the formula is too deep
constexpr int LogicalRank = 5;

namespace {

// One call's parameters, handed down to every nested chain.
struct Writer {
  std::string& firstLine;
  std::string& text;
  bool& overflowed;
  bool breakLines;
  int width;
  bool quoteStrings;
  int mode;
  std::FILE* file;
  bool noMark;
  RealDigits digits = RealDigits::Display;  // Exact: written to be loaded again
  int key = 0;                              // EscKey once the user stopped the output
};

}  // namespace

static void WriteChain(Writer& w, const Cell* chain, bool allCells);

static bool Stopped(const Writer& w) {
  return w.key == EscKey || ErrorPending() ||
         (!w.breakLines && static_cast<int>(w.text.size()) > w.width);
}

// ---- Operator classes ----

// The operators written between their operands. ATAN2 and ROOT carry a
// display precedence too, but the compiler reads them only in function form.
static bool IsWrittenBinary(int op) {
  return (op >= OP_BAR && op <= OP_ELTIMES) || (op >= OP_DIV && op <= OP_POWER);
}

// Binding order of the compiler, 0 tightest: ^, products, sums, |,
// comparisons, logic.
static int WriterRank(int op) {
  if (op == OP_BAR)
    return 3;
  int p = DisplayPrecedence(op);
  return p >= 3 ? p + 1 : p;
}

static bool IsOperatorCell(const Cell* c, int op) {
  return c && c->kind == CellKind::Operator && c->op == op;
}

static bool IsBinaryCell(const Cell* c) {
  return c && c->kind == CellKind::Operator && IsWrittenBinary(c->op) && c->operands &&
         c->operands->next;
}

static bool IsUnaryMinus(const Cell* c) { return IsOperatorCell(c, OP_CHS) && c->operands; }

static bool IsPostfix(int op) { return op == OP_SQUARE || op == OP_FACT || op == OP_TRANSPOSE; }

static bool IsFloatConstant(const Cell* c) {
  return c && c->kind == CellKind::Constant && IsFloatKind(c->value.kind);
}

static bool IsComplexConstant(const Cell* c) {
  return IsFloatConstant(c) && c->value.kind == ValueKind::Complex && !IsZeroReal(c->value.im);
}

// The name a row is written with: an alias row by its main row's name, so a
// typed <= is listed as the glyph ≤.
static std::string WrittenName(int op) {
  if (IsAliasRow(op))
    op -= 1;
  return OperatorName(op);
}

static bool StartsWithLetter(const std::string& name) {
  char c = name.empty() ? ' ' : name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool LeftNeedsParens(int op, const Cell* left);

static bool IsBigConstant(const Cell* c) {
  return c && c->kind == CellKind::Constant && c->value.kind == ValueKind::BigNumber;
}

// The rank of the operator a big number's text is built with ("5/3" and
// "2î" are products, "1+2î" a sum), or -1 when it reads as a primary.
static int BigNumberRank(const Cell* c) {
  if (!IsBigConstant(c))
    return -1;
  const Value& v = c->value;
  bool hasA = v.a.length != 0, hasB = v.b.length != 0, hasC = v.c.length != 0;
  if (hasC && (hasA || hasB))
    return WriterRank(OP_TIMES);
  if (hasA && hasB)
    return WriterRank(OP_PLUS);
  return hasB ? WriterRank(OP_TIMES) : -1;
}

// Whether the written text of `c` begins with a minus sign (or the plus of a
// big number's î part). Such a text after an operator would be read as a
// subtraction (a+-b*c is a+ minus b*c).
static bool LeadsWithMinus(const Cell* c) {
  if (IsUnaryMinus(c))
    return true;
  if (IsFloatConstant(c)) {
    const Value& v = c->value;
    bool complex = v.kind == ValueKind::Complex && !IsZeroReal(v.im);
    return v.re.x < 0 || (complex && IsZeroReal(v.re) && v.im.x < 0);
  }
  if (IsBigConstant(c)) {
    const Value& v = c->value;
    // A big number without a real part starts with the sign of its î part.
    return v.a.length != 0 ? !v.a.positive : v.b.length != 0;
  }
  if (IsBinaryCell(c) && !LeftNeedsParens(c->op, c->operands))
    return LeadsWithMinus(c->operands);
  return false;
}

static bool LeftNeedsParens(int op, const Cell* left) {
  if (IsBinaryCell(left) && (left->op == OP_POWER || WriterRank(left->op) > WriterRank(op)))
    return true;
  int big = BigNumberRank(left);
  if (big >= 0 && (op == OP_POWER || big > WriterRank(op)))
    return true;
  // A leading NOT takes everything up to the next AND, OR or XOR with it.
  if (IsOperatorCell(left, OP_NOT) && WriterRank(op) < LogicalRank)
    return true;
  if (op == OP_POWER && (IsUnaryMinus(left) || LeadsWithMinus(left) || IsComplexConstant(left)))
    return true;
  return IsComplexConstant(left) && !IsZeroReal(left->value.re);
}

// A complex constant whose text is a product, as 3î is: after ^, / or any
// other operator of the products, 3 would be taken alone (X^3î is X^3 times î).
static bool WrittenAsProduct(const Writer& w, const Cell* c) {
  if (!IsComplexConstant(c) || !IsZeroReal(c->value.re))
    return false;
  std::string im = FormatReal(c->value.im, w.digits);
  return im != "1" && im != "-1";
}

static bool RightNeedsParens(const Writer& w, int op, const Cell* right) {
  if (IsUnaryMinus(right))
    return true;
  if (WriterRank(op) <= WriterRank(OP_TIMES) && WrittenAsProduct(w, right))
    return true;
  int big = BigNumberRank(right);
  if (big >= 0 && (op == OP_POWER || big >= WriterRank(op)))
    return true;
  // The compiler leans left, so any right operand of the same rank keeps
  // its parentheses: a AND (b OR c), a-(b-c), a+(b+c).
  if (IsBinaryCell(right) && (right->op == OP_POWER || WriterRank(right->op) >= WriterRank(op)))
    return true;
  if (IsComplexConstant(right)) {
    Real6 re = right->value.re, im = right->value.im;
    if (re.x < 0 || im.x < 0 || (re.x > 0 && im.x > 0))
      return true;
  }
  return LeadsWithMinus(right);
}

static bool PostfixNeedsParens(const Cell* operand) {
  return IsBinaryCell(operand) || IsUnaryMinus(operand) || IsOperatorCell(operand, OP_NOT) ||
         LeadsWithMinus(operand) || IsComplexConstant(operand) || BigNumberRank(operand) >= 0;
}

// ---- Line breaking ----

static int WriterLineWidth(const Writer& w) {
  int width = w.mode == ScreenMode ? ScreenLineWidth : std::min(w.width, MaxFileLineWidth);
  return std::max(width, 1);
}

static std::string CutWithMark(const std::string& text, int width) {
  return text.substr(0, static_cast<size_t>(std::max(width - 3, 0))) + "...";
}

static void FirstOverflow(Writer& w) {
  w.overflowed = true;
  w.firstLine = CutWithMark(w.text, w.width);
  WriterLineCount = 0;
  if (w.mode != ScreenMode)
    return;
  SaveScreen();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
}

static bool BreaksAfter(char c) { return std::strchr("),]}", c) != nullptr; }
static bool BreaksBefore(char c) { return c != '\0' && std::strchr(" *+-/<=>\\|\xF2\xF3", c); }

// Where a line of at most `lineWidth` characters ends: after a closing
// bracket or comma, or before a blank or an operator; at the full width
// when no such place lies beyond the first 10 characters.
static int BreakPosition(const std::string& text, int lineWidth) {
  for (int k = lineWidth; k > 10; --k)
    if (BreaksBefore(text[k]) || BreaksAfter(text[k - 1]))
      return k;
  return lineWidth;
}

static void PauseScreen(Writer& w) {
  WriteText(PausePromptText);
  if (GetKey() == EscKey)
    w.key = EscKey;
  WriteText("\r\n");
  WriterLineCount = 0;
}

static void WriteLineOut(Writer& w, const std::string& line) {
  if (w.mode == ScreenMode) {
    WriteText(line);
    WriteText("\r\n");
    if (++WriterLineCount >= ScreenPageLines)
      PauseScreen(w);
    return;
  }
  std::string out = w.noMark ? line : line + ContinuationMark;
  out += '\n';
  if (!w.file || std::fputs(out.c_str(), w.file) == EOF)
    SetError("Error in writing variable");
  ++WriterLineCount;
}

static void BreakLongText(Writer& w) {
  if (!w.breakLines)
    return;
  int lineWidth = WriterLineWidth(w);
  if (static_cast<int>(w.text.size()) <= lineWidth)
    return;
  if (!w.overflowed)
    FirstOverflow(w);
  while (static_cast<int>(w.text.size()) > lineWidth && w.key != EscKey) {
    int k = BreakPosition(w.text, lineWidth);
    WriteLineOut(w, w.text.substr(0, k));
    w.text.erase(0, k);
  }
  if (w.key != EscKey && KeyPressed() && ReadTypedKey() == EscKey)
    w.key = EscKey;
}

// ---- Cells ----

static void WriteOne(Writer& w, const Cell* c) { WriteChain(w, c, false); }

static void WriteWrapped(Writer& w, const Cell* c, bool wrap) {
  if (wrap)
    w.text += '(';
  WriteOne(w, c);
  if (wrap && !Stopped(w))
    w.text += ')';
}

static void WriteString(Writer& w, const Value& v) {
  std::string s = StringText(v).substr(0, MaxStringChars);
  if (!w.quoteStrings) {
    w.text += s;
    return;
  }
  w.text += '\'';
  for (char ch : s)
    w.text += ch == '\'' ? std::string("''") : std::string(1, ch);
  w.text += '\'';
}

// A part's digits; a value written to be loaded again keeps its "&", so
// that it reads back as a big number.
static std::string BigPartDigits(const Writer& w, const BigPart& part) {
  return w.digits == RealDigits::Exact ? "&" + BigPartText(part) : BigPartText(part);
}

static void WriteBigNumber(Writer& w, const Value& v) {
  bool hasA = v.a.length != 0, hasB = v.b.length != 0, hasC = v.c.length != 0;
  bool bracket = hasA && hasB && hasC;
  if (bracket)
    w.text += '(';
  if (hasA) {
    if (!v.a.positive)
      NegateText(w.text);
    w.text += BigPartDigits(w, v.a);
  }
  if (hasB) {
    if (v.b.positive)
      w.text += '+';
    else
      NegateText(w.text);
    w.text += BigPartDigits(w, v.b) + ImaginaryUnit;
  }
  if (!hasA && !hasB)
    w.text += w.digits == RealDigits::Exact ? "&0" : "0";
  if (bracket)
    w.text += ')';
  if (!hasC || (!hasA && !hasB))
    return;
  w.text += '/';
  if (!v.c.positive)
    w.text += "(-";
  w.text += BigPartDigits(w, v.c);
  if (!v.c.positive)
    w.text += ')';
}

static void WriteConstant(Writer& w, const Value& v) {
  if (v.kind == ValueKind::String)
    return WriteString(w, v);
  if (v.kind == ValueKind::BigNumber)
    return WriteBigNumber(w, v);
  std::string s = OutputString(v, w.digits);
  if (!w.text.empty() && w.text.back() == '+' && s.starts_with('-'))
    w.text.pop_back();
  w.text += s;
}

static void WriteName(Writer& w, const Cell* c) {
  std::string_view name(c->name);
  w.text += name.substr(0, name.find(BoundMarker));
  if (!c->args)
    return;
  w.text += '(';
  WriteChain(w, c->args, true);
  if (!Stopped(w))
    w.text += ')';
}

// x[i], x[i:j], x[i, j]: the base, then (from, to) pairs where a "to" of
// %% means "the same as from".
static void WriteSublist(Writer& w, const Cell* c) {
  const Cell* item = c->items;
  if (!item)
    return;
  WriteWrapped(w, item, PostfixNeedsParens(item));  // the base must read as a primary
  w.text += '[';
  bool first = true;
  for (item = item->next; item && !Stopped(w); item = item->next) {
    if (!first)
      w.text += ',';
    first = false;
    WriteOne(w, item);
    const Cell* to = item->next;
    if (!to)
      break;
    item = to;
    if (to->kind == CellKind::Name && std::strcmp(to->name, "%%") == 0)
      continue;
    w.text += ':';
    WriteOne(w, to);
  }
  if (!Stopped(w))
    w.text += ']';
}

// The elements of a matrix, row by row: {a,b;c,d}, the literal that reads
// back as the same matrix.
static void WriteMatrixElements(Writer& w, const Cell* m) {
  if (!m->matrix)
    return;
  w.text += "{";
  for (int i = 1; i <= m->rows && !Stopped(w); ++i)
    for (int j = 1; j <= m->columns && !Stopped(w); ++j) {
      if (i > 1 || j > 1)
        w.text += j == 1 ? ';' : ',';
      const Cell* e = MatrixElement(const_cast<Cell*>(m), i, j);
      if (e)
        WriteOne(w, e);
      else
        w.text += "UNDEFINED";
      BreakLongText(w);
    }
  // A single row keeps its ";": {1,2} would read back as a list.
  if (!Stopped(w))
    w.text += m->rows == 1 ? ";}" : "}";
}

// Files and batch output get the brace literal; the screen the size, and
// with paging the whole matrix on a screen of its own, one line per row.
static void WriteMatrix(Writer& w, const Cell* m) {
  if (w.mode != ScreenMode || BatchMode)
    return WriteMatrixElements(w, m);
  w.text += " Matrix(" + std::to_string(m->rows) + "," + std::to_string(m->columns) + ")";
  if (w.breakLines && m->matrix)
    FormulaWriterModules.showMatrixWhole(m);
}

// ---- Operators ----

static void WriteBinary(Writer& w, const Cell* c) {
  const Cell* left = c->operands;
  const Cell* right = left->next;
  bool wrapLeft = LeftNeedsParens(c->op, left);
  bool wrapRight = RightNeedsParens(w, c->op, right);
  std::string name = WrittenName(c->op);
  bool word = StartsWithLetter(name);
  WriteWrapped(w, left, wrapLeft);
  if (Stopped(w))
    return;
  if (word && !wrapLeft)
    w.text += ' ';
  w.text += name;
  if (word && !wrapRight)
    w.text += ' ';
  WriteWrapped(w, right, wrapRight);
}

static bool InGroup(int op, std::initializer_list<int> group) {
  return std::find(group.begin(), group.end(), op) != group.end();
}

// PARAMG3D(fx, fy, fz, u = a TO b; v = c TO d, x1 TO x2, y1 TO y2, z1 TO z2
// STEP nu,nv) and CURVE3D(fx, fy, fz, t = a TO b STEP n, x1 TO x2, ...), as
// the 3-D module lays out their operands; `put` writes its text and the
// next argument, nothing once the arguments run out.
template <class Put> static void WriteSpaceArguments(int op, Put& put) {
  put("");
  put(", ");
  put(", ");
  put(", ");
  put(" = ");
  put(" TO ");
  if (op == OP_PARAMG3D) {
    put("; ");
    put(" = ");
    put(" TO ");
  } else {
    put(" STEP ");
  }
  for (int k = 0; k < 3; k++) {
    put(", ");
    put(" TO ");
  }
  put(" STEP ");
}

// Arguments of a call-form operator, in the layouts of the iteration and
// equation operators: Σ(e, I = 1 TO 10 STEP 1), INTEG(e, X = A TO B),
// DIF(e, X = X, 1), SOLVE(X^2 = 2, X = 1); the rest separated by ",".
static void WriteArguments(Writer& w, int op, const Cell* args) {
  const Cell* a = args;
  bool wrote = false;
  auto put = [&](const char* before) {
    if (!a || Stopped(w))
      return;
    w.text += before;
    WriteOne(w, a);
    a = a->next;
    wrote = true;
  };
  auto skip = [&] {
    if (a)
      a = a->next;
  };
  if (op == OP_PARAMG || (op == OP_TABLE && ChainLength(args) >= 6)) {
    put("");
    put(", ");
  }
  if (InGroup(op, {OP_TABLE, OP_PARAMG, OP_IN, OP_FIN, OP_INTEG, OP_DIF, OP_DIFFG, OP_SIGMA,
                   OP_PRODUCT, OP_LIST, OP_GRAPH3D})) {
    if (!wrote)
      put("");
    put(", ");
    put(" = ");
  }
  if (op == OP_DIF)
    put(", ");
  if (op == OP_DIFFG)
    skip();
  if (InGroup(op, {OP_TABLE, OP_PARAMG, OP_IN, OP_FIN, OP_INTEG, OP_SIGMA, OP_PRODUCT, OP_LIST,
                   OP_GRAPH3D}))
    put(" TO ");
  if (op == OP_GRAPH3D) {
    // ";" before the second variable: after "," a z range would make the
    // argument rules bind the piece after it, so the listing would not
    // compile back.
    put("; ");
    put(" = ");
    put(" TO ");
    put(", ");
    put(" TO ");
  }
  if (a && InGroup(op, {OP_TABLE, OP_PARAMG, OP_SIGMA, OP_PRODUCT, OP_LIST, OP_GRAPH3D}))
    put(" STEP ");
  if (InGroup(op, {OP_PARAMG3D, OP_CURVE3D}))
    WriteSpaceArguments(op, put);
  if (op == OP_MATRIXG) {
    put("");
    put(", ");
    put(" TO ");
  }
  if (InGroup(op, {OP_SOLVE, OP_FSOLVE, OP_IMPLICIT}))
    while (a && a->next && !Stopped(w)) {
      put(wrote ? ", " : "");
      put(" = ");
    }
  while (a && !Stopped(w))
    put(wrote ? "," : "");
}

static void WriteOperator(Writer& w, const Cell* c) {
  int op = c->op;
  const Cell* operand = c->operands;
  if (IsBinaryCell(c))
    return WriteBinary(w, c);
  if (IsUnaryMinus(c)) {
    NegateText(w.text);
    // A second minus straight after the first would read as a subtraction.
    // A complex constant's written sum would lose the minus to its real part.
    return WriteWrapped(w, operand,
                        IsBinaryCell(operand) || LeadsWithMinus(operand) ||
                            (IsComplexConstant(operand) && !IsZeroReal(operand->value.re)) ||
                            BigNumberRank(operand) > WriterRank(OP_TIMES));
  }
  if (IsPostfix(op)) {
    if (operand)
      WriteWrapped(w, operand, PostfixNeedsParens(operand));
    if (!Stopped(w))
      w.text += WrittenName(op);
    return;
  }
  w.text += WrittenName(op);
  bool callForm = OperatorCount(op) != 0 && !(op == OP_RANDOM && !operand);
  if (!callForm)
    return;
  w.text += '(';
  if ((op == OP_SIGMA || op == OP_PRODUCT) && operand && !operand->next)
    WriteOne(w, operand);
  else
    WriteArguments(w, op, operand);
  if (!Stopped(w))
    w.text += ')';
}

static void WriteCell(Writer& w, const Cell* c) {
  switch (c->kind) {
  case CellKind::Constant:
    return WriteConstant(w, c->value);
  case CellKind::Parameter:
    w.text += c->name;
    return;
  case CellKind::Name:
    return WriteName(w, c);
  case CellKind::Operator:
    return WriteOperator(w, c);
  case CellKind::List:
    w.text += '(';
    WriteChain(w, c->elements, true);
    if (!Stopped(w))
      w.text += ')';
    return;
  case CellKind::Sublist:
    return WriteSublist(w, c);
  case CellKind::Matrix:
    return WriteMatrix(w, c);
  default:
    return;  // matrix forms and their rows have no text of their own
  }
}

static void WriteChain(Writer& w, const Cell* chain, bool allCells) {
  if (StackLeft() < WriterStackReserve) {
    SetError("Formula is too complex to evaluate--check for infinite recursion");
    return;
  }
  for (const Cell* c = chain; c && !Stopped(w); c = c->next) {
    WriteCell(w, c);
    BreakLongText(w);
    if (Stopped(w) || !allCells || !c->next)
      return;
    w.text += ',';
  }
}

int WriteCells(const Cell* chain, std::string& firstLine, std::string& text, bool& overflowed,
               bool breakLines, bool allCells, int width, bool quoteStrings, int mode,
               std::FILE* file, bool noMark, RealDigits digits) {
  Writer w{firstLine,    text, overflowed, breakLines, width,
           quoteStrings, mode, file,       noMark,     digits};
  WriteChain(w, chain, allCells);
  return w.key;
}

void NegateText(std::string& text) {
  if (!text.empty() && text.back() == '+')
    text.pop_back();
  text += '-';
}

std::string FormulaText(const Cell* chain, bool allCells) {
  std::string firstLine, text;
  bool overflowed = false;
  Writer w{firstLine, text, overflowed, false, 1 << 30, true, ScreenMode, nullptr, true};
  WriteChain(w, chain, allCells);
  return text;
}
