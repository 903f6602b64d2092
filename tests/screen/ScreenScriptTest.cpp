// Runs every key script of tests/screens through the built program's
// headless backend and compares the screens it prints with the rows kept
// beside the script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path ScriptFolder() { return fs::path(__FILE__).parent_path().parent_path() / "screens"; }

// The program sits beside this test program in the build directory.
fs::path ProgramPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "qk"; }

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Screen = std::vector<std::string>;

fs::path ScriptDirectory() {
  return fs::temp_directory_path() / ("qk-screen-" + std::to_string(getpid()));
}

// Runs the script in a fresh ScriptDirectory(), which stays until the rows
// are checked (some name files the run must leave or must not).
std::vector<Screen> RunScript(const fs::path& script) {
  fs::path dir = ScriptDirectory();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string command = "cd '" + dir.string() + "' && '" + ProgramPath().string() + "' --keys '" +
                        script.string() + "' --dump 2>&1";
  std::vector<Screen> screens(1);
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::string out;
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
      out.append(buffer, n);
    // A script always ends the program with status 0; anything else (a
    // sanitizer's report among them) fails the script.
    EXPECT_EQ(pclose(p), 0) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line == "----")
        screens.emplace_back();
      else
        screens.back().push_back(line);
    }
  }
  screens.pop_back();  // what follows the last "----" is no screen
  return screens;
}

void CheckRows(const fs::path& rowsFile, const std::vector<Screen>& screens) {
  std::istringstream rows(ReadText(rowsFile));
  const Screen* screen = screens.empty() ? nullptr : &screens.back();
  std::string section = "last";
  for (std::string line; std::getline(rows, line);) {
    if (line.empty())
      continue;
    if (line.rfind("== ", 0) == 0) {
      section = line.substr(3);
      size_t n = section == "last" ? screens.size() : std::stoul(section);
      screen = n >= 1 && n <= screens.size() ? &screens[n - 1] : nullptr;
      ASSERT_NE(screen, nullptr) << "no screen " << section;
      continue;
    }
    if (line.rfind("present ", 0) == 0 || line.rfind("absent ", 0) == 0) {
      bool present = line[0] == 'p';
      std::string name = line.substr(present ? 8 : 7);
      EXPECT_EQ(fs::exists(ScriptDirectory() / name), present) << line;
      continue;
    }
    if (line.rfind("dumps ", 0) == 0) {
      EXPECT_EQ(screens.size(), std::stoul(line.substr(6)));
      continue;
    }
    size_t mark = line.find_first_of("|^");
    ASSERT_NE(mark, std::string::npos) << line;
    size_t row = std::stoul(line.substr(0, mark));
    std::string want = line.substr(mark + 1);
    ASSERT_TRUE(screen && row >= 1 && row <= screen->size()) << line;
    const std::string& got = (*screen)[row - 1];
    SCOPED_TRACE("screen " + section + ", row " + std::to_string(row));
    if (line[mark] == '|')
      EXPECT_EQ(got, want);
    else
      EXPECT_EQ(got.substr(0, want.size()), want);
  }
}

}  // namespace

TEST(ScreenScripts, EveryScriptShowsItsRows) {
  ASSERT_TRUE(fs::exists(ProgramPath())) << ProgramPath();
  int scripts = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(ScriptFolder())) {
    if (e.path().extension() != ".keys")
      continue;
    fs::path rows = e.path();
    rows.replace_extension(".rows");
    SCOPED_TRACE(e.path().filename().string());
    ASSERT_TRUE(fs::exists(rows));
    CheckRows(rows, RunScript(e.path()));
    fs::remove_all(ScriptDirectory());
    ++scripts;
  }
  EXPECT_GT(scripts, 0);
}
