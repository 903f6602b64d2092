#include "modules/ColourTiming.h"

#include <algorithm>
#include <cmath>

#include "interp/RunEntry.h"
#include "modules/Graphics2D.h"
#include "msg/MessageBox.h"
#include "platform/Console.h"
#include "platform/PendingError.h"
#include "platform/RunSignals.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

constexpr int WaitSliceMilliseconds = 50;  // how often a wait looks at the keyboard

void InitColourTimingModule() {}

void WaitCommand(const Value& v) {
  double seconds = IsRealKind(v.kind) ? ToDouble(v.re) : -1;
  if (seconds < 0 || seconds > MaxWaitSeconds) {
    SetError("WAIT needs a number of seconds from 0 to 3600");
    return;
  }
  for (long left = std::lround(seconds * 1000); left > 0 && ErrorText.empty();
       left -= WaitSliceMilliseconds) {
    Delay(static_cast<int>(std::min<long>(left, WaitSliceMilliseconds)));
    PollInterrupt();
  }
}

// A colour number: a whole real from 0 to MAXCOLOR.
static bool ColourNumber(const Value& v, int& colour) {
  bool real = IsRealKind(v.kind) || (v.kind == ValueKind::Complex && ToDouble(v.im) == 0);
  double d = real ? ToDouble(v.re) : -1;
  if (d != std::floor(d) || d < 0 || d > MaxColour)
    return false;
  colour = static_cast<int>(d);
  return true;
}

// Drawing on the background's colour (or the reverse) makes the drawing
// vanish, so the user is asked first; "N", the default, changes nothing.
static bool SameColourAgreed() {
  if (BatchMode)
    return false;
  uint8_t key = 0;
  AskChoice("Do you want the background color the same as the drawing color (y/N)?", key);
  return key == 'Y';
}

void SetColourCommand(const Value& v, int which) {
  constexpr const char* Names[] = {"SETCOLOR", "SETBKCOLOR", "AXISCOLOR"};
  int colour = 0;
  if (!ColourNumber(v, colour)) {
    SetError(std::string(Names[(which - 1) % 3]) + " needs a colour number from 0 to " +
             std::to_string(MaxColour));
    return;
  }
  int other = which == 2 ? PictureSettings.drawingColour : PictureSettings.backgroundColour;
  if (colour == other && !SameColourAgreed())
    return;
  SetGraphColour(which, colour);
}
