// The vocabulary: lookup by name, the columns of the rows, and that the
// operator numbers the rest of the program names are the rows it means.
#include "value/OperatorTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A name and the row it must be found at, 0 when it is no operator. The names are raw bytes, so
// glyphs are \x escapes.
struct LookupCase {
  const char* name;  // CP437, as the tokenizer hands it over
  int expected;
};

// The row numbers are written out instead of taken from the enumerators, so a row that moves shows
// here even when its enumerator moves with it. An alias gives the number of its main row: WI and
// WINDOW are both 247. SETMATRIXTOL has the full 12 characters, and one letter more or less finds
// nothing, so neither a prefix nor an extension matches.
const LookupCase Lookups[] = {
    {"SUM", 47},
    {"\xE4", 47},  // Σ
    {"PI", 113},
    {"\xE3", 113},  // π
    {"<=", 226},
    {"\xF3", 226},  // ≤
    {">=", 228},
    {"WI", 247},
    {"WINDOW", 247},
    {"GR", 10},
    {"GR3", 63},
    {"SQRT", 150},
    {"sin", 0},  // exact: the tokenizer upper-cases before anyone asks
    {"Sin", 0},
    {"SIN", 152},
    {"NO_OP", 0},  // row 0 is never compared, so NO_OP is an ordinary name
    {"", 0},
    {"ABCDEFGHIJKLM", 0},  // 13 characters: longer than any row
    {"SETMATRIXTOLX", 0},  // a row's name with one more character
    {"SETMATRIXTO", 0},
    {"SETMATRIXTOL", 219},
    {"WRITE@C", 35},
    {"INPUTS@", 89},
    {"\"", 189},
    {"\\", 236},
    {"!", 173},
    {"\xFD", 149},  // ²
    {"\xFB", 150},  // √
    {"\x8C", 111},  // î
    {"\x88", 112},  // ê
    {"\xF2", 228},  // ≥
    {"END", 78},
    {"FUNCTION", 96},
};

TEST(OperatorTable, LookupEdgeCases) {
  for (const LookupCase& c : Lookups) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LookupOperator(c.name), c.expected);
  }
}

TEST(OperatorTable, LongNamesAreNoOperators) {
  // Lookup cuts a name at 34 characters; no row is that long, so a longer
  // name that begins with an operator's name is still an ordinary name.
  EXPECT_EQ(LookupOperator(std::string(34, 'A') + "SIN"), 0);
  // Trailing blanks are not trimmed: the cut leaves SIN and 31 blanks, which equals no row.
  EXPECT_EQ(LookupOperator("SIN" + std::string(40, ' ')), 0);
  EXPECT_EQ(LookupOperator(std::string(500, 'X')), 0);
  // An embedded NUL is a character like any other, not the end of the name.
  EXPECT_EQ(LookupOperator(std::string_view("SIN\0X", 5)), 0);
}

// Looks up each row by its own name. An alias row stands directly after its main row, so its name
// must give the number before it: GR3 in row 64 is found as 63. Row 0 is left out because lookup
// does not compare it.
TEST(OperatorTable, EveryNameIsFoundAtItsRow) {
  for (int op = 1; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    int expected = IsAliasRow(op) ? op - 1 : op;
    EXPECT_EQ(LookupOperator(OperatorName(op)), expected);
  }
}

// A name used twice would make one of the two rows impossible to reach by name. Row 0 is included
// here, unlike in the lookup round above.
TEST(OperatorTable, NamesAreUniqueAndFitTwelveCharacters) {
  // Holds copies as std::string, so the names are compared by text and not by address.
  std::set<std::string> seen;
  for (int op = 0; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    std::string name = OperatorName(op);
    EXPECT_GE(name.size(), 1u);
    EXPECT_LE(name.size(), size_t(MaxOperatorNameLength));
    EXPECT_TRUE(seen.insert(name).second) << name;
  }
}

TEST(OperatorTable, ExactlyTheFifteenAliasRows) {
  const std::set<int> aliases = {OP_IMP,      OP_DTG,        OP_GR,       OP_QU,       OP_SK,
                                 OP_PA,       OP_PO,         OP_SUM,      OP_GR3,      OP_PA3,
                                 OP_PI_ALIAS, OP_SQRT_ALIAS, OP_LE_ALIAS, OP_GE_ALIAS, OP_WI};
  // A set drops duplicates, so fewer than 15 means that two of these enumerators share a number.
  EXPECT_EQ(aliases.size(), 15u);
  int count = 0;
  for (int op = 0; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    EXPECT_EQ(IsAliasRow(op), aliases.count(op) == 1);
    // The bool adds 1 for each alias row.
    count += IsAliasRow(op);
  }
  // With the row-by-row check above, this also catches a listed enumerator that lies outside the
  // table: the loop would never reach it, and the count would fall short.
  EXPECT_EQ(count, 15);
}

// Row ranges, both ends included, written from the argument-count list.
struct CountRange {
  // -1 marks a row without one fixed number of arguments: SUM(v) and SUM(i^2, i, 1, 10) both
  // compile.
  int count;
  int first, last;
};

// The single rows 149, 173 and 189 are the square sign, the factorial and the transpose mark. They
// follow their operand and take no argument list, so they count 0 in the midst of rows that count
// 1, although IsOneOperandOp includes them. The ranges must stay disjoint, leave no gap and end at
// the last row.
const CountRange CountRanges[] = {
    {-1, 1, 3},    {-1, 6, 7},    {-1, 41, 41},  {-1, 47, 49},  {-1, 62, 62},  {-1, 86, 87},
    {-1, 90, 90},  {-1, 95, 96},  {0, 0, 0},     {0, 28, 28},   {0, 78, 85},   {0, 92, 94},
    {0, 97, 146},  {0, 149, 149}, {0, 173, 173}, {0, 189, 189}, {1, 4, 4},     {1, 25, 27},
    {1, 31, 31},   {1, 35, 35},   {1, 37, 37},   {1, 50, 54},   {1, 58, 58},   {1, 61, 61},
    {1, 69, 72},   {1, 77, 77},   {1, 91, 91},   {1, 147, 148}, {1, 150, 172}, {1, 174, 188},
    {1, 190, 219}, {2, 5, 5},     {2, 8, 15},    {2, 22, 24},   {2, 29, 30},   {2, 32, 33},
    {2, 45, 45},   {2, 55, 55},   {2, 59, 60},   {2, 73, 73},   {2, 220, 245}, {3, 34, 34},
    {3, 36, 36},   {3, 46, 46},   {3, 67, 67},   {3, 246, 246}, {4, 18, 21},   {4, 39, 40},
    {4, 42, 44},   {4, 56, 56},   {4, 88, 89},   {4, 247, 248}, {5, 16, 17},   {5, 38, 38},
    {6, 74, 74},   {7, 57, 57},   {7, 75, 76},   {9, 63, 64},   {12, 68, 68},  {16, 65, 66},
};

TEST(OperatorTable, ArgumentCountsCoverEveryRow) {
  int expected[OperatorRowCount];
  // -99 means "not listed yet"; -1 would not do, since it is a real value in the list. A row that
  // no range covers keeps it and fails in the comparison below.
  std::fill(std::begin(expected), std::end(expected), -99);
  for (const CountRange& r : CountRanges)
    for (int op = r.first; op <= r.last; op++) {
      // Checked before the row is filled, so overlapping ranges are reported even when both give
      // the same count.
      EXPECT_EQ(expected[op], -99) << "row " << op << " listed twice";
      expected[op] = r.count;
    }
  for (int op = 0; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    EXPECT_EQ(OperatorCount(op), expected[op]);
  }
}

// Reaches the counts through the enumerators, so a name tied to the wrong row can fail here while
// the numeric ranges still hold.
TEST(OperatorTable, ArgumentCountSpotChecks) {
  const struct {
    int op;
    int count;
  } checks[] = {
      {OP_TABLE, -1},  {OP_SIGMA, -1},    {OP_WRITE, -1},    {OP_PRINTGRAPH, 0}, {OP_PI, 0},
      {OP_SQUARE, 0},  {OP_FACT, 0},      {OP_TRANSPOSE, 0}, {OP_SOLVEPOLY, 1},  {OP_SIN, 1},
      {OP_SQRT, 1},    {OP_RETURN, 1},    {OP_GRAPH, 2},     {OP_PLUS, 2},       {OP_POS, 2},
      {OP_WRITEAT, 3}, {OP_TEXTCOLOR, 3}, {OP_POLARG, 4},    {OP_WINDOW, 4},     {OP_INPUTSAT, 4},
      {OP_PARAMG, 5},  {OP_FILL, 5},      {OP_FIELD, 6},     {OP_MATRIX, 7},     {OP_LEVELC, 7},
      {OP_GRAPH3D, 9}, {OP_CURVE3D, 12},  {OP_PARAMG3D, 16},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(OperatorName(c.op));
    EXPECT_EQ(OperatorCount(c.op), c.count);
  }
}

// The main row is the one before, so the loop starts at 1 to keep op - 1 inside the table. GR3 in
// row 64 must count 9 like GRAPH3D in row 63.
TEST(OperatorTable, AnAliasTakesTheArgumentsOfItsMainRow) {
  for (int op = 1; op < OperatorRowCount; op++) {
    if (!IsAliasRow(op))
      continue;
    EXPECT_EQ(OperatorCount(op), OperatorCount(op - 1)) << OperatorName(op);
  }
}

TEST(OperatorTable, CommandRows) {
  // The command rows by number. Alias rows are not uniform: row 11 (GR) carries the mark along
  // with row 10, but 64, 66 and 248 do not, although 63, 65 and 247 do. The mark therefore has to
  // be read from the row that lookup returns, not from the alias row itself.
  auto listed = [](int op) {
    return (op >= 1 && op <= 3) || (op >= 8 && op <= 38) || op == 41 || op == 63 || op == 65 ||
           op == 67 || op == 68 || (op >= 77 && op <= 108) || op == 246 || op == 247;
  };
  for (int op = 0; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    EXPECT_EQ(IsCommandRow(op), listed(op));
  }
  // What the compiler sees: a word found through an alias carries the mark
  // of its main row.
  for (const char* name : {"GR", "DTG", "PA", "GR3", "PA3", "WI"})
    EXPECT_TRUE(IsCommandRow(LookupOperator(name))) << name;
  // Aliases again, or glyph operators by their typed names, whose main rows carry no mark.
  for (const char* name : {"SUM", "IMP", "PI", "SQRT", "<=", ">="})
    EXPECT_FALSE(IsCommandRow(LookupOperator(name))) << name;
}

// Lower numbers bind tighter. These groups serve display and are not the compiler's levels: AND
// and OR share group 4 here, while the compiler reads a AND b OR c with the AND inside the OR.
TEST(OperatorTable, DisplayPrecedenceGroups) {
  const struct {
    int precedence;
    std::set<int> rows;
  } groups[] = {
      {0, {OP_ATAN2, OP_ROOT, OP_POWER}},
      {1, {OP_TIMES, OP_DIVIDE, OP_LEFTDIV, OP_ELDIV, OP_ELTIMES, OP_DIV, OP_MOD}},
      {2, {OP_PLUS, OP_MINUS}},
      {3, {OP_LT, OP_GT, OP_LE, OP_LE_ALIAS, OP_GE, OP_GE_ALIAS, OP_EQ, OP_NE}},
      {4, {OP_AND, OP_OR, OP_XOR}},
      {5, {OP_BAR}},
  };
  for (int op = 0; op < OperatorRowCount; op++) {
    SCOPED_TRACE(op);
    // A row in none of the groups must report -1, row 0 included.
    int expected = -1;
    for (const auto& g : groups)
      if (g.rows.count(op))
        expected = g.precedence;
    EXPECT_EQ(DisplayPrecedence(op), expected);
    // Ties the groups to the numbering: exactly rows 220 to 243 have a precedence. Rows 244 and
    // 245 take two operands too, but have none.
    EXPECT_EQ(expected >= 0, op >= 220 && op <= 243);
  }
}

// An operator number as the program names it, and the word or glyph its row must hold.
struct EnumeratorCase {
  int op;
  const char* name;
};

// Every enumerator spelled like its word: OP_GRAPH must name the row "GRAPH".
#define ROW(word) {OP_##word, #word},
// clang-format off
const EnumeratorCase WordEnumerators[] = {
    ROW(NO_OP) ROW(TABLE) ROW(SOLVE) ROW(FSOLVE) ROW(SOLVEPOLY) ROW(EVALPOLY) ROW(IMPLICIT)
    ROW(IMP) ROW(DOTGRAPH) ROW(DTG) ROW(GRAPH) ROW(GR) ROW(QUICKG) ROW(QU) ROW(SKETCH) ROW(SK)
    ROW(PARAMG) ROW(PA) ROW(POLARG) ROW(PO) ROW(LINE) ROW(RECT) ROW(PLOT) ROW(MARK) ROW(UNMARK)
    ROW(LOADGRAPH) ROW(SAVEGRAPH) ROW(FSAVEGRAPH) ROW(PRINTGRAPH) ROW(SAVE) ROW(FSAVE) ROW(PRINT)
    ROW(LOAD) ROW(LISTG) ROW(FILL) ROW(FREQUENCIES) ROW(HISTOGRAM) ROW(FORGET) ROW(IN) ROW(FIN)
    ROW(INTEG) ROW(DIF) ROW(DIFFG) ROW(SUM) ROW(PRODUCT) ROW(LENGTH) ROW(AVERAGE) ROW(STANDEV)
    ROW(MAX) ROW(MIN) ROW(REGR) ROW(LIST) ROW(MATRIX) ROW(MEDIT) ROW(ONES) ROW(ZERO) ROW(EYE)
    ROW(RANDOM) ROW(GRAPH3D) ROW(GR3) ROW(PARAMG3D) ROW(PA3) ROW(MATRIXG) ROW(CURVE3D) ROW(EVAL)
    ROW(DIAG) ROW(ROWVECTOR) ROW(COLVECTOR) ROW(SORT) ROW(FIELD) ROW(TRAJ) ROW(LEVELC)
    ROW(DISPLAY) ROW(END) ROW(IF) ROW(ELSE) ROW(WHILE) ROW(REPEAT) ROW(UNTIL) ROW(FOR) ROW(EXIT)
    ROW(INPUT) ROW(INPUTS) ROW(WRITE) ROW(RETURN) ROW(GRAPHICS) ROW(TEXT) ROW(PAUSE)
    ROW(PROCEDURE) ROW(FUNCTION) ROW(ERASE) ROW(AXISON) ROW(AXISOFF) ROW(BEEP) ROW(DEGREE)
    ROW(RADIAN) ROW(THICKLINE) ROW(THINLINE) ROW(THICKTEXT) ROW(THINTEXT) ROW(KEEPLINE)
    ROW(VARYLINE) ROW(WORDWRAPON) ROW(WORDWRAPOFF) ROW(UNDEFINED) ROW(TRUE) ROW(FALSE) ROW(CROSSX)
    ROW(CROSSY) ROW(COLOR) ROW(BKCOLOR) ROW(BLACK) ROW(BLUE) ROW(GREEN) ROW(CYAN) ROW(RED)
    ROW(MAGENTA) ROW(BROWN) ROW(LIGHTGRAY) ROW(DARKGRAY) ROW(LIGHTBLUE) ROW(LIGHTGREEN)
    ROW(LIGHTCYAN) ROW(LIGHTRED) ROW(LIGHTMAGENTA) ROW(YELLOW) ROW(WHITE) ROW(MAXCOLOR)
    ROW(WINDOWLEFT) ROW(WINDOWRIGHT) ROW(WINDOWTOP) ROW(WINDOWBOTTOM) ROW(INTOL) ROW(INDEPTH)
    ROW(SOLVETOL) ROW(MATRIXTOL) ROW(NOT) ROW(CHS) ROW(SIN) ROW(COS) ROW(TAN) ROW(COT) ROW(SEC)
    ROW(CSC) ROW(ASIN) ROW(ACOS) ROW(ATAN) ROW(EXP) ROW(LN) ROW(LOG10) ROW(SINH) ROW(COSH)
    ROW(TANH) ROW(ASINH) ROW(ACOSH) ROW(ATANH) ROW(ABS) ROW(INT) ROW(FRAC) ROW(LNGAMMA) ROW(HEX)
    ROW(BIN) ROW(INTEGER) ROW(RE) ROW(IM) ROW(PAR) ROW(FIX) ROW(FLOAT) ROW(ISALIST) ROW(ISBIGNUM)
    ROW(NUMERATOR) ROW(DENOMINATOR) ROW(CONJ) ROW(TRANS) ROW(DET) ROW(TRACE) ROW(LU) ROW(QR)
    ROW(RREF) ROW(RANK) ROW(ROWS) ROW(COLS) ROW(BALANCE) ROW(CHARPOLY) ROW(EIGENVAL) ROW(EIG)
    ROW(SVD) ROW(PINV) ROW(COND) ROW(ASC) ROW(CHR) ROW(UPCASE) ROW(STR) ROW(VAL) ROW(PRECISION)
    ROW(SETINTOL) ROW(SETINDEPTH) ROW(SETSOLVETOL) ROW(WAIT) ROW(SETCOLOR) ROW(SETBKCOLOR)
    ROW(AXISCOLOR) ROW(LINESTYLE) ROW(SETMATRIXTOL) ROW(AND) ROW(OR) ROW(XOR) ROW(ATAN2) ROW(ROOT)
    ROW(DIV) ROW(MOD) ROW(BINOM) ROW(POS) ROW(TEXTCOLOR) ROW(WINDOW) ROW(WI)
};
// clang-format on
#undef ROW

// The enumerators that give a symbol or an @ a word, and the aliases that
// share their main row's word.
const EnumeratorCase OtherEnumerators[] = {
    {OP_WRITEAT, "WRITE@"},
    {OP_WRITEATC, "WRITE@C"},
    {OP_VWRITEAT, "VWRITE@"},
    {OP_VWRITEATC, "VWRITE@C"},
    {OP_SIGMA, "\xE4"},  // Σ
    {OP_INPUTAT, "INPUT@"},
    {OP_INPUTSAT, "INPUTS@"},
    {OP_I, "\x8C"},   // î
    {OP_E, "\x88"},   // ê
    {OP_PI, "\xE3"},  // π
    {OP_PI_ALIAS, "PI"},
    {OP_SQUARE, "\xFD"},  // ²
    {OP_SQRT, "\xFB"},    // √
    {OP_SQRT_ALIAS, "SQRT"},
    {OP_FACT, "!"},
    {OP_TRANSPOSE, "\""},
    {OP_BAR, "|"},
    {OP_LT, "<"},
    {OP_GT, ">"},
    {OP_LE, "\xF3"},  // ≤
    {OP_LE_ALIAS, "<="},
    {OP_GE, "\xF2"},  // ≥
    {OP_GE_ALIAS, ">="},
    {OP_EQ, "=="},
    {OP_NE, "<>"},
    {OP_PLUS, "+"},
    {OP_MINUS, "-"},
    {OP_TIMES, "*"},
    {OP_DIVIDE, "/"},
    {OP_LEFTDIV, "\\"},
    {OP_ELDIV, "./"},
    {OP_ELTIMES, ".*"},
    {OP_POWER, "^"},
};

// An enumerator that slipped by one row would still be a valid number, so each is compared with
// the text of its row, and together they must cover the table.
TEST(OperatorTable, EnumeratorsNameTheirRows) {
  std::set<int> covered;
  auto check = [&](const EnumeratorCase& c) {
    SCOPED_TRACE(c.name);
    // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(OperatorName(c.op), c.name);
    // insert reports false for a row already covered, so two names for one number fail even if the
    // text fits.
    EXPECT_TRUE(covered.insert(c.op).second) << "two enumerators of row " << c.op;
  };
  for (const EnumeratorCase& c : WordEnumerators)
    check(c);
  for (const EnumeratorCase& c : OtherEnumerators)
    check(c);
  // No duplicates and as many entries as rows mean that each row has its enumerator. A number
  // outside the table cannot fill the count unnoticed, because its name reads as "" and fails
  // above.
  EXPECT_EQ(covered.size(), size_t(OperatorRowCount));
}

// The accessors must take any int without reading past the table. The name is an empty string and
// not null, so it can be compared or printed directly.
TEST(OperatorTable, NumbersOutsideTheTableReadAsAnEmptyRow) {
  // 249 is the first number past the last row, 248.
  for (int op : {-1, 249, 255, 1000}) {
    SCOPED_TRACE(op);
    EXPECT_STREQ(OperatorName(op), "");
    EXPECT_EQ(OperatorCount(op), 0);
    EXPECT_FALSE(IsAliasRow(op));
    EXPECT_FALSE(IsCommandRow(op));
    EXPECT_EQ(DisplayPrecedence(op), -1);
  }
}

// The group tests are plain number ranges with both ends included, so inserting or moving a row
// shifts their limits.
TEST(OperatorTable, NumberRanges) {
  const struct {
    bool (*test)(int);
    const char* group;
    int first, last;
  } groups[] = {
      {IsSpecialArgumentOp, "special arguments", 1, 96},
      {IsStatementKeyword, "statement keywords", 78, 96},
      {IsNoOperandOp, "no operands", 97, 146},
      {IsOneOperandOp, "one operand", 147, 219},
      {IsTwoOperandOp, "two operands", 220, 245},
  };
  // Running from -1 to 256 checks both edges of each range and numbers outside the table, which
  // belong to no group.
  for (const auto& g : groups)
    for (int op = -1; op <= 256; op++)
      EXPECT_EQ(g.test(op), op >= g.first && op <= g.last) << g.group << " " << op;
  // Rows 236 to 240 are a gap between the two ranges that stop a product, and 244 and 245 do not
  // stop one either, although all of these take two operands.
  for (int op = -1; op <= 256; op++)
    EXPECT_EQ(StopsImplicitProduct(op), (op >= 220 && op <= 235) || (op >= 241 && op <= 243)) << op;
  // The groups by operand split the table between them, 246 and 247 aside.
  for (int op = 1; op < OperatorRowCount; op++) {
    // Adds the bools to count the groups that claim the row. IsStatementKeyword is left out
    // because its rows 78 to 96 lie inside the special arguments and would count twice.
    int groupsOfRow =
        IsSpecialArgumentOp(op) + IsNoOperandOp(op) + IsOneOperandOp(op) + IsTwoOperandOp(op);
    // The conditional binds more loosely than ||, so any of the three names gives 0 and every
    // other row 1. WI is the alias row after WINDOW, which makes 246 to 248 the rows without a
    // group.
    EXPECT_EQ(groupsOfRow, op == OP_TEXTCOLOR || op == OP_WINDOW || op == OP_WI ? 0 : 1) << op;
  }
  EXPECT_TRUE(IsStatementKeyword(LookupOperator("WHILE")));
  // ERASE is a command as well, but being a command does not make a word a statement keyword.
  EXPECT_FALSE(IsStatementKeyword(LookupOperator("ERASE")));
  // ATAN2 lies in the gap of the range check above, while the power sign lies in one of the
  // stopping ranges.
  EXPECT_FALSE(StopsImplicitProduct(OP_ATAN2));
  EXPECT_TRUE(StopsImplicitProduct(OP_POWER));
}

}  // namespace
