// EntryRunner: runs entries of the calculator window in-process, as the
// main loop does, and returns what the message line would show, as text.
#pragma once

#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/EntryLines.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

// Compiles and runs one entry (code page 437): the label, else the value as
// ValueLine writes it at `width` (255 by default), else "" ; "error: " and
// the message on failure.
inline std::string RunText(const std::string& entry, int width = 255) {
  ResetPass();
  ReleaseTemporaries();
  EditLine* line = BuildTestEntry(entry);
  std::string label;
  Cell* result = nullptr;
  RunCompiledEntry(line, label, result, false);
  std::string text;
  if (!ErrorText.empty())
    text = "error: " + ErrorText;
  else if (!label.empty())
    text = label;
  else if (result)
    text = ValueLine(result, false, width);
  FreeCells(result);
  FreeTestEntry(line);
  ErrorText.clear();
  return text;
}

// Runs a row of entries; the text of the last one.
inline std::string RunAll(std::initializer_list<const char*> entries) {
  std::string text;
  for (const char* e : entries)
    text = RunText(e);
  return text;
}

// Every test starts and ends with an empty store and default settings, and
// leaves the heap accountant where it found it.
class InterpTest : public ::testing::Test {
protected:
  long blocks = 0;
  void SetUp() override {
    ClearVariables();
    ResetSettings();
    ClearKeys();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    ClearVariables();
    ReleaseTemporaries();
    ResetSettings();
    ErrorText.clear();
    ResultNotice.clear();
    EXPECT_EQ(HeapBlocks(), blocks);
  }
};
