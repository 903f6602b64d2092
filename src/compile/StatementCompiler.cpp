#include "compile/StatementCompiler.h"

#include <string>

#include "compile/ArgumentCompiler.h"
#include "compile/ExpressionCompiler.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "msg/MessageBox.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"  // ClassifyGlobalName
#include "platform/PendingError.h"
#include "value/OperatorTable.h"

namespace {

constexpr int ListLevel = 0, ConditionLevel = 1;

// A token that may name a variable or function: it starts with a letter
// and has at most 12 characters of its own (its trailing blanks not counted).
bool IsNameToken(int k) {
  std::string_view t = TokenView(k);
  return !t.empty() && t.size() <= MaxNameLength && IsNameLetter(static_cast<unsigned char>(t[0]));
}

bool IsInputKeyword(int kw) { return kw >= OP_INPUT && kw <= OP_INPUTSAT; }

bool IsPlainName(const Cell* c) { return c && c->kind == CellKind::Name && !c->args; }

// The n-th cell of a chain (from 1), or null.
const Cell* NthCell(const Cell* chain, int n) {
  for (; chain && n > 1; n--)
    chain = chain->next;
  return chain;
}

// ELSE | ELSE IF condition
void CompileElse(int first, int last, Cell*& operands) {
  if (last == first) {
    operands = NewTrueCell();
    return;
  }
  if (TokenIs(first + 1, "IF"))
    return CompileExpression(first + 2, last, ConditionLevel, operands);
  SetError("Only IF ... can follow ELSE");
}

// FOR variable (= | TO | STEP | , | : | ;) start ... end [... step]
void CompileFor(int first, int last, Cell*& operands) {
  SplitList split;
  SplitArguments(first, last + 1, split);
  if (split.at[0] != 3 && split.at[0] != 4)
    return SetError("FOR must be followed by indexing variable and 2 or 3 parameters");
  CompileArguments(split, OP_FOR, first, last + 1, 4, operands, 1);
  if (ErrorText.empty() && !IsPlainName(operands))
    SetError("Indexing variable expected in FOR statement");
}

// INPUT(variable) | INPUT(prompt, variable) | INPUT@(prompt, x, y, variable),
// and the same for INPUTS and INPUTS@
void CompileInput(int first, int last, int kw, Cell*& operands) {
  if (last == first || !IsOpenParen(first + 1) || TokenView(last) != ")")
    return SetError(Input.copy + " has incorrect parentheses");
  SplitList split;
  SplitArguments(first + 1, last, split);
  int n = split.at[0];
  bool at = kw == OP_INPUTAT || kw == OP_INPUTSAT;
  if (n == 1 && !at) {
    Value prompt = NewStringValue(kw == OP_INPUT ? "Enter a number: " : "Enter anything: ");
    operands = NewValueCell(prompt);
    ReleaseValue(prompt);
    CompilePrimary(last - 1, last - 1, operands->next);
  } else if ((n == 2 && !at) || (n == 4 && at)) {
    CompileArguments(split, kw, first + 1, last, OperatorCount(kw), operands, 0);
  } else {
    return SetError(std::string(OperatorName(kw)) + " requires " +
                    std::to_string(OperatorCount(kw)) + " arguments");
  }
  // The variable comes last; INPUT(x+1) names none, so it is refused here
  // rather than at run time.
  if (ErrorText.empty() && !(NthCell(operands, n == 1 ? 2 : n)->kind == CellKind::Name))
    SetError("Variable expected in INPUT statement");
}

// WRITE(expression { "," expression }); the "(" must follow WRITE directly
void CompileWrite(int first, int last, Cell*& operands) {
  if (last == first || !TokenIs(first + 1, "(") || !TokenIs(last, ")"))
    return SetError("missing parenthesis in " + Input.copy);
  SplitList split;
  SplitArguments(first + 1, last, split);
  CompileArguments(split, OP_WRITE, first + 1, last, -1, operands, 0);
}

// PROCEDURE name | PROCEDURE name(parameter { "," parameter }), and FUNCTION
void CompileHeading(int first, int last, Cell*& operands) {
  int tokens = last - first + 1;
  if (tokens == 2)
    return;
  // "PROCEDURE W()" would define nothing the caller can reach by W or W().
  if (tokens == 4 && IsOpenParen(first + 2) && TokenIs(last, ")"))
    return SetError("Empty parentheses in " + Input.copy +
                    ": a routine without parameters is "
                    "headed " +
                    InputToken(first) + " " + InputToken(first + 1) + " alone");
  if (tokens <= 4 || !TokenIs(first + 2, "(") || !TokenIs(last, ")"))
    return SetError("Cannot Interpret " + Input.copy);
  Cell** tail = &operands;
  int k = first + 3;
  for (; k <= last - 1 && ErrorText.empty(); k += 2) {
    unsigned char after = InputChar(TokenStart(k + 1));
    if (after != ',' && after != ')')
      return SetError("Cannot understand variables in " + Input.copy);
    *tail = NewNameCell(InputToken(k), nullptr);
    tail = &(*tail)->next;
  }
  if (ErrorText.empty() && !TokenIs(k - 1, ")"))
    SetError("Cannot interpret " + Input.copy);
}

// PROCEDURE name ... and FUNCTION name ...: the target and the parameter count.
void CompileHeadingTarget(EditLine* line, int kw) {
  std::string name = InputToken(2);
  GlobalMeaning meaning = ClassifyGlobalName(name);
  if (!ErrorText.empty())
    return;
  if (meaning.record)
    return SetError(name + " is already a variable or function name");
  if (meaning.op)
    return SetError(name + " is a built-in operator");
  line->targets = NewNameCell(name, nullptr);
  int n = 0;
  if (Input.count > 4 && TokenIs(3, "(") && TokenIs(Input.count, ")")) {
    SplitList split;
    SplitArguments(3, Input.count, split);
    n = split.at[0];
  }
  line->state = kw == OP_PROCEDURE ? StateProcedure : StateFunction;
  line->extra = static_cast<int16_t>(n);
}

// A statement line: keyword operands
void CompileStatementLine(EditLine* line, WindowId window, int kw) {
  if (window == WindowId::Calculator)
    return SetError("Cannot use " + InputToken(1) + " in calculator mode");
  if ((kw == OP_PROCEDURE || kw == OP_FUNCTION) && Input.count >= 2) {
    CompileHeadingTarget(line, kw);
  } else {
    line->state = StateStatement;
    line->targets = NewNameCell(AnswerVariable, nullptr);
  }
  if (ErrorText.empty())
    CompileStatement(1, Input.count, kw, line->code);
}

// The parameters of name(p1, ..., pn) = ...; false after an error.
bool CompileParameters(int n) {
  if (n > MaxParameters) {
    SetError("Too many local variables: " + Input.copy);
    return false;
  }
  ParameterCount = n;
  for (int k = 1; k <= n; k++) {
    if (!IsNameToken(2 * k + 1)) {
      SetError("Function argument " + InputToken(2 * k + 1) + " is not a variable name");
      return false;
    }
    ParameterNames[k] = InputToken(2 * k + 1);
  }
  return true;
}

// name "(" [parameter { "," parameter }] ")" "=" expression
void CompileDefinition(EditLine* line, int eq) {
  line->state = StateDefinition;
  SplitList split;
  SplitArguments(2, eq - 1, split);
  int n = split.at[0];
  bool none = n <= 1 && split.at[2] == split.at[1] + 1;
  for (int i = 1; i <= n && !none; i++)
    if (split.at[i + 1] - split.at[i] != 2)
      return SetError("incorrect parameters for " + Input.copy);
  int parameters = none ? 0 : n;
  line->extra = static_cast<int16_t>(parameters);
  if (!IsNameToken(1))
    return SetError(InputToken(1) + " cannot be a function name");
  GlobalMeaning meaning = ClassifyGlobalName(InputToken(1));
  if (!ErrorText.empty())
    return;
  if (meaning.op)
    return SetError("The reserved word " + InputToken(1) + " cannot be a function name");
  line->targets = NewNameCell(InputToken(1), nullptr);
  if (CompileParameters(parameters))
    CompileExpression(eq + 1, Input.count, ListLevel, line->code);
}

// target "=" expression | expression; the target is a name or an indexed name
void CompileAssignment(EditLine* line, int eq) {
  ParameterCount = 0;
  line->state = StatePlain;
  if (eq == 0) {
    line->targets = NewNameCell(AnswerVariable, nullptr);
    return CompileExpression(1, Input.count, ListLevel, line->code);
  }
  if (!IsNameToken(1))
    return SetError(InputToken(1) + " cannot be a variable name");
  GlobalMeaning meaning = ClassifyGlobalName(InputToken(1));
  if (!ErrorText.empty())
    return;
  if (meaning.op)
    return SetError("The reserved word " + InputToken(1) + " cannot be a variable name");
  CompilePrimary(1, eq - 1, line->targets);
  CompileExpression(eq + 1, Input.count, ListLevel, line->code);
}

// Decides what kind of line the tokens make and compiles it.
void CompileTokens(EditLine* line, WindowId window) {
  if (Input.count == 0) {
    line->state = StateEmpty;
    return;
  }
  int eq = FindAssignment();
  if (!ErrorText.empty())
    return;
  if (int kw = StatementKeyword())
    return CompileStatementLine(line, window, kw);
  if (eq > 3 && TokenIs(2, "(") && TokenIs(eq - 1, ")"))
    return CompileDefinition(line, eq);
  if (eq == 0 || eq == 2 || (eq > 4 && TokenIs(2, "[") && TokenIs(eq - 1, "]")))
    return CompileAssignment(line, eq);
  SetError("Cannot interpret " + Input.copy + " . Should '=' be '=='?");
}

// After an error the line keeps only its message; the pending error ends here.
void FinishCompiledLine(EditLine* line, WindowId window, CompileErrors errors) {
  if (!ErrorText.empty()) {
    FreeCells(line->code);
    FreeCells(line->targets);
    SetLineError(line, ErrorText);
    line->state = StateError;
    if (window == WindowId::Subroutine && errors == CompileErrors::Boxed)
      ShowMessage(ErrorText);
  }
  ErrorText.clear();
}

}  // namespace

void CompileEntry(EditLine* line, WindowId window, CompileErrors errors) {
  ResetNameScopes();
  EditLine* first = FirstPiece(line);
  AssembleInput(first, false);
  ClearCompiled(first);
  first->extra = 0;
  Tokenize();
  if (ErrorText.empty())
    CompileTokens(first, window);
  FinishCompiledLine(first, window, errors);
}

int FindAssignment() {
  if (TokenIs(1, "FOR"))
    return 0;
  int depth = 0;
  bool wentBelow = false, inString = false;
  for (int k = 1; k <= Input.count; k++) {
    // Brackets inside a string are text, as the tokenizer counts them.
    unsigned char c = InputChar(TokenStart(k));
    if (TokenView(k).size() == 1 && (c == OpenQuoteMark || c == CloseQuoteMark)) {
      inString = !inString;
      continue;
    }
    if (inString)
      continue;
    if (depth == 0 && TokenView(k) == "=") {
      if (wentBelow)
        SetError("Unbalanced parentheses before =: " + Input.copy);
      return k;
    }
    if (IsOpeningBracket(k))
      depth++;
    else if (IsClosingBracket(k))
      wentBelow = --depth < 0 || wentBelow;
  }
  return 0;
}

int StatementKeyword() {
  for (int row = OP_END; row <= OP_FUNCTION; row++)
    if (TokenIs(1, OperatorName(row)))
      return row;
  return 0;
}

void CompileStatement(int first, int last, int keyword, Cell*& out) {
  out = NewOpCell(keyword, nullptr, nullptr);
  Cell*& operands = out->operands;
  switch (keyword) {
  case OP_RETURN:
    // A RETURN alone leaves a procedure (a function then gives UNDEFINED).
    if (first == last)
      return;
    return CompileExpression(first + 1, last, ConditionLevel, operands);
  case OP_IF:
  case OP_WHILE:
  case OP_UNTIL:
    return CompileExpression(first + 1, last, ConditionLevel, operands);
  case OP_ELSE:
    return CompileElse(first, last, operands);
  case OP_FOR:
    return CompileFor(first, last, operands);
  case OP_WRITE:
    return CompileWrite(first, last, operands);
  case OP_PROCEDURE:
  case OP_FUNCTION:
    return CompileHeading(first, last, operands);
  default:
    if (IsInputKeyword(keyword))
      return CompileInput(first, last, keyword, operands);
    return;  // END, REPEAT, EXIT, GRAPHICS, TEXT, PAUSE: the rest of the line is ignored
  }
}
