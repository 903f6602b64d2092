// Six programs of a numerical-methods course, written as docs/USERGUIDE.md
// teaches (working names of their own, conditions in FUNCTIONs, lists
// from matrices), run from their work files in tests/app/programs as
// `qk WORK.QK -e ...` runs them: what they print, that the check finds
// nothing in them, and the pictures the plotting ones leave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ShellCommand.h"

namespace fs = std::filesystem;

namespace {

struct Step {
  const char* entry;
  const char* printed;  // every line it prints, each ended
};

// The steps run in order in a single process, so a step can use what an earlier one stored, as
// yr[11] does after yr = RK4(10).
struct Program {
  const char* file;
  std::vector<Step> steps;
  int pictures;  // PNG files the run leaves at least
};

// The numbers can be checked by hand. In BISECT the first midpoint is 1.5 and 1.5^3 - 1.5 - 2 =
// -0.125; being negative, it moves low up to 1.5 in the next row. Ten ODE steps give eleven
// values, so index 11 is the last: EULER misses EXP(-1) by about 0.0138, hence FALSE against 1E-2,
// while RK4 misses it by about 0.000002. LSQ and REGR give the same line, 1.98 and 0.16, in
// opposite orders.
const Program Programs[] = {
    {"NEWTON.QK",
     {{"NEWTON(2, 1E-10)", "2.094551\n"},
      {"ABS(F(NEWTON(2, 1E-10))) < 1E-9", "TRUE\n"},
      {"SOLVE(x^3 - 2*x - 5 = 0, x = 2)", "X = 2.094551\n"}},
     0},
    {"BISECT.QK",
     {{"BISECT(1, 2, 5)", "k   low         high        G(mid)\n"
                          "1   1           2           -0.125\n"
                          "2   1.5         2           1.609375\n"
                          "3   1.5         1.75        0.666016\n"
                          "4   1.5         1.625       0.252197\n"
                          "5   1.5         1.5625      0.0591125\n"
                          "Subroutine Procedure executed\n"},
      {"ROOT2(1, 2, 40)", "1.52138\n"},
      {"SOLVE(x^3 - x - 2 = 0, x = 1.5)", "X = 1.52138\n"}},
     0},
    {"ODE.QK",
     {{"ye = EULER(10)",
       "(1,1,0.98,0.9408,0.884352,0.813604,0.732243,0.644374,0.554162,0.465496,0.381707)\n"},
      {"yr = RK4(10)", "(1,0.99005,0.960789,0.913931,0.852144,0.778801,0.697676,0.612627,"
                       "0.527293,0.444859,0.367881)\n"},
      {"EXP(-1)", "0.367879\n"},
      {"ABS(yr[11] - EXP(-1)) < 1E-5", "TRUE\n"},
      {"ABS(ye[11] - EXP(-1)) < 1E-2", "FALSE\n"},
      {"ts = LIST(k/10, k = 0 TO 10)", "(0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1)\n"},
      {"WINDOW(0, 1, 0, 1.1)", "Graphics window set\n"},
      {"LISTG(ts, yr)", "\n"},
      {"LISTG(ts, ye)", "\n"}},
     1},
    {"TRIDIAG.QK",
     {{"A = MATRIX(TRI(i, j), i = 1 TO 4, j = 1 TO 4)",
       "{2,-1,0,0;-1,2,-1,0;0,-1,2,-1;0,0,-1,2}\n"},
      {"x = A \\ COLVECTOR((1, 1, 1, 1))", "{2;3;3;2}\n"},
      {"xs = LIST(x[k, 1], k = 1 TO 4)", "(2,3,3,2)\n"},
      {"MAX(xs)", "3\n"},
      {"EIGENVAL(A)", "(0.381966,1.381966,2.618034,3.618034)\n"},
      {"LIST(2 - 2*COS(k*PI/5), k = 1 TO 4)", "(0.381966,1.381966,2.618034,3.618034)\n"}},
     0},
    {"SIEVE.QK",
     {{"SIEVE(50)", "(2,3,5,7,11,13,17,19,23,29,31,37,41,43,47)\n"},
      {"LENGTH(SIEVE(1000))", "168\n"},
      {"GCD(1071, 462)", "21\n"},
      {"BIGFACT(30) == &30!", "TRUE\n"},
      {"BIGFACT(50)", "30414093201713378043612608166064768844377641568960512000000000000\n"}},
     0},
    {"STATS.QK",
     {{"d = (2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.9, 3.7, 3.0)",
       "(2.1,3.4,1.9,5.6,4.4,3.3,2.8,4.9,3.7,3)\n"},
      {"MEAN(d) == AVERAGE(d)", "TRUE\n"},
      {"STANDEV(d)", "1.179878\n"},
      {"HISTOGRAM(d, 1, 6, 5)", "(1,2,4,2,1)\n"},
      {"LSQ((1, 2, 3, 4, 5), (2.2, 4.1, 6.1, 7.9, 10.2))", "(1.98,0.16)\n"},
      {"REGR((1, 2, 3, 4, 5), (2.2, 4.1, 6.1, 7.9, 10.2))", "(0.16,1.98)\n"},
      {"ERASE", "Graphics screen erased\n"},
      {"WINDOW(0, 6, 0, 11)", "Graphics window set\n"},
      {"LISTG((1, 2, 3, 4, 5), (2.2, 4.1, 6.1, 7.9, 10.2))", "\n"},
      {"LISTG((0, 6), (0.16, 0.16 + 6*1.98))", "\n"}},
     1},
};

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(Programs, RunAsWritten) {
  fs::path source = fs::path(__FILE__).parent_path() / "programs";
  // The link leads to the running test binary, so qk must lie in the same directory as the tests.
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qk";
  for (const Program& p : Programs) {
    SCOPED_TRACE(p.file);
    // The process number and the work file's name keep the directories of test processes that run
    // at once apart.
    fs::path dir = fs::temp_directory_path() /
                   ("qk-programs-" + std::to_string(getpid()) + "-" + std::string(p.file));
    fs::create_directories(dir);
    // The cd makes the relative name pic%d.png land in the fresh directory. The work file's path
    // comes from __FILE__ and must therefore be absolute to be found from there.
    std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' '" +
                          (source / p.file).string() + "' --png pic%d.png";
    std::string want;
    for (const Step& s : p.steps) {
      command += " -e " + Quoted(s.entry);
      want += s.printed;
    }
    int status = -1;
    // Standard error is merged into the output, so an unexpected error text also breaks the
    // comparison.
    EXPECT_EQ(RunCommand(command + " 2>&1", status), want);
    EXPECT_EQ(status, 0);
    for (int k = 1; k <= p.pictures; k++) {
      fs::path png = dir / ("pic" + std::to_string(k) + ".png");
      std::ifstream in(png, std::ios::binary);
      // Bytes 1 to 3 of a PNG file's eight-byte signature spell "PNG". A file that is missing or
      // shorter than eight bytes fails the read, which makes the stream test false.
      char signature[8] = {};
      in.read(signature, 8);
      EXPECT_TRUE(in && std::string(signature + 1, 3) == "PNG") << png << " was not written";
    }
    // The check runs inside the source directory, so that its report names the bare file, as the
    // expected text does.
    std::string check = RunCommand(
        "cd '" + source.string() + "' && '" + program.string() + "' --check " + p.file, status);
    EXPECT_EQ(check, std::string(p.file) + ": no likely mistakes in the routines\n");
    // This is reached even when a comparison above failed, since the EXPECT macros record a
    // failure and go on.
    fs::remove_all(dir);
  }
}

}  // namespace
