// Builds the help file QK4.HLP and the manual page qk.1 from docs/help.txt,
// refusing a text whose topics or references do not hold together.
// Usage: qk_helpbuild SOURCE HELPFILE MANPAGE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "modules/Help.h"

static bool WriteFile(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qk_helpbuild SOURCE HELPFILE MANPAGE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "qk_helpbuild: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<HelpTopic> topics;
  std::string error;
  if (!ParseHelpText(text.str(), topics, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!WriteFile(argv[2], HelpFileText(topics)) || !WriteFile(argv[3], ManualPage(topics))) {
    std::fprintf(stderr, "qk_helpbuild: cannot write the output\n");
    return 1;
  }
  return 0;
}
