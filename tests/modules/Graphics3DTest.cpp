// 3-D graphs drawn: picture checksums, probes that show hidden lines really
// hidden, turning the view with the keys of the finished picture, CROSSX
// after a 3-D graph, the errors of the operands, MATRIXG of a matrix built
// here, and the --png file of a surface read back.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "interp/EntryRunner.h"
#include "modules/GraphDisplay.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Graphics3DMesh.h"
#include "modules/Matrix.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

namespace {

constexpr int LeftKey = TwoCodeKey + 75, RightKey = TwoCodeKey + 77, UpKey = TwoCodeKey + 72;

const char* const Peak = "GRAPH3D(EXP(-10*(x^2+y^2)), x = -1 TO 1, y = -1 TO 1)";

class Graphics3DTest : public ::testing::Test {
protected:
  long blocks = 0;
  void SetUp() override {
    ClearVariables();
    ResetSettings();
    ResetView();
    PictureSettings.drawingColour = White;
    PictureSettings.axisColour = LightGray;
    blocks = HeapBlocks();
  }
  void TearDown() override {
    ClearVariables();
    ForgetLastGraph(GraphPlace::None);
    ForgetScenes3D();
    ClearPicture();
    GraphShowing = false;
    BatchMode = false;
    ResetView();
    ErrorText.clear();
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
  }
  // Runs a graph entry; "" when it drew.
  static std::string Draw(const char* entry) { return RunText(entry); }
};

// The pixel of a normalised point in the present view.
GraphicsPoint PixelOf(double x, double y, double z) {
  double n[3] = {x, y, z}, px, py, depth;
  ProjectPoint(Graph3DProjection(), n, px, py, depth);
  return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
}

struct PictureCase {
  const char* entry;
  uint64_t checksum;
};

// Golden figures of whole pictures in the start-up view.
const PictureCase Pictures[] = {
    {Peak, 0x1066491b68a0522au},
    {"CURVE3D(COS(t), SIN(t), t/(2*PI), t = 0 TO 6*PI)", 0x24695dac3ba69e58u},
    {"PARAMG3D(COS(u)*COS(v), SIN(u)*COS(v), SIN(v), u = 0 TO 2*PI; v = -PI/2 TO PI/2, "
     "-1 TO 1, -1 TO 1, -1 TO 1)",
     0x904204d70810f3fbu},
    {"GRAPH3D(x^2-y^2, x = -1 TO 1 STEP 30, y = -1 TO 1 STEP 30)", 0xd6c9d2dacf6bec42u},
};

TEST_F(Graphics3DTest, PictureChecksums) {
  for (const PictureCase& c : Pictures) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(Draw(c.entry), "");
    EXPECT_TRUE(GraphShowing);
    EXPECT_EQ(FrameChecksum(), c.checksum) << std::hex << FrameChecksum();
  }
}

// Seen from azimuth 45 the back vertical edge of the box (x and y high)
// stands straight behind the peak: where the peak is in front of it, none of
// its pixels shows; above the peak the edge is whole.
TEST_F(Graphics3DTest, ThePeakHidesTheEdgeBehindIt) {
  TurnView(15, 0);
  PictureSettings.axisColour = LightRed;  // only the box: the surface stays white
  ASSERT_EQ(Draw(Peak), "");
  int hiddenShown = 0, visibleShown = 0, hidden = 0, visible = 0;
  GraphicsPoint top = PixelOf(0, 0, HalfHeight);  // the peak's summit
  for (double z = -0.6; z <= 0.69; z += 0.01) {
    GraphicsPoint p = PixelOf(1, 1, z);
    bool behind = p.y > top.y + 2;
    if (!behind && p.y > top.y - 3)
      continue;  // the summit's own lines meet here
    bool shows = GetPixel(p.x, p.y) == LightRed;
    (behind ? hidden : visible)++;
    (behind ? hiddenShown : visibleShown) += shows;
  }
  EXPECT_GT(hidden, 20);
  EXPECT_GT(visible, 20);
  EXPECT_EQ(hiddenShown, 0);
  EXPECT_EQ(visibleShown, visible);
}

// A sample that is not a number drops its quadrilaterals: through the hole
// that 0/x makes along x = 0 the back edge shows where the roof hides it.
TEST_F(Graphics3DTest, UndefinedSamplesLeaveHoles) {
  TurnView(15, 0);
  PictureSettings.axisColour = LightRed;
  // From azimuth 45 the roof's centre lies on the picture straight in front
  // of the back vertical edge.
  GraphicsPoint behindCentre = PixelOf(0, 0, HalfHeight);
  ASSERT_EQ(Draw("GRAPH3D(1, x = -1 TO 1; y = -1 TO 1, 0 TO 1)"), "");
  EXPECT_NE(GetPixel(behindCentre.x, behindCentre.y), LightRed);
  ASSERT_EQ(Draw("GRAPH3D(1+0/x, x = -1 TO 1; y = -1 TO 1, 0 TO 1)"), "");
  EXPECT_EQ(GetPixel(behindCentre.x, behindCentre.y), LightRed);
}

TEST_F(Graphics3DTest, LeftThenRightGivesThePictureBack) {
  ASSERT_EQ(Draw(Peak), "");
  uint64_t start = FrameChecksum();
  ASSERT_NE(SpacePictures.takeKey, nullptr);
  EXPECT_TRUE(SpacePictures.takeKey(LeftKey));
  EXPECT_EQ(ViewAzimuth, 15);
  uint64_t turned = FrameChecksum();
  EXPECT_NE(turned, start);
  EXPECT_TRUE(SpacePictures.takeKey(RightKey));
  EXPECT_EQ(FrameChecksum(), start);
  EXPECT_TRUE(SpacePictures.takeKey(UpKey));
  EXPECT_EQ(ViewElevation, 35);
  EXPECT_FALSE(SpacePictures.takeKey('a'));  // any other key is the display's
  // The view stays for the next graph.
  ASSERT_EQ(Draw(Peak), "");
  EXPECT_EQ(ViewElevation, 35);
}

// The mesh is kept with the last graph: F9 turns it without evaluating it.
TEST_F(Graphics3DTest, TheLastGraphTurnsWithoutANewEvaluation) {
  BatchMode = true;
  RunText("k = 0");
  ASSERT_EQ(Draw("GRAPH3D(x*y+k, x = -1 TO 1, y = -1 TO 1)"), "");
  uint64_t drawn = FrameChecksum();
  FinishGraphDisplay();
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
  RunText("k = 1");  // a new value of K would change the surface if it were sampled again
  ClearPicture();
  ASSERT_TRUE(RestoreLastGraph());
  EXPECT_EQ(FrameChecksum(), drawn);
  EXPECT_TRUE(SpacePictures.takeKey(LeftKey));
  EXPECT_TRUE(SpacePictures.takeKey(RightKey));
  EXPECT_EQ(FrameChecksum(), drawn);
}

TEST_F(Graphics3DTest, CrossHairIsUndefinedAfterA3DGraph) {
  BatchMode = true;
  ASSERT_EQ(Draw(Peak), "");
  FinishGraphDisplay();
  EXPECT_EQ(GraphState, GraphPlace::Memory3D);
  EXPECT_EQ(RunText("CROSSX"), "UNDEFINED");
  EXPECT_EQ(RunText("CROSSY"), "UNDEFINED");
}

// The identity's diagonal stands up from the floor: the heights M[i, j] over
// column j and row i.
TEST_F(Graphics3DTest, MatrixOfTheIdentity) {
  Cell* m = NewMatrixCell(3, 3);
  for (int i = 1; i <= 3; i++)
    for (int j = 1; j <= 3; j++)
      MatrixElement(m, i, j) = NewValueCell(i == j ? OneValue : ZeroValue);
  Cell* name = NewNameCell("M", nullptr);
  VariableRecord* record = DefineName(name, VariableRecordKind);
  ASSERT_NE(record, nullptr);
  AssignValue(record, m);
  FreeCells(name);
  ASSERT_EQ(Draw("MATRIXG(m)"), "");
  EXPECT_EQ(ShownScene.count, 1);
  EXPECT_EQ(ShownScene.mesh[0].columns, 3);
  EXPECT_EQ(ShownScene.mesh[0].rows, 3);
  EXPECT_EQ(ShownScene.box.lo[2], 0);
  EXPECT_EQ(ShownScene.box.hi[2], 1);
  EXPECT_EQ(FrameChecksum(), 0xaf7abcaa3bf44fbcu) << std::hex << FrameChecksum();
  // The summit of the middle element is on the picture, drawn in white.
  GraphicsPoint summit = PixelOf(0, 0, HalfHeight);
  EXPECT_EQ(GetPixel(summit.x, summit.y), White);
  EXPECT_EQ(Draw("MATRIXG(m, -1 TO 2)"), "");
  EXPECT_EQ(ShownScene.box.lo[2], -1);
  EXPECT_EQ(Draw("MATRIXG(2)"), "error: MATRIXG expects a matrix of numbers");
}

// A list-valued height draws one surface a element.
TEST_F(Graphics3DTest, ListsDrawSeveralSurfaces) {
  ASSERT_EQ(Draw("GRAPH3D((x*y, x*y+1), x = -1 TO 1, y = -1 TO 1)"), "");
  EXPECT_EQ(ShownScene.count, 2);
  EXPECT_EQ(ShownScene.box.lo[2], -1);
  EXPECT_EQ(ShownScene.box.hi[2], 2);
  ASSERT_EQ(Draw("CURVE3D(t, (t, -t), 0, t = 0 TO 1 STEP 10)"), "");
  EXPECT_EQ(ShownScene.count, 2);
  EXPECT_EQ(ShownScene.mesh[0].columns, 10);
}

struct ErrorCase {
  const char* entry;
  const char* message;
};

const ErrorCase Errors[] = {
    {"GRAPH3D(x, x = 0 TO 0, y = 0 TO 1)", "error: A range of a 3-D graph must not be empty"},
    {"GRAPH3D(x, x = 'a' TO 1, y = 0 TO 1)",
     "error: The ranges of a 3-D graph must be real numbers"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 0, y = 0 TO 1)",
     "error: Grid counts must be whole numbers from 1 to 200"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 2.5, y = 0 TO 1)",
     "error: Grid counts must be whole numbers from 1 to 200"},
    {"GRAPH3D(x, x = 0 TO 1; y = 0 TO 1, 1 TO 1)",
     "error: A range of a 3-D graph must not be empty"},
    {"GRAPH3D(UNDEFINED, x = 0 TO 1, y = 0 TO 1)", "error: No point of the graph is a real number"},
    {"CURVE3D(t, t, t, t = 0 TO 1 STEP 1)", "error: CURVE3D takes 2 to 10000 points"},
    {"GRAPH3D(x, x = 0 TO 1, y = 0 TO 1, 0 TO 1)",
     "error: Put \";\" before the second variable when a count or a z range follows: "
     "GRAPH3D(f, x = a TO b; y = c TO d, zlo TO zhi)"},
    {"GRAPH3D(x, x = 0 TO 1 STEP 201, y = 0 TO 1)",
     "error: Grid counts must be whole numbers from 1 to 200"},
};

// Nothing is drawn and no variable is left bound.
TEST_F(Graphics3DTest, OperandErrors) {
  for (const ErrorCase& c : Errors) {
    SCOPED_TRACE(c.entry);
    GraphShowing = false;
    EXPECT_EQ(Draw(c.entry), c.message);
    EXPECT_FALSE(GraphShowing);
    EXPECT_EQ(ShownScene.count, 0);
  }
  EXPECT_EQ(RunText("x"), "X");
}

// ESC typed while the mesh is sampled stops the graph.
TEST_F(Graphics3DTest, EscapeStopsTheSampling) {
  PushKey(27);
  EXPECT_EQ(Draw("GRAPH3D(x*y, x = -1 TO 1 STEP 100, y = -1 TO 1 STEP 100)"),
            "error: Computing interrupted--press any key to continue");
  EXPECT_FALSE(GraphShowing);
  ClearKeys();
}

// Under shrinking heap budgets a surface is drawn whole or refused with a
// message, and every block comes back.
TEST_F(Graphics3DTest, ShortMemoryRefusesTheGraph) {
  long budget = HeapBudget();
  int drawn = 0, refused = 0;
  for (long spare = 1200000; spare > 0; spare -= 60000) {
    SCOPED_TRACE(spare);
    SetHeapBudget(HeapUse() + spare);
    std::string result = Draw("GRAPH3D(x*y, x = -1 TO 1 STEP 100, y = -1 TO 1 STEP 100)");
    SetHeapBudget(budget);
    if (result.empty()) {
      drawn++;
      EXPECT_EQ(ShownScene.mesh[0].columns, 101);
    } else {
      refused++;
      EXPECT_FALSE(GraphShowing);  // the old picture stays; nothing half drawn is kept
      EXPECT_TRUE(result == "error: Not enough memory to hold graph" ||
                  result == "error: Formula is too complex to evaluate--check for infinite "
                            "recursion")
          << result;
    }
    ForgetScenes3D();
    ClearPicture();
    GraphShowing = false;
  }
  EXPECT_GT(drawn, 0);
  EXPECT_GT(refused, 0);
}

// The --png file of a surface holds the picture, pixel for pixel.
TEST_F(Graphics3DTest, PngOfASurfaceReadsBack) {
  auto dir = std::filesystem::temp_directory_path() / ("qk-g3-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "surface.png").string();
  SetPngOutput(file);
  BatchMode = true;
  ASSERT_EQ(Draw(Peak), "");
  FinishGraphDisplay();
  SetPngOutput("");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
  ASSERT_EQ(image.width, static_cast<unsigned>(FrameWidth));
  ASSERT_EQ(image.height, static_cast<unsigned>(FrameHeight));
  image.format = PNG_FORMAT_RGB;
  std::string rgb(PNG_IMAGE_SIZE(image), '\0');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Index 0 shows in the background colour.
  PaletteColour palette[FrameColours];
  for (int k = 0; k < FrameColours; k++)
    palette[k] = GraphicsPalette[k ? k : GetBackColour()];
  int wrong = 0, surface = 0;
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++) {
      const PaletteColour& want = palette[FrameBuffer[y][x]];
      const unsigned char* got =
          reinterpret_cast<const unsigned char*>(&rgb[3 * (y * FrameWidth + x)]);
      wrong += got[0] != want.r || got[1] != want.g || got[2] != want.b;
      surface += FrameBuffer[y][x] == White;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(surface, 5000);
  std::filesystem::remove_all(dir);
}

}  // namespace
