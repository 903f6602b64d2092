#include <gtest/gtest.h>

#include "platform/Console.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

namespace {

uint8_t& AttrAt(int column, int row) {
  return TextScreen[Area.top + row - 2][Area.left + column - 2].attr;
}

struct ToggleCase {
  bool colour;
  uint8_t before, after;
};

// Colour: foreground and background exchange, intensity and blink stay.
// Monochrome: the four attributes of the marking scheme.
const ToggleCase Toggles[] = {
    {true, 0x17, 0x71},  {true, 0x1E, 0x69},  {true, 0x9E, 0xE9},  {false, 0x0F, 0x78},
    {false, 0x07, 0x70}, {false, 0x70, 0x07}, {false, 0x78, 0x0F},
};

TEST(MarkDisplay, ToggleAndUnmark) {
  InitConsole();
  SetGeometry(WindowId::Calculator);
  LineAttr.highlight = 0x0F;
  LineAttr.plain = 0x07;
  LineAttr.markedPlain = 0x70;
  LineAttr.markedHighlight = 0x78;
  for (const ToggleCase& c : Toggles) {
    LineAttr.colourDisplay = c.colour;
    AttrAt(3, 2) = c.before;
    ToggleCell(3, 2);
    EXPECT_EQ(AttrAt(3, 2), c.after) << int(c.before);
  }
  // A range in reading order, from the later end as well, and UnmarkAll.
  LineAttr.colourDisplay = true;
  TextAttr = 0x17;
  for (int r = 1; r <= Area.h; ++r)
    for (int c = 1; c <= Area.w; ++c)
      AttrAt(c, r) = 0x17;
  ToggleRange(5, 3, 40, 2);
  EXPECT_EQ(AttrAt(40, 2), 0x71);
  EXPECT_EQ(AttrAt(Area.r, 2), 0x71);
  EXPECT_EQ(AttrAt(Area.w, 2), 0x17);  // the column after the last never marks
  EXPECT_EQ(AttrAt(4, 3), 0x71);
  EXPECT_EQ(AttrAt(5, 3), 0x17);
  EXPECT_EQ(AttrAt(39, 2), 0x17);
  UnmarkAll();
  for (int r = 1; r <= Area.h; ++r)
    for (int c = 1; c <= Area.w; ++c)
      ASSERT_EQ(AttrAt(c, r), 0x17);
  TextAttr = 0x07;
}

}  // namespace
