// The whole program on key scripts where a work file fails to load or the
// heap runs short while editing: nothing the user had is lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "modules/Files.h"
#include "platform/Heap.h"
#include "screen/LineEditor.h"
#include "screen/ProgramRun.h"

namespace fs = std::filesystem;

namespace {

void ReportWorkFile() {
  std::fprintf(stderr, "size %ld name [%s]\n", static_cast<long>(fs::file_size("W.QK")),
               WorkFile.name.c_str());
}

// An over-large work file failed to load, and then F7 wrote 21 bytes over
// it: the name was taken before the load succeeded. Now the save asks for a
// name (ESC here) and the file stays as it was.
TEST(FailedLoad, TheFileIsNotWrittenOver) {
  fs::path dir = fs::temp_directory_path() / ("qk-load-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  {
    std::ofstream big("W.QK", std::ios::binary);
    big.seekp(17L * 1024 * 1024 - 1);
    big.put('\n');
  }
  WorkFile.atStart = "W.QK";
  EXPECT_EXIT(RunProgram("<Esc>555<F7><Esc>", ReportWorkFile), ::testing::ExitedWithCode(0),
              "^size 17825792 name \\[\\]\n$");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  WorkFile.atStart.clear();
}

void ReportLines() { std::fprintf(stderr, "still running\n"); }

// 500 Ctrl-J under a small heap used memory up, and the next message
// halted the program ("Halting because of insufficient memory", all text
// gone). Adding a line now keeps room for it.
TEST(FailedLoad, NewLinesLeaveRoomForMessages) {
  SetHeapBudget(120000);
  std::string script;
  for (int i = 0; i < 500; ++i)
    script += "<C-J>";
  script += "1/<Enter><Esc>";
  EXPECT_EXIT(RunProgram(script, ReportLines), ::testing::ExitedWithCode(0), "^still running\n$");
}

}  // namespace
