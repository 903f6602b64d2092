// The matrix modules through the batch runner: literals, constructors,
// indexing, the operators of the three engines, the decompositions (shown
// by the properties they promise, within MATRIXTOL, rather than by raw
// factors), and the brace form the batch output and files use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/BatchSession.h"
#include "display/FormulaWriter.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixOperators.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Heap.h"
#include "value/ValueRecord.h"

namespace {

using Matrices = BatchSession;

// Brace literals (a ";" makes a matrix), MATRIX with and without STEP and
// the special matrices, with their messages.
const BatchCase Literals[] = {
    {"{1,2,3;4,5,6}", "{1,2,3;4,5,6}\n", ""},
    {"{1,2,3;}", "{1,2,3;}\n", ""},
    {"{1;2;3}", "{1;2;3}\n", ""},
    {"{1,2,3}", "(1,2,3)\n", ""},
    {"{x+1,2;3,'a'}", "{1+X,2;3,'a'}\n", ""},
    {"{}", "()\n", ""},
    {"{1,2;3}", "", "Rows of a matrix must have the same number of elements\n"},
    {"{1,(2,3);4,5}", "", "A matrix element cannot be a list or a matrix\n"},
    {"{1,{2,3;4,5};6,7}", "", "A matrix element cannot be a list or a matrix\n"},
    {"{1:2;3,4}", "", "The elements of a matrix are separated by , and its rows by ;\n"},
    {"{1,,2;3,4,5}", "", "A matrix element is missing\n"},
    {"{;}", "", "A matrix element is missing\n"},
    {"{1.5,-2;&123456789012345678901,î}", "{1.5,-2;123456789012345678901,î}\n", ""},
    {"MATRIX(i+10*j, i=1 TO 2, j=1 TO 3)", "{11,21,31;12,22,32}\n", ""},
    {"MATRIX(i*j, i=1 TO 5 STEP 2, j=1 TO 2)", "{1,2;3,6;5,10}\n", ""},
    // A STEP on the second range alone (once "Local variable 0 is not a variable name").
    {"MATRIX(i*j, i=1 TO 2, j=0 TO 1 STEP 0.5)", "{0,0.5,1;0,1,2}\n", ""},
    {"MATRIX(i-j, i=2 TO 1 STEP -1, j=1 TO 4 STEP 3)", "{1,-2;0,-3}\n", ""},
    {"MATRIX(1, i=1 TO 0, j=1 TO 2)", "", "A matrix has 1 to 32767 rows and columns\n"},
    {"MATRIX(i, i=1 TO 2, j=1 TO 2 STEP 0)", "", "The step of MATRIX must not be 0\n"},
    {"MATRIX(i*j, i=1 TO 3; j=1 TO 2)", "{1,2;2,4;3,6}\n", ""},
    {"i", "I\n", ""},
    {"ONES(2,3)", "{1,1,1;1,1,1}\n", ""},
    {"ZERO(1,2)", "{0,0;}\n", ""},
    {"EYE(3)", "{1,0,0;0,1,0;0,0,1}\n", ""},
    {"EYE(0)", "", "EYE needs whole dimensions from 1 to 32767\n"},
    {"EYE(2.5)", "", "EYE needs whole dimensions from 1 to 32767\n"},
    {"ONES(40000,1)", "", "ONES needs whole dimensions from 1 to 32767\n"},
    {"DIAG((1,2,3))", "{1,0,0;0,2,0;0,0,3}\n", ""},
    {"DIAG({1,2;3,4;5,6})", "(1,4)\n", ""},
    {"DIAG(())", "", "A matrix needs at least one element\n"},
    {"ROWVECTOR((1,2,3))", "{1,2,3;}\n", ""},
    {"COLVECTOR((1,2))", "{1;2}\n", ""},
    {"COLVECTOR({1,2;3,4})", "{1;2;3;4}\n", ""},
    {"ROWVECTOR(())", "", "A matrix needs at least one element\n"},
};

TEST_F(Matrices, LiteralsAndConstructors) { RunSession(Literals); }

// m[i, j], m[i] (an element of a vector, else a row) and ranges; stores.
const BatchCase Indexes[] = {
    {"m = {1,2,3;4,5,6;7,8,9}", "{1,2,3;4,5,6;7,8,9}\n", ""},
    {"m[2,3]", "6\n", ""},
    {"m[2]", "{4,5,6;}\n", ""},
    {"m[1:2,2:3]", "{2,3;5,6}\n", ""},
    {"m[3,1:2]", "{7,8;}\n", ""},
    {"m[2:3,1]", "{4;7}\n", ""},
    {"m[4,1]", "", "Index 4 is out of range 1 to 3\n"},
    {"m[1,0]", "", "Index 0 is out of range 1 to 3\n"},
    {"m[1:4,1]", "", "Index 4 is out of range 1 to 3\n"},
    {"m[1.5,1]", "", "An index must be a whole number\n"},
    {"m[2:1,1]", "", "A part of a matrix has at least one row and one column\n"},
    {"r = {10,20,30;}", "{10,20,30;}\n", ""},
    {"r[2]", "20\n", ""},
    {"r[2:3]", "{20,30;}\n", ""},
    {"c = COLVECTOR((1,2,3))", "{1;2;3}\n", ""},
    {"c[3]", "3\n", ""},
    {"m[2,3] = x+1", "1+X\n", ""},
    {"m", "{1,2,3;4,5,1+X;7,8,9}\n", ""},
    {"m[1] = {0,0,0;}", "{0,0,0;}\n", ""},
    {"m[3] = (7,7,7)", "(7,7,7)\n", ""},
    {"m[1:2,1] = {-1;-2}", "{-1;-2}\n", ""},
    {"m", "{-1,0,0;-2,5,1+X;7,7,7}\n", ""},
    {"m[1:2,1] = 5", "", "Only a 2x1 matrix can be stored there\n"},
    {"m[1:2,1] = {1,2;}", "", "Only a 2x1 matrix can be stored there\n"},
    {"m[3,3] = {1;}", "", "A matrix element cannot be a list or a matrix\n"},
    {"m[1,1,1] = 2", "", "A matrix is indexed by a row and a column\n"},
    {"m[4,4] = 0", "", "Index 4 is out of range 1 to 3\n"},
    {"r[2] = 99", "99\n", ""},
    {"r", "{10,99,30;}\n", ""},
    {"m[2,3]^2", "(1+X)²\n", ""},
};

TEST_F(Matrices, IndexingAndAssignment) { RunSession(Indexes); }

// Products, solves, powers, comparisons; exact results for whole numbers,
// the calculator's arithmetic for formulas; singular gives UNDEFINED.
const BatchCase Operators[] = {
    {"a = {1,2;3,4}", "{1,2;3,4}\n", ""},
    {"b = {1,2,3;4,5,6}", "{1,2,3;4,5,6}\n", ""},
    {"a*b", "{9,12,15;19,26,33}\n", ""},
    {"b*a", "", "Matrix dimensions do not agree for *\n"},
    {"a+b", "", "Matrix dimensions do not agree for +\n"},
    {"a-{1,2,3;}", "", "Matrix dimensions do not agree for -\n"},
    {"a.*b", "", "Matrix dimensions do not agree for .*\n"},
    {"a./ONES(2,3)", "", "Matrix dimensions do not agree for ./\n"},
    {"DET(a)", "-2\n", ""},
    {"DET({x,1;2,y})", "-2+X*Y\n", ""},
    {"DET({2,1,0,0,1;1,2,1,0,0;0,1,2,1,0;0,0,1,2,1;1,0,0,1,2})", "4\n", ""},
    {"DET({p,q,0,0,0;0,p,q,0,0;0,0,p,q,0;0,0,0,p,q;q,0,0,0,p})", "(P^5)+(Q^5)\n", ""},
    {"DET({&12345678901234567890,1;1,1})", "12345678901234567889\n", ""},
    {"DET({0.5,1;1,4})", "1\n", ""},
    {"DET(b)", "", "DET needs a square matrix\n"},
    {"a^-1", "{-2,1;3/2,-1/2}\n", ""},
    {"a*a^-1", "{1,0;0,1}\n", ""},
    {"a\\{5;6}", "{-4;9/2}\n", ""},
    {"a\\{5;6;7}", "", "Matrix dimensions do not agree for \\\n"},
    {"{1,2;3,4.5}\\{1;1}", "{-1.666667;1.333333}\n", ""},
    {"{1,0;0,1;1,1}\\{1;2;3}", "{1;2}\n", ""},
    {"{1,2;2,4}^-1", "UNDEFINED\n", ""},
    {"{1,2;2,4}\\{1;1}", "UNDEFINED\n", ""},
    {"{1,2;2,4.5}/{0,1;1,0}", "{2,1;4.5,2}\n", ""},
    {"2/a", "{-4,2;3,-1}\n", ""},
    {"a/{1,1;0,1}", "{1,1;3,1}\n", ""},
    {"a/b", "", "Matrix dimensions do not agree for /\n"},
    {"a^3", "{37,54;81,118}\n", ""},
    {"a^0", "{1,0;0,1}\n", ""},
    {"a²", "{7,10;15,22}\n", ""},
    {"b²", "", "² needs a square matrix\n"},
    {"a^0.5", "", "A matrix can only be raised to a whole power\n"},
    // The exponent at fault (once "A matrix can only be raised to a whole power").
    {"2^a", "", "A matrix cannot be the exponent of ^\n"},
    {"a^a", "", "A matrix cannot be the exponent of ^\n"},
    {"{x,0;0,y}^-1", "{1/X,0;0,1/Y}\n", ""},
    {"{x,1;0,1}*{1;x}", "{2*X;X}\n", ""},
    {"{p,1;1,p}^-1", "{P/(-1+P²),-(1/(-1+P²));-(1/(-1+P²)),P/(-1+P²)}\n", ""},
    {"a+10", "{11,12;13,14}\n", ""},
    {"10-a", "{9,8;7,6}\n", ""},
    {"a==a", "TRUE\n", ""},
    {"a<>a", "FALSE\n", ""},
    {"a=={1,2;3,5}", "FALSE\n", ""},
    {"a==1", "FALSE\n", ""},
    {"a==b", "FALSE\n", ""},
    {"a>2", "{FALSE,FALSE;TRUE,TRUE}\n", ""},
    {"(a>2) AND {TRUE,FALSE;TRUE,TRUE}", "{FALSE,FALSE;TRUE,TRUE}\n", ""},
    {"a|{5;6}", "{1,2,5;3,4,6}\n", ""},
    {"a|b", "{1,2,1,2,3;3,4,4,5,6}\n", ""},
    {"a MOD 2", "{1,0;1,0}\n", ""},
    {"POS(a, 1)", "", "POS cannot be applied to a matrix\n"},
    // Formulas: Berkowitz beyond 4 x 4, bounded; UNDEFINED short-cuts.
    {"DET(MATRIX(x^i+j, i=1 TO 6, j=1 TO 6))", "0\n", ""},
    {"DET(MATRIX(x^i+j, i=1 TO 17, j=1 TO 17))", "",
     "DET of a symbolic matrix is limited to 16 rows and columns\n"},
    {"DET({1,UNDEFINED;3,4})", "UNDEFINED\n", ""},
    // Whole numbers past 32 bits stay exact; past 2^39 they are floats.
    {"{100000,0;0,100000}^3", "{1000000000000000,0;0,1000000000000000}\n", ""},
    {"DET({1E10,1;1,1E10})", "99999999999999999999\n", ""},
    {"DET({1E30,1;1,1E30})", "UNDEFINED\n", ""},
    {"{1,UNDEFINED;3,4}^-1", "UNDEFINED\n", ""},
    // Whole numbers past 100 rows are solved in floats rather than exactly.
    {"ISBIGNUM(((MATRIX((i*j) MOD 7, i=1 TO 101, j=1 TO 101)+9*EYE(101))^-1)[1,1])", "FALSE\n", ""},
    {"ISBIGNUM(((MATRIX((i*j) MOD 7, i=1 TO 100, j=1 TO 100)+9*EYE(100))^-1)[1,1])", "TRUE\n", ""},
};

TEST_F(Matrices, Operators) { RunSession(Operators); }

const BatchCase Decompositions[] = {
    {"CHARPOLY({1,2;3,4})", "(1,-5,-2)\n", ""},
    {"CHARPOLY({x,1;1,x})", "(1,-2*X,-1+X²)\n", ""},
    {"CHARPOLY({2,0,0;0,3,4;0,4,9})", "(1,-14,35,-22)\n", ""},
    {"CHARPOLY({0.5,1;1,2})", "(1,-2.5,0)\n", ""},
    {"CHARPOLY({1,2,3;4,5,6})", "", "CHARPOLY needs a square matrix\n"},
    {"RREF({1,2,3;4,5,6})", "{1,0,-1;0,1,2}\n", ""},
    {"RREF({2,4;1,3;1,1})", "{1,0;0,1;0,0}\n", ""},
    {"RREF({0.5,1;1,2})", "{1,2;0,0}\n", ""},
    {"RREF({x,1;1,1})", "", "RREF needs a matrix of numbers\n"},
    {"RANK({1,2;2,4})", "1\n", ""},
    {"RANK({1,2,3;4,5,6;7,8,9})", "2\n", ""},
    {"RANK({1,0.5;0.5,0.25})", "1\n", ""},
    {"RANK({1,0.5;0.5,0.25000001})", "2\n", ""},
    {"EIGENVAL({2,1;1,2})", "(1,3)\n", ""},
    {"EIGENVAL({COS(1),-SIN(1);SIN(1),COS(1)})", "(0.540302 - 0.841471î,0.540302 + 0.841471î)\n",
     ""},
    {"EIGENVAL({0,-1;1,0})", "(-î,î)\n", ""},
    {"EIGENVAL({3,1;0,2})", "(2,3)\n", ""},
    {"EIGENVAL({2,î;-î,2})", "(1,3)\n", ""},
    {"EIGENVAL({1,2,3;4,5,6})", "", "EIGENVAL needs a square matrix\n"},
    {"COND(EYE(3))", "1\n", ""},
    {"COND({1,2;2,4})", "UNDEFINED\n", ""},
    {"PINV({1,2;2,4})", "{0.04,0.08;0.08,0.16}\n", ""},
    {"p = PINV({1,2;2,4})", "{0.04,0.08;0.08,0.16}\n", ""},
    {"p*{1,2;2,4}*p == p", "TRUE\n", ""},
    {"m = {4,3,1;6,3,2;1,1,7}", "{4,3,1;6,3,2;1,1,7}\n", ""},
    {"l = LU(m)",
     "({1,0,0;0.666667,1,0;0.166667,0.5,1},{6,3,2;0,1,-0.333333;0,0,6.833333},{0,1,0;1,0,0;0,0,1})"
     "\n",
     ""},
    {"l[3]*m == l[1]*l[2]", "TRUE\n", ""},
    {"l = LU({1,2;3,4;5,6})", "({1,0,0;0.2,1,0;0.6,0.5,1},{5,6;0,0.8;0,0},{0,0,1;1,0,0;0,1,0})\n",
     ""},
    {"l[3]*{1,2;3,4;5,6} == l[1]*l[2]", "TRUE\n", ""},
    {"q = QR(m)",
     "({0.549442,0.708845,-0.442326;0.824163,-0.546823,0.147442;0.137361,0.44556,0.884652},{7."
     "28011,4.258177,3.159293;0,0.931625,2.734116;0,0,6.04512})\n",
     ""},
    {"q[1]*q[2] == m", "TRUE\n", ""},
    {"TRANS(q[1])*q[1] == EYE(3)", "TRUE\n", ""},
    {"q[2][2,1]", "0\n", ""},
    {"s = SVD({1,2;3,4;5,6})",
     "({0.229848,-0.883461;0.524745,-0.240782;0.819642,0.401896},(9.525518,0.514301),{0.619629,0."
     "784894;0.784894,-0.619629})\n",
     ""},
    {"s[1]*DIAG(s[2])*s[3]\" == {1,2;3,4;5,6}", "TRUE\n", ""},
    {"s[2]", "(9.525518,0.514301)\n", ""},
    {"e = EIG({2,1;1,2})", "((1,3),{-0.707107,0.707107;0.707107,0.707107})\n", ""},
    {"{2,1;1,2}*e[2] == e[2]*DIAG(e[1])", "TRUE\n", ""},
    {"e = EIG({1,2;3,4})", "((-0.372281,5.372281),{0.824565,0.415974;-0.565767,0.909377})\n", ""},
    {"{1,2;3,4}*e[2] == e[2]*DIAG(e[1])", "TRUE\n", ""},
    {"e[2]\"*e[2]", "{1,-0.171499;-0.171499,1}\n", ""},
    {"EIG({1,1;0,1})", "((1,1),{1,1;0,0})\nEigenvectors may be only approximately accurate\n", ""},
    {"BALANCE({1,100;0.01,1})", "{1,0.78125;1.28,1}\n", ""},
    {"TRACE({1,2;3,4})", "5\n", ""},
    {"TRACE({x,1;2,y})", "X+Y\n", ""},
    {"TRACE({1,2,3;})", "", "TRACE needs a square matrix\n"},
    {"ROWS({1,2,3;4,5,6})", "2\n", ""},
    {"COLS({1,2,3;4,5,6})", "3\n", ""},
    {"LU({x,1;1,1})", "", "LU needs a matrix of numbers\n"},
    {"SVD({x,1;1,1})", "", "SVD needs a matrix of numbers\n"},
    // A scalar is a 1 x 1 matrix to EIG and SVD.
    {"EIG(2)", "((2),{1;})\n", ""},
    {"SVD(3)", "({1;},(3),{1;})\n", ""},
    // EVALPOLY at a matrix, from a list or a formula: Horner with products.
    {"EVALPOLY(CHARPOLY({1,2;3,4}), {1,2;3,4})", "{0,0;0,0}\n", ""},
    {"EVALPOLY(x^2+1, {1,2;3,4})", "{8,10;15,23}\n", ""},
    {"EVALPOLY({1,2;3,4}, 2)", "",
     "The coefficients of EVALPOLY are a list or a formula, not a matrix\n"},
};

TEST_F(Matrices, Decompositions) { RunSession(Decompositions); }

// A matrix too large is refused with the limit that holds for it and its
// operation: a general matrix of 260 rows once heard "at most 250" from EIG
// and SVD, which refuse it from 91 and 151 rows.
TEST_F(Matrices, SizeLimitsAreTheOnesThatHold) {
  Run("a = MATRIX(SIN(i*i+j), i=1 TO 260, j=1 TO 260)");
  Run("s = a + TRANS(a)");
  const char* const cases[][2] = {
      {"EIG(a)", "EIG is limited to matrices of at most 90 rows and columns"},
      {"EIGENVAL(a)", "EIGENVAL is limited to matrices of at most 120 rows and columns"},
      {"SVD(a)", "SVD is limited to matrices of at most 150 rows and columns"},
      {"COND(a)", "COND is limited to matrices of at most 150 rows and columns"},
      {"EIG(s)", "EIG is limited to matrices of at most 250 rows and columns"},
      {"QR(a)", "QR is limited to matrices of at most 250 rows and columns"},
      {"EIG(a[1:100, 1:100])", "EIG is limited to matrices of at most 90 rows and columns"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(c[0]), c[1]) << c[0];
}

// The exact DET polls for ESC at each row of each elimination step: late
// in a large elimination one step holds numbers as long as the minors and
// takes long (a 200 x 200 DET once answered ESC after 209 ms). The poll
// counter, started far below its refresh mark, counts one run's polls.
TEST_F(Matrices, ExactDeterminantPollsEachRow) {
  constexpr long n = 30;
  Run("m = MATRIX(&1/(i+j), i=1 TO 30, j=1 TO 30)");
  PollCount = -100000000;
  std::string det = Run("DET(m)");
  long polls = PollCount + 100000000L;
  PollCount = 0;
  EXPECT_EQ(det.substr(0, 2), "1/") << det;
  EXPECT_GE(polls, n * (n - 1) / 2);
}

// The Hilbert matrix of order 8 exactly and in floats; element-wise
// functions and conversions; the tolerance setting.
const BatchCase ExactFloatAndElementWise[] = {
    // One-line functions, so that no row prints a whole 8 x 8 matrix.
    {"hx(n) = MATRIX(1/FIX(i+j-1), i=1 TO n, j=1 TO n)", "Function Defined\n", ""},
    {"hx(8)[8,8]", "1/15\n", ""},
    {"DET(hx(8))", "1/365356847125734485878112256000000\n", ""},
    {"hx(8)*hx(8)^-1 == EYE(8)", "TRUE\n", ""},
    {"(hx(8)^-1)[8,8]", "176679360\n", ""},
    {"RANK(hx(8))", "8\n", ""},
    {"hf(n) = MATRIX(1/(i+j-1), i=1 TO n, j=1 TO n)", "Function Defined\n", ""},
    {"DET(hf(8))", "2.73644E-33\n", ""},
    {"COND(hf(8))", "15260947309\n", ""},
    {"RANK(hf(8))", "7\n", ""},
    {"SIN({0,1;2,3})", "{0,0.841471;0.909297,0.14112}\n", ""},
    {"ABS({-1,2;-3,4})", "{1,2;3,4}\n", ""},
    {"-{1,2;3,4}", "{-1,-2;-3,-4}\n", ""},
    {"√({4,9;16,-1})", "{2,3;4,î}\n", ""},
    {"FIX({0.5,1;2,3})", "{1/2,1;2,3}\n", ""},
    {"FLOAT({&1,FIX(0.5);}*3)", "{3,1.5;}\n", ""},
    {"{1,î;2,3}\"", "{1,2;-î,3}\n", ""},
    {"TRANS({1,î;2,3})", "{1,2;î,3}\n", ""},
    {"CONJ({1,î;2,3})", "{1,-î;2,3}\n", ""},
    {"RE({1,î;}+1)", "{2,1;}\n", ""},
    {"NOT {TRUE,FALSE;}", "{FALSE,TRUE;}\n", ""},
    {"HEX({255,16;})", "{$FF,$10;}\n", ""},
    {"{x,1;}^2", "", "^ needs a square matrix\n"},
    {"SIN({x,0;})", "{SIN(X),0;}\n", ""},
    {"LENGTH({1,2;3,4})", "4\n", ""},
    {"ISALIST({1,2;3,4})", "FALSE\n", ""},
    {"STR({1,2;})", "", "STR cannot be applied to a matrix\n"},
    {"PRECISION({1,2;})", "", "PRECISION cannot be applied to a matrix\n"},
    {"SETMATRIXTOL(1E-6)", "Matrix tolerance reset\n", ""},
    {"MATRIXTOL", "0.000001\n", ""},
    {"SETMATRIXTOL(-1)", "Matrix tolerance reset to default value\n", ""},
    {"MATRIXTOL", "0.0000000001\n", ""},
};

TEST_F(Matrices, ExactFloatAndElementWise) { RunSession(ExactFloatAndElementWise); }

// What a file gets is the literal: compiled and run again it gives the
// same matrix, formulas, big numbers and complex elements included.
TEST_F(Matrices, FileFormReadsBack) {
  const char* const values[] = {"{1,2.5;-3,x+1}", "{&123456789012345678901,FIX(1)/3;}", "{1-2î;-î}",
                                "{'a b',UNDEFINED;TRUE,-0.000001}"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    Run((std::string("m = ") + value).c_str());
    VariableRecord* m = FindVariable("M");
    ASSERT_TRUE(m && m->value && m->value->kind == CellKind::Matrix);
    std::string first, text;
    bool overflowed = false;
    std::FILE* f = std::tmpfile();
    WriteCells(m->value, first, text, overflowed, true, true, MaxFileLineWidth, true, FileMode, f,
               false);
    std::fclose(f);
    std::string again = Run(("n = " + Cp437ToUtf8(text)).c_str());
    EXPECT_EQ(Run("m == n"), "TRUE") << text << " read back as " << again;
  }
}

// EVALPOLY's matrix route: a matrix satisfies its characteristic polynomial.
TEST_F(Matrices, PolynomialAtAMatrix) {
  const char* const matrices[] = {"{1,2;3,4}", "{2,-1,0;-1,2,-1;0,-1,2.5}", "{x,1;2,y}"};
  for (const char* text : matrices) {
    SCOPED_TRACE(text);
    Run((std::string("m = ") + text).c_str());
    Run("c = CHARPOLY(m)");
    Cell* result = nullptr;
    EvaluatePolynomialAtMatrix(true, FindVariable("C")->value, FindVariable("M")->value, result);
    ASSERT_TRUE(result && result->kind == CellKind::Matrix) << ErrorText;
    for (int k = 0; k < result->rows * result->columns; ++k)
      EXPECT_TRUE(CellIsZero(result->matrix[k]) ||
                  std::abs(ToDouble(result->matrix[k]->value.re)) < 1e-9)
          << FormulaText(result->matrix[k], false);
    FreeCells(result);
  }
  Cell* result = nullptr;
  Run("r = {1,2,3;}");
  EvaluatePolynomialAtMatrix(true, FindVariable("C")->value, FindVariable("R")->value, result);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(ErrorText, "EVALPOLY needs a square matrix");
  ErrorText.clear();
}

// Copies and frees of matrices nested in lists and of symbolic ones: the
// session's block count (and the sanitizers) catch what is left behind.
TEST_F(Matrices, NestedAndSymbolicCopiesAreFreed) {
  const BatchCase rows[] = {
      {"s = {x,SIN(y);x^2,'t'}", "{X,SIN(Y);X²,'t'}\n", ""},
      {"l = (s, (s, 1), {1,2;})", "({X,SIN(Y);X²,'t'},({X,SIN(Y);X²,'t'},1),{1,2;})\n", ""},
      {"l2 = l", "({X,SIN(Y);X²,'t'},({X,SIN(Y);X²,'t'},1),{1,2;})\n", ""},
      {"l[2][1]", "{X,SIN(Y);X²,'t'}\n", ""},
      {"s*s", "", "* cannot be applied to a string\n"},
      {"t = TRANS(s)", "{X,X²;SIN(Y),'t'}\n", ""},
      {"x = 2", "2\n", ""},
      {"DET({x,1;1,y})", "-1+2*Y\n", ""},
      {"l = 0", "0\n", ""},
  };
  RunSession(rows);
}

// Short of memory, a matrix operation either finishes or says so, and
// gives back every block it took.
TEST_F(Matrices, ShortOfMemoryFinishesOrSaysSo) {
  const char* const entries[] = {"DET(MATRIX((i*j) MOD 7, i=1 TO 12, j=1 TO 12)+50*EYE(12))",
                                 "ROWS(MATRIX(1/FIX(i+j), i=1 TO 12, j=1 TO 12)^-1)",
                                 "ROWS(MATRIX(SIN(i+j), i=1 TO 20, j=1 TO 20)*EYE(20))"};
  long budget = HeapBudget();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(entries[k]);
    std::string full = Run(entries[k]);
    ClearVariables();
    long before = HeapBlocks();
    for (long room = 200000; room >= 0; room -= 7000) {
      SetHeapBudget(HeapUse() + room);
      std::string text = Run(entries[k]);
      SetHeapBudget(budget);
      ClearVariables();
      bool refused = text.find("memory") != std::string::npos ||
                     text.find("too complex") != std::string::npos;  // the poll's low-memory stop
      EXPECT_TRUE(text == full || refused) << room << ": " << text;
      EXPECT_EQ(HeapBlocks(), before) << room;
    }
  }
}

}  // namespace
