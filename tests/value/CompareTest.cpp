/*
 * Checks value comparison, bitwise and boolean logic, and the one-argument conversions by matching
 * results against expected text. A typical test builds a table of operands with the fixture's
 * helpers, then loops over it: it names the row with SCOPED_TRACE, calls the routine and compares
 * the text from Taken. The routines share ErrorText: while a message is pending they give
 * UNDEFINED, so an error raised by one row would spoil the rows after it. The test that provokes
 * comparison errors therefore clears it per row, and the last test sets it on purpose.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/Arithmetic.h"
#include "value/BigNumber.h"
#include "value/Compare.h"
#include "value/Functions.h"
#include "value/OperatorTable.h"
#include "value/ValueFixture.h"

namespace {

class Compare : public ValueFixture {
protected:
  Value S(const char* text) { return K(NewStringValue(text)); }
  // EXPECT_TRUE records a failed parse without stopping the test, so the value is returned either
  // way.
  Value Big(const char* digits) {
    Value v;
    EXPECT_TRUE(ParseBigLiteral(digits, v));
    return K(v);
  }
};

struct CompareCase {
  const char* name;
  Value a, b;
  int op;
  const char* expected;
};

// UNDEFINED can be tested for equality with a number without an error, but ordering 3 against it
// gives UNDEFINED. A Complex behaves alike: 2 == 2+0i holds, yet it has no order even when its
// imaginary part is zero.
TEST_F(Compare, NumbersBooleansAndUndefined) {
  const CompareCase cases[] = {
      {"3 < 4", R(3), R(4), OP_LT, "TRUE"},
      {"4 <= 4", R(4), R(4), OP_LE, "TRUE"},
      {"4 > 4", R(4), R(4), OP_GT, "FALSE"},
      {"-1 >= -2", R(-1), R(-2), OP_GE, "TRUE"},
      {"3 < UNDEFINED", R(3), UndefinedValue, OP_LT, "UNDEFINED"},
      {"UNDEFINED == UNDEFINED", UndefinedValue, UndefinedValue, OP_EQ, "TRUE"},
      {"3 == UNDEFINED", R(3), UndefinedValue, OP_EQ, "FALSE"},
      {"3 <> UNDEFINED", R(3), UndefinedValue, OP_NE, "TRUE"},
      {"2 < i", R(2), C(0, 1), OP_LT, "UNDEFINED"},
      {"2 < 2+0i (a Complex is unordered)", R(2), C(2, 0), OP_LT, "UNDEFINED"},
      {"2 == 2+0i", R(2), C(2, 0), OP_EQ, "TRUE"},
      {"(1+2i) == (1+2i)", C(1, 2), C(1, 2), OP_EQ, "TRUE"},
      {"(1+2i) <> (1-2i)", C(1, 2), C(1, -2), OP_NE, "TRUE"},
      {"$10 == 16", H(16), R(16), OP_EQ, "TRUE"},
      {"$FFFFFFFF > 1 (unsigned)", H(0xFFFFFFFF), R(1), OP_GT, "TRUE"},
      {"TRUE == TRUE stored as 1", TrueValue,
       [] {
         // Equality has to go by truth, not by the stored number: comparing re would set -1
         // against 1 and give FALSE.
         Value v = TrueValue;
         v.re = ToReal6(1);
         return v;
       }(),
       OP_EQ, "TRUE"},
      {"TRUE <> FALSE", TrueValue, FalseValue, OP_NE, "TRUE"},
      {"TRUE < FALSE (booleans are unordered)", TrueValue, FalseValue, OP_LT, "UNDEFINED"},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(CompareValues(c.a, c.b, c.op)), c.expected);
  }
  Value t = CompareValues(R(1), R(2), OP_LT);
  EXPECT_EQ(t.re.x, -1);  // TRUE is stored as -1
  // The loop never clears ErrorText, so an empty text here proves that the unordered rows gave
  // UNDEFINED quietly.
  EXPECT_EQ(ErrorText, "");
}

// A proper prefix sorts first, so ab < abc. Byte 0x82 is 130 and must rank above z, which is 122;
// read as a signed char it would be -126 and the row would fail.
TEST_F(Compare, StringsByCharacterCode) {
  const CompareCase cases[] = {
      {"abc < abd", S("abc"), S("abd"), OP_LT, "TRUE"},
      {"ab < abc", S("ab"), S("abc"), OP_LT, "TRUE"},
      {"abc > ab", S("abc"), S("ab"), OP_GT, "TRUE"},
      {"B < a", S("B"), S("a"), OP_LT, "TRUE"},
      {"\\x82 > z (code page bytes unsigned)", S("\x82"), S("z"), OP_GT, "TRUE"},
      {"ab == ab", S("ab"), S("ab"), OP_EQ, "TRUE"},
      {"empty <= a", S(""), S("a"), OP_LE, "TRUE"},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(CompareValues(c.a, c.b, c.op)), c.expected);
  }
}

// Across families even == and <> give UNDEFINED instead of FALSE or TRUE. UNDEFINED against a
// boolean is such a mix, although UNDEFINED against a number is not.
TEST_F(Compare, DifferentFamiliesReportTheError) {
  const CompareCase cases[] = {
      {"'1' == 1", S("1"), R(1), OP_EQ, "UNDEFINED"},
      {"1 < TRUE", R(1), TrueValue, OP_LT, "UNDEFINED"},
      {"'a' <> FALSE", S("a"), FalseValue, OP_NE, "UNDEFINED"},
      {"UNDEFINED == TRUE", UndefinedValue, TrueValue, OP_EQ, "UNDEFINED"},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a later row could pass on the message and the UNDEFINED left by the row before
    // it.
    ErrorText.clear();
    EXPECT_EQ(Taken(CompareValues(c.a, c.b, c.op)), c.expected);
    EXPECT_EQ(ErrorText, "Only numbers, booleans or strings can be compared");
  }
}

// 2^100 has 31 digits, so the row that adds 1 passes only if two BigNumbers are compared exactly
// and not through their float forms.
TEST_F(Compare, BigNumbersExactAndAgainstFloats) {
  Value third = K(DivideValues(Big("1"), R(3))), half = K(DivideValues(Big("1"), R(2)));
  Value p100 = K(PowerValues(Big("2"), R(100)));
  const CompareCase cases[] = {
      {"1/3 < 1/2", third, half, OP_LT, "TRUE"},
      {"1/3 >= 1/2", third, half, OP_GE, "FALSE"},
      {"1/2 == 2/4", half, K(DivideValues(Big("2"), R(4))), OP_EQ, "TRUE"},
      {"1/2 == 0.5 (float form)", half, R(0.5), OP_EQ, "TRUE"},
      {"2^100 > 1E30 (float form)", p100, R(1e30), OP_GT, "TRUE"},
      {"2^100+1 > 2^100 (exact)", K(AddValues(p100, R(1))), p100, OP_GT, "TRUE"},
      {"(1+i)/2 < 1/2", K(DivideValues(K(FloatToBigNumber(C(1, 1))), R(2))), half, OP_LT,
       "UNDEFINED"},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(CompareValues(c.a, c.b, c.op)), c.expected);
  }
}

struct LogicCase {
  const char* name;
  Value a, b;
  int op;
  // The text pins the kind as well as the number: "R 2" and "$2" are different results.
  const char* expected;
};

// An integer operand decides the kind, so $6 AND 3 is $2, while two Reals give a signed Real: NOT
// 5 is -6, but NOT #5 is 2^32 - 1 - 5 = 4294967290. 2.5 AND 1 must not leave an error pending, or
// the defined rows below it would fail. NOT takes one operand, and its rows fill b with ZeroValue.
TEST_F(Compare, BitwiseAndBooleanLogic) {
  const LogicCase cases[] = {
      {"6 AND 3", R(6), R(3), OP_AND, "R 2"},
      {"$6 AND 3", H(6), R(3), OP_AND, "$2"},
      {"6 OR #1", R(6), B(1), OP_OR, "#7"},
      {"#1 XOR $3", B(1), H(3), OP_XOR, "$2"},
      {"NOT $0", H(0), ZeroValue, OP_NOT, "$FFFFFFFF"},
      {"NOT 0", R(0), ZeroValue, OP_NOT, "R -1"},
      {"NOT 5", R(5), ZeroValue, OP_NOT, "R -6"},
      {"NOT #5", B(5), ZeroValue, OP_NOT, "#4294967290"},
      {"-1 AND $FF", R(-1), H(0xFF), OP_AND, "$FF"},
      {"$FFFFFFFF AND -2", H(0xFFFFFFFF), R(-2), OP_AND, "$FFFFFFFE"},
      {"-8 OR 1", R(-8), R(1), OP_OR, "R -7"},
      {"2.5 AND 1", R(2.5), R(1), OP_AND, "UNDEFINED"},
      {"TRUE XOR FALSE", TrueValue, FalseValue, OP_XOR, "TRUE"},
      {"TRUE AND FALSE", TrueValue, FalseValue, OP_AND, "FALSE"},
      {"FALSE OR TRUE", FalseValue, TrueValue, OP_OR, "TRUE"},
      {"NOT TRUE", TrueValue, ZeroValue, OP_NOT, "FALSE"},
      {"NOT FALSE", FalseValue, ZeroValue, OP_NOT, "TRUE"},
      {"TRUE AND 1", TrueValue, R(1), OP_AND, "UNDEFINED"},
      {"'a' OR 'b'", S("a"), S("b"), OP_OR, "UNDEFINED"},
  };
  for (const LogicCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(LogicValues(c.a, c.b, c.op)), c.expected);
  }
}

using Unary = Value (*)(const Value&);

struct ConversionCase {
  const char* name;
  Unary op;
  Value a;
  const char* expected;
};

// HEX converts a whole Real only within the signed 32-bit range: 3E9 is below 2^32 but above
// 2147483647, so it comes back unchanged, as do 2.5 and i. PAR gives -1 for odd and 1 for even.
TEST_F(Compare, Conversions) {
  const ConversionCase cases[] = {
      {"HEX(255)", ToHexValue, R(255), "$FF"},
      {"HEX(-1)", ToHexValue, R(-1), "$FFFFFFFF"},
      {"HEX(2.5)", ToHexValue, R(2.5), "R 2.5"},
      {"HEX(3E9)", ToHexValue, R(3e9), "R 3000000000"},
      {"HEX(#5)", ToHexValue, B(5), "$5"},
      {"HEX(i)", ToHexValue, C(0, 1), "C 0 1"},
      {"BIN(5)", ToBinValue, R(5), "#5"},
      {"BIN($FF)", ToBinValue, H(255), "#255"},
      {"INTEGER($FFFFFFFF)", ToSignedValue, H(0xFFFFFFFF), "R -1"},
      {"INTEGER($7FFFFFFF)", ToSignedValue, H(0x7FFFFFFF), "R 2147483647"},
      {"INTEGER(2.5)", ToSignedValue, R(2.5), "R 2.5"},
      {"PAR(3)", ParityValue, R(3), "R -1"},
      {"PAR(4)", ParityValue, R(4), "R 1"},
      {"PAR(-3)", ParityValue, R(-3), "R -1"},
      {"PAR($FFFFFFFF)", ParityValue, H(0xFFFFFFFF), "R -1"},
      {"PAR(2.5)", ParityValue, R(2.5), "UNDEFINED"},
      {"RE(3+4i)", RealPartValue, C(3, 4), "R 3"},
      {"RE($5)", RealPartValue, H(5), "$5"},
      {"IM(3+4i)", ImagPartValue, C(3, 4), "R 4"},
      {"IM(5)", ImagPartValue, R(5), "R 0"},
      {"CONJ(3+4i)", ConjugateValue, C(3, 4), "C 3 -4"},
      {"CONJ(2)", ConjugateValue, R(2), "R 2"},
      {"RE('a')", RealPartValue, S("a"), "UNDEFINED"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Taken(c.op(c.a)), c.expected);
  }
}

TEST_F(Compare, ConversionsOfBigNumbers) {
  // (3 + 4i) / 6: RE is 1/2, IM the real 2/3, CONJ (3-4i)/6.
  Value z = K(DivideValues(K(FloatToBigNumber(C(3, 4))), R(6)));  // FIX(3+4i) / 6
  EXPECT_EQ(Show(z), "&(3+4\x8C)/6");
  // Each part is reduced on its own: 3/6 becomes 1/2 and 4/6 becomes 2/3, while z itself keeps the
  // common denominator 6.
  EXPECT_EQ(Taken(RealPartValue(z)), "&1/2");
  EXPECT_EQ(Taken(ImagPartValue(z)), "&2/3");
  EXPECT_EQ(Taken(ConjugateValue(z)), "&(3-4\x8C)/6");
  EXPECT_EQ(Taken(ToHexValue(z)), "&(3+4\x8C)/6");
  EXPECT_EQ(Taken(ToSignedValue(z)), "&(3+4\x8C)/6");
  EXPECT_EQ(Taken(ParityValue(Big("4"))), "UNDEFINED");
}

// With no error pending these operands would give proper results, so UNDEFINED can come only from
// the pending message, which must also survive the calls.
TEST_F(Compare, PendingErrorGivesUndefined) {
  SetError("earlier");
  EXPECT_EQ(Taken(CompareValues(R(1), R(1), OP_EQ)), "UNDEFINED");
  EXPECT_EQ(Taken(LogicValues(R(1), R(1), OP_AND)), "UNDEFINED");
  EXPECT_EQ(Taken(ToHexValue(R(1))), "UNDEFINED");
  EXPECT_EQ(ErrorText, "earlier");
}

}  // namespace
