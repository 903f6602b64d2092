// Printer: the trace file, opened on the first text and appended to, so the
// traces of several runs follow one another as on a printer's paper.
#include "platform/Printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/Keyboard.h"

extern char** environ;

namespace {

// The trace file as the printer writes it.
struct PrinterFileState {
  std::string path = "QK.PRN";  // the file texts go to
  std::FILE* file = nullptr;    // null until the first text, and after ClosePrinter
  bool openFailed = false;      // the file could not be opened: texts are dropped, as
                                // a printer that is off line drops them
};
PrinterFileState Printer;

bool OpenPrinter() {
  if (Printer.file)
    return true;
  if (Printer.openFailed)
    return false;
  // Never waits: a FIFO nobody reads is not opened, and one whose reader
  // stops reading drops the lines it cannot take.
  int fd = open(Printer.path.c_str(),
                O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  Printer.file = fd >= 0 ? fdopen(fd, "ab") : nullptr;
  if (fd >= 0 && !Printer.file)
    close(fd);
  Printer.openFailed = Printer.file == nullptr;
  return Printer.file != nullptr;
}

}  // namespace

void SetPrinterFile(const std::string& path) {
  ClosePrinter();
  // A name given on the command line stays where it was given, whatever
  // the working directory becomes.
  Printer.path = path.empty() || path[0] == '/' ? path : JoinPath(CurrentDirectory(), path);
}

void PrintText(std::string_view cp437) {
  if (!OpenPrinter())
    return;
  std::string text = Cp437ToUtf8(cp437);
  std::fwrite(text.data(), 1, text.size(), Printer.file);
}

void PrintLine(std::string_view cp437) {
  PrintText(cp437);
  if (!Printer.file)
    return;
  std::fputc('\n', Printer.file);
  std::fflush(Printer.file);  // a trace cut short by a crash keeps its lines
}

void ClosePrinter() {
  if (Printer.file)
    std::fclose(Printer.file);
  Printer.file = nullptr;
  Printer.openFailed = false;
}

PrinterSettings PrinterSink;

namespace {

constexpr int KeyLookMilliseconds = 50;  // ESC is answered within this

using Clock = std::chrono::steady_clock;

bool EscapeTyped() {
  if (!KeyPressed())
    return false;
  int key = ReadKey();
  if (key == 0 && KeyPressed())
    ReadKey();  // a two-code key goes whole, so that its second code is not read as ESC
  return key == Keys::Escape;
}

bool WaitedTooLong(Clock::time_point since, int waitMilliseconds) {
  return Clock::now() - since >= std::chrono::milliseconds(waitMilliseconds);
}

// Writes the bytes to a descriptor that never blocks. While the printer
// takes nothing, waits at most `waitMilliseconds` (from its last
// progress), looking for ESC meanwhile.
PrinterResult WriteWithin(int fd, std::string_view bytes, int waitMilliseconds) {
  size_t at = 0;
  Clock::time_point progress = Clock::now();
  while (at < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<size_t>(n);
      progress = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
      return PrinterResult::NotWorking;
    if (EscapeTyped())
      return PrinterResult::Cancelled;
    if (WaitedTooLong(progress, waitMilliseconds))
      return PrinterResult::NotWorking;
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, KeyLookMilliseconds);
  }
  return PrinterResult::Sent;
}

PrinterResult SendToFile(const std::string& path, std::string_view bytes, int waitMilliseconds) {
  // O_NONBLOCK: a FIFO nobody reads is refused at once instead of waiting.
  int fd =
      open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0)
    return PrinterResult::NotWorking;
  PrinterResult result = WriteWithin(fd, bytes, waitMilliseconds);
  if (close(fd) != 0 && result == PrinterResult::Sent)
    result = PrinterResult::NotWorking;
  return result;
}

// A command that is given up on is ended: asked first, then made to.
void EndCommand(pid_t child) {
  kill(child, SIGTERM);
  for (int look = 0; look < 10; ++look) {
    if (waitpid(child, nullptr, WNOHANG) == child)
      return;
    poll(nullptr, 0, 10);
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Runs the command without a shell, the bytes on its standard input and
// its output discarded. It must take the bytes and end with status 0; one
// that stops taking them, or does not end, within the wait is ended.
PrinterResult SendToCommand(const std::vector<std::string>& argv, std::string_view bytes,
                            int waitMilliseconds) {
  if (argv.empty())
    return PrinterResult::NotWorking;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    return PrinterResult::NotWorking;
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (spawned != 0) {
    close(pipeEnds[1]);
    return PrinterResult::NotWorking;
  }
  // A command that stops reading must not end this program with SIGPIPE.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  fcntl(pipeEnds[1], F_SETFL, fcntl(pipeEnds[1], F_GETFL) | O_NONBLOCK);
  PrinterResult result = WriteWithin(pipeEnds[1], bytes, waitMilliseconds);
  close(pipeEnds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  Clock::time_point written = Clock::now();
  int status = 0;
  while (result == PrinterResult::Sent) {
    pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? PrinterResult::Sent
                                                           : PrinterResult::NotWorking;
    if (ended < 0 && errno != EINTR)
      return PrinterResult::NotWorking;
    if (EscapeTyped())
      result = PrinterResult::Cancelled;
    else if (WaitedTooLong(written, waitMilliseconds))
      result = PrinterResult::NotWorking;
    else
      poll(nullptr, 0, KeyLookMilliseconds);
  }
  EndCommand(child);
  return result;
}

}  // namespace

PrinterResult SendToPrinter(std::string_view bytes, int waitMilliseconds) {
  if (PrinterSink.kind == PrinterSinkKind::Command) {
    // Only a command the user allowed runs, whoever set the sink.
    if (PrinterSink.target.empty() || PrinterSink.commandApproved != PrinterSink.target)
      return PrinterResult::NotWorking;
    return SendToCommand(SplitCommand(PrinterSink.target), bytes, waitMilliseconds);
  }
  std::string path = PrinterSink.kind == PrinterSinkKind::Device && !PrinterSink.target.empty()
                         ? PrinterSink.target
                         : std::string("QK.PRN");
  return SendToFile(path, bytes, waitMilliseconds);
}
