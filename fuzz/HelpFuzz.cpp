// HelpFuzz: a libFuzzer target over QK4.HLP: each input is a help file's
// text. What parses is written again as a help file and as the manual page.
#include "FileFuzz.h"

#include <vector>

#include "modules/Help.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  filefuzz::StartSession();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<HelpTopic> topics;
  std::string error;
  if (ParseHelpText(text, topics, error)) {
    FindHelpTopic(topics, HelpIndexKey);
    ManualPage(topics);
    HelpFileText(topics);
  }
  HelpWordAt(text.substr(0, 300), static_cast<int>(size % 300));
  filefuzz::EndInput();
  return 0;
}
