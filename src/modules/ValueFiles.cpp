// ValueFiles: SAVE, FSAVE, PRINT and LOAD.
#include "modules/ValueFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/FormulaWriter.h"
#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "interp/InputLine.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "modules/Files.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/PrintEcho.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "platform/Printer.h"
#include "platform/RunSignals.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

// '' names the file after the variable, or VALUE when the value has no
// name; FSAVE's text cannot be loaded, so it never takes SAVE's name.
constexpr char DefaultValueName[] = "VALUE";
constexpr char ValueFileExtension[] = ".QK";
constexpr char PrintedFileExtension[] = ".TXT";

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
  Cell* value = EvaluateCopy(nameCode);
  bool isString = CellIsConstantOf(value, ValueKind::String) && !value->next;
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
  std::string firstLine, text;
  bool overflowed = false;
  // A marked line keeps its mark within the 240 characters of a file line.
  int width = exact ? MaxFileLineWidth - 1 : MaxFileLineWidth;
  WriteCells(value, firstLine, text, overflowed, true, true, width, true, FileModuleMode, stream,
             !exact, exact ? RealDigits::Exact : RealDigits::Display);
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

// ---- reading a value file

// A value file is read by its own reader, not through the entry line, so
// that a value of any size comes back: a list "(a,b,...)" and a matrix
// "{a,b;c,d}" are taken apart here, and each element that is neither is
// read as one entry would read it (the compiler's rules and messages); a
// big number longer than an entry line is read here too.

constexpr size_t NotFound = std::string_view::npos;

std::string_view TrimBlanks(std::string_view s) {
  size_t from = s.find_first_not_of(' ');
  if (from == NotFound)
    return {};
  return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// The place of the bracket that closes the one at `open`, passing over
// nested brackets and strings in apostrophes (an apostrophe inside doubled);
// NotFound when it is not closed.
size_t ClosingBracket(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'') {
      i = text.find('\'', i + 1);  // a doubled apostrophe is two strings' ends in a row
      if (i == NotFound)
        return NotFound;
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0)
        return i;
    }
  }
  return NotFound;
}

// The parts of `text` between the separators `separator` that stand
// outside every bracket and string; empty when the brackets do not match.
std::vector<std::string_view> SplitOutside(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\'' || c == '(' || c == '{' || c == '[') {
      if (c == '\'')
        i = text.find('\'', i + 1);
      else
        i = ClosingBracket(text, i);
      if (i == NotFound)
        return {};
      // The doubled apostrophe of a string goes on as the same string.
      while (c == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
        i = text.find('\'', i + 2);
        if (i == NotFound)
          return {};
      }
    } else if (c == ')' || c == '}' || c == ']') {
      return {};
    } else if (c == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The text between a bracket at the start and its closer at the very end;
// false when `text` is not one bracketed whole.
bool Bracketed(std::string_view text, char open, std::string_view& inside) {
  if (text.size() < 2 || text.front() != open || ClosingBracket(text, 0) != text.size() - 1)
    return false;
  inside = text.substr(1, text.size() - 2);
  return true;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "&digits", "-&digits", "&a/&b" or "-&a/&b", as SAVE writes a big number;
// false (nothing set) for any other text.
bool ReadBigNumberText(std::string_view text, Cell*& value) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view rest = negative ? text.substr(1) : text;
  size_t slash = rest.find('/');
  std::string_view top = rest.substr(0, slash), bottom;
  if (slash != NotFound)
    bottom = rest.substr(slash + 1);
  auto digitsOf = [](std::string_view part, std::string_view& digits) {
    if (part.size() < 2 || part[0] != '&' || !AllDigits(part.substr(1)))
      return false;
    digits = part.substr(1);
    return true;
  };
  std::string_view a, b;
  if (!digitsOf(top, a) || (slash != NotFound && !digitsOf(bottom, b)))
    return false;
  Value x, y, zero;
  if (!ParseBigLiteral(a, x) || (!b.empty() && !ParseBigLiteral(b, y)) ||
      (negative && !ParseBigLiteral("0", zero)))
    return ReleaseValue(x), ReleaseValue(y), true;  // the error is pending
  if (!b.empty()) {
    Value q = BigDivideValues(x, y);
    ReleaseValue(x);
    x = q;
  }
  if (negative) {
    Value n = BigSubtractValues(zero, x);
    ReleaseValue(x);
    x = n;
  }
  if (ErrorText.empty())
    value = NewValueCell(x);
  ReleaseValue(x);
  ReleaseValue(y);
  ReleaseValue(zero);
  return true;
}

// An element missing between separators: the message is the one the
// compiler gives the whole text, where it can.
constexpr char MissingElement[] = "Error in reading file: an element is missing";

// One element as an entry reads it; null with `error` set when it fails.
Cell* ReadElementText(std::string_view text, std::string& error) {
  Cell* value = nullptr;
  if (text.empty()) {
    error = MissingElement;
    return nullptr;
  }
  if (ReadBigNumberText(text, value)) {
    if (!value)
      error = ErrorText.empty() ? "Error in reading file" : ErrorText, ErrorText.clear();
    return value;
  }
  if (text.size() > static_cast<size_t>(MaxLogicalLength)) {
    error = "Error in reading file";
    return nullptr;
  }
  EvaluateInputLine(text, error, value);
  if (error.empty() && !value)
    error = "Error in reading file";
  if (!error.empty())
    FreeCells(value);
  return value;
}

Cell* ReadValue(std::string_view text, std::string& error);

// The elements' texts as a list of their values.
Cell* ReadListText(const std::vector<std::string_view>& items, std::string& error) {
  if (items.size() > static_cast<size_t>(INT16_MAX))  // a list's count is 16 bits
    return error = "Error in reading file", nullptr;
  Cell* elements = nullptr;
  Cell** tail = &elements;
  for (std::string_view item : items) {
    Cell* value = ReadValue(TrimBlanks(item), error);
    if (!error.empty()) {
      FreeCells(elements);
      return nullptr;
    }
    FreeCells(value->next);  // one value an element
    tail = AppendChain(tail, value);
  }
  return NewListCell(elements, static_cast<int>(items.size()));
}

Cell* ReadMatrixText(const std::vector<std::string_view>& rowTexts, std::string& error) {
  std::vector<std::vector<std::string_view>> rows;
  for (std::string_view row : rowTexts) {
    rows.push_back(SplitOutside(row, ','));
    if (rows.back().size() != rows.front().size())
      return error = "Rows of a matrix must have the same number of elements", nullptr;
  }
  size_t columns = rows.front().size();
  if (rows.size() > static_cast<size_t>(MaxMatrixDimension) ||
      columns > static_cast<size_t>(MaxMatrixDimension))
    return error = "Error in reading file", nullptr;
  if (NotEnoughMemory(static_cast<long>(rows.size() * columns * (sizeof(Cell) + sizeof(Cell*)))))
    return error = "Not enough memory to complete this operation", nullptr;
  if (rows.size() == 1)
    return ReadListText(rows.front(), error);  // one row is a list, as the language reads {a,b}
  Cell* m = NewMatrixCell(static_cast<int>(rows.size()), static_cast<int>(columns));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < columns; ++j) {
      Cell* value = ReadElementText(TrimBlanks(rows[i][j]), error);
      if (error.empty() && (CellIsList(value) || CellIsMatrix(value)))
        error = "A matrix element cannot be a list or a matrix";
      if (!error.empty()) {
        FreeCells(value);
        FreeCells(m);
        return nullptr;
      }
      FreeCells(value->next);
      MatrixElement(m, static_cast<int>(i + 1), static_cast<int>(j + 1)) = value;
    }
  return m;
}

// A list of two or more elements and a matrix are read here; anything else
// (a one-element bracket is a bracketed formula, as an entry reads it) is
// one element.
Cell* ReadValue(std::string_view text, std::string& error) {
  std::string_view inside;
  if (Bracketed(text, '(', inside)) {
    std::vector<std::string_view> items = SplitOutside(inside, ',');
    if (items.size() >= 2)
      return ReadListText(items, error);
  } else if (Bracketed(text, '{', inside) && !TrimBlanks(inside).empty()) {
    std::vector<std::string_view> rows = SplitOutside(inside, ';');
    if (!rows.empty())
      return ReadMatrixText(rows, error);
  }
  return ReadElementText(text, error);
}

// What LOAD would say of the text, found without running anything: the
// compiler's message for an element, or a text of its own; empty when all
// of it reads.
std::string ReadErrorOf(std::string_view text) {
  std::string_view inside;
  std::vector<std::string_view> parts;
  if (Bracketed(text, '(', inside) && (parts = SplitOutside(inside, ',')).size() >= 2) {
    for (std::string_view item : parts)
      if (std::string error = ReadErrorOf(TrimBlanks(item)); !error.empty())
        return error;
    return "";
  }
  if (Bracketed(text, '{', inside) && !TrimBlanks(inside).empty() &&
      !(parts = SplitOutside(inside, ';')).empty()) {
    for (std::string_view row : parts)
      for (std::string_view element : SplitOutside(row, ','))
        if (std::string error = ReadErrorOf(TrimBlanks(element)); !error.empty())
          return error;
    return "";
  }
  Cell* big = nullptr;
  std::string pending = ErrorText;
  bool isBig = ReadBigNumberText(text, big);
  bool bigRead = big != nullptr;
  FreeCells(big);
  ErrorText = pending;
  if (isBig)
    return bigRead ? "" : "a big number that cannot be read back";
  if (text.size() > static_cast<size_t>(MaxLogicalLength))
    return "an element longer than " + std::to_string(MaxLogicalLength) + " characters";
  return InputLineCompileError(text);
}

// Where a value file's text holds a character no entry may (the character
// 0): the position from 1, or 0 when there is none.
size_t RefusedCharacterPosition(std::string_view text) {
  size_t at = text.find('\0');
  return at == NotFound ? 0 : at + 1;
}

}  // namespace

std::string ValueTextReadError(std::string_view line) { return ReadErrorOf(TrimBlanks(line)); }

Cell* ReadValueFileText(std::string_view line, std::string& error) {
  error.clear();
  if (size_t at = RefusedCharacterPosition(line)) {
    error = "Cannot use the character (U+0000) at position " + std::to_string(at);
    return nullptr;
  }
  std::string_view text = TrimBlanks(line);
  if (text.empty()) {
    error = "Error in reading file";
    return nullptr;
  }
  Cell* value = ReadValue(text, error);
  if (error == MissingElement && text.size() <= static_cast<size_t>(MaxLogicalLength)) {
    std::string compiled = InputLineCompileError(text);
    error = compiled.empty() ? "Error in reading file" : compiled;
  }
  if (!error.empty())
    FreeCells(value);
  return value;
}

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
  Cell* value = EvaluateCopy(valueCode);
  bool exact = node->op == OP_SAVE;
  std::string text = ErrorText.empty() ? WriteValueText(value, exact) : "";
  FreeCells(value);
  if (!ErrorText.empty())
    return;
  if (exact) {
    // What is saved must come back: each element as LOAD will read it.
    std::string error = ValueTextReadError(JoinMarkedLines(text));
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
  std::string error;
  Cell* value = ReadValueFileText(JoinMarkedLines(Utf8ToCp437(utf8)), error);
  if (!error.empty()) {
    SetError(error);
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
