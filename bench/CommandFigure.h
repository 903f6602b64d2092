// CommandFigure: the figure a comparison command prints (python3 timing a
// program, bc summing a series), read from its standard output.
#pragma once

#include <cstdio>
#include <string>

// The first number `command` prints, or -1 when it cannot be run or prints
// none (the program it needs is missing).
inline double FigurePrintedBy(const std::string& command) {
  double figure = -1;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &figure) != 1)
      figure = -1;
    pclose(p);
  }
  return figure;
}
