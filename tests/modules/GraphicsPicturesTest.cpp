// Every command of the help that draws leaves its picture as a graph does:
// the picture written for --png, the last graph kept (F9, the status line's
// "F9  Last Graph") and saved by SAVEGRAPH. The table is checked against the
// help file, so that a drawing command added there is added here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "app/BatchSession.h"
#include "interp/Dispatch.h"
#include "modules/GraphDisplay.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Graphics3DView.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

namespace {

struct PictureCase {
  const char* word;  // the help topic's key
  const char*
      setup;  // entries run first, "|" between them (the picture they leave is blank), or null
  const char* entry;  // an entry of the command; "FILE" is replaced by a graph file's name
  bool space;         // a 3-D last graph (else a 2-D one) after it
};

const PictureCase PictureCases[] = {
    {"DOTGRAPH", nullptr, "DOTGRAPH(SIN(x), x)", false},
    {"GRAPH", nullptr, "GRAPH(SIN(x), x)", false},
    {"QUICKG", nullptr, "QUICKG(x^3-x, x)", false},
    {"SKETCH", nullptr, "SKETCH(x^2-1, x)", false},
    {"PARAMG", nullptr, "PARAMG(COS(t), SIN(t), t = 0 TO 2*PI STEP 100)", false},
    {"POLARG", nullptr, "POLARG(1+COS(t), t = 0 TO 2*PI)", false},
    {"LINE", nullptr, "LINE(0, 0, 1, 1)", false},
    {"RECT", nullptr, "RECT(-1, -1, 1, 1)", false},
    {"PLOT", nullptr, "PLOT(1, 2)", false},
    {"MARK", nullptr, "MARK(0, 0)", false},
    {"UNMARK", nullptr, "UNMARK(0, 0)",
     false},  // on a blank picture it leaves the mark's pixels lit
    {"LISTG", nullptr, "LISTG((1, 2, 3), (2, 3, 1))", false},
    {"WRITE@", nullptr, "WRITE@(1, 2, 'peak')", false},
    {"WRITE@C", "PLOT(100, 100)", "WRITE@C('here')", false},
    {"VWRITE@", nullptr, "VWRITE@(1, 2, 'up')", false},
    {"VWRITE@C", "PLOT(100, 100)", "VWRITE@C('up')", false},
    {"FILL", nullptr, "FILL(1, 1, 1, 4, 15)", false},
    {"HISTOGRAM", nullptr, "HISTOGRAM((1, 2, 2, 3, 3, 3), 0, 4, 4)", false},
    {"GRAPH3D", nullptr, "GRAPH3D(x*y, x = -1 TO 1, y = -1 TO 1)", true},
    {"PARAMG3D", nullptr, "PARAMG3D(u, v, u*v, u = 0 TO 1, v = 0 TO 1)", true},
    {"MATRIXG", nullptr, "MATRIXG(EYE(3))", true},
    {"CURVE3D", nullptr, "CURVE3D(COS(t), SIN(t), t, t = 0 TO 6*PI STEP 200)", true},
    {"FIELD", nullptr, "FIELD(y, -x, x, y)", false},
    {"TRAJ", nullptr, "TRAJ(y, -x, x, 1, y, 0, 3)", false},
    // Assigned: the variables panel follows beneath the picture.
    {"TRAJ", nullptr, "P = TRAJ(y, -x, x = 1, y = 0, 3)", false},
    {"LEVELC", nullptr, "LEVELC(x^2+y^2, 4, x, 2, y, 0)", false},
    {"LOADGRAPH", "LINE(0, 0, 5, 5)|SAVEGRAPH('FILE')|ERASE", "LOADGRAPH('FILE')", false},
};

// Drawing words whose help topics show no picture of their own.
const std::set<std::string> NotDrawing = {"FREQUENCIES", "PAUSE", "ERASE"};

class GraphicsPictures : public BatchSession {
protected:
  void TearDown() override {
    SetPngOutput("");
    Run("ERASE");
    ForgetScenes3D();
    NoticeText.clear();
    BatchSession::TearDown();
  }
};

int LitPixels(const GraphPicture& p) {
  int n = 0;
  for (uint8_t c : p.pixels)
    n += c != 0;
  return n;
}

std::string WithFile(std::string entry, const std::string& file) {
  size_t at = entry.find("FILE");
  if (at != std::string::npos)
    entry.replace(at, 4, file);
  return entry;
}

TEST_F(GraphicsPictures, EveryDrawingCommandLeavesItsPicture) {
  std::string png = TempFileFor("shown.png"), saved = TempFileFor("saved.qk"),
              drawn = TempFileFor("drawn.qk");
  std::string printed;
  for (const PictureCase& c : PictureCases) {
    SCOPED_TRACE(c.entry);
    long blocks = HeapBlocks();
    EXPECT_EQ(Run("ERASE"), "Graphics screen erased");
    Run("AXISOFF");  // what the picture holds is the command's own
    for (std::string setup = c.setup ? c.setup : ""; !setup.empty();) {
      size_t bar = std::min(setup.find('|'), setup.size());
      printed = Run(WithFile(setup.substr(0, bar), drawn).c_str());
      EXPECT_EQ(printed.find("needs"), std::string::npos) << printed;
      setup.erase(0, bar + 1);
    }
    std::remove(png.c_str());
    SetPngOutput(png);
    printed = Run(WithFile(c.entry, drawn).c_str());
    SetPngOutput("");
    EXPECT_EQ(printed.find("needs"), std::string::npos) << printed;
    GraphPicture shown;
    if (!LoadGraphFile(png, shown)) {
      ADD_FAILURE() << "no picture written for --png";
      continue;
    }
    EXPECT_GT(LitPixels(shown), 0) << "the picture written is blank";
    EXPECT_TRUE(HaveLastGraph());
    EXPECT_EQ(LastGraphModule(), c.space ? &SpacePictures : &PlanePictures);
    std::remove(saved.c_str());
    EXPECT_EQ(Run(("SAVEGRAPH('" + saved + "')").c_str()).rfind("Graph saved in ", 0), 0u);
    GraphPicture kept;
    EXPECT_TRUE(LoadGraphFile(saved, kept));
    EXPECT_EQ(kept.pixels, shown.pixels) << "the last graph is not the picture shown";
    Run("ERASE");
    ForgetScenes3D();  // the 3-D module keeps its meshes for turning
    ClearVariables();
    EXPECT_EQ(HeapBlocks(), blocks) << "blocks left behind";
  }
  for (const std::string& f : {png, saved, drawn})
    std::remove(f.c_str());
}

// Every help topic of a command that the graphics modules run, and that
// draws, has a row above. A command whose dispatch row has the handler of
// a row above (GRAPH's, LINE's, GRAPH3D's ...) goes to the same entry of
// its module, so a word added to one of those entries is found here.
TEST_F(GraphicsPictures, TheTableHoldsEveryDrawingCommandOfTheHelp) {
  std::set<std::string> tabled;
  std::set<OperatorHandler> drawingHandlers;
  for (const PictureCase& c : PictureCases) {
    tabled.insert(c.word);
    drawingHandlers.insert(DispatchTable[LookupOperator(c.word)].handler);
  }
  std::ifstream help(std::string(QK_SOURCE_DIR) + "/docs/help.txt");
  ASSERT_TRUE(help.good());
  std::string line;
  int graphicsTopics = 0;
  while (std::getline(help, line)) {
    if (line.rfind("@ ", 0) != 0)
      continue;
    std::string key = line.substr(2, line.find(' ', 2) - 2);
    int op = LookupOperator(key);
    if (op <= 0)
      continue;
    const DispatchRow& row = DispatchTable[op];
    bool graphics = drawingHandlers.count(row.handler) > 0;
    if (!graphics || row.kind != OperatorClass::Command || NotDrawing.count(key))
      continue;
    graphicsTopics++;
    EXPECT_TRUE(tabled.count(key)) << key << " draws but has no row in PictureCases";
  }
  EXPECT_GE(graphicsTopics, 25);
}

// The labels of the picture on the framebuffer: each wholly inside it, off
// the prompt box's places (both of them when `upperToo`), apart from each
// other, with no line of the axes or the 3-D box within a pixel round it.
// The labels beside a horizontal axis at row `axisRow` that lies under a
// place of the box (or past it, at the edge) are there with their axis.
void ExpectLabelsClear(bool upperToo, int axisRow = -100) {
  ASSERT_GT(TextRunCount, 0);
  std::vector<GraphicsRect> boxes;
  for (int i = 0; i < TextRunCount; i++) {
    const TextRun& t = TextRuns[i];
    std::string text(t.text, t.length);
    SCOPED_TRACE(text);
    GraphicsRect r = {t.x, t.y, t.x + 8 * t.length - 1, t.y + 7};
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right < FrameWidth && r.bottom < FrameHeight);
    for (const GraphicsRect& box : {PromptLowerBox, PromptUpperBox}) {
      bool axisOutOfBand =
          axisRow <= PromptUpperBox.bottom + 1 || axisRow >= PromptLowerBox.top - 1;
      bool withItsAxis = axisOutOfBand && r.top >= axisRow - 16 && r.bottom <= axisRow + 16;
      if ((upperToo || box.top == PromptLowerBox.top) && !withItsAxis) {
        EXPECT_TRUE(r.bottom < box.top || r.top > box.bottom) << "under the prompt box";
      }
    }
    for (const GraphicsRect& o : boxes)
      EXPECT_TRUE(r.right < o.left || o.right < r.left || r.bottom < o.top || o.bottom < r.top)
          << "over another label";
    boxes.push_back(r);
    for (int y = r.top - 1; y <= r.bottom + 1; y++)
      for (int x = r.left - 1; x <= r.right + 1; x++) {
        bool ring = y < r.top || y > r.bottom || x < r.left || x > r.right;
        if (ring && x >= 0 && y >= 0 && x < FrameWidth && y < FrameHeight) {
          ASSERT_EQ(FrameBuffer[y][x], 0) << "a line touches the label at " << x << "," << y;
        }
      }
  }
}

TEST_F(GraphicsPictures, PlaneLabelsLieInsideAndClear) {
  const char* windows[] = {
      "WINDOW(-10, 10, -10, 10)",   "WINDOW(0, 100, 0, 100)",  "WINDOW(-123456, 1000, -5, 123456)",
      "WINDOW(0.5, 0.7, -3, -1)",   "WINDOW(-100, -90, 5, 6)", "WINDOW(-1, 99, -0.001, 1E5)",
      "WINDOW(-3, 1E-5, -2E-7, 5)",
  };
  for (const char* w : windows) {
    SCOPED_TRACE(w);
    Run(w);
    Run("PLOT(1E30, 1E30)");  // off the window: the axes alone
    int axisRow = static_cast<int>(std::lround(PixelOfY(0)));
    ExpectLabelsClear(true, std::clamp(axisRow, 0, FrameHeight - 1));
  }
  Run("WINDOW(-10, 10, -10, 10)");
}

// The pixels of each label the picture shows, by its text.
std::map<std::string, std::vector<uint8_t>> LabelPixels() {
  std::map<std::string, std::vector<uint8_t>> out;
  for (int i = 0; i < TextRunCount; i++) {
    const TextRun& t = TextRuns[i];
    std::vector<uint8_t>& pixels = out[std::string(t.text, t.length)];
    for (int y = t.y; y < t.y + 8; y++)
      for (int x = t.x; x < t.x + 8 * t.length; x++)
        pixels.push_back(FrameBuffer[y][x]);
  }
  return out;
}

// Curves pass under the labels: the finished picture shows each label as
// the axes alone show it, with its ring of ground ("10" at the right end of
// a sine read "1(" while the curve was drawn through it).
TEST_F(GraphicsPictures, CurvesPassUnderTheLabels) {
  Run("WINDOW(-10, 10, -10, 10)");
  Run("PLOT(1E30, 1E30)");
  auto alone = LabelPixels();
  ASSERT_EQ(alone.size(), 4u);
  Run("GRAPH(SIN(x), x)");
  Run("GRAPH(6, x)");   // through the top label of the vertical axis
  Run("GRAPH(-6, x)");  // and the bottom one
  EXPECT_EQ(LabelPixels(), alone);
  ExpectLabelsClear(true, static_cast<int>(std::lround(PixelOfY(0))));
}

TEST_F(GraphicsPictures, SpaceLabelsLieInsideAndClearOfTheBox) {
  double azimuth = ViewAzimuth, elevation = ViewElevation;
  for (double a = 0; a < 360; a += 45)
    for (double e : {-60.0, -10.0, 25.0, 70.0}) {
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(e));
      TurnView(a - ViewAzimuth, e - ViewElevation);
      Run("CURVE3D(0, 0, t, t = 0 TO 1234.5, -1 TO 1, -1 TO 1, 0 TO 1234.5)");
      ExpectLabelsClear(false);
    }
  TurnView(azimuth - ViewAzimuth, elevation - ViewElevation);
}

}  // namespace
