#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "lang/LineRecord.h"
#include "modules/Files.h"
#include "platform/Heap.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"

namespace {

const std::string Break(1, '\xFF');

// Both windows given logical lines straight, laid out as a load does.
void FillWindows(const std::vector<std::string>& calculator,
                 const std::vector<std::string>& subroutine) {
  InitWindows();
  PlaceWorkLines(calculator, subroutine, false);
  CalculatorSlot.firstLine = FirstLine;
}

std::vector<std::string> LogicalLines(const EditLine* line) {
  std::vector<std::string> out;
  for (; line; line = line->next)
    if (line->piece == 1)
      out.push_back(LogicalText(line));
  return out;
}

TEST(WorkFile, TextOfBothWindowsComesBackExactly) {
  const std::vector<std::string> calculator = {
      "x = 5", "", "long entry " + Break + "with a user break", std::string(100, 'a') + " + b",
      "\xE3*r\xFD"};  // π*r²: code page 437 characters
  const std::vector<std::string> subroutine = {"PROCEDURE P(a)", "  WRITE(a)", "END", ""};
  FillWindows(calculator, subroutine);
  EXPECT_EQ(LogicalLines(FirstLine), calculator);
  EXPECT_EQ(LogicalLines(SubroutineSlot.firstLine), subroutine);
  std::string text = WorkFileText();
  EXPECT_NE(text.find("long entry \twith a user break\n"), std::string::npos);
  EXPECT_NE(text.find("π*r²"), std::string::npos);
  std::vector<std::string> c, s;
  ParseWorkFile(text, c, s);
  EXPECT_EQ(c, calculator);
  EXPECT_EQ(s, subroutine);
  // A user break ends its piece when laid out again.
  EXPECT_EQ(FirstLine->next->next->text, "long entry " + Break);
  FreeLines(FirstLine);
  FreeLines(SubroutineSlot.firstLine);
}

TEST(WorkFile, ForeignTextLoadsWithoutLoss) {
  std::vector<std::string> c, s;
  // A plain file of entries (Windows line ends) is all calculator lines;
  // control characters become blanks; an overlong line is kept in pieces.
  std::string longLine(3000, 'z');
  ParseWorkFile("1+2\r\nA\x01"
                "B\n" +
                    longLine + "\n",
                c, s);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], "1+2");
  EXPECT_EQ(c[1], "A B");
  EXPECT_EQ(c[2].size() + c[3].size(), 3000u);
  EXPECT_TRUE(s.empty());
}

TEST(WorkFile, FailedSaveKeepsTheOldFile) {
  namespace fs = std::filesystem;
  // Of this process alone: other builds run the same tests at the same time.
  fs::path dir = fs::temp_directory_path() / ("qk-workfile-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string name = (dir / "WORK.QK").string();
  ASSERT_TRUE(ReplaceFile(name, "old\n"));
  ASSERT_TRUE(ReplaceFile(name, "new\n"));
  std::ifstream in(name);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "new\n");
  // A directory in the way: the rename fails, nothing is left behind.
  fs::create_directories(dir / "D.QK");
  EXPECT_FALSE(ReplaceFile((dir / "D.QK").string(), "x\n"));
  EXPECT_FALSE(fs::exists(dir / "D.QK.$$$"));
  EXPECT_FALSE(ReplaceFile((dir / "missing" / "W.QK").string(), "x\n"));
  fs::remove_all(dir);
}

}  // namespace
