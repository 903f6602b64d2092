/*
 * Converts CP437 text and emits it as one line.
 */
#include "platform/StandardOutput.h"

#include <cstdio>
#include <string>

#include "platform/CodePage.h"

void WriteStdoutLine(std::string_view cp437, std::FILE* out) {
  std::string text = Cp437ToUtf8(cp437) + '\n';
  std::fwrite(text.data(), 1, text.size(), out);
  // Flushing now keeps stdout and stderr lines in call order.
  std::fflush(out);
}
