/*
 * Ties a variable-store record to a BoundVariable: binding pushes it, the setters overwrite a lone
 * number in place or else hand a new cell to AssignValue, and unbinding removes it. The setters do
 * nothing while no record is bound.
 */
#include "names/BoundVariables.h"

#include "lang/Cells.h"
#include "names/VariableStore.h"
#include "value/ValueRecord.h"

BoundVariable::~BoundVariable() { UnbindVariable(*this); }

bool BindVariable(const Cell* nameCell, BoundVariable& bound) {
  // Rebinding drops the old record first; overwriting the pointer would leave that record in the
  // store with nothing to remove it.
  UnbindVariable(bound);
  bound.record = CreateVariable(nameCell);
  return bound.record != nullptr;
}

// A lone number owns nothing, so its cell is overwritten in place.
static bool IsLoneNumber(const Cell* c) {
  return c && c->kind == CellKind::Constant && !c->next &&
         (c->value.kind == ValueKind::Real || c->value.kind == ValueKind::Complex);
}

void SetBoundValue(BoundVariable& bound, const Value& v) {
  if (!bound.record)
    return;
  Cell* value = bound.record->value;
  bool plain = v.kind == ValueKind::Real || v.kind == ValueKind::Complex;
  if (plain && IsLoneNumber(value)) {
    value->value = v;
    DropShownText(bound.record);
    return;
  }
  AssignValue(bound.record, NewValueCell(v));
}

void SetBoundChain(BoundVariable& bound, const Cell* chain) {
  if (bound.record)
    AssignValue(bound.record, chain ? CopyCell(chain) : nullptr);
}

void SetBoundReal(BoundVariable& bound, Real6 x) { SetBoundValue(bound, RealValue(x)); }

void UnbindVariable(BoundVariable& bound) {
  if (!bound.record)
    return;
  RemoveVariable(bound.record);
  // Null makes a second unbind harmless, such as the destructor's after an explicit one.
  bound.record = nullptr;
}
