#include "modules/PolynomialExact.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "interp/RunEntry.h"
#include "platform/PendingError.h"

namespace {

// One GMP integer that frees itself; moves swap, so vectors of them grow cheaply.
struct Integer {
  mpz_t z;
  Integer() { mpz_init(z); }
  Integer(const Integer& o) { mpz_init_set(z, o.z); }
  Integer(Integer&& o) noexcept {
    mpz_init(z);
    mpz_swap(z, o.z);
  }
  Integer& operator=(const Integer& o) {
    mpz_set(z, o.z);
    return *this;
  }
  Integer& operator=(Integer&& o) noexcept {
    mpz_swap(z, o.z);
    return *this;
  }
  ~Integer() { mpz_clear(z); }
};

// Lowest power first, without zero coefficients at the top; empty is 0.
using IntPoly = std::vector<Integer>;

// Primes below 2^31, so that a product of two residues fits in 64 bits.
constexpr uint64_t ScreenPrimes[] = {2147483647, 2147483629, 2147483587};

bool Polled() {
  PollInterrupt();
  return ErrorText.empty();
}

long Degree(const IntPoly& a) { return static_cast<long>(a.size()) - 1; }

void Trim(IntPoly& a) {
  while (!a.empty() && mpz_sgn(a.back().z) == 0)
    a.pop_back();
}

// Divides out the coefficients' gcd and makes the leading coefficient positive.
void MakePrimitive(IntPoly& a) {
  Trim(a);
  if (a.empty())
    return;
  Integer g;
  for (const Integer& c : a)
    mpz_gcd(g.z, g.z, c.z);
  if (mpz_sgn(a.back().z) < 0)
    mpz_neg(g.z, g.z);
  for (Integer& c : a)
    mpz_divexact(c.z, c.z, g.z);
}

IntPoly Derivative(const IntPoly& a) {
  IntPoly d(a.size() > 1 ? a.size() - 1 : 0);
  for (size_t k = 1; k < a.size(); ++k)
    mpz_mul_ui(d[k - 1].z, a[k].z, k);
  return d;
}

// lc(b)^e * a modulo b, e the steps taken: each step scales by lc(b) and
// takes away a multiple of b that clears the top coefficient.
IntPoly PseudoRemainder(IntPoly r, const IntPoly& b) {
  long db = Degree(b);
  Integer lead;
  while (Degree(r) >= db && Polled()) {
    long shift = Degree(r) - db;
    mpz_set(lead.z, r.back().z);
    for (Integer& c : r)
      mpz_mul(c.z, c.z, b.back().z);
    for (long j = 0; j <= db; ++j)
      mpz_submul(r[j + shift].z, lead.z, b[j].z);
    Trim(r);
  }
  return r;
}

// The primitive gcd of two polynomials by the primitive remainder sequence;
// 1 when they share no factor.
IntPoly Gcd(IntPoly a, IntPoly b) {
  MakePrimitive(a);
  MakePrimitive(b);
  if (Degree(a) < Degree(b))
    std::swap(a, b);
  while (!b.empty() && ErrorText.empty()) {
    IntPoly r = PseudoRemainder(a, b);
    MakePrimitive(r);
    a = std::move(b);
    b = std::move(r);
  }
  MakePrimitive(a);
  return a;
}

// q = a / b when b divides a exactly: for primitive a and b the quotient is
// an integer polynomial (Gauss's lemma), so every step divides exactly.
bool Quotient(const IntPoly& a, const IntPoly& b, IntPoly& q) {
  long da = Degree(a), db = Degree(b);
  if (db < 0 || da < db)
    return false;
  IntPoly r = a;
  q.assign(da - db + 1, Integer());
  for (long k = da - db; k >= 0 && Polled(); --k) {
    mpz_t& top = r[k + db].z;
    if (!mpz_divisible_p(top, b.back().z))
      return false;
    mpz_divexact(q[k].z, top, b.back().z);
    for (long j = 0; j <= db; ++j)
      mpz_submul(r[j + k].z, q[k].z, b[j].z);
  }
  Trim(r);
  return r.empty() && ErrorText.empty();
}

uint64_t PowerMod(uint64_t x, uint64_t k, uint64_t p) {
  uint64_t result = 1;
  for (; k; k >>= 1, x = x * x % p)
    if (k & 1)
      result = result * x % p;
  return result;
}

// The degree of gcd(a, b) over the integers modulo p (a and b lowest power
// first, top coefficients non-zero).
long GcdDegreeModP(std::vector<uint64_t> a, std::vector<uint64_t> b, uint64_t p) {
  auto trim = [](std::vector<uint64_t>& v) {
    while (!v.empty() && v.back() == 0)
      v.pop_back();
  };
  trim(a);
  trim(b);
  while (!b.empty()) {
    uint64_t inverse = PowerMod(b.back(), p - 2, p);
    while (a.size() >= b.size()) {
      size_t shift = a.size() - b.size();
      uint64_t f = a.back() * inverse % p;
      for (size_t j = 0; j < b.size(); ++j)
        a[j + shift] = (a[j + shift] + p - f * b[j] % p) % p;
      trim(a);
    }
    std::swap(a, b);
  }
  return static_cast<long>(a.size()) - 1;
}

// True when a has no repeated factor for certain: modulo a prime that does
// not divide its leading coefficient, a gcd with the derivative can only be
// larger than over the rationals. False when it may have one.
bool SquareFreeModP(const IntPoly& a) {
  for (uint64_t p : ScreenPrimes) {
    if (mpz_fdiv_ui(a.back().z, p) == 0)
      continue;
    std::vector<uint64_t> f(a.size()), d(a.size() - 1);
    for (size_t k = 0; k < a.size(); ++k)
      f[k] = mpz_fdiv_ui(a[k].z, p);
    for (size_t k = 1; k < a.size(); ++k)
      d[k - 1] = f[k] * k % p;
    return GcdDegreeModP(f, d, p) == 0;
  }
  return false;
}

// A factor highest power first, exactly and as doubles scaled by a power of
// 2 so that the largest is near 1 (the integers may pass any double).
SquareFreeFactor FactorOf(const IntPoly& a, int multiplicity) {
  SquareFreeFactor factor;
  factor.multiplicity = multiplicity;
  long top = LONG_MIN;
  std::vector<std::pair<double, long>> parts;
  for (size_t k = a.size(); k-- > 0;) {
    long e = 0;
    double d = mpz_get_d_2exp(&e, a[k].z);
    parts.push_back({d, e});
    if (d != 0)
      top = std::max(top, e);
    factor.exact.emplace_back();
    mpq_set_z(factor.exact.back().q, a[k].z);
  }
  for (auto [d, e] : parts)
    factor.coefficients.push_back(
        d == 0 ? 0.0 : std::ldexp(d, static_cast<int>(std::max(e - top, -2000L))));
  return factor;
}

// f (rationals, highest power first) times the lcm of its denominators, made primitive.
IntPoly IntegerPolynomial(const std::vector<Rational>& f) {
  Integer scale;
  mpz_set_ui(scale.z, 1);
  for (const Rational& c : f)
    mpz_lcm(scale.z, scale.z, mpq_denref(c.q));
  IntPoly a(f.size());
  for (size_t k = 0; k < f.size(); ++k) {
    Integer& c = a[f.size() - 1 - k];
    mpz_divexact(c.z, scale.z, mpq_denref(f[k].q));
    mpz_mul(c.z, c.z, mpq_numref(f[k].q));
  }
  MakePrimitive(a);
  return a;
}

}  // namespace

// Musser's splitting: with g = gcd(f, f') and w = f / g, each round's
// gcd(w, g) keeps the factors that occur once more; what w loses to it are
// the factors of the round's multiplicity.
void SquareFreeFactors(const std::vector<Rational>& f, std::vector<SquareFreeFactor>& factors) {
  factors.clear();
  IntPoly a = IntegerPolynomial(f);
  if (Degree(a) < 1)
    return;
  if (SquareFreeModP(a)) {
    factors.push_back(FactorOf(a, 1));
    return;
  }
  IntPoly g = Gcd(a, Derivative(a)), w;
  bool exact = ErrorText.empty() && Quotient(a, g, w);
  for (int i = 1; exact && Degree(w) > 0 && ErrorText.empty(); ++i) {
    IntPoly y = Gcd(w, g), z, rest;
    exact = ErrorText.empty() && Quotient(w, y, z) && Quotient(g, y, rest);
    if (exact && Degree(z) > 0)
      factors.push_back(FactorOf(z, i));
    w = std::move(y);
    g = std::move(rest);
  }
  if (!ErrorText.empty()) {
    factors.clear();
    return;
  }
  if (!exact) {  // cannot happen for exact gcds; the whole as one factor keeps the roots right
    factors.clear();
    factors.push_back(FactorOf(a, 1));
  }
}

// ---------------------------------------------------------------- precise ratios

constexpr mp_bitcnt_t PreciseBits = 256;  // past the 1E-19 of long double by far

struct PreciseFactor {
  std::vector<__mpf_struct> a;         // the coefficients, highest power first
  mpf_t zr, zi, pr, pi, sr, si, t, u;  // z, p, p' and two temporaries
};

PreciseFactor* NewPreciseFactor(const std::vector<Rational>& exact) {
  auto* f = new PreciseFactor;
  f->a.resize(exact.size());
  for (size_t k = 0; k < exact.size(); ++k) {
    mpf_init2(&f->a[k], PreciseBits);
    mpf_set_q(&f->a[k], exact[k].q);
  }
  for (mpf_t* x : {&f->zr, &f->zi, &f->pr, &f->pi, &f->sr, &f->si, &f->t, &f->u})
    mpf_init2(*x, PreciseBits);
  return f;
}

void FreePreciseFactor(PreciseFactor* f) {
  for (__mpf_struct& x : f->a)
    mpf_clear(&x);
  for (mpf_t* x : {&f->zr, &f->zi, &f->pr, &f->pi, &f->sr, &f->si, &f->t, &f->u})
    mpf_clear(*x);
  delete f;
}

namespace {

// A long double into an mpf exactly: its high double, then what is left.
void SetLong(mpf_t x, long double v) {
  double high = static_cast<double>(v);
  mpf_set_d(x, high);
  mpf_t low;
  mpf_init2(low, 64);
  mpf_set_d(low, static_cast<double>(v - high));
  mpf_add(x, x, low);
  mpf_clear(low);
}

// (re, im) := (re, im) * (f->zr, f->zi), through f's temporaries.
void TimesZ(PreciseFactor* f, mpf_t re, mpf_t im) {
  mpf_mul(f->t, re, f->zr);
  mpf_mul(f->u, im, f->zi);
  mpf_sub(f->t, f->t, f->u);  // the new real part
  mpf_mul(f->u, re, f->zi);
  mpf_mul(im, im, f->zr);
  mpf_add(im, im, f->u);
  mpf_set(re, f->t);
}

}  // namespace

bool PreciseNewtonRatio(PreciseFactor* f, std::complex<long double> z,
                        std::complex<long double>& ratio) {
  SetLong(f->zr, z.real());
  SetLong(f->zi, z.imag());
  for (mpf_t* x : {&f->pr, &f->pi, &f->sr, &f->si})
    mpf_set_ui(*x, 0);
  for (const __mpf_struct& a : f->a) {
    TimesZ(f, f->sr, f->si);  // p' := p' * z + p
    mpf_add(f->sr, f->sr, f->pr);
    mpf_add(f->si, f->si, f->pi);
    TimesZ(f, f->pr, f->pi);  // p := p * z + a
    mpf_add(f->pr, f->pr, &a);
  }
  if (mpf_sgn(f->sr) == 0 && mpf_sgn(f->si) == 0)
    return false;
  // p / p' = p * conj(p') / |p'|^2, each part rounded once to a double.
  mpf_mul(f->t, f->sr, f->sr);
  mpf_mul(f->u, f->si, f->si);
  mpf_add(f->t, f->t, f->u);  // |p'|^2
  mpf_t re, im;
  mpf_init2(re, PreciseBits);
  mpf_init2(im, PreciseBits);
  mpf_mul(re, f->pr, f->sr);
  mpf_mul(f->u, f->pi, f->si);
  mpf_add(re, re, f->u);
  mpf_div(re, re, f->t);
  mpf_mul(im, f->pi, f->sr);
  mpf_mul(f->u, f->pr, f->si);
  mpf_sub(im, im, f->u);
  mpf_div(im, im, f->t);
  ratio = {static_cast<long double>(mpf_get_d(re)), static_cast<long double>(mpf_get_d(im))};
  mpf_clear(re);
  mpf_clear(im);
  return true;
}
