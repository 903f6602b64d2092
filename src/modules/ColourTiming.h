// ColourTiming: the colour and timing module (COLOR, BKCOLOR, TEXTCOLOR, WAIT).
#pragma once

struct Value;

void InitColourTimingModule();

void WaitCommand(const Value& v);                  // WAIT
void SetColourCommand(const Value& v, int which);  // SETCOLOR 1, SETBKCOLOR 2, AXISCOLOR 3
