// MatrixArithmetic: what the matrix engines share: the choice of engine by
// the element kinds, element arithmetic through the calculator's own rules,
// and the element types the generic algorithms (Berkowitz, cofactors) run
// on: double, complex double, GMP rationals and cells (formulas).
//
// Owns no state but SymbolicFinal, the `final` switch of the operation in
// progress, which the cell element type hands to every evaluation.
// Lies below the matrix module (modules/Matrix) and the engines: it calls
// none of them.
// Errors: the evaluator's; a matrix too large for an operation sets
// "<OP> is limited to matrices of at most N rows and columns".
#pragma once

#include <gmp.h>

#include <string>
#include <vector>

#include "value/ValueRecord.h"

struct Cell;

constexpr int MaxMatrixDimension = 32767;  // rows and columns are signed 16-bit

enum class MatrixEngine {
  Float,     // every element a number, some not whole or complex: Eigen in double
  Exact,     // every element a whole real or a real big number: GMP rationals
  Symbolic,  // anything else: formulas, complex big numbers, UNDEFINED, strings
};

// The engine for one or two matrices (b may be null).
MatrixEngine EngineOf(const Cell* a, const Cell* b = nullptr);
// Whether every element of m is a float-kind number (big numbers count too).
bool AllNumbers(const Cell* m);
// The float parts of a number element (0 for anything else).
void FloatParts(const Cell* e, double& re, double& im);
// Whether some element of m is a complex number.
bool AnyComplex(const Cell* m);

// op applied to a and b (b null for one operand), both taken over, by the
// evaluator's rules; plain float + - * skip the evaluator. Null after an error.
Cell* CombineCells(bool final, int op, Cell* a, Cell* b);
// A copy of element (i, j), UNDEFINED for a missing one.
Cell* ElementCopy(const Cell* m, int i, int j);
const Cell* ElementAt(const Cell* m, int i, int j);

// A new rows x columns matrix whose elements are set by the caller, or null
// with the error set.
Cell* TakeMatrixOrFail(long rows, long columns);
// Whether op may run on an n x n problem; sets the error when not.
bool WithinLimit(int op, long rows, long columns, long limit);
// Dimension message naming the operator.
void DimensionError(int op);

// A new constant cell that takes over v and what it owns (big digits).
Cell* OwningValueCell(const Value& v);
// A float result as a calculator value: Real when the imaginary part is 0,
// UNDEFINED when not finite.
Value FloatValue(double re, double im = 0);

extern bool SymbolicFinal;

// An element that is a formula or any value, for the generic algorithms.
struct Sym {
  Cell* c = nullptr;  // owned
  Sym();
  explicit Sym(Cell* owned) : c(owned) {}
  explicit Sym(int n);
  Sym(const Sym& o);
  Sym& operator=(const Sym& o);
  Sym(Sym&& o) noexcept : c(o.c) { o.c = nullptr; }
  Sym& operator=(Sym&& o) noexcept;
  ~Sym();
  Cell* Take() {
    Cell* t = c;
    c = nullptr;
    return t;
  }
};
Sym operator+(const Sym& a, const Sym& b);
Sym operator-(const Sym& a, const Sym& b);
Sym operator*(const Sym& a, const Sym& b);
Sym operator/(const Sym& a, const Sym& b);
Sym operator-(const Sym& a);

// A GMP rational.
struct Rational {
  mpq_t q;
  Rational() { mpq_init(q); }
  explicit Rational(long n) {
    mpq_init(q);
    mpq_set_si(q, n, 1);
  }
  Rational(const Rational& o) {
    mpq_init(q);
    mpq_set(q, o.q);
  }
  Rational& operator=(const Rational& o) {
    mpq_set(q, o.q);
    return *this;
  }
  ~Rational() { mpq_clear(q); }
  bool IsZero() const { return mpq_sgn(q) == 0; }
};
Rational operator+(const Rational& a, const Rational& b);
Rational operator-(const Rational& a, const Rational& b);
Rational operator*(const Rational& a, const Rational& b);
Rational operator/(const Rational& a, const Rational& b);
Rational operator-(const Rational& a);

// The characteristic polynomial det(xI - A) of the n x n matrix A (row
// major), coefficients highest power first, by Berkowitz's division-free
// method: only + - * are used, so any element type serves. `zero` and
// `one` are that type's constants; `poll` is called once a column and
// returns false to stop.
template <class T, class Poll>
std::vector<T> Berkowitz(const std::vector<T>& a, int n, const T& zero, const T& one, Poll poll) {
  std::vector<T> p{one};
  for (int k = 0; k < n; ++k) {
    if (!poll())
      return {};
    std::vector<T> t(k + 2, zero);
    t[0] = one;
    t[1] = -a[k * n + k];
    std::vector<T> v(k, zero);
    for (int i = 0; i < k; ++i)
      v[i] = a[i * n + k];
    for (int m = 2; m <= k + 1; ++m) {
      T s = zero;
      for (int j = 0; j < k; ++j)
        s = s + a[k * n + j] * v[j];
      t[m] = -s;
      if (m == k + 1)
        break;
      std::vector<T> w(k, zero);
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
          w[i] = w[i] + a[i * n + j] * v[j];
      v = std::move(w);
    }
    std::vector<T> q(k + 2, zero);
    for (int i = 0; i < k + 2; ++i)
      for (int j = 0; j <= k && j <= i; ++j)
        q[i] = q[i] + t[i - j] * p[j];
    p = std::move(q);
  }
  return p;
}
