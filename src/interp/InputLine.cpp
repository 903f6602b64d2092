// InputLine: a typed line of text evaluated as an expression.
#include "interp/InputLine.h"

#include "compile/StatementCompiler.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"

namespace {

// True only for a single target with no arguments that is the bare AnswerVariable; a second
// target, a parameter list or another name makes the entry an assignment or definition.
bool IsPlainExpression(const EditLine* line) {
  const Cell* t = line->targets;
  return line->state == StatePlain && t && t->kind == CellKind::Name && !t->next && !t->args &&
         std::string_view(t->name) == AnswerVariable;
}

// Runs the compiled code and leaves a chain of its own in `result`.
void RunInputCode(Cell* code, Cell*& result) {
  Cell* value = nullptr;
  bool owned = EvaluateShared(code, value);
  if (!ErrorText.empty()) {
    if (owned)
      FreeCells(value);
    return;
  }
  // A value not owned still belongs to its holder, so it is copied: the caller frees `result`, and
  // the line's code is freed soon after.
  result = owned ? value : CopyCell(value);
}

}  // namespace

void EvaluateInputLineInScope(std::string_view text, std::string& error, Cell*& result) {
  bool evaluating = EvaluatingInput;
  EvaluatingInput = true;
  ErrorText.clear();
  error.clear();
  result = nullptr;
  EditLine* line = NewDetachedLine(text);
  CompileEntry(LastPiece(line), WindowId::Calculator);
  // Checked before anything runs, so a refused assignment changes no variable; an empty entry is
  // not reported as one.
  if (!line->errorText && !IsPlainExpression(line) && line->state != StateEmpty)
    SetLineError(line, "Entry line includes assignment to variable or function name");
  if (!line->errorText && line->code)
    RunInputCode(line->code, result);
  if (line->errorText) {
    // Copied out before FreeDetachedLine, since the message belongs to the line.
    error = *line->errorText;
  } else if (!ErrorText.empty()) {
    error = ErrorText;
    ErrorText.clear();
  }
  FreeDetachedLine(line);
  EvaluatingInput = evaluating;
}

void EvaluateInputLine(std::string_view text, std::string& error, Cell*& result) {
  VariableRecord* scope = ScopeBase;
  // A null ScopeBase lifts the scope limit; each switch, here and back, is followed by
  // AllNamesChanged.
  ScopeBase = nullptr;
  AllNamesChanged();
  EvaluateInputLineInScope(text, error, result);
  ScopeBase = scope;
  AllNamesChanged();
}

std::string InputLineCompileError(std::string_view text) {
  // The caller's pending error is set aside, so that `error` reflects this compilation alone, and
  // is put back afterwards.
  std::string pending = ErrorText;
  ErrorText.clear();
  EditLine* line = NewDetachedLine(text);
  CompileEntry(LastPiece(line), WindowId::Calculator);
  std::string error = line->errorText ? *line->errorText : ErrorText;
  FreeDetachedLine(line);
  ErrorText = pending;
  return error;
}
