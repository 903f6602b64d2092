// ColourTiming: the colour and timing module (COLOR, BKCOLOR, TEXTCOLOR, WAIT).
//
// Owns no state. WAIT keeps the interrupt check going while it waits, so
// ESC ends a wait as it ends any computation.
#pragma once

struct Value;

constexpr int MaxWaitSeconds = 3600;  // an hour: anything longer is a typing slip

void InitColourTimingModule();

// WAIT(s): waits s seconds (0 to 3600; fractions allowed). ESC stops the
// wait with "Computing interrupted--press any key to continue"; any other
// key is dropped. Another operand sets "WAIT needs a number of seconds from
// 0 to 3600".
void WaitCommand(const Value& v);
void SetColourCommand(const Value& v, int which);  // SETCOLOR 1, SETBKCOLOR 2, AXISCOLOR 3
