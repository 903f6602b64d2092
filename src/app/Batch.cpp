#include "app/Batch.h"

#include <cstdio>

#include "app/MainLoop.h"
#include "app/ProgramState.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/StatementCompiler.h"
#include "modules/GraphDisplay.h"
#include "platform/CodePage.h"
#include "screen/LineRecord.h"

// Writes a CP437 text as UTF-8 lines; a line feed + carriage return inside
// it ends a line there.
static void PrintLines(std::FILE* out, const std::string& cp437) {
  std::string text = cp437;
  for (size_t p; (p = text.find("\n\r")) != std::string::npos;)
    text.replace(p, 2, "\n");
  for (size_t p; (p = text.find("\r\n")) != std::string::npos;)
    text.replace(p, 2, "\n");
  std::string line = Cp437ToUtf8(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), out);  // whole, NUL characters too
  std::fflush(out);
}

bool RunBatchEntry(const std::string& utf8) {
  ResetPass();
  std::string text = Utf8ToCp437(utf8);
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
  ResultLabel.clear();
  ResultValue = nullptr;
  if (entry->errorText)
    SetError(*entry->errorText);
  else
    RunEntry(entry);
  if (GraphShowing)
    FinishGraphDisplay();
  if (!ErrorText.empty()) {
    PrintLines(stderr, ErrorText);
    ok = false;
  } else {
    if (!ResultLabel.empty())
      PrintLines(stdout, ResultLabel);
    else if (ResultValue)
      PrintLines(stdout, ValueLine(ResultValue, false, 255));
    else
      PrintLines(stdout, "");
    if (!NoticeText.empty())
      PrintLines(stdout, NoticeText);
  }
  FreeCells(ResultValue);
  FreeDetachedLine(entry);
  return ok;
}

int RunBatchEntries(const std::vector<std::string>& entries) {
  bool ok = true;
  for (const std::string& e : entries)
    ok = RunBatchEntry(e) && ok;
  return ok ? 0 : 1;
}

int RunBatchStream(std::istream& in) {
  bool ok = true;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    ok = RunBatchEntry(line) && ok;
  }
  return ok ? 0 : 1;
}
