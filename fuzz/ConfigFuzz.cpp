// ConfigFuzz: a libFuzzer target over QK.CFG: each input is the settings
// file of the start-up folder, read as start-up reads it; a graph and a
// number are then drawn and shown with what it set, and the settings go
// back to the defaults for the next input.
#include "FileFuzz.h"

#include <vector>

#include "modules/ConfigFile.h"

namespace {
std::string Defaults;  // the settings text of a fresh session
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filefuzz::StartSession();
  Defaults = SettingsText();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  filefuzz::WriteInput(ConfigFileName, data, size);
  ReadSettingsAtStartUp();
  for (const char* e : {"2/3", "{1.5, -2; 1E-20, 3}", "GRAPH(SIN(x), x)", "WINDOWLEFT", "ERASE"})
    filefuzz::RunEntry(e);
  std::vector<std::string> skipped;
  ApplySettings(Defaults, skipped);
  filefuzz::EndInput();
  return 0;
}
