#include "modules/GraphicsArguments.h"

#include <algorithm>
#include <string>

#include "compile/ExpressionCompiler.h"
#include "lang/Cells.h"
#include "lang/Tokenizer.h"
#include "modules/Graphics3DArguments.h"
#include "names/NameRules.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"

namespace {

constexpr int ArgumentLevel = 1;
constexpr int MaxGraphicsBound = 2;  // no graphics operator binds more names

// Where an operator's second bound variable goes: at `fixed` when the list
// has exactly `pivot` pieces, at `fixed` + 1 with fewer, and with more at
// `fixed` when the separator after argument `fixed` - 1 is ";", else at
// `fixed` + 1. Positions count from 1; 0 means no second variable.
struct GraphicsRule {
  uint8_t op;
  int8_t firstBound;   // position of the first bound variable; 0 none
  int8_t secondFixed;  // see above; 0 none
  int8_t pivot;        // piece count that settles the second position; 0: always `secondFixed`
};

// clang-format off
constexpr GraphicsRule GraphicsRules[] = {
    //  op            first  second  pivot
    {OP_MATRIX,   2,     5,      7},
    {OP_GRAPH3D,  2,     5,      7},
    {OP_PARAMG3D, 4,     7,      9},
    {OP_MATRIXG,  0,     0,      0},
    {OP_CURVE3D,  4,     0,      0},
    {OP_FIELD,    3,     4,      4},
    {OP_TRAJ,     3,     5,      0},
    {OP_LEVELC,   3,     5,      0},
};
// clang-format on

const GraphicsRule* RuleOf(int op) {
  for (const GraphicsRule& r : GraphicsRules)
    if (r.op == op)
      return &r;
  return nullptr;
}

// The bound positions (from 1) of `rule` for `split`; returns how many.
int BoundPositions(const GraphicsRule& rule, const SplitList& split, int (&at)[MaxGraphicsBound]) {
  int count = 0;
  if (rule.firstBound)
    at[count++] = rule.firstBound;
  if (!rule.secondFixed)
    return count;
  int n = split.at[0], second = rule.secondFixed;
  if (rule.pivot && n < rule.pivot)
    second++;
  else if (rule.op == OP_MATRIX && n > rule.pivot)
    // Either range may have its STEP: the second variable follows the first range's end.
    second += TokenView(split.at[second]) == "STEP" ? 1 : 0;
  else if (rule.pivot && n > rule.pivot && TokenView(split.at[second]) != ";")
    second++;
  at[count++] = second;
  return count;
}

// FIELD(f, g, x, y, columns, rows) reads the first grid size as y, so the
// form with grid sizes is refused with the one that works.
bool FieldNeedsSemicolon(int op, const SplitList& split) {
  if (op != OP_FIELD || split.at[0] <= 4 || TokenView(split.at[4]) == ";")
    return false;
  int first = split.at[5] + 1, last = split.at[6] - 1;
  return first != last || !IsNameLetter(static_cast<unsigned char>(TokenView(first)[0]));
}

bool IsBoundPosition(int i, const int (&at)[MaxGraphicsBound], int count) {
  return std::find(at, at + count, i) != at + count;
}

}  // namespace

bool HasGraphicsArguments(int op) { return RuleOf(op) != nullptr; }

int CompileGraphicsArguments(const SplitList& split, int op, int first, int last, Cell*& operands) {
  if (IsGraph3DOperator(op))  // their forms are laid out by the 3-D module
    return CompileGraph3DArguments(split, op, first, last, operands);
  const GraphicsRule* rule = RuleOf(op);
  if (!rule || !ErrorText.empty())
    return 0;
  bool noList = last + 1 == first;
  bool emptyBrackets = last == first + 1 && IsOpeningBracket(first) && IsClosingBracket(last);
  if (noList || emptyBrackets) {
    SetError(InputToken(first - 1) + " expects arguments");
    return 0;
  }
  if (FieldNeedsSemicolon(op, split)) {
    SetError("Put \";\" between the variables when grid sizes follow: "
             "FIELD(f, g, x; y, columns, rows)");
    return 0;
  }
  int at[MaxGraphicsBound] = {};
  int count = BoundPositions(*rule, split, at);
  int declared = 0;
  for (int b = 0; b < count && ErrorText.empty(); b++) {
    DeclareBoundVariable(split.at, at[b] - 1);
    if (ErrorText.empty())
      declared++;
  }
  Cell** tail = &operands;
  while (*tail)
    tail = &(*tail)->next;
  for (int i = 1; i <= split.at[0] && ErrorText.empty(); i++) {
    bool range = count > 0 && i > at[0] && !IsBoundPosition(i, at, count);
    int hidden = range ? declared : 0;
    LastLocalVar -= hidden;
    CompileExpression(split.at[i] + 1, split.at[i + 1] - 1, ArgumentLevel, *tail);
    LastLocalVar += hidden;
    if (*tail)
      tail = &LastCell(*tail)->next;
  }
  return declared;
}
