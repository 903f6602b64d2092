// FileSystem: POSIX calls for reading and replacing files.
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr int MaxLinkSteps = 32;  // a loop of links ends here, as the system's own lookup does

// Reads everything from `fd` into `out`; false past `maxBytes` or on an error.
bool ReadAll(int fd, long maxBytes, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      return true;
    if (static_cast<long>(out.size()) + n > maxBytes)
      return false;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// The directory part of a path, with its slash ("" for none).
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save must replace: `path` itself, or the end of the chain of
// symbolic links it starts (which need not exist yet).
std::string SaveTarget(const std::string& path) {
  std::string target = path;
  for (int step = 0; step < MaxLinkSteps; ++step) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      return target;
    char link[PATH_MAX];
    ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
    if (n <= 0)
      return target;
    std::string next(link, static_cast<size_t>(n));
    target = next[0] == '/' ? next : DirectoryOf(target) + next;
  }
  return target;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file beside `target` for a save to write, under a name no other
// file has: the system picks its last characters and creates it only where
// nothing is (a link or a folder planted there, or a file a killed save
// left, is never met). Open for writing in `fd`; -1 when none can be made.
std::string NewTemporaryBeside(const std::string& target, int& fd) {
  std::string name = target + ".$$$XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  return name;
}

// The mask a file created now would get (read without a lasting change).
mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

}  // namespace

bool ReadRegularFile(const std::string& path, long maxBytes, std::string& out) {
  // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is
  // then refused for not being a regular file.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
  if (ok) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  std::string text;
  ok = ok && ReadAll(fd, maxBytes, text);
  close(fd);
  if (ok)
    out.swap(text);
  return ok;
}

bool ReplaceFileContents(const std::string& path, const std::string& text) {
  std::string target = SaveTarget(path);
  struct stat old;
  bool existed = stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode))
    return false;  // a directory or a device is not replaced by a file
  int fd = -1;
  std::string temporary = NewTemporaryBeside(target, fd);
  if (fd < 0)
    return false;
  bool ok = true;
  if (!existed) {
    ok = fchmod(fd, 0666 & ~CurrentUmask()) == 0;
  } else {
    // The owner first: changing it may clear set-id bits that the mode then restores.
    // Keeping the owner needs privilege; keeping the group often does not.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ok = fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && WriteAll(fd, text);
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok)
    unlink(temporary.c_str());
  return ok;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
