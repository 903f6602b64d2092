#include <gtest/gtest.h>

#include <string>

#include "app/BatchSession.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"

namespace {

using EquationSolver = BatchSession;

// SOLVE stores the solution in the user's variables and names it; ANS is
// not touched. Newton's stall at a minimum of the residual hands over to the
// global search; complex starts find complex roots; IMPLICIT returns its
// solution and, inside a SUM, starts from the last one.
const BatchCase Solutions[] = {
    {"SOLVE(x^2 = 2, x = 1)", "X = 1.414214\n", ""},
    {"x", "1.414214\n", ""},
    {"SOLVE(x^2 = 2, x = -1)", "X = -1.414214\n", ""},
    {"SOLVE(COS(x) = x, x = 0)", "X = 0.739085\n", ""},
    {"SOLVE(x+y = 3, x-y = 1, x = 0, y = 0)", "X = 2, Y = 1\n", ""},
    {"y", "1\n", ""},
    {"SOLVE(x^2+y^2 = 4, x*y = 1, x = 2, y = 0.5)", "X = 1.931852, Y = 0.517638\n", ""},
    {"SOLVE(x^3-2*x+2 = 0, x = 0)", "X = -1.769292\n", ""},
    {"SOLVE(x^2 = -1, x = î)", "X = î\n", ""},
    {"SOLVE(1E-10*(x-3) = 0, x = 0)", "X = 3\n", ""},
    {"SOLVE(x^20 = 1, x = 30)", "X = 1\n", ""},   // about 70 Newton steps
    {"SOLVE(x^20 = 1, x = 100)", "X = 1\n", ""},  // no value at 100 (1E40): moved starts have
    {"SOLVE((x-1)^2 = 0, x = 0)", "X = 1\n", ""},
    {"SOLVE(1E6*x+y = 1E6, x-1E-6*y = 0, x = 0, y = 0)", "X = 0.5, Y = 500000\n", ""},
    {"SOLVE(alpha12+beta1234 = 3, alpha12-beta1234 = 1, alpha12 = 0, beta1234 = 0)",
     "ALPHA12 = 2, BETA1234 = 1\n", ""},
    {"SOLVE(alpha123+beta1234+gamma123 = 6, alpha123-beta1234 = 0, gamma123 = 1, alpha123 = 0, "
     "beta1234 = 0, gamma123 = 0)",
     "ALPHA123 = 2.5, BETA1234 = 2.5, GAMMA123 = 1\n", ""},
    {"FSOLVE(x^2 = 2, x = 1)", "X = 1.414214\n", ""},
    {"FSOLVE(x^3-2*x+2 = 0, x = 0)", "",
     "FSOLVE found no solution from these starting values: try others\n"},
    {"IMPLICIT(x^2 = 2, x = 1)+1", "2.414214\n", ""},
    {"IMPLICIT(x+y = 3, x-y = 1, x = 0, y = 0)", "(2,1)\n", ""},
    {"IMPLICIT(x^2 = -1, x = 1)", "UNDEFINED\n", ""},
    {"SUM(IMPLICIT(y^2 = k, y = 1), k, 1, 4)", "6.146264\n", ""},
    {"ANS", "6.146264\n", ""},
};
TEST_F(EquationSolver, Solutions) { RunSession(Solutions); }

// Past 50 characters the notice names the variables; the values and
// residuals follow in the extra notice.
const BatchCase Long[] = {
    {"SOLVE(abcdefgh1 = 1.125, abcdefgh2 = 2.5, abcdefgh3 = 3.5, abcdefgh1 = 0, abcdefgh2 = 0, "
     "abcdefgh3 = 0)",
     "Solution stored in ABCDEFGH1, ABCDEFGH2, ABCDEFGH3\nABCDEFGH1 = 1.125 (residual 0)\n"
     "ABCDEFGH2 = 2.5 (residual 0)\nABCDEFGH3 = 3.5 (residual 0)\n",
     ""},
    {"abcdefgh1", "1.125\n", ""},
};
TEST_F(EquationSolver, LongSolutionsAreNamedOnly) { RunSession(Long); }

// A failure keeps the variables' old values.
const BatchCase SolveErrors[] = {
    {"x = 5", "5\n", ""},
    {"SOLVE(x^2 = -1, x = 1)", "",
     "SOLVE found no solution from these starting values: try others\n"},
    {"x", "5\n", ""},
    {"SOLVE(x^2, x)", "",
     "SOLVE expects SOLVE(left = right, ..., x = start, ...): one unknown with its start for each "
     "equation\n"},
    {"SOLVE(x^2 = 2, x = 1, y)", "",
     "SOLVE expects SOLVE(left = right, ..., x = start, ...): one unknown with its start for each "
     "equation\n"},
    // Two equations and one unknown, one matrix equation and two unknowns:
    // pieces over (once "Local variable 0 is not a variable name").
    {"SOLVE(x+y = 3, x-y = 1, x = 0)", "",
     "SOLVE expects SOLVE(left = right, ..., x = start, ...): one unknown with its start for each "
     "equation\n"},
    {"SOLVE({1,2;3,4}*COLVECTOR((x,y)) = {5;6}, x = 0, y = 0)", "",
     "SOLVE expects SOLVE(left = right, ..., x = start, ...): one unknown with its start for each "
     "equation\n"},
    {"SOLVE(x^2 = 2, x = 'a')", "", "SOLVE: the start of X must be a number\n"},
    {"FSOLVE(x^20 = 1, x = 100)", "",
     "FSOLVE: the equations are not numbers at X = 100: try other starting values\n"},
    {"SOLVE(x^20 = 1, x = 1E30)", "",
     "SOLVE: the equations are not numbers at X = 1E+30: try other starting values\n"},
    {"SOLVE(EXP(x) = 0, x = 0)", "",
     "SOLVE found no solution from these starting values: try others\n"},
    {"FSOLVE(x^2 = -1, x = 1)", "",
     "FSOLVE found no solution from these starting values: try others\n"},
    {"x", "5\n", ""},
};
TEST_F(EquationSolver, Errors) { RunSession(SolveErrors); }

// SOLVE does not write ANS.
TEST_F(EquationSolver, AnsUntouched) {
  Run("17");
  Run("SOLVE(x^2 = 2, x = 1)");
  EXPECT_EQ(Run("ANS"), "17");
}

}  // namespace
