// BenchWindow: the subroutine window of a benchmark: its routines as
// compiled lines of the window, made once before the timing and freed after.
#pragma once

#include <iterator>
#include <vector>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "screen/LineStore.h"

// Makes `routines` the subroutine window's lines, compiled as the window
// compiles them. The caller frees them with FreeSubroutineWindow.
template <size_t N>
std::vector<EditLine*> MakeSubroutineWindow(const char* const (&routines)[N]) {
  std::vector<EditLine*> lines;
  EditLine* prev = nullptr;
  for (const char* text : routines) {
    prev = NewLine(prev, nullptr, 1);
    prev->text = text;
    lines.push_back(prev);
  }
  InsertingBuffer = true;
  for (EditLine* line : lines)
    CompileEntry(line, WindowId::Subroutine);
  InsertingBuffer = false;
  SubroutineSlot.firstLine = lines.front();
  return lines;
}

inline void FreeSubroutineWindow(std::vector<EditLine*>& lines) {
  for (EditLine* line : lines)
    FreeLine(line);
  lines.clear();
  SubroutineSlot.firstLine = nullptr;
}
