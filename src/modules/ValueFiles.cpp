// ValueFiles: SAVE, FSAVE, PRINT and LOAD.
#include "modules/ValueFiles.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ProgramState.h"
#include "display/FormulaWriter.h"
#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "value/OperatorTable.h"
#include "modules/Files.h"
#include "modules/PrintEcho.h"
#include "interp/InputLine.h"
#include "msg/MessageBox.h"
#include "screen/VariablePanel.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Printer.h"
#include "lang/LineRecord.h"
#include "screen/StatusLine.h"
#include "value/ValueRecord.h"

namespace {

// '' names the file after the variable, or VALUE when the value has no
// name; FSAVE's text cannot be loaded, so it never takes SAVE's name.
constexpr char DefaultValueName[] = "VALUE";
constexpr char ValueFileExtension[] = ".QK";
constexpr char PrintedFileExtension[] = ".TXT";

bool IsConstantOf(const Cell* c, ValueKind kind) {
  return c && c->kind == CellKind::Constant && c->value.kind == kind;
}

Cell* EvaluateOperand(Cell* code) {
  bool copy = false;
  Cell* value = nullptr;
  Evaluate(copy, false, true, code, value);
  return value;
}

std::string UsageText(int op) {
  switch (op) {
  case OP_SAVE:
    return "SAVE('file', value)";
  case OP_FSAVE:
    return "FSAVE('file', value)";
  default:
    return "LOAD('file', variable)";
  }
}

// The file name operand: a string, '' for the default (the variable's
// name and .QK, or VALUE.QK). Anything else sets an error showing the form.
bool FileNameOperand(int op, Cell* nameCode, const Cell* valueCode, std::string& name) {
  Cell* value = EvaluateOperand(nameCode);
  bool isString = IsConstantOf(value, ValueKind::String) && !value->next;
  std::string text = isString ? StringText(value->value) : "";
  FreeCells(value);
  if (!ErrorText.empty())
    return false;
  if (!isString) {
    SetError("The file name must be a string in apostrophes: " + UsageText(op));
    return false;
  }
  size_t from = text.find_first_not_of(' ');
  text = from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1);
  if (text.empty()) {
    bool named = valueCode && valueCode->kind == CellKind::Name && !valueCode->args;
    text = (named ? std::string(valueCode->name) : std::string(DefaultValueName)) +
           (op == OP_FSAVE ? PrintedFileExtension : ValueFileExtension);
  }
  name = Cp437ToUtf8(text);
  return true;
}

// What the writer makes of the value, through a memory stream; exact
// writes every digit a number needs and marks unfinished lines.
std::string WriteValueText(const Cell* value, bool exact) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (!stream) {
    SetError("Error in writing file");
    return "";
  }
  bool digits = ExactDigits;
  ExactDigits = exact;
  std::string firstLine, text;
  bool overflowed = false;
  // A marked line keeps its mark within the 240 characters of a file line.
  int width = exact ? MaxFileLineWidth - 1 : MaxFileLineWidth;
  WriteCells(value, firstLine, text, overflowed, true, true, width, true, FileModuleMode, stream,
             !exact);
  ExactDigits = digits;
  if (!text.empty())
    std::fprintf(stream, "%s\n", text.c_str());
  std::fclose(stream);
  std::string out(buffer ? buffer : "", size);
  std::free(buffer);
  return ErrorText.empty() ? out : "";
}

bool PrintWithRetry(const std::string& bytes) {
  if (!PrinterMayBeUsed())
    return false;
  for (PrinterResult sent; (sent = SendToPrinter(bytes)) != PrinterResult::Sent;) {
    if (sent == PrinterResult::Cancelled) {
      SetError("Computing interrupted--press any key to continue");
      Interrupted = true;
      return false;
    }
    if (BatchMode) {  // nobody to answer: the question's "Y" would ask for ever
      SetError("Printer not working");
      return false;
    }
    uint8_t key = 0;
    AskChoice("Printer not working.  Try again (Y/n)", key);
    if (key == 'N' || key == Keys::Escape)
      return false;
  }
  return true;
}

}  // namespace

std::string ValueFileText(const Cell* value, bool exact) { return WriteValueText(value, exact); }

std::string JoinMarkedLines(std::string_view text) {
  std::string joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    bool goesOn = !line.empty() && line.back() == ContinuationMark;
    if (goesOn)
      line.remove_suffix(1);
    joined += line;
    if (!goesOn && start < text.size())
      joined += ' ';  // separate lines stay separate words
  }
  while (!joined.empty() && joined.back() == ' ')
    joined.pop_back();
  return joined;
}

void SaveOrPrintCommand(Cell* node, bool toPrinter) {
  Cell* nameCode = toPrinter ? nullptr : node->operands;
  Cell* valueCode = toPrinter ? node->operands : (nameCode ? nameCode->next : nullptr);
  if (!valueCode) {
    SetError(toPrinter ? "PRINT(value) expects a value"
                       : UsageText(node->op) + " expects two arguments");
    return;
  }
  std::string name;
  if (!toPrinter && !FileNameOperand(node->op, nameCode, valueCode, name))
    return;
  Cell* value = EvaluateOperand(valueCode);
  bool exact = node->op == OP_SAVE;
  std::string text = ErrorText.empty() ? WriteValueText(value, exact) : "";
  FreeCells(value);
  if (!ErrorText.empty())
    return;
  if (exact && JoinMarkedLines(text).size() > static_cast<size_t>(MaxLogicalLength)) {
    // LOAD reads a value through one entry line; a longer one could not come back.
    SetError("Value is too long to save (more than 2048 characters)");
    return;
  }
  if (exact) {
    // Nor more than one line holds: 300 tokens, 128 elements of a list or matrix.
    std::string error = InputLineCompileError(JoinMarkedLines(text));
    if (error.rfind("Too complex", 0) == 0) {
      SetError("Value is too large to save (LOAD reads 128 elements and 300 tokens at most)");
      return;
    }
    if (!error.empty()) {
      SetError("Value cannot be saved so that LOAD reads it: " + error);
      return;
    }
  }
  if (toPrinter) {
    if (PrintWithRetry(Cp437ToUtf8(text)))
      ResultNotice = "Value printed";
    else if (ErrorText.empty())
      ResultNotice = "Value not printed";
    return;
  }
  if (!ReplaceFile(name, Cp437ToUtf8(text))) {
    SetError("Error in writing file");
    return;
  }
  ResultNotice = "Value saved in " + Utf8ToCp437(name);
}

void LoadCommand(Cell* node) {
  Cell* nameCode = node->operands;
  Cell* target = nameCode ? nameCode->next : nullptr;
  if (!target) {
    SetError(UsageText(OP_LOAD) + " expects two arguments");
    return;
  }
  if (target->kind != CellKind::Name || target->args) {
    SetError("LOAD stores into a variable: " + UsageText(OP_LOAD));
    return;
  }
  std::string name, utf8;
  if (!FileNameOperand(OP_LOAD, nameCode, target, name))
    return;
  if (!ReadWholeFile(name, utf8)) {
    SetError("Error in reading file");
    return;
  }
  std::string line = JoinMarkedLines(Utf8ToCp437(utf8));
  if (line.empty() || line.size() > static_cast<size_t>(MaxLogicalLength)) {
    SetError("Error in reading file");
    return;
  }
  std::string error;
  Cell* value = nullptr;
  EvaluateInputLine(line, error, value);
  if (!error.empty() || !value) {
    FreeCells(value);
    SetError(error.empty() ? "Error in reading file" : error);
    return;
  }
  VariableRecord* record = DefineName(target, VariableRecordKind);
  if (!record) {
    FreeCells(value);
    return;
  }
  AssignValue(record, value);
  ShowVariables(PanelPosition{record, 0});
  ResultNotice = std::string(target->name) + " loaded from " + Utf8ToCp437(name);
}
