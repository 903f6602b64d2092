/*
 * Compiles one line through detached EditLines and renders the resulting trees as prefix text.
 * CompileForTest builds the pieces, hands the last one to CompileEntry, copies what the compile
 * left on the first one into plain strings and then frees the line. The text comes from two
 * functions that call each other: CellToPrefix writes one cell and ChainToPrefix follows the next
 * links, so nested operands unfold by recursion.
 */
#include "CompileTestSupport.h"

#include <cstdio>

#include "compile/StatementCompiler.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

namespace {

std::string NumberText(Real6 x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", ToDouble(x));
  return text;
}

// `text` between `before` and `after`, built by appending.
std::string Enclosed(const char* before, const std::string& text, const char* after) {
  std::string result = before;
  result.append(text);
  result.append(after);
  return result;
}

std::string ConstantText(const Value& v) {
  switch (v.kind) {
  case ValueKind::Real:
    return NumberText(v.re);
  case ValueKind::Complex:
    return Enclosed("(", NumberText(v.re) + "+" + NumberText(v.im), "\x8C)");
  case ValueKind::HexInteger: {
    char text[16];
    std::snprintf(text, sizeof text, "$%lX", static_cast<unsigned long>(ToDouble(v.re)));
    return text;
  }
  case ValueKind::BinInteger: {
    unsigned long n = static_cast<unsigned long>(ToDouble(v.re));
    std::string bits;
    // The body runs before the test, so zero still yields one digit. For 5 the low bits 1, 0, 1
    // are put in front in turn, giving #101.
    do
      bits.insert(bits.begin(), char('0' + (n & 1)));
    while (n >>= 1);
    return Enclosed("#", bits, "");
  }
  case ValueKind::BigNumber:
    return Enclosed("&", BigNumberText(v), "");
  case ValueKind::Boolean:
    return ToDouble(v.re) != 0 ? "TRUE" : "FALSE";
  case ValueKind::String:
    return Enclosed("'", StringText(v), "'");
  default:
    return "UNDEFINED";
  }
}

// A name holding BoundMark is a bound variable: its suffix is cut and "~" added, so the i bound by
// a SUM prints as I~ and an outer i as I.
std::string NameText(const char* name) {
  std::string internal = name;
  if (internal.find(static_cast<char>(BoundMark)) == std::string::npos)
    return internal;
  return StripBoundSuffix(internal) + "~";
}

// A null chain prints the head alone, which is why f and f() both come out as F.
std::string WithOperands(const std::string& head, const Cell* chain) {
  return chain ? Enclosed(head.c_str(), Enclosed("(", ChainToPrefix(chain), ")"), "") : head;
}

std::string MatrixFormText(const Cell* rows) {
  std::string text = "{";
  for (const Cell* r = rows; r; r = r->next) {
    text += CellToPrefix(r->element);
    // Separators stand between cells, so endOfRow on the last cell is not printed and {1, 2;}
    // shows as {1, 2}.
    if (r->next)
      text += r->endOfRow ? "; " : ", ";
  }
  return text + "}";
}

}  // namespace

std::string CellToPrefix(const Cell* c) {
  if (!c)
    return "null";
  switch (c->kind) {
  case CellKind::Constant:
    return ConstantText(c->value);
  case CellKind::Parameter:
    return std::string(c->name) + "@" + std::to_string(c->index);
  case CellKind::Name:
    return WithOperands(NameText(c->name), c->args);
  case CellKind::Operator:
    return WithOperands(OperatorName(c->op), c->operands);
  case CellKind::List:
    return Enclosed("(", ChainToPrefix(c->elements), ")");
  case CellKind::Sublist:
    return Enclosed("[](", ChainToPrefix(c->items), ")");
  case CellKind::MatrixForm:
    return MatrixFormText(c->rowsChain);
  case CellKind::Row:
    return CellToPrefix(c->element);
  default:
    return "matrix";
  }
}

std::string ChainToPrefix(const Cell* chain) {
  std::string text;
  for (const Cell* c = chain; c; c = c->next)
    text.append(c == chain ? "" : ", ").append(CellToPrefix(c));
  return text;
}

CompiledLine CompileForTest(std::string_view line, WindowId window) {
  EditLine* first = NewDetachedLine(line);
  EditLine* last = LastPiece(first);
  CompileEntry(last, window, CompileErrors::OnLine);
  CompiledLine result;
  result.state = first->state;
  result.extra = first->extra;
  result.targets = ChainToPrefix(first->targets);
  result.code = ChainToPrefix(first->code);
  result.error = first->errorText ? *first->errorText : "";
  // The result holds its own copies of the texts, so the line and its trees can go now; freeing
  // sooner would leave the reads above on released memory.
  FreeDetachedLine(first);
  return result;
}

std::string CompileToPrefix(std::string_view line, WindowId window) {
  CompiledLine result = CompileForTest(line, window);
  return result.error.empty() ? result.code : "error: " + result.error;
}
