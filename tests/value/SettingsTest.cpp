#include <gtest/gtest.h>

#include <string>

#include "platform/Console.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/Settings.h"

namespace {

class Settings : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettings();
    ResultNotice.clear();
  }
  // Resets again so that degree mode or an odd tolerance does not leak into tests outside this
  // fixture.
  void TearDown() override { ResetSettings(); }
};

Value R(double x) { return RealValue(x); }

// The six cells of the angle-mode field: row 3, columns 13 to 18 (0-based).
std::string AngleField() {
  std::string text;
  for (int column = 13; column < 19; ++column)
    text += static_cast<char>(TextScreen[3][column].ch);
  return text;
}

void FillAngleField(char ch, uint8_t attribute) {
  for (int column = 13; column < 19; ++column) {
    TextScreen[3][column].ch = static_cast<uint8_t>(ch);
    TextScreen[3][column].attr = attribute;
  }
}

struct DepthCase {
  const char* name;
  Value v;
  int depth;
  const char* notice;
};

TEST_F(Settings, IntegrationDepth) {
  const DepthCase cases[] = {
      {"9", R(9), 9, "Integration depth reset"},
      {"1", R(1), 1, "Integration depth reset"},
      {"$3", IntegerValue(ValueKind::HexInteger, 3), 3, "Integration depth reset"},
      {"10", R(10), 5, "Integration depth reset to default value"},
      {"0", R(0), 5, "Integration depth reset to default value"},
      {"2.5", R(2.5), 5, "Integration depth reset to default value"},
      {"-3", R(-3), 5, "Integration depth reset to default value"},
      {"TRUE", TrueValue, 5, "Integration depth reset to default value"},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    NumberSettings.integrationDepth = 7;
    SetIntegrationDepth(c.v);
    EXPECT_EQ(NumberSettings.integrationDepth, c.depth);
    EXPECT_EQ(ResultNotice, c.notice);
  }
}

struct ToleranceCase {
  const char* name;
  Value v;
  // Compared only when reset is false; the -1 in the refused cases is a filler.
  double tolerance;
  bool reset;
};

TEST_F(Settings, Tolerances) {
  const ToleranceCase cases[] = {
      {"1E-6", R(1e-6), ToDouble(ToReal6(1e-6L)), false},
      {"$10 (an integer kind is real)", IntegerValue(ValueKind::HexInteger, 16), 16, false},
      {"0", R(0), -1, true},
      {"-1", R(-1), -1, true},
      {"1+i", ComplexValue(ToReal6(1), ToReal6(1)), -1, true},
      {"UNDEFINED", UndefinedValue, -1, true},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(c.name);
    NumberSettings.integrationTolerance = ToReal6(0.5);
    SetIntegrationTolerance(c.v);
    double expected = c.reset ? ToDouble(DefaultIntegrationTolerance) : c.tolerance;
    EXPECT_EQ(ToDouble(NumberSettings.integrationTolerance), expected);
    EXPECT_EQ(ResultNotice, c.reset ? "Integration tolerance reset to default value"
                                    : "Integration tolerance reset");
    NumberSettings.solveTolerance = ToReal6(0.5);
    SetSolveTolerance(c.v);
    expected = c.reset ? ToDouble(DefaultSolveTolerance) : c.tolerance;
    EXPECT_EQ(ToDouble(NumberSettings.solveTolerance), expected);
    EXPECT_EQ(ResultNotice, c.reset ? "Tolerance for solving algorithm reset to default"
                                    : "Tolerance for solving algorithm reset");
  }
  EXPECT_EQ(ErrorText, "");
}

TEST_F(Settings, Defaults) {
  EXPECT_FALSE(NumberSettings.degreeMode);
  EXPECT_NEAR(ToDouble(NumberSettings.integrationTolerance), 1e-4, 1e-15);
  EXPECT_NEAR(ToDouble(NumberSettings.solveTolerance), 1e-7, 1e-18);
  EXPECT_NEAR(ToDouble(NumberSettings.matrixTolerance), 1e-10, 1e-21);
  EXPECT_EQ(NumberSettings.integrationDepth, 5);
  EXPECT_EQ(NumberSettings.precision, 6);
}

// The status field is written only on a change of mode; the notice always,
// and the cells' colours stay.
TEST_F(Settings, AngleModeWritesTheStatusFieldOnChange) {
  FillAngleField('x', 0x1E);
  SetDegreeMode();
  EXPECT_TRUE(NumberSettings.degreeMode);
  EXPECT_EQ(ResultNotice, "Degree mode set");
  EXPECT_EQ(AngleField(), "Degree");
  EXPECT_EQ(TextScreen[3][13].attr, 0x1E);

  FillAngleField('x', 0x1E);
  ResultNotice.clear();
  SetDegreeMode();
  EXPECT_EQ(ResultNotice, "Degree mode set");
  EXPECT_EQ(AngleField(), "xxxxxx");

  TextScreen[3][12].ch = 'y';
  TextScreen[3][19].ch = 'y';
  SetRadianMode();
  EXPECT_FALSE(NumberSettings.degreeMode);
  EXPECT_EQ(ResultNotice, "Radian mode set");
  EXPECT_EQ(AngleField(), "Radian");
  EXPECT_EQ(TextScreen[3][12].ch, 'y');  // the neighbours are left alone
  EXPECT_EQ(TextScreen[3][19].ch, 'y');
}

}  // namespace
