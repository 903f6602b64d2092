#include "platform/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CodePage.h"

namespace {

// A text that standard output did not take ends the run: the reader has
// gone or the disk is full, and every later line would be lost as well.
void EndRunOnFailedOutput(int error) {
  std::fprintf(stderr, "qk: error writing standard output: %s\n", std::strerror(error));
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

void GuardStandardDescriptors() {
  // Opened for reading only: a write to a closed standard output still
  // fails (and ends the run), but no file opened later can take its place.
  constexpr int Modes[3] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int fd = 0; fd < 3; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      int opened = open("/dev/null", Modes[fd]);
      if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
      }
    }
}

void WriteStandardOutput(std::string_view bytes, std::FILE* out) {
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fflush(out) == 0 && ok;
  if (!ok && out == stdout)
    EndRunOnFailedOutput(errno ? errno : EIO);
}

void WriteStdoutLine(std::string_view cp437, std::FILE* out) {
  WriteStandardOutput(Cp437ToUtf8(cp437) + '\n', out);
}
