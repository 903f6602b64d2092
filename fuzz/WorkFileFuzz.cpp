// WorkFileFuzz: a libFuzzer target over work files: each input is a work
// file, loaded into both windows and its subroutine window compiled as
// `qk WORK -e ...` does; then an entry runs and the save form is made.
#include "FileFuzz.h"

#include "compile/StatementCompiler.h"
#include "modules/Files.h"
#include "screen/EditorModules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filefuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WorkFile.name = filefuzz::WriteInput("work.qk", data, size);
  WorkFile.loadFailed = false;
  LoadWorkFile(false, false);
  filefuzz::RunEntry("1+1");
  WorkFileText();
  filefuzz::EndInput();
  return 0;
}
