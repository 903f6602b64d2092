#include "app/Batch.h"

#include <cstdio>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/ProgramState.h"
#include "platform/StandardOutput.h"
#include "screen/LineStore.h"

// Writes a CP437 text as UTF-8 lines; a line feed + carriage return inside
// it ends a line there.
static void PrintLines(std::FILE* out, const std::string& cp437) {
  std::string text = cp437;
  for (size_t p; (p = text.find("\n\r")) != std::string::npos;)
    text.replace(p, 2, "\n");
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;)
    text.replace(p, 2, "\n");
  WriteStdoutLine(text, out);
}

// The first name a value calls that no routine, function or variable
// defines (a misspelt NORM(r) stays in the result as written), or "".
static std::string UndefinedCall(const Cell* c) {
  for (; c; c = c->next) {
    if (c->kind == CellKind::Name && c->args && !FindVariable(c->name) && !FindProcedure(c->name))
      return c->name;
    for (const Cell* inner :
         {c->args, c->operands, c->elements, c->items, c->rowsChain, c->element})
      if (std::string name = UndefinedCall(inner); !name.empty())
        return name;
  }
  return {};
}

// What --strict refuses in a run that succeeded, or "".
static std::string StrictFault(const Cell* value) {
  if (!FunctionWithoutValue.empty())
    return "FUNCTION " + FunctionWithoutValue + " ended without RETURN: its value is UNDEFINED";
  std::string name = UndefinedCall(value);
  if (!name.empty())
    return name + " is called, but no routine, function or variable defines it";
  return {};
}

bool RunBatchEntry(const std::string& utf8, BatchRule rule) {
  ResetPass();
  std::string text;
  RefusedCharacter refused;
  if (!ReadTypedText(utf8, text, refused)) {
    // Written in UTF-8 directly: the character has no code page 437 form.
    std::string shown;
    if (refused.u >= 32 && refused.u != 127)
      AppendUtf8(shown, refused.u), shown += ' ';
    std::string line = "Cannot use the character " + shown + "(" + CharacterCode(refused.u) +
                       ") at position " + std::to_string(refused.position) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return false;
  }
  // The editor never lets a line grow past this, so neither does a batch
  // entry: cutting it would run a different formula.
  if (text.size() > MaxLogicalLength) {
    PrintLines(stderr, "Entry is longer than " + std::to_string(MaxLogicalLength) + " characters");
    return false;
  }
  EditLine* entry = NewDetachedLine(text);
  CompileLine(LastPiece(entry));
  bool ok = true;
  if (!entry->code && !entry->errorText) {
    FreeDetachedLine(entry);
    return true;
  }
  PassResult result;
  RunPassEntry(entry, result);
  if (!ErrorText.empty()) {
    PrintLines(stderr, ErrorText);
    ok = false;
  } else {
    if (!result.label.empty())
      PrintLines(stdout, result.label);
    else if (result.value)
      PrintLines(stdout, ValueLine(result.value, false, WholeValueWidth));
    else
      PrintLines(stdout, "");
    if (!NoticeText.empty())
      PrintLines(stdout, NoticeText);
    if (rule == BatchRule::Strict)
      if (std::string fault = StrictFault(result.value); !fault.empty()) {
        std::fflush(stdout);
        PrintLines(stderr, fault);
        ok = false;
      }
  }
  FreeCells(result.value);
  FreeDetachedLine(entry);
  return ok;
}

int RunBatchEntries(const std::vector<std::string>& entries, BatchRule rule) {
  bool ok = true;
  for (const std::string& e : entries)
    ok = RunBatchEntry(e, rule) && ok;
  return ok ? 0 : 1;
}

int RunBatchStream(std::istream& in, BatchRule rule) {
  bool ok = true;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    ok = RunBatchEntry(line, rule) && ok;
  }
  return ok ? 0 : 1;
}
