#include "modules/GraphFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "app/BatchSession.h"
#include "modules/PrinterRaster.h"

namespace {

std::vector<uint8_t> TestPixels() {
  std::vector<uint8_t> pixels(PictureWidth * PictureHeight);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      pixels[y * PictureWidth + x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
  return pixels;
}

// Pixels, palette and the state blob (binary, NULs included) come back.
TEST(GraphFiles, PngRoundTrip) {
  std::vector<uint8_t> pixels = TestPixels();
  Palette palette = StandardPalette;
  palette[3] = {1, 2, 3};
  std::string state("2d\0window -10 10 -10 10\xff", 25);
  std::string bytes = GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, palette, state);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_NE(bytes.find(GraphStateChunk), std::string::npos);
  GraphPicture picture;
  ASSERT_TRUE(ReadGraphPng(bytes, picture));
  EXPECT_EQ(picture.pixels, pixels);
  EXPECT_EQ(picture.palette, palette);
  EXPECT_TRUE(picture.hasState);
  EXPECT_EQ(picture.state, state);
}

// A PNG made elsewhere (RGB, no state chunk) is a picture without coordinates.
TEST(GraphFiles, ForeignPngHasNoState) {
  std::vector<uint8_t> rgb(PictureWidth * PictureHeight * 3, 0);
  for (int x = 0; x < PictureWidth; ++x) {
    rgb[(10 * PictureWidth + x) * 3] = 255;  // row 10 pure red
    for (int c = 0; c < 3; ++c)
      rgb[(20 * PictureWidth + x) * 3 + c] = 250;  // row 20 near white
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = PictureWidth;
  image.height = PictureHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr));
  bytes.resize(size);
  GraphPicture picture;
  ASSERT_TRUE(ReadGraphPng(bytes, picture));
  EXPECT_FALSE(picture.hasState);
  EXPECT_EQ(picture.pixels[10 * PictureWidth + 5], 4);   // RED
  EXPECT_EQ(picture.pixels[20 * PictureWidth + 5], 15);  // WHITE
  EXPECT_EQ(picture.pixels[0], 0);
}

TEST(GraphFiles, WrongSizeOrBrokenFileIsRefused) {
  std::vector<uint8_t> small(10 * 10, 1);
  std::string bytes = GraphPngBytes(small.data(), 10, 10, StandardPalette, "");
  GraphPicture picture;
  EXPECT_FALSE(ReadGraphPng(bytes, picture));
  std::vector<uint8_t> pixels = TestPixels();
  std::string good = GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette, "");
  EXPECT_FALSE(ReadGraphPng(good.substr(0, good.size() / 2), picture));
  std::string damaged = good;
  damaged[good.size() / 2] ^= 0x55;  // the image data's checksum no longer holds
  EXPECT_FALSE(ReadGraphPng(damaged, picture));
  EXPECT_FALSE(ReadGraphPng("not a picture at all", picture));
  EXPECT_FALSE(ReadGraphPng("", picture));
}

// The print form file decodes to 1280 x 960 white paper with black ink
// where the picture is not background.
TEST(GraphFiles, PrintFormDecodes) {
  std::vector<uint8_t> pixels(PictureWidth * PictureHeight, 1);  // background 1
  pixels[2 * PictureWidth + 3] = 14;
  pixels[479 * PictureWidth + 639] = 0;
  InkBitmap ink = InkOfPicture(pixels.data(), PictureWidth, PictureHeight, 1, PrintFormScale);
  std::string bytes = PrintFormPngBytes(ink.ink.data(), ink.width, ink.height);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  ASSERT_EQ(image.width, 1280u);
  ASSERT_EQ(image.height, 960u);
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(1280 * 960);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
  int black = 0;
  for (uint8_t g : grey)
    black += g == 0;
  EXPECT_EQ(black, 8);
  for (int y = 4; y < 6; ++y)
    for (int x = 6; x < 8; ++x)
      EXPECT_EQ(grey[y * 1280 + x], 0);
  EXPECT_EQ(grey[959 * 1280 + 1279], 0);
  EXPECT_EQ(grey[0], 255);
}

using GraphCommands = BatchSession;

const BatchCase GraphCommandCases[] = {
    {"LOADGRAPH('no such file')", "", "Error in reading file\n"},
    {"LOADGRAPH(1)", "", "The file name must be a string in apostrophes: LOADGRAPH('file')\n"},
    {"SAVEGRAPH('g.qk')", "", "There is no graph to save: draw one first\n"},
    {"FSAVEGRAPH('')", "", "There is no graph to save: draw one first\n"},
    {"PRINTGRAPH", "", "There is no graph to print: draw one first\n"},
};

TEST_F(GraphCommands, Messages) { RunSession(GraphCommandCases); }

}  // namespace
