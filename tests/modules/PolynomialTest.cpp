#include <gtest/gtest.h>

#include <string>

#include "app/BatchSession.h"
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

const BatchCase Evaluations[] = {
    {"EVALPOLY((1,-3,2), 3)", "2\n", ""},
    {"EVALPOLY((1,-3,2), y)", "2-3*Y+Y²\n", ""},
    {"EVALPOLY((1,-3,2), (0,1,2))", "(2,0,0)\n", ""},
    {"EVALPOLY(x^2+1, 2)", "5\n", ""},
    {"EVALPOLY((2,1), 1/3)", "1.666667\n", ""},
    {"EVALPOLY((), 5)", "0\n", ""},
    {"EVALPOLY(7, 5)", "7\n", ""},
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
