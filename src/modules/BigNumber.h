// BigNumber: the exact big-number module. Owns the digits of every
// BigNumber value: a BigPart's `digits` points at one GMP integer (mpz_t)
// taken through platform/Heap, `length` is its count of limbs and
// `positive` its sign; a part of length 0 has no digits.
#pragma once

#include "value/ValueRecord.h"

void InitBigNumberModule();

// Gives `dst` its own copy of the digits of `src` (a BigNumber).
void CopyBigNumber(const Value& src, Value& dst);
// Frees the digits of a BigNumber and leaves its parts empty.
void ReleaseBigNumber(Value& v);
// The value of a part of length 1 (its one digit unit); 0 for other parts.
unsigned long BigPartDigitValue(const BigPart& p);
// The float form of a BigNumber: re and im as Real6 (clamped to the format).
void BigNumberToReals(const Value& v, Real6& re, Real6& im);
// The BigNumber of a float kind (exact: a Real6 is a dyadic fraction).
Value FloatToBigNumber(const Value& v);
