/*
 * Exercises the store of variables and functions, a list of records linked through older and newer
 * with VariableTop at its newest end. DefineName finds or makes a record for a name and refuses
 * names already taken, while PushVariable and DropNewestVariable work on the top directly.
 * AssignValue hands a record a value made of cells, which the record then owns. Other globals,
 * such as ScopeBase, LastAssigned and the panel positions, point into the same list and must stay
 * valid when a record goes. The fixture compares heap block counts, so a test must free whatever
 * it did not hand over.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/NameRules.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "screen/LineStore.h"
#include "screen/VariablePanel.h"
#include "value/ValueRecord.h"

namespace {

// Each test starts and ends with an empty store and checks that every
// record, cell and text block it made is given back.
class Store : public ::testing::Test {
protected:
  void SetUp() override {
    ErrorText.clear();
    // Emptied before the count is taken, so that records left by an earlier test are not part of
    // it.
    ClearVariables();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    // The store has to give back its records before the count is compared.
    ClearVariables();
    ErrorText.clear();
    EXPECT_EQ(HeapBlocks(), blocks);
  }
  // Defines `name` as kind; returns the record, or null with `message` set.
  VariableRecord* Define(const char* name, uint8_t kind) {
    Cell* cell = NewNameCell(name, nullptr);
    VariableRecord* record = DefineName(cell, kind);
    // The name cell stays the caller's and can be freed at once, whether or not a record was made.
    // The error then moves to message, so the next call starts with none pending.
    FreeCells(cell);
    message = ErrorText;
    ErrorText.clear();
    return record;
  }
  // Returns a new cell, which belongs to the record or list it is given to.
  static Cell* Number(double x) { return NewValueCell(RealValue(x)); }
  // A list value of `elements` (owned) with its count.
  static Cell* List(Cell* elements) { return NewListCell(elements, ChainLength(elements)); }
  // Links two or three cells in order; without c the chain ends at b.
  static Cell* Chain(Cell* a, Cell* b, Cell* c = nullptr) {
    a->next = b;
    b->next = c;
    return a;
  }
  // element counts the panel rows of the record from 0, so row 2 of a flat list is labelled [3].
  // Pass cell to get the value shown in that row too, null when there is none.
  std::string Label(VariableRecord* record, int element, Cell** cell = nullptr) {
    std::string label;
    Cell* c = nullptr;
    VarName({record, element}, label, c);
    if (cell)
      *cell = c;
    return label;
  }
  long blocks = 0;
  std::string message;
};

TEST_F(Store, AssigningTwiceFindsTheRecord) {
  VariableRecord* x = Define("X", VariableRecordKind);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Define("X", VariableRecordKind), x);
  EXPECT_EQ(VariableCount(), 1);
  EXPECT_EQ(FindVariable("X"), x);
  EXPECT_EQ(FindVariable("x"), nullptr) << "names compare exactly";
}

TEST_F(Store, ConflictingNames) {
  Define("F", VariableRecordKind);
  EXPECT_EQ(Define("F", FunctionRecordKind), nullptr);
  EXPECT_EQ(message, "F is the name of one of your variables");
  Define("G", FunctionRecordKind);
  EXPECT_EQ(Define("G", VariableRecordKind), nullptr);
  EXPECT_EQ(message, "G is the name of one of your functions");
  EXPECT_EQ(Define("SIN", VariableRecordKind), nullptr);
  EXPECT_EQ(message, "SIN is the name of a pre-defined operation");
  EXPECT_EQ(VariableCount(), 2) << "no record is made after an error";

  Cell* constant = Number(5);
  // Called directly, since Define can only build name cells; the error therefore has to be cleared
  // by hand.
  EXPECT_EQ(DefineName(constant, VariableRecordKind), nullptr);
  EXPECT_TRUE(ErrorText.ends_with(" is not a variable name")) << ErrorText;
  ErrorText.clear();
  FreeCells(constant);
}

TEST_F(Store, ProcedureNamesAreTaken) {
  EditLine* heading = NewLine(nullptr, nullptr, 1);
  heading->state = StateProcedure;
  heading->targets = NewNameCell("DRAW", nullptr);
  // Linked after heading, so the search from FirstLine must go past DRAW to find AREA. A function
  // heading counts as well as a procedure heading.
  EditLine* other = NewLine(heading, nullptr, 1);
  other->state = StateFunction;
  other->targets = NewNameCell("AREA", nullptr);
  WindowId savedWindow = CurrentWindow;
  EditLine* savedFirst = FirstLine;
  // While the subroutine window is current its list is FirstLine.
  CurrentWindow = WindowId::Subroutine;
  FirstLine = heading;
  EXPECT_EQ(FindProcedure("AREA"), other);
  EXPECT_EQ(Define("DRAW", VariableRecordKind), nullptr);
  EXPECT_EQ(message, "DRAW is the name of a scratchpad procedure");
  heading->state = StateError;
  EXPECT_EQ(FindProcedure("DRAW"), nullptr) << "only compiled headings count";
  // Both globals are restored before the lines are freed, so FirstLine is not left on a freed
  // line.
  CurrentWindow = savedWindow;
  FirstLine = savedFirst;
  FreeLine(other);
  FreeLine(heading);
}

TEST_F(Store, ScopeBaseHidesOlderRecords) {
  VariableRecord* a = PushVariable("A", VariableRecordKind);
  VariableRecord* b = PushVariable("B", VariableRecordKind);
  // The base record itself is hidden along with those older than it: with A as the base, B is
  // still found.
  ScopeBase = a;
  EXPECT_EQ(FindVariable("A"), nullptr);
  EXPECT_EQ(FindVariable("B"), b);
  ScopeBase = b;
  EXPECT_EQ(FindVariable("B"), nullptr);
  EXPECT_NE(Define("B", VariableRecordKind), b) << "a hidden name gets a record of its own";
  // The count takes in hidden records too: A, the old B and the new B.
  EXPECT_EQ(VariableCount(), 3);
  ScopeBase = nullptr;
}

TEST_F(Store, BoundVariablesArePushedAndDropped) {
  PushVariable("I", VariableRecordKind);
  Cell* name = NewNameCell(BoundInternalName("I", 7), nullptr);
  VariableRecord* bound = CreateVariable(name);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(VariableTop, bound);
  AssignValue(bound, Number(1));
  SetShownText(bound, " 1");
  AssignValue(bound, Number(2));  // frees the old value and the cached text
  EXPECT_EQ(bound->shownText, nullptr);
  EXPECT_EQ(Label(bound, 0), "I") << "shown without its suffix";
  DropNewestVariable();
  EXPECT_EQ(FindVariable("I")->name, std::string("I"));
  FreeCells(name);

  // A name cell with an argument stands for the call F(1), which cannot name a variable.
  Cell* call = NewNameCell("F", Number(1));
  EXPECT_EQ(CreateVariable(call), nullptr);
  EXPECT_TRUE(ErrorText.ends_with(" appears where variable name expected")) << ErrorText;
  ErrorText.clear();
  FreeCells(call);
}

TEST_F(Store, RemovingARecordForgetsItsReferences) {
  VariableRecord* a = PushVariable("A", VariableRecordKind);
  VariableRecord* b = PushVariable("B", VariableRecordKind);
  VariableRecord* c = PushVariable("C", VariableRecordKind);
  AssignValue(b, Number(3));
  SetShownText(b, " 3");
  // Each global that can refer to a record is pointed at B, the middle one, so that its removal
  // has to deal with all of them and join A and C.
  LastAssigned = b;
  LastAssignedText = "B";
  PanelTop = {b, 0};
  PanelCursor = {b, 0};
  ScopeBase = b;
  RemoveVariable(b);
  EXPECT_EQ(LastAssigned, nullptr);
  EXPECT_EQ(PanelTop.record, nullptr);
  EXPECT_EQ(PanelCursor.record, nullptr);
  // The base moves to the next older record. Were it null, A would become visible; were it C, C
  // would be hidden.
  EXPECT_EQ(ScopeBase, a) << "the same records stay hidden";
  EXPECT_EQ(FindVariable("A"), nullptr);
  EXPECT_EQ(c->older, a);
  EXPECT_EQ(a->newer, c);
  ScopeBase = nullptr;
  DropNewestVariable();
  EXPECT_EQ(VariableTop, a);
  EXPECT_EQ(a->newer, nullptr);
}

TEST_F(Store, PanelLabels) {
  VariableRecord* x = PushVariable("X", VariableRecordKind);
  AssignValue(x, Number(4));
  VariableRecord* v = PushVariable("V", VariableRecordKind);
  AssignValue(v, List(Chain(Number(1), Number(2), Number(3))));
  VariableRecord* w = PushVariable("W", VariableRecordKind);
  // W is (1, (2, 3)). Nested lists are laid out row by row, so row 0 is W[1] and row 1 is W[2,1],
  // the 2.
  AssignValue(w, List(Chain(Number(1), List(Chain(Number(2), Number(3))))));
  Cell* cell = nullptr;
  EXPECT_EQ(Label(x, 0, &cell), "X");
  EXPECT_EQ(cell, x->value);
  EXPECT_EQ(Label(v, 0), "V[1]");
  EXPECT_EQ(Label(v, 2, &cell), "V[3]");
  EXPECT_EQ(cell, v->value->elements->next->next);
  EXPECT_EQ(Label(w, 1, &cell), "W[2,1]");
  EXPECT_EQ(cell, w->value->elements->next->elements);
  // Row 10 gives the closing line and no cell, even though V has just three values.
  EXPECT_EQ(Label(v, 10, &cell), "  ...more...");
  EXPECT_EQ(cell, nullptr);
  // A record with no value yet still has a row, with its bare name and no cell.
  VariableRecord* empty = PushVariable("E", VariableRecordKind);
  EXPECT_EQ(Label(empty, 0, &cell), "E");
  EXPECT_EQ(cell, nullptr);
  // ((), 7): the empty list takes the first row, so 7 is U[2].
  VariableRecord* u = PushVariable("U", VariableRecordKind);
  AssignValue(u, NewListCell(Chain(NewListCell(nullptr, 0), Number(7)), 2));
  EXPECT_EQ(Label(u, 1, &cell), "U[2]");
  EXPECT_EQ(cell, u->value->elements->next);
}

}  // namespace
