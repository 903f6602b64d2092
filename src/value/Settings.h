// Settings: the numeric settings of the calculator, changed by operators of
// the language. Owns the angle mode.
#pragma once

extern bool DegreeMode;  // angles of real arguments in degrees; starts false (radians)
