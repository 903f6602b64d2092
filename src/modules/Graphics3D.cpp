#include "modules/Graphics3D.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "modules/GraphScreen.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3DMesh.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "screen/StatusLine.h"

Scene3D ShownScene;
Scene3D KeptScene;

namespace {

// The arrow keys turn the view.
constexpr int UpKey = Keys::Up, LeftKey = Keys::Left, RightKey = Keys::Right, DownKey = Keys::Down;

// Where the box is fitted: inside the picture, with room round it for the
// labels, and below them for the prompt box of the finished picture.
constexpr int PictureLeft = 40, PictureTop = 24, PictureRight = FrameWidth - 41,
              PictureBottom = 392;

bool TakeKey3D(int key);
void Keep3D();
void BringBack3D();

}  // namespace

const PictureModule SpacePictures = {
    "F2 to print graph on printer or disk, F7 to save reloadable graphics image",
    GraphPlace::Memory3D,
    false,
    TakeKey3D,
    Keep3D,
    BringBack3D,
    nullptr,
    nullptr,
};

namespace {

struct ScreenPoint {
  double x, y, depth;
  bool valid;
};

// The mesh's points on the picture; `out` holds columns * rows entries.
void ProjectMesh(const Projection& view, const Box3D& box, const Mesh3D& mesh, ScreenPoint* out) {
  constexpr double Limit[3] = {1, 1, HalfHeight};
  long count = static_cast<long>(mesh.columns) * mesh.rows;
  for (long p = 0; p < count; p++) {
    const double* g = mesh.points + 3 * p;
    ScreenPoint& s = out[p];
    s.valid = std::isfinite(g[0]) && std::isfinite(g[1]) && std::isfinite(g[2]);
    if (!s.valid)
      continue;
    double n[3];
    NormalisePoint(box, g, n);
    // What lies beyond a side that was given is drawn on that side.
    for (int k = 0; k < 3; k++)
      n[k] = std::fmax(-Limit[k], std::fmin(Limit[k], n[k]));
    ProjectPoint(view, n, s.x, s.y, s.depth);
  }
}

GraphicsPoint Pixel(const ScreenPoint& s) {
  return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
}

// The corners' fractional pixels, for an export drawn at another size.
void NoteExact(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
               const ScreenPoint& d) {
  const double xy[8] = {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y};
  NoteExactPoints(xy, 4);
}

// The colour of mesh m: the drawing colour, then with VARYLINE the next ones
// (never the background).
int MeshColour(int m) {
  if (!PictureSettings.varyLines || MaxColour <= 1)
    return PictureSettings.drawingColour;
  int colour = PictureSettings.drawingColour;
  for (int k = 0; k < m; k++) {
    colour = colour % MaxColour + 1;
    if (colour == PictureSettings.backgroundColour)
      colour = colour % MaxColour + 1;
  }
  return colour;
}

// The 8 corners of the box on the picture.
void ProjectCorners(const Projection& view, double px[8], double py[8]) {
  for (int k = 0; k < 8; k++) {
    double n[3], depth;
    BoxCorner(k, n);
    ProjectPoint(view, n, px[k], py[k], depth);
  }
}

// The box's 9 back edges (those that do not meet the nearest corner), drawn
// before the surfaces so that these hide them.
void DrawBackEdges(const Projection& view) {
  int nearest = NearestCorner(view);
  double px[8], py[8];
  ProjectCorners(view, px, py);
  SetDrawColour(PictureSettings.axisColour);
  SetLineStyle(LineStyle::Solid, 0, 1);
  for (int k = 0; k < 8; k++)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(k & bit) && k != nearest && (k | bit) != nearest)
        DrawLine(std::lround(px[k]), std::lround(py[k]), std::lround(px[k | bit]),
                 std::lround(py[k | bit]));
}

// A range end for a label: four digits, and 0 for what is nothing beside
// the range's length.
std::string LabelNumber(double v, double length) {
  if (std::fabs(v) < length * 1e-6)
    v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

// Whether the segment from (x0, y0) to (x1, y1) passes through `r` grown
// by `gap` pixels on every side (Liang-Barsky).
bool SegmentTouches(const GraphicsRect& r, int gap, double x0, double y0, double x1, double y1) {
  double lo[2] = {r.left - gap - 0.5, r.top - gap - 0.5};
  double hi[2] = {r.right + gap + 0.5, r.bottom + gap + 0.5};
  double p0[2] = {x0, y0}, d[2] = {x1 - x0, y1 - y0}, t0 = 0, t1 = 1;
  for (int axis = 0; axis < 2; axis++) {
    if (d[axis] == 0) {
      if (p0[axis] < lo[axis] || p0[axis] > hi[axis])
        return false;
      continue;
    }
    double a = (lo[axis] - p0[axis]) / d[axis], b = (hi[axis] - p0[axis]) / d[axis];
    t0 = std::fmax(t0, std::fmin(a, b));
    t1 = std::fmin(t1, std::fmax(a, b));
  }
  return t0 <= t1;
}

constexpr int LabelGap = 3;  // pixels kept free between a label and a line or another label
// The labels' rows: inside the picture and above the prompt box.
constexpr int LabelTopRow = 2, LabelBottomRow = PromptLowerBox.top - LabelGap;

// The rectangle of a label of `width` pixels centred on (x, y).
GraphicsRect LabelRect(int width, double x, double y) {
  int left = static_cast<int>(std::lround(x)) - width / 2;
  int top = static_cast<int>(std::lround(y)) - 4;
  return {left, top, left + width - 1, top + 7};
}

// A label at `r` lies wholly in the picture, above the prompt box, and clear
// of the box's drawn edges and of the labels already placed.
bool LabelFits(const GraphicsRect& r, const double px[8], const double py[8], int nearest,
               const GraphicsRect* placed, int count) {
  if (r.left < 1 || r.right > FrameWidth - 2 || r.top < LabelTopRow || r.bottom > LabelBottomRow)
    return false;
  for (int k = 0; k < 8; k++)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(k & bit) && k != nearest && (k | bit) != nearest &&
          SegmentTouches(r, LabelGap, px[k], py[k], px[k | bit], py[k | bit]))
        return false;
  for (int i = 0; i < count; i++)
    if (r.left <= placed[i].right + LabelGap && placed[i].left <= r.right + LabelGap &&
        r.top <= placed[i].bottom + LabelGap && placed[i].top <= r.bottom + LabelGap)
      return false;
  return true;
}

// The axes' labels, each with its range: x and y under the lowest of their
// four edges on the picture, z beside the top of the leftmost vertical edge.
// Each goes where it is clear of the box's edges and of the other labels:
// from its place along the edge outwards (x and y down, z to the left and
// then up), in small steps. Drawn after the surfaces, so that none covers them.
void DrawAxisLabels(const Scene3D& scene, const Projection& view) {
  double px[8], py[8];
  ProjectCorners(view, px, py);
  int nearest = NearestCorner(view);
  SetDrawColour(PictureSettings.axisColour);
  SetTextJustify(TextHorizontal::Left, TextVertical::Top);
  GraphicsRect placed[3];
  int count = 0;
  for (int axis = 0; axis < 3; axis++) {
    const Box3D& box = scene.box;
    double length = box.hi[axis] - box.lo[axis];
    std::string label =
        scene.axisName[axis][0] ? scene.axisName[axis] : std::string(1, "XYZ"[axis]);
    label += " " + LabelNumber(box.lo[axis], length) + " TO " + LabelNumber(box.hi[axis], length);
    int width = TextWidth(label);
    int bit = 1 << axis, best = -1;
    double bestX = 0, bestY = 0, bestKey = 0;
    for (int k = 0; k < 8; k++) {
      if (k & bit)
        continue;
      double mx = (px[k] + px[k | bit]) / 2, my = (py[k] + py[k | bit]) / 2;
      double key = axis < 2 ? my : -mx;
      if (best >= 0 && key <= bestKey)
        continue;
      best = k, bestKey = key;
      bestX = axis < 2 ? mx : mx - width / 2.0 - 2 * LabelGap;
      bestY = axis < 2 ? my + 8 : std::fmin(py[k], py[k | bit]);
    }
    // The steps outwards; z tries the left first, then above the box's top.
    double top = py[0];
    for (double y : py)
      top = std::fmin(top, y);
    GraphicsRect at = LabelRect(width, bestX, bestY);
    bool found = false;
    for (int step = 0; step < 120 && !found; step++) {
      double x = bestX, y = bestY;
      if (axis < 2)
        y += 4 * step;
      else if (step < 60)
        x -= 4 * step;
      else
        x = bestX + width / 2.0 + 2 * LabelGap, y = top - 8 - 4 * (step - 60);
      at = LabelRect(width, std::fmax(width / 2.0 + 1, std::fmin(FrameWidth - 2 - width / 2.0, x)),
                     y);
      found = LabelFits(at, px, py, nearest, placed, count);
    }
    if (!found)
      continue;  // no room for it anywhere near: left out rather than drawn over the box
    placed[count++] = at;
    OutTextXY(at.left, at.top, label);
  }
}

// One quadrilateral of the painter's list: mesh m, the cell at column i, row j.
struct Quad {
  int mesh, column, row;
};

// Surfaces: every quadrilateral with four real corners, far to near, filled
// with the background and outlined; so a near one covers what lies behind.
void DrawSurfaces(const Scene3D& scene, ScreenPoint* const* projected) {
  long quads = 0;
  for (int m = 0; m < scene.count; m++)
    quads += static_cast<long>(scene.mesh[m].columns - 1) * (scene.mesh[m].rows - 1);
  if (quads <= 0)
    return;
  Quad* list = static_cast<Quad*>(HeapTake(quads * sizeof(Quad)));
  float* depth = static_cast<float*>(HeapTake(quads * sizeof(float)));
  int* order = static_cast<int*>(HeapTake(quads * sizeof(int)));
  int used = 0;
  for (int m = 0; m < scene.count; m++) {
    const Mesh3D& mesh = scene.mesh[m];
    const ScreenPoint* s = projected[m];
    for (int j = 0; j + 1 < mesh.rows; j++)
      for (int i = 0; i + 1 < mesh.columns; i++) {
        const ScreenPoint* c[4] = {&s[j * mesh.columns + i], &s[j * mesh.columns + i + 1],
                                   &s[(j + 1) * mesh.columns + i + 1],
                                   &s[(j + 1) * mesh.columns + i]};
        if (!c[0]->valid || !c[1]->valid || !c[2]->valid || !c[3]->valid)
          continue;
        list[used] = {m, i, j};
        depth[used] = static_cast<float>(c[0]->depth + c[1]->depth + c[2]->depth + c[3]->depth);
        order[used] = used;
        used++;
      }
  }
  SortFarToNear(depth, order, used);
  SetFillStyle(FillPattern::Empty, 0);
  SetLineStyle(LineStyle::Solid, 0, 1);
  for (int q = 0; q < used; q++) {
    const Quad& quad = list[order[q]];
    const Mesh3D& mesh = scene.mesh[quad.mesh];
    const ScreenPoint* s = projected[quad.mesh];
    int at = quad.row * mesh.columns + quad.column;
    GraphicsPoint corner[4] = {Pixel(s[at]), Pixel(s[at + 1]), Pixel(s[at + mesh.columns + 1]),
                               Pixel(s[at + mesh.columns])};
    NoteExact(s[at], s[at + 1], s[at + mesh.columns + 1], s[at + mesh.columns]);
    // Filled as two triangles, so a quadrilateral that is not flat, whose
    // outline crosses itself on the picture, still covers all it hides.
    GraphicsPoint second[3] = {corner[0], corner[2], corner[3]};
    FillPolygonInterior(corner, 3);
    FillPolygonInterior(second, 3);
    SetDrawColour(MeshColour(quad.mesh));
    DrawPolygon(corner, 4);
  }
  HeapGive(list);
  HeapGive(depth);
  HeapGive(order);
}

// Curves, and meshes of a single row or column: polylines, the pen lifted
// where a point is not a number.
void DrawLines(const Scene3D& scene, ScreenPoint* const* projected) {
  SetLineStyle(LineStyle::Solid, 0, 1);
  for (int m = 0; m < scene.count; m++) {
    const Mesh3D& mesh = scene.mesh[m];
    if (!scene.curves && mesh.columns > 1 && mesh.rows > 1)
      continue;
    SetDrawColour(MeshColour(m));
    long count = static_cast<long>(mesh.columns) * mesh.rows;
    const ScreenPoint* s = projected[m];
    for (long p = 0; p < count; p++) {
      if (!s[p].valid)
        continue;
      GraphicsPoint a = Pixel(s[p]);
      if (p + 1 < count && s[p + 1].valid) {
        GraphicsPoint b = Pixel(s[p + 1]);
        NoteExact(s[p], s[p + 1], s[p + 1], s[p + 1]);
        DrawLine(a.x, a.y, b.x, b.y);
      } else if (p == 0 || !s[p - 1].valid) {
        PutPixel(a.x, a.y, MeshColour(m));
      }
    }
  }
}

long ProjectionBytes(const Scene3D& scene) {
  long bytes = 0;
  for (int m = 0; m < scene.count; m++)
    bytes += static_cast<long>(scene.mesh[m].columns) * scene.mesh[m].rows * sizeof(ScreenPoint);
  long quads = 0;
  for (int m = 0; m < scene.count; m++)
    quads += static_cast<long>(scene.mesh[m].columns - 1) * (scene.mesh[m].rows - 1);
  return bytes + quads * (sizeof(Quad) + sizeof(float) + sizeof(int));
}

bool TakeKey3D(int key) {
  double azimuth = key == LeftKey ? -AzimuthStep : key == RightKey ? AzimuthStep : 0;
  double elevation = key == UpKey ? ElevationStep : key == DownKey ? -ElevationStep : 0;
  if (azimuth == 0 && elevation == 0)
    return false;
  if (ShownScene.count == 0) {
    Beep();
    return true;
  }
  TurnView(azimuth, elevation);
  DrawScene3D(ShownScene);
  ShowPicture();
  return true;
}

// The picture was kept as the last graph: so is its mesh.
void Keep3D() {
  if (!CopyScene(ShownScene, KeptScene))
    FreeScene(KeptScene);
}

// F9: the kept mesh is the one the keys turn; drawn in the present view.
void BringBack3D() {
  if (KeptScene.count == 0 || !CopyScene(KeptScene, ShownScene))
    return;
  DrawScene3D(ShownScene);
}

}  // namespace

void InitGraphics3DModule() { ResetView(); }

Projection Graph3DProjection() {
  return FitProjection(ViewAzimuth, ViewElevation, PictureLeft, PictureTop, PictureRight,
                       PictureBottom);
}

void DrawScene3D(const Scene3D& scene) {
  if (NotEnoughMemory(ProjectionBytes(scene))) {
    SetError("Not enough memory to hold graph");  // the picture stays as it is
    return;
  }
  SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
  ClearDevice();
  SetBackColour(PictureSettings.backgroundColour);
  Projection view = Graph3DProjection();
  if (PictureSettings.axes)
    DrawBackEdges(view);
  ScreenPoint* projected[MaxMeshes] = {};
  for (int m = 0; m < scene.count; m++) {
    const Mesh3D& mesh = scene.mesh[m];
    projected[m] = static_cast<ScreenPoint*>(
        HeapTake(static_cast<long>(mesh.columns) * mesh.rows * sizeof(ScreenPoint)));
    ProjectMesh(view, scene.box, mesh, projected[m]);
  }
  if (!scene.curves)
    DrawSurfaces(scene, projected);
  DrawLines(scene, projected);
  for (int m = 0; m < scene.count; m++)
    HeapGive(projected[m]);
  if (PictureSettings.axes)
    DrawAxisLabels(scene, view);
  SetDrawColour(PictureSettings.drawingColour);
}

void Graph3DCommand(Cell* node) {
  Scene3D scene;
  SampleGraph3D(node, scene);
  if (ErrorText.empty() && NotEnoughMemory(ProjectionBytes(scene)))
    SetError("Not enough memory to hold graph");  // asked before the old picture goes
  if (!ErrorText.empty())
    return FreeScene(scene);
  MoveScene(scene, ShownScene);
  BeginPicture(SpacePictures);
  GraphNameText = NoCrossHairText;  // no cross-hair to read on a 3-D picture: CROSSX is UNDEFINED
  DrawScene3D(ShownScene);
  ShowPicture();
}

void ForgetScenes3D() {
  FreeScene(ShownScene);
  FreeScene(KeptScene);
}
