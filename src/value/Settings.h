// Settings: the numeric settings of the calculator, changed by operators of
// the language: the angle mode, the integration tolerance and depth, the
// solver tolerance, the matrix tolerance and the display precision.
//
// Owns all of them; they start at their defaults and live as long as the
// program. The setting operators put their notice into ResultNotice; none
// of them sets an error: a refused operand restores the default.
#pragma once

#include <cstdint>

#include "value/Real6.h"
#include "value/ValueRecord.h"

extern bool DegreeMode;  // angles of real arguments in degrees; starts false (radians)

// Each tolerance and the depth: the current value and the default a reset restores.
extern Real6 IntegrationTolerance;
extern const Real6 DefaultIntegrationTolerance;  // 1E-4
extern int16_t IntegrationDepth;
constexpr int16_t DefaultIntegrationDepth = 5;
extern Real6 SolveTolerance;
extern const Real6 DefaultSolveTolerance;   // 1E-7
extern Real6 MatrixTolerance;               // set by overlaid code
extern const Real6 DefaultMatrixTolerance;  // 1E-10
extern uint8_t Precision;                   // display precision P: 0 full, 1..11 digits; starts 6
constexpr uint8_t DefaultPrecision = 6;

// Puts every setting back to its start value (start-up and tests).
void ResetSettings();

void SetIntegrationTolerance(const Value& v);  // SETINTOL
void SetIntegrationDepth(const Value& v);      // SETINDEPTH
void SetSolveTolerance(const Value& v);        // SETSOLVETOL
// DEGREE and RADIAN: set the notice; on a change of mode they also write
// "Degree" or "Radian" into the status line's angle-mode field.
void SetDegreeMode();
void SetRadianMode();
