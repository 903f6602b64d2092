// OperatorTable: name lookup and row access over the constant table.
#include "value/OperatorTable.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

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

// Every name with the row a lookup gives for it, made once: the
// interpreter asks for each name it meets on every evaluation, so a scan of
// 248 names per lookup would dominate a procedure call.
static const std::unordered_map<std::string_view, int>& NameIndex() {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> m;
    // Upward, so that of two equal names the highest row wins, as a
    // downward search finds it first; row 0 stays out.
    for (int op = 1; op < OperatorRowCount; op++)
      m[OperatorTable[op].name] = OperatorTable[op].alias ? op - 1 : op;
    return m;
  }();
  return index;
}

int LookupOperator(std::string_view name) {
  name = name.substr(0, std::min(name.size(), size_t(MaxLookupLength)));
  auto found = NameIndex().find(name);
  return found == NameIndex().end() ? 0 : found->second;
}

const char* OperatorName(int op) { return RowOf(op).name; }
int OperatorCount(int op) { return RowOf(op).count; }
bool IsAliasRow(int op) { return RowOf(op).alias; }
bool IsCommandRow(int op) { return RowOf(op).command; }
int DisplayPrecedence(int op) { return RowOf(op).precedence; }
