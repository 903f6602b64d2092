// ListString: the list and string module: sums, products, list and string functions.
#pragma once

#include <string>

struct Cell;
struct Value;
struct VariableRecord;

void InitListStringModule();

// Handlers of the interpreter. Results are new chains the caller owns;
// evaluated lists have a count of 0 or more.
void ListFunction(Cell* node, Cell*& result, bool final);  // Σ PRODUCT LENGTH ... LIST
// A list written in the code (count -1), or a list value wanted as a copy:
// its elements evaluated one by one into a new list.
void EvaluateList(bool final, Cell* list, Cell*& result);
void EvaluateIndex(bool final, Cell* spec, Cell*& result);        // x[i], x[i:j]
void ChrFunction(const Cell* x, Cell*& result, bool final);       // CHR (also of a whole list)
void StrFunction(const Cell* x, Cell*& result, bool final);       // STR
void AscFunction(const Value& v, Cell*& result);                  // ASC
void UpcaseValue(const Value& v, Value& out);                     // UPCASE
void ValValue(const Value& v, Value& out);                        // VAL
void BarOperator(Cell* x, Cell* y, Cell*& result);                // |
void PosFunction(const Value& a, const Value& b, Cell*& result);  // POS
// v[i] = chain: takes over `chain`; fills the record, its panel position
// and the index text for the display of the assignment.
void IndexedAssign(Cell* chain, Cell* target, VariableRecord*& record, int& position,
                   std::string& indexText);
