// A fixture for tests of the value layer: values kept for release at the
// end of a test, a check that every heap block is given back, and a compact
// text of a value to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Heap.h"
#include "platform/PendingError.h"
#include "value/BigNumber.h"
#include "value/ValueRecord.h"

// Every test must give back every block it took (text blocks and big digits).
class ValueFixture : public ::testing::Test {
protected:
  void SetUp() override {
    InitBigNumberModule();
    ErrorText.clear();
    blocks = HeapBlocks();
  }
  void TearDown() override {
    for (Value& v : kept)
      ReleaseValue(v);
    ErrorText.clear();
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
  }
  // Keeps a value (a big temporary) to be released at the end of the test.
  Value K(Value v) {
    kept.push_back(v);
    return v;
  }
  std::vector<Value> kept;
  long blocks = 0;
};

inline std::string NumberText(Real6 x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", ToDouble(x));
  return text;
}

// A value as kind and number: "R 3.5", "C 1 2", "$FF", "#5", "&1/3", "TRUE".
inline std::string Show(const Value& v) {
  char text[40];
  switch (v.kind) {
  case ValueKind::Real:
    return "R " + NumberText(v.re);
  case ValueKind::Complex:
    return "C " + NumberText(v.re) + " " + NumberText(v.im);
  case ValueKind::HexInteger:
    std::snprintf(text, sizeof text, "$%llX", static_cast<unsigned long long>(v.re.x));
    return text;
  case ValueKind::BinInteger:
    return "#" + NumberText(v.re);
  case ValueKind::BigNumber:
    return "&" + BigNumberText(v);
  case ValueKind::Boolean:
    return IsZeroReal(v.re) ? "FALSE" : "TRUE";
  case ValueKind::Undefined:
    return "UNDEFINED";
  default:
    return "kind " + std::to_string(static_cast<int>(v.kind));
  }
}

// Shows r and releases it.
inline std::string Taken(Value r) {
  std::string text = Show(r);
  ReleaseValue(r);
  return text;
}

inline Value R(double x) { return RealValue(x); }
inline Value H(uint32_t n) { return IntegerValue(ValueKind::HexInteger, n); }
inline Value B(uint32_t n) { return IntegerValue(ValueKind::BinInteger, n); }
inline Value C(double re, double im) { return ComplexValue(ToReal6(re), ToReal6(im)); }
