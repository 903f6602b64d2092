#include "modules/GraphFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/BatchSession.h"
#include "app/MainLoop.h"
#include "modules/ConfigFile.h"
#include "modules/PrintEcho.h"
#include "modules/PrinterRaster.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "platform/Printer.h"
#include "screen/StatusLine.h"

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

// Shift-F9's two halves on a picture: the file appears with the same
// pixels, the status row follows, and the way back deletes the file.
class LastGraphMoves : public ::testing::Test {
protected:
  std::string kept = LastGraphFile;
  // Of this process alone: other builds run the same tests at the same time.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("qk-test-LASTGRAF-" + std::to_string(getpid()) + ".___");
  void SetUp() override {
    InitConsole();
    ClearKeys();
    SaveStartupScreen();
    InCalculatorScreen = true;
    LastGraphFile = file.string();
    std::filesystem::remove(file);
  }
  void TearDown() override {
    EXPECT_EQ(LastError, -1);
    StopBackend();
    QuitRequested = true;
    RestoreStartupScreen();
    QuitRequested = false;
    InCalculatorScreen = false;
    GraphState = 6;
    LastGraphFile = kept;
    std::filesystem::remove(file);
  }
  static std::string PlaceLabel() {
    std::string s;
    for (int c = 60; c < 80; ++c)
      s += static_cast<char>(TextScreen[24][c].ch);
    return s;
  }
};

GraphPicture HeldPicture;
bool HoldPicture(const GraphPicture& picture) {
  HeldPicture = picture;
  return true;
}

TEST_F(LastGraphMoves, ToDiskAndBack) {
  GraphPicture picture;
  picture.pixels = TestPixels();
  picture.state = "2d";
  GraphState = 0;
  ASSERT_TRUE(MoveGraphToDisk(picture));
  EXPECT_EQ(GraphState, 2);
  EXPECT_EQ(PlaceLabel(), "\xC1Last Graph on Disk\xD9");
  GraphPicture onDisk;
  ASSERT_TRUE(LoadGraphFile(file.string(), onDisk));
  EXPECT_EQ(onDisk.pixels, picture.pixels);
  ASSERT_TRUE(MoveGraphToMemory(HoldPicture));
  EXPECT_EQ(GraphState, 0);
  EXPECT_EQ(PlaceLabel(), "Last Graph in Memory");
  EXPECT_EQ(HeldPicture.pixels, picture.pixels);
  EXPECT_EQ(HeldPicture.state, "2d");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LastGraphMoves, UnwritableDiskAsksAgain) {
  LastGraphFile = "/no/such/dir/LASTGRAF.___";
  GraphPicture picture;
  picture.pixels = TestPixels();
  GraphState = 1;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("yn", false, message)) << message;  // retry once, then give up
  EXPECT_FALSE(MoveGraphToDisk(picture));
  EXPECT_EQ(GraphState, 1);
  EXPECT_FALSE(KeyPressed());  // both answers were asked for
}

TEST_F(LastGraphMoves, MissingFileStaysOnDisk) {
  GraphState = 3;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("<Enter>", false, message)) << message;
  EXPECT_FALSE(MoveGraphToMemory(HoldPicture));
  EXPECT_EQ(GraphState, 3);
}

// PRINTGRAPH's questions: N is told that only three kinds print and asked
// again; H then sends the HP raster of the picture to the printer sink.
TEST_F(LastGraphMoves, PrintQuestions) {
  std::filesystem::path sink = std::filesystem::temp_directory_path() /
                               ("qk-test-printer-" + std::to_string(getpid()));
  std::filesystem::remove(sink);
  PrinterSink = PrinterSinkKind::Device;
  PrinterTarget = sink.string();
  PrinterKind = 0;
  GraphPicture picture;
  picture.pixels.assign(PictureWidth * PictureHeight, 0);
  picture.pixels[5] = 3;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("yPN<Enter>H", false, message)) << message;
  PrintPicture(picture, 0, true);
  EXPECT_EQ(PrinterKind, 'H');
  std::ifstream in(sink, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  InkBitmap ink = InkOfPicture(picture.pixels.data(), PictureWidth, PictureHeight, 0, 1);
  EXPECT_EQ(bytes, EncodeForPrinter(ink, PrinterLanguage::Hp));
  // Asked once: the next print goes straight on, and N at the first question prints nothing.
  ASSERT_TRUE(StartHeadlessBackend("n", false, message)) << message;
  PrintPicture(picture, 0, true);
  EXPECT_EQ(std::filesystem::file_size(sink), bytes.size());
  PrinterSink = PrinterSinkKind::File;
  PrinterTarget.clear();
  PrinterKind = 0;
  std::filesystem::remove(sink);
}

}  // namespace
