#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BatchSession.h"
#include "compile/StatementCompiler.h"
#include "interp/EntryRunner.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "screen/LineStore.h"

namespace {

using Calculus = BatchSession;

// Integrals users meet: smooth, with end-point singularities, with a peak,
// nested, complex, reversed, empty, the upper limit from the user's X, in
// degree mode; FIN's fixed rule; a divergent one is an error, not a value.
const BatchCase Integrals[] = {
    {"IN(SIN(x), x = 0 TO PI)", "2\n", ""},
    {"IN(EXP(-x^2), x = -3 TO 3)", "1.772415\n", ""},
    {"IN(1/SQRT(x), x = 0 TO 1)", "2\n", ""},
    {"IN(LN(x), x = 0 TO 1)", "-1\n", ""},
    {"IN(1/(1E-4+(x-0.3)^2), x = 0 TO 1)", "309.3987\n", ""},
    {"IN(IN(x*y, y = 0 TO x), x = 0 TO 1)", "0.125\n", ""},
    {"IN(SIN(x), x = 0 TO 2*PI)", "0\n", ""},
    {"IN(x^2, x = 1 TO 0)", "-0.333333\n", ""},
    {"IN(x^2, x = 2 TO 2)", "0\n", ""},
    {"IN(EXP(î*x), x = 0 TO PI/2)", "1 + î\n", ""},
    {"x = 2", "2\n", ""},
    {"IN(t^2, t = 0 TO x)", "2.666667\n", ""},
    {"IN(x, x = 0 TO x)", "2\n", ""},
    {"x", "2\n", ""},
    {"DEGREE", "Degree mode set\n", ""},
    {"IN(COS(x), x = 0 TO 90)", "57.29578\n", ""},
    {"RADIAN", "Radian mode set\n", ""},
    {"FIN(x^2, x = 0 TO 1)", "0.333333\n", ""},
    {"FIN(SIN(x), x = 0 TO PI)", "2\n", ""},
    {"IN(1/x, x = 0 TO 1)", "", "IN: the integral does not converge\n"},
};
TEST_F(Calculus, Integrals) { RunSession(Integrals); }

// Bisection alone stalls near 2E-6 on these; the double-exponential rule
// reaches the digits asked for.
const BatchCase EndSingularities[] = {
    {"SETINTOL(1E-7)", "Integration tolerance reset\n", ""},
    {"IN(1/SQRT(x), x = 0 TO 1)-2", "0\n", ""},
    {"PRECISION(10)", "Display precision set to 10 digits\n", ""},
    {"IN(LN(x)/SQRT(x), x = 0 TO 1)", "-4\n", ""},
    {"IN(1/SQRT(x), x = 0 TO 1)", "2\n", ""},
    {"IN(EXP(x), x = 0 TO 1)", "1.7182818285\n", ""},
    // At an end other than 0 the Real6 points lie 2^-40 apart: the extrapolation stops halving
    // where the nodes would fall on a few of them (bisection alone gives 1.999999).
    {"IN(1/SQRT(1-x), x = 0 TO 1)", "1.9999999985\n", ""},
    {"IN(1/SQRT(1-x^2), x = -1 TO 1)", "3.1415926617\n", ""},
};
TEST_F(Calculus, EndPointSingularitiesReachTheTolerance) { RunSession(EndSingularities); }

const BatchCase IntegralErrors[] = {
    {"IN(x, x = 0 TO y)", "", "The limits of IN must be real numbers\n"},
    {"IN(x, x = 'a' TO 1)", "", "The limits of IN must be real numbers\n"},
    {"IN(1/x, x = -1 TO 1)", "", "IN: the integral does not converge\n"},
    {"IN(1/INT(x), x = 0 TO 2)", "", "IN: the integrand is not a number at X = 0.000135714\n"},
    {"IN(x, x = 0 TO î)", "", "The limits of IN must be real numbers\n"},
    {"INTEG(1/x, x = -1 TO 1)", "", "INTEG: the integral does not converge\n"},  // not LN 1 - LN 1
    {"INTEG(ABS(x), x = 0 TO b)", "",
     "INTEG found no antiderivative: its limits must then be real numbers\n"},
    {"IN(1/x, x=-1 TO 1, 2)", "", "Function IN requires  4 arguments\n"},
};
TEST_F(Calculus, IntegralErrors) { RunSession(IntegralErrors); }

// INTEG: exact where a rule applies (formulas for unknown limits), numeric otherwise.
const BatchCase Antiderivatives[] = {
    {"INTEG(x^2, x = 0 TO 3)", "9\n", ""},
    {"INTEG(x^2, x = 0 TO b)", "0.333333*(B^3)\n", ""},
    {"INTEG(3*x+2, x = a TO b)", "-2*A-1.5*A²+2*B+1.5*B²\n", ""},
    {"INTEG(1/(1+x^2), x = 0 TO 1)", "0.785398\n", ""},
    {"INTEG(EXP(2*x), x = 0 TO 1)", "3.194528\n", ""},
    {"INTEG(SIN(x), x = 0 TO PI)", "2\n", ""},
    {"INTEG(COS(3*x+1), x = 0 TO c)", "-0.28049+0.333333*SIN(1+3*C)\n", ""},
    {"INTEG(1/x, x = 1 TO b)", "LN(ABS(B))\n", ""},
    {"INTEG(1/(2*x-1)^2, x = 1 TO 2)", "0.333333\n", ""},
    {"INTEG((2*x+1)^3, x = 0 TO 1)", "10\n", ""},
    {"INTEG(ABS(x), x = -1 TO 1)", "1\n", ""},
    {"DEGREE", "Degree mode set\n", ""},
    {"INTEG(SIN(x), x = 0 TO 180)", "114.5916\n", ""},
    {"RADIAN", "Radian mode set\n", ""},
    {"INTEG(IN(x*y, y = 0 TO 1), x = 0 TO 1)", "0.25\n", ""},
    {"INTEG(x*SIN(x), x = 0 TO PI)", "3.141593\n", ""},
};
TEST_F(Calculus, Antiderivatives) { RunSession(Antiderivatives); }

// DIF: symbolic by the chain rule, at numeric and symbolic points, every
// order, of user functions, in degree mode; Ridders for INT and FRAC; DIFFG.
const BatchCase Derivatives[] = {
    {"DIF(x^3, x)", "3*X²\n", ""},
    {"DIF(x^3, x = 2)", "12\n", ""},
    {"DIF(x^3, x = 2, 2)", "12\n", ""},
    {"DIF(x^3, x, 2)", "6*X\n", ""},
    {"DIF(x^3, x = 2, 0)", "8\n", ""},
    {"DIF(SIN(x)*EXP(x), x = 0)", "1\n", ""},
    {"DIF(LN(x), x = b)", "1/B\n", ""},
    {"DIF(ATAN(x), x)", "1/(1+X²)\n", ""},
    {"DIF(x^x, x = 1)", "1\n", ""},
    {"DIF(SQRT(x), x = 4)", "0.25\n", ""},
    {"DIF(ABS(x), x = -3)", "-1\n", ""},
    {"DIF(SIN(x), x = 0, 9)", "1\n", ""},
    {"DIF(INT(x)*x, x = 2.5)", "2\n", ""},
    {"DIF(IN(t*x^2, t = 0 TO 1), x = 2)", "2\n", ""},  // numeric inside: no formula is made
    {"DIF(FRAC(x)^2, x = 1.25)", "0.5\n", ""},
    {"f(t) = t^2*SIN(t)", "Function Defined\n", ""},
    {"DIF(f(x), x)", "2*X*SIN(X)+X²*COS(X)\n", ""},
    {"DIF(f(x), x = 1)", "2.223244\n", ""},
    {"g(x) = EVAL(DIF(SIN(x), x))", "Function Defined\n", ""},
    {"g(0)", "1\n", ""},
    {"DEGREE", "Degree mode set\n", ""},
    {"DIF(SIN(x), x = 60)", "0.00872665\n", ""},
    {"DIF(ASIN(x), x = 0)", "57.29578\n", ""},
    {"RADIAN", "Radian mode set\n", ""},
    {"DIFFG(x^3, x, 2)", "12\n", ""},
    {"DIFFG(SIN(x), x = 0)", "1\n", ""},
    // A list or a matrix element by element (once read as free of x: 0).
    {"DIF({x,x^2;1,x^3}, x = 2)", "{1,4;0,12}\n", ""},
    {"DIF({x,x^2;1,x^3}, x)", "{1,2*X;0,3*X²}\n", ""},
    {"DIF((SIN(x), (x^2, 5)), x = 0, 2)", "(0,(2,0))\n", ""},
};
TEST_F(Calculus, Derivatives) { RunSession(Derivatives); }

const BatchCase DerivativeErrors[] = {
    {"DIF(x^2, x = 1, 10)", "", "The order of DIF must be a whole number from 0 to 9\n"},
    {"DIF(x^2, x = 1, 1.5)", "", "The order of DIF must be a whole number from 0 to 9\n"},
    {"DIF(1/x, x = 0)", "", "DIF: the derivative is not a number at X = 0\n"},
    {"DIF(INT(x), x = b)", "", "DIF cannot differentiate INT exactly; give a numeric point\n"},
    {"DIF({x,INT(x)}, x = 1)", "", "DIF cannot differentiate INT exactly; give a numeric point\n"},
    {"DIFFG(x^2, x)", "", "DiffG requires 3 parameters\n"},
    {"DIFFG(x^2, x, b)", "", "The point of DIFFG must be a number\n"},
    {"DIF(g(x), x = 1)", "", "DIF: the formula is not a number at X = 1\n"},
};
TEST_F(Calculus, DerivativeErrors) { RunSession(DerivativeErrors); }

// Every binder leaves the user's own X as it was, after success and error alike.
TEST_F(Calculus, UserVariableUntouchedByBinders) {
  const char* entries[] = {
      "IN(x^2, x = 0 TO 1)",       "FIN(x^2, x = 0 TO 1)",     "INTEG(x^2, x = 0 TO 1)",
      "INTEG(ABS(x), x = 0 TO 1)", "DIF(x^2, x = 3)",          "DIF(x^2, x)",
      "DIF(INT(x), x = 2.5)",      "DIFFG(x^2, x, 1)",         "IN(1/x, x = -1 TO 1)",
      "DIF(1/x, x = 0)",           "IMPLICIT(x^2 = 2, x = 1)", "IMPLICIT(x^2 = -1, x = 1)",
      "SOLVEPOLY((1,-3,2))",       "EVALPOLY((1,2), 3)",
  };
  Run("x = 7");
  for (const char* e : entries) {
    SCOPED_TRACE(e);
    Run(e);
    EXPECT_EQ(Run("x"), "7");
  }
  EXPECT_EQ(VariableCount(), 2);  // X and ANS: no bound record left behind
}

// A thousand integrals inside a SUM take memory only while they run.
TEST_F(Calculus, IntegralsInASumLeaveTheHeapAsItWas) {
  const char* entry = "SUM(IN(t^2, t = 0 TO k), k, 1, 1000)";
  EXPECT_EQ(Run(entry), "83500083333");
  long use = HeapUse(), blocksNow = HeapBlocks();
  EXPECT_EQ(Run(entry), "83500083333");
  EXPECT_EQ(HeapUse(), use);
  EXPECT_EQ(HeapBlocks(), blocksNow);
}

// Under shrinking heap budgets every numeric method ends with its result or
// the memory message, and gives back every block it took.
TEST_F(Calculus, ShrinkingHeapBudgets) {
  struct Case {
    const char* entry;
    const char* result;
  };
  const Case cases[] = {
      {"IN(SIN(x), x = 0 TO PI)", "2"},
      {"DIF(SIN(x)*x^3, x)", "3*X²*SIN(X)+(X^3)*COS(X)"},
      {"INTEG(x^2, x = 0 TO b)", "0.333333*(B^3)"},
      {"IMPLICIT(x+y = 3, x-y = 1, x = 0, y = 0)", "(2,1)"},
      {"SOLVEPOLY(x^4-1)", "(-1,-î,î,1)"},
      {"SORT((3,1,2), 1)", "(1,2,3)"},
  };
  Run("0");  // ANS exists before the budgets shrink
  long budget = HeapBudget();
  for (const Case& c : cases) {
    for (long room : {200000L, 9000L, 6000L, 5200L, 4000L}) {
      SCOPED_TRACE(std::string(c.entry) + " in " + std::to_string(room));
      long blocksBefore = HeapBlocks();
      SetHeapBudget(HeapUse() + room);
      std::string shown = Run(c.entry);
      SetHeapBudget(budget);
      if (shown != c.result) {
        EXPECT_TRUE(shown == "Formula is too complex to evaluate--check for infinite recursion" ||
                    shown == "Not enough memory to complete this operation")
            << shown;
      }
      Run("0");  // ANS back to a lone number
      EXPECT_EQ(HeapBlocks(), blocksBefore);
    }
  }
}

// A routine of the subroutine window is differentiated numerically (the
// chain rule cannot look into it), so only at a numeric point.
class CalculusRoutine : public InterpTest {
protected:
  std::vector<EditLine*> lines;
  EditLine* oldFirst = nullptr;
  void SetUp() override {
    InterpTest::SetUp();
    oldFirst = SubroutineSlot.firstLine;
    lines = CompiledSubroutineLines({"FUNCTION CUBE(t)", "RETURN t^3", "END"});
    SubroutineSlot.firstLine = lines.front();
  }
  void TearDown() override {
    for (EditLine* line : lines)
      FreeLine(line);
    SubroutineSlot.firstLine = oldFirst;
    InterpTest::TearDown();
  }
};

TEST_F(CalculusRoutine, DerivativeOfARoutineIsNumeric) {
  EXPECT_EQ(RunText("DIF(CUBE(x), x = 2)"), "12");
  EXPECT_EQ(RunText("DIF(CUBE(x), x = 2, 2)"), "12");
  EXPECT_EQ(RunText("DIF(CUBE(x), x)"),
            "error: DIF can differentiate this formula only at a numeric point");
  EXPECT_EQ(RunText("IN(CUBE(x), x = 0 TO 2)"), "4");
}

}  // namespace
