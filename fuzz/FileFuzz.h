// FileFuzz: what the libFuzzer targets over the files the program reads
// share: one session started as a batch run starts, a folder of the
// process's own for the input written as a file, entries run as `qk -e`
// runs them, and the check that no entry showed an internal ("BUG--") message.
// Each target includes this once (it defines the fuzzer's initialisation).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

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

namespace filefuzz {

inline std::string Folder;        // the process's own folder, ending in "/"
inline FILE* Messages = nullptr;  // what the entries wrote on standard error

// The session: standard output thrown away, standard error kept in a file
// that each input's check reads, the working directory a folder of its own.
inline void StartSession() {
  MarkStackBase();
  char pattern[] = "/tmp/qk-filefuzz-XXXXXX";
  if (!mkdtemp(pattern))
    std::abort();
  Folder = std::string(pattern) + "/";
  if (chdir(pattern) != 0)
    std::abort();
  std::atexit([] {  // the folder goes with the session
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  });
  stdout = std::fopen("/dev/null", "w");
  Messages = std::tmpfile();
  stderr = Messages;
  BatchMode = true;
  InitConsole();
  StartProgram();
  StartWatchdog();
}

// `bytes` written to the file `name` of the folder; its full name.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = Folder + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    std::abort();
  if (size)
    std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// One entry, as `qk -e` runs it.
inline void RunEntry(const std::string& entry) {
  EntryStarted();
  RunBatchEntry(entry);
  EntryEnded();
  ClearKeys();  // an ESC that came after the entry ended
}

// The end of an input: an internal message fails the run (libFuzzer keeps
// the input), and the session is made empty again.
inline void EndInput() {
  std::fflush(Messages);
  long size = std::ftell(Messages);
  if (size > 0) {
    std::string text(static_cast<size_t>(size), '\0');
    std::rewind(Messages);
    size_t got = std::fread(text.data(), 1, text.size(), Messages);
    text.resize(got);
    // The internal messages begin "BUG--" or "BUG -- "; a message that only
    // quotes the input ("Name ?BUG must begin with a letter") is not one.
    bool internal = false;
    for (size_t at = 0; at < text.size() && !internal; at = text.find('\n', at) + 1) {
      std::string_view line(text.data() + at, text.size() - at);
      internal = line.rfind("BUG--", 0) == 0 || line.rfind("BUG -- ", 0) == 0;
      if (text.find('\n', at) == std::string::npos)
        break;
    }
    if (internal) {
      std::string report = "internal message: " + text + "\n";
      if (write(2, report.data(), report.size()) < 0) {
      }
      std::abort();
    }
  }
  std::rewind(Messages);
  if (ftruncate(fileno(Messages), 0) != 0)
    std::abort();
  if (chdir(Folder.c_str()) != 0)  // a setting may have moved the working directory
    std::abort();
  ClearVariables();
  ResetSettings();
  ErrorText.clear();
  ResultNotice.clear();
  NoticeText.clear();
  PictureSettings.axes = true;
}

}  // namespace filefuzz
