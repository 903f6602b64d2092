// Simplifier: keeps the formulas that operators build over unknowns in a
// canonical form, so that x+x gives 2*X, x/x gives 1 and y+x gives X+Y.
//
// Three passes work in place over a copy of the formula: Normalize writes
// -, /, \, CHS and the square with +, * and ^ only; Simplify folds constants,
// drops neutral and absorbing elements, flattens, sorts and collects sums and
// products, expands products of sums and powers of products, and applies the
// few logical rules; Denormalize writes the usual operators back.
//
// In the normal form sums and products are binary and lean to the left,
// ((t1 + t2) + t3) + t4, with their terms (factors) in ascending order of
// CompareTerms; a numeric coefficient comes first in its product.
//
// Owns no state but its seam. The constants it folds are worked out by the walk
// (Evaluator) through the seam below, which the walk fills when the program
// starts, with ResolveParameters (the walk's) false meanwhile: parameter
// references stay as they are in a formula.
// Errors: an error raised while simplifying (ESC, the memory and stack check,
// a comparison that cannot be made) leaves the formula being simplified as an
// UNDEFINED constant; the error stays pending.
#pragma once

#include "value/ValueRecord.h"

struct Cell;

// What the passes ask of the walk: the value of an operator cell whose
// operands are constants, in copy mode with parameter references kept; a
// new chain the caller owns, null after an error.
struct SimplifierSeam {
  Cell* (*foldConstants)(Cell* formula, bool final) = nullptr;
};
extern constinit SimplifierSeam SimplifierWalk;

// The relations CompareTerms answers with, as operator numbers:
// OP_LT (<), OP_GT (>), OP_EQ (==) or OP_NE (<>, not comparable).

// The only entry of the evaluator: result := op applied to copies of x and
// y (y may be null for a one-operand operator), simplified. x and y stay the
// caller's; result is a new chain the caller owns. With an error pending on
// entry it does nothing (result is left as it is). `final` is handed on to
// the evaluation that folds constants.
void SymbolicApply(bool final, int op, const Cell* x, const Cell* y, Cell*& result);

// True for the one-operand operators that all three passes leave where they
// are: none of Normalize's rewrites, no rules of Simplify's, none of
// Denormalize's (the square roots, SIN to ATANH, ABS, INT, FRAC and !).
// Over an operand F that the passes give back as it stands, SymbolicApply
// of such an operator gives the operator cell over a copy of F: Normalize
// and Denormalize rewrite a cell only by what lies under it, and Simplify
// stops at once at an operator without rules.
bool PassesKeepOperator(int op);

// The nesting depth below which SymbolicApply surely keeps clear of its
// stack limit when called from here: what is left of the stack over a
// generous figure for a level of the deepest of its walks (the copy,
// Normalize, Denormalize). A formula so deep may still fail for memory.
long PassesDepthLimit();

// The three passes, in place over a whole chain (Normalize, Denormalize) or
// one formula (Simplify). A cell that is replaced hands its successor link to
// its replacement.
void Normalize(Cell*& chain, bool final);
void Simplify(bool final, Cell*& formula);
void Denormalize(Cell*& chain);

// Orders the chains that begin at x and y (either may be null), cell by cell:
// OP_LT, OP_GT, OP_EQ or OP_NE. Constants come first, then parameters, names,
// operator cells and lists; like terms are told apart by exponent, then
// coefficient. Reads only: a term whose coefficient leads a longer product
// is relinked for a moment to read it without that coefficient, then put back.
int CompareTerms(const Cell* x, const Cell* y);

// term = coefficient * rest. rest is a new cell (a copy, without successors)
// that the caller frees; coefficient is a plain copy of the term's constant
// (owning nothing), valid while the term lives.
void SplitCoefficient(const Cell* term, Value& coefficient, Cell*& rest);
// factor = base ^ exponent, exponent a constant. base is a new cell the
// caller frees; exponent is read like coefficient above.
void SplitPower(const Cell* factor, Cell*& base, Value& exponent);
