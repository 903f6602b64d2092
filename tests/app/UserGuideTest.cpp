// The user guide's examples, run through the built program so that the
// guide cannot drift from it. docs/USERGUIDE.md writes them as indented
// lines "ENTRY → RESULT" (several printed lines as "first / second"); its
// indented blocks that begin with PROCEDURE or FUNCTION make the subroutine
// window of a work file the entries run with, in one session, as
// `qk WORK -e ENTRY ...` runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Example {
  std::string entry;
  std::vector<std::string> printed;
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos)
    return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::vector<std::string> SplitOn(const std::string& s, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = s.find(separator, start)) != std::string::npos;
       start = at + separator.size())
    parts.push_back(Trim(s.substr(start, at - start)));
  parts.push_back(Trim(s.substr(start)));
  return parts;
}

// Reads the guide's examples and routines.
// A block whose first line is "// calculator window" gives the work file's
// calculator window.
void ReadGuide(std::vector<Example>& examples, std::string& routines, std::string& calculator) {
  std::ifstream in(fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs" /
                   "USERGUIDE.md");
  ASSERT_TRUE(in) << "docs/USERGUIDE.md is missing";
  const std::string arrow = " → ";
  bool inRoutine = false, inCalculator = false;
  for (std::string line; std::getline(in, line);) {
    bool code = line.rfind("    ", 0) == 0 && Trim(line) != "";
    if (!code) {
      inRoutine = inCalculator = false;
      continue;
    }
    std::string text = line.substr(4);
    if (text.rfind("PROCEDURE ", 0) == 0 || text.rfind("FUNCTION ", 0) == 0)
      inRoutine = true;
    if (inRoutine) {
      routines += text + "\n";
      continue;
    }
    if (text == "// calculator window") {
      inCalculator = true;
      continue;
    }
    if (inCalculator) {
      calculator += text + "\n";
      continue;
    }
    size_t at = line.find(arrow);
    if (at != std::string::npos)
      examples.push_back(
          {Trim(line.substr(0, at)), SplitOn(line.substr(at + arrow.size()), " / ")});
  }
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(UserGuide, ExamplesShowWhatTheGuideSays) {
  std::vector<Example> examples;
  std::string routines, calculator;
  ReadGuide(examples, routines, calculator);
  ASSERT_GT(examples.size(), 20u);
  ASSERT_NE(routines.find("PROCEDURE COUNT"), std::string::npos);
  ASSERT_NE(routines.find("FUNCTION BADFACT"), std::string::npos);
  fs::path dir = fs::temp_directory_path() / ("qk-guide-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "GUIDE.QK") << calculator << "\f"
                                  << "Subroutine window\n"
                                  << routines;
  fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "qk";
  std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' GUIDE.QK";
  std::vector<std::string> expected;
  for (const Example& e : examples) {
    command += " -e " + Quoted(e.entry);
    expected.insert(expected.end(), e.printed.begin(), e.printed.end());
  }
  std::string out;
  if (std::FILE* p = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
      out.append(buffer, n);
    pclose(p);
  }
  fs::remove_all(dir);
  std::vector<std::string> printed;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    printed.push_back(line);
  // Line by line, each with the entry that printed it, so a slip names its example.
  size_t k = 0;
  for (const Example& e : examples)
    for (const std::string& want : e.printed) {
      ASSERT_LT(k, printed.size()) << "the program printed less than the guide shows\n" << out;
      EXPECT_EQ(printed[k], want) << "example: " << e.entry;
      ++k;
    }
  EXPECT_EQ(k, printed.size()) << "the program printed more than the guide shows\n" << out;
}

}  // namespace
