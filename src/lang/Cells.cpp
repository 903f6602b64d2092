#include "lang/Cells.h"

#include <new>

#include "platform/Heap.h"

Cell* NewCell(CellKind kind) {
  Cell* c = new (HeapTake(sizeof(Cell))) Cell;
  c->kind = kind;
  return c;
}

void SetCellName(Cell* c, std::string_view name) {
  size_t n = name.size() < MaxNameLength ? name.size() : MaxNameLength;
  name.copy(c->name, n);
  c->name[n] = '\0';
}

Cell* NewNameCell(std::string_view name, Cell* arguments) {
  Cell* c = NewCell(CellKind::Name);
  SetCellName(c, name);
  c->args = arguments;
  return c;
}

Cell* NewParameterCell(int index, std::string_view name) {
  Cell* c = NewCell(CellKind::Parameter);
  c->index = static_cast<int16_t>(index);
  SetCellName(c, name);
  return c;
}

Cell* NewListCell(Cell* elements, int count) {
  Cell* c = NewCell(CellKind::List);
  c->elements = elements;
  c->count = static_cast<int16_t>(count);
  return c;
}

int ChainLength(const Cell* chain) {
  int n = 0;
  for (; chain; chain = chain->next) ++n;
  return n;
}

Cell* LastCell(Cell* chain) {
  while (chain && chain->next) chain = chain->next;
  return chain;
}
