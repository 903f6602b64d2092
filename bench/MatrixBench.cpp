// Matrix operators as a user meets them: a whole qk process that builds a
// matrix and computes with it, against a whole python3 process doing the
// same with numpy (what a user would pick instead), in the same run. Both
// print their answer, which is thrown away. The start-up of each alone is
// measured too, so the figures can be read with and without it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CommandFigure.h"

namespace {

namespace fs = std::filesystem;

// The program sits beside the benchmark program in the build directory.
std::string ProgramPath() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "qk").string();
}

// 100 x 100 floats away from singular; a 10 x 10 whole matrix.
constexpr const char* FloatMatrix100 = "A=MATRIX(SIN(i*j+j)/10, i=1 TO 100, j=1 TO 100)+EYE(100)";
// A random matrix, as a user makes a test system on either side.
constexpr const char* RandomMatrix200 = "A=MATRIX(RANDOM, i=1 TO 200, j=1 TO 200)";
constexpr const char* RandomVector200 = "b=MATRIX(RANDOM, i=1 TO 200, j=1 TO 1)";
constexpr const char* WholeMatrix10 =
    "E=MATRIX((7*i*j+i+3*j) MOD 10, i=1 TO 10, j=1 TO 10)+10*EYE(10)";

constexpr const char* NumpyFloat100 =
    "import numpy as np; i,j=np.mgrid[1:101,1:101]; A=np.sin(i*j+j)/10+np.eye(100); ";
constexpr const char* NumpyRandom200 =
    "import numpy as np; A=np.random.rand(200,200); b=np.random.rand(200); ";
constexpr const char* NumpyWhole10 =
    "import numpy as np; i,j=np.mgrid[1:11,1:11]; E=(7*i*j+i+3*j)%10+10*np.eye(10); ";

void Run(benchmark::State& state, const std::string& command) {
  if (command.empty()) {
    state.SkipWithError("no system python3 (/usr/bin/python3)");
    return;
  }
  std::string quiet = command + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(quiet.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
}

std::string Qk(std::initializer_list<const char*> entries) {
  std::string command = "'" + ProgramPath() + "'";
  for (const char* e : entries)
    command += std::string(" -e '") + e + "'";
  return command;
}

// numpy's side, run by the system's python3 (CommandFigure.h); empty, and
// skipped, when there is none.
std::string Numpy(const char* setup, const char* work) {
  const std::string& python = SystemPython().path;
  return python.empty() ? std::string() : python + " -c \"" + setup + work + "\"";
}

void QkStartUp(benchmark::State& s) { Run(s, Qk({"1"})); }
void NumpyStartUp(benchmark::State& s) { Run(s, Numpy("import numpy as np; ", "print(1)")); }

void QkDetFloat100(benchmark::State& s) { Run(s, Qk({FloatMatrix100, "DET(A)"})); }
void NumpyDetFloat100(benchmark::State& s) {
  Run(s, Numpy(NumpyFloat100, "print(np.linalg.det(A))"));
}
void QkInverseFloat100(benchmark::State& s) { Run(s, Qk({FloatMatrix100, "ROWS(A^-1)"})); }
void NumpyInverseFloat100(benchmark::State& s) {
  Run(s, Numpy(NumpyFloat100, "print(np.linalg.inv(A).shape[0])"));
}
void QkDetExact10(benchmark::State& s) { Run(s, Qk({WholeMatrix10, "DET(E)"})); }
void NumpyDetExact10(benchmark::State& s) {
  Run(s, Numpy(NumpyWhole10, "print(np.linalg.det(E))"));
}
void QkInverseExact10(benchmark::State& s) { Run(s, Qk({WholeMatrix10, "E^-1"})); }
void NumpyInverseExact10(benchmark::State& s) {
  Run(s, Numpy(NumpyWhole10, "print(np.linalg.inv(E))"));
}
void QkSolveFloat200(benchmark::State& s) {
  Run(s, Qk({RandomMatrix200, RandomVector200, "ROWS(A\\b)"}));
}
void NumpySolveFloat200(benchmark::State& s) {
  Run(s, Numpy(NumpyRandom200, "print(np.linalg.solve(A,b).shape[0])"));
}

}  // namespace

BENCHMARK(QkStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpyStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(QkDetFloat100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpyDetFloat100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(QkInverseFloat100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpyInverseFloat100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(QkDetExact10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpyDetExact10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(QkInverseExact10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpyInverseExact10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(QkSolveFloat200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(NumpySolveFloat200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
