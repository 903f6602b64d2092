// CommandFigure: the figure a comparison command prints (python3 timing a
// program, bc summing a series), read from its standard output.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// The python3 a comparison runs: the system's interpreter itself,
// /usr/bin/python3, and only when it is an executable of its own (ELF), not
// a script that starts another one (a version manager's python3 first on
// PATH is such a script and adds its own start to every run). Its path and
// version are recorded in the run's context once, so that every figure says
// which interpreter it was; empty when there is none, and the python3
// figures are then left out rather than taken from another interpreter.
struct SystemPythonFound {
  std::string path;  // "/usr/bin/python3", or empty
  std::string what;  // the path, what it resolves to and its version
};

inline SystemPythonFound FindSystemPython() {
  SystemPythonFound found;
  const char* path = "/usr/bin/python3";
  char real[PATH_MAX];
  char magic[4] = {};
  std::FILE* f = realpath(path, real) ? std::fopen(real, "rb") : nullptr;
  bool elf = f && std::fread(magic, 1, 4, f) == 4 && magic[0] == 0x7f && magic[1] == 'E' &&
             magic[2] == 'L' && magic[3] == 'F';
  if (f)
    std::fclose(f);
  if (!elf || access(real, X_OK) != 0) {
    benchmark::AddCustomContext("python3", "no system interpreter: python3 figures left out");
    return found;
  }
  found.path = path;
  found.what = std::string(path) + " -> " + real;
  if (std::FILE* p = popen((std::string(path) + " --version 2>&1").c_str(), "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, p)) {
      std::string version(line);
      while (!version.empty() && (version.back() == '\n' || version.back() == '\r'))
        version.pop_back();
      found.what += ": " + version;
    }
    pclose(p);
  }
  benchmark::AddCustomContext("python3", found.what);
  return found;
}

inline const SystemPythonFound& SystemPython() {
  static const SystemPythonFound found = FindSystemPython();
  return found;
}

// Found while the benchmarks are registered, so that the context printed
// before the first figure names the interpreter.
inline const bool SystemPythonNoted = (SystemPython(), true);

// A command that starts with "python3 " runs the system's interpreter; empty
// when there is none (the command is not run).
inline std::string WithSystemPython(const std::string& command) {
  const std::string word = "python3 ";
  if (command.compare(0, word.size(), word) != 0)
    return command;
  const SystemPythonFound& python = SystemPython();
  return python.path.empty() ? std::string() : python.path + command.substr(word.size() - 1);
}

// The first number `command` prints, or -1 when it cannot be run or prints
// none (the program it needs is missing).
inline double FigurePrintedBy(const std::string& command) {
  double figure = -1;
  std::string run = WithSystemPython(command);
  if (run.empty())
    return figure;
  if (std::FILE* p = popen(run.c_str(), "r")) {
    if (std::fscanf(p, "%lf", &figure) != 1)
      figure = -1;
    pclose(p);
  }
  return figure;
}
