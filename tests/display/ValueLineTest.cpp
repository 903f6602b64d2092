// Value lines: results cut to their width, the full-screen pager, and the
// trace dump on the printer.
#include <gtest/gtest.h>

#include "TempFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "display/ValueLine.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

namespace {

// K and Str each make one detached cell that the test must free, either directly or as part of a
// chain.
Cell* K(double x) { return NewValueCell(RealValue(x)); }
Cell* Str(const std::string& s) {
  Value v = NewStringValue(s);
  Cell* c = NewValueCell(v);
  // The local value's hold ends here, while the cell goes on showing the string; TearDown's block
  // count relies on such releases being paired.
  ReleaseValue(v);
  return c;
}
// Links the cells in the order given: link points at the field to fill next, first the head and
// then each cell's next. An empty list gives nullptr, and one FreeCells on the head frees the
// whole chain.
Cell* Chain(std::initializer_list<Cell*> cells) {
  Cell* first = nullptr;
  Cell** link = &first;
  for (Cell* c : cells) {
    *link = c;
    link = &c->next;
  }
  return first;
}

class ValueLines : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    InitConsole();
    ClearKeys();
    SaveStartupScreen();
    // Counted last, so that blocks taken by the console setup and the saved screen are not charged
    // to the test.
    blocks = HeapBlocks();
  }
  void TearDown() override {
    // Compared before the backend stops and the screen is restored, so a test must have freed its
    // cells by the end of its body.
    EXPECT_EQ(HeapBlocks(), blocks);
    StopBackend();
    ClearKeys();
    RestoreStartupScreen();
  }
  // A failed ASSERT leaves only this helper, not the calling test, and it needs a void return
  // type.
  static void Type(const std::string& script) {
    std::string message;
    ASSERT_TRUE(StartHeadlessBackend(script, false, message)) << message;
  }
  long blocks = 0;
};

TEST_F(ValueLines, CellsAreSeparatedAndStringsQuoted) {
  Cell* c = Chain({K(1), Str("ab"), K(2.5)});
  EXPECT_EQ(ValueLine(c, false, 54), "1,'ab',2.5");
  EXPECT_EQ(FirstValueLine(c, false, 50), "1");
  FreeCells(c);
  EXPECT_EQ(ValueLine(nullptr, false, 54), "NIL");
}

TEST_F(ValueLines, LongResultsAreCutToTheirWidth) {
  // length counts the x's without their quotes. At width 30, one quote, 26 x's and the three dots
  // make exactly 30; the closing quote is lost in the cut.
  struct {
    size_t length;
    int width;
    std::string shown;
  } cases[] = {
      {52, 54, "'" + std::string(52, 'x') + "'"},    // 54 characters fit
      {53, 54, "'" + std::string(50, 'x') + "..."},  // 55 do not: 51 and the mark
      {60, 50, "'" + std::string(46, 'x') + "..."},  // the variable listing
      {60, 30, "'" + std::string(26, 'x') + "..."},
  };
  for (const auto& c : cases) {
    Cell* s = Str(std::string(c.length, 'x'));
    EXPECT_EQ(ValueLine(s, false, c.width), c.shown);
    FreeCells(s);
  }
}

// With paging, a result that does not fit is shown whole on the cleared
// screen with the prompt; a key brings the screen, window and cursor back.
TEST_F(ValueLines, PagingShowsTheWholeResultFirst) {
  WriteText("calculator screen");
  SetWindow(2, 24, 58, 24);
  GotoXY(3, 1);
  Cell* s = Str(std::string(53, 'y'));
  // 53 letters and two quotes make 55, one over the width, so the pager opens. The script has the
  // paged screen written to standard output, then presses k to answer the prompt.
  Type("<dump>k");
  testing::internal::CaptureStdout();
  std::string line = ValueLine(s, true, 54);
  std::string dump = testing::internal::GetCapturedStdout();
  FreeCells(s);
  EXPECT_EQ(line, "'" + std::string(50, 'y') + "...");
  EXPECT_NE(dump.find("'" + std::string(53, 'y') + "'\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Push any key to continue."), std::string::npos) << dump;
  // The prompt has used up the k.
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(TextScreen[0][0].ch, 'c') << "the screen is restored";
  // The one screen left is SetUp's; the pager's own is gone again.
  EXPECT_EQ(SavedScreenCount(), 1);
  EXPECT_EQ(WindowLeft(), 2);
  EXPECT_EQ(WindowTop(), 24);
  EXPECT_EQ(WindowRight(), 58);
  EXPECT_EQ(WhereX(), 3);
}

// No script is started here, so no key would come if the call waited for one.
TEST_F(ValueLines, PagingOfAShortResultWaitsForNothing) {
  Cell* c = K(42);
  EXPECT_EQ(ValueLine(c, true, 54), "42");
  FreeCells(c);
  EXPECT_EQ(SavedScreenCount(), 1);
}

TEST(NegateText, TrailingPlusBecomesMinus) {
  std::string a = "x+", b = "x", c;
  NegateText(a);
  NegateText(b);
  // With no plus to replace, the minus is appended, even to an empty text.
  NegateText(c);
  EXPECT_EQ(a, "x-");
  EXPECT_EQ(b, "x-");
  EXPECT_EQ(c, "-");
}

std::string DumpOf(const Cell* chain) {
  std::string path = TempFileFor("trace.txt");
  // A file left by an earlier run must not mix with this dump.
  std::remove(path.c_str());
  SetPrinterFile(path);
  TraceDump(chain);
  // Closed before reading, so that the whole dump is in the file.
  ClosePrinter();
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TraceDump, OneLinePerCellIndentedByDepth) {
  long blocks = HeapBlocks();
  Cell* index = NewCell(CellKind::Sublist);
  index->items = Chain({NewNameCell("V", nullptr), K(2), NewNameCell("%%", nullptr)});
  Cell* m = NewMatrixCell(1, 2);
  MatrixElement(m, 1, 1) = K(7);
  MatrixElement(m, 1, 2) = NewTrueCell();
  // The chain takes over index and m, so freeing tree frees everything built here.
  Cell* tree = Chain({
      NewOpCell(OP_PLUS, NewOpCell(OP_SIN, NewParameterCell(1, "X"), nullptr), K(2)),
      NewListCell(Chain({K(1), Str("skipped"), NewUndefinedCell()}), 3),
      index,
      NewNameCell("F", Chain({K(-1)})),
      m,
  });
  // Each level indents by one space. The string element gets no line, though the list's count
  // still says 3.
  EXPECT_EQ(DumpOf(tree), "+\n SIN\n  * 1*X\n 2\n"
                          "LIST    3\n 1\n UNDEFINED\n"
                          "SUBLIST\n V\n 2\n %%\n"
                          "F\n -1\n"
                          "MATRIX  1  2\n 7\n TRUE\n");
  EXPECT_EQ(DumpOf(nullptr), "NIL\n");
  FreeCells(tree);
  EXPECT_EQ(HeapBlocks(), blocks);
}

// A formula nested far deeper than a trace line is worth reading (one the
// evaluator stopped as too complex overflowed the stack here before) is
// dumped to a depth and "..." for the rest.
TEST(TraceDump, ADeepFormulaIsCutShort) {
  Cell* tree = K(1);
  for (int k = 0; k < 5000; ++k)
    tree = NewOpCell(OP_MINUS, tree, nullptr);
  std::string dump = DumpOf(tree);
  // Depths 0 to 256 give 257 operator lines, and the dots make 258. That last line is 257 spaces,
  // three dots and a newline: 261 characters.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 258);
  EXPECT_EQ(dump.substr(dump.size() - 261), std::string(257, ' ') + "...\n");
  FreeCells(tree);
}

}  // namespace
