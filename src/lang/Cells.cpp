/*
 * Builds, copies, inspects and frees the chained cells that hold formulas and list or matrix data.
 * Cells are constructed in memory from HeapTake, so they go back through HeapGive and never
 * through delete. Copying recurses into what hangs below a cell and stops as soon as an error is
 * pending, whereas freeing keeps its own list of chains still to do. Both depend on each link
 * having one owner: a link shared by two cells would be freed twice.
 */
#include "lang/Cells.h"

#include <new>
#include <vector>

#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"

Cell* NewCell(CellKind kind) {
  Cell* c = new (HeapTake(sizeof(Cell))) Cell;
  c->kind = kind;
  return c;
}

void SetCellName(Cell* c, std::string_view name) {
  size_t n = name.size() < MaxNameLength ? name.size() : MaxNameLength;
  name.copy(c->name, n);
  c->name[n] = '\0';
  c->symbol = 0;  // a new name finds its own entry and record
  // Shape 0 is what marks boundRecord as not found, so the pointer itself can stay as it is.
  c->boundShape = 0;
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
  for (; chain; chain = chain->next)
    ++n;
  return n;
}

Cell** AppendChain(Cell** tail, Cell* chain) {
  *tail = chain;
  // Walking on from the link just written returns the slot for the next append, so repeated calls
  // need not rescan from the head. An empty chain gives back the same slot.
  while (*tail)
    tail = &(*tail)->next;
  return tail;
}

Cell* LastCell(Cell* chain) {
  while (chain && chain->next)
    chain = chain->next;
  return chain;
}

Cell* NewMatrixCell(int rows, int columns) {
  Cell* m = NewCell(CellKind::Matrix);
  m->rows = static_cast<int16_t>(rows);
  m->columns = static_cast<int16_t>(columns);
  size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  m->matrix = static_cast<Cell**>(HeapTake(n * sizeof(Cell*)));
  // Elements start null so that a matrix filled only in part, as when CopyMatrix stops early, can
  // still be freed.
  for (size_t k = 0; k < n; ++k)
    m->matrix[k] = nullptr;
  return m;
}

Cell*& MatrixElement(Cell* matrix, int i, int j) {
  // Row by row from 1: with 3 columns, element (2, 3) is at (2 - 1) * 3 + 2 = 5. Nothing checks
  // the range here.
  return matrix->matrix[(i - 1) * static_cast<long>(matrix->columns) + (j - 1)];
}

void FreeMatrixElements(Cell* matrix) {
  if (!matrix->matrix)
    return;
  // The size comes from the cell's own fields, so rows and columns must not change while the array
  // exists.
  long n = static_cast<long>(matrix->rows) * matrix->columns;
  for (long k = 0; k < n; ++k)
    FreeCells(matrix->matrix[k]);
  HeapGive(matrix->matrix);
  matrix->matrix = nullptr;
}

Cell* NewValueCell(const Value& value) {
  Cell* c = NewCell(CellKind::Constant);
  c->value = DuplicateValue(value);
  return c;
}

Cell* NewUndefinedCell() { return NewValueCell(UndefinedValue); }
Cell* NewTrueCell() { return NewValueCell(TrueValue); }
Cell* NewFalseCell() { return NewValueCell(FalseValue); }

Cell* NewOpCell(int op, Cell* first, Cell* second) {
  Cell* c = NewCell(CellKind::Operator);
  c->op = static_cast<uint8_t>(op);
  c->operands = first;
  // Whatever followed `first` is cut off here, so it must be a single cell; `second` may be a
  // longer chain.
  if (first)
    first->next = second;
  return c;
}

// The chains still to be freed, last in first out: a few on the stack, the
// rest (a formula nested deeper than that) in a vector.
class PendingChains {
public:
  void push(Cell*& chain) {
    if (chain) {
      if (few_ < Few)
        slots_[few_++] = chain;
      else
        more_.push_back(chain);
    }
    // The owner's link is cleared even though the cell is about to go, so the pending list is the
    // only holder of the chain.
    chain = nullptr;
  }
  bool empty() const { return few_ == 0 && more_.empty(); }
  Cell* pop() {
    // The vector fills only once all 32 slots are taken, so its chains are the newest and must
    // come out first. Callers check empty() before, as nothing here guards against an empty list.
    if (!more_.empty()) {
      Cell* c = more_.back();
      more_.pop_back();
      return c;
    }
    return slots_[--few_];
  }

private:
  static constexpr int Few = 32;
  Cell* slots_[Few];
  int few_ = 0;
  std::vector<Cell*> more_;
};

// Frees what one cell owns besides its chains (text, digits, matrix
// elements) and hands the chains below it to `pending`.
static void TakeApart(Cell* c, PendingChains& pending) {
  switch (c->kind) {
  case CellKind::Constant:
    ReleaseValue(c->value);
    break;
  case CellKind::Name:
    pending.push(c->args);
    break;
  case CellKind::Operator:
    pending.push(c->operands);
    break;
  case CellKind::List:
    pending.push(c->elements);
    break;
  case CellKind::Sublist:
    pending.push(c->items);
    break;
  case CellKind::Matrix:
    // Elements are freed through FreeCells, so a matrix inside a matrix does use the stack, one
    // level for each nesting.
    FreeMatrixElements(c);
    break;
  case CellKind::MatrixForm:
    pending.push(c->rowsChain);
    break;
  case CellKind::Row:
    pending.push(c->element);
    break;
  case CellKind::Parameter:
    break;
  }
}

// Works through a list of pending chains rather than recursing, so that a
// formula nested as deep as memory allows is freed without using the stack.
void FreeChains(Cell*& chain) {
  Cell* lone = chain;
  if (!lone->next && lone->kind == CellKind::Constant) {  // one value, the commonest
    // Only these two kinds are released on this short path; a new kind of value that owns memory
    // has to be added here too.
    if (lone->value.kind == ValueKind::String || lone->value.kind == ValueKind::BigNumber)
      ReleaseValue(lone->value);
    HeapGive(lone);
    chain = nullptr;
    return;
  }
  PendingChains pending;
  // Follows `next` to the end of one chain, then pops another, until both run out.
  for (Cell* c = chain; c || !pending.empty();) {
    if (!c)
      c = pending.pop();
    // Read before HeapGive, since the cell's memory may not be touched afterwards.
    Cell* next = c->next;
    TakeApart(c, pending);
    HeapGive(c);
    c = next;
  }
  chain = nullptr;
}

// Copies what hangs under `source` into `copy` (a bitwise copy of it).
static void CopyPayload(Cell* copy, const Cell* source) {
  switch (source->kind) {
  case CellKind::Constant:
    // Overwrites without releasing, because the bitwise copy still refers to text or digits that
    // belong to the source.
    copy->value = DuplicateValue(source->value);
    break;
  case CellKind::Name:
    copy->args = CopyCells(source->args);
    break;
  case CellKind::Operator:
    copy->operands = CopyCells(source->operands);
    break;
  case CellKind::List:
    copy->elements = CopyCells(source->elements);
    break;
  case CellKind::Sublist:
    copy->items = CopyCells(source->items);
    break;
  case CellKind::MatrixForm:
    copy->rowsChain = CopyCells(source->rowsChain);
    break;
  case CellKind::Row:
    copy->element = CopyCells(source->element);
    break;
  case CellKind::Parameter:
  // CopyCells sends matrices to CopyMatrix, so none arrives here, and a parameter's name lies
  // inside the cell.
  case CellKind::Matrix:
    break;
  }
}

static Cell* CopyMatrix(const Cell* source) {
  Cell* m = NewMatrixCell(source->rows, source->columns);
  for (int i = 1; i <= source->rows && !ErrorPending(); ++i)
    for (int j = 1; j <= source->columns && !ErrorPending(); ++j)
      MatrixElement(m, i, j) = CopyCell(MatrixElement(const_cast<Cell*>(source), i, j));
  return m;
}

Cell* CopyCells(const Cell* chain) {
  Cell* head = nullptr;
  Cell** tail = &head;
  // An error that was pending before the call also stops the loop, and the result is then null.
  for (const Cell* s = chain; s && !ErrorPending(); s = s->next) {
    if (NotEnoughMemory(0)) {
      SetError("Not enough memory to complete this operation");
      break;
    }
    Cell* copy = nullptr;
    if (s->kind == CellKind::Matrix) {
      copy = CopyMatrix(s);
    } else {
      copy = static_cast<Cell*>(HeapTake(sizeof(Cell)));
      new (copy) Cell(*s);
      // The bitwise copy still points at the source's successor; left so, freeing the copy would
      // free the original chain.
      copy->next = nullptr;
      // Clear the owned links first, so that a failure below frees only what was copied.
      copy->args = copy->operands = copy->elements = copy->items = copy->rowsChain = copy->element =
          nullptr;
      CopyPayload(copy, s);
    }
    *tail = copy;
    tail = &copy->next;
  }
  // Also catches a failure deeper down, in CopyPayload or CopyMatrix. FreeCells leaves head null,
  // so no partial copy is returned.
  if (ErrorPending())
    FreeCells(head);
  return head;
}

Cell* CopyCell(const Cell* cell) {
  if (!cell)
    return nullptr;
  Cell* c = const_cast<Cell*>(cell);
  Cell* next = c->next;
  // Unhooks the successors so that CopyCells sees a chain of one. The source is changed until the
  // link is restored below, despite the const.
  c->next = nullptr;
  Cell* copy = CopyCells(c);
  c->next = next;
  return copy;
}

static const Value* CellValue(const Cell* c) {
  return c && c->kind == CellKind::Constant ? &c->value : nullptr;
}

bool CellIsWhole(const Cell* c) { return CellValue(c) && IsWhole(c->value); }
bool CellIsZero(const Cell* c) { return CellValue(c) && IsZero(c->value); }

// Whether a constant cell holds the number sign * 1.
static bool CellIsUnit(const Cell* c, double sign) {
  const Value* v = CellValue(c);
  if (!v)
    return false;
  // A complex number counts only if its imaginary part is zero.
  if (IsFloatKind(v->kind))
    return v->re.x == sign && (v->kind != ValueKind::Complex || IsZeroReal(v->im));
  if (v->kind != ValueKind::BigNumber)
    return false;
  bool positive = sign > 0;
  // Lengths are tested first, so the digit is read only when `a` has exactly one. For -1 the digit
  // is still 1 and the positive flag must be clear.
  return v->b.length == 0 && v->c.length == 0 && (v->a.positive != 0) == positive &&
         v->a.length == 1 && BigPartDigitValue(v->a) == 1;
}

bool CellIsOne(const Cell* c) { return CellIsUnit(c, 1); }
bool CellIsMinusOne(const Cell* c) { return CellIsUnit(c, -1); }
bool CellIsUndefined(const Cell* c) {
  return CellValue(c) && c->value.kind == ValueKind::Undefined;
}
bool CellIsTrue(const Cell* c) {
  return CellValue(c) && c->value.kind == ValueKind::Boolean && !IsZeroReal(c->value.re);
}
bool CellIsFalse(const Cell* c) {
  // Not the negation of CellIsTrue: a cell that is null or holds no Boolean fails both tests.
  return CellValue(c) && c->value.kind == ValueKind::Boolean && IsZeroReal(c->value.re);
}

// Row 0 is NO_OP, which LookupOperator never matches by name, so 0 can stand for "no operator".
int NodeOp(const Cell* node) { return node && node->kind == CellKind::Operator ? node->op : 0; }
