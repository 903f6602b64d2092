#include "platform/PngBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 5 x 3 picture of palette indices, one a byte, with a private chunk: it
// reads back index for index with its chunk; read with fewer colours kept
// than it has, it comes back as the palette's RGB; another size is refused.
TEST(PngBytes, WritesAndReadsBack) {
  const int width = 5, height = 3;
  std::vector<uint8_t> indices(width * height);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<uint8_t>((i * 7) % 16);
  PaletteColour palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 7};
  PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitDepth = 4;
  picture.onePerByte = true;
  picture.samples = indices.data();
  picture.stride = width;
  picture.palette = palette;
  picture.paletteSize = 16;
  picture.chunkName = "teSt";
  const std::string chunk("a\0b", 3);
  picture.chunkData = chunk;
  std::string bytes;
  ASSERT_TRUE(WritePngBytes(picture, bytes));

  PngRead read;
  ASSERT_TRUE(ReadPngBytes(bytes, width, height, 16, "teSt", read));
  EXPECT_TRUE(read.indexed);
  EXPECT_EQ(read.samples, indices);
  ASSERT_EQ(read.palette.size(), 16u);
  EXPECT_EQ(read.palette[3].r, 48);
  EXPECT_TRUE(read.hasChunk);
  EXPECT_EQ(read.chunkData, chunk);

  ASSERT_TRUE(ReadPngBytes(bytes, width, height, 8, "", read));
  EXPECT_FALSE(read.indexed);
  EXPECT_FALSE(read.hasChunk);
  ASSERT_EQ(read.samples.size(), indices.size() * 3);
  const PaletteColour& last = palette[indices.back()];
  EXPECT_EQ(read.samples[read.samples.size() - 3], last.r);
  EXPECT_EQ(read.samples[read.samples.size() - 2], last.g);
  EXPECT_EQ(read.samples[read.samples.size() - 1], last.b);

  EXPECT_FALSE(ReadPngBytes(bytes, width + 1, height, 16, "", read));
  EXPECT_TRUE(read.samples.empty());
  EXPECT_FALSE(ReadPngBytes(bytes.substr(0, bytes.size() - 20), width, height, 16, "", read));
}

}  // namespace
