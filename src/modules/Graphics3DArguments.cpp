#include "modules/Graphics3DArguments.h"

#include <string>
#include <string_view>

#include "compile/ExpressionCompiler.h"
#include "lang/Cells.h"
#include "lang/Tokenizer.h"
#include "names/NameRules.h"
#include "platform/PendingError.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

constexpr int ArgumentLevel = 1;
constexpr int MaxSlots = 17;  // PARAMG3D with its box and both mesh counts

// What one operand of the layout is made of: a piece of the list (from 1),
// UNDEFINED (a range not written), or a whole constant (a count not written).
constexpr int UndefinedSlot = 0;
constexpr int ConstantSlot = -1000;  // ConstantSlot - n stands for the constant n

struct Form {
  int slot[MaxSlots] = {};  // piece number, UndefinedSlot, or ConstantSlot - value
  int slots = 0;            // operands of the layout
  int bound[2] = {};        // pieces declared as bound variables
  int boundCount = 0;
  int visible = 0;  // pieces 1..visible and the bound ones see the bound names
};

// The forms the messages show.
const char* const Graph3DForms =
    "Write GRAPH3D(f, x = a TO b, y = c TO d) or GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)";
const char* const Graph3DTrap =
    "Put \";\" before the second variable when a count or a z range follows: "
    "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)";
const char* const ParamG3DForms =
    "Write PARAMG3D(fx, fy, fz, u = a TO b, v = c TO d) or "
    "PARAMG3D(fx, fy, fz, u = a TO b; v = c TO d, x1 TO x2, y1 TO y2, z1 TO z2)";
const char* const ParamG3DTrap =
    "Put \";\" before the second variable when a count or a box follows: "
    "PARAMG3D(fx, fy, fz, u = a TO b; v = c TO d, x1 TO x2, "
    "y1 TO y2, z1 TO z2)";
const char* const Curve3DForms = "Write CURVE3D(fx, fy, fz, t = a TO b) or CURVE3D(fx, fy, fz, "
                                 "t = a TO b STEP n, x1 TO x2, y1 TO y2, z1 TO z2)";
const char* const MatrixGForms = "Write MATRIXG(M) or MATRIXG(M, zlo TO zhi)";

// The separator after piece i (1..n-1) of the list.
std::string_view SeparatorAfter(const SplitList& split, int i) {
  return TokenView(split.at[i + 1]);
}

void Put(Form& form, int slot) { form.slot[form.slots++] = slot; }
void PutRange(Form& form, int first, int count) {
  for (int k = 0; k < count; k++)
    Put(form, first ? first + k : UndefinedSlot);
}

// The two-range forms of GRAPH3D and PARAMG3D. `head` pieces of
// expressions come first, then the first variable and its range; the second
// variable sits at `second` (head + 4 or head + 5, as the argument rules
// settle it); `extra` is 2 for GRAPH3D's z range, 6 for PARAMG3D's box.
// Returns false for a list that fits no form.
bool ReadSurfaceForm(const SplitList& split, int head, int second, int extra, Form& form) {
  int n = split.at[0];
  int firstVar = head + 1, firstEnd = head + 3;
  // A count of the first range stands between it and the second variable,
  // after STEP as typed or after "," as in a list of plain arguments.
  bool inlineFirst = second == firstEnd + 2;
  std::string_view afterFirst = SeparatorAfter(split, firstEnd);
  if (inlineFirst ? afterFirst != "STEP" && afterFirst != "," : afterFirst == "STEP")
    return false;
  int countFirst = inlineFirst ? firstEnd + 1 : 0, countSecond = 0;
  int at = second + 3, rest = n - second - 2;
  if (rest < 0)
    return false;
  if (rest > 0 && SeparatorAfter(split, second + 2) == "STEP") {
    countSecond = at++;
    rest--;
  }
  int box = 0;
  if (rest >= extra) {
    box = at;
    at += extra;
    rest -= extra;
  }
  if (rest == 1 && !countSecond) {
    countSecond = at;
    countFirst = countFirst ? countFirst : at;
  } else if (rest == 2 && !countFirst && !countSecond) {
    countFirst = at;
    countSecond = at + 1;
  } else if (rest != 0) {
    return false;
  }
  for (int i = 1; i <= head; i++)
    Put(form, i);
  PutRange(form, firstVar, 3);
  PutRange(form, second, 3);
  bool counts = countFirst || countSecond;
  if (box || counts)
    PutRange(form, box, extra);
  if (counts) {
    Put(form, countFirst ? countFirst : ConstantSlot - DefaultGridCount);
    Put(form, countSecond ? countSecond : ConstantSlot - DefaultGridCount);
  }
  form.bound[0] = firstVar;
  form.bound[1] = second;
  form.boundCount = 2;
  form.visible = head;
  return true;
}

// The second variable's piece by the argument rules: at `fixed` with
// exactly `pivot` pieces or when ";" follows piece fixed - 1, else one on.
int SecondBound(const SplitList& split, int fixed, int pivot) {
  int n = split.at[0];
  if (n == pivot || (n > pivot && SeparatorAfter(split, fixed - 1) == ";"))
    return fixed;
  return fixed + 1;
}

// "," before the second variable while more follows than the two ranges: the
// rules then bind the piece after it, although "=" marks the piece before.
bool FallsInCommaTrap(const SplitList& split, int fixed, int second) {
  int n = split.at[0];
  return second == fixed + 1 && n > fixed && SeparatorAfter(split, fixed - 1) == "," &&
         SeparatorAfter(split, fixed) == "=";
}

bool ReadGraph3D(const SplitList& split, Form& form) {
  if (split.at[0] < 7)
    return SetError(Graph3DForms), false;
  int second = SecondBound(split, 5, 7);
  if (FallsInCommaTrap(split, 5, second))
    return SetError(Graph3DTrap), false;
  if (!ReadSurfaceForm(split, 1, second, 2, form))
    return SetError(Graph3DForms), false;
  return true;
}

bool ReadParamG3D(const SplitList& split, Form& form) {
  if (split.at[0] < 9)
    return SetError(ParamG3DForms), false;
  int second = SecondBound(split, 7, 9);
  if (FallsInCommaTrap(split, 7, second))
    return SetError(ParamG3DTrap), false;
  if (!ReadSurfaceForm(split, 3, second, 6, form))
    return SetError(ParamG3DForms), false;
  return true;
}

bool ReadCurve3D(const SplitList& split, Form& form) {
  int n = split.at[0];
  if (n != 6 && n != 7 && n != 12 && n != 13)
    return SetError(Curve3DForms), false;
  for (int i = 1; i <= 6; i++)
    Put(form, i);
  int box = n >= 12 ? n - 5 : 0;
  if (n == 7 || n == 13)
    Put(form, 7);
  else if (box)
    Put(form, ConstantSlot - DefaultCurvePoints);
  if (box)
    PutRange(form, box, 6);
  form.bound[0] = 4;
  form.boundCount = 1;
  form.visible = 3;
  return true;
}

bool ReadMatrixG(const SplitList& split, Form& form) {
  int n = split.at[0];
  if (n != 1 && n != 3)
    return SetError(MatrixGForms), false;
  PutRange(form, 1, n);
  form.visible = n;
  return true;
}

bool ReadForm(const SplitList& split, int op, Form& form) {
  switch (op) {
  case OP_GRAPH3D:
    return ReadGraph3D(split, form);
  case OP_PARAMG3D:
    return ReadParamG3D(split, form);
  case OP_CURVE3D:
    return ReadCurve3D(split, form);
  default:
    return ReadMatrixG(split, form);
  }
}

int FirstBoundPiece(int op) {
  if (op == OP_GRAPH3D)
    return 2;
  return op == OP_MATRIXG ? 0 : 4;
}

bool SeesBoundNames(const Form& form, int piece) {
  if (piece <= form.visible)
    return true;
  for (int b = 0; b < form.boundCount; b++)
    if (form.bound[b] == piece)
      return true;
  return false;
}

// The operand for one slot: the compiled piece, UNDEFINED or a constant.
Cell* CompileSlot(const SplitList& split, const Form& form, int slot, int declared) {
  if (slot == UndefinedSlot)
    return NewOpCell(OP_UNDEFINED, nullptr, nullptr);
  if (slot < 0)
    return NewValueCell(RealValue(static_cast<double>(ConstantSlot - slot)));
  int hidden = SeesBoundNames(form, slot) ? 0 : declared;
  Cell* out = nullptr;
  LastLocalVar -= hidden;
  CompileExpression(split.at[slot] + 1, split.at[slot + 1] - 1, ArgumentLevel, out);
  LastLocalVar += hidden;
  return out;
}

}  // namespace

bool IsGraph3DOperator(int op) {
  return op == OP_GRAPH3D || op == OP_PARAMG3D || op == OP_CURVE3D || op == OP_MATRIXG;
}

int CompileGraph3DArguments(const SplitList& split, int op, int first, int last, Cell*& operands) {
  if (!ErrorText.empty())
    return 0;
  bool noList = last + 1 == first;
  bool emptyBrackets = last == first + 1 && IsOpeningBracket(first) && IsClosingBracket(last);
  if (noList || emptyBrackets) {
    SetError(InputToken(first - 1) + " expects arguments");
    return 0;
  }
  // The first variable is declared before the form is read, so a piece that
  // cannot be one is named as the other binders name it.
  int firstBound = FirstBoundPiece(op), declared = 0;
  if (firstBound && split.at[0] >= firstBound) {
    DeclareBoundVariable(split.at, firstBound - 1);
    if (!ErrorText.empty())
      return 0;
    declared++;
  }
  Form form;
  if (!ReadForm(split, op, form))
    return declared;
  for (int b = 1; b < form.boundCount && ErrorText.empty(); b++) {
    DeclareBoundVariable(split.at, form.bound[b] - 1);
    if (ErrorText.empty())
      declared++;
  }
  Cell** tail = &operands;
  while (*tail)
    tail = &(*tail)->next;
  for (int s = 0; s < form.slots && ErrorText.empty(); s++) {
    *tail = CompileSlot(split, form, form.slot[s], declared);
    if (*tail)
      tail = &LastCell(*tail)->next;
  }
  return declared;
}
