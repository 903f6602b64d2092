/*
 * Checks the picture encoders mostly by turning their output back into pixels and comparing. Sixel
 * and Base64 have small decoders here, while PNG files are read back through libpng. The scaling
 * and character cell tests draw known shapes into the shared frame buffer and look at the result.
 * Because that buffer, the drawing state and the monochrome switch are global, the fixture resets
 * them before each test; the kitty test handles only strings and does without it.
 */
#include "platform/GraphicsEncode.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"

namespace {

// Monochrome is switched off here as well, so a test that stopped halfway cannot pass it on to the
// next one.
class GraphicsEncodeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGraphicsState();
    ClearDevice();
    SetMonochromeDisplay(false);
  }
  void TearDown() override { ClearDevice(); }
};

// Pixels with runs, single pixels and every colour, reproducible anywhere.
std::vector<uint8_t> TestPixels(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  uint32_t seed = 12345;
  for (size_t i = 0; i < p.size(); i++) {
    // Unsigned arithmetic wraps the same way on every platform, which makes the sequence
    // repeatable.
    seed = seed * 1103515245 + 12345;
    // About one pixel in five draws a new colour from 0 to 15 and the rest copy the one before, so
    // runs also cross row ends. The first seed gives 54236 here, which leaves 1 modulo 5, so a 1 x
    // 1 picture is a single pixel of index 0.
    p[i] = (seed >> 16) % 5 == 0 ? static_cast<uint8_t>((seed >> 20) & 15) : (i > 0 ? p[i - 1] : 0);
  }
  return p;
}

// Decodes a sixel image as our encoder writes it back to palette indices
// (registers matched by number), so a slip in bands, bit order, runs or "$"
// shows as a wrong pixel.
bool DecodeSixel(const std::string& s, int& w, int& h, std::vector<uint8_t>& out) {
  // The prefix is tested first: once it matches, the string is long enough for substr(size - 2).
  if (s.rfind("\x1bP0;1;0q\"1;1;", 0) != 0 || s.substr(s.size() - 2) != "\x1b\\")
    return false;
  // The prefix is 13 characters long, so this is the first digit of the width.
  size_t i = 13;
  auto number = [&]() {
    int v = 0;
    while (i < s.size() && isdigit(static_cast<unsigned char>(s[i])))
      v = v * 10 + (s[i++] - '0');
    return v;
  };
  w = number();
  if (s[i++] != ';')
    return false;
  h = number();
  // 255 is no palette index, so a pixel the encoder never paints differs from the original, even
  // where that is 0.
  out.assign(static_cast<size_t>(w) * h, 255);
  int colour = 0, x = 0, band = 0;
  while (i < s.size() - 2) {
    char c = s[i];
    if (c == '#') {
      i++;
      colour = number();
      if (s[i] == ';') {  // a register definition: #n;2;r;g;b
        // Each round steps over one ";" and one number, so "#15;2;100;100;100" is used up in four.
        for (int k = 0; k < 4; k++) {
          i++;
          number();
        }
      }
    } else if (c == '$') {
      // Back to the left edge of the same six rows, so another colour can be laid over them; "-"
      // moves on to the next six.
      x = 0;
      i++;
    } else if (c == '-') {
      x = 0;
      band += 6;
      i++;
    } else {
      int run = 1;
      if (c == '!') {
        i++;
        run = number();
        // number() stopped on the character to repeat; the i++ at the end of the branch steps past
        // it.
        c = s[i];
      }
      if (c < '?' || c > '~')
        return false;
      // The character less "?" holds six bits, the lowest for the top row: "A" gives 2, which
      // paints only the second row of the band.
      for (int k = 0; k < run; k++, x++)
        for (int r = 0; r < 6; r++)
          if (((c - '?') >> r) & 1) {
            // Only set bits are checked, so the last band may reach below the picture as long as
            // it paints nothing there.
            if (x >= w || band + r >= h)
              return false;
            out[(band + r) * w + x] = static_cast<uint8_t>(colour);
          }
      i++;
    }
  }
  return true;
}

TEST_F(GraphicsEncodeTest, SixelDecodesBackToThePixels) {
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  // The heights fall on both sides of the six-row band: 5 is less than one, 6 exactly one, 7 and
  // 121 leave a single row over, and 400 leaves four.
  const int sizes[][2] = {{1, 1}, {7, 5}, {13, 6}, {64, 7}, {200, 121}, {640, 400}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<uint8_t> pixels = TestPixels(w, h);
    std::string sixel = EncodeSixel(pixels.data(), w, h, palette);
    int dw = 0, dh = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeSixel(sixel, dw, dh, back));
    EXPECT_EQ(dw, w);
    EXPECT_EQ(dh, h);
    EXPECT_TRUE(back == pixels);
  }
  // The colour registers are in percent: white is 100, grey AA is 67.
  std::string one = EncodeSixel(TestPixels(1, 1).data(), 1, 1, palette);
  // Both registers are defined although the only pixel has index 0. AA is 170, and 170 * 100 / 255
  // = 66.7, so the percentage is rounded, not cut off.
  EXPECT_NE(one.find("#15;2;100;100;100"), std::string::npos);
  EXPECT_NE(one.find("#7;2;67;67;67"), std::string::npos);
}

std::string Unbase64(const std::string& s) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : s) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || !at)
      continue;
    value = value << 6 | static_cast<int>(at - digits);
    bits += 6;
    // Bits left at the end are padding and are dropped: "TWE=" carries 18 bits, which give two
    // bytes and 2 bits over.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(GraphicsKitty, ChunksOfAtMost4096WithMoreFlags) {
  // 3072 bytes make exactly 4096 Base64 characters, one full chunk; 3073 make 4100 and need a
  // second chunk of 4.
  for (size_t size : {size_t{1}, size_t{3072}, size_t{3073}, size_t{10000}}) {
    SCOPED_TRACE(size);
    std::string png;
    for (size_t i = 0; i < size; i++)
      png += static_cast<char>(i * 7 + 3);
    std::string all = EncodeKitty(png, 7, 80, 24), payload;
    size_t at = 0;
    int chunks = 0;
    while (at < all.size()) {
      ASSERT_EQ(all.compare(at, 3, "\x1b_G"), 0);
      // Base64 has neither ";" nor ESC, so both searches stop at the chunk's own delimiters.
      size_t semi = all.find(';', at), end = all.find("\x1b\\", at);
      ASSERT_NE(end, std::string::npos);
      std::string keys = all.substr(at + 3, semi - at - 3),
                  data = all.substr(semi + 1, end - semi - 1);
      bool last = end + 2 == all.size();
      EXPECT_LE(data.size(), KittyChunk);
      if (chunks == 0) {
        EXPECT_EQ(keys.rfind("a=T,f=100,i=7,q=2,C=1,c=80,r=24,", 0), 0u) << keys;
      } else {
        EXPECT_EQ(keys, last ? "m=0" : "m=1");  // later chunks carry nothing else
      }
      EXPECT_EQ(keys.substr(keys.size() - 3), last ? "m=0" : "m=1");
      if (!last) {
        // Whole groups of four let each chunk be decoded on its own.
        EXPECT_EQ(data.size() % 4, 0u);
      }
      payload += data;
      at = end + 2;
      chunks++;
    }
    // Division rounded up: for 4100 characters, (4100 + 4095) / 4096 = 2.
    EXPECT_EQ(chunks, static_cast<int>((Base64(png).size() + KittyChunk - 1) / KittyChunk));
    EXPECT_EQ(Unbase64(payload), png);
  }
  EXPECT_EQ(Base64("Man"), "TWFu");
  EXPECT_EQ(Base64("Ma"), "TWE=");
  EXPECT_EQ(DeleteKittyImage(7), "\x1b_Ga=d,d=i,i=7,q=2\x1b\\");
}

// Reads a PNG back into palette indices through its colour map.
bool ReadPng(png_image& image, std::vector<uint8_t>& indices, png_color (&map)[256]) {
  // The format must be set before PNG_IMAGE_SIZE, which depends on it and on the size found by the
  // begin call. With a colour map each pixel is one byte.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  indices.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, indices.data(), 0, map) != 0;
}

void DrawScene() {
  SetDrawColour(LightRed);
  DrawLine(0, 0, 639, 479);
  SetFillStyle(FillPattern::Hatch, Cyan);
  DrawBar({100, 100, 300, 200});
  SetDrawColour(Yellow);
  OutTextXY(320, 240, "PNG");
}

// Every pixel comes back with its colour, index 0 in the background colour,
// from a 4-bit palette file.
TEST_F(GraphicsEncodeTest, PngDecodesToTheSameColours) {
  DrawScene();
  SetBackColour(Blue);
  PaletteColour palette[FrameColours];
  // Fetched after SetBackColour, because the background changes what index 0 looks like, not the
  // pixels.
  DisplayPalette(palette);
  std::string png;
  ASSERT_TRUE(EncodePng(&FrameBuffer[0][0], FrameWidth, FrameHeight, palette, png));
  // The bit depth follows 8 signature bytes, 8 of chunk length and type, and 8 of width and
  // height.
  EXPECT_EQ(static_cast<int>(png[24]), 4);  // IHDR bit depth
  EXPECT_EQ(static_cast<int>(png[25]), 3);  // colour type: palette
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  ASSERT_EQ(image.width, static_cast<unsigned>(FrameWidth));
  std::vector<uint8_t> back;
  png_color map[256];
  ASSERT_TRUE(ReadPng(image, back, map));
  int wrong = 0;
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++) {
      // Colours are compared, not indices, since libpng builds its own map. Mismatches are counted
      // so that a bad picture gives one failure instead of thousands.
      const png_color& got = map[back[y * FrameWidth + x]];
      const PaletteColour& want = palette[FrameBuffer[y][x]];
      wrong += got.red != want.r || got.green != want.g || got.blue != want.b;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(palette[0].b, 0xAA);  // index 0 shows as BLUE
}

TEST_F(GraphicsEncodeTest, PngFilesAreNumberedAndNeverLeftHalfWritten) {
  // The process id keeps test runs at the same time out of each other's directory.
  auto dir = std::filesystem::temp_directory_path() / ("qk-png-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  DrawScene();
  SetPngOutput((dir / "pic%d.png").string());
  NotePictureShown();
  NotePictureShown();
  EXPECT_TRUE(std::filesystem::exists(dir / "pic1.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "pic2.png"));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "pic2.png").c_str()));
  EXPECT_EQ(image.height, static_cast<unsigned>(FrameHeight));
  // Only the header was read; without a finishing read, libpng's state has to be released by hand.
  png_image_free(&image);

  std::string message;
  EXPECT_FALSE(WriteFramePng((dir / "missing" / "x.png").string(), message));
  EXPECT_EQ(message.rfind("Cannot write " + (dir / "missing" / "x.png").string() + ": ", 0), 0u)
      << message;
  SetPngOutput("");
  NotePictureShown();  // no file: nothing happens
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    files++;
  }
  EXPECT_EQ(files, 2u);  // no temporary left behind
  std::filesystem::remove_all(dir);
}

// Shrinking must not lose a line one pixel thin.
TEST_F(GraphicsEncodeTest, ScalingDownKeepsThinLines) {
  SetDrawColour(Green);
  DrawLine(0, 241, 639, 241);
  DrawLine(333, 0, 333, 479);
  ScaledPicture small;
  ScalePicture(160, 96, small);
  // Each small pixel stands for 4 x 5 original ones. Row 48 covers 240 to 244 and column 83 covers
  // 332 to 335, so both lines miss the corner pixel of their blocks and plain sampling would lose
  // them.
  int row = 241 * 96 / 480, col = 333 * 160 / 640;
  for (int x = 0; x < 160; x++)
    EXPECT_EQ(small.pixels[row * 160 + x], Green) << x;
  for (int y = 0; y < 96; y++)
    EXPECT_EQ(small.pixels[y * 160 + col], Green) << y;
  ScalePicture(1280, 960, small);  // growing repeats pixels
  // At twice the size, row 482 shows original row 241, the line, and row 480 shows row 240, which
  // is blank.
  EXPECT_EQ(small.pixels[482 * 1280 + 5], Green);
  EXPECT_EQ(small.pixels[480 * 1280 + 5], 0);
  FreeScaledPicture(small);
}

// Dot (column, row) of a cell and the bit it sets.
TEST_F(GraphicsEncodeTest, BrailleDotOrder) {
  // The upper three rows are numbered down the left column and then the right; the bottom row
  // takes the two highest bits, so the bit is not simply col * 4 + row.
  const struct {
    int col, row;
    char32_t ch;
  } dots[] = {{0, 0, 0x2801}, {0, 1, 0x2802}, {0, 2, 0x2804}, {1, 0, 0x2808},
              {1, 1, 0x2810}, {1, 2, 0x2820}, {0, 3, 0x2840}, {1, 3, 0x2880}};
  PictureCell cells[1];
  for (auto d : dots) {
    ClearDevice();
    SetFillStyle(FillPattern::Solid, LightCyan);
    // One cell over the whole picture: each dot is 320 x 120 pixels.
    DrawBar({d.col * 320, d.row * 120, d.col * 320 + 319, d.row * 120 + 119});
    PictureToCells(CellKind::Braille, 1, 1, cells);
    EXPECT_EQ(cells[0].ch, d.ch) << d.col << "," << d.row;
    // One dot in eight is the minority, so its colour is the foreground.
    EXPECT_EQ(cells[0].fg, LightCyan);
    EXPECT_EQ(cells[0].bg, 0);
  }
}

// A cell mostly covered takes that colour as its background; its dots are the rest.
TEST_F(GraphicsEncodeTest, BrailleCellTakesTheMajorityAsBackground) {
  SetFillStyle(FillPattern::Solid, Red);
  DrawBar({0, 0, 639, 479});
  SetFillStyle(FillPattern::Solid, Yellow);
  DrawBar({0, 0, 319, 119});
  PictureCell cells[1];
  PictureToCells(CellKind::Braille, 1, 1, cells);
  EXPECT_EQ(cells[0].ch, 0x2801u);
  EXPECT_EQ(cells[0].fg, Yellow);
  EXPECT_EQ(cells[0].bg, Red);
}

// A small scene at 12 x 4 cells: a frame, a diagonal, and a text printed as
// characters over the dots.
TEST_F(GraphicsEncodeTest, BrailleGoldenText) {
  // Cells are about 53 x 120 pixels, so the text at (60, 130) starts in column 1, row 1. Its
  // letters take one cell each, though at 8 pixels wide both would fit in the first.
  DrawRectangle({0, 0, 639, 479});
  DrawLine(0, 479, 639, 0);
  OutTextXY(60, 130, "Hi");
  PictureCell cells[12 * 4];
  PictureToCells(CellKind::Braille, 12, 4, cells);
  EXPECT_EQ(CellsToText(cells, 12, 4), "⡏⠉⠉⠉⠉⠉⠉⠉⠉⣩⠝⢻\n"
                                       "⡇Hi⠀⠀⠀⣠⠔⠋⠀⠀⢸\n"
                                       "⡇⠀⠀⣠⠔⠋⠀⠀⠀⠀⠀⢸\n"
                                       "⣧⣔⣋⣀⣀⣀⣀⣀⣀⣀⣀⣸\n");
  PictureToCells(CellKind::Ascii, 12, 4, cells);
  EXPECT_EQ(CellsToText(cells, 12, 4), "************\n*Hi   ***  *\n*  ***     *\n************\n");
  long blocks = HeapBlocks();
  PictureToCells(CellKind::Colour, 12, 4, cells);
  EXPECT_EQ(HeapBlocks(), blocks);
  // The corner cell holds only the thin frame, yet takes its colour rather than that of the blank
  // majority.
  EXPECT_EQ(cells[0].bg, White);
  EXPECT_EQ(cells[13].ch, U'H');
  EXPECT_EQ(cells[13].bg, 0);  // text on the background, readable whatever the cell's ink
}

TEST_F(GraphicsEncodeTest, MonochromeShowsEveryInkInWhite) {
  SetMonochromeDisplay(true);
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  EXPECT_EQ(DisplayMaxColour(), 1);
  // Blue is the telling case, as plain blue would have no red in it.
  EXPECT_EQ(palette[Blue].r, 0xFF);
  EXPECT_EQ(palette[0].r, 0);
  SetMonochromeDisplay(false);
  EXPECT_EQ(DisplayMaxColour(), 15);
}

}  // namespace
