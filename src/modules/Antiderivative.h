// Antiderivative: INTEG's exact part: a small table of antiderivatives over
// the simplifier's form (linearity, constant factors, powers of a linear
// formula, 1/(a*x+b), EXP, SIN, COS, SINH, COSH of a linear formula,
// 1/(c*x^2+d), with the degree factor), then F(b) - F(a) by the
// calculator's own arithmetic, so exact limits stay exact and unknown
// limits give a formula.
//
// Owns no state. Errors: those of the evaluations; none of its own.
#pragma once

struct Cell;

// ∫ f d(variable) from `from` to `to` (codes, evaluated here). True with
// `result` set when a rule applied; false, with nothing evaluated beyond the
// formula itself, when none did.
bool ExactIntegral(Cell* f, Cell* variable, Cell* from, Cell* to, Cell*& result);
