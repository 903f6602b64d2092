// BigNumber: exact (a + b*i) / c arithmetic on GMP integers. Each operation
// loads its operands into an Exact (three mpz_t with c > 0), computes there,
// normalises and stores the result back into new parts.
#include "value/BigNumber.h"

#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/OperatorTable.h"

constexpr char TooLargeMessage[] = "Big number is too large";
constexpr char NoMemoryMessage[] = "Not enough memory for this big number";
constexpr long BigReserve = 5000;  // heap kept free beside a computation, as NotEnoughMemory does
constexpr long LimbBytes = sizeof(mp_limb_t);

static mpz_ptr PartInteger(const BigPart& p) { return static_cast<mpz_ptr>(p.digits); }

void InitBigNumberModule() { RouteBigNumbersThroughHeap(); }

unsigned long BigPartDigitValue(const BigPart& p) {
  if (p.length != 1 || !p.digits)
    return 0;
  return mpz_getlimbn(PartInteger(p), 0);
}

// ---- the working form ----

// (a + b*i) / c with c > 0; the parts' own mpz_t, set up by InitExact.
struct Exact {
  mpz_t a, b, c;
};

static void InitExact(Exact& e) {
  mpz_inits(e.a, e.b, e.c, nullptr);
  mpz_set_ui(e.c, 1);
}

static void ClearExact(Exact& e) { mpz_clears(e.a, e.b, e.c, nullptr); }

static void LoadPart(const BigPart& p, mpz_t z) {
  if (p.length == 0 || !p.digits) {
    mpz_set_ui(z, 0);
    return;
  }
  mpz_set(z, PartInteger(p));
  if (!p.positive)
    mpz_neg(z, z);
}

static long PartLimbs(const BigPart& p) { return p.length; }

// The limbs of the largest part of v (1 for a float value).
static long ValueLimbs(const Value& v) {
  if (v.kind != ValueKind::BigNumber)
    return 1;
  return std::max({PartLimbs(v.a), PartLimbs(v.b), PartLimbs(v.c), 1L});
}

// Loads a BigNumber or a float-kind value (exactly) into e; false for other kinds.
static bool LoadExact(const Value& v, Exact& e) {
  if (v.kind == ValueKind::BigNumber) {
    LoadPart(v.a, e.a);
    LoadPart(v.b, e.b);
    if (v.c.length == 0)
      mpz_set_ui(e.c, 1);
    else
      LoadPart(v.c, e.c);
    if (mpz_sgn(e.c) < 0) {
      mpz_neg(e.a, e.a);
      mpz_neg(e.b, e.b);
      mpz_neg(e.c, e.c);
    }
    return true;
  }
  if (!IsFloatKind(v.kind))
    return false;
  Value big = FloatToBigNumber(v);
  bool ok = LoadExact(big, e);
  ReleaseBigNumber(big);
  return ok;
}

static void NormalizeExact(Exact& e) {
  if (mpz_sgn(e.c) < 0) {
    mpz_neg(e.a, e.a);
    mpz_neg(e.b, e.b);
    mpz_neg(e.c, e.c);
  }
  if (mpz_sgn(e.a) == 0 && mpz_sgn(e.b) == 0) {
    mpz_set_ui(e.c, 1);
    return;
  }
  mpz_t g;
  mpz_init(g);
  mpz_gcd(g, e.a, e.b);
  mpz_gcd(g, g, e.c);
  if (mpz_cmp_ui(g, 1) > 0) {
    mpz_divexact(e.a, e.a, g);
    mpz_divexact(e.b, e.b, g);
    mpz_divexact(e.c, e.c, g);
  }
  mpz_clear(g);
}

// Sets `part` to the integer n, with its own digits.
static void SetPart(BigPart& part, mpz_srcptr n) {
  part = BigPart{};
  if (mpz_sgn(n) == 0)
    return;
  auto* z = static_cast<mpz_ptr>(HeapTake(sizeof(__mpz_struct)));
  mpz_init(z);
  mpz_abs(z, n);
  part.digits = z;
  part.length = static_cast<int16_t>(mpz_size(z));
  part.positive = mpz_sgn(n) > 0;
}

// The normalised BigNumber of e, or UNDEFINED with the error set when a part
// does not fit a BigPart's length.
static Value StoreExact(Exact& e) {
  NormalizeExact(e);
  long most = std::max({(long)mpz_size(e.a), (long)mpz_size(e.b), (long)mpz_size(e.c)});
  if (most > MaxBigLimbs) {
    SetError(TooLargeMessage);
    return UndefinedValue;
  }
  Value out;
  out.kind = ValueKind::BigNumber;
  SetPart(out.a, e.a);
  SetPart(out.b, e.b);
  if (mpz_cmp_ui(e.c, 1) != 0)
    SetPart(out.c, e.c);
  return out;
}

// Whether a result of about `limbs` limbs may be computed: within the part
// limit (one limb of slack, the estimate is an upper bound) and, counting
// GMP's working copies, within the free heap. Sets the error when not.
static bool RoomFor(long limbs) {
  if (limbs > MaxBigLimbs + 1) {
    SetError(TooLargeMessage);
    return false;
  }
  if (FreeHeap() < 4 * limbs * LimbBytes + BigReserve) {
    SetError(NoMemoryMessage);
    return false;
  }
  return true;
}

// Limbs of a number of about `bits` bits.
static long LimbsOfBits(double bits) { return static_cast<long>(bits / (8 * LimbBytes)) + 1; }

// ---- conversions ----

// |p| as m * 2^exp with 0.5 <= m < 1 (m = 0 for the empty part), signed.
static double PartMantissa(const BigPart& p, long& exp) {
  exp = 0;
  if (p.length == 0 || !p.digits)
    return 0;
  double m = mpz_get_d_2exp(&exp, PartInteger(p));
  return p.positive ? std::fabs(m) : -std::fabs(m);
}

// n / c as a long double, scaled by exponents so that huge parts do not overflow.
static long double PartRatio(const BigPart& n, const BigPart& c) {
  long en = 0, ec = 0;
  double mn = PartMantissa(n, en);
  if (mn == 0)
    return 0;
  double mc = 0.5;  // no denominator: 1 = 0.5 * 2^1
  ec = 1;
  if (c.length != 0)
    mc = PartMantissa(c, ec);
  long shift = en - ec;
  if (shift > 20000)
    shift = 20000;  // far beyond the format: clamps below
  if (shift < -20000)
    shift = -20000;
  return std::ldexp(static_cast<long double>(mn) / mc, static_cast<int>(shift));
}

void BigNumberToReals(const Value& v, Real6& re, Real6& im) {
  re = ToReal6(PartRatio(v.a, v.c));
  im = ToReal6(PartRatio(v.b, v.c));
}

Value BigNumberToFloat(const Value& v) {
  if (v.kind != ValueKind::BigNumber)
    return v;
  long double re = PartRatio(v.a, v.c), im = PartRatio(v.b, v.c);
  long double limit = ToDouble(Real6Limit);
  if (std::fabs(re) > limit || std::fabs(im) > limit)
    return UndefinedValue;
  if (v.b.length == 0)
    return RealValue(ToReal6(re));
  return ComplexValue(ToReal6(re), ToReal6(im));
}

// A float component x is M * 2^(ex - 53) with a 53-bit integer M.
static void SplitFloat(double x, mpz_t m, long& exponent) {
  int ex = 0;
  double f = std::frexp(x, &ex);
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
  long k = v.re.x != 0 ? eRe : eIm;
  if (im != 0 && eIm < k)
    k = eIm;
  // Bring both numerators to the common power 2^k, then put 2^k on one side.
  if (v.re.x != 0)
    mpz_mul_2exp(re, re, static_cast<mp_bitcnt_t>(eRe - k));
  if (im != 0)
    mpz_mul_2exp(imz, imz, static_cast<mp_bitcnt_t>(eIm - k));
  mpz_set_ui(den, 1);
  if (k >= 0) {
    mpz_mul_2exp(re, re, static_cast<mp_bitcnt_t>(k));
    mpz_mul_2exp(imz, imz, static_cast<mp_bitcnt_t>(k));
  } else {
    mpz_mul_2exp(den, den, static_cast<mp_bitcnt_t>(-k));
  }
  mp_bitcnt_t twos = mpz_scan1(den, 0);
  if (mpz_sgn(re))
    twos = std::min(twos, mpz_scan1(re, 0));
  if (mpz_sgn(imz))
    twos = std::min(twos, mpz_scan1(imz, 0));
  mpz_tdiv_q_2exp(re, re, twos);
  mpz_tdiv_q_2exp(imz, imz, twos);
  mpz_tdiv_q_2exp(den, den, twos);
  SetPart(out.a, re);
  SetPart(out.b, imz);
  if (mpz_cmp_ui(den, 1) != 0)
    SetPart(out.c, den);
  mpz_clears(re, imz, den, nullptr);
  return out;
}

bool IsBigInteger(const Value& v) {
  return v.kind == ValueKind::BigNumber && v.b.length == 0 && v.c.length == 0;
}

void NormalizeBigNumber(Value& v) {
  if (v.kind != ValueKind::BigNumber)
    return;
  Exact e;
  InitExact(e);
  LoadExact(v, e);
  ReleaseBigNumber(v);
  v = StoreExact(e);
  ClearExact(e);
}

// ---- arithmetic ----

enum class BigOp { Add, Subtract, Multiply, Divide };

// r := x op y on the working forms; false for a division by zero.
static bool ComputeExact(BigOp op, Exact& x, Exact& y, Exact& r) {
  mpz_t t, u;
  mpz_inits(t, u, nullptr);
  bool ok = true;
  switch (op) {
  case BigOp::Add:
  case BigOp::Subtract:
    if (op == BigOp::Subtract) {
      mpz_neg(y.a, y.a);
      mpz_neg(y.b, y.b);
    }
    mpz_mul(t, x.a, y.c);
    mpz_addmul(t, y.a, x.c);
    mpz_mul(u, x.b, y.c);
    mpz_addmul(u, y.b, x.c);
    mpz_swap(r.a, t);
    mpz_swap(r.b, u);
    mpz_mul(r.c, x.c, y.c);
    break;
  case BigOp::Multiply:
    mpz_mul(t, x.a, y.a);
    mpz_submul(t, x.b, y.b);
    mpz_mul(u, x.a, y.b);
    mpz_addmul(u, x.b, y.a);
    mpz_swap(r.a, t);
    mpz_swap(r.b, u);
    mpz_mul(r.c, x.c, y.c);
    break;
  case BigOp::Divide:
    // (xa + xb i)/xc / ((ya + yb i)/yc) = (xa + xb i)(ya - yb i) yc / (xc (ya^2 + yb^2))
    if (mpz_sgn(y.a) == 0 && mpz_sgn(y.b) == 0) {
      ok = false;
      break;
    }
    mpz_mul(t, x.a, y.a);
    mpz_addmul(t, x.b, y.b);
    mpz_mul(u, x.b, y.a);
    mpz_submul(u, x.a, y.b);
    mpz_mul(r.a, t, y.c);
    mpz_mul(r.b, u, y.c);
    mpz_mul(t, y.a, y.a);
    mpz_addmul(t, y.b, y.b);
    mpz_mul(r.c, x.c, t);
    break;
  }
  mpz_clears(t, u, nullptr);
  return ok;
}

static Value BigOperation(BigOp op, const Value& a, const Value& b) {
  if (ErrorPending())
    return UndefinedValue;
  if (!IsNumericKind(a.kind) || !IsNumericKind(b.kind))
    return UndefinedValue;
  long limbs = 2 * (ValueLimbs(a) + ValueLimbs(b)) + 1;
  if (op == BigOp::Add || op == BigOp::Subtract)
    limbs = ValueLimbs(a) + ValueLimbs(b) + 1;
  if (!RoomFor(limbs))
    return UndefinedValue;
  Exact x, y, r;
  InitExact(x);
  InitExact(y);
  InitExact(r);
  Value out = UndefinedValue;
  if (LoadExact(a, x) && LoadExact(b, y) && ComputeExact(op, x, y, r))
    out = StoreExact(r);
  ClearExact(x);
  ClearExact(y);
  ClearExact(r);
  return out;
}

Value BigAddValues(const Value& a, const Value& b) { return BigOperation(BigOp::Add, a, b); }
Value BigSubtractValues(const Value& a, const Value& b) {
  return BigOperation(BigOp::Subtract, a, b);
}
Value BigMultiplyValues(const Value& a, const Value& b) {
  return BigOperation(BigOp::Multiply, a, b);
}
Value BigDivideValues(const Value& a, const Value& b) { return BigOperation(BigOp::Divide, a, b); }

Value BigPowerValue(const Value& x, long k) {
  if (ErrorPending() || x.kind != ValueKind::BigNumber || x.b.length != 0)
    return UndefinedValue;
  Exact e;
  InitExact(e);
  LoadExact(x, e);
  unsigned long n = k < 0 ? 0UL - static_cast<unsigned long>(k) : static_cast<unsigned long>(k);
  Value out = UndefinedValue;
  if (k < 0 && mpz_sgn(e.a) == 0) {
    ClearExact(e);
    return out;
  }
  if (k < 0) {  // 1 / x: swap numerator and denominator, keeping c positive
    mpz_swap(e.a, e.c);
    if (mpz_sgn(e.c) < 0) {
      mpz_neg(e.a, e.a);
      mpz_neg(e.c, e.c);
    }
  }
  double bits = static_cast<double>(n) *
                static_cast<double>(std::max(mpz_sizeinbase(e.a, 2), mpz_sizeinbase(e.c, 2)));
  if (RoomFor(LimbsOfBits(bits))) {
    mpz_pow_ui(e.a, e.a, n);
    mpz_pow_ui(e.c, e.c, n);
    out = StoreExact(e);
  }
  ClearExact(e);
  return out;
}

Value BigIntDivide(const Value& a, const Value& b) {
  if (ErrorPending() || !IsBigInteger(a) || !IsBigInteger(b))
    return UndefinedValue;
  if (b.a.length == 0)
    return UndefinedValue;
  Exact q;
  InitExact(q);
  mpz_t x, y;
  mpz_inits(x, y, nullptr);
  LoadPart(a.a, x);
  LoadPart(b.a, y);
  mpz_tdiv_q(q.a, x, y);
  mpz_clears(x, y, nullptr);
  Value out = StoreExact(q);
  ClearExact(q);
  return out;
}

Value BigIntPart(const Value& v) {
  if (ErrorPending() || v.kind != ValueKind::BigNumber)
    return UndefinedValue;
  Exact e;
  InitExact(e);
  LoadExact(v, e);
  mpz_tdiv_q(e.a, e.a, e.c);
  mpz_tdiv_q(e.b, e.b, e.c);
  mpz_set_ui(e.c, 1);
  Value out = StoreExact(e);
  ClearExact(e);
  return out;
}

bool CompareBigNumbers(const Value& a, const Value& b, int op) {
  Exact x, y;
  InitExact(x);
  InitExact(y);
  LoadExact(a, x);
  LoadExact(b, y);
  // Denominators are positive, so cross-multiplying keeps the order.
  mpz_mul(x.a, x.a, y.c);
  mpz_mul(y.a, y.a, x.c);
  mpz_mul(x.b, x.b, y.c);
  mpz_mul(y.b, y.b, x.c);
  int order = mpz_cmp(x.a, y.a);
  bool same = order == 0 && mpz_cmp(x.b, y.b) == 0;
  ClearExact(x);
  ClearExact(y);
  switch (op) {
  case OP_LT:
    return order < 0;
  case OP_GT:
    return order > 0;
  case OP_LE:
    return order <= 0;
  case OP_GE:
    return order >= 0;
  case OP_EQ:
    return same;
  case OP_NE:
    return !same;
  default:
    return false;
  }
}

// ---- factorial and binomial ----

// Loads a whole float or a big integer into z; false for anything else.
static bool LoadInteger(const Value& v, mpz_t z) {
  if (IsBigInteger(v)) {
    LoadPart(v.a, z);
    return true;
  }
  if (!IsWhole(v))
    return false;
  mpz_set_d(z, v.re.x);
  return true;
}

static Value StoreInteger(mpz_srcptr z) {
  Exact e;
  InitExact(e);
  mpz_set(e.a, z);
  Value out = StoreExact(e);
  ClearExact(e);
  return out;
}

Value BigFactorial(const Value& n) {
  if (ErrorPending() || !IsBigInteger(n) || !n.a.positive || n.a.length > 1)
    return UndefinedValue;
  unsigned long k = BigPartDigitValue(n.a);
  double bits = std::lgamma(static_cast<double>(k) + 1) / std::log(2.0);
  if (!RoomFor(LimbsOfBits(bits)))
    return UndefinedValue;
  mpz_t f;
  mpz_init(f);
  mpz_fac_ui(f, k);
  Value out = StoreInteger(f);
  mpz_clear(f);
  return out;
}

// log2 of BINOM(n, k), an upper estimate good for sizing.
static double BinomialBits(mpz_srcptr n, unsigned long k) {
  double dn = mpz_get_d(n);
  if (dn < 1e15)
    return (std::lgamma(dn + 1) - std::lgamma(k + 1.0) - std::lgamma(dn - k + 1)) / std::log(2.0) +
           1;
  return static_cast<double>(k) * (static_cast<double>(mpz_sizeinbase(n, 2)) + 1);
}

Value BigBinomial(const Value& n, const Value& k) {
  if (ErrorPending())
    return UndefinedValue;
  mpz_t nz, kz;
  mpz_inits(nz, kz, nullptr);
  Value out = UndefinedValue;
  if (LoadInteger(n, nz) && LoadInteger(k, kz) && mpz_sgn(kz) >= 0 && mpz_cmp(kz, nz) <= 0) {
    mpz_t rest;  // BINOM(n, k) = BINOM(n, n - k): work with the smaller
    mpz_init(rest);
    mpz_sub(rest, nz, kz);
    if (mpz_cmp(rest, kz) < 0)
      mpz_swap(rest, kz);
    mpz_clear(rest);
    if (!mpz_fits_ulong_p(kz)) {
      SetError(TooLargeMessage);
    } else if (RoomFor(LimbsOfBits(BinomialBits(nz, mpz_get_ui(kz))))) {
      mpz_bin_ui(nz, nz, mpz_get_ui(kz));
      out = StoreInteger(nz);
    }
  }
  mpz_clears(nz, kz, nullptr);
  return out;
}

// ---- text ----

bool ParseBigLiteral(std::string_view digits, Value& out) {
  out = UndefinedValue;
  if (ErrorPending())
    return false;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    SetError("Only digits may follow &");
    return false;
  }
  // A decimal digit is log2(10) < 3.33 bits.
  if (!RoomFor(LimbsOfBits(3.33 * static_cast<double>(digits.size()))))
    return false;
  std::string text(digits);
  Exact e;
  InitExact(e);
  mpz_set_str(e.a, text.c_str(), 10);
  out = StoreExact(e);
  ClearExact(e);
  return out.kind == ValueKind::BigNumber;
}

BigDisplayNoticeRoutines BigDisplayNotice;

namespace {

// A part's digits are made a piece at a time, leading pieces first, so that
// ESC is looked at between pieces and the notice can open once the work
// has taken long enough to be seen.
constexpr size_t DigitPieceLength = 20000;

struct DigitMaking {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool noticeOpen = false;
  bool stopped = false;
};

// Between pieces: ESC stops; the notice opens when the making has lasted.
void LookBetweenPieces(DigitMaking& making) {
  if (KeyPressed()) {
    int key = ReadKey();
    if (key == 0 && KeyPressed())
      ReadKey();  // a two-code key goes whole
    if (key == Keys::Escape)
      making.stopped = true;
  }
  if (!making.noticeOpen && BigDisplayNotice.open &&
      std::chrono::steady_clock::now() - making.start >=
          std::chrono::milliseconds(BigDisplayNotice.delayMilliseconds)) {
    making.noticeOpen = true;
    BigDisplayNotice.open();
  }
}

// Appends the decimal digits of z >= 0, which has at most `length` digits;
// with `pad`, leading zeros make it exactly `length` long.
void AppendDigits(mpz_srcptr z, size_t length, bool pad, std::string& out, DigitMaking& making) {
  if (making.stopped)
    return;
  if (length <= DigitPieceLength) {
    std::string piece(mpz_sizeinbase(z, 10) + 2, '\0');
    mpz_get_str(piece.data(), 10, z);
    piece.resize(piece.find('\0'));
    if (piece == "0" && !pad)
      piece.clear();
    if (pad && piece.size() < length)
      out.append(length - piece.size(), '0');
    out += piece;
    LookBetweenPieces(making);
    return;
  }
  size_t low = length / 2;
  mpz_t power, high, rest;
  mpz_inits(power, high, rest, nullptr);
  mpz_ui_pow_ui(power, 10, low);
  mpz_tdiv_qr(high, rest, z, power);
  mpz_clear(power);
  AppendDigits(high, length - low, pad, out, making);
  mpz_clear(high);
  AppendDigits(rest, low, true, out, making);
  mpz_clear(rest);
}

}  // namespace

std::string BigPartText(const BigPart& p) {
  if (p.length == 0 || !p.digits)
    return "0";
  mpz_srcptr z = PartInteger(p);
  mpz_t magnitude;
  mpz_init(magnitude);
  mpz_abs(magnitude, z);
  size_t length = mpz_sizeinbase(magnitude, 10);  // exact, or one too many
  std::string text;
  DigitMaking making;
  if (length <= DigitPieceLength) {
    text.resize(length + 2);
    mpz_get_str(text.data(), 10, magnitude);
    text.resize(text.find('\0'));
  } else {
    text.reserve(length);
    AppendDigits(magnitude, length, false, text, making);
  }
  mpz_clear(magnitude);
  if (making.noticeOpen && BigDisplayNotice.close)
    BigDisplayNotice.close();
  if (making.stopped) {
    SetError("Computing interrupted--press any key to continue");
    Interrupted = true;
    text.clear();
  }
  return text.empty() ? "0" : text;
}

std::string BigNumberText(const Value& v) {
  if (v.kind != ValueKind::BigNumber)
    return "";
  bool hasA = v.a.length != 0, hasB = v.b.length != 0, hasC = v.c.length != 0;
  bool bracket = hasA && hasB && hasC;
  std::string text = bracket ? "(" : "";
  if (hasA)
    text += (v.a.positive ? "" : "-") + BigPartText(v.a);
  if (hasB) {
    if (!v.b.positive)
      text += "-";
    else if (hasA)
      text += "+";
    text += BigPartText(v.b) + "\x8C";  // î
  }
  if (!hasA && !hasB)
    return "0";
  if (bracket)
    text += ")";
  if (hasC) {
    text += "/";
    text += v.c.positive ? BigPartText(v.c) : "(-" + BigPartText(v.c) + ")";
  }
  return text;
}

// ---- rationals for the matrix module ----

bool LoadBigRational(const Value& v, mpq_t q) {
  if (!IsNumericKind(v.kind) || (v.kind == ValueKind::Complex && !IsZeroReal(v.im)))
    return false;
  if (v.kind == ValueKind::BigNumber && v.b.length != 0)
    return false;
  Exact e;
  InitExact(e);
  bool ok = LoadExact(v, e);
  if (ok) {
    mpz_set(mpq_numref(q), e.a);
    mpz_set(mpq_denref(q), e.c);
    mpq_canonicalize(q);
  }
  ClearExact(e);
  return ok;
}

Value StoreBigRational(const mpq_t q) {
  Exact e;
  InitExact(e);
  mpz_set(e.a, mpq_numref(q));
  mpz_set(e.c, mpq_denref(q));
  Value out = StoreExact(e);
  ClearExact(e);
  return out;
}
