#include "modules/GraphFiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/BatchSession.h"
#include "app/MainLoop.h"
#include "modules/ConfigFile.h"
#include "modules/GraphDisplay.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Graphics3DMesh.h"
#include "modules/PrintEcho.h"
#include "modules/PrinterRaster.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

namespace {

std::vector<uint8_t> TestPixels() {
  std::vector<uint8_t> pixels(PictureWidth * PictureHeight);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x)
      pixels[y * PictureWidth + x] = static_cast<uint8_t>((x / 7 + y / 5) % 16);
  return pixels;
}

// A PNG of a whole picture in RGB, as another program writes one (no state
// chunk); empty when libpng cannot write it.
std::string ForeignPng(const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = PictureWidth;
  image.height = PictureHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
    return {};
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr))
    return {};
  bytes.resize(size);
  return bytes;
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
  std::string bytes = ForeignPng(rgb);
  ASSERT_FALSE(bytes.empty());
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

// Graph files through the commands, on real pictures, in a directory of their own.
class GraphFileSession : public BatchSession {
protected:
  // One a process: the tests may run side by side.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qk-test-graphfiles-" + std::to_string(getpid()));
  void SetUp() override {
    BatchSession::SetUp();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    for (const char* e : {"ERASE", "WINDOW(-10, 10, -10, 10)", "SETBKCOLOR(0)", "SETCOLOR(15)"})
      Run(e);
    ClearPicture();
    ForgetScenes3D();
    ResultNotice.clear();
    std::filesystem::remove_all(dir);
    BatchSession::TearDown();
  }
  std::string File(const char* name) const { return (dir / name).string(); }
  std::string Command(const char* op, const char* name) const {
    return std::string(op) + "('" + File(name) + "')";
  }
  static std::string WritePng(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
};

// SAVEGRAPH then LOADGRAPH: the same pixels, the window, the background and
// the cross-hair's coordinates come back, and LINE draws on the loaded picture.
TEST_F(GraphFileSession, SavedGraphLoadsWithItsCoordinates) {
  for (const char* e : {"WINDOW(-3, 5, -2, 4)", "SETBKCOLOR(1)", "GRAPH(SIN(x), x)"})
    Run(e);
  uint64_t drawn = FrameChecksum();
  int runs = TextRunCount;
  ASSERT_GT(runs, 0);
  std::string label(TextRuns[0].text, TextRuns[0].length);
  EXPECT_EQ(Run(Command("SAVEGRAPH", "g.qk").c_str()), "Graph saved in " + File("g.qk"));
  for (const char* e : {"ERASE", "WINDOW(-10, 10, -10, 10)", "SETBKCOLOR(0)"})
    Run(e);
  EXPECT_NE(FrameChecksum(), drawn);
  EXPECT_EQ(Run(Command("LOADGRAPH", "g.qk").c_str()), "");
  EXPECT_EQ(FrameChecksum(), drawn);
  ASSERT_EQ(TextRunCount, runs);  // the labels, as the cell displays print them
  EXPECT_EQ(std::string(TextRuns[0].text, TextRuns[0].length), label);
  EXPECT_EQ(Run("WINDOWLEFT"), "-3");
  EXPECT_EQ(Run("WINDOWTOP"), "4");
  EXPECT_EQ(Run("BKCOLOR"), "1");
  EXPECT_EQ(Run("CROSSX"), "1");
  EXPECT_EQ(Run("CROSSY"), "1");
  EXPECT_EQ(GraphState, GraphPlace::Memory2D);
  EXPECT_EQ(Run("LINE(0, 0, 1, 1)"), "");
  EXPECT_NE(FrameChecksum(), drawn);
  EXPECT_NE(FrameBuffer[static_cast<int>(PixelOfY(0.5))][static_cast<int>(PixelOfX(0.5))], 0);
  // Index 0 is saved in the background colour, so a viewer shows what the screen showed.
  GraphPicture picture;
  ASSERT_TRUE(LoadGraphFile(File("g.qk"), picture));
  EXPECT_EQ(picture.palette[0], StandardPalette[1]);
  // The print form of the same graph goes to PRINTGRF.QK's place when named.
  EXPECT_EQ(Run(Command("FSAVEGRAPH", "p.qk").c_str()), "Graph saved in " + File("p.qk"));
  EXPECT_GT(std::filesystem::file_size(File("p.qk")), 0u);
}

// A PNG made elsewhere, or one whose state says nothing usable, is a picture
// without coordinates: the colours mapped to the standard ones, CROSSX
// UNDEFINED, and the next drawing starts a picture of its own.
TEST_F(GraphFileSession, PictureWithoutCoordinates) {
  std::vector<uint8_t> rgb(PictureWidth * PictureHeight * 3, 0);
  for (int x = 0; x < PictureWidth; ++x)
    rgb[(10 * PictureWidth + x) * 3] = 255;
  std::string foreign = ForeignPng(rgb);
  ASSERT_FALSE(foreign.empty());
  std::vector<uint8_t> pixels(PictureWidth * PictureHeight, 0);
  pixels[10 * PictureWidth + 5] = 4;
  Palette grey = StandardPalette;
  grey[4] = {250, 250, 250};  // another palette: index 4 is near white here
  struct Case {
    const char* name;
    std::string bytes;
    int pixel;  // the index of (5, 10) on the framebuffer
  } cases[] = {
      {"foreign.png", foreign, Red},
      {"grey.png", GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, grey, ""), White},
      {"badwindow.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "qk graph state 1\npicture plane\nwindow 1 0 0 1\n"),
       Red},
      // Beyond the number range, as a typed WINDOW could never set it.
      {"infwindow.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "qk graph state 1\npicture plane\nwindow -inf inf -1 1\n"),
       Red},
      {"hugewindow.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "qk graph state 1\npicture plane\nwindow -1 1 -1e308 1e308\n"),
       Red},
      {"widewindow.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "qk graph state 1\npicture plane\nwindow -2e37 0 -1 1\n"),
       Red},
      {"nanwindow.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "qk graph state 1\npicture plane\nwindow nan 1 -1 1\n"),
       Red},
      {"noheader.qk",
       GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                     "picture plane\nwindow -1 1 -1 1\n"),
       Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("GRAPH(x, x)");
    WritePng(File(c.name), c.bytes);
    EXPECT_EQ(Run(Command("LOADGRAPH", c.name).c_str()), "");
    EXPECT_EQ(FrameBuffer[10][5], c.pixel);
    EXPECT_EQ(Run("CROSSX"), "UNDEFINED");
    EXPECT_EQ(Run("WINDOWLEFT"), "-10");  // the window is the user's still
    EXPECT_EQ(Run("LINE(0, 0, 1, 1)"), "");
    EXPECT_EQ(FrameBuffer[10][5], 0);  // a fresh 2-D picture
    EXPECT_EQ(Run("CROSSX"), "0");
  }
  // The widest window WINDOW takes loads as it was saved.
  WritePng(File("edge.qk"),
           GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette,
                         "qk graph state 1\npicture plane\nwindow -1e37 1e37 -1 1\n"));
  EXPECT_EQ(Run(Command("LOADGRAPH", "edge.qk").c_str()), "");
  EXPECT_EQ(Run("WINDOWLEFT"), "-1E+37");
  EXPECT_EQ(Run("CROSSX"), "0");
  WritePng(File("half.qk"), foreign.substr(0, foreign.size() / 2));
  EXPECT_EQ(Run(Command("LOADGRAPH", "half.qk").c_str()), "Error in reading file");
}

// A state with lines out of range keeps what is sound and drops the rest.
TEST_F(GraphFileSession, BadStateLinesAreLeftOut) {
  std::vector<uint8_t> pixels(PictureWidth * PictureHeight, 2);
  std::string state =
      "qk graph state 1\npicture space\nview 1e300 200\nbox 0 1 0 1 0 1\nmesh 2 2\n1 2 3\n"
      "mesh 1e9 nan\ntext 5 5 3 0 1 zz\ntext 700 5 3 0 1 41\ntext 5 5 3 0 1 41\n"
      "colours 99 1\nbackground -1\ncross 5 9999\nunknown key\n";
  WritePng(File("odd.qk"),
           GraphPngBytes(pixels.data(), PictureWidth, PictureHeight, StandardPalette, state));
  double azimuth = ViewAzimuth, elevation = ViewElevation;
  EXPECT_EQ(Run(Command("LOADGRAPH", "odd.qk").c_str()), "");
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
  EXPECT_EQ(Run("CROSSX"), "UNDEFINED");
  EXPECT_EQ(KeptScene.count, 0);
  EXPECT_EQ(ViewAzimuth, azimuth);
  EXPECT_EQ(ViewElevation, elevation);
  EXPECT_EQ(Run("COLOR"), "15");
  EXPECT_EQ(Run("BKCOLOR"), "0");
  ASSERT_EQ(TextRunCount, 1);
  EXPECT_EQ(std::string(TextRuns[0].text, TextRuns[0].length), "A");
  EXPECT_EQ(FrameBuffer[100][100], 2);
}

// A 3-D graph keeps its view and, when small, its mesh: the loaded picture
// turns without a new evaluation. A big mesh is left out of the file.
TEST_F(GraphFileSession, ThreeDimensionalGraphKeepsItsMesh) {
  Run("GRAPH3D(x*y, x = -1 TO 2, y = -1 TO 1)");
  uint64_t drawn = FrameChecksum();
  Run(Command("SAVEGRAPH", "small.qk").c_str());
  Run("GRAPH3D(x*y, x = -1 TO 1 STEP 100, y = -1 TO 1 STEP 100)");
  Run(Command("SAVEGRAPH", "big.qk").c_str());
  Run("ERASE");
  ForgetScenes3D();
  EXPECT_EQ(Run(Command("LOADGRAPH", "small.qk").c_str()), "");
  EXPECT_EQ(FrameChecksum(), drawn);
  EXPECT_EQ(Run("CROSSX"), "UNDEFINED");
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
  ASSERT_EQ(KeptScene.count, 1);
  EXPECT_EQ(KeptScene.mesh[0].columns, 25);
  EXPECT_EQ(KeptScene.box.hi[0], 2);
  DrawScene3D(KeptScene);  // drawn again from the loaded mesh: the same picture
  EXPECT_EQ(FrameChecksum(), drawn);
  EXPECT_EQ(Run(Command("LOADGRAPH", "big.qk").c_str()), "");
  EXPECT_EQ(KeptScene.count, 0);  // shown, but there is no mesh to turn
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
}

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
    EXPECT_EQ(Boxes.lastError, -1);
    StopBackend();
    RestoreStartupScreen();
    InCalculatorScreen = false;
    GraphState = GraphPlace::None;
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
  GraphState = GraphPlace::Memory2D;
  ASSERT_TRUE(MoveGraphToDisk(picture));
  EXPECT_EQ(GraphState, GraphPlace::Disk2D);
  EXPECT_EQ(PlaceLabel(), "\xC1Last Graph on Disk\xD9");
  GraphPicture onDisk;
  ASSERT_TRUE(LoadGraphFile(file.string(), onDisk));
  EXPECT_EQ(onDisk.pixels, picture.pixels);
  ASSERT_TRUE(MoveGraphToMemory(HoldPicture));
  EXPECT_EQ(GraphState, GraphPlace::Memory2D);
  EXPECT_EQ(PlaceLabel(), "Last Graph in Memory");
  EXPECT_EQ(HeldPicture.pixels, picture.pixels);
  EXPECT_EQ(HeldPicture.state, "2d");
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Shift-F9 on a graph the 2-D module drew: the free figure grows by the
// picture, F9 shows it from the file, Shift-F9 brings it back, and a new
// graph (or ERASE) deletes a file that no longer holds the last graph.
TEST_F(LastGraphMoves, KeyMovesARealGraph) {
  BatchMode = true;
  RunBatchEntry("GRAPH(x, x)");
  BatchMode = false;
  uint64_t drawn = FrameChecksum();
  ShowFreeMemory(FreeMemoryFigure);
  long before = FreeMemoryFigure;
  MoveLastGraphKey();
  EXPECT_EQ(GraphState, GraphPlace::Disk2D);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(FreeMemoryFigure - before, static_cast<long>(PictureWidth) * PictureHeight);
  ClearPicture();
  ASSERT_TRUE(RestoreLastGraph());
  EXPECT_EQ(FrameChecksum(), drawn);
  MoveLastGraphKey();
  EXPECT_EQ(GraphState, GraphPlace::Memory2D);
  EXPECT_EQ(FreeMemoryFigure, before);
  EXPECT_FALSE(std::filesystem::exists(file));
  MoveLastGraphKey();
  ASSERT_TRUE(std::filesystem::exists(file));
  BatchMode = true;
  RunBatchEntry("GRAPH(2*x, x)");
  EXPECT_EQ(GraphState, GraphPlace::Memory2D);
  EXPECT_FALSE(std::filesystem::exists(file));
  BatchMode = false;
  MoveLastGraphKey();
  ASSERT_TRUE(std::filesystem::exists(file));
  BatchMode = true;
  RunBatchEntry("ERASE");
  BatchMode = false;
  EXPECT_EQ(GraphState, GraphPlace::Erased);
  EXPECT_FALSE(std::filesystem::exists(file));
  MoveLastGraphKey();  // nothing to move: a beep
  EXPECT_EQ(GraphState, GraphPlace::Erased);
  ClearPicture();
  ResultNotice.clear();
}

TEST_F(LastGraphMoves, UnwritableDiskAsksAgain) {
  LastGraphFile = "/no/such/dir/LASTGRAF.___";
  GraphPicture picture;
  picture.pixels = TestPixels();
  GraphState = GraphPlace::Memory3D;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("yn", false, message)) << message;  // retry once, then give up
  EXPECT_FALSE(MoveGraphToDisk(picture));
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
  EXPECT_FALSE(KeyPressed());  // both answers were asked for
}

TEST_F(LastGraphMoves, MissingFileStaysOnDisk) {
  GraphState = GraphPlace::Disk3D;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("<Enter>", false, message)) << message;
  EXPECT_FALSE(MoveGraphToMemory(HoldPicture));
  EXPECT_EQ(GraphState, GraphPlace::Disk3D);
}

// PRINTGRAPH's questions: N is told that only three kinds print and asked
// again; H then sends the HP raster of the picture to the printer sink.
TEST_F(LastGraphMoves, PrintQuestions) {
  std::filesystem::path sink =
      std::filesystem::temp_directory_path() / ("qk-test-printer-" + std::to_string(getpid()));
  std::filesystem::remove(sink);
  PrinterSink.kind = PrinterSinkKind::Device;
  PrinterSink.target = sink.string();
  SetGraphPrinterKind(0);
  GraphPicture picture;
  picture.pixels.assign(PictureWidth * PictureHeight, 0);
  picture.pixels[5] = 3;
  std::string message;
  ASSERT_TRUE(StartHeadlessBackend("yPN<Enter>H", false, message)) << message;
  PrintPicture(picture, 0, true);
  EXPECT_EQ(GraphPrinterKind(), 'H');
  std::ifstream in(sink, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  InkBitmap ink = InkOfPicture(picture.pixels.data(), PictureWidth, PictureHeight, 0, 1);
  EXPECT_EQ(bytes, EncodeForPrinter(ink, PrinterLanguage::Hp));
  // Asked once: the next print goes straight on, and N at the first question prints nothing.
  ASSERT_TRUE(StartHeadlessBackend("n", false, message)) << message;
  PrintPicture(picture, 0, true);
  EXPECT_EQ(std::filesystem::file_size(sink), bytes.size());
  PrinterSink.kind = PrinterSinkKind::File;
  PrinterSink.target.clear();
  SetGraphPrinterKind(0);
  std::filesystem::remove(sink);
}

}  // namespace
