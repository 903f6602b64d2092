// Compare: the relational operators, the logical operators (bitwise on whole
// numbers) and the conversions between kinds: HEX, BIN, INTEGER, RE, IM,
// CONJ and PAR.
//
// Results of comparisons and of logic on booleans are Booleans of -1 (TRUE)
// and 0 (FALSE). Operands are inputs only; a BigNumber result owns new digits.
// Errors: CompareValues sets "Only numbers, booleans or strings can be
// compared" when the operands are of different families; every other bad
// operand gives UNDEFINED quietly. With an error pending all give UNDEFINED.
#pragma once

#include "value/ValueRecord.h"

// op is one of OP_LT, OP_GT, OP_LE, OP_GE, OP_EQ, OP_NE (the aliases <= and
// >= are mapped to OP_LE and OP_GE before this is reached).
Value CompareValues(const Value& a, const Value& b, int op);
// op is OP_AND, OP_OR, OP_XOR or OP_NOT (for NOT, b is not looked at).
Value LogicValues(const Value& a, const Value& b, int op);
Value ToHexValue(const Value& a);      // HEX
Value ToBinValue(const Value& a);      // BIN
Value ToSignedValue(const Value& a);   // INTEGER
Value RealPartValue(const Value& a);   // RE
Value ImagPartValue(const Value& a);   // IM
Value ConjugateValue(const Value& a);  // CONJ and the postfix "
Value ParityValue(const Value& a);     // PAR: 1 for even, -1 for odd
