// The work file's reading and replacing: only regular files are read, and
// never past the cap; a save through a symbolic link replaces its target
// and keeps the file's mode; a halt leaves the windows' text in a rescue file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lang/LineRecord.h"
#include "modules/Files.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"

namespace fs = std::filesystem;

namespace {

class FileSafety : public ::testing::Test {
protected:
  fs::path dir, home;
  void SetUp() override {
    home = fs::current_path();
    dir = fs::temp_directory_path() / ("qk-files-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(home);
    fs::remove_all(dir);
  }
  static std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// `qk /dev/zero` read until memory ran out; a FIFO hung the start-up.
TEST_F(FileSafety, OnlyRegularFilesAreRead) {
  std::string out = "kept";
  EXPECT_FALSE(ReadWholeFile("/dev/zero", out));
  EXPECT_FALSE(ReadWholeFile(dir.string(), out));
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  EXPECT_FALSE(ReadWholeFile("pipe", out));
  EXPECT_FALSE(ReadWholeFile("missing", out));
  {
    std::ofstream big("big", std::ios::binary);
    big.seekp(16L * 1024 * 1024);
    big.put('x');
  }
  EXPECT_FALSE(ReadWholeFile("big", out));
  EXPECT_EQ(out, "kept");
  std::ofstream("small") << "1+1\n";
  EXPECT_TRUE(ReadWholeFile("small", out));
  EXPECT_EQ(out, "1+1\n");
}

// A save replaced the link with a new 0644 file and left the target stale.
TEST_F(FileSafety, SavesFollowLinksAndKeepTheMode) {
  fs::create_directories("real");
  std::ofstream("real/W.QK") << "old\n";
  ASSERT_EQ(chmod("real/W.QK", 0600), 0);
  fs::create_symlink("real/W.QK", "link.qk");
  ASSERT_TRUE(ReplaceFile("link.qk", "new\n"));
  EXPECT_TRUE(fs::is_symlink("link.qk"));
  EXPECT_EQ(Text("real/W.QK"), "new\n");
  struct stat st;
  ASSERT_EQ(stat("real/W.QK", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A link to a file not made yet makes it; a directory is not replaced.
  fs::create_symlink("real/NEW.QK", "fresh.qk");
  ASSERT_TRUE(ReplaceFile("fresh.qk", "x\n"));
  EXPECT_EQ(Text("real/NEW.QK"), "x\n");
  EXPECT_FALSE(ReplaceFile("real", "x\n"));
  EXPECT_TRUE(fs::is_directory("real"));
  EXPECT_FALSE(fs::exists("real.$$$"));
}

// A leftover v.qk.$$$ (a link or a folder) made every save of v.qk fail.
TEST_F(FileSafety, NothingBesideTheFileStopsASave) {
  std::ofstream("elsewhere") << "not to be written\n";
  fs::create_symlink("elsewhere", "v.qk.$$$");
  fs::create_directory("w.qk.$$$");
  mode_t mask = umask(027);
  bool saved = ReplaceFile("v.qk", "1\n");
  umask(mask);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(ReplaceFile("w.qk", "2\n"));
  EXPECT_EQ(Text("v.qk"), "1\n");
  EXPECT_EQ(Text("w.qk"), "2\n");
  EXPECT_EQ(Text("elsewhere"), "not to be written\n");
  EXPECT_TRUE(fs::is_directory("w.qk.$$$"));
  // Each save leaves only its file: no temporary name stays behind.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir))
    entries += e.path().filename().string().find("$$$") == std::string::npos;
  EXPECT_EQ(entries, 3);
  // A new file has the mode that creating a file gives, not the temporary's 0600.
  struct stat st;
  ASSERT_EQ(stat("v.qk", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A halt (memory gone, too many messages) ended the program with the text
// lost; the text now goes to a new rescue file, never over the work file.
TEST_F(FileSafety, HaltSavesARescueCopy) {
  InitWindows();
  InitFilesModule();
  ASSERT_NE(SaveRescueCopy, nullptr);
  EXPECT_EQ(SaveRescueCopy(), "") << "blank windows have nothing to lose";
  FirstLine->text = "555";
  EXPECT_EQ(SaveRescueCopy(), "Your work was saved in QKRESCUE.QK");
  EXPECT_EQ(SaveRescueCopy(), "Your work was saved in QKRESCUE1.QK");
  EXPECT_EQ(Text("QKRESCUE.QK").substr(0, 4), "555\n");
  FirstLine->text.clear();
  FreeLines(SlotOf(WindowId::Subroutine).firstLine);
  FreeLines(FirstLine);
  FirstLine = CurrentLine = SlotOf(WindowId::Calculator).firstLine = nullptr;
  SlotOf(WindowId::Subroutine).firstLine = nullptr;
  SaveRescueCopy = nullptr;
}

// A character the code page lacks stays in its line as its code and is
// written back by the save: 'a€b' was loaded as AB and lost.
TEST_F(FileSafety, CharactersWithoutACodePageFormSurviveALoadAndSave) {
  std::vector<std::string> calculator, subroutine;
  ParseWorkFile("x = 'a€b'\n2×3\n", calculator, subroutine);
  ASSERT_EQ(calculator.size(), 2u);
  EXPECT_EQ(calculator[0], "x = 'a<U+20AC>b'");
  EXPECT_EQ(calculator[1], "2*3");
  // Written back as the character; a code the page has is text as typed.
  InitWindows();
  FirstLine->text = calculator[0] + " <U+0041> <U+20AC";
  std::string saved = WorkFileText();
  EXPECT_EQ(saved.substr(0, saved.find('\n')), "x = 'a€b' <U+0041> <U+20AC");
  FirstLine->text.clear();
}

}  // namespace
