// Derivative: the exact derivative of a formula by the chain rule, for DIF,
// INTEG's checks and the coefficients of a polynomial formula.
//
// Owns no state. The formula is one the evaluator made (the simplifier's
// form, with -, /, CHS and the square written back); the derivative is a new
// tree of operator cells that is not simplified: evaluating it (with the
// variable unbound) simplifies it. Degree mode multiplies the derivatives of
// the trigonometric functions by PI/180 (and divides those of their
// inverses), as the functions then read and give degrees.
// Errors: none; an operator without a rule (INT, FRAC, a call of an unknown
// function of the variable, ...) makes DeriveFormula return null and name it
// in `missing`.
#pragma once

#include <string>
#include <string_view>

struct Cell;

// d formula / d variable, `variable` being the name cell's name (the bound
// variable's internal name). New tree, owned by the caller, or null.
Cell* DeriveFormula(const Cell* formula, std::string_view variable, std::string& missing);
// True when no name cell called `variable` occurs in the formula.
bool FreeOf(const Cell* formula, std::string_view variable);
// The k-th derivative of `formula`, simplified after each step (evaluated
// with `final`); null with `missing` set, or with the error pending.
Cell* DeriveTimes(bool final, const Cell* formula, std::string_view variable, int k,
                  std::string& missing);
