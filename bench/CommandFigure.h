// CommandFigure: the figure a comparison command prints (python3 timing a
// program, bc summing a series), read from its standard output.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// A command that starts with "python3 " runs the system's interpreter,
// /usr/bin/python3, where there is one: a version manager's python3 first on
// PATH is a script that starts another interpreter, not the python3 a user's
// system runs.
inline std::string WithSystemPython(const std::string& command) {
  const std::string word = "python3 ";
  if (command.compare(0, word.size(), word) == 0 && access("/usr/bin/python3", X_OK) == 0)
    return "/usr/bin/" + command;
  return command;
}

// The first number `command` prints, or -1 when it cannot be run or prints
// none (the program it needs is missing).
inline double FigurePrintedBy(const std::string& command) {
  double figure = -1;
  if (std::FILE* p = popen(WithSystemPython(command).c_str(), "r")) {
    if (std::fscanf(p, "%lf", &figure) != 1)
      figure = -1;
    pclose(p);
  }
  return figure;
}
