#include <gtest/gtest.h>

#include <string>

#include "app/BatchSession.h"
#include "interp/RunEntry.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"

namespace {

using Polynomial = BatchSession;

// Coefficients highest power first, or a formula in one unknown; multiple
// roots, roots of unity, Wilkinson's polynomial of degree 10, tiny roots.
const BatchCase Roots[] = {
    {"SOLVEPOLY((1,-3,2))", "(1,2)\n", ""},
    {"SOLVEPOLY(x^2-3*x+2)", "(1,2)\n", ""},
    {"SOLVEPOLY((2,-4))", "(2)\n", ""},
    {"SOLVEPOLY((1,0,1))", "(-î,î)\n", ""},
    {"SOLVEPOLY((1,2,5))", "(-1 - 2î,-1 + 2î)\n", ""},
    {"SOLVEPOLY((1,-3,3,-1))", "(1,1,1)\n", ""},
    {"SOLVEPOLY((x-2)^3*(x+1))", "(-1,2,2,2)\n", ""},
    {"SOLVEPOLY((1,0,0,0,-1))", "(-1,-î,î,1)\n", ""},
    {"SOLVEPOLY((1,0,0,0,0,-1))",
     "(-0.809017 - 0.587785î,-0.809017 + 0.587785î,0.309017 - 0.951057î,0.309017 + 0.951057î,1)\n",
     ""},
    {"SOLVEPOLY((x-1)*(x-2)*(x-3)*(x-4)*(x-5)*(x-6)*(x-7)*(x-8)*(x-9)*(x-10))",
     "(1,2,3,4,5,6,7,8,9,10)\n", ""},
    {"SOLVEPOLY((x-1)^4*(x-2)^2)", "(1,1,1,1,2,2)\n", ""},
    {"SOLVEPOLY((x-1)^2*(x-1.001))", "(1,1,1.001)\n", ""},  // merged only where the mean is a root
    {"SOLVEPOLY((x-1)*(x-1.001)*(x-3))", "(1,1.001,3)\n", ""},
    {"SOLVEPOLY((1,î,2,1))", "(-0.432182 - 0.0711167î,0.161509 - 2.021628î,0.270673 + 1.092745î)\n",
     ""},
    {"SOLVEPOLY((1,0,0))", "(0,0)\n", ""},
    {"SOLVEPOLY((0,1,-1))", "(1)\n", ""},
    {"SOLVEPOLY((1,-î))", "(î)\n", ""},
    {"SOLVEPOLY((1,0,0,1E-30))", "(-0.0000000001,5E-11 - 8.66025E-11î,5E-11 + 8.66025E-11î)\n", ""},
    {"SOLVEPOLY((1E30,1,1E-30))", "(-5E-31 - 8.66025E-31î,-5E-31 + 8.66025E-31î)\n",
     ""},  // tiny, not real
    {"SOLVEPOLY(5)", "",
     "SOLVEPOLY needs a list of coefficients or a formula in exactly one unknown\n"},
    {"SOLVEPOLY((3))", "",
     "SOLVEPOLY needs a list of coefficients or a formula in exactly one unknown\n"},
    {"SOLVEPOLY(SIN(x))", "", "SOLVEPOLY: the formula is not a polynomial in X\n"},
    {"SOLVEPOLY(x*y)", "",
     "SOLVEPOLY needs a list of coefficients or a formula in exactly one unknown\n"},
    {"SOLVEPOLY((1,'a'))", "", "The coefficients of SOLVEPOLY must be numbers\n"},
};
TEST_F(Polynomial, Roots) { RunSession(Roots); }

// Exact coefficients (whole, big or rational, listed or in a formula): the
// multiplicities come from the square-free factors first, so a multiple
// root is as exact as a simple one ((z-1)^8 once gave eight roots with parts
// of 1E-3). After the Jenkins-Traub collection: clustered roots,
// Wilkinson-like products, powers of (x-k) beside distinct roots.
const BatchCase ExactMultipleRoots[] = {
    {"SOLVEPOLY((z-1)^8)", "(1,1,1,1,1,1,1,1)\n", ""},
    {"SOLVEPOLY((1,-8,28,-56,70,-56,28,-8,1))", "(1,1,1,1,1,1,1,1)\n", ""},
    {"SOLVEPOLY((x^2+4)^2)", "(-2î,-2î,2î,2î)\n", ""},
    {"SOLVEPOLY((x^2+x+1)^3)",
     "(-0.5 - 0.866025î,-0.5 - 0.866025î,-0.5 - 0.866025î,-0.5 + 0.866025î,-0.5 + 0.866025î,-0.5 "
     "+ 0.866025î)\n",
     ""},
    {"SOLVEPOLY((x-1)*(x-2)^2*(x-3)^3*(x-4)^4)", "(1,2,2,3,3,3,4,4,4,4)\n", ""},
    {"SOLVEPOLY((x-1)^5*(x-2)^3*(x+3)^2*(x^2+1))", "(-3,-3,-î,î,1,1,1,1,1,2,2,2)\n", ""},
    {"SOLVEPOLY((x-1)^3*(x+1)^3*(x-2)^3*(x+2)^3)", "(-2,-2,-2,-1,-1,-1,1,1,1,2,2,2)\n", ""},
    {"SOLVEPOLY((x-1)^2*(x-2)^2*(x-3)^2*(x-4)^2*(x-5)^2*(x-6)^2*(x-7)^2*(x-8)^2*(x-9)^2*(x-10)^2)",
     "(1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9,10,10)\n", ""},
    // Wilkinson's of degree 20 as written: its coefficients pass 1E19, so they
    // are expanded exactly and its roots settled in 256-bit arithmetic (it
    // once gave five complex pairs).
    {"SOLVEPOLY((x-1)*(x-2)*(x-3)*(x-4)*(x-5)*(x-6)*(x-7)*(x-8)*(x-9)*(x-10)*(x-11)*(x-12)*(x-13)*"
     "(x-14)*(x-15)*(x-16)*(x-17)*(x-18)*(x-19)*(x-20))",
     "(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)\n", ""},
    {"PRECISION(11)", "Display precision set to 11 digits\n", ""},
    {"SOLVEPOLY((x-1)*(x-2)*(x-3)*(x-4)*(x-5)*(x-6)*(x-7)*(x-8)*(x-9)*(x-10)*(x-11)*(x-12)*(x-13)*"
     "(x-14)*(x-15))",
     "(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)\n", ""},
    {"SOLVEPOLY(x^3-2)",
     "(-0.62996052495 - 1.091123636î,-0.62996052495 + 1.091123636î,1.2599210499)\n", ""},
    {"PRECISION(6)", "Display precision set to 6 digits\n", ""},
    {"SOLVEPOLY((1000*x-1)*(100*x-1)*(10*x-1)^3*(2*x-1)*(5*x-3)*(10*x-7))",
     "(0.001,0.01,0.1,0.1,0.1,0.5,0.6,0.7)\n", ""},
    {"SOLVEPOLY((3*x-1)^2*(x-1))", "(0.333333,0.333333,1)\n", ""},
    {"SOLVEPOLY((x-&1/3)^2*(x-1))", "(0.333333,0.333333,1)\n", ""},
    {"SOLVEPOLY((3*x^2-2)^2*(x-1))", "(-0.816497,-0.816497,0.816497,0.816497,1)\n", ""},
    {"SOLVEPOLY((x-&100000000000000000001)^2*(x+1))", "(-1,1E+20,1E+20)\n", ""},
};
TEST_F(Polynomial, ExactMultipleRoots) { RunSession(ExactMultipleRoots); }

// A part below the precision of the root's size is rounding noise and
// shows as 0 (these once showed -7.12004E-31 - 2î and -5.91639E-17 + 2î);
// a real part of 1E-9 beside 1 is no noise.
const BatchCase Noise[] = {
    {"SOLVEPOLY((x^2+1)*(x^2+4)*(x-0.5))", "(-2î,-î,î,2î,0.5)\n", ""},
    {"SOLVEPOLY((x-2*î)^2*(x-1.5))", "(2î,2î,1.5)\n", ""},
    {"SOLVEPOLY((1,-2E-9,1))", "(0.000000001 - î,0.000000001 + î)\n", ""},
};
TEST_F(Polynomial, NoiseInAPartIsZero) { RunSession(Noise); }

// A formula's coefficients come from its expanded form, to the degree the
// list form takes (past degree 33 they were once derivatives over k!,
// beyond the range of numbers: "not a polynomial").
const BatchCase FormulaForms[] = {
    {"LENGTH(SOLVEPOLY(x^500-1))", "500\n", ""},
    {"SOLVEPOLY((x-1)^34*(x+2))[1]", "-2\n", ""},
    {"EVALPOLY((x-1)^40, {2,0;0,0})", "{1,0;0,1}\n", ""},
    {"SOLVEPOLY(PI*x^2-1)", "(-0.56419,0.56419)\n", ""},
    {"SOLVEPOLY(-(x^2)/4+1)", "(-2,2)\n", ""},
    {"SOLVEPOLY(x^501)", "", "SOLVEPOLY takes polynomials of degree up to 500\n"},
    // Past degree 500 only as written: the evaluator's form is taken.
    {"SOLVEPOLY((x+1)^600-(x+1)^600+x^2-1)", "(-1,1)\n", ""},
    {"SOLVEPOLY((x+1)^300*(x-1)^300)", "", "SOLVEPOLY takes polynomials of degree up to 500\n"},
    {"SOLVEPOLY(x/(x+1))", "", "SOLVEPOLY: the formula is not a polynomial in X\n"},
    {"SOLVEPOLY(x^0.5+1)", "", "SOLVEPOLY: the formula is not a polynomial in X\n"},
};
TEST_F(Polynomial, FormulaForms) { RunSession(FormulaForms); }

TEST_F(Polynomial, FortyfoldRootFromAFormula) {
  std::string ones = "(1";
  for (int k = 1; k < 40; ++k)
    ones += ",1";
  EXPECT_EQ(Run("SOLVEPOLY((x-1)^40)"), ones + ")");
}

// Above degree 200 the roots come from Aberth's iteration, which polls at
// each root; they are the companion matrix's roots to the digits shown.
const BatchCase HighDegrees[] = {
    {"r = LENGTH(SOLVEPOLY(LIST(1/k, k=1 TO 302)))", "301\n", ""},
    {"r = SOLVEPOLY(LIST(1/k, k=1 TO 302))[1]", "-0.980188\n", ""},
    {"r = SOLVEPOLY(LIST(1/k, k=1 TO 302))[150]", "-0.00900057 - 0.980569î\n", ""},
    {"s = SOLVEPOLY(LIST(SIN(k)+COS(k)*î, k=1 TO 302))[1]", "-0.999999 + 0.00134803î\n", ""},
    {"q = SOLVEPOLY(x^500-1)", nullptr, ""},
    {"(MIN(ABS(q)), MAX(ABS(q)), q[1], q[500])", "(1,1,-1,1)\n", ""},
    {"q = SOLVEPOLY(x^300-2)", nullptr, ""},
    {"(MIN(ABS(q)), MAX(ABS(q)))", "(1.002313,1.002313)\n", ""},
};
TEST_F(Polynomial, HighDegrees) {
  for (const BatchCase& c : HighDegrees) {
    if (!c.out)
      Run(c.entry);
    else
      EXPECT_EQ(Run(c.entry) + "\n", c.out) << c.entry;
  }
}

// The root search polls for ESC at least once a root (and the exact
// splitting at each remainder step), so that ESC is seen within a step of
// a large search rather than at its end; the poll counter, started far
// below its refresh mark, counts the polls of one run.
TEST_F(Polynomial, RootSearchPollsEachRoot) {
  const char* const searches[][2] = {{"r = SOLVEPOLY(c)", "200"},
                                     {"r = SOLVEPOLY(d)", "300"},
                                     {"r = SOLVEPOLY((x-1)^100*(x+1)^100)", "200"}};
  Run("c = LIST(1/k, k = 1 TO 201)");
  Run("d = LIST(1/k, k = 1 TO 301)");
  for (const auto& search : searches) {
    SCOPED_TRACE(search[0]);
    PollCount = -100000000;
    Run(search[0]);
    long polls = PollCount + 100000000L;
    PollCount = 0;
    EXPECT_EQ(Run("LENGTH(r)"), search[1]);
    EXPECT_GE(polls, std::stol(search[1]));
  }
}

const BatchCase Evaluations[] = {
    {"EVALPOLY((1,-3,2), 3)", "2\n", ""},
    {"EVALPOLY((1,-3,2), y)", "2-3*Y+Y²\n", ""},
    {"EVALPOLY((1,-3,2), (0,1,2))", "(2,0,0)\n", ""},
    {"EVALPOLY(x^2+1, 2)", "5\n", ""},
    {"EVALPOLY((2,1), 1/3)", "1.666667\n", ""},
    {"EVALPOLY((), 5)", "0\n", ""},
    {"EVALPOLY(7, 5)", "7\n", ""},
    // Named for EVALPOLY, not for the * or + of its steps.
    {"EVALPOLY((1,2),'a')", "", "EVALPOLY cannot be applied to a string\n"},
    {"EVALPOLY(('a',1),2)", "", "EVALPOLY cannot be applied to a string\n"},
    {"EVALPOLY(x^2,'a')", "", "EVALPOLY cannot be applied to a string\n"},
    {"EVALPOLY((1,2),(3,'a'))", "", "EVALPOLY cannot be applied to a string\n"},
};
TEST_F(Polynomial, Evaluations) { RunSession(Evaluations); }

// Stable, both directions, complex by (re, im), strings by code.
const BatchCase Sorts[] = {
    {"SORT((3,1,2), 1)", "(1,2,3)\n", ""},
    {"SORT((3,1,2), -1)", "(3,2,1)\n", ""},
    {"SORT(('b','a','c','B'), 1)", "('B','a','b','c')\n", ""},
    {"SORT((2+î, 2, 1-î, 2-î), 1)", "(1 - î,2 - î,2,2 + î)\n", ""},
    {"SORT((2, 1, 2, 1), -1)", "(2,2,1,1)\n", ""},
    {"SORT((), 1)", "()\n", ""},
    {"SORT((TRUE, FALSE, TRUE), 1)", "(FALSE,TRUE,TRUE)\n", ""},
    {"SORT((TRUE, 1), 1)", "", "Only numbers, booleans or strings can be compared\n"},
    {"SORT(4, 1)", "4\n", ""},
    {"SORT((1,'a'), 1)", "", "Only numbers, booleans or strings can be compared\n"},
    {"SORT((1,(2,3)), 1)", "", "Only numbers, booleans or strings can be compared\n"},
    {"SORT((1,2), 0)", "", "The direction of SORT must be a positive or a negative number\n"},
};
TEST_F(Polynomial, Sorts) { RunSession(Sorts); }

}  // namespace
