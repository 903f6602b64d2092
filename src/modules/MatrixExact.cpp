// MatrixExact: the exact engine of the matrix operators (see
// modules/MatrixEngines.h). Elements are whole reals or real big numbers,
// loaded as GMP rationals. Results are big numbers; when no operand held a
// big number, a whole result that a Real6 holds exactly comes back as a
// plain number, so that DET({1,2;3,4}) is -2 and INV gives 3/2 exactly.
#include <cmath>
#include <vector>

#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/Matrix.h"
#include "modules/MatrixArithmetic.h"
#include "modules/MatrixEngines.h"
#include "msg/MessageBox.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

namespace {

constexpr double LargestExactReal =
    549755813888.0;  // 2^39: Real6 holds smaller whole numbers exactly

// A rational matrix stored row by row and indexed from 0, whereas ElementAt counts from 1.
// Resizing e fills the new elements with zeros, which the product and the identity matrix rely on.
struct Exact {
  long rows = 0, columns = 0;
  std::vector<Rational> e;
  Rational& at(long i, long j) { return e[i * columns + j]; }
  const Rational& at(long i, long j) const { return e[i * columns + j]; }
};

// One big element among the operands keeps the whole result in big numbers.
bool AnyBig(const Cell* m) {
  long n = static_cast<long>(m->rows) * m->columns;
  for (long k = 0; k < n; ++k)
    if (m->matrix[k] && m->matrix[k]->value.kind == ValueKind::BigNumber)
      return true;
  return false;
}

// A bad element sets the error but loading goes on, so the result has its full size; callers
// notice at their next Polled or ErrorText test.
Exact Load(const Cell* m) {
  Exact x;
  x.rows = m->rows;
  x.columns = m->columns;
  x.e.resize(x.rows * x.columns);
  for (long k = 0; k < x.rows * x.columns; ++k)
    if (!m->matrix[k] || !LoadBigRational(m->matrix[k]->value, x.e[k].q))
      SetError("BUG -- exact matrix element is not a rational");
  return x;
}

Value StoreOne(const Rational& r, bool big) {
  // In lowest terms a denominator of 1 means a whole number. Without a big operand, -2 becomes a
  // Real, while 3/2 and 2^39 stay big.
  if (!big && mpz_cmp_ui(mpq_denref(r.q), 1) == 0) {
    double d = mpq_get_d(r.q);
    if (std::fabs(d) < LargestExactReal)
      return RealValue(d);
  }
  return StoreBigRational(r.q);
}

Cell* Store(const Exact& x, bool big) {
  Cell* m = TakeMatrixOrFail(x.rows, x.columns);
  for (long k = 0; m && k < x.rows * x.columns && ErrorText.empty(); ++k)
    m->matrix[k] = OwningValueCell(StoreOne(x.e[k], big));
  // An error may come halfway through, so a partly filled matrix is freed rather than handed out.
  if (!ErrorText.empty())
    FreeCells(m);
  return m;
}

Cell* StoreValue(const Rational& r, bool big) { return OwningValueCell(StoreOne(r, big)); }

// Also false when an error was already pending, so a loop with this in its condition does not
// start after a failed Load.
bool Polled() {
  PollInterrupt();
  return ErrorText.empty();
}

// Gauss-Jordan to reduced row echelon form, exactly; the pivot count.
long ReduceRows(Exact& a, long pivotColumns) {
  long row = 0;
  for (long col = 0; col < pivotColumns && row < a.rows && Polled(); ++col) {
    long pivot = row;
    while (pivot < a.rows && a.at(pivot, col).IsZero())
      ++pivot;
    if (pivot == a.rows)
      continue;
    if (pivot != row)
      for (long j = 0; j < a.columns; ++j)
        mpq_swap(a.at(row, j).q, a.at(pivot, j).q);
    Rational inverse;
    mpq_inv(inverse.q, a.at(row, col).q);
    for (long j = col; j < a.columns; ++j)
      mpq_mul(a.at(row, j).q, a.at(row, j).q, inverse.q);
    Rational t;
    for (long i = 0; i < a.rows && Polled(); ++i) {  // a poll a row, as in DET
      if (i == row || a.at(i, col).IsZero())
        continue;
      Rational f = a.at(i, col);
      for (long j = col; j < a.columns; ++j) {
        mpq_mul(t.q, f.q, a.at(row, j).q);
        mpq_sub(a.at(i, j).q, a.at(i, j).q, t.q);
      }
    }
    ++row;
  }
  return row;
}

// [a | b] reduced: when a is regular the right part is a^-1 b.
void SolveInto(const Cell* ac, const Exact& b, bool big, Cell*& result) {
  Exact a = Load(ac);
  long n = a.rows;
  Exact w;
  w.rows = n;
  w.columns = n + b.columns;
  w.e.resize(w.rows * w.columns);
  for (long i = 0; i < n; ++i) {
    for (long j = 0; j < n; ++j)
      w.at(i, j) = a.at(i, j);
    for (long j = 0; j < b.columns; ++j)
      w.at(i, n + j) = b.at(i, j);
  }
  // Pivots are sought in the left n columns only, and the right part just follows the row
  // operations: [2 | 1] becomes [1 | 1/2], so the solution is 1/2.
  long rank = ReduceRows(w, n);
  if (!ErrorText.empty())
    return;
  if (rank < n) {
    result = NewUndefinedCell();
    return;
  }
  Exact x;
  x.rows = n;
  x.columns = b.columns;
  x.e.resize(x.rows * x.columns);
  for (long i = 0; i < n; ++i)
    for (long j = 0; j < b.columns; ++j)
      x.at(i, j) = w.at(i, n + j);
  result = Store(x, big);
}

}  // namespace

void ExactProduct(const Cell* ac, const Cell* bc, Cell*& result) {
  Exact a = Load(ac), b = Load(bc);
  Exact p;
  p.rows = a.rows;
  p.columns = b.columns;
  p.e.resize(p.rows * p.columns);
  Rational t;
  for (long i = 0; i < a.rows && Polled(); ++i)
    for (long j = 0; j < b.columns; ++j)
      for (long k = 0; k < a.columns; ++k) {
        mpq_mul(t.q, a.at(i, k).q, b.at(k, j).q);
        mpq_add(p.at(i, j).q, p.at(i, j).q, t.q);
      }
  if (ErrorText.empty())
    result = Store(p, AnyBig(ac) || AnyBig(bc));
}

void ExactSolve(const Cell* a, const Cell* bc, Cell*& result) {
  SolveInto(a, Load(bc), AnyBig(a) || AnyBig(bc), result);
}

void ExactInverse(const Cell* a, Cell*& result) {
  Exact identity;
  identity.rows = identity.columns = a->rows;
  identity.e.resize(identity.rows * identity.columns);
  for (long k = 0; k < a->rows; ++k)
    mpq_set_ui(identity.at(k, k).q, 1, 1);
  SolveInto(a, identity, AnyBig(a), result);
}

// Bareiss's fraction-free elimination: every step divides exactly by the
// previous pivot, so the numbers stay as small as the minors they are.
// Rows are first made whole by their denominators' product.
void ExactDeterminant(const Cell* ac, Cell*& result) {
  Exact a = Load(ac);
  long n = a.rows;
  std::vector<__mpz_struct> z(n * n);
  for (auto& x : z)
    mpz_init(&x);
  Rational scale(1);
  mpz_t lcm;
  mpz_init(lcm);
  for (long i = 0; i < n; ++i) {
    mpz_set_ui(lcm, 1);
    for (long j = 0; j < n; ++j)
      mpz_lcm(lcm, lcm, mpq_denref(a.at(i, j).q));
    for (long j = 0; j < n; ++j) {
      mpz_divexact(&z[i * n + j], lcm, mpq_denref(a.at(i, j).q));
      mpz_mul(&z[i * n + j], &z[i * n + j], mpq_numref(a.at(i, j).q));
    }
    mpz_mul(mpq_denref(scale.q), mpq_denref(scale.q), lcm);
  }
  mpq_canonicalize(scale.q);
  int sign = 1;
  mpz_t previous, t;
  mpz_init_set_ui(previous, 1);
  mpz_init(t);
  bool zero = false;
  for (long k = 0; k < n - 1 && !zero && Polled(); ++k) {
    long pivot = k;
    while (pivot < n && mpz_sgn(&z[pivot * n + k]) == 0)
      ++pivot;
    if (pivot == n) {
      zero = true;
      break;
    }
    if (pivot != k) {
      for (long j = 0; j < n; ++j)
        mpz_swap(&z[k * n + j], &z[pivot * n + j]);
      sign = -sign;
    }
    // A poll a row: late in a large elimination one step takes long (its
    // numbers are as long as the minors), and ESC must be seen within it.
    for (long i = k + 1; i < n && Polled(); ++i)
      for (long j = k + 1; j < n; ++j) {
        mpz_mul(&z[i * n + j], &z[i * n + j], &z[k * n + k]);
        mpz_mul(t, &z[i * n + k], &z[k * n + j]);
        mpz_sub(&z[i * n + j], &z[i * n + j], t);
        mpz_divexact(&z[i * n + j], &z[i * n + j], previous);
      }
    mpz_set(previous, &z[k * n + k]);
  }
  if (ErrorText.empty()) {
    Rational det;
    if (!zero) {
      mpq_set_z(det.q, &z[(n - 1) * n + (n - 1)]);
      if (sign < 0)
        mpq_neg(det.q, det.q);
      mpq_mul(det.q, det.q, scale.q);
    }
    result = StoreValue(det, AnyBig(ac));
  }
  for (auto& x : z)
    mpz_clear(&x);
  mpz_clears(lcm, previous, t, nullptr);
}

void ExactRref(const Cell* ac, Cell*& result) {
  Exact a = Load(ac);
  ReduceRows(a, a.columns);
  if (ErrorText.empty())
    result = Store(a, AnyBig(ac));
}

void ExactRank(const Cell* ac, Cell*& result) {
  Exact a = Load(ac);
  long rank = ReduceRows(a, a.columns);
  // A rank is a count, so it is a plain number even for big operands.
  if (ErrorText.empty())
    result = NewValueCell(RealValue(static_cast<double>(rank)));
}

// CHARPOLY of a large matrix takes a while: an open box says so.
constexpr long CharPolyNoticeSize = 20;

void ExactCharPoly(const Cell* ac, Cell*& result) {
  Exact a = Load(ac);
  bool box = a.rows >= CharPolyNoticeSize && !BatchMode;
  if (box)
    OpenMessage("Constructing characteristic polynomial");
  std::vector<Rational> p =
      Berkowitz<Rational>(a.e, static_cast<int>(a.rows), Rational(0), Rational(1), Polled);
  // Closed before the error test, so that an interrupt does not leave the box open.
  if (box)
    CloseMessageBox();
  // Berkowitz returns an empty vector only when Polled was false, and then ErrorText is set.
  // Otherwise p has n + 1 coefficients: {1,2;3,4} gives 1, -5, -2.
  if (!ErrorText.empty())
    return;
  bool big = AnyBig(ac);
  Cell* list = NewListCell(nullptr, static_cast<int>(p.size()));
  // tail points at the link to fill next, which keeps the coefficients in order and needs no
  // special case for the first.
  Cell** tail = &list->elements;
  for (const Rational& r : p) {
    *tail = StoreValue(r, big);
    tail = &(*tail)->next;
  }
  result = list;
}
