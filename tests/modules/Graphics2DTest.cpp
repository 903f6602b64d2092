// The 2-D graphics module through batch entries: values and messages as the
// batch run prints them, and pixel probes of the picture the commands leave
// in the framebuffer.
#include "modules/Graphics2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/BatchSession.h"
#include "interp/Evaluator.h"
#include "modules/GraphDisplay.h"
#include "msg/MessageBox.h"
#include "platform/Graphics.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

namespace {

class Graphics2D : public BatchSession {
protected:
  void SetUp() override {
    BatchSession::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    BatchSession::TearDown();
  }
  // Default window, colours and styles, no picture, no last graph.
  static void Reset() {
    for (const char* e :
         {"ERASE", "WINDOW(-10, 10, -10, 10)", "SETCOLOR(15)", "SETBKCOLOR(0)", "AXISCOLOR(7)",
          "LINESTYLE(0)", "THINLINE", "THINTEXT", "AXISON", "VARYLINE"})
      Run(e);
    ResultNotice.clear();
    NoticeText.clear();
  }
  // Runs the entries; fails the test on any error.
  static void Draw(std::initializer_list<const char*> entries) {
    for (const char* e : entries) {
      std::string printed = Run(e);
      EXPECT_TRUE(printed.empty() || printed.find("needs") == std::string::npos) << e << printed;
    }
  }
  static int Lit(int x, int y) { return FrameBuffer[y][x]; }
  // Lit pixels of a column between two rows.
  static int LitInColumn(int x, int top, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; y++)
      n += FrameBuffer[y][x] != 0;
    return n;
  }
  static int LitCount() {
    int n = 0;
    for (auto& row : FrameBuffer)
      for (uint8_t p : row)
        n += p != 0;
    return n;
  }
};

// Values and messages, in one session each.
const BatchCase WindowRows[] = {
    {"WINDOW(-1, 2, -3, 4)", "Graphics window set\n", ""},
    {"WINDOWLEFT", "-1\n", ""},
    {"WINDOWRIGHT", "2\n", ""},
    {"WINDOWBOTTOM", "-3\n", ""},
    {"WINDOWTOP", "4\n", ""},
    {"WINDOW", "Graphics window set\n", ""},
    {"WINDOWLEFT", "-1.4\n", ""},
    {"WINDOWTOP", "1\n", ""},
    {"WINDOW(2, 1, 0, 1)", "", "WINDOW needs left < right and bottom < top\n"},
    {"WINDOW(0, 1, 1, 1)", "", "WINDOW needs left < right and bottom < top\n"},
    {"WINDOW(0, 'a', 0, 1)", "", "WINDOW needs four real numbers: left, right, bottom, top\n"},
    {"WINDOWLEFT", "-1.4\n", ""},
};

TEST_F(Graphics2D, WindowIsSetAndChecked) { RunSession(WindowRows); }

const BatchCase FrequencyRows[] = {
    {"FREQUENCIES({1, 2, 2, 3, 3, 3}, 0, 4, 4)", "(0,1,2,3)\n", ""},
    {"FREQUENCIES({0, 4, 5, -1}, 0, 4, 2)", "(1,1)\n", ""},  // the top bound counts, outside not
    {"FREQUENCIES({0.5, 0.5}, 0, 1, 1)", "(2)\n", ""},
    {"FREQUENCIES(3, 0, 10, 2)", "(1,0)\n", ""},
    {"FREQUENCIES({1, 'a'}, 0, 4, 2)", "",
     "FREQUENCIES needs a list of numbers, low < high and from 1 to 1000 classes\n"},
    {"FREQUENCIES({1}, 4, 0, 2)", "",
     "FREQUENCIES needs a list of numbers, low < high and from 1 to 1000 classes\n"},
    {"FREQUENCIES({1}, 0, 4, 2.5)", "",
     "FREQUENCIES needs a list of numbers, low < high and from 1 to 1000 classes\n"},
    {"HISTOGRAM({1, 2, 2, 3, 3, 3}, 0, 4, 4)", "(0,1,2,3)\n", ""},
    // The window stays on the bars for annotation.
    {"WINDOWLEFT", "0\n", ""},
    {"WINDOWRIGHT", "4\n", ""},
    {"WINDOWTOP", "3.3\n", ""},
};

TEST_F(Graphics2D, FrequenciesCountClasses) { RunSession(FrequencyRows); }

const BatchCase SettingRows[] = {
    {"SETCOLOR(4)", "UNDEFINED\n", ""},
    {"COLOR", "4\n", ""},
    {"SETCOLOR(16)", "", "SETCOLOR needs a colour number from 0 to 15\n"},
    {"SETBKCOLOR(1.5)", "", "SETBKCOLOR needs a colour number from 0 to 15\n"},
    {"AXISCOLOR(-1)", "", "AXISCOLOR needs a colour number from 0 to 15\n"},
    // A background equal to the drawing colour is asked for; the batch answers N.
    {"SETBKCOLOR(4)", "UNDEFINED\n", ""},
    {"BKCOLOR", "0\n", ""},
    {"SETBKCOLOR(BLUE)", "UNDEFINED\n", ""},
    {"BKCOLOR", "1\n", ""},
    {"MAXCOLOR", "15\n", ""},
    {"LINESTYLE(4)", "", "LINESTYLE needs 0 (solid), 1 (dotted), 2 (centre) or 3 (dashed)\n"},
    {"LINESTYLE(3)", "UNDEFINED\n", ""},
    {"ERASE", "Graphics screen erased\n", ""},
    {"CROSSX", "UNDEFINED\n", ""},
    {"GRAPH(x, x)", "\n", ""},
    // The cross-hair starts at the centre of the window.
    {"CROSSX", "0\n", ""},
    {"CROSSY", "0\n", ""},
    {"AXISOFF", "Axes will not show on next graphics screen\n", ""},
};

TEST_F(Graphics2D, ColoursStylesAndCrossHair) { RunSession(SettingRows); }

const BatchCase CommandMessages[] = {
    {"LINE(0, 0, 1, 'a')", "", "LINE needs four real coordinates\n"},
    {"PLOT({1, 2}, {1})", "",
     "PLOT needs real coordinates or two lists of them of the same length\n"},
    {"LISTG({1, 2}, 3)", "", "LISTG needs two lists of numbers of the same length\n"},
    {"FILL(0, 0, 12, 4, 15)", "",
     "FILL needs a point, a pattern from 0 to 11, a fill colour and a border colour\n"},
    {"WRITE@(0, 0, 'x', 11)", "",
     "WRITE@ needs real coordinates, a text and a size from 1 to 10\n"},
    {"PARAMG(t, t, t, 0, 1, 0)", "",
     "PARAMG needs real limits and a whole number of steps from 1 to 10000\n"},
    {"SKETCH(SQRT(-1-x^2), x)", "", "SKETCH found no real values of the function in the window\n"},
    {"TRAJ(1, 1, x, 'a', y, 0, 1)", "",
     "TRAJ needs real starting values (or two lists of them) and a real time\n"},
    {"LEVELC(x*y, 'c', x, 1, y, 1)", "",
     "LEVELC needs a real level (or a list of them), a real starting point and up to 100000 "
     "steps\n"},
    {"FIELD(1, 1, x, 0, y, 0)", "", "FIELD needs grid sizes from 1 to 200\n"},
    // A failing function stops the graph with its own message.
    {"GRAPH(SIN('a'), x)", "", "SIN cannot be applied to a string\n"},
    // An error (or ESC) once drawing has begun: the command is not kept for a zoom.
    {"GRAPH({1, 2}[3], x)", "", "Index 3 is out of range 1 to 2\n"},
    {"PARAMG({1, 2}[3], t, t, 0, 1, 10)", "", "Index 3 is out of range 1 to 2\n"},
};

TEST_F(Graphics2D, CommandsRefuseBadOperands) { RunSession(CommandMessages); }

// A circle of radius 1 travelled once comes back to its start.
TEST_F(Graphics2D, TrajectoryOfARotationReturnsToItsStart) {
  Draw({"P = TRAJ(-y, x, x = 1, y = 0, 2*PI)"});
  EXPECT_EQ(Run("ABS(P[1] - 1) < 1E-7 AND ABS(P[2]) < 1E-7"), "TRUE");
  // Backward in time, and two starts at once.
  Draw({"P = TRAJ(-y, x, x = {1, 2}, y = {0, 0}, -PI)"});
  EXPECT_EQ(Run("ABS(P[1][1] + 1) < 1E-7 AND ABS(P[2][1] + 2) < 1E-7"), "TRUE");
  // A path that leaves the view ends where it left, with a notice.
  std::string left = Run("TRAJ(1, 0, x = 0, y = 0, 100)");
  EXPECT_EQ(left.substr(0, 3), "(10") << left;
  EXPECT_NE(left.find(",0)\nTRAJ stopped where the path left the graphics window"),
            std::string::npos)
      << left;
}

TEST_F(Graphics2D, GraphOfXRunsThroughTheMappedPoints) {
  Draw({"AXISOFF", "GRAPH(x, x)"});
  for (int px = 0; px < FrameWidth; px += 37) {
    int py = static_cast<int>(std::lround(PixelOfY(GraphXOfPixel(px))));
    SCOPED_TRACE(px);
    if (py >= 0 && py < FrameHeight) {
      EXPECT_EQ(Lit(px, py), White);
    }
  }
  // y = x crosses the window's corners: nothing far from the diagonal.
  EXPECT_EQ(Lit(FrameWidth - 1, FrameHeight - 1), 0);
  EXPECT_EQ(Lit(FrameWidth / 2, 10), 0);
}

TEST_F(Graphics2D, AxesShowUnlessSwitchedOff) {
  Draw({"PLOT(100, 100)"});  // off the window: only the axes are drawn
  EXPECT_EQ(LitInColumn(FrameWidth / 2, 40, 440), 401);
  EXPECT_EQ(Lit(100, FrameHeight / 2), LightGray);
  Draw({"ERASE", "AXISOFF", "PLOT(100, 100)"});
  EXPECT_EQ(LitCount(), 0);
}

TEST_F(Graphics2D, NoVerticalLineAtTheAsymptoteOfTan) {
  Draw({"AXISOFF", "GRAPH(TAN(x), x)"});
  // Pi/2 lies in column 370; the curve leaves at the top to its left and
  // comes back at the bottom to its right, never down the column.
  int asymptote = static_cast<int>(PixelOfX(M_PI / 2));
  for (int x = asymptote - 1; x <= asymptote + 2; x++)
    EXPECT_EQ(LitInColumn(x, 40, 440), 0) << x;
  // Away from the asymptotes the curve is drawn: TAN(0) = 0 at the centre.
  EXPECT_EQ(Lit(FrameWidth / 2, FrameHeight / 2), White);
}

TEST_F(Graphics2D, PolarGraphOfOneIsTheUnitCircle) {
  Draw({"WINDOW(-2, 2, -2, 2)", "AXISOFF", "POLARG(1, t, 0, 2*PI)"});
  int lit = 0;
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++)
      if (FrameBuffer[y][x]) {
        lit++;
        double r = std::hypot(GraphXOfPixel(x), GraphYOfPixel(y));
        ASSERT_NEAR(r, 1, 0.02) << x << "," << y;
      }
  EXPECT_GT(lit, 600);  // the whole way round
  // In degrees the angle runs to 360.
  Draw({"DEGREE", "ERASE", "WINDOW(-2, 2, -2, 2)", "AXISOFF", "POLARG(1, t, 0, 360)", "RADIAN"});
  EXPECT_EQ(Lit(FrameWidth / 4, FrameHeight / 2), White);  // (-1, 0)
}

TEST_F(Graphics2D, FillStaysInsideTheRectangle) {
  Draw({"AXISOFF", "RECT(-5, -5, 5, 5)", "FILL(0, 0, 1, RED, WHITE)"});
  int x1 = static_cast<int>(std::lround(PixelOfX(-5))),
      x2 = static_cast<int>(std::lround(PixelOfX(5)));
  int y1 = static_cast<int>(std::lround(PixelOfY(5))),
      y2 = static_cast<int>(std::lround(PixelOfY(-5)));
  EXPECT_EQ(Lit(x1, y1), White);
  EXPECT_EQ(Lit(FrameWidth / 2, FrameHeight / 2), Red);
  EXPECT_EQ(Lit(x1 + 1, y1 + 1), Red);
  EXPECT_EQ(Lit(x1 - 1, y1 - 1), 0);
  EXPECT_EQ(Lit(5, 5), 0);
  int red = 0;
  for (auto& row : FrameBuffer)
    for (uint8_t p : row)
      red += p == Red;
  EXPECT_EQ(red, (x2 - x1 - 1) * (y2 - y1 - 1));
}

TEST_F(Graphics2D, UnmarkRestoresThePicture) {
  Draw({"GRAPH(SIN(x), x)"});
  uint64_t before = FrameChecksum();
  Draw({"MARK(1, SIN(1))", "MARK({-3, 4}, {0, 2})"});
  EXPECT_NE(FrameChecksum(), before);
  Draw({"UNMARK({-3, 4}, {0, 2})", "UNMARK(1, SIN(1))"});
  EXPECT_EQ(FrameChecksum(), before);
}

TEST_F(Graphics2D, CurvesChangeColourWithVaryLine) {
  Draw({"AXISOFF", "GRAPH(1, x)", "GRAPH(2, x)", "KEEPLINE", "GRAPH(3, x)"});
  EXPECT_EQ(Lit(100, static_cast<int>(PixelOfY(1))), White);
  EXPECT_EQ(Lit(100, static_cast<int>(PixelOfY(2))), Yellow);
  EXPECT_EQ(Lit(100, static_cast<int>(PixelOfY(3))), White);
  // A list gives a curve per element, each in its own colour.
  Draw({"VARYLINE", "ERASE", "AXISOFF", "GRAPH({-1, -2}, x)"});
  EXPECT_EQ(Lit(100, static_cast<int>(PixelOfY(-1))), White);
  EXPECT_EQ(Lit(100, static_cast<int>(PixelOfY(-2))), Yellow);
}

TEST_F(Graphics2D, SketchFitsTheWindowToTheFunction) {
  Draw({"SKETCH(3*SIN(x) + 1, x)"});
  EXPECT_EQ(Run("ABS(WINDOWTOP - 4.3) < 0.01 AND ABS(WINDOWBOTTOM + 2.3) < 0.01"), "TRUE");
  EXPECT_EQ(Run("WINDOWLEFT"), "-10");
}

TEST_F(Graphics2D, LevelCurveOfASquareSumIsACircle) {
  Draw({"WINDOW(-2, 2, -2, 2)", "AXISOFF", "LEVELC(x^2 + y^2, 1, x, 0.5, y, 0.5)"});
  int lit = 0;
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++)
      if (FrameBuffer[y][x]) {
        lit++;
        ASSERT_NEAR(std::hypot(GraphXOfPixel(x), GraphYOfPixel(y)), 1, 0.02) << x << "," << y;
      }
  EXPECT_GT(lit, 600);
}

TEST_F(Graphics2D, FieldDrawsOneMarkPerGridPoint) {
  Draw({"AXISOFF", "FIELD(1, 0, x, 4, y, 3)"});
  // Horizontal strokes through the centres of a 4 by 3 grid.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 3; j++)
      EXPECT_NE(Lit(80 + 160 * i, 80 + 160 * j), 0) << i << "," << j;
  EXPECT_EQ(Lit(FrameWidth / 2, FrameHeight / 2), 0);
}

TEST_F(Graphics2D, ShortMemoryKeepsNoLastGraph) {
  long budget = HeapBudget();
  SetHeapBudget(HeapUse() + 120000);
  EXPECT_EQ(Run("GRAPH(x, x)"), "\nInsufficient memory to store graphics");
  EXPECT_EQ(GraphState, GraphPlace::None);
  EXPECT_EQ(Run("CROSSX"), "UNDEFINED");
  SetHeapBudget(budget);
  EXPECT_EQ(Run("GRAPH(x, x)"), "");
  EXPECT_EQ(GraphState, GraphPlace::Memory2D);
}

}  // namespace

namespace {

bool RunsHold(const char* text) {
  for (int i = 0; i < TextRunCount; i++)
    if (std::string(TextRuns[i].text, TextRuns[i].length).find(text) != std::string::npos)
      return true;
  return false;
}

// A box on the graphics screen is drawn into the picture, with its texts,
// and closing it gives the picture back exactly, texts included. (A batch
// run draws no boxes, so this one is a screen session's.)
TEST_F(Graphics2D, BoxOnThePictureIsTakenAwayWhole) {
  Draw({"GRAPH(SIN(x), x)"});
  BatchMode = false;
  uint64_t before = FrameChecksum();
  int runs = TextRunCount;
  GraphShowing = true;
  OpenMessage("Looking at the sine");
  EXPECT_EQ(Boxes.lastGraphicsError, 0);
  EXPECT_EQ(Boxes.lastError, -1);
  EXPECT_TRUE(RunsHold("Looking at the sine"));
  EXPECT_NE(FrameChecksum(), before);
  ReplaceMessageText("first" + CarriageReturnText + "second");
  EXPECT_TRUE(RunsHold("second"));
  EXPECT_FALSE(RunsHold("Looking"));
  OpenMessage("a box on the box");
  EXPECT_EQ(Boxes.lastGraphicsError, 1);
  CloseMessageBox();
  EXPECT_TRUE(RunsHold("second"));
  CloseMessageBox();
  GraphShowing = false;
  EXPECT_EQ(Boxes.lastGraphicsError, -1);
  EXPECT_EQ(FrameChecksum(), before);
  EXPECT_EQ(TextRunCount, runs);
  EXPECT_FALSE(RunsHold("second"));
  BatchMode = true;
}

}  // namespace

namespace {

// Ctrl-Z draws the picture's commands again in half the window about the
// cross-hair, with the variables they read fixed as they were; Ctrl-U
// goes back.
TEST_F(Graphics2D, ZoomDrawsThePictureAgainAsItWasDrawn) {
  Draw({"AXISOFF", "a = 1", "GRAPH(a*x, x)", "LINE(-10, 5, 10, 5)", "a = 3"});
  CrossHairX = FrameWidth / 2;
  CrossHairY = FrameHeight / 2;
  ASSERT_TRUE(PlanePictures.takeKey(26));
  EXPECT_EQ(Run("WINDOWLEFT"), "-5");
  EXPECT_EQ(Run("WINDOWTOP"), "5");
  int px = static_cast<int>(std::lround(PixelOfX(2)));
  EXPECT_EQ(Lit(px, static_cast<int>(std::lround(PixelOfY(2)))), White);
  int one = static_cast<int>(std::lround(PixelOfX(1)));  // 3*x would pass (1, 3)
  EXPECT_EQ(LitInColumn(one, 20, static_cast<int>(PixelOfY(1.5))), 0);
  EXPECT_EQ(Lit(10, 0), White);  // the line at y = 5, now the top row
  ASSERT_TRUE(PlanePictures.takeKey(21));
  EXPECT_EQ(Run("WINDOWLEFT"), "-10");
  EXPECT_EQ(Lit(10, static_cast<int>(std::lround(PixelOfY(5)))), White);
  EXPECT_FALSE(PlanePictures.takeKey('A'));
}

// A zoom draws each command again as a replay: HISTOGRAM and SKETCH keep the
// zoomed window instead of setting their own (and of starting a new
// picture), TRAJ and LEVELC show no notice, and no command records itself
// again. Ctrl-U goes back to the window the command set.
TEST_F(Graphics2D, AZoomReplaysCommandsWithoutTheirLiveEffects) {
  auto zoomKeepsTheWindow = [] {
    std::string window = Run("WINDOWLEFT") + Run("WINDOWRIGHT");
    NoticeText.clear();
    CrossHairX = FrameWidth / 2;
    CrossHairY = FrameHeight / 2;
    double middle = GraphXOfPixel(CrossHairX);
    double quarter = (std::stod(Run("WINDOWRIGHT")) - std::stod(Run("WINDOWLEFT"))) / 4;
    long blocks = HeapBlocks();  // a replay that recorded itself would add to the display list
    for (int zoom = 1; zoom <= 2; zoom++, quarter /= 2) {
      SCOPED_TRACE(zoom);
      ASSERT_TRUE(PlanePictures.takeKey(26));
      EXPECT_EQ(NoticeText, "");
      EXPECT_NEAR(std::stod(Run("WINDOWLEFT")), middle - quarter, 1e-6);
      EXPECT_NEAR(std::stod(Run("WINDOWRIGHT")), middle + quarter, 1e-6);
    }
    ASSERT_TRUE(PlanePictures.takeKey(21));
    ASSERT_TRUE(PlanePictures.takeKey(21));
    EXPECT_EQ(HeapBlocks(), blocks);
    EXPECT_EQ(Run("WINDOWLEFT") + Run("WINDOWRIGHT"), window);
  };
  Draw({"AXISOFF", "HISTOGRAM({1, 2, 2, 3}, 0, 4, 4)"});
  {
    SCOPED_TRACE("HISTOGRAM");
    zoomKeepsTheWindow();
  }
  Draw({"ERASE", "LINE(-5, -5, 5, 5)"});
  std::string trajectory = Run("TRAJ(1, 0, x = 0, y = 0, 100)");
  EXPECT_NE(trajectory.find("TRAJ stopped where the path left the graphics window"),
            std::string::npos);
  std::string level = Run("LEVELC(0*x + 5, 1, x, 1, y, 1)");
  EXPECT_NE(level.find("LEVELC found no level curve near the starting point"), std::string::npos);
  {
    SCOPED_TRACE("TRAJ, LEVELC");
    zoomKeepsTheWindow();
  }
  Draw({"SKETCH(x/2 + 3, x)"});
  {
    SCOPED_TRACE("SKETCH");
    zoomKeepsTheWindow();
  }
}

}  // namespace

namespace {

// On a monochrome display the colours are 0 and 1 and VARYLINE changes the
// line style instead.
TEST_F(Graphics2D, MonochromeVariesTheLineStyle) {
  SetMonochromeDisplay(true);
  InitGraphics2DModule();
  EXPECT_EQ(Run("MAXCOLOR"), "1");
  EXPECT_EQ(Run("SETCOLOR(2)"), "SETCOLOR needs a colour number from 0 to 1");
  Draw({"AXISOFF", "GRAPH(1, x)", "GRAPH(2, x)"});
  int solid = 0, dashed = 0;
  for (int x = 0; x < FrameWidth; x++) {
    solid += Lit(x, static_cast<int>(PixelOfY(1))) == 1;
    dashed += Lit(x, static_cast<int>(PixelOfY(2))) == 1;
  }
  EXPECT_EQ(solid, FrameWidth);
  EXPECT_GT(dashed, FrameWidth / 3);
  EXPECT_LT(dashed, FrameWidth);
  SetMonochromeDisplay(false);
  InitGraphics2DModule();
  EXPECT_EQ(Run("MAXCOLOR"), "15");
}

}  // namespace

namespace {

// Under shrinking budgets a graph either is drawn (and kept when the copy
// fits) or stops with a message; nothing is left behind either way.
TEST_F(Graphics2D, ShrinkingBudgetsEndWithAPictureOrAMessage) {
  long budget = HeapBudget();
  for (long spare = 400000; spare >= 2000; spare = spare * 3 / 4) {
    SCOPED_TRACE(spare);
    Reset();
    ClearVariables();
    long before = HeapBlocks();
    SetHeapBudget(HeapUse() + spare);
    std::string printed = Run("LISTG({1, 2, 3}, {3, 1, 2})");
    printed += Run("GRAPH({SIN(x), COS(x)}, x)");
    SetHeapBudget(budget);
    bool fine = printed.empty() ||
                printed.find("Insufficient memory to store graphics") != std::string::npos ||
                printed.find("Formula is too complex") != std::string::npos ||
                printed.find("Not enough memory") != std::string::npos;
    EXPECT_TRUE(fine) << printed;
    Reset();
    ClearVariables();
    EXPECT_EQ(HeapBlocks(), before);
  }
}

}  // namespace
