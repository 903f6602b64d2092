// Directories: POSIX file-system calls and the printer command's process.
#include "platform/Directories.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

// Small wrappers turn system failures into false or an empty string. SplitCommand makes the word
// list that RunCommandWithInput can take, which spawns the command, feeds it through a pipe,
// closes the pipe and then collects the exit status, in that order.
extern char** environ;

bool IsWritableDirectory(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  // Creating a file in a directory takes search permission as well as write permission.
  return access(path.c_str(), W_OK | X_OK) == 0;
}

bool ChangeDirectory(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0)
    return "";
  // readlink adds no terminating zero, so the length must come from `n`.
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // The root keeps its slash: "/bin/tool" gives "/bin", but "/tool" gives "/".
  return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || (!name.empty() && name[0] == '/'))
    return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::vector<std::string> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command.size()) {
    // Runs of blanks yield no empty words: "lp  -s " gives "lp" and "-s". A command of blanks
    // alone gives an empty list, which RunCommandWithInput refuses.
    size_t from = command.find_first_not_of(" \t", at);
    if (from == std::string_view::npos)
      break;
    size_t to = command.find_first_of(" \t", from);
    if (to == std::string_view::npos)
      to = command.size();
    words.emplace_back(command.substr(from, to - from));
    at = to;
  }
  return words;
}

bool RunCommandWithInput(const std::vector<std::string>& argv, std::string_view input) {
  if (argv.empty())
    return false;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0)
    return false;
  // The pointers borrow the strings in `argv`; the list must end with a null pointer.
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  // A child that kept the write end would hold its own input open and never read end of file.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this, writing to a command that has exited could block on a full pipe instead of
  // failing.
  close(pipeEnds[0]);
  // A command that stops reading must not end this program with SIGPIPE.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  bool written = spawned == 0;
  // A write may take just part of the input, so `at` advances by what was accepted; an interrupted
  // write is repeated.
  for (size_t at = 0; written && at < input.size();) {
    ssize_t n = write(pipeEnds[1], input.data() + at, input.size() - at);
    if (n < 0 && errno == EINTR)
      continue;
    written = n > 0;
    at += n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Must come before waitpid: a command that reads to end of file would otherwise wait for this
  // process while it waits for the command.
  close(pipeEnds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  if (spawned != 0)
    return false;
  int status = 0;
  // The child is collected even after a failed write, so no zombie process remains.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
