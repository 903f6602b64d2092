// EntryLines: entries and subroutine windows as line records, compiled as
// the program compiles them, for the tests and for the fuzz targets that
// share the tests' helpers (which have no GoogleTest).
#pragma once

#include <string>
#include <vector>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "screen/LineStore.h"

// A logical line in no window, compiled: the product's own detached line.
inline EditLine* BuildTestEntry(const std::string& text) {
  EditLine* first = NewDetachedLine(text);
  CompileLine(LastPiece(first));
  return first;
}

inline void FreeTestEntry(EditLine* first) { FreeDetachedLine(first); }

// Lines of the subroutine window, one line record each, compiled as the
// window compiles them (errors kept on their lines); the caller makes them
// the window's and frees them.
inline std::vector<EditLine*> CompiledSubroutineLines(const std::vector<std::string>& text) {
  std::vector<EditLine*> lines;
  EditLine* prev = nullptr;
  for (const std::string& t : text) {
    prev = NewLine(prev, nullptr, 1);
    prev->text = t;
    lines.push_back(prev);
  }
  for (EditLine* line : lines)
    CompileEntry(line, WindowId::Subroutine, CompileErrors::OnLine);
  return lines;
}
