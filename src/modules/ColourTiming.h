// ColourTiming: the colour and timing module (SETCOLOR, SETBKCOLOR,
// AXISCOLOR, WAIT).
//
// Owns no state: the colours are the 2-D graphics module's. WAIT keeps the interrupt check going
// while it waits, so ESC ends a wait as it ends any computation.
#pragma once

struct Value;

constexpr int MaxWaitSeconds = 3600;  // an hour: anything longer is a typing slip

void InitColourTimingModule();

// WAIT(s): waits s seconds (0 to 3600; fractions allowed). ESC stops the
// wait with "Computing interrupted--press any key to continue"; any other
// key is dropped. Another operand sets "WAIT needs a number of seconds from
// 0 to 3600".
void WaitCommand(const Value& v);
// SETCOLOR 1, SETBKCOLOR 2, AXISCOLOR 3: v must be a whole number from 0 to
// MAXCOLOR ("SETCOLOR needs a colour number from 0 to 15"). A background
// equal to the drawing colour (or the reverse) is asked for first
// ("Do you want the background color the same as the drawing color (y/N)?");
// without a yes nothing changes.
void SetColourCommand(const Value& v, int which);
