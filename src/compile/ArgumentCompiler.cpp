#include "compile/ArgumentCompiler.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "compile/ExpressionCompiler.h"
#include "compile/ModuleCompilers.h"
#include "lang/Cells.h"
#include "lang/Tokenizer.h"
#include "names/NameRules.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"

namespace {

constexpr int ArgumentLevel = 1;  // arguments are expressions without bare lists
constexpr int TableCount = -2;    // take the expected count from the operator table

// Which arguments are bound variables (positions from 1).
enum class BoundRule : uint8_t {
  None,
  Second,         // the 2nd, when there are two or more arguments
  Third,          // the 3rd
  TableVariable,  // the 2nd of 5 arguments, the 3rd of 6
  SolveUnknowns,  // with n = 4m pieces, pieces 2m+1, 2m+3, ...
};
// Which arguments compile with bound variables hidden.
enum class HideRule : uint8_t {
  None,
  AfterSecond,  // one name hidden from the 3rd argument on
  AfterThird,   // one name hidden from the 4th argument on
  TableBounds,  // one name hidden after the variable (2nd of 5, 3rd of 6)
  StartValues,  // all m unknowns hidden in the even pieces of the second half
};

struct OperatorRule {
  uint8_t op;
  BoundRule bound;
  HideRule hide;
  int8_t expected;       // arguments taken; -1 any number, TableCount the table's figure
  int16_t defaultValue;  // appended when exactly one argument is missing; 0 none
};

// The operators with rules of their own; every other one takes the table's
// count with no bound variable and no default. MATRIX, GRAPH3D, PARAMG3D,
// MATRIXG, CURVE3D, FIELD, TRAJ and LEVELC are the graphics module's, and
// RANDOM has a form of its own (CompileRandom).
// clang-format off
constexpr OperatorRule OperatorRules[] = {
    //  op             bound                       hide                    expected    default
    {OP_TABLE,     BoundRule::TableVariable, HideRule::TableBounds, 0,          1},
    {OP_SOLVE,     BoundRule::SolveUnknowns, HideRule::StartValues, -1,         0},
    {OP_FSOLVE,    BoundRule::SolveUnknowns, HideRule::StartValues, -1,         0},
    {OP_IMPLICIT,  BoundRule::SolveUnknowns, HideRule::StartValues, -1,         0},
    {OP_DOTGRAPH,  BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_GRAPH,     BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_QUICKG,    BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_SKETCH,    BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_PARAMG,    BoundRule::Third,         HideRule::AfterThird,  6,          200},
    {OP_POLARG,    BoundRule::Second,        HideRule::AfterSecond, 5,          200},
    {OP_WRITEAT,   BoundRule::None,          HideRule::None,        4,          2},
    {OP_WRITEATC,  BoundRule::None,          HideRule::None,        2,          2},
    {OP_VWRITEAT,  BoundRule::None,          HideRule::None,        4,          2},
    {OP_VWRITEATC, BoundRule::None,          HideRule::None,        2,          2},
    {OP_IN,        BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_FIN,       BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_INTEG,     BoundRule::Second,        HideRule::AfterSecond, TableCount, 0},
    {OP_DIF,       BoundRule::Second,        HideRule::AfterSecond, 4,          1},
    {OP_DIFFG,     BoundRule::Second,        HideRule::AfterSecond, 4,          1},
    {OP_SIGMA,     BoundRule::Second,        HideRule::AfterSecond, 5,          1},
    {OP_PRODUCT,   BoundRule::Second,        HideRule::AfterSecond, 5,          1},
    {OP_LIST,      BoundRule::Second,        HideRule::AfterSecond, 5,          1},
};
// clang-format on
constexpr OperatorRule PlainRule = {OP_NO_OP, BoundRule::None, HideRule::None, TableCount, 0};

const OperatorRule& RuleOf(int op) {
  for (const OperatorRule& r : OperatorRules)
    if (r.op == op)
      return r;
  return PlainRule;
}

bool IsCrossHairWrite(int op) { return op == OP_WRITEATC || op == OP_VWRITEATC; }

// The number of bound names hidden from argument i of n.
int HiddenCount(int op, int i, int n) {
  switch (RuleOf(op).hide) {
  case HideRule::AfterSecond:
    return i > 2 ? 1 : 0;
  case HideRule::AfterThird:
    return i > 3 ? 1 : 0;
  case HideRule::TableBounds:
    return (n < 6 && i > 2) || (n == 6 && i > 3) ? 1 : 0;
  case HideRule::StartValues:
    return i > n / 2 && i % 2 == 0 ? n / 4 : 0;
  default:
    return 0;
  }
}

// Declares the bound variables of a rule row (split indices count from 0).
void DeclareRuleVariables(int op, const SplitList& split) {
  int n = split.at[0];
  switch (RuleOf(op).bound) {
  case BoundRule::Second:
    if (n > 1)
      DeclareBoundVariable(split.at, 1);
    break;
  case BoundRule::Third:
    DeclareBoundVariable(split.at, 2);
    break;
  case BoundRule::TableVariable:
    DeclareBoundVariable(split.at, n < 6 ? 1 : 2);
    break;
  case BoundRule::SolveUnknowns:
    // With pieces over, the unknowns would be looked for in the wrong places.
    if (n >= 4 && n % 4 != 0)
      SetError(SolveLayoutMessage(op));
    for (int j = 0; j < n / 4 && ErrorText.empty(); j++)
      DeclareBoundVariable(split.at, n / 2 + 2 * j);
    break;
  default:
    break;
  }
}

// A count written right-aligned in two columns, as the count message shows it.
std::string CountText(int count) {
  char text[8];
  std::snprintf(text, sizeof text, "%2d", count);
  return text;
}

bool CountAccepted(int op, int n, int expected, int defaultValue) {
  return expected == -1 || n == expected || (defaultValue != 0 && n == expected - 1) ||
         (op == OP_DIF && n == 2) || (op == OP_REGR && n == 1);
}

void ReportCount(int op, int first) {
  if (first > 1)
    return SetError("Function " + InputToken(first - 1) + " requires " +
                    CountText(OperatorCount(op)) + " arguments");
  SetError("Wrong number of arguments following " + InputToken(1));
}

// Empty brackets, or no list at all (the operator is the primary's last token).
bool ListIsEmpty(int first, int last) {
  if (last + 1 == first)
    return true;
  return last == first + 1 && first >= 1 && IsOpeningBracket(first) && IsClosingBracket(last);
}

// Compiles piece i of `split` at level 1 with `hidden` bound names invisible.
void CompilePiece(const SplitList& split, int i, int hidden, Cell*& out) {
  hidden = std::min(hidden, LastLocalVar);
  LastLocalVar -= hidden;
  CompileExpression(split.at[i] + 1, split.at[i + 1] - 1, ArgumentLevel, out);
  LastLocalVar += hidden;
}

// DIF(f, x [= point] [, order]) with two or three arguments becomes
// DIF(f, x, point, order): the point defaults to x's own value (piece 2
// compiled again with its binding hidden) and the order to 1.
void CompleteDifOperands(const SplitList& split, Cell* operands) {
  int n = split.at[0];
  bool pointGiven = TokenView(split.at[3]) == "=";
  if (n == 2 || !pointGiven) {
    Cell* variable = operands->next;
    Cell* copy = nullptr;
    CompilePiece(split, 2, 1, copy);
    if (!copy)
      return;
    copy->next = variable->next;
    variable->next = copy;
  }
  if (n == 2 || pointGiven)
    LastCell(operands)->next = NewValueCell(OneValue);
}

// Supplies what the rules add after the arguments are compiled.
void AddDefaults(const SplitList& split, int op, int expected, int defaultValue, Cell* out) {
  int n = split.at[0];
  if (op == OP_DIF && n < 4)
    return CompleteDifOperands(split, out);
  if (IsCrossHairWrite(op) && n < expected) {
    Cell* two = NewValueCell(TwoValue);
    two->next = out->next;
    out->next = two;
    return;
  }
  if (defaultValue != 0 && n == expected - 1)
    LastCell(out)->next = NewValueCell(RealValue(static_cast<double>(defaultValue)));
}

// RANDOM alone, or RANDOM with a list of two or more tokens.
void CompileRandom(int first, int last, const SplitList& split, Cell*& out) {
  if (last - first == 1)
    return SetError("Arguments after RANDOM not correct");
  out = NewOpCell(OP_RANDOM, nullptr, nullptr);
  if (last > first)
    CompileArguments(split, OP_RANDOM, first + 1, last, -1, out->operands, 0);
}

// The expected count of a rule row for a list of n pieces; 0 after an error.
int ExpectedCount(int op, int n) {
  const OperatorRule& rule = RuleOf(op);
  if (op == OP_TABLE) {
    if (n != 5 && n != 6)
      SetError("Wrong number of arguments for TABLE");
    return n;
  }
  if (op == OP_DIFFG && n != 3)
    SetError("DiffG requires 3 parameters");
  if ((op == OP_SIGMA || op == OP_PRODUCT) && n == 1)
    return 1;
  return rule.expected == TableCount ? OperatorCount(op) : rule.expected;
}

}  // namespace

void CompileArguments(const SplitList& split, int op, int first, int last, int expected, Cell*& out,
                      int defaultValue) {
  out = nullptr;
  if (!ErrorText.empty())
    return;
  int n = split.at[0];
  if (ListIsEmpty(first, last)) {
    if (expected > 0)
      SetError(InputToken(first > 1 ? first - 1 : 1) + " expects arguments");
    return;
  }
  if (!CountAccepted(op, n, expected, defaultValue))
    return ReportCount(op, first);
  Cell** tail = &out;
  for (int i = 1; i <= n && ErrorText.empty(); i++) {
    CompilePiece(split, i, HiddenCount(op, i, n), *tail);
    if (*tail)
      tail = &LastCell(*tail)->next;
  }
  if (ErrorText.empty() && out)
    AddDefaults(split, op, expected, defaultValue, out);
}

void CompileOperator(int op, int first, int last, const SplitList& split, Cell*& out) {
  out = nullptr;
  if (!ErrorText.empty())
    return;
  if (op == OP_RANDOM)
    return CompileRandom(first, last, split, out);
  int height = LastLocalVar;
  if (ModuleCompilers.hasGraphicsArguments(op)) {
    out = NewOpCell(op, nullptr, nullptr);
    int declared =
        ModuleCompilers.compileGraphicsArguments(split, op, first + 1, last, out->operands);
    if (ErrorText.empty())
      LastLocalVar -= declared;
    return;
  }
  DeclareRuleVariables(op, split);
  if (!ErrorText.empty())
    return;
  out = NewOpCell(op, nullptr, nullptr);
  int expected = ExpectedCount(op, split.at[0]);
  const OperatorRule& rule = RuleOf(op);
  Cell** arguments = &out->operands;
  if (IsCrossHairWrite(op)) {
    out->operands = NewOpCell(OP_CROSSX, nullptr, nullptr);
    out->operands->next = NewOpCell(OP_CROSSY, nullptr, nullptr);
    arguments = &out->operands->next->next;
  }
  CompileArguments(split, op, first + 1, last, expected, *arguments, rule.defaultValue);
  if (ErrorText.empty())
    LastLocalVar = height;
}

std::string SolveLayoutMessage(int op) {
  std::string name = OperatorName(op);
  return name + " expects " + name +
         "(left = right, ..., x = start, ...): one unknown with its start for each equation";
}
