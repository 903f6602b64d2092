// ShellCommand: runs a shell command line for the tests that try the built
// program as a user would (qk FILE -e ..., qk --check FILE).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs `command` through the shell; its standard output, and its exit
// status in `status` (-1 when it did not exit).
inline std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  status = -1;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p)
    return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
    out.append(buffer, n);
  int raw = pclose(p);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}
