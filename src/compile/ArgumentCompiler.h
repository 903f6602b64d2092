// ArgumentCompiler: the argument lists of built-in operators, user calls,
// list constructors and the FOR, WRITE and INPUT statements, and each
// operator's own rules: which arguments are bound variables (SUM's index,
// GRAPH's variable, SOLVE's unknowns), which arguments compile with those
// names hidden, which missing arguments get a default, and the special
// forms of DIF, WRITE@C and RANDOM.
//
// Owns no state. It declares bound variables on the stack of
// names/NameRules and hides or releases them by moving LastLocalVar; on
// success every operator leaves LastLocalVar as it found it.
// Errors: wrong argument counts and the special forms' messages set the
// pending error; so do the expression compiler's messages for the pieces.
#pragma once

#include <string>

struct Cell;
struct SplitList;

// Compiles the pieces of `split` into the chain `out` (set to null first)
// for operator `op` (0 for a user call or a list constructor); `first` and
// `last` are the tokens around the list, normally its brackets. `expected`
// is the number of arguments taken (-1 for any); `defaultValue`, when not
// 0, is appended as a Real constant when exactly one argument is missing.
void CompileArguments(const SplitList& split, int op, int first, int last, int expected, Cell*& out,
                      int defaultValue);

// Makes the operator cell of built-in `op` in `out` and compiles its
// operands by the operator's rule. `first` is the operator's token, `last`
// the primary's last token; `split` is SplitArguments(first + 1, last).
void CompileOperator(int op, int first, int last, const SplitList& split, Cell*& out);

// The message for SOLVE, FSOLVE or IMPLICIT (`op`) whose pieces are not two
// for each equation and two for each unknown: it shows the form.
std::string SolveLayoutMessage(int op);
