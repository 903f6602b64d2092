// ColourTiming: the colour and timing module (COLOR, BKCOLOR, TEXTCOLOR, WAIT).
#pragma once

void InitColourTimingModule();
