// BenchWindow: the subroutine window of a benchmark (its routines as
// compiled lines of the window, made once before the timing and freed after)
// and the run of one entry a turn.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "compile/StatementCompiler.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"

// Makes `routines` the subroutine window's lines, compiled as the window
// compiles them. The caller frees them with FreeSubroutineWindow.
template <size_t N> std::vector<EditLine*> MakeSubroutineWindow(const char* const (&routines)[N]) {
  std::vector<EditLine*> lines;
  EditLine* prev = nullptr;
  for (const char* text : routines) {
    prev = NewLine(prev, nullptr, 1);
    prev->text = text;
    lines.push_back(prev);
  }
  for (EditLine* line : lines)
    CompileEntry(line, WindowId::Subroutine, CompileErrors::OnLine);
  SubroutineSlot.firstLine = lines.front();
  return lines;
}

inline void FreeSubroutineWindow(std::vector<EditLine*>& lines) {
  for (EditLine* line : lines)
    FreeLine(line);
  lines.clear();
  SubroutineSlot.firstLine = nullptr;
}

// Runs `entryText` as an entry of the calculator window once a turn, as a
// batch run does; an error ends the turns and is reported as the
// benchmark's. The caller clears what the entry leaves (variables, pictures).
inline void RunEntryTurns(benchmark::State& state, const char* entryText) {
  BatchMode = true;
  ErrorText.clear();
  EditLine* entry = NewLine(nullptr, nullptr, 1);
  entry->text = entryText;
  CompileLine(entry);
  std::string label;
  Cell* result = nullptr;
  for (auto _ : state) {
    ExecuteEntry(entry, label, result);
    FreeCells(result);
    if (!ErrorText.empty())
      break;
  }
  if (!ErrorText.empty())
    state.SkipWithError(ErrorText.c_str());
  ErrorText.clear();
  FreeLine(entry);
}
