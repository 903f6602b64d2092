// NumericSupport: what the calculus, solver and polynomial modules share:
// fresh evaluations of a formula, the formula as a function of its bound
// variable in double arithmetic, and numbers rounded back into cells.
//
// Owns no state. A PointFunction evaluates its code with the bound variable
// set to one point after another; the variable is the caller's BoundVariable.
// Errors: a point where the formula gives no number sets "<OP>: <what> is
// not a number at <X> = <point>", naming the operation, the user's variable
// and the point; the evaluations set their own errors (and ESC).
#pragma once

#include <complex>
#include <string>

#include "value/ValueRecord.h"

struct Cell;
struct BoundVariable;

constexpr double Real6Epsilon = 9.094947017729282e-13;  // 2^-40: the relative spacing of Real6

// The operator's name in the OperatorTable.
std::string OperatorText(int op);
// The user's name of a bound variable's name cell (the text before mark 199).
std::string UserVariableName(const Cell* nameCell);
// A number as the display shows it (real or complex).
std::string NumberText(std::complex<double> z);

// The number held by a constant cell of a float kind or a big number (as a
// float); false for anything else.
bool CellNumber(const Cell* c, std::complex<double>& z);
// A new constant cell for z rounded to Real6: Real when the imaginary part
// is 0, Complex otherwise; UNDEFINED when a part is beyond 1E37 or not finite.
Cell* NumberCell(std::complex<long double> z);
Value NumberValue(std::complex<long double> z);

// A formula of one bound variable as a function over the complex numbers.
struct PointFunction {
  Cell* code = nullptr;              // the formula, shared with the code (not owned)
  BoundVariable* bound = nullptr;    // the variable set at each point (the caller's)
  int op = 0;                        // the operation, for messages
  std::string variable;              // the user's name of the variable, for messages
  const char* what = "the formula";  // the formula's part, for messages
  bool quiet = false;                // a point without a number answers false, no error
};
// f at the real point x (rounded to Real6 first); false with the error set
// when f gives no number there.
bool ValueAt(PointFunction& f, double x, std::complex<double>& y);
bool ValueAtComplex(PointFunction& f, std::complex<double> x, std::complex<double>& y);

// True when the code can only be computed at numbers, so that no formula
// can be made of it: a call of a routine of the subroutine window (itself or
// through one-line functions, a few levels deep) or one of the numeric
// methods (IN, FIN, INTEG, DIFFG, SOLVEPOLY, IMPLICIT, SORT) over it.
bool NeedsNumbers(const Cell* code);
