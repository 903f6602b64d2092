// Cells: the heap records of compiled code and of list and matrix data.
//
// A chain is a singly linked list through `next`. Every pointer inside a
// payload designates the first cell of a chain owned by that cell, so
// FreeCells and CopyCells (value/ValueRecord.h) walk everything below.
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

struct Cell {
  Cell* next = nullptr;            // next cell of the same chain; owned by the chain
  CellKind kind = CellKind::Constant;
  Value value;                     // Constant: the value, owning its text or digits
  int16_t index = 0;               // Parameter: parameter number from 1
  char name[MaxNameLength + 1] = {};  // Parameter, Name: upper-case CP437, NUL-ended
  Cell* args = nullptr;            // Name: argument chain (owned), null for none
  uint8_t op = 0;                  // Operator: OperatorTable row
  Cell* operands = nullptr;        // Operator: operand chain (owned)
  Cell* elements = nullptr;        // List: element chain (owned)
  int16_t count = 0;               // List: -1 constructor, >= 0 a value of that many elements
  Cell* items = nullptr;           // Sublist: chain (owned)
  int16_t rows = 0, columns = 0;   // Matrix
  Cell** matrix = nullptr;         // Matrix: rows*columns element chains, freed by the matrix module
  Cell* rowsChain = nullptr;       // MatrixForm: chain of Row cells (owned)
  Cell* element = nullptr;         // Row: the element (owned)
  uint8_t endOfRow = 0;            // Row: set on the last element of each row
};

// A new cell of `kind` with next null; the payload is the caller's to fill.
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
