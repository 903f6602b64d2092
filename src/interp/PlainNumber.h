// PlainNumber: the value the plain path works on, and the record of a run
// of plain steps, for the engine for plain numbers (PlainEngine), its
// compact forms (PlainForm.h), the compiled routines and the callers of the
// engine. Owns nothing.
#pragma once

#include "value/ValueRecord.h"

// A plain number holds nothing but its kind and its two parts.
struct PlainNumber {
  ValueKind kind;
  Real6 re, im;
};
// The kinds a plain number has: they hold no heap, and the operators the
// plain path takes map them to themselves.
inline bool IsPlainNumberKind(ValueKind k) {
  constexpr unsigned Kinds =
      1u << unsigned(ValueKind::Real) | 1u << unsigned(ValueKind::Complex) |
      1u << unsigned(ValueKind::HexInteger) | 1u << unsigned(ValueKind::BinInteger) |
      1u << unsigned(ValueKind::Boolean) | 1u << unsigned(ValueKind::Undefined);
  return k == ValueKind::Real || (unsigned(k) < 32 && (Kinds >> unsigned(k) & 1u) != 0);
}

// A runner of many plain steps in a row (the lines of a routine) makes the
// checks that open the plain path once, and again only after something
// they depend on may have moved: a step of the general path, a step that
// took heap (the runner says so by clearing `open`). Between those only a
// key can arrive, and that is looked at for every step.
struct PlainRun {
  bool open = false;  // the checks held at the last look and nothing has moved since
};
