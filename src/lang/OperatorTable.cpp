// OperatorTable: name lookup and row access over the constant table.
#include "lang/OperatorTable.h"

#include <algorithm>

// Compile-time checks of the facts the rest of the program leans on: the
// group bounds that the range helpers name, the alias rule and the name
// lengths that LookupOperator and the 12-character name rule assume.
static constexpr bool RowNamed(int op, std::string_view name) {
  return std::string_view(OperatorTable[op].name) == name;
}
static_assert(RowNamed(OP_NO_OP, "NO_OP") && RowNamed(OP_TABLE, "TABLE"));
static_assert(RowNamed(OP_END, "END") && RowNamed(OP_FUNCTION, "FUNCTION"));
static_assert(RowNamed(OP_ERASE, "ERASE") && RowNamed(OP_MATRIXTOL, "MATRIXTOL"));
static_assert(RowNamed(OP_NOT, "NOT") && RowNamed(OP_SETMATRIXTOL, "SETMATRIXTOL"));
static_assert(RowNamed(OP_BAR, "|") && RowNamed(OP_DIVIDE, "/") && RowNamed(OP_DIV, "DIV"));
static_assert(RowNamed(OP_POWER, "^") && RowNamed(OP_POS, "POS") && RowNamed(OP_WI, "WI"));

static constexpr bool NamesFitAndAliasesFollowMainRows() {
  for (int op = 0; op < OperatorRowCount; op++) {
    const OperatorRow& row = OperatorTable[op];
    std::string_view name(row.name);
    if (name.empty() || name.size() > MaxOperatorNameLength)
      return false;
    // An alias of an alias would make lookup answer with an alias number.
    if (row.alias && (op < 2 || OperatorTable[op - 1].alias))
      return false;
    // An alias takes the arguments of its main row.
    if (row.alias && row.count != OperatorTable[op - 1].count)
      return false;
  }
  return true;
}
static_assert(NamesFitAndAliasesFollowMainRows());

// A number outside the table reads as this row.
static constexpr OperatorRow EmptyRow = {"", 0, false, false, -1};

static const OperatorRow& RowOf(int op) {
  if (op < 0 || op >= OperatorRowCount)
    return EmptyRow;
  return OperatorTable[op];
}

int LookupOperator(std::string_view name) {
  name = name.substr(0, std::min(name.size(), size_t(MaxLookupLength)));
  // Downward, so that the first equal row is the highest; row 0 stays out.
  for (int op = OperatorRowCount - 1; op >= 1; op--) {
    if (name != OperatorTable[op].name)
      continue;
    return OperatorTable[op].alias ? op - 1 : op;
  }
  return 0;
}

const char* OperatorName(int op) { return RowOf(op).name; }
int OperatorCount(int op) { return RowOf(op).count; }
bool IsAliasRow(int op) { return RowOf(op).alias; }
bool IsCommandRow(int op) { return RowOf(op).command; }
int DisplayPrecedence(int op) { return RowOf(op).precedence; }
