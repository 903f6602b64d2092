/*
 * Converts between floating-point values and exact fractions built on GMP integers, and copies and
 * frees those integers. A value stands for (a + b*i) / c, where an empty a or b means 0 and an
 * empty c means 1. Each non-empty part owns a heap block with the mpz struct, and the struct in
 * turn owns its limbs, so a second holder of a value needs CopyBigNumber, and both need
 * ReleaseBigNumber. SetPart stores magnitudes only; the sign lives in `positive`.
 */
#include "modules/BigNumber.h"

#include <gmp.h>

#include <algorithm>
#include <cmath>

#include "platform/Heap.h"

static mpz_ptr PartInteger(const BigPart& p) { return static_cast<mpz_ptr>(p.digits); }

static void CopyPart(const BigPart& src, BigPart& dst) {
  dst.positive = src.positive;
  dst.length = src.length;
  dst.digits = nullptr;
  if (!src.digits) return;
  auto* z = static_cast<mpz_ptr>(HeapTake(sizeof(__mpz_struct)));
  mpz_init_set(z, PartInteger(src));
  dst.digits = z;
}

static void ReleasePart(BigPart& p) {
  if (p.digits) {
    // mpz_clear frees the limbs but not the struct, which came from HeapTake and is given back
    // separately, after GMP has finished with it.
    mpz_clear(PartInteger(p));
    HeapGive(p.digits);
  }
  p = BigPart{};
}

void InitBigNumberModule() { RouteBigNumbersThroughHeap(); }

void CopyBigNumber(const Value& src, Value& dst) {
  CopyPart(src.a, dst.a);
  CopyPart(src.b, dst.b);
  CopyPart(src.c, dst.c);
}

void ReleaseBigNumber(Value& v) {
  ReleasePart(v.a);
  ReleasePart(v.b);
  ReleasePart(v.c);
}

unsigned long BigPartDigitValue(const BigPart& p) {
  if (p.length != 1 || !p.digits) return 0;
  return mpz_getlimbn(PartInteger(p), 0);
}

static long double PartToLongDouble(const BigPart& p) {
  if (p.length == 0 || !p.digits) return 0;
  long exp = 0;
  // The mantissa and the exponent come back separately, so an integer beyond the range of double
  // does not overflow here.
  double d = mpz_get_d_2exp(&exp, PartInteger(p));
  return std::ldexp(static_cast<long double>(std::fabs(d)), static_cast<int>(exp)) *
         (p.positive ? 1 : -1);
}

void BigNumberToReals(const Value& v, Real6& re, Real6& im) {
  long double c = v.c.length == 0 ? 1.0L : PartToLongDouble(v.c);
  re = ToReal6(PartToLongDouble(v.a) / c);
  im = ToReal6(PartToLongDouble(v.b) / c);
}

// Sets `part` to the integer n, with its own digits.
static void SetPart(BigPart& part, mpz_srcptr n) {
  part = BigPart{};
  if (mpz_sgn(n) == 0) return;
  auto* z = static_cast<mpz_ptr>(HeapTake(sizeof(__mpz_struct)));
  mpz_init(z);
  mpz_abs(z, n);
  part.digits = z;
  part.length = static_cast<int16_t>(mpz_size(z));
  part.positive = mpz_sgn(n) > 0;
}

// A float component x is M * 2^(ex - 53) with a 53-bit integer M.
static void SplitFloat(double x, mpz_t m, long& exponent) {
  int ex = 0;
  double f = std::frexp(x, &ex);
  // frexp gives 0.5 <= |f| < 1, so f * 2^53 is whole. Zero gives m = 0 with the meaningless
  // exponent -53, so the caller picks its power from the nonzero components.
  mpz_set_d(m, std::ldexp(f, 53));
  exponent = ex - 53;
}

Value FloatToBigNumber(const Value& v) {
  Value out;
  out.kind = ValueKind::BigNumber;
  double im = v.kind == ValueKind::Complex ? v.im.x : 0.0;
  mpz_t re, imz, den;
  mpz_inits(re, imz, den, nullptr);
  long eRe = 0, eIm = 0;
  SplitFloat(v.re.x, re, eRe);
  SplitFloat(im, imz, eIm);
  // k is the smaller exponent of the nonzero components, which keeps both shifts to the common
  // power non-negative.
  long k = v.re.x != 0 ? eRe : eIm;
  if (im != 0 && eIm < k) k = eIm;
  // Bring both numerators to the common power 2^k, then put 2^k on one side.
  if (v.re.x != 0) mpz_mul_2exp(re, re, static_cast<mp_bitcnt_t>(eRe - k));
  if (im != 0) mpz_mul_2exp(imz, imz, static_cast<mp_bitcnt_t>(eIm - k));
  mpz_set_ui(den, 1);
  if (k >= 0) {
    mpz_mul_2exp(re, re, static_cast<mp_bitcnt_t>(k));
    mpz_mul_2exp(imz, imz, static_cast<mp_bitcnt_t>(k));
  } else {
    mpz_mul_2exp(den, den, static_cast<mp_bitcnt_t>(-k));
  }
  // The denominator is a power of two, so removing the shared factors of 2 gives lowest terms:
  // 0.75 arrives as 3 * 2^51 over 2^53, loses 51 twos and becomes 3/4.
  mp_bitcnt_t twos = mpz_scan1(den, 0);
  if (mpz_sgn(re)) twos = std::min(twos, mpz_scan1(re, 0));
  if (mpz_sgn(imz)) twos = std::min(twos, mpz_scan1(imz, 0));
  mpz_tdiv_q_2exp(re, re, twos);
  mpz_tdiv_q_2exp(imz, imz, twos);
  mpz_tdiv_q_2exp(den, den, twos);
  SetPart(out.a, re);
  SetPart(out.b, imz);
  if (mpz_cmp_ui(den, 1) != 0) SetPart(out.c, den);
  mpz_clears(re, imz, den, nullptr);
  return out;
}
