// Settings: the numeric settings and the operators that set them.
#include "value/Settings.h"

#include <string_view>

#include "platform/Console.h"
#include "platform/RunSignals.h"

const Real6 DefaultIntegrationTolerance = ToReal6(1e-4L);
const Real6 DefaultSolveTolerance = ToReal6(1e-7L);
const Real6 DefaultMatrixTolerance = ToReal6(1e-10L);

// Every setting at its default.
static CalculatorSettings DefaultSettings() {
  return {false,
          DefaultIntegrationTolerance,
          DefaultIntegrationDepth,
          DefaultSolveTolerance,
          DefaultMatrixTolerance,
          DefaultPrecision};
}

CalculatorSettings NumberSettings = DefaultSettings();

constexpr int AngleFieldRow = 3;      // the status line's angle-mode field (0-based)
constexpr int AngleFieldColumn = 13;  // six cells: "Degree" or "Radian"

void ResetSettings() { NumberSettings = DefaultSettings(); }

// A tolerance accepts a real kind above zero; anything else restores the default.
static void SetTolerance(const Value& v, Real6& current, Real6 standard, std::string_view set,
                         std::string_view reset) {
  // There is no upper bound: 5 is accepted as readily as 1E-9, while 0 and -1 bring back the
  // default.
  if (IsRealKind(v.kind) && v.re.x > 0) {
    current = v.re;
    ResultNotice = set;
    return;
  }
  current = standard;
  ResultNotice = reset;
}

void SetIntegrationTolerance(const Value& v) {
  SetTolerance(v, NumberSettings.integrationTolerance, DefaultIntegrationTolerance,
               "Integration tolerance reset", "Integration tolerance reset to default value");
}

void SetSolveTolerance(const Value& v) {
  SetTolerance(v, NumberSettings.solveTolerance, DefaultSolveTolerance,
               "Tolerance for solving algorithm reset",
               "Tolerance for solving algorithm reset to default");
}

void SetIntegrationDepth(const Value& v) {
  int32_t depth = 0;
  if (IsWhole(v) && v.re.x > 0 && v.re.x < 10 && RoundToInt32(v.re, depth)) {
    NumberSettings.integrationDepth = static_cast<int16_t>(depth);
    ResultNotice = "Integration depth reset";
    return;
  }
  NumberSettings.integrationDepth = DefaultIntegrationDepth;
  ResultNotice = "Integration depth reset to default value";
}

// The notice always; the flag and the status field only on a change.
static void SetAngleMode(bool degrees, std::string_view notice, std::string_view field) {
  ResultNotice = notice;
  if (NumberSettings.degreeMode == degrees)
    return;
  NumberSettings.degreeMode = degrees;
  for (int i = 0; i < static_cast<int>(field.size()); ++i)
    PutScreenChar(AngleFieldColumn + i, AngleFieldRow, static_cast<uint8_t>(field[i]));
}

void SetDegreeMode() { SetAngleMode(true, "Degree mode set", "Degree"); }
void SetRadianMode() { SetAngleMode(false, "Radian mode set", "Radian"); }
