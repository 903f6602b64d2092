// BoundVariables: the variable an operation binds while it runs: the index
// of SUM and LIST, the x of IN, DIF and SOLVE, the x and y of a surface.
//
// The compiler gives a bound variable an internal name of its own, so the
// user's variable of the same letters is never seen or changed. Each bound
// variable is a record pushed on the variable store for the operation's run
// and removed again by record, not as the newest one, so binders nest and a
// callee's new variables survive. A BoundVariable unbinds itself when it
// goes out of scope, so every path out of a binder (errors, ESC) unbinds.
// Errors: BindVariable sets the pending error when the cell is no plain name.
#pragma once

#include "value/Real6.h"

struct Cell;
struct Value;
struct VariableRecord;

struct BoundVariable {
  VariableRecord* record = nullptr;  // the pushed record while bound; null otherwise
  BoundVariable() = default;
  BoundVariable(const BoundVariable&) = delete;
  BoundVariable& operator=(const BoundVariable&) = delete;
  ~BoundVariable();
};

// Pushes a new, empty variable named by the name cell `nameCell`. False,
// with the error set, when the cell is not a plain name.
bool BindVariable(const Cell* nameCell, BoundVariable& bound);
// Gives the bound variable the value `x` (or `v`), in place when the old
// value is a lone number, so a loop of steps takes no new memory.
void SetBoundReal(BoundVariable& bound, Real6 x);
void SetBoundValue(BoundVariable& bound, const Value& v);
// Gives the bound variable a copy of the chain's first cell (a formula, a
// list, a name: a symbolic point or start value); the chain stays the caller's.
void SetBoundChain(BoundVariable& bound, const Cell* chain);
// Removes exactly the bound record with what it owns; nothing when unbound.
void UnbindVariable(BoundVariable& bound);
