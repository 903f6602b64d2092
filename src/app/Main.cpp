// The program's entry point: reads the command line, chooses the backend
// and hands over to the start-up and the main loop.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "compile/StatementCompiler.h"
#include "modules/Files.h"
#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/RoutineCheck.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Printer.h"
#include "platform/RunSignals.h"
#include "platform/StandardOutput.h"
#include "screen/LineEditor.h"

static bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

static int RunBatch(const CommandLine& cl) {
  BatchMode = true;
  if (!cl.workFile.empty()) {
    // The routines of the work file's subroutine window, for the entries to
    // call; a line that does not compile keeps its message for the run
    // instead of a message box that would wait for a key.
    WorkFile.name = cl.workFile;
    LoadWorkFile(false, false);
  }
  // A work file that failed to load fails the run; its entries still run.
  int failed = WorkFile.loadFailed ? 1 : 0;
  BatchRule rule = cl.strict ? BatchRule::Strict : BatchRule::Plain;
  if (cl.mode == RunMode::Entries)
    return std::max(RunBatchEntries(cl.entries, rule), failed);
  if (cl.batchFile.empty() || cl.batchFile == "-")
    return std::max(RunBatchStream(std::cin, rule), failed);
  std::ifstream in(cl.batchFile);
  if (!in) {
    std::fprintf(stderr, "qk: cannot read %s\n", cl.batchFile.c_str());
    return 2;
  }
  return std::max(RunBatchStream(in, rule), failed);
}

static bool StartScreen(const CommandLine& cl) {
  std::string message;
  bool ok = false;
  if (cl.mode == RunMode::Keys) {
    std::string script;
    if (!ReadFile(cl.keysFile, script)) {
      std::fprintf(stderr, "qk: cannot read %s\n", cl.keysFile.c_str());
      return false;
    }
    ok = StartHeadlessBackend(script, cl.dump, message);
    SetBackendEndHook(DeleteLastGraphFile);  // a script's end ends the program as a quit does
  } else {
    ok = StartTerminalBackend(message);
  }
  if (ok)
    ShowWorkFileTitle();
  if (!ok)
    std::fprintf(stderr, "%s\n", message.c_str());
  return ok;
}

int main(int argc, char** argv) {
  GuardStandardDescriptors();
  MarkStackBase();
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), UsageText);
    return 2;
  }
  if (cl.mode == RunMode::Help)
    return WriteStandardOutput(UsageText), 0;
  if (cl.mode == RunMode::Version)
    return WriteStandardOutput(VersionText), 0;
  if (cl.heap > 0)
    SetHeapBudget(cl.heap);
  if (!cl.traceFile.empty())
    SetPrinterFile(cl.traceFile);
  // With a size, --png too draws the graph again; without, it is the screen's picture.
  bool sized = cl.exportWidth > 0;
  if (sized) {
    Exports.width = cl.exportWidth;
    Exports.height = cl.exportHeight;
  }
  SetPngOutput(sized ? std::string() : cl.pngFile);
  SetExportOutputs(sized ? cl.pngFile : std::string(), cl.svgFile, cl.pdfFile);
  SetCommandLineStyle(cl.paper, cl.square);
  RequestGraphicsMode(cl.graphics);
  // The terminal backend settles the display itself, asking the terminal before curses starts.
  if (cl.mode != RunMode::Interactive)
    ChooseGraphicsDisplay(-1, -1);
  WorkFile.atStart = cl.workFile;
  InitConsole();
  bool batch =
      cl.mode == RunMode::Entries || cl.mode == RunMode::Batch || cl.mode == RunMode::Check;
  if (!batch && !StartScreen(cl))
    return 1;
  BatchMode = batch;  // before the start-up: a halt there fails a batch run, and its messages
                      // (a bad QK.CFG line) must not wait for a key
  StartProgram();
  if (cl.mode == RunMode::Check)
    return CheckWorkFile(cl.checkFile);  // compiles copies, runs nothing
  if (batch)
    return RunBatch(cl);
  RunMainLoop();
  return 0;
}
