#include "platform/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Font8x8.h"
#include "platform/Heap.h"

namespace {

// A blank picture in the fresh drawing state.
class GraphicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGraphicsState();
    ClearDevice();
  }
};

// Absolute pixels (x..x+w-1, y..y+h-1) as rows of hex digits, "|" between rows.
std::string Pixels(int x, int y, int w, int h) {
  std::string s;
  for (int r = 0; r < h; r++) {
    if (r)
      s += '|';
    for (int c = 0; c < w; c++)
      s += "0123456789ABCDEF"[FrameBuffer[y + r][x + c]];
  }
  return s;
}

int CountSet(int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++)
      n += FrameBuffer[y][x] != 0;
  return n;
}

struct OctantCase {
  int dx, dy;
};
const OctantCase Octants[] = {{7, 3},   {3, 7},  {-3, 7}, {-7, 3}, {-7, -3},
                              {-3, -7}, {3, -7}, {7, -3}, {7, 0},  {0, 7},
                              {-7, 0},  {0, -7}, {5, 5},  {-5, 5}, {0, 0}};

// Both end points are drawn, one pixel per step of the major axis, each
// next to the one before, whichever way the line runs.
TEST_F(GraphicsTest, LinesReachBothEndsInEveryOctant) {
  for (const OctantCase& c : Octants) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    ClearDevice();
    SetDrawColour(Yellow);
    DrawLine(20, 20, 20 + c.dx, 20 + c.dy);
    EXPECT_EQ(GetPixel(20, 20), Yellow);
    EXPECT_EQ(GetPixel(20 + c.dx, 20 + c.dy), Yellow);
    EXPECT_EQ(CountSet(0, 0, 40, 40), std::max(std::abs(c.dx), std::abs(c.dy)) + 1);
    for (int y = 0; y <= 40; y++)  // no pixel is left without a neighbour on the line
      for (int x = 0; x <= 40; x++)
        if (FrameBuffer[y][x] && (c.dx || c.dy)) {
          EXPECT_GE(CountSet(x - 1, y - 1, x + 1, y + 1), 2) << x << "," << y;
        }
  }
}

struct StyleCase {
  LineStyle style;
  const char* pixels;  // 18 pixels of a horizontal line
};
const StyleCase Styles[] = {
    {LineStyle::Solid, "FFFFFFFFFFFFFFFFFF"},
    {LineStyle::Dotted, "FF00FF00FF00FF00FF"},
    {LineStyle::Center, "FFFFFF000FFFF000FF"},
    {LineStyle::Dashed, "FFFFF000FFFFF000FF"},
};

TEST_F(GraphicsTest, LineStylesFollowTheirPatterns) {
  for (const StyleCase& c : Styles) {
    SCOPED_TRACE(static_cast<int>(c.style));
    ClearDevice();
    SetLineStyle(c.style, 0, 1);
    DrawLine(0, 0, 17, 0);
    EXPECT_EQ(Pixels(0, 0, 18, 1), c.pixels);
  }
  ClearDevice();
  SetLineStyle(LineStyle::User, 0xA000, 1);
  DrawLine(0, 0, 5, 0);
  EXPECT_EQ(Pixels(0, 0, 6, 1), "F0F000");
}

// A LineTo chain runs the pattern on across its corner instead of starting again.
TEST_F(GraphicsTest, PatternRunsOnAcrossALineToChain) {
  SetLineStyle(LineStyle::Dashed, 0, 1);
  MoveTo(0, 0);
  LineTo(6, 0);  // 7 pixels: 5 on, 2 off
  LineTo(6, 6);  // the corner is not drawn again: the pattern goes on with 1 off, then on
  EXPECT_EQ(Pixels(0, 0, 7, 7), "FFFFF00|0000000|000000F|000000F|000000F|000000F|000000F");
}

TEST_F(GraphicsTest, ThickLinesWidenAcrossTheirMajorAxis) {
  SetLineStyle(LineStyle::Solid, 0, 3);
  DrawLine(1, 1, 5, 1);
  DrawLine(8, 1, 8, 4);
  DrawLine(1, 5, 4, 7);
  EXPECT_EQ(Pixels(0, 0, 10, 9), "0FFFFF0000|"
                                 "0FFFFF0FFF|"
                                 "0FFFFF0FFF|"
                                 "0000000FFF|"
                                 "0F00000FFF|"
                                 "0FFF000000|"
                                 "0FFFF00000|"
                                 "00FFF00000|"
                                 "0000F00000");
}

TEST_F(GraphicsTest, ViewportClipsAndShiftsTheOrigin) {
  SetViewport({10, 10, 19, 14}, true);
  DrawLine(-5, 2, 30, 2);
  PutPixel(-1, 0, Red);
  EXPECT_EQ(Pixels(8, 12, 14, 1), "00FFFFFFFFFF00");
  EXPECT_EQ(GetPixel(-1, 0), 0);
  EXPECT_EQ(FrameBuffer[10][9], 0);
  SetViewport({10, 10, 19, 14}, false);  // without clipping only the picture's edge stops it
  DrawLine(-5, 3, 30, 3);
  EXPECT_EQ(Pixels(3, 13, 4, 1), "00FF");
  EXPECT_EQ(FrameBuffer[13][40], White);
  // End points far outside neither hang nor wrap round.
  DrawLine(-2000000000, 0, 2000000000, 1);
  DrawLine(0, -2000000000, 0, 2000000000);
  EXPECT_EQ(FrameBuffer[0][639], 0);
}

TEST_F(GraphicsTest, RectangleIsAnOutlineAndBarIsFilledWithoutOne) {
  DrawRectangle({1, 1, 5, 4});
  SetFillStyle(FillPattern::Solid, Green);
  DrawBar({8, 1, 10, 2});
  DrawBar({14, 3, 12, 2});  // corners in either order
  EXPECT_EQ(Pixels(0, 0, 15, 5),
            "000000000000000|0FFFFF002220000|0F000F002220222|0F000F000000222|0FFFFF000000000");
}

TEST_F(GraphicsTest, FillPatternsAreAnchoredToThePicture) {
  SetFillStyle(FillPattern::Interleave, Cyan);
  DrawBar({0, 0, 3, 1});
  DrawBar({5, 0, 8, 1});
  EXPECT_EQ(Pixels(0, 0, 9, 2), "330003003|003300330");
  SetFillStyle(FillPattern::Empty, Cyan);
  DrawBar({0, 0, 8, 1});
  EXPECT_EQ(CountSet(0, 0, 8, 1), 0);
}

// A diagonal line of the border colour is 8-connected: the fill must not
// slip through between its pixels.
TEST_F(GraphicsTest, FloodFillStopsAtDiagonalBorders) {
  SetDrawColour(Red);
  DrawLine(0, 0, 9, 9);
  SetFillStyle(FillPattern::Solid, Blue);
  SetViewport({0, 0, 9, 9}, true);
  FloodFill(7, 1, Red);
  EXPECT_EQ(Pixels(0, 0, 10, 10), "4111111111|0411111111|0041111111|0004111111|0000411111|"
                                  "0000041111|0000004111|0000000411|0000000041|0000000004");
  long blocks = HeapBlocks();
  FloodFill(3, 3, Red);    // on the border: nothing
  FloodFill(50, 50, Red);  // outside the viewport: nothing
  EXPECT_EQ(HeapBlocks(), blocks);
  EXPECT_EQ(GetPixel(0, 9), 0);
}

// A pattern fill leaves pixels of index 0 inside; a second fill of the same
// area must still be bounded by the border only.
TEST_F(GraphicsTest, FloodFillWithPatternStaysInsideTheRectangle) {
  SetDrawColour(White);
  DrawRectangle({2, 2, 12, 9});
  SetFillStyle(FillPattern::Hatch, White);  // pattern pixels of the border colour
  FloodFill(5, 5, White);
  EXPECT_EQ(CountSet(0, 0, 20, 20) - CountSet(2, 2, 12, 9), 0);
  EXPECT_EQ(GetPixel(3, 3), 0);
  EXPECT_EQ(GetPixel(3, 4), White);
  EXPECT_EQ(GetPixel(13, 5), 0);
}

TEST_F(GraphicsTest, XorDrawingTwiceGivesThePictureBack) {
  SetFillStyle(FillPattern::CrossHatch, LightGreen);
  DrawBar({0, 0, 100, 100});
  uint64_t before = FrameChecksum();
  GraphicsPoint star[] = {{50, 5}, {80, 90}, {10, 30}, {90, 30}, {20, 90}};
  SetWriteMode(WriteMode::Xor);
  for (int pass = 0; pass < 2; pass++) {
    for (int thickness : {1, 3}) {
      SetLineStyle(LineStyle::Solid, 0, thickness);
      DrawPolygon(star, 5);
      DrawRectangle({3, 3, 60, 40});
      MoveTo(0, 0);
      LineTo(40, 70);
      LineTo(99, 2);
      PutPixel(7, 7, Yellow);
    }
    if (pass == 0) {
      EXPECT_NE(FrameChecksum(), before);
    }
  }
  EXPECT_EQ(FrameChecksum(), before);
}

// Each vertex of an XOR outline is drawn once, so the corners are not holes.
TEST_F(GraphicsTest, XorOutlineHasItsCorners) {
  SetWriteMode(WriteMode::Xor);
  DrawRectangle({1, 1, 4, 3});
  EXPECT_EQ(Pixels(0, 0, 6, 5), "000000|0FFFF0|0F00F0|0FFFF0|000000");
}

TEST_F(GraphicsTest, ImagesComeBackAndXorTwiceIsIdentity) {
  SetDrawColour(Magenta);
  DrawLine(0, 0, 7, 5);
  GraphicsImage image;
  ASSERT_EQ(ImageBytes({0, 0, 7, 5}), 48);
  GetImage({0, 0, 7, 5}, image);
  ASSERT_EQ(image.width, 8);
  PutImage(20, 20, image, WriteMode::Copy);
  EXPECT_EQ(Pixels(0, 0, 8, 6), Pixels(20, 20, 8, 6));
  SetFillStyle(FillPattern::Slash, Yellow);
  DrawBar({30, 30, 50, 50});
  uint64_t before = FrameChecksum();
  PutImage(33, 33, image, WriteMode::Xor);
  EXPECT_NE(FrameChecksum(), before);
  PutImage(33, 33, image, WriteMode::Xor);
  EXPECT_EQ(FrameChecksum(), before);
  PutImage(636, 477, image, WriteMode::Copy);  // clipped at the picture's corner
  FreeImage(image);
  EXPECT_EQ(image.pixels, nullptr);
}

// Rows of set font bits of one glyph drawn at (x, y) at size 1.
std::string GlyphBits(uint8_t code) {
  std::string s;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      s += Font8x8[code][r] & (0x80 >> c) ? 'F' : '0';
  return s;
}

std::string Flat(int x, int y, int w, int h) {
  std::string s = Pixels(x, y, w, h), out;
  for (char c : s)
    if (c != '|')
      out += c;
  return out;
}

TEST_F(GraphicsTest, TextIsTheFontsBits) {
  OutTextXY(10, 10, "AB");
  EXPECT_EQ(Flat(10, 10, 8, 8), GlyphBits('A'));
  EXPECT_EQ(Flat(18, 10, 8, 8), GlyphBits('B'));
  EXPECT_EQ(TextWidth("AB"), 16);
  EXPECT_EQ(TextHeight("AB"), 8);
  ASSERT_EQ(TextRunCount, 1);
  EXPECT_EQ(std::string(TextRuns[0].text, TextRuns[0].length), "AB");
  EXPECT_EQ(TextRuns[0].x, 10);

  // Size 2: every font pixel becomes 2 x 2.
  ClearDevice();
  SetTextStyle(TextDirection::Horizontal, 2);
  OutTextXY(0, 0, "\xDB");  // the full block
  std::string block = GlyphBits(0xDB);
  EXPECT_EQ(CountSet(0, 0, 20, 20),
            4 * static_cast<int>(std::count(block.begin(), block.end(), 'F')));
  EXPECT_EQ(TextWidth("ab"), 32);

  // Vertical: turned a quarter left, reading upwards from (x, y).
  ClearDevice();
  SetTextStyle(TextDirection::Vertical, 1);
  SetTextJustify(TextHorizontal::Left, TextVertical::Bottom);
  OutTextXY(0, 20, "L");
  std::string turned;
  for (int c = 7; c >= 0; c--)  // picture row 13 .. 20 is glyph column 7 .. 0
    for (int r = 0; r < 8; r++)
      turned += Font8x8['L'][r] & (0x80 >> c) ? 'F' : '0';
  EXPECT_EQ(Flat(0, 13, 8, 8), turned);
}

struct JustifyCase {
  TextHorizontal h;
  TextVertical v;
  int left, top;  // where the text's box lands for (100, 50), text 4 x 1 characters
};
const JustifyCase Justifications[] = {
    {TextHorizontal::Left, TextVertical::Top, 100, 50},
    {TextHorizontal::Center, TextVertical::Center, 84, 46},
    {TextHorizontal::Right, TextVertical::Bottom, 69, 43},
};

TEST_F(GraphicsTest, TextJustification) {
  for (const JustifyCase& c : Justifications) {
    ClearDevice();
    SetTextJustify(c.h, c.v);
    OutTextXY(100, 50, "\xDB\xDB\xDB\xDB");
    SCOPED_TRACE(c.left);
    ASSERT_EQ(TextRunCount, 1);
    EXPECT_EQ(TextRuns[0].x, c.left);
    EXPECT_EQ(TextRuns[0].y, c.top);
  }
}

TEST_F(GraphicsTest, FilledPolygonCoversItsInterior) {
  GraphicsPoint triangle[] = {{0, 0}, {6, 0}, {0, 6}};
  SetFillStyle(FillPattern::Solid, Blue);
  FillPolygonInterior(triangle, 3);
  EXPECT_EQ(Pixels(0, 0, 8, 7), "11111110|11111100|11111000|11110000|11100000|11000000|00000000");
  SetDrawColour(Red);
  FillPolygon(triangle, 3);
  EXPECT_EQ(Pixels(0, 0, 8, 7), "44444440|41111400|41114000|41140000|41400000|44000000|40000000");
}

TEST_F(GraphicsTest, ClearViewportBlanksOnlyTheViewport) {
  SetFillStyle(FillPattern::Solid, White);
  DrawBar({0, 0, 20, 20});
  OutTextXY(12, 12, "x");
  OutTextXY(0, 0, "y");
  SetViewport({10, 10, 15, 15}, true);
  ClearViewport();
  EXPECT_EQ(CountSet(0, 0, 20, 20), 21 * 21 - 36);
  EXPECT_EQ(TextRunCount, 1);
  uint64_t sum = FrameChecksum();
  FrameBuffer[479][639] = 1;
  EXPECT_NE(FrameChecksum(), sum);
}

// What a drawing tap is told: each figure in absolute pixels (a viewport
// shifts them), a vertex that rounds to a noted fractional point as that
// point and any other as its pixel; ClearDevice forgets the points.
std::string Told;
void TellLine(double x1, double y1, double x2, double y2) {
  char t[96];
  std::snprintf(t, sizeof t, "L%g,%g-%g,%g ", x1, y1, x2, y2);
  Told += t;
}
void TellPixel(int x, int y, int colour, WriteMode) {
  Told += "P" + std::to_string(x) + "," + std::to_string(y) + "=" + std::to_string(colour) + " ";
}
void TellPolygon(const double* xy, int count, bool fill) {
  Told += fill ? "F" : "O";
  for (int i = 0; i < count; i++) {
    char t[48];
    std::snprintf(t, sizeof t, "%s%g,%g", i ? "-" : "", xy[2 * i], xy[2 * i + 1]);
    Told += t;
  }
  Told += " ";
}
void TellBar(GraphicsRect r) {
  Told += "B" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
          std::to_string(r.right) + "," + std::to_string(r.bottom) + " ";
}
void TellText(int x, int y, std::string_view text) {
  Told += "T" + std::to_string(x) + "," + std::to_string(y) + ":" + std::string(text) + " ";
}
void TellFlood(const uint8_t*) { Told += "Flood "; }
constexpr DrawingTap TellingTap = {TellLine, TellPixel, TellPolygon, TellBar, TellText, TellFlood};

TEST_F(GraphicsTest, ATapIsToldEveryFigureAtItsPrecision) {
  Told.clear();
  SetDrawingTap(&TellingTap);
  const double exact[4] = {10.25, 20.375, 30.5, 40.125};  // 30.5 rounds to 31
  NoteExactPoints(exact, 2);
  MoveTo(10, 20);
  LineTo(31, 40);
  LineTo(50, 40);  // (50, 40) was not noted
  SetViewport({100, 100, 200, 200}, true);
  PutPixel(1, 2, Red);
  GraphicsPoint triangle[3] = {{0, 0}, {4, 0}, {0, 4}};
  FillPolygon(triangle, 3);
  DrawBar({5, 5, 7, 8});
  SetTextJustify(TextHorizontal::Right, TextVertical::Top);
  OutTextXY(50, 10, "ab");
  SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
  ClearDevice();  // the points noted before are forgotten
  MoveTo(10, 20);
  LineTo(31, 40);
  SetDrawingTap(nullptr);
  PutPixel(3, 3, Red);  // no tap: nothing told
  EXPECT_EQ(Told, "L10.25,20.375-30.5,40.125 L30.5,40.125-50,40 P101,102=4 "
                  "F100,100-104,100-100,104 O100,100-104,100-100,104 B105,105-107,108 "
                  "T135,110:ab L10,20-31,40 ");
}

}  // namespace
