// BatchSession: runs rows of entries as the -e / --batch runs do, in
// process, and compares what they print on standard output and standard
// error. Every test starts and ends with an empty store and default
// settings and must give back every heap block it took.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/Batch.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "interp/Evaluator.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "value/Settings.h"

struct BatchCase {
  const char* entry;  // UTF-8, as given after -e
  const char* out;    // standard output, every line ended
  const char* err;    // standard error
};

class BatchSession : public ::testing::Test {
protected:
  long blocks = 0;
  void SetUp() override {
    BatchMode = true;
    ClearVariables();
    ResetSettings();
    ErrorText.clear();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    ClearVariables();
    ResetSettings();
    ErrorText.clear();
    ResultNotice.clear();
    AxesOn = true;
    BatchMode = false;
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
  }
  // Runs the rows in order: each sees what the rows before it stored.
  template <size_t N> void RunSession(const BatchCase (&rows)[N]) {
    for (const BatchCase& c : rows) {
      SCOPED_TRACE(c.entry);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      bool ok = RunBatchEntry(c.entry);
      std::string out = testing::internal::GetCapturedStdout();
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(err, c.err);
      EXPECT_EQ(ok, *c.err == 0);
    }
  }
  // The one line an entry prints (output or error), without its line end.
  static std::string Run(const char* entry) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    RunBatchEntry(entry);
    std::string text =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }
};
