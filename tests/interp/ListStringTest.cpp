#include "interp/ListString.h"

#include <gtest/gtest.h>

#include <string>

#include "app/BatchSession.h"
#include "lang/Cells.h"
#include "names/VariableStore.h"
#include "value/ValueRecord.h"

namespace {

using ListString = BatchSession;

// List constructors, nesting and the element-wise operators over them.
const BatchCase Lists[] = {
    {"(1,2,3)", "(1,2,3)\n", ""},
    {"((1,2),3)", "((1,2),3)\n", ""},
    {"(1,2,3)+(10,20)", "(11,22)\n", ""},  // the shorter list sets the length
    {"(1,2)*10", "(10,20)\n", ""},
    {"-(1,(2,3))", "(-1,(-2,-3))\n", ""},
    {"e = ()", "()\n", ""},
    {"LENGTH(e+1)", "0\n", ""},
    {"(1,'b')", "(1,'b')\n", ""},
};

TEST_F(ListString, ListsAndElementWiseOperators) { RunSession(Lists); }

// The count of a list is the number of panel rows it takes.
TEST_F(ListString, CountsFollowThePanelPositions) {
  Run("v = ((1,2),3,(),((4,5),6))");
  VariableRecord* v = FindVariable("V");
  ASSERT_TRUE(v && v->value && v->value->kind == CellKind::List);
  EXPECT_EQ(v->value->count, 7);  // 2 + 1 + 1 (an empty element still takes a row) + 3
  EXPECT_EQ(v->value->elements->count, 2);
  Run("w = v|(7,8)");
  EXPECT_EQ(FindVariable("W")->value->count, 9);
}

// x[i], x[i:j], x[i, j] on lists, strings and single values.
const BatchCase Indexes[] = {
    {"v = (1,(2,3),4)", "(1,(2,3),4)\n", ""},
    {"v[1]", "1\n", ""},
    {"v[3]", "4\n", ""},
    {"v[2]", "(2,3)\n", ""},
    {"v[2,2]", "3\n", ""},
    {"v[1:2]", "(1,(2,3))\n", ""},
    {"v[2:3,1]", "(2,4)\n", ""},  // the first of (2,3) and of 4, a single value
    {"v[2:1]", "()\n", ""},
    {"v[4]", "", "Index 4 is out of range 1 to 3\n"},
    {"v[0]", "", "Index 0 is out of range 1 to 3\n"},
    {"v[3:4]", "", "Index 4 is out of range 1 to 3\n"},
    {"v[2,3]", "", "Index 3 is out of range 1 to 2\n"},
    {"v[1.5]", "", "An index must be a whole number\n"},
    {"v['a']", "", "An index must be a whole number\n"},
    {"v[0.1*30]", "4\n", ""},  // rounding noise is forgiven
    {"e = ()", "()\n", ""},
    {"e[1]", "", "Index 1 is out of range: the list is empty\n"},
    {"s = 'hello'", "'hello'\n", ""},
    {"s[1]", "'h'\n", ""},
    {"s[5]", "'o'\n", ""},
    {"s[2:4]", "'ell'\n", ""},
    {"s[6:5]", "''\n", ""},
    {"s[6]", "", "Index 6 is out of range 1 to 5\n"},
    {"t = ''", "''\n", ""},
    {"t[1]", "", "Index 1 is out of range: the string is empty\n"},
    {"n = 7", "7\n", ""},
    {"n[1]", "7\n", ""},  // a single value is a list of one
    {"n[2]", "", "Index 2 is out of range 1 to 1\n"},
    {"u[2]", "U[2]\n", ""},  // an unknown stays a formula
    {"v[k]", "V[K]\n", ""},
};

TEST_F(ListString, IndexesAndRanges) { RunSession(Indexes); }

// v[i] = value and v[i:j] = list, with the messages that keep the variable whole.
const BatchCase Assignments[] = {
    {"v = (1,2,3)", "(1,2,3)\n", ""},
    {"v[2] = 5", "5\n", ""},
    {"v", "(1,5,3)\n", ""},
    {"v[2:3] = (7,8,9)", "(7,8,9)\n", ""},
    {"v", "(1,7,8,9)\n", ""},
    {"v[2:1] = (0)", "0\n", ""},
    {"v", "(1,0,7,8,9)\n", ""},
    {"v[1:5] = ()", "()\n", ""},
    {"v", "()\n", ""},
    {"v = (1,(2,3))", "(1,(2,3))\n", ""},
    {"v[2,1] = 'x'", "'x'\n", ""},
    {"v", "(1,('x',3))\n", ""},
    {"v[1,1] = 2", "", "V[1] is not a list or a string\n"},
    {"v[3] = 1", "", "Index 3 is out of range 1 to 2\n"},
    {"v[1:2,1] = 1", "", "Only the last index of an assignment may be a range\n"},
    {"v", "(1,('x',3))\n", ""},
    {"v = (1,2,3)", "(1,2,3)\n", ""},  // one element takes a list as it is
    {"v[2] = (7,8)", "(7,8)\n", ""},
    {"v", "(1,(7,8),3)\n", ""},
    {"v[2] = ()", "()\n", ""},
    {"v", "(1,(),3)\n", ""},
    {"v[3] = v", "(1,(),3)\n", ""},
    {"v", "(1,(),(1,(),3))\n", ""},
    {"s = 'hello'", "'hello'\n", ""},
    {"s[1] = 'J'", "'J'\n", ""},
    {"s[2:5] = 'ump'", "'ump'\n", ""},
    {"s", "'Jump'\n", ""},
    {"s[1] = 1", "", "Only a string can be stored into a string\n"},
    {"q[1] = 2", "", "Q is not a list or a string\n"},
    {"f(x) = x", "Function Defined\n", ""},
    {"f[1] = 2", "", "F is the name of one of your functions\n"},
};

TEST_F(ListString, IndexedAssignment) { RunSession(Assignments); }

// Elements of a long list, read and assigned through its index, among the
// changes that must make the index again: an element that is or becomes a
// list, a new list in the variable, a copy of it, the variable forgotten.
const BatchCase LongListElements[] = {
    {"s[100] = -100", "-100\n", ""},
    {"s[1] = -1", "-1\n", ""},
    {"(s[1], s[50], s[100], LENGTH(s))", "(-1,50,-100,100)\n", ""},
    {"SUM(s[k], k, 1, 100)", "4848\n", ""},
    {"s[101] = 1", "", "Index 101 is out of range 1 to 100\n"},
    {"s[0]", "", "Index 0 is out of range 1 to 100\n"},
    {"s[3] = (1, 2)", "(1,2)\n", ""},
    {"s[4] = 9", "9\n", ""},
    {"(s[3], s[4], s[5], LENGTH(s))", "((1,2),9,5,100)\n", ""},
    {"s[3] = 3", "3\n", ""},
    {"SUM(s[k], k, 1, 100)", "4853\n", ""},
};
const BatchCase NewLongLists[] = {
    {"s[6]", "12\n", ""},
    {"s[6] = 7", "7\n", ""},
    {"SUM(s[k], k, 1, 100)", "10095\n", ""},
};
const BatchCase CopiedLongLists[] = {
    {"t[1] = 0", "0\n", ""},
    {"(s[1], t[1], t[6], s[100])", "(2,0,7,200)\n", ""},
    {"FORGET(s)", "S forgotten\n", ""},
};

TEST_F(ListString, ElementsOfLongListsReadAndAssigned) {
  Run("s = LIST(k, k, 1, 100)");
  RunSession(LongListElements);
  Run("s = LIST(2*k, k, 1, 100)");  // the same length, perhaps where the old one lay
  RunSession(NewLongLists);
  Run("t = s");
  RunSession(CopiedLongLists);
  Run("s = LIST(3*k, k, 1, 100)");
  EXPECT_EQ(Run("(s[2], t[2])"), "(6,4)");
}

// The record, panel position and index text the entry runner shows.
TEST_F(ListString, IndexedAssignmentReportsItsPlace) {
  Run("v = (1,(2,3),4)");
  struct Place {
    const char* index;  // the bounds, one pair a position
    int low[2], high[2], pairs;
    int position;
    const char* text;
  };
  const Place places[] = {
      {"v[3]", {3, 0}, {3, 0}, 1, 3, "3"},
      {"v[2,2]", {2, 2}, {2, 2}, 2, 2, "2,2"},
      {"v[2]", {2, 0}, {2, 0}, 1, 1, "2"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.index);
    Cell* items = NewNameCell("V", nullptr);
    Cell* tail = items;
    for (int i = 0; i < p.pairs; ++i) {
      tail = tail->next = NewValueCell(RealValue(double(p.low[i])));
      tail = tail->next = NewNameCell("%%", nullptr);
    }
    Cell* target = NewCell(CellKind::Sublist);
    target->items = items;
    VariableRecord* record = nullptr;
    int position = -1;
    std::string text;
    IndexedAssign(NewValueCell(RealValue(9.0)), target, record, position, text);
    EXPECT_EQ(ErrorText, "");
    EXPECT_EQ(record, FindVariable("V"));
    EXPECT_EQ(position, p.position);
    EXPECT_EQ(text, p.text);
    FreeCells(target);
  }
  EXPECT_EQ(Run("v"), "(1,9,9)");
}

// The | operator on lists, strings and scalars.
const BatchCase Joins[] = {
    {"(1,2)|3", "(1,2,3)\n", ""}, {"1|(2,3)", "(1,2,3)\n", ""},
    {"1|2", "(1,2)\n", ""},       {"(1,2)|(3,(4,5))", "(1,2,3,(4,5))\n", ""},
    {"()|()", "()\n", ""},        {"'ab'|'cd'", "'abcd'\n", ""},
    {"''|''", "''\n", ""},        {"'a'|1", "('a',1)\n", ""},
    {"x|1", "(X,1)\n", ""},
};

TEST_F(ListString, BarJoins) { RunSession(Joins); }

// Sums and products over a bound index.
const BatchCase Sums[] = {
    {"SUM(i, i, 1, 10)", "55\n", ""},
    {"Σ(i, i, 1, 10)", "55\n", ""},
    {"SUM(i, i = 1 TO 10 STEP 2)", "25\n", ""},
    {"SUM(i, i, 10, 1, -3)", "22\n", ""},
    {"SUM(i, i, 10, 1)", "0\n", ""},
    {"SUM(k, k, 0, 1, 0.1)", "5.5\n", ""},  // eleven values despite 0.1 not being exact
    {"PRODUCT(i, i, 1, 5)", "120\n", ""},
    {"PRODUCT(i, i, 5, 1)", "1\n", ""},
    {"i = 3", "3\n", ""},
    {"SUM(i, i, 1, i)", "6\n", ""},  // the bound takes the user's I
    {"i", "3\n", ""},
    {"SUM(SUM(i*j, j, 1, i), i, 1, 3)", "25\n", ""},
    {"SUM(i, i, 1, 3)+SUM(i, i, 1, 2)", "9\n", ""},
    {"SUM(x^i, i, 1, 3)", "X+X²+(X^3)\n", ""},
    {"SUM(x, i, 1, 4)", "4*X\n", ""},
    {"SUM((i, 2*i), i, 1, 3)", "(6,12)\n", ""},
    {"SUM(i, i, 1, n)", "Σ(I, I = 1 TO N STEP 1)\n", ""},
    {"n = 4", "4\n", ""},
    {"m = SUM(i, i, 1, p)", "Σ(I, I = 1 TO P STEP 1)\n", ""},
    {"p = 4", "4\n", ""},
    {"m", "10\n", ""},  // the kept formula is computed once P has a value
    {"SUM(1/i, i, 1, 3)", "1.833333\n", ""},
    {"SUM(i, i, 1, 10, 0)", "", "The step of Σ must not be 0\n"},
    {"SUM(i, i, 'a', 3)", "", "The range of Σ must be real numbers\n"},
    {"SUM(i, i, 1, 1E30)", "", "The range of Σ has too many steps\n"},
    {"SUM(SIN('a'), i, 1, 3)", "", "SIN cannot be applied to a string\n"},
    {"SUM('a', i, 1, 3)", "", "+ cannot be applied to a string\n"},
    {"SUM((1,2,3))", "6\n", ""},
    {"SUM(())", "0\n", ""},
    {"PRODUCT(())", "1\n", ""},
    {"PRODUCT((2,3,4))", "24\n", ""},
    {"SUM(((1,2),(3,4)))", "(4,6)\n", ""},
    {"SUM(5)", "5\n", ""},
    {"SUM((1,y))", "1+Y\n", ""},
    {"SUM(z)", "Σ(Z)\n", ""},
};

TEST_F(ListString, SumsAndProducts) {
  RunSession(Sums);
  // Every bound index is gone again, whatever happened to its operation.
  EXPECT_EQ(VariableCount(), 5);  // I, N, M, P and ANS
}

// LENGTH AVERAGE STANDEV MAX MIN REGR LIST.
const BatchCase Statistics[] = {
    {"LENGTH((1,2,3))", "3\n", ""},
    {"LENGTH(((1,2),3))", "2\n", ""},
    {"LENGTH(())", "0\n", ""},
    {"LENGTH('abc')", "3\n", ""},
    {"LENGTH('')", "0\n", ""},
    {"LENGTH(5)", "1\n", ""},
    {"AVERAGE((1,2,3,4))", "2.5\n", ""},
    {"AVERAGE(((1,2),(3,4)))", "(2,3)\n", ""},
    {"AVERAGE(())", "UNDEFINED\n", ""},
    {"AVERAGE(7)", "7\n", ""},
    {"AVERAGE(('a','b'))", "", "+ cannot be applied to a string\n"},
    {"STANDEV(('a','b'))", "", "+ cannot be applied to a string\n"},
    {"STANDEV((2,4,4,4,5,5,7,9))", "2.13809\n", ""},
    {"STANDEV((3,3))", "0\n", ""},
    {"STANDEV(1)", "UNDEFINED\n", ""},
    // A matrix is refused as MAX and MIN refuse it (once handed back unchanged, or UNDEFINED).
    {"AVERAGE({1,2;3,4})", "", "AVERAGE needs a list\n"},
    {"STANDEV({1,2;3,4})", "", "STANDEV needs a list\n"},
    {"SUM({1,2;3,4})", "", "Σ needs a list\n"},
    {"PRODUCT({1,2;3,4})", "", "PRODUCT needs a list\n"},
    {"SUM(({1,2;3,4}, {1,1;1,1}))", "{2,3;4,5}\n", ""},
    {"MAX((3,1,2))", "3\n", ""},
    {"MIN((3,(0,5),2))", "0\n", ""},
    {"MAX(-1)", "-1\n", ""},
    {"MAX(())", "UNDEFINED\n", ""},
    {"MAX(('b','abc'))", "'b'\n", ""},
    {"MIN((1,x))", "MIN((1,X))\n", ""},
    {"REGR((1,2,3),(2,4,6))", "(0,2)\n", ""},
    {"REGR((3,5,7))", "(1,2)\n", ""},
    {"REGR((1,1),(2,3))", "UNDEFINED\n", ""},
    {"REGR((1,2),(1,2,3))", "", "REGR needs two lists of the same length\n"},
    {"REGR((1,'a'))", "", "REGR needs lists of real numbers\n"},
    {"REGR(1)", "", "REGR needs one or two lists of real numbers\n"},
    {"LIST(i^2, i, 1, 4)", "(1,4,9,16)\n", ""},
    {"LIST(i, i, 1, 0)", "()\n", ""},
    {"LIST(LIST(i*j, j, 1, 2), i, 1, 2)", "((1,2),(2,4))\n", ""},
    {"LIST(i, i, 1, 40000)", "", "A list cannot hold more than 32767 elements\n"},
};

TEST_F(ListString, ListFunctions) { RunSession(Statistics); }

// CHR STR ASC UPCASE VAL POS, empty strings included.
const BatchCase Strings[] = {
    {"CHR(65)", "'A'\n", ""},
    {"CHR((72,105))", "'Hi'\n", ""},
    {"CHR(())", "''\n", ""},
    {"CHR(ASC('HAL')+1)", "'IBM'\n", ""},
    {"CHR(256)", "", "CHR needs a whole character code from 0 to 255\n"},
    {"CHR(6.5)", "", "CHR needs a whole character code from 0 to 255\n"},
    {"CHR('a')", "", "CHR cannot be applied to a string\n"},
    {"ASC('A')", "65\n", ""},
    {"ASC('Hi')", "(72,105)\n", ""},
    {"ASC('')", "()\n", ""},
    {"ASC(5)", "UNDEFINED\n", ""},
    {"STR(3.5)", "'3.5'\n", ""},
    {"STR('x')", "'x'\n", ""},
    {"STR(x+1)", "'1+X'\n", ""},
    {"STR((1,2))", "('1','2')\n", ""},
    {"UPCASE('abc1é')", "'ABC1É'\n", ""},
    {"UPCASE('')", "''\n", ""},
    {"UPCASE(5)", "5\n", ""},
    {"VAL('3.5')", "3.5\n", ""},
    {"VAL(' -2 ')", "-2\n", ""},
    {"VAL('.5')", "0.5\n", ""},
    {"VAL('5.')", "5\n", ""},
    {"VAL('abc')", "UNDEFINED\n", ""},
    {"VAL('')", "UNDEFINED\n", ""},
    {"VAL('1E40')", "UNDEFINED\n", ""},
    {"POS('b','abc')", "2\n", ""},
    {"POS('bc','abcbc')", "2\n", ""},
    {"POS('z','abc')", "0\n", ""},
    {"POS('','abc')", "0\n", ""},
    {"POS('a','')", "0\n", ""},
    {"POS(1,'abc')", "UNDEFINED\n", ""},
};

TEST_F(ListString, StringFunctions) { RunSession(Strings); }

}  // namespace
