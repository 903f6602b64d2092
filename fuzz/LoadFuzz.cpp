// LoadFuzz: a libFuzzer target over LOAD: each input is the text of a SAVE
// file, loaded into a variable and shown as a batch run shows a value.
#include "FileFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filefuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = filefuzz::WriteInput("value.qk", data, size);
  filefuzz::RunEntry("LOAD('" + path + "', v)");
  filefuzz::RunEntry("v");
  filefuzz::EndInput();
  return 0;
}
