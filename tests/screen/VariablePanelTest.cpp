#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/Cells.h"
#include "names/VariableStore.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/ValueRecord.h"

namespace {

// A store built by hand: every test starts empty and leaves nothing behind.
class VariablePanel : public ::testing::Test {
protected:
  void SetUp() override {
    InitConsole();
    blocks = HeapBlocks();
    PanelTop = PanelCursor = PanelPosition{};
    LastAssigned = nullptr;
    LastAssignedText.clear();
    LastAssignedByName = false;
  }
  void TearDown() override {
    ClearVariables();
    EXPECT_EQ(HeapBlocks(), blocks);
  }
  static VariableRecord* Scalar(const char* name, double x) {
    VariableRecord* r = PushVariable(name, VariableRecordKind);
    AssignValue(r, NewValueCell(RealValue(x)));
    return r;
  }
  static VariableRecord* List(const char* name, int count) {
    Cell* elements = nullptr;
    for (int i = count; i >= 1; --i) {
      Cell* c = NewValueCell(RealValue(static_cast<double>(i)));
      c->next = elements;
      elements = c;
    }
    VariableRecord* r = PushVariable(name, VariableRecordKind);
    AssignValue(r, NewListCell(elements, count));
    return r;
  }
  static std::vector<std::string> Texts(const std::vector<PanelRow>& rows) {
    std::vector<std::string> t;
    for (const PanelRow& r : rows)
      t.push_back(r.text);
    return t;
  }
  long blocks = 0;
};

TEST_F(VariablePanel, ScalarsAndListsInPositionOrder) {
  VariableRecord* x = Scalar("X", 5);
  List("V", 3);
  std::vector<PanelRow> rows = BuildPanel(PanelPosition{x, 0});
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"X = 5", "V[1] = 1", "V[2] = 2", "V[3] = 3"}));
}

TEST_F(VariablePanel, LongListShowsTenElementsThenMore) {
  VariableRecord* w = List("W", 20);
  std::vector<std::string> texts = Texts(BuildPanel(PanelPosition{w, 0}));
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[0], "W[1] = 1");
  EXPECT_EQ(texts[9], "W[10] = 10");
  EXPECT_EQ(texts[10], "  ...more... ");
  // A list of exactly ten has no "more" row.
  ClearVariables();
  VariableRecord* ten = List("T", 10);
  EXPECT_EQ(Texts(BuildPanel(PanelPosition{ten, 0})).size(), 10u);
}

TEST_F(VariablePanel, HighlightOfTheLastAssignedElementOnly) {
  VariableRecord* w = List("W", 20);
  LastAssigned = w;
  LastAssignedText = "W[2]";
  std::vector<PanelRow> rows = BuildPanel(PanelPosition{w, 0});
  for (const PanelRow& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.highlighted, r.text == "W[2] = 2");
  }
  // The whole list assigned: every element row, but not another variable.
  VariableRecord* w2 = List("W2", 2);
  LastAssignedText = "W";
  rows = BuildPanel(PanelPosition{w, 0});
  EXPECT_TRUE(rows[0].highlighted);
  EXPECT_TRUE(rows[9].highlighted);
  (void)w2;
}

TEST_F(VariablePanel, LayoutOfLongValueTexts) {
  // Rows follow the label when the value does not fit beside it, and a
  // 26 to 40 character text splits before its first " + ".
  VariableRecord* r = PushVariable("LONGNAME", VariableRecordKind);
  AssignValue(r, NewValueCell(RealValue(1.0)));
  SetShownText(r, "12345678901234567890");  // the cache is what the panel shows
  EXPECT_EQ(Texts(PositionRows(PanelPosition{r, 0})),
            (std::vector<std::string>{"LONGNAME =", " 12345678901234567890"}));
  SetShownText(r, "ALPHA*BETA*GAMMA + DELTA*EPSILON");
  EXPECT_EQ(Texts(PositionRows(PanelPosition{r, 0})),
            (std::vector<std::string>{"LONGNAME =", " ALPHA*BETA*GAMMA", " + DELTA*EPSILON"}));
  std::string fifty(50, 'x');
  SetShownText(r, fifty);
  EXPECT_EQ(Texts(PositionRows(PanelPosition{r, 0})),
            (std::vector<std::string>{"LONGNAME =", " " + fifty.substr(0, 26),
                                      " " + fifty.substr(26, 24)}));
}

TEST_F(VariablePanel, MovementsScrollByOneAndBySixteen) {
  VariableRecord* ans = Scalar("ANS", 0);
  ShowVariables(PanelPosition{ans, 0});  // as at start-up
  VariableRecord* last = nullptr;
  for (int i = 1; i <= 30; ++i)
    last = Scalar(("A" + std::to_string(i)).c_str(), i);
  ShowVariables(PanelPosition{last, 0});
  auto row = [](int r) {
    std::string s;
    for (int c = PaneLeft - 1; c < PaneRight; ++c)
      s += static_cast<char>(TextScreen[r - 1][c].ch);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(PaneTop), "A14 = 14");
  EXPECT_EQ(row(PaneBottom), "A30 = 30");
  PanelUp();
  EXPECT_EQ(row(PaneTop), "A13 = 13");
  EXPECT_EQ(row(PaneBottom), "A29 = 29");
  PanelDown();
  EXPECT_EQ(row(PaneBottom), "A30 = 30");
  // Sixteen back from A30 and the top as far back as it goes: the panel
  // starts at the oldest again and ends where it is full.
  PanelPageUp();
  EXPECT_EQ(row(PaneTop), "ANS = 0");
  EXPECT_EQ(row(PaneBottom), "A16 = 16");
  EXPECT_EQ(PanelCursor.record->name, std::string("A16"));
  PanelUp();
  PanelUp();
  PanelPageDown();
  EXPECT_EQ(row(PaneBottom), "A30 = 30");
  // At the end nothing moves.
  PanelDown();
  EXPECT_EQ(row(PaneBottom), "A30 = 30");
}

}  // namespace

namespace {

// A routine stopped by ESC still leaves the panel showing what it assigned.
TEST_F(VariablePanel, DrawnWhileAnErrorIsPending) {
  VariableRecord* n = Scalar("N", 42);
  ErrorText = "Computing interrupted--press any key to continue";
  ShowVariables(PanelPosition{n, 0});
  std::string row;
  for (int c = PaneLeft - 1; c < PaneLeft - 1 + 6; ++c)
    row += static_cast<char>(TextScreen[PaneTop - 1][c].ch);
  EXPECT_EQ(row, "N = 42");
  EXPECT_EQ(ErrorText, "Computing interrupted--press any key to continue")
      << "the error stays pending";
  ErrorText.clear();
}

}  // namespace
