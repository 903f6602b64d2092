// Cells: the heap records of compiled code and of list and matrix data.
//
// A chain is a singly linked list through `next`. Every pointer inside a
// payload designates the first cell of a chain owned by that cell, so
// FreeCells and CopyCells walk everything below.
// Only one payload is in use, chosen by `kind`; the others stay empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "value/ValueRecord.h"

// ORDER: the codes are part of the compiled-code contract; 6 is unused.
enum class CellKind : uint8_t {
  Constant = 0,    // value
  Parameter = 1,   // index, name
  Name = 2,        // name, args
  Operator = 3,    // op, operands
  List = 4,        // elements, count
  Sublist = 5,     // items: indexed expression, then pairs of bounds
  Matrix = 7,      // rows, columns, matrix
  MatrixForm = 8,  // rowsChain: chain of Row cells
  Row = 9,         // element, endOfRow
};

constexpr int MaxNameLength = 12;  // names have 1 to 12 characters
// Separates a bound variable's name from its suffix in a name cell's text
// (names/NameRules makes these names; a user's name never holds it).
constexpr unsigned char BoundMark = 199;

struct VariableRecord;

struct Cell {
  Cell* next = nullptr;  // next cell of the same chain; owned by the chain
  CellKind kind = CellKind::Constant;
  mutable uint32_t symbol =
      0;              // Name: its entry among the names met (names/VariableStore), 0: none yet
  Value value;        // Constant: the value, owning its text or digits
  int16_t index = 0;  // Parameter: parameter number from 1
  char name[MaxNameLength + 1] = {};  // Parameter, Name: upper-case CP437, NUL-ended
  Cell* args = nullptr;               // Name: argument chain (owned), null for none
  uint8_t op = 0;                     // Operator: OperatorTable row
  mutable uint8_t notPlain = 0;       // Operator: set once it is known never to give a plain value
  mutable uint32_t boundShape = 0;    // Name: its name's shape when boundRecord was found (0: none)
  Cell* operands = nullptr;           // Operator: operand chain (owned)
  Cell* elements = nullptr;           // List: element chain (owned)
  int16_t count = 0;                  // List: -1 constructor, >= 0 a value of that many elements
  Cell* items = nullptr;              // Sublist: chain (owned)
  int16_t rows = 0, columns = 0;      // Matrix
  union {
    Cell** matrix = nullptr;  // Matrix: rows*columns element chains, freed by the matrix module
    mutable VariableRecord* boundRecord;  // Name: the record the name found (names/VariableStore)
  };
  Cell* rowsChain = nullptr;  // MatrixForm: chain of Row cells (owned)
  Cell* element = nullptr;    // Row: the element (owned)
  uint8_t endOfRow = 0;       // Row: set on the last element of each row
};

// A new cell of `kind` with next null; the payload is the caller's to fill.
// The fields the evaluator caches in (symbol, notPlain, boundShape) lie in what was
// padding: a cell takes the heap it always took.
static_assert(sizeof(void*) != 8 || sizeof(Cell) == 200,
              "a cell's size is part of the heap figure");

Cell* NewCell(CellKind kind);
// A Name cell with the name cut to 12 characters; it owns `arguments`.
Cell* NewNameCell(std::string_view name, Cell* arguments);
// A Parameter cell for parameter `index` (from 1) called `name`.
Cell* NewParameterCell(int index, std::string_view name);
// A List cell over `elements` (owned) with `count` (-1 for a constructor).
Cell* NewListCell(Cell* elements, int count);
// Sets a cell's name field, cut to 12 characters.
void SetCellName(Cell* c, std::string_view name);
// Number of cells in a chain.
int ChainLength(const Cell* chain);
// The last cell of a chain, or null.
Cell* LastCell(Cell* chain);

// Matrix storage: every Matrix cell owns its element array, rows * columns
// pointers, row by row, each to one element chain.
// A new Matrix cell with every element null.
Cell* NewMatrixCell(int rows, int columns);
// Element (i, j), both from 1; the reference may be assigned (the matrix owns it).
Cell*& MatrixElement(Cell* matrix, int i, int j);
// Frees every element and the element array; the cell itself stays.
void FreeMatrixElements(Cell* matrix);

// Cells holding values. Every cell is taken and given back through platform/Heap.
// Errors: CopyCells sets "Not enough memory to complete this operation" when
// the heap runs short; nothing else here sets the error.
Cell* NewValueCell(const Value& value);  // a deep copy of value in a new constant cell
Cell* NewUndefinedCell();
Cell* NewTrueCell();
Cell* NewFalseCell();
// An operator cell for row `op`; operands := first, then second behind it
// when first is present. The cell takes ownership of both.
Cell* NewOpCell(int op, Cell* first, Cell* second);
// Frees the whole chain and everything below it; `chain` is left null.
void FreeChains(Cell*& chain);  // FreeCells of a chain that is not empty
inline void FreeCells(Cell*& chain) {
  if (chain)
    FreeChains(chain);
}
// Deep copy of a chain; empty after an error.
Cell* CopyCells(const Cell* chain);
// Deep copy of one cell and what hangs under it, without its successors.
Cell* CopyCell(const Cell* cell);

// What a cell is; null is none of these.
inline bool CellIsKind(const Cell* c, CellKind k) { return c && c->kind == k; }
inline bool CellIsList(const Cell* c) { return CellIsKind(c, CellKind::List); }
inline bool CellIsConstant(const Cell* c) { return CellIsKind(c, CellKind::Constant); }
// A matrix value or a matrix written in the code.
inline bool CellIsMatrix(const Cell* c) {
  return CellIsKind(c, CellKind::Matrix) || CellIsKind(c, CellKind::MatrixForm);
}
inline bool CellIsConstantOf(const Cell* c, ValueKind k) {
  return CellIsConstant(c) && c->value.kind == k;
}
inline bool CellIsString(const Cell* c) { return CellIsConstantOf(c, ValueKind::String); }
// Appends a chain at *tail and returns the tail after its last cell.
Cell** AppendChain(Cell** tail, Cell* chain);

bool CellIsWhole(const Cell* c);
bool CellIsZero(const Cell* c);
bool CellIsOne(const Cell* c);
bool CellIsMinusOne(const Cell* c);
bool CellIsUndefined(const Cell* c);
bool CellIsTrue(const Cell* c);
bool CellIsFalse(const Cell* c);

// The operator number of an operator cell (0 for anything else).
int NodeOp(const Cell* node);
