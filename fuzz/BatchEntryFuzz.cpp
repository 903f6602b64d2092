// BatchEntryFuzz: a libFuzzer target over the batch entry path. Each input
// is a few lines of UTF-8, run one after another as `qk --batch` runs them,
// in one session that starts empty; the sanitizers report what goes wrong.
// Built by clang only (cmake -DQK_FUZZ=ON with CXX=clang++; see fuzz/README.md).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "EntryWatchdog.h"
#include "app/Batch.h"
#include "app/StartUp.h"
#include "interp/Evaluator.h"
#include "modules/Graphics2D.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/Settings.h"

namespace {

constexpr size_t MaxLinesPerInput = 16;  // a session, not a long script

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MarkStackBase();
  // What the entries print is of no interest; the sanitizers write to the
  // file descriptor itself and libFuzzer keeps its own stream, so both stay.
  stdout = std::fopen("/dev/null", "w");
  stderr = std::fopen("/dev/null", "w");
  BatchMode = true;
  InitConsole();
  StartProgram();
  StartWatchdog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t lines = 0;
  for (size_t start = 0; start < text.size() && lines < MaxLinesPerInput; ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    EntryStarted();
    RunBatchEntry(line);
    EntryEnded();
    ClearKeys();  // an ESC that came after the entry ended
  }
  ClearVariables();
  ResetSettings();
  ErrorText.clear();
  ResultNotice.clear();
  PictureSettings.axes = true;
  return 0;
}
