// GraphFiles: the PNG graph files, the print form's file and the moves of
// the last graph.
#include "modules/GraphFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "interp/Dispatch.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/Files.h"
#include "modules/GraphExport.h"
#include "modules/GraphScreen.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Graphics3DMesh.h"
#include "modules/PrinterRaster.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/Heap.h"
#include "platform/PngBytes.h"
#include "platform/ProgramState.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"
#include "value/ValueRecord.h"

namespace {

// One byte a pixel, as the unpacked pictures hold them. The cast comes before the product so that
// it is worked out in long.
constexpr long PictureBytes = static_cast<long>(PictureWidth) * PictureHeight;

// Compares squared RGB distances, which order the colours as the true distances would, without a
// root. On a tie the lower index stays. Example: 128,128,128 is 3*42*42 = 5292 from entry 7 and
// 3*43*43 = 5547 from entry 8, so the result is 7.
uint8_t NearestColour(const Palette& palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

// The picture's indices: a palette of at most 16 colours is kept as the
// file has it; any other image is mapped to the nearest standard colours.
bool ReadPng(std::string_view bytes, GraphPicture& picture) {
  PngRead png;
  if (!ReadPngBytes(bytes, PictureWidth, PictureHeight, 16, GraphStateChunk, png))
    return false;
  picture.palette = StandardPalette;
  if (png.indexed)
    for (size_t i = 0; i < png.palette.size(); ++i)
      picture.palette[i] = {png.palette[i].r, png.palette[i].g, png.palette[i].b};
  picture.width = PictureWidth;
  picture.height = PictureHeight;
  picture.pixels.assign(PictureBytes, 0);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      size_t at = static_cast<size_t>(y) * PictureWidth + x;
      const uint8_t* p = png.samples.data() + (png.indexed ? at : at * 3);
      picture.pixels[at] = png.indexed ? static_cast<uint8_t>(p[0] & 15)
                                       : NearestColour(StandardPalette, p[0], p[1], p[2]);
    }
  picture.state = png.chunkData;
  picture.hasState = png.hasChunk;
  return true;
}

// ---- the commands

// The file name operand: a string; '' or none gives `fallback`.
bool GraphFileName(Cell* node, const char* fallback, std::string& name) {
  std::string text;
  if (node->operands) {
    Cell* value = EvaluateCopy(node->operands);
    bool isString = value && value->kind == CellKind::Constant &&
                    value->value.kind == ValueKind::String && !value->next;
    if (isString)
      text = StringText(value->value);
    FreeCells(value);
    if (!ErrorText.empty())
      return false;
    if (!isString) {
      SetError("The file name must be a string in apostrophes: " +
               std::string(OperatorName(node->op)) + "('file')");
      return false;
    }
  }
  size_t from = text.find_first_not_of(' ');
  text = from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1);
  name = text.empty() ? std::string(fallback) : Cp437ToUtf8(text);
  return true;
}

// Every key but N and Escape means yes, in line with the capital Y in the question.
bool AskRetry(std::string_view question) {
  uint8_t key = 0;
  AskChoice(question, key);
  return key != 'N' && key != Keys::Escape;
}

}  // namespace

std::string GraphPngBytes(const uint8_t* pixels, int width, int height, const Palette& palette,
                          std::string_view state) {
  size_t stride = static_cast<size_t>((width + 1) / 2);
  std::vector<uint8_t> packed(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      packed[y * stride + x / 2] |= static_cast<uint8_t>(
          (pixels[static_cast<size_t>(y) * width + x] & 15) << (x % 2 ? 0 : 4));
  PaletteColour colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
  PngPicture png;
  png.width = width;
  png.height = height;
  png.bitDepth = 4;
  png.samples = packed.data();
  png.stride = stride;
  png.palette = colours;
  png.paletteSize = 16;
  if (!state.empty()) {
    png.chunkName = GraphStateChunk;
    png.chunkData = state;
  }
  std::string out;
  WritePngBytes(png, out);
  return out;
}

std::string PrintFormPngBytes(const uint8_t* ink, int width, int height) {
  size_t stride = static_cast<size_t>(width + 7) / 8;
  std::vector<uint8_t> packed(stride * height, 0xFF);  // white paper
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink[static_cast<size_t>(y) * width + x])
        packed[y * stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  PngPicture png;
  png.width = width;
  png.height = height;
  png.bitDepth = 1;
  png.grey = true;
  png.samples = packed.data();
  png.stride = stride;
  std::string out;
  WritePngBytes(png, out);
  return out;
}

bool ReadGraphPng(std::string_view bytes, GraphPicture& picture) { return ReadPng(bytes, picture); }

bool SaveGraphFile(const std::string& name, const GraphPicture& picture) {
  std::string bytes = GraphPngBytes(picture.pixels.data(), picture.width, picture.height,
                                    picture.palette, picture.state);
  // The file is replaced only after the whole PNG exists in memory, so a failed encoding leaves an
  // earlier file of that name as it was.
  return !bytes.empty() && ReplaceFile(name, bytes);
}

bool SavePrintForm(const std::string& name, const GraphPicture& picture, int background) {
  InkBitmap ink = PrintInk(picture, background, PrintFormScale);
  std::string bytes = PrintFormPngBytes(ink.ink.data(), ink.width, ink.height);
  return !bytes.empty() && ReplaceFile(name, bytes);
}

// False covers an unreadable file, a file that is no PNG and a picture of the wrong size alike;
// callers give one message for all of them.
bool LoadGraphFile(const std::string& name, GraphPicture& picture) {
  std::string bytes;
  return ReadWholeFile(name, bytes) && ReadGraphPng(bytes, picture);
}

namespace {

// The first line of each state text. ReadGraphState demands an exact match, so a change here makes
// the state in files already saved unreadable.
constexpr char StateHeader[] = "qk graph state 1";

// Seventeen significant digits are enough for strtod to give back the same double, so a saved
// window or mesh does not drift.
std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

long ScenePoints(const Scene3D& scene) {
  long points = 0;
  for (int m = 0; m < scene.count; m++)
    points += static_cast<long>(scene.mesh[m].columns) * scene.mesh[m].rows;
  return points;
}

// The numbers after the key of a state line.
std::vector<double> Numbers(std::string_view rest) {
  std::vector<double> out;
  std::string text(rest);
  const char* p = text.c_str();
  for (;;) {
    char* end = nullptr;
    double x = std::strtod(p, &end);
    if (end == p)
      break;
    out.push_back(x);
    p = end;
  }
  return out;
}

// A NaN fails the comparisons, so it is refused as well.
bool ColourNumber(double x) { return x >= 0 && x <= 15 && x == std::floor(x); }

// What a state text says, read line by line; what is not understood is left out.
struct StateOfFile {
  bool valid = false;
  bool space = false;
  // The -1 means the file named no colours; ShowLoadedGraph then leaves the present drawing
  // colours alone.
  int background = 0, drawing = -1, axis = -1;
  bool haveWindow = false;
  Real6 window[4] = {};
  bool axes = true;
  bool haveCross = false;
  int crossX = 0, crossY = 0;
  bool haveView = false;
  double azimuth = DefaultAzimuth, elevation = DefaultElevation;
  Scene3D scene;  // the mesh when the file holds it; HeapTake'd, freed by the reader's caller
  TextRun runs[MaxTextRuns] = {};
  int runCount = 0;
};

// Takes lower case digits only, which is what TextRunLine writes, and gives -1 for anything else.
int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A "text" line: false when any part is out of range.
bool ReadTextRun(const std::string& rest, TextRun& run) {
  std::istringstream in(rest);
  long x = -1, y = -1, colour = -1, vertical = -1, scale = -1;
  std::string hex;
  if (!(in >> x >> y >> colour >> vertical >> scale >> hex) || x < 0 || x >= PictureWidth ||
      y < 0 || y >= PictureHeight || colour < 0 || colour > 15 ||
      (vertical != 0 && vertical != 1) || scale < 1 || scale > 10 || hex.size() % 2 ||
      hex.size() > 2 * MaxTextRunLength)
    return false;
  run = TextRun{};
  run.x = static_cast<int>(x);
  run.y = static_cast<int>(y);
  run.colour = static_cast<uint8_t>(colour);
  run.vertical = vertical == 1;
  run.scale = static_cast<uint8_t>(scale);
  run.length = static_cast<uint8_t>(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    run.text[i / 2] = static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// The text goes out as hex so that blanks, line ends or codes above 127 in it cannot break up the
// line format. The cast to uint8_t keeps the index into Digits from going negative.
std::string TextRunLine(const TextRun& run) {
  static const char Digits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < run.length && i < MaxTextRunLength; i++) {
    uint8_t b = static_cast<uint8_t>(run.text[i]);
    hex += Digits[b >> 4];
    hex += Digits[b & 15];
  }
  return "text " + std::to_string(run.x) + " " + std::to_string(run.y) + " " +
         std::to_string(run.colour) + " " + (run.vertical ? "1" : "0") + " " +
         std::to_string(run.scale) + " " + hex + "\n";
}

// A window as a typed WINDOW could set it: four numbers within the number
// range (what a file says beyond it, even an infinity, would turn into the
// largest Real6 and the window's width into UNDEFINED), with left < right
// and bottom < top once they are Real6.
bool WindowUsable(const std::vector<double>& n, Real6 w[4]) {
  for (int k = 0; k < 4; k++) {
    if (!std::isfinite(n[k]))
      return false;
    w[k] = ToReal6(n[k]);
    if (AbsReal(w[k]) > Real6Limit)
      return false;
  }
  return w[0] < w[1] && w[2] < w[3];
}

// The points of a "mesh" line's grid; false (the scene left as it was) when
// they do not fit or memory is short.
bool ReadMesh(std::istringstream& lines, const std::vector<double>& size, StateOfFile& g) {
  // The limits are tested as doubles, before the conversion to int, so a huge number cannot
  // overflow it. The negated form of the first tests also catches NaN. The last test counts the
  // points of meshes already read, so the limit holds for the whole scene.
  if (size.size() != 2 || g.scene.count >= MaxMeshes || !(size[0] >= 1) || !(size[1] >= 1) ||
      size[0] > MaxCurvePoints || size[1] > MaxGridCount + 1 ||
      size[0] * size[1] + ScenePoints(g.scene) > MaxStoredMeshPoints)
    return false;
  int columns = static_cast<int>(size[0]), rows = static_cast<int>(size[1]);
  std::string line;
  if (!std::getline(lines, line))
    return false;
  std::vector<double> points = Numbers(line);
  long bytes = 3L * columns * rows * static_cast<long>(sizeof(double));
  // Three coordinates a point: "mesh 2 3" needs exactly 18 numbers on the next line.
  if (points.size() != static_cast<size_t>(3L * columns * rows) || NotEnoughMemory(bytes))
    return false;
  // The count goes up only after all the tests have passed, so a refused mesh leaves no half-made
  // entry for FreeScene to meet.
  Mesh3D& mesh = g.scene.mesh[g.scene.count++];
  mesh.columns = columns;
  mesh.rows = rows;
  mesh.points = static_cast<double*>(HeapTake(bytes));
  std::memcpy(mesh.points, points.data(), bytes);
  return true;
}

StateOfFile ReadGraphState(const std::string& text) {
  StateOfFile g;
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != StateHeader)
    return g;
  bool meshBroken = false, haveBox = false;
  while (std::getline(lines, line)) {
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::vector<double> n = Numbers(rest);
    if (key == "picture") {
      g.valid = rest == "plane" || rest == "space";
      g.space = rest == "space";
    } else if (key == "background" && n.size() == 1 && ColourNumber(n[0])) {
      g.background = static_cast<int>(n[0]);
    } else if (key == "colours" && n.size() == 2 && ColourNumber(n[0]) && ColourNumber(n[1])) {
      g.drawing = static_cast<int>(n[0]);
      g.axis = static_cast<int>(n[1]);
    } else if (key == "window" && n.size() == 4) {
      g.haveWindow = WindowUsable(n, g.window);
    } else if (key == "axes" && n.size() == 1) {
      g.axes = n[0] != 0;
    } else if (key == "cross" && n.size() == 2 && n[0] >= 0 && n[0] < PictureWidth && n[1] >= 0 &&
               n[1] < PictureHeight) {
      g.haveCross = true;
      g.crossX = static_cast<int>(n[0]);
      g.crossY = static_cast<int>(n[1]);
    } else if (key == "view" && n.size() == 2 && std::isfinite(n[0]) && n[1] >= -90 && n[1] <= 90) {
      g.haveView = true;
      g.azimuth = n[0];
      g.elevation = n[1];
    } else if (key == "box" && n.size() == 6) {
      haveBox = true;
      for (int k = 0; k < 3; k++) {
        g.scene.box.lo[k] = n[2 * k];
        g.scene.box.hi[k] = n[2 * k + 1];
        haveBox = haveBox && std::isfinite(n[2 * k]) && std::isfinite(n[2 * k + 1]) &&
                  n[2 * k] < n[2 * k + 1];
      }
    } else if (key == "curves" && n.size() == 1) {
      g.scene.curves = n[0] != 0;
    } else if (key == "names") {
      for (int k = 0; k < 3; k++) {
        size_t bar = rest.find('|');
        std::string name = rest.substr(0, bar).substr(0, sizeof g.scene.axisName[k] - 1);
        std::memcpy(g.scene.axisName[k], name.c_str(), name.size() + 1);
        rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
      }
    } else if (key == "text" && g.runCount < MaxTextRuns) {
      if (ReadTextRun(rest, g.runs[g.runCount]))
        g.runCount++;
    } else if (key == "mesh") {
      meshBroken = meshBroken || !ReadMesh(lines, n, g);
    }
  }
  if (meshBroken || !haveBox)  // a part of the mesh is no mesh to turn
    FreeScene(g.scene);
  return g;
}

// The colours of a file made elsewhere, as the nearest standard ones.
void MapToStandardColours(GraphPicture& picture) {
  if (picture.palette == StandardPalette)
    return;
  uint8_t to[16];
  // The table is worked out once for the 16 entries; matching each pixel by itself would repeat
  // the same search thousands of times.
  for (int i = 0; i < 16; i++)
    to[i] = NearestColour(StandardPalette, picture.palette[i][0], picture.palette[i][1],
                          picture.palette[i][2]);
  for (uint8_t& p : picture.pixels)
    p = to[p & 15];
  picture.palette = StandardPalette;
}

// `kept` must tell where the pixels come from: true for the last graph's image, false for the
// screen. GraphStateText uses it to pick the texts, window and scene that belong to them.
void FillPicture(GraphPicture& picture, const uint8_t* pixels, int background,
                 const PictureModule* module, bool kept) {
  picture.width = PictureWidth;
  picture.height = PictureHeight;
  picture.pixels.assign(pixels, pixels + PictureBytes);
  picture.palette = StandardPalette;
  picture.palette[0] = StandardPalette[background & 15];  // index 0 is shown in the background
  picture.state = GraphStateText(module, kept, background);
  picture.hasState = !picture.state.empty();
}

}  // namespace

std::string GraphStateText(const PictureModule* module, bool kept, int background) {
  bool plane = module == &PlanePictures, space = module == &SpacePictures;
  if (!plane && !space)
    return "";
  std::string s = std::string(StateHeader) + "\n";
  s += std::string("picture ") + (plane ? "plane" : "space") + "\n";
  s += "background " + std::to_string(background) + "\n";
  s += "colours " + std::to_string(PictureSettings.drawingColour) + " " +
       std::to_string(PictureSettings.axisColour) + "\n";
  s += "cross " + std::to_string(CrossHairX) + " " + std::to_string(CrossHairY) + "\n";
  int runCount = TextRunCount;
  const TextRun* runs = kept ? LastGraphRuns(runCount) : TextRuns;
  for (int i = 0; i < runCount; i++)
    s += TextRunLine(runs[i]);
  if (plane) {
    Real6 window[4];
    bool axes = true;
    PlanePictureState(kept, window, axes);
    s += "window";
    for (Real6 w : window)
      s += " " + Number(ToDouble(w));
    s += std::string("\naxes ") + (axes ? "1" : "0") + "\n";
    return s;
  }
  const Scene3D& scene = kept ? KeptScene : ShownScene;
  s += "view " + Number(ViewAzimuth) + " " + Number(ViewElevation) + "\n";
  if (scene.count == 0)
    return s;
  s += "box";
  for (int k = 0; k < 3; k++)
    s += " " + Number(scene.box.lo[k]) + " " + Number(scene.box.hi[k]);
  s += std::string("\ncurves ") + (scene.curves ? "1" : "0") + "\n";
  s += std::string("names ") + scene.axisName[0] + "|" + scene.axisName[1] + "|" +
       scene.axisName[2] + "\n";
  if (ScenePoints(scene) > MaxStoredMeshPoints)
    return s;
  for (int m = 0; m < scene.count; m++) {
    const Mesh3D& mesh = scene.mesh[m];
    s += "mesh " + std::to_string(mesh.columns) + " " + std::to_string(mesh.rows) + "\n";
    long count = 3L * mesh.columns * mesh.rows;
    for (long i = 0; i < count; i++)
      s += (i ? " " : "") + Number(mesh.points[i]);
    s += "\n";
  }
  return s;
}

void ShownGraphPicture(GraphPicture& picture, int& background) {
  background = GetBackColour();
  FillPicture(picture, &FrameBuffer[0][0], background, PictureOwner, false);
}

bool LastGraphPicture(GraphPicture& picture, int& background) {
  if (GraphShowing && PictureOwner) {
    ShownGraphPicture(picture, background);
    return true;
  }
  if (!HaveLastGraph())
    return false;
  if (const GraphicsImage* image = LastGraphImage(background)) {
    FillPicture(picture, image->pixels, background, LastGraphModule(), true);
    return true;
  }
  if (GraphOnDisk(GraphState) && LoadGraphFile(LastGraphFile, picture)) {
    StateOfFile s = ReadGraphState(picture.state);
    background = s.background;
    FreeScene(s.scene);
    return true;
  }
  return false;
}

bool ShowLoadedGraph(const GraphPicture& loaded) {
  if (loaded.pixels.size() != static_cast<size_t>(PictureBytes))
    return false;
  StateOfFile g = ReadGraphState(loaded.hasState ? loaded.state : std::string());
  GraphPicture picture = loaded;
  bool coordinates = g.valid && (g.space || g.haveWindow);
  if (!coordinates) {
    MapToStandardColours(picture);
    g.background = Black;
  }
  const PictureModule& module = !coordinates ? ForeignPictures
                                : g.space    ? SpacePictures
                                             : PlanePictures;
  ShowLoadedPicture(module, picture.pixels.data(), g.background, g.runs,
                    coordinates ? g.runCount : 0);
  // The picture's colours become the drawing colours, so what is drawn on
  // it matches; a picture from elsewhere leaves them alone.
  if (coordinates && g.background <= MaxColour)
    SetGraphColour(2, g.background);
  if (coordinates && g.drawing >= 0 && g.drawing <= MaxColour && g.axis <= MaxColour) {
    PictureSettings.drawingColour = g.drawing;
    PictureSettings.axisColour = g.axis;
  }
  if (g.haveCross) {
    CrossHairX = g.crossX;
    CrossHairY = g.crossY;
  }
  if (coordinates && !g.space)
    AdoptLoadedPlane(g.window, g.axes);
  if (coordinates && g.space) {
    if (g.haveView) {
      ViewAzimuth = 0;
      ViewElevation = 0;
      TurnView(g.azimuth, g.elevation);
    }
    MoveScene(g.scene, ShownScene);  // without a mesh in the file the view cannot turn
  }
  FreeScene(g.scene);
  return true;
}

bool RestoreLastGraph() {
  int background = 0;
  if (!HaveLastGraph())
    return false;
  if (LastGraphImage(background))
    return BringBackLastGraph(nullptr);
  GraphPicture onDisk;
  if (!(GraphOnDisk(GraphState) && LoadGraphFile(LastGraphFile, onDisk)))
    return false;
  return BringBackLastGraph(onDisk.pixels.data());
}

void DropLastGraphMemory() { DropLastGraphImage(); }

// The size is tested here because only a bare pointer is handed on. Passed to MoveGraphToMemory as
// its `keep`.
bool HoldLastGraph(const GraphPicture& picture) {
  return picture.pixels.size() == static_cast<size_t>(PictureBytes) &&
         TakeBackLastGraphImage(picture.pixels.data());
}

void LoadGraphCommand(Cell* node) {
  std::string name;
  if (!GraphFileName(node, DefaultGraphFileName, name))
    return;
  if (NotEnoughMemory(2 * PictureBytes)) {
    SetError("Insufficient memory to store graphics");
    return;
  }
  GraphPicture picture;
  OpenMessage("Loading 2d graphics image");
  // Reads into a local picture, so a file that cannot be read leaves the graph now shown
  // untouched.
  bool loaded = LoadGraphFile(name, picture);
  CloseMessageBox();
  if (!loaded) {
    SetError("Error in reading file");
    return;
  }
  if (!ShowLoadedGraph(picture))
    SetError("Error in reading file");
}

void SaveGraphCommand(Cell* node) {
  bool printForm = node->op == OP_FSAVEGRAPH;
  std::string name;
  if (!GraphFileName(node, printForm ? DefaultPrintFileName : DefaultGraphFileName, name))
    return;
  ExportFormat format;
  if (ExportFormatOfName(name, format)) {  // drawn again for a report; the print form on paper
    ExportStyle style = SettingsExportStyle();
    style.paper = style.paper || printForm;
    std::string message;
    if (!ExportGraph(name, format, Exports.width, Exports.height, style, message))
      return SetError(message);
    ResultNotice = "Graph saved in " + Utf8ToCp437(name);
    return;
  }
  GraphPicture picture;
  int background = 0;
  if (!LastGraphPicture(picture, background)) {
    SetError("There is no graph to save: draw one first");
    return;
  }
  if (printForm && NotEnoughMemory(4 * PictureBytes)) {
    SetError("Insufficient Memory to save or print graph");
    return;
  }
  bool saved = printForm ? SavePrintForm(name, picture, background) : SaveGraphFile(name, picture);
  if (!saved) {
    SetError("Error in writing file");
    return;
  }
  ResultNotice = "Graph saved in " + Utf8ToCp437(name);
}

void SaveShownGraph(const GraphPicture& picture) {
  std::string answer;
  AskLine(std::string("Name of file to save graph in (") + DefaultGraphFileName + "):", answer);
  if (answer == EscapeAnswer)
    return;
  size_t from = answer.find_first_not_of(' ');
  std::string name =
      from == std::string::npos
          ? std::string(DefaultGraphFileName)
          : Cp437ToUtf8(answer.substr(from, answer.find_last_not_of(' ') - from + 1));
  ExportFormat format;
  std::string message;
  if (ExportFormatOfName(name, format)) {  // as SAVEGRAPH does: drawn again for a report
    if (!ExportGraph(name, format, Exports.width, Exports.height, SettingsExportStyle(), message))
      ShowMessage(message);
    return;
  }
  if (!SaveGraphFile(name, picture))
    ShowMessage("Error in writing file");
}

static void ShowGraphPlace() {
  RedrawStatus();
  ShowFreeMemory(FreeMemoryFigure);
}

bool MoveGraphToDisk(const GraphPicture& picture) {
  bool threeD = GraphState == GraphPlace::Memory3D;
  OpenMessage(threeD ? "Moving 3d graph to disk" : "Moving last graph to disk");
  bool saved = SaveGraphFile(LastGraphFile, picture);
  CloseMessageBox();
  while (!saved && AskRetry("Check disk for saving graph.  Try again (Y/n)?"))
    saved = SaveGraphFile(LastGraphFile, picture);
  if (!saved)
    return false;
  GraphState = MovedToDisk(GraphState);
  ShowGraphPlace();
  return true;
}

bool MoveGraphToMemory(bool (*keep)(const GraphPicture& picture)) {
  if (NotEnoughMemory(2 * PictureBytes)) {
    ShowMessage("Not enough memory to hold graph");
    return false;
  }
  bool threeD = GraphState == GraphPlace::Disk3D;
  GraphPicture picture;
  OpenMessage(threeD ? "Moving 3d graph to memory" : "Moving last graph to memory");
  bool loaded = LoadGraphFile(LastGraphFile, picture) && keep(picture);
  CloseMessageBox();
  if (!loaded) {
    ShowMessage("Error in reading file");
    return false;
  }
  DeleteFile(LastGraphFile);
  GraphState = MovedToMemory(GraphState);
  ShowGraphPlace();
  return true;
}

bool KeepGraphOnDisk = false;

void PlaceNewLastGraph(bool toDisk) {
  if (BatchMode || !toDisk || !GraphInMemory(GraphState))
    return;
  GraphPicture picture;
  int background = 0;
  const GraphicsImage* image = LastGraphImage(background);
  if (!image)
    return;
  FillPicture(picture, image->pixels, background, LastGraphModule(), true);
  if (MoveGraphToDisk(picture)) {
    DropLastGraphMemory();
    ShowGraphPlace();
  }
}

// GraphState is left alone, so setting it is up to the caller.
void DeleteLastGraphFile() {
  if (PathExists(LastGraphFile))
    DeleteFile(LastGraphFile);
}

void MoveLastGraphKey() {
  GraphPicture picture;
  int background = 0;
  const GraphicsImage* image = LastGraphImage(background);
  if (GraphInMemory(GraphState) && image) {
    FillPicture(picture, image->pixels, background, LastGraphModule(), true);
    if (MoveGraphToDisk(picture)) {
      DropLastGraphMemory();
      ShowGraphPlace();  // the free figure counts the memory given up
    }
  } else if (GraphOnDisk(GraphState)) {
    MoveGraphToMemory(HoldLastGraph);
  } else {
    Beep();
  }
  PlaceCursor();
}
