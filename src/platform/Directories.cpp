// Directories: POSIX file-system calls.
#include "platform/Directories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

// Wraps system calls on paths and builds paths as plain strings; a failed call comes back as false
// or an empty string. UserConfigDirectory only composes a name through JoinPath, and
// MakeDirectories can create such a path, parents first. The one state shared is the process's
// working directory: after ChangeDirectory, relative paths given to the other calls resolve from
// the new place.
bool IsWritableDirectory(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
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
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // The root keeps its slash: "/opt/qk" gives "/opt", but "/qk" gives "/" rather than an empty
  // string.
  return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
  if (directory.empty() || (!name.empty() && name[0] == '/'))
    return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string UserConfigDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/')
    return JoinPath(config, "qk");
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/')
    return JoinPath(JoinPath(home, ".config"), "qk");
  return "";
}

bool MakeDirectories(const std::string& path) {
  struct stat st;
  if (path.empty())
    return false;
  if (stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  size_t slash = path.find_last_not_of('/');
  // Trailing slashes are skipped before the parent is sought: for "a/b/" the search starts at "b"
  // and finds the slash at 1, so the parent is "a".
  slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
    return false;
  // EEXIST is accepted if a directory is there now, since another process may have made it after
  // the first stat.
  return mkdir(path.c_str(), 0700) == 0 ||
         (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::vector<std::string> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command.size()) {
    size_t from = command.find_first_not_of(" \t", at);
    if (from == std::string_view::npos)
      break;
    size_t to = command.find_first_of(" \t", from);
    // The last word has no blank after it, so it ends with the command.
    if (to == std::string_view::npos)
      to = command.size();
    words.emplace_back(command.substr(from, to - from));
    at = to;
  }
  return words;
}
