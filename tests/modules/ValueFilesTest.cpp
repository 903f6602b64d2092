#include "modules/ValueFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "app/BatchSession.h"
#include "modules/ConfigFile.h"
#include "modules/PrintEcho.h"
#include "platform/Printer.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in a directory of its own, so the files it writes are its own.
class ValueFiles : public BatchSession {
protected:
  fs::path home, dir;
  void SetUp() override {
    BatchSession::SetUp();
    home = fs::current_path();
    dir = fs::temp_directory_path() /
          ("qk-values-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(home);
    fs::remove_all(dir);
    BatchSession::TearDown();
  }
  static std::string FileText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteFile(const char* name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
};

// Every kind of value comes back equal to what was saved.
const BatchCase RoundTrips[] = {
    {"A=1/3", "0.333333\n", ""},
    {"SAVE('a.qk', A)", "Value saved in a.qk\n", ""},
    {"LOAD('a.qk', B)", "B loaded from a.qk\n", ""},
    {"B==A", "TRUE\n", ""},
    {"A=-2.5E-30+7î/3", "-2.5E-30 + 2.333333î\n", ""},
    {"SAVE('', A)", "Value saved in A.QK\n", ""},
    {"LOAD('', A)", "A loaded from A.QK\n", ""},
    {"A==-2.5E-30+7î/3", "TRUE\n", ""},
    {"FSAVE('', A)", "Value saved in A.TXT\n", ""},
    {"SAVE('', 2*A)", "Value saved in VALUE.QK\n", ""},
    {"S='it''s ▄ here'", "'it''s ▄ here'\n", ""},
    {"SAVE('s', S)", "Value saved in s\n", ""},
    {"LOAD('s', T)", "T loaded from s\n", ""},
    {"T==S", "TRUE\n", ""},
    {"L=($FF, #101, &123456789012345678901, &1/&3, TRUE, UNDEFINED, (1, (2, 'x')))",
     "($FF,#101,123456789012345678901,1/3,TRUE,UNDEFINED,(1,(2,'x')))\n", ""},
    {"SAVE('l', L)", "Value saved in l\n", ""},
    {"LOAD('l', M)", "M loaded from l\n", ""},
    {"M", "($FF,#101,123456789012345678901,1/3,TRUE,UNDEFINED,(1,(2,'x')))\n", ""},
    {"ISBIGNUM(M[4])", "TRUE\n", ""},
    {"F=Z^2-Z/7+SIN(Z)", "-0.142857*Z+Z²+SIN(Z)\n", ""},
    {"SAVE('f', F)", "Value saved in f\n", ""},
    {"LOAD('f', G)", "G loaded from f\n", ""},
    {"G==F", "TRUE\n", ""},
    // Matrices: float, exact, complex, symbolic, and a list holding them.
    {"P={1/3,2;&10^30,&1/7}", "{0.333333,2;1000000000000000000000000000000,1/7}\n", ""},
    {"SAVE('p', P)", "Value saved in p\n", ""},
    {"LOAD('p', Q)", "Q loaded from p\n", ""},
    {"Q==P", "TRUE\n", ""},
    {"ISBIGNUM(Q[2,2])", "TRUE\n", ""},
    {"P=({1+2î,'s';SIN(Z),Z²}, {1;2}, 3)", "({1 + 2î,'s';SIN(Z),Z²},{1;2},3)\n", ""},
    {"SAVE('p', P)", "Value saved in p\n", ""},
    {"LOAD('p', Q)", "Q loaded from p\n", ""},
    {"Q[1]==P[1] AND Q[2]==P[2]", "TRUE\n", ""},
};

TEST_F(ValueFiles, EveryKindRoundTrips) { RunSession(RoundTrips); }

// A 600-character value goes over several lines, each unfinished one
// ending in the mark, none longer than 240 characters; FSAVE has no marks.
TEST_F(ValueFiles, LongValueIsBrokenWithMarks) {
  Run("L=LIST(I/7, I = 1 TO 60)");
  EXPECT_EQ(Run("SAVE('long', L)"), "Value saved in long");
  EXPECT_EQ(Run("FSAVE('plain', L)"), "Value saved in plain");
  std::string saved = FileText("long"), plain = FileText("plain");
  EXPECT_GT(saved.size(), 600u);
  std::istringstream lines(saved);
  int marked = 0, count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(line.size(), 240u + 2);  // the mark is 3 bytes of UTF-8 for 1 character
    marked += line.ends_with("▄");
  }
  EXPECT_GE(count, 3);
  EXPECT_EQ(marked, count - 1);
  EXPECT_EQ(plain.find("▄"), std::string::npos);
  EXPECT_EQ(Run("LOAD('long', M)"), "M loaded from long");
  EXPECT_EQ(Run("LENGTH(M)"), "60");
  EXPECT_EQ(Run("SAVE('again', M)"), "Value saved in again");
  EXPECT_EQ(FileText("again"), saved);  // every digit came back
  EXPECT_EQ(Run("M[60]==L[60]"), "TRUE");
}

// SAVE refused more than 2048 characters or 128 elements, as LOAD read
// through the entry line; LOAD's own reader takes values of any size.
TEST_F(ValueFiles, LargeValuesRoundTrip) {
  Run("M=MATRIX(I+J/7, I = 1 TO 30, J = 1 TO 30)");
  EXPECT_EQ(Run("SAVE('m', M)"), "Value saved in m");
  EXPECT_EQ(Run("LOAD('m', N)"), "N loaded from m");
  EXPECT_EQ(Run("ROWS(N)*100+COLS(N)"), "3030");
  EXPECT_EQ(Run("N==M"), "TRUE");
  Run("L=LIST(SIN(I)+I*Z, I, 1, 1000)");
  EXPECT_EQ(Run("SAVE('l', L)"), "Value saved in l");
  EXPECT_EQ(Run("LOAD('l', K)"), "K loaded from l");
  EXPECT_EQ(Run("LENGTH(K)"), "1000");
  EXPECT_EQ(Run("K[1000]==L[1000] AND K[1]==L[1]"), "TRUE");
  EXPECT_EQ(Run("SAVE('k', K)"), "Value saved in k");
  EXPECT_EQ(FileText("k"), FileText("l"));  // every digit came back
  Run("B=-&1000!/&7");                      // 2568 digits over 7
  EXPECT_EQ(Run("SAVE('b', B)"), "Value saved in b");
  EXPECT_EQ(Run("LOAD('b', C)"), "C loaded from b");
  EXPECT_EQ(Run("C==B AND ISBIGNUM(C)"), "TRUE");
  // A formula longer than one entry line is still refused: LOAD could not
  // read it back. The file keeps what it held.
  WriteFile("f", "old\n");
  Run("F=X");
  for (int i = 0; i < 80; ++i)
    Run("F=SIN(F)+X");
  EXPECT_EQ(Run("SAVE('f', F)").rfind("Value cannot be saved so that LOAD reads it: ", 0), 0u);
  EXPECT_EQ(FileText("f"), "old\n");
}

// A file as SAVE writes it today (marked lines, every kind of element)
// loads as it always did.
TEST_F(ValueFiles, TodaysFilesStillLoad) {
  WriteFile("today",
            "(1E+0,'it''s, (;{',$FF,#101,-&1180591620717411303424,&1/&3,1E+0 + 2E+0\xC3\xAE,"
            "X\xC2\xB2+SIN(Y),\xE2\x96\x84\n{1E+0,2E+0;3E+0,4E+0},(),(2.5E-7),UNDEFINED,TRUE)\n");
  EXPECT_EQ(Run("LOAD('today', V)"), "V loaded from today");
  EXPECT_EQ(Run("V"), "(1,'it''s, (;{',$FF,#101,-1180591620717411303424,1/3,1 + 2î,X²+SIN(Y),"
                      "{1,2;3,4},(),0.00000025,UNDEFINED,TRUE)");
  EXPECT_EQ(Run("ISBIGNUM(V[5]) AND ISBIGNUM(V[6]) AND ISALIST(V[10])"), "TRUE");
  // One row in braces is a list, as an entry reads it.
  WriteFile("row", "({1E+0,(2E+0)},{5E+0})\n");
  EXPECT_EQ(Run("LOAD('row', W)"), "W loaded from row");
  EXPECT_EQ(Run("W"), "((1,2),(5))");
  EXPECT_EQ(Run("ISALIST(W[1]) AND ISALIST(W[2])"), "TRUE");
}

TEST_F(ValueFiles, FailedSaveKeepsTheOldFile) {
  WriteFile("kept", "old\n");
  // The new file cannot be written whole, as on a full disk (the limit
  // leaves room for what the session captures of the answer).
  struct rlimit limit, small = {64, 64};
  getrlimit(RLIMIT_FSIZE, &limit);
  small.rlim_max = limit.rlim_max;
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string saved = Run(("SAVE('kept', '" + std::string(100, 'a') + "')").c_str());
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(saved, "Error in writing file");
  EXPECT_EQ(FileText("kept"), "old\n");
  EXPECT_EQ(Run("SAVE('no/such/dir/x', 5)"), "Error in writing file");
  EXPECT_FALSE(fs::exists("no"));
}

// Missing, empty and corrupt files, and names that are not strings.
const BatchCase LoadErrors[] = {
    {"LOAD('missing', X)", "", "Error in reading file\n"},
    {"LOAD('empty', X)", "", "Error in reading file\n"},
    {"LOAD('corrupt', X)", "", "possible unbalanced parentheses or apostrophes: (1,2\n"},
    {"LOAD('assign', X)", "", "Entry line includes assignment to variable or function name\n"},
    {"LOAD('ragged', X)", "", "Rows of a matrix must have the same number of elements\n"},
    {"LOAD('gap', X)", "", "Error in: (1,,2)\n"},
    {"LOAD('element', X)", "", "A matrix element cannot be a list or a matrix\n"},
    // A built-in word and then the character 0 showed "BUG--PI was made into a name".
    {"LOAD('nul1', X)", "", "Cannot use the character (U+0000) at position 3\n"},
    {"LOAD('nul2', X)", "", "Cannot use the character (U+0000) at position 10\n"},
    {"LOAD('nul3', X)", "", "Cannot use the character (U+0000) at position 5\n"},
    {"LOAD(3, X)", "", "The file name must be a string in apostrophes: LOAD('file', variable)\n"},
    {"SAVE(X, 1)", "", "The file name must be a string in apostrophes: SAVE('file', value)\n"},
    {"LOAD('missing', 2*X)", "", "LOAD stores into a variable: LOAD('file', variable)\n"},
    {"X", "X\n", ""},
};

TEST_F(ValueFiles, LoadErrorsLeaveTheVariableAlone) {
  WriteFile("empty", "");
  WriteFile("corrupt", "(1,2\n");
  WriteFile("assign", "Y=3\n");
  WriteFile("ragged", "{1,2;3}\n");
  WriteFile("gap", "(1,,2)\n");
  WriteFile("element", "{1;(2,3)}\n");
  WriteFile("nul1", std::string("PI\0", 3));
  WriteFile("nul2", std::string("UNDEFINED\0", 10));
  WriteFile("nul3", std::string("TRUE\0\n", 6));
  RunSession(LoadErrors);
}

TEST_F(ValueFiles, JoinMarkedLines) {
  EXPECT_EQ(JoinMarkedLines("(1,2,\xDC\n3)\n"), "(1,2,3)");
  EXPECT_EQ(JoinMarkedLines("1\r\n"), "1");
  EXPECT_EQ(JoinMarkedLines("1+\n2\n"), "1+ 2");
}

TEST_F(ValueFiles, PrintGoesToThePrinterSink) {
  EXPECT_EQ(Run("PRINT((1,'a'))"), "Value printed");
  EXPECT_EQ(FileText("QK.PRN"), "(1,'a')\n");
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  PrinterSink.kind = PrinterSinkKind::Command;
  PrinterSink.target = "tee a;b";  // no shell: ";" is part of the file name
  ASSERT_TRUE(AllowPrinterCommand("tee a;b"));
  EXPECT_EQ(Run("PRINT(2)"), "Value printed");
  EXPECT_EQ(FileText("a;b"), "2\n");
  PrinterSink.target = "false";
  ASSERT_TRUE(AllowPrinterCommand("false"));
  EXPECT_EQ(Run("PRINT(2)"), "Printer not working");  // a batch run cannot ask to retry
  PrinterSink.kind = PrinterSinkKind::File;
  PrinterSink.target.clear();
  PrinterSink.commandApproved.clear();
  unsetenv("XDG_CONFIG_HOME");
}

// A printer command named by a settings file runs only once this user
// allowed that very command; the allowance lives in the user's own
// configuration folder, and a batch run names the command it refused.
TEST_F(ValueFiles, OnlyAllowedPrinterCommandsRun) {
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  std::vector<std::string> skipped;
  ApplySettings("printer.command = tee ran\n", skipped);
  EXPECT_EQ(Run("PRINT(2)"), "The printer command tee ran is not allowed: allow it at PRINT's "
                             "question or with Ctrl-F8 in QK");
  EXPECT_FALSE(fs::exists("ran"));
  ASSERT_TRUE(AllowPrinterCommand("tee ran2"));  // another command's allowance is not this one's
  EXPECT_NE(Run("PRINT(2)"), "Value printed");
  ASSERT_TRUE(AllowPrinterCommand("tee ran"));
  EXPECT_EQ(FileText("config/qk/printer-commands").find("tee ran2\ntee ran\n") != std::string::npos,
            true);
  EXPECT_EQ(Run("PRINT(2)"), "Value printed");
  EXPECT_EQ(FileText("ran"), "2\n");
  // Without XDG_CONFIG_HOME the folder is under HOME.
  unsetenv("XDG_CONFIG_HOME");
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(AllowedCommandsFile(), (dir / "home/.config/qk/printer-commands").string());
  setenv("HOME", oldHome.c_str(), 1);
  PrinterSink.kind = PrinterSinkKind::File;
  PrinterSink.target.clear();
  PrinterSink.commandApproved.clear();
}

}  // namespace

// A loaded value that names its own variable ({150/v, ...} into v) recurses
// when it is read: the run stops with the depth message, as a typed one
// does. The look for operands that could change a variable once went past
// the stack before the walk's own limit was met.
TEST_F(ValueFiles, ValueNamingItsOwnVariableStopsAtTheDepthLimit) {
  WriteFile("self.qk", "{15E+1/v,3.6E+1,4.9E+1,6.4E+1INE+30}\n");
  EXPECT_EQ(Run("LOAD('self.qk', v)"), "V loaded from self.qk");
  EXPECT_EQ(Run("v"), "Formula is too complex to evaluate--check for infinite recursion");
}
