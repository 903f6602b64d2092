// Settings: the numeric settings of the calculator, changed by operators of
// the language: the angle mode, the integration tolerance and depth, the
// solver tolerance, the matrix tolerance and the display precision.
//
// Owns all of them, in one record, NumberSettings; they start at their defaults and live as long as
// the program. The setting operators put their notice into ResultNotice; none of them sets an
// error: a refused operand restores the default.
#pragma once

#include <cstdint>

#include "value/Real6.h"
#include "value/ValueRecord.h"

// The defaults a reset restores.
extern const Real6 DefaultIntegrationTolerance;  // 1E-4
constexpr int16_t DefaultIntegrationDepth = 5;
extern const Real6 DefaultSolveTolerance;   // 1E-7
extern const Real6 DefaultMatrixTolerance;  // 1E-10
constexpr uint8_t DefaultPrecision = 6;

// The settings in force. The operators below and QK.CFG (modules/ConfigFile)
// change them; the functions, the calculus, solving, matrix and graphics
// modules and the number formatter read them afresh at each use.
struct CalculatorSettings {
  bool degreeMode;             // angles of real arguments in degrees; starts false (radians)
  Real6 integrationTolerance;  // IN's tolerance (SETINTOL)
  int16_t integrationDepth;    // IN's depth (SETINDEPTH), 1..9
  Real6 solveTolerance;        // SOLVE's tolerance (SETSOLVETOL)
  Real6 matrixTolerance;       // the matrix engines' tolerance (SETMATRIXTOL, modules/Matrix)
  uint8_t precision;           // display precision P: 0 full, 1..11 digits
};
extern CalculatorSettings NumberSettings;

// Puts every setting back to its start value (start-up and tests).
void ResetSettings();

void SetIntegrationTolerance(const Value& v);  // SETINTOL
void SetIntegrationDepth(const Value& v);      // SETINDEPTH
void SetSolveTolerance(const Value& v);        // SETSOLVETOL
// DEGREE and RADIAN: set the notice; on a change of mode they also write
// "Degree" or "Radian" into the status line's angle-mode field.
void SetDegreeMode();
void SetRadianMode();
