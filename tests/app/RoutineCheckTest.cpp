// qk --check over the work files of tests/app/checks: each file's report,
// line by line, as the user reads it, and its exit status. CLEAN.QK is a
// program without findings.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/ShellCommand.h"

namespace fs = std::filesystem;

namespace {

struct CheckCase {
  const char* file;
  int status;
  const char* report;
};

const CheckCase Cases[] = {
    {"CLEAN.QK", 0, "CLEAN.QK: no likely mistakes in the routines\n"},
    {"MISSPELT.QK", 1,
     "MISSPELT.QK:3: NORM is called, but no routine, function or variable defines it\n"
     "MISSPELT.QK:4: RETRUN is not a statement word: RETURN?\n"
     "MISSPELT.QK:5: FUNCTION F can end without RETURN: it then gives UNDEFINED\n"
     "MISSPELT.QK:8: WHIEL is not a statement word: WHILE?\n"
     "MISSPELT.QK:10: ENDIF is not a statement word: write END\n"},
    // FACT keeps t across its own call; SHOW's x is the calculator's; OUTER's
    // loop index is INNER's too. r = FACT(n - 1) and x = FACT(4) set their
    // names after the call, which is no finding.
    {"SHARED.QK", 1,
     "SHARED.QK:8: the call of FACT sets T again: only parameters are local\n"
     "SHARED.QK:12: SHOW sets X, a variable of the calculator window\n"
     "SHARED.QK:17: the call of INNER sets I of OUTER too: only parameters are local\n"},
    {"STRUCTURE.QK", 1,
     "STRUCTURE.QK:5: ELSEIF is not a statement word: write ELSE IF, two words\n"
     "STRUCTURE.QK:8: FUNCTION SIGN can end without RETURN: it then gives UNDEFINED\n"
     "STRUCTURE.QK:9: Empty parentheses in PROCEDURE W(): a routine without parameters is "
     "headed PROCEDURE W alone\n"
     "STRUCTURE.QK:10: LOCAL is not a statement word: every name but the parameters is global "
     "(help: SCOPE)\n"},
};

TEST(RoutineCheck, ReportsEachWorkFile) {
  fs::path dir = fs::path(__FILE__).parent_path() / "checks";
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qk";
  for (const CheckCase& c : Cases) {
    SCOPED_TRACE(c.file);
    int status = -1;
    std::string out = RunCommand(
        "cd '" + dir.string() + "' && '" + program.string() + "' --check " + c.file, status);
    EXPECT_EQ(out, c.report);
    EXPECT_EQ(status, c.status);
  }
}

// The check runs nothing: a routine that would write or loop for ever is
// only read.
TEST(RoutineCheck, RunsNothing) {
  fs::path dir = fs::temp_directory_path() / ("qk-check-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "LOOP.QK").c_str(), "w");
    std::fputs("SAVE('OUT', 1)\n\fSubroutine window\nPROCEDURE P\n  WHILE TRUE\n  END\nEND\n", f);
    std::fclose(f);
  }
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qk";
  int status = -1;
  std::string out =
      RunCommand("cd '" + dir.string() + "' && '" + program.string() + "' --check LOOP.QK", status);
  EXPECT_EQ(out, "LOOP.QK: no likely mistakes in the routines\n");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(dir / "OUT")) << "a calculator line ran";
  fs::remove_all(dir);
}

// --strict fails an entry whose result still calls an undefined name, or
// whose FUNCTION ended without RETURN; without it the same run succeeds.
TEST(StrictBatch, FailsWhatRanSilently) {
  fs::path dir = fs::temp_directory_path() / ("qk-strict-" + std::to_string(getpid()));
  fs::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "WORK.QK").c_str(), "w");
    std::fputs("\fSubroutine window\nFUNCTION HALF(n)\n  IF n > 0\n    RETURN n/2\n  END\nEND\n",
               f);
    std::fclose(f);
  }
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qk";
  struct StrictCase {
    const char* entry;
    const char* out;  // standard output and error, in order
  };
  const StrictCase cases[] = {
      {"HALF(4)", "2\n"},
      {"HALF(-4)", "UNDEFINED\nFUNCTION HALF ended without RETURN: its value is UNDEFINED\n"},
      {"NORM(3) + 1",
       "1+NORM(3)\nNORM is called, but no routine, function or variable defines it\n"},
      {"f(x) = x + 1", "Function Defined\n"},
  };
  for (const StrictCase& c : cases) {
    SCOPED_TRACE(c.entry);
    for (bool strict : {false, true}) {
      int status = -1;
      std::string out =
          RunCommand("cd '" + dir.string() + "' && '" + program.string() + "' WORK.QK " +
                         (strict ? "--strict " : "") + "-e '" + c.entry + "' 2>&1",
                     status);
      std::string want = c.out;
      bool fails = want.find('\n') != want.size() - 1;
      if (!strict && fails)
        want.resize(want.find('\n') + 1);
      EXPECT_EQ(out, want);
      EXPECT_EQ(status, strict && fails ? 1 : 0);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
