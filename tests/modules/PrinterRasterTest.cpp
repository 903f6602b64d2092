#include "modules/PrinterRaster.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 3 x 9 picture of palette indices with ink (anything but background 0)
// at (0,0), (1,1), (2,7) and (0,8): two bands of the dot-matrix printers.
const uint8_t Picture[9][3] = {{1, 0, 0}, {0, 7, 0}, {0, 0, 0},  {0, 0, 0}, {0, 0, 0},
                               {0, 0, 0}, {0, 0, 0}, {0, 0, 15}, {4, 0, 0}};

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes)
    s += static_cast<char>(c);
  return s;
}

InkBitmap TestInk() { return InkOfPicture(&Picture[0][0], 3, 9, 0, 1); }

TEST(PrinterRaster, EpsonGoldenBytes) {
  std::string expected = Bytes({0x1B, '@', 0x1B, 'A', 8,                                //
                                0x1B, '*', 1,    3,   0, 0x80, 0x40, 0x01, '\r', '\n',  //
                                0x1B, '*', 1,    3,   0, 0x80, 0x00, 0x00, '\r', '\n',  //
                                0x1B, '2', '\f'});
  EXPECT_EQ(EncodeForPrinter(TestInk(), PrinterLanguage::Epson), expected);
}

TEST(PrinterRaster, IbmGoldenBytes) {
  std::string expected = Bytes({0x1B, 'A', 8,  0x1B, '2',                           //
                                0x1B, 'L', 3,  0,    0x80, 0x40, 0x01, '\r', '\n',  //
                                0x1B, 'L', 3,  0,    0x80, 0x00, 0x00, '\r', '\n',  //
                                0x1B, 'A', 12, 0x1B, '2',  '\f'});
  EXPECT_EQ(EncodeForPrinter(TestInk(), PrinterLanguage::Ibm), expected);
}

TEST(PrinterRaster, HpGoldenBytes) {
  std::string expected = "\x1B"
                         "E"
                         "\x1B*t100R"
                         "\x1B*r0A";
  const int rows[9] = {0x80, 0x40, 0, 0, 0, 0, 0, 0x20, 0x80};
  for (int r : rows)
    expected += "\x1B*b1W" + Bytes({r});
  expected += "\x1B*rB\x1B"
              "E";
  EXPECT_EQ(EncodeForPrinter(TestInk(), PrinterLanguage::Hp), expected);
}

// The print form doubles every pixel each way; the background is paper.
TEST(PrinterRaster, PrintFormScales) {
  InkBitmap ink = InkOfPicture(&Picture[0][0], 3, 9, 0, PrintFormScale);
  ASSERT_EQ(ink.width, 6);
  ASSERT_EQ(ink.height, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(ink.At(x, y), Picture[y / 2][x / 2] != 0) << x << "," << y;
  // A wide row of the HP form takes as many bytes as it needs.
  InkBitmap wide = InkOfPicture(&Picture[0][0], 3, 9, 0, 4);
  EXPECT_NE(EncodeForPrinter(wide, PrinterLanguage::Hp).find("\x1B*b2W"), std::string::npos);
}

}  // namespace
