// ListString: the list and string module: list values and their indexes,
// the | operator, sums and products over a bound index or a list, the list
// functions LENGTH AVERAGE STANDEV MAX MIN REGR LIST, and the string
// functions CHR STR ASC UPCASE VAL POS.
//
// Owns no state. A list value's count is the number of positions it takes
// in the variables panel: every element takes one, except a list element
// with elements, which takes as many as its own count (so ((1,2),3) has
// count 3). Lists hold at most MaxListCount positions.
// A bound index (the I of SUM(i^2, i, 1, 10)) lives while the operation
// runs as a variable of its internal name, pushed with CreateVariable and
// removed afterwards, so the user's own I is neither seen nor changed.
// Errors: an index out of range ("Index 4 is out of range 1 to 3"), an index
// that is not a whole number, a range that is not made of real numbers or
// has a step of 0, a list or string that would grow too long, and the
// messages of the evaluator for operands that cannot be combined. After an
// error every routine leaves its result empty (or as the evaluator made it).
#pragma once

#include <cstdint>
#include <string>

#include "value/Real6.h"

struct Cell;
struct Value;
struct VariableRecord;

constexpr int MaxListCount = 32767;  // a list's count is a signed 16-bit figure
constexpr const char* ListTooLongMessage = "A list cannot hold more than 32767 elements";
constexpr int32_t MaxRangeSteps = 2147483647;  // the most values a bound index takes

void InitListStringModule();

// Handlers of the interpreter. Results are new chains the caller owns;
// evaluated lists have a count of 0 or more.
//
// Σ/SUM and PRODUCT: (expression, index, start, end, step) adds or
// multiplies the expression's values, the index running from start by step
// while it has not passed end (an empty range gives 0 or 1); one list
// operand adds or multiplies its elements. Terms that are not numbers are
// combined as formulas, lists element by element. A range that is not made
// of numbers (an unknown end) leaves the whole operation as a formula.
// LENGTH: elements of a list, characters of a string, 1 for anything else.
// AVERAGE: the mean of the elements. STANDEV: the sample standard deviation
// (divisor n - 1; UNDEFINED below two elements). MAX, MIN: the largest and
// smallest number (or string) of a list, nested lists included. REGR(y) or
// REGR(x, y): the least-squares line y = a + b*x as the list (a, b), with
// x = 1, 2, 3 ... for the one-list form. LIST(expression, index, start,
// end, step): the list of the expression's values.
void ListFunction(Cell* node, Cell*& result, bool final);
// A list written in the code (count -1), or a list value wanted as a copy:
// its elements evaluated one by one into a new list.
void EvaluateList(bool final, Cell* list, Cell*& result);
// x[i], x[i:j], x[i, j]: the element, the sub-list (i..j, empty for j = i-1),
// and an element of an element; on a string a character or a substring; on
// a matrix x[i, j] its element and x[i] its row. An unknown x or index
// leaves the selection as a formula.
void EvaluateIndex(bool final, Cell* selection, Cell*& result);
// CHR: the character of a code 0..255; of a list of codes, the string of them.
void ChrFunction(const Cell* x, Cell*& result, bool final);
// STR: the text of a value or formula as the calculator shows it.
void StrFunction(const Cell* x, Cell*& result, bool final);
// ASC: the code of a one-character string; the list of the codes of any
// other string (the empty list for ''); UNDEFINED for anything else.
// `result` holds the evaluator's UNDEFINED cell and is replaced.
void AscFunction(const Value& v, Cell*& result);
void UpcaseValue(const Value& v, Value& out);  // UPCASE; anything not a string is copied
void ValValue(const Value& v, Value& out);     // VAL: the number a text spells, else UNDEFINED
// |: two strings join into one; anything else joins into a list (a list
// operand gives its elements). x and y are read as single cells.
void BarOperator(Cell* x, Cell* y, Cell*& result);
// POS(a, b): the position of the text a in the text b from 1, 0 when absent
// or a is empty; UNDEFINED unless both are strings.
void PosFunction(const Value& a, const Value& b, Cell*& result);
// v[i] = chain, v[i:j] = chain: takes over `chain`. An element is replaced
// by the value; a range by the value's elements (a list) or the value, so
// v[2:3] = (7, 8, 9) grows the list and v[2:1] = (5) inserts before the
// second element; a string's characters are replaced by a string. Fills the
// record, the panel position (element number) of the first element stored
// and the index text ("2", "2,1": the display text is name + "[" + it, a
// prefix of the panel labels of what was stored).
void IndexedAssign(Cell* chain, Cell* target, VariableRecord*& record, int& position,
                   std::string& indexText);

// The plain path's x[i] and x[i] = v on a list variable (interp/PlainEngine).
// An index as EvaluateIndex and IndexedAssign read it: the whole number a
// Real stands for (a tiny rounding error forgiven); false where they report
// "An index must be a whole number".
bool WholeIndexOf(Real6 x, int& n);
// Element i (from 1) of the list the variable `record` holds, as x[i]
// selects it (through the list's index where the list is long); null where
// its value is no list or has no element i (EvaluateIndex then reports).
Cell* ListElementOf(VariableRecord* record, int i);
// v[i] = value, where `element` is ListElementOf(record, i) and both it and
// `value` hold no heap (plain numbers): the value written over the element
// where it lies, and the record left as IndexedAssign leaves it (its shown
// text dropped, the notes of the list's index and last element kept where
// they hold).
void OverwriteListElement(VariableRecord* record, int i, Cell* element, const Value& value);

// The values a bound index takes: start, start + step, ... count of them.
struct BoundRange {
  Real6 start;             // first value
  Real6 step;              // never 0
  int32_t count = 0;       // values in the range; 0 when start has passed end
  Cell* bounds = nullptr;  // Formula: start, end and step as evaluated, chained;
                           // the caller keeps them in its formula or frees them
};
enum class RangeKind { Numbers, Formula, Failed };
// Evaluates the three code cells start, end, step that begin at `startCode`
// into `range`. Formula: one of them is not a constant (an unknown); Failed:
// an error is set ("The range of NAME must be real numbers", "The step of
// NAME must not be 0", "The range of NAME has too many steps").
RangeKind ReadBoundRange(Cell* startCode, int op, BoundRange& range);
// Value number k (from 0) of the range.
Real6 RangeValue(const BoundRange& range, int32_t k);
// The number of panel positions a chain of elements takes (the count rule above).
int ListCount(const Cell* elements);
