#include "modules/Graphics2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "display/ValueLine.h"
#include "interp/Evaluator.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "modules/GraphScreen.h"
#include "modules/Graphics2DDraw.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"
#include "value/BigNumber.h"
#include "value/OperatorTable.h"

GraphSettings PictureSettings;
PlaneRedrawingRoutines PlaneRedrawing;

namespace {

constexpr int MaxZoomLevels = 10;  // Ctrl-U goes back this far
constexpr int TickHalfLength = 3;  // pixels each side of an axis
constexpr int MarkArm = 3;         // MARK's cross reaches this far from its centre

struct GraphWindow {
  Real6 left, right, bottom, top;
};

GraphWindow CurrentGraphWindow() {
  return {PictureSettings.windowLeft, PictureSettings.windowRight, PictureSettings.windowBottom,
          PictureSettings.windowTop};
}
void SetCurrentGraphWindow(const GraphWindow& w) {
  PictureSettings.windowLeft = w.left;
  PictureSettings.windowRight = w.right;
  PictureSettings.windowBottom = w.bottom;
  PictureSettings.windowTop = w.top;
}

// One command of the picture, as it is drawn again for a zoom.
struct DisplayItem {
  DisplayItem* next;   // the next command drawn; owned by the list
  Cell* node;          // a copy of the command's node; owned by the item
  DrawingStyle style;  // what it drew with
  int firstCurve;      // the picture's curve count when it started (VARYLINE's colour)
};

// A picture's commands with what it needs to be drawn again. The current
// one belongs to the picture on the framebuffer; the kept one to the last graph.
struct DisplayList {
  DisplayItem* head = nullptr;
  DisplayItem** tail = &head;
  bool incomplete = false;  // a command could not be recorded: zooming would lose it
  GraphWindow zoomStack[MaxZoomLevels] = {};
  int zoomDepth = 0;
  GraphWindow window = {};
  bool axes = true;
};

// The axis labels of the picture, as DrawAxes placed them. The finished
// picture draws them again over its curves: a curve through the right end's
// "10" would otherwise leave it reading "1(".
struct AxisLabel {
  GraphicsRect at;  // the text's pixels, framebuffer coordinates
  std::string text;
};
struct AxisLabelSet {
  int count = 0;
  AxisLabel label[4];  // the two ends of the horizontal axis, two ticks of the vertical
};

// What the picture being drawn holds between commands: the styles they draw
// with, the curves counted for VARYLINE, the commands kept for a zoom and the
// axis labels shown. One picture is drawn at a time.
struct PictureState {
  LineStyle currentLineStyle = LineStyle::Solid;  // SETLINE's style
  int lineThickness = 1;                          // SETLINE's thickness
  bool boldText = false;                          // text drawn bold
  int curveNumber = 0;                            // curves drawn on the picture so far (VARYLINE)
  int commandFirstCurve = 0;  // curveNumber when the command now drawing started
  bool pictureAxes = true;    // the picture was started with axes
  DisplayList current;        // the commands of the picture on the framebuffer
  DisplayList kept;           // the commands of the last graph
  AxisLabelSet shownLabels;   // the axis labels as DrawAxes placed them
};
PictureState Picture;

void FreeList(DisplayList& list) {
  while (DisplayItem* item = list.head) {
    list.head = item->next;
    FreeCells(item->node);
    HeapGive(item);
  }
  list.tail = &list.head;
  list.incomplete = false;
  list.zoomDepth = 0;
}

// Copies `from` into `to` (freed first); items that find no memory make the
// copy incomplete. The picture may be kept (or brought back) while an error
// is pending, an ESC that stopped the run after the commands had drawn: the
// copy is made all the same, as the error is not about the copy, and every
// item of a list holds a node.
void CopyList(const DisplayList& from, DisplayList& to) {
  FreeList(to);
  to.incomplete = from.incomplete;
  to.zoomDepth = from.zoomDepth;
  for (int i = 0; i < from.zoomDepth; i++)
    to.zoomStack[i] = from.zoomStack[i];
  to.window = from.window;
  to.axes = from.axes;
  std::string pending;
  pending.swap(ErrorText);
  for (const DisplayItem* item = from.head; item; item = item->next) {
    Cell* node = NotEnoughMemory(sizeof(DisplayItem) + 256) ? nullptr : CopyCell(item->node);
    if (!node) {
      ErrorText.clear();  // a copy short of memory: the zoom beeps instead
      to.incomplete = true;
      break;
    }
    auto* copy = static_cast<DisplayItem*>(HeapTake(sizeof(DisplayItem)));
    *copy = {nullptr, node, item->style, item->firstCurve};
    *to.tail = copy;
    to.tail = &copy->next;
  }
  pending.swap(ErrorText);
}

void AddItem(Cell* node) {
  auto* item = static_cast<DisplayItem*>(HeapTake(sizeof(DisplayItem)));
  *item = {nullptr, node, CurrentStyle(), Picture.commandFirstCurve};
  *Picture.current.tail = item;
  Picture.current.tail = &item->next;
}

// ---- Numbers on the picture -----------------------------------------------------

// A number for the picture in five digits; what is a billionth of the
// window's `span` from zero is the rounding of a sum, shown as 0.
std::string LabelText(double x, double span) {
  char text[32];
  if (std::fabs(x) < std::fabs(span) * 1e-9)
    x = 0;
  std::snprintf(text, sizeof text, "%.5G", x);
  return text;
}

double GraphWindowWidth() {
  return ToDouble(PictureSettings.windowRight) - ToDouble(PictureSettings.windowLeft);
}
double GraphWindowHeight() {
  return ToDouble(PictureSettings.windowTop) - ToDouble(PictureSettings.windowBottom);
}

// The tick step: the smallest of 1, 2 or 5 times a power of ten that gives
// at most ten steps over `span`.
double TickStep(double span) {
  double step = std::pow(10.0, std::floor(std::log10(span / 10)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (span / (step * factor) <= 10)
      return step * factor;
  return step * 10;
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// Labels lie wholly inside the picture, on the rows between the prompt
// box's two places (the band), so that the finished picture's box covers
// none of them; only the ends of a horizontal axis that itself lies under a
// place of the box stay beside it there.
constexpr int LabelTop = PromptUpperBox.bottom + 2;
constexpr int LabelBottom = PromptLowerBox.top - 2;
constexpr int GlyphSize = 8;  // the labels' font, one size
constexpr int LabelGap = 2;   // pixels kept free round a label

bool Overlap(const GraphicsRect& a, const GraphicsRect& b) {
  return a.left <= b.right + LabelGap && b.left <= a.right + LabelGap &&
         a.top <= b.bottom + LabelGap && b.top <= a.bottom + LabelGap;
}

// A label of the vertical axis for the tick at pixel row `py`, beside the
// axis (a glyph's width from it) on the side that has room for the text;
// false where it would leave the band, touch the horizontal axis or one of
// `taken`.
bool PlaceYLabel(const std::string& text, int py, int axisX, int axisY, const GraphicsRect* taken,
                 int count, GraphicsRect& at) {
  int width = TextWidth(text);
  int right = axisX + GlyphSize;  // a cell display keeps the axis's cell beside the text
  int left = axisX - GlyphSize - width + 1;
  int x = right + width <= FrameWidth ? right : left;
  at = {x, py - GlyphSize / 2, x + width - 1, py + GlyphSize / 2 - 1};
  if (at.left < 0 || at.right >= FrameWidth || at.top < LabelTop || at.bottom > LabelBottom)
    return false;
  if (at.top <= axisY + TickHalfLength + LabelGap && at.bottom >= axisY - TickHalfLength - LabelGap)
    return false;
  for (int i = 0; i < count; i++)
    if (Overlap(at, taken[i]))
      return false;
  return true;
}

void DrawAxisLabel(const GraphicsRect& at, const std::string& text) {
  OutTextXY(at.left, at.top, text);
  if (Picture.shownLabels.count < 4)
    Picture.shownLabels.label[Picture.shownLabels.count++] = {at, text};
}

// True when some pixel of `r` is not the ground: a label that the picture
// has since cleared (ERASE, a viewport cleared over it) is not brought back.
bool HasInk(const GraphicsRect& r) {
  for (int y = r.top; y <= r.bottom; y++)
    for (int x = r.left; x <= r.right; x++)
      if (GetPixel(x, y) != 0)
        return true;
  return false;
}

// Draws the labels again on a ground of their own, one pixel round each,
// over whatever the curves drew there. Position, viewport and style stay.
void StampAxisLabels() {
  if (Picture.shownLabels.count == 0)
    return;
  GraphicsRect view = GetViewport();
  bool clip = ViewportClips();
  int x = GetX(), y = GetY();
  int colour = GetDrawColour();
  TextDirection direction = GetTextDirection();
  int size = GetTextSize();
  bool bold = GetTextBold();
  WriteMode mode = GetWriteMode();
  SetWriteMode(WriteMode::Copy);
  SetTextStyle(TextDirection::Horizontal, 1);
  SetTextBold(false);
  SetTextJustify(TextHorizontal::Left, TextVertical::Top);
  SetDrawColour(PictureSettings.axisColour);
  for (int i = 0; i < Picture.shownLabels.count; i++) {
    const AxisLabel& l = Picture.shownLabels.label[i];
    if (!HasInk(l.at))
      continue;
    GraphicsRect ground = {std::max(l.at.left - 1, 0), std::max(l.at.top - 1, 0),
                           std::min(l.at.right + 1, FrameWidth - 1),
                           std::min(l.at.bottom + 1, FrameHeight - 1)};
    SetViewport(ground, true);
    ClearViewport();
    SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
    OutTextXY(l.at.left, l.at.top, l.text);
  }
  SetTextJustify(TextHorizontal::Left, TextVertical::Bottom);
  SetTextStyle(direction, size);
  SetTextBold(bold);
  SetWriteMode(mode);
  SetDrawColour(colour);
  SetViewport(view, clip);
  MoveTo(x, y);
}

// The axes through the origin, or along the picture's edge where the origin
// is outside the window; ticks at the step's multiples. The horizontal
// axis is labelled with the window's left and right ends at the picture's
// edges, the vertical one at its outermost ticks that leave room.
void DrawAxes() {
  SetDrawColour(PictureSettings.axisColour);
  SetLineStyle(LineStyle::Solid, 0, 1);
  SetWriteMode(WriteMode::Copy);
  SetTextStyle(TextDirection::Horizontal, 1);
  SetTextBold(false);
  double l = ToDouble(PictureSettings.windowLeft), r = ToDouble(PictureSettings.windowRight);
  double b = ToDouble(PictureSettings.windowBottom), t = ToDouble(PictureSettings.windowTop);
  int axisY = Clamp(static_cast<int>(std::lround(PixelOfY(0))), 0, FrameHeight - 1);
  int axisX = Clamp(static_cast<int>(std::lround(PixelOfX(0))), 0, FrameWidth - 1);
  DrawLine(0, axisY, FrameWidth - 1, axisY);
  DrawLine(axisX, 0, axisX, FrameHeight - 1);
  double sx = TickStep(r - l), sy = TickStep(t - b);
  if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy)))
    return;  // no window a WINDOW could set: axes without ticks or labels
  for (double k = std::ceil(l / sx); k * sx <= r; k++) {
    int px = static_cast<int>(std::lround(PixelOfX(k * sx)));
    DrawLine(px, axisY - TickHalfLength, px, axisY + TickHalfLength);
  }
  for (double k = std::ceil(b / sy); k * sy <= t; k++) {
    int py = static_cast<int>(std::lround(PixelOfY(k * sy)));
    DrawLine(axisX - TickHalfLength, py, axisX + TickHalfLength, py);
  }
  // The ends of the horizontal axis go beside it: below where there is
  // room, else above. An axis in the band keeps them in the band; one under
  // a place of the prompt box has them there too (a histogram's bars stand
  // on such an axis, and labels above it would be lost in them).
  int below = axisY + TickHalfLength + LabelGap;
  int above = axisY - TickHalfLength - LabelGap - GlyphSize;
  bool inBand = axisY >= LabelTop && axisY <= LabelBottom;
  int lowest = inBand ? LabelBottom : FrameHeight - 1;
  int textY = below + GlyphSize - 1 <= lowest ? below : above;
  // A vertical axis at the edge (or through a long label) pushes the label inwards past it.
  std::string leftText = LabelText(l, r - l), rightText = LabelText(r, r - l);
  int leftWidth = TextWidth(leftText), rightWidth = TextWidth(rightText);
  int leftX = 1, rightX = FrameWidth - 1 - rightWidth;
  int clear = GlyphSize;  // from the axis to a label beside it
  if (axisX - clear < leftX + leftWidth)
    leftX = std::max(leftX, axisX + clear);
  if (axisX + clear >= rightX)
    rightX = std::min(rightX, axisX - clear - rightWidth + 1);
  GraphicsRect taken[2] = {
      {leftX, textY, leftX + leftWidth - 1, textY + GlyphSize - 1},
      {rightX, textY, rightX + rightWidth - 1, textY + GlyphSize - 1},
  };
  SetTextJustify(TextHorizontal::Left, TextVertical::Top);
  DrawAxisLabel(taken[0], leftText);
  DrawAxisLabel(taken[1], rightText);
  // The vertical axis: the highest tick and the lowest one whose labels fit.
  long first = static_cast<long>(std::ceil(b / sy)), last = static_cast<long>(std::floor(t / sy));
  GraphicsRect top = {}, bottom = {};
  long topTick = first - 1;
  for (long k = last; k >= first && topTick < first; k--)
    if (PlaceYLabel(LabelText(k * sy, t - b), static_cast<int>(std::lround(PixelOfY(k * sy))),
                    axisX, axisY, taken, 2, top))
      topTick = k;
  long bottomTick = topTick;
  for (long k = first; k < topTick && bottomTick == topTick; k++)
    if (PlaceYLabel(LabelText(k * sy, t - b), static_cast<int>(std::lround(PixelOfY(k * sy))),
                    axisX, axisY, taken, 2, bottom))
      bottomTick = k;
  if (topTick >= first)
    DrawAxisLabel(top, LabelText(topTick * sy, t - b));
  if (bottomTick < topTick)
    DrawAxisLabel(bottom, LabelText(bottomTick * sy, t - b));
  SetTextJustify(TextHorizontal::Left, TextVertical::Bottom);
}

// A fresh picture: the background, the axes when they are on, no curves yet.
void PreparePicture(bool axes) {
  SetBackColour(PictureSettings.backgroundColour);
  Picture.curveNumber = 0;
  Picture.pictureAxes = axes;
  Picture.shownLabels.count = 0;
  if (axes)
    DrawAxes();
}

// ---- Drawing again ------------------------------------------------------------

void ReplayItem(DisplayItem* item) {
  ApplyStyle(item->style);
  Picture.curveNumber = item->firstCurve;  // a SETCOLOR between graphs started the count again
  Cell* node = item->node;
  Cell* result = nullptr;
  switch (node->op) {
  case OP_FREQUENCIES:
  case OP_HISTOGRAM:
    PlaneRedrawing.frequencies(node, result, true, DrawPass::Replay);
    break;
  case OP_FIELD:
    PlaneRedrawing.field(node, DrawPass::Replay);
    break;
  case OP_TRAJ:
  case OP_LEVELC:
    PlaneRedrawing.trajectory(node, result, node->op == OP_LEVELC, DrawPass::Replay);
    break;
  case OP_DOTGRAPH:
  case OP_GRAPH:
  case OP_QUICKG:
  case OP_SKETCH:
  case OP_PARAMG:
  case OP_POLARG:
    PlaneRedrawing.graph(node, DrawPass::Replay);
    break;
  default:
    DrawingCommand(node, DrawPass::Replay);
  }
  FreeCells(result);
}

// Draws a picture again from its display list in the current window.
void ReplayList(const DisplayList& list, bool axes) {
  DrawingStyle saved = CurrentStyle();
  int savedColour = PictureSettings.drawingColour;
  ClearDevice();
  ResetGraphicsState();
  PreparePicture(axes);
  for (DisplayItem* item = list.head; item && ErrorText.empty(); item = item->next)
    ReplayItem(item);
  StampAxisLabels();
  ApplyStyle(saved);
  PictureSettings.drawingColour = savedColour;
}

void Replay() { ReplayList(Picture.current, Picture.current.axes); }

// ---- The finished picture's keys ------------------------------------------------

constexpr int ZoomKey = Keys::CtrlZ;
constexpr int UnzoomKey = Keys::CtrlU;

// A picture with nothing recorded to draw again (a loaded one, or one whose
// commands could not be kept) is not zoomed: the key beeps.
void ZoomIn() {
  if (Picture.current.zoomDepth >= MaxZoomLevels || Picture.current.incomplete ||
      !Picture.current.head) {
    Beep();
    return;
  }
  double cx = GraphXOfPixel(CrossHairX), cy = GraphYOfPixel(CrossHairY);
  double hw = (ToDouble(PictureSettings.windowRight) - ToDouble(PictureSettings.windowLeft)) / 4;
  double hh = (ToDouble(PictureSettings.windowTop) - ToDouble(PictureSettings.windowBottom)) / 4;
  GraphWindow zoomed = {ToReal6(cx - hw), ToReal6(cx + hw), ToReal6(cy - hh), ToReal6(cy + hh)};
  if (!(zoomed.left < zoomed.right) || !(zoomed.bottom < zoomed.top)) {
    Beep();  // the numbers cannot tell the bounds apart any more
    return;
  }
  Picture.current.zoomStack[Picture.current.zoomDepth++] = CurrentGraphWindow();
  SetCurrentGraphWindow(zoomed);
  CrossHairX = FrameWidth / 2;
  CrossHairY = FrameHeight / 2;
  Replay();
}

void ZoomOut() {
  if (Picture.current.zoomDepth == 0) {
    Beep();
    return;
  }
  double cx = GraphXOfPixel(CrossHairX), cy = GraphYOfPixel(CrossHairY);
  SetCurrentGraphWindow(Picture.current.zoomStack[--Picture.current.zoomDepth]);
  CrossHairX = Clamp(static_cast<int>(std::lround(PixelOfX(cx))), 0, FrameWidth - 1);
  CrossHairY = Clamp(static_cast<int>(std::lround(PixelOfY(cy))), 0, FrameHeight - 1);
  Replay();
}

bool PlaneKey(int key) {
  if (key == ZoomKey)
    ZoomIn();
  else if (key == UnzoomKey)
    ZoomOut();
  else
    return false;
  return true;
}

void KeepPlane() {
  Picture.current.window = CurrentGraphWindow();
  Picture.current.axes = Picture.pictureAxes;
  CopyList(Picture.current, Picture.kept);
}

void BringBackPlane() {
  CopyList(Picture.kept, Picture.current);
  SetCurrentGraphWindow(Picture.kept.window);
  Picture.pictureAxes = Picture.kept.axes;
}

void PlaneCoordinates(int x, int y, char* text, int size) {
  std::snprintf(text, size, "x = %s   y = %s",
                LabelText(GraphXOfPixel(x), GraphWindowWidth()).c_str(),
                LabelText(GraphYOfPixel(y), GraphWindowHeight()).c_str());
}

}  // namespace

const PictureModule PlanePictures = {
    "^Z to Zoom, ^U to UnZoom, F2 to print graph, F7 to save graph",
    GraphPlace::Memory2D,
    true,
    PlaneKey,
    KeepPlane,
    BringBackPlane,
    PlaneCoordinates,
    StampAxisLabels,
};

void InitGraphics2DModule() {
  MaxColour = DisplayMaxColour();
  PictureSettings.drawingColour = MaxColour;
  PictureSettings.axisColour = MaxColour == 1 ? 1 : LightGray;
}

// ---- Mapping --------------------------------------------------------------------
// The window spans the picture's 640 by 480 pixels, so the centre pixel
// (320, 240), where the cross-hair starts, is the window's centre; the
// right and bottom bounds fall just past the last column and row.

double PixelOfX(double x) {
  double l = ToDouble(PictureSettings.windowLeft), r = ToDouble(PictureSettings.windowRight);
  return (x - l) / (r - l) * FrameWidth;
}
double PixelOfY(double y) {
  double b = ToDouble(PictureSettings.windowBottom), t = ToDouble(PictureSettings.windowTop);
  return (t - y) / (t - b) * FrameHeight;
}
double GraphXOfPixel(double px) {
  double l = ToDouble(PictureSettings.windowLeft), r = ToDouble(PictureSettings.windowRight);
  return l + px / FrameWidth * (r - l);
}
double GraphYOfPixel(double py) {
  double b = ToDouble(PictureSettings.windowBottom), t = ToDouble(PictureSettings.windowTop);
  return t - py / FrameHeight * (t - b);
}

// ---- Shared drawing helpers -------------------------------------------------------

bool CellAsReal(const Cell* c, double& x) {
  if (!c || c->kind != CellKind::Constant)
    return false;
  const Value& v = c->value;
  switch (v.kind) {
  case ValueKind::Real:
  case ValueKind::HexInteger:
  case ValueKind::BinInteger:
    x = ToDouble(v.re);
    return std::isfinite(x);
  case ValueKind::Complex:
    x = ToDouble(v.re);
    return ToDouble(v.im) == 0 && std::isfinite(x);
  case ValueKind::BigNumber: {
    Real6 re, im;
    BigNumberToReals(v, re, im);
    x = ToDouble(re);
    return ToDouble(im) == 0;
  }
  default:
    return false;
  }
}

bool EvaluateReal(Cell* code, double& x) {
  Cell* r = nullptr;
  bool owned = EvaluateShared(code, r);
  bool ok = ErrorText.empty() && CellAsReal(r, x);
  if (owned)
    FreeCells(r);
  return ok;
}

int NodeOperands(Cell* node, Cell** at, int max) {
  int n = 0;
  for (Cell* c = node->operands; c; c = c->next) {
    if (n < max)
      at[n] = c;
    n++;
  }
  return n;
}

void StartPlaneDrawing(DrawPass pass) {
  if (pass == DrawPass::Live && BeginPicture(PlanePictures)) {
    FreeList(Picture.current);
    PreparePicture(PictureSettings.axes);
  }
  if (pass == DrawPass::Live)
    Picture.commandFirstCurve = Picture.curveNumber;
  SetWriteMode(WriteMode::Copy);
  SetDrawColour(PictureSettings.drawingColour);
  SetLineStyle(Picture.currentLineStyle, 0, Picture.lineThickness);
  SetTextBold(Picture.boldText);
  SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
}

void StartCurve() {
  // Bright colours first: they show on the black background.
  constexpr uint8_t Cycle[] = {White,      Yellow,       LightCyan, LightRed,
                               LightGreen, LightMagenta, LightBlue, LightGray};
  constexpr LineStyle Styles[] = {LineStyle::Solid, LineStyle::Dashed, LineStyle::Dotted,
                                  LineStyle::Center};
  int n = Picture.curveNumber++;
  if (!PictureSettings.varyLines || n == 0) {
    SetDrawColour(PictureSettings.drawingColour);
    SetLineStyle(Picture.currentLineStyle, 0, Picture.lineThickness);
    return;
  }
  if (MaxColour == 1) {
    SetLineStyle(Styles[n % 4], 0, Picture.lineThickness);
    return;
  }
  int start = 0;
  for (int i = 0; i < 8; i++)
    if (Cycle[i] == PictureSettings.drawingColour)
      start = i;
  int colour = Cycle[(start + n) % 8];
  if (colour == PictureSettings.backgroundColour)
    colour = Cycle[(start + n + 1) % 8];
  SetDrawColour(colour);
}

void StartNewPicture() {
  ClearPicture();
  FreeList(Picture.current);
  Picture.current.zoomDepth = 0;
}

// A command drawn again for a zoom must draw what it drew: the variables its
// formulas read (the A of GRAPH(A*x, x) run in a FOR loop over A) are fixed
// at the numbers they held when it was drawn. Bound variables, functions,
// procedures and anything but a plain number stay as they are.
static void FixFreeVariables(Cell* chain) {
  for (Cell* c = chain; c; c = c->next) {
    if (c->kind == CellKind::Operator) {
      FixFreeVariables(c->operands);
    } else if (c->kind == CellKind::List) {
      FixFreeVariables(c->elements);
    } else if (c->kind == CellKind::Sublist) {
      FixFreeVariables(c->items);
    } else if (c->kind == CellKind::Name && c->args) {
      FixFreeVariables(c->args);
    } else if (c->kind == CellKind::Name && !std::strchr(c->name, static_cast<char>(BoundMark))) {
      const VariableRecord* r = FindVariable(c->name);
      const Cell* v = r && r->kind == VariableRecordKind ? r->value : nullptr;
      if (v && !v->next && v->kind == CellKind::Constant && IsFloatKind(v->value.kind)) {
        c->kind = CellKind::Constant;
        c->value = v->value;  // a float owns nothing
        c->name[0] = 0;
      }
    }
  }
}

void RecordCommand(const Cell* node, DrawPass pass) {
  if (pass == DrawPass::Replay)
    return;
  if (NotEnoughMemory(sizeof(DisplayItem) + 1024)) {
    Picture.current.incomplete = true;
    return;
  }
  // An error or ESC while the command drew leaves the error pending, and a
  // copy is refused then: the picture keeps what was drawn, but a zoom could
  // not draw it again.
  Cell* copy = CopyCell(node);
  if (!copy) {
    Picture.current.incomplete = true;
    return;
  }
  FixFreeVariables(copy->operands);
  AddItem(copy);
}

void RecordEvaluated(int op, Cell* const* values, int count, DrawPass pass) {
  if (pass == DrawPass::Replay)
    return;
  if (NotEnoughMemory(sizeof(DisplayItem) + 1024)) {
    Picture.current.incomplete = true;
    return;
  }
  Cell* operands = nullptr;
  Cell** tail = &operands;
  for (int i = 0; i < count; i++) {
    *tail = values[i] ? CopyCell(values[i]) : NewUndefinedCell();
    if (!*tail) {  // refused while an error is pending
      FreeCells(operands);
      Picture.current.incomplete = true;
      return;
    }
    tail = &(*tail)->next;
  }
  Cell* node = NewOpCell(op, nullptr, nullptr);
  node->operands = operands;
  AddItem(node);
}

DrawingStyle CurrentStyle() {
  return {static_cast<uint8_t>(PictureSettings.drawingColour),
          static_cast<uint8_t>(Picture.currentLineStyle),
          static_cast<uint8_t>(Picture.lineThickness), Picture.boldText, PictureSettings.varyLines};
}

void ApplyStyle(const DrawingStyle& s) {
  PictureSettings.drawingColour = s.colour;
  Picture.currentLineStyle = static_cast<LineStyle>(s.lineStyle);
  Picture.lineThickness = s.thickness;
  Picture.boldText = s.boldText;
  PictureSettings.varyLines = s.vary;
}

// Liang-Barsky against a margin round the picture, so that the integer line
// drawn is short however far off the points lie.
static bool ClipSegment(double& x0, double& y0, double& x1, double& y1) {
  const double lo[2] = {-2, -2}, hi[2] = {FrameWidth + 1.0, FrameHeight + 1.0};
  double t0 = 0, t1 = 1, d[2] = {x1 - x0, y1 - y0}, p0[2] = {x0, y0};
  for (int axis = 0; axis < 2; axis++) {
    for (int side = 0; side < 2; side++) {
      double p = side ? d[axis] : -d[axis];
      double q = side ? hi[axis] - p0[axis] : p0[axis] - lo[axis];
      if (p == 0) {
        if (q < 0)
          return false;
        continue;
      }
      double r = q / p;
      if (p < 0 && r > t0)
        t0 = r;
      if (p > 0 && r < t1)
        t1 = r;
    }
  }
  if (t0 > t1)
    return false;
  x1 = p0[0] + t1 * d[0];
  y1 = p0[1] + t1 * d[1];
  x0 = p0[0] + t0 * d[0];
  y0 = p0[1] + t0 * d[1];
  return true;
}

void PenTo(Pen& pen, double px, double py) {
  if (!std::isfinite(px) || !std::isfinite(py)) {
    pen.down = false;
    return;
  }
  bool chained = false;
  if (pen.down) {
    double x0 = pen.x, y0 = pen.y, x1 = px, y1 = py;
    if (ClipSegment(x0, y0, x1, y1)) {
      int ax = static_cast<int>(std::lround(x0)), ay = static_cast<int>(std::lround(y0));
      const double exact[4] = {x0, y0, x1, y1};
      NoteExactPoints(exact, 2);  // what an export draws at its own size
      if (!pen.chained || GetX() != ax || GetY() != ay)
        MoveTo(ax, ay);
      LineTo(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
      chained = x1 == px && y1 == py;  // the end was not clipped away
    }
  }
  pen = {true, px, py, chained};
}

void DotAt(double px, double py) {
  if (!(px > -1 && px < FrameWidth && py > -1 && py < FrameHeight))
    return;
  int x = static_cast<int>(std::lround(px)), y = static_cast<int>(std::lround(py));
  if (Picture.lineThickness == 3) {
    DrawBar({x - 1, y - 1, x + 1, y + 1});
    return;
  }
  PutPixel(x, y, GetDrawColour());
}

// ---- WINDOW -----------------------------------------------------------------------

void WindowCommand(const Cell* x, const Cell* y, const Cell* z, const Cell* w, bool keep) {
  if (!ErrorText.empty())
    return;
  double l, r, b, t;
  if (!CellAsReal(x, l) || !CellAsReal(y, r) || !CellAsReal(z, b) || !CellAsReal(w, t)) {
    SetError("WINDOW needs four real numbers: left, right, bottom, top");
    return;
  }
  if (!(l < r) || !(b < t)) {
    SetError("WINDOW needs left < right and bottom < top");
    return;
  }
  SetCurrentGraphWindow({ToReal6(l), ToReal6(r), ToReal6(b), ToReal6(t)});
  if (keep)
    return;
  StartNewPicture();
  ResultNotice = "Graphics window set";
}

// ---- Drawing commands ---------------------------------------------------------------

namespace {

constexpr int MaxDrawingOperands = 6;

// The points of two operands that are numbers or lists of numbers of the
// same length: calls `each` with every pair in pixels (NaN where an element
// is not real). False when the operands do not fit.
template <class Each> bool ForEachPoint(const Cell* xs, const Cell* ys, Each each) {
  bool xList = xs && xs->kind == CellKind::List, yList = ys && ys->kind == CellKind::List;
  if (xList != yList)
    return false;
  if (!xList) {
    double x, y;
    if (!CellAsReal(xs, x) || !CellAsReal(ys, y))
      return false;
    each(PixelOfX(x), PixelOfY(y));
    return true;
  }
  if (ChainLength(xs->elements) != ChainLength(ys->elements))
    return false;
  for (const Cell *a = xs->elements, *b = ys->elements; a && b; a = a->next, b = b->next) {
    double x, y;
    bool ok = CellAsReal(a, x) && CellAsReal(b, y);
    each(ok ? PixelOfX(x) : NAN, ok ? PixelOfY(y) : NAN);
  }
  return true;
}

void MarkAt(double px, double py) {
  if (!std::isfinite(px) || !std::isfinite(py))
    return;
  int x = static_cast<int>(std::lround(px)), y = static_cast<int>(std::lround(py));
  int colour = GetDrawColour();
  SetWriteMode(WriteMode::Xor);
  PutPixel(x, y, colour);
  for (int k = 1; k <= MarkArm; k++) {
    PutPixel(x - k, y - k, colour);
    PutPixel(x + k, y - k, colour);
    PutPixel(x - k, y + k, colour);
    PutPixel(x + k, y + k, colour);
  }
  SetWriteMode(WriteMode::Copy);
}

bool FourReals(Cell* const* v, double (&out)[4]) {
  for (int i = 0; i < 4; i++)
    if (!CellAsReal(v[i], out[i]))
      return false;
  return true;
}

void DrawLineCommand(Cell* const* v, bool rectangle) {
  double c[4];
  if (!FourReals(v, c)) {
    SetError(std::string(rectangle ? "RECT" : "LINE") + " needs four real coordinates");
    return;
  }
  double x1 = PixelOfX(c[0]), y1 = PixelOfY(c[1]), x2 = PixelOfX(c[2]), y2 = PixelOfY(c[3]);
  Pen pen;
  PenTo(pen, x1, y1);
  if (rectangle) {
    PenTo(pen, x2, y1);
    PenTo(pen, x2, y2);
    PenTo(pen, x1, y2);
    PenTo(pen, x1, y1);
    return;
  }
  PenTo(pen, x2, y2);
}

void ListLineCommand(Cell* const* v) {
  bool lists = v[0] && v[0]->kind == CellKind::List && v[1] && v[1]->kind == CellKind::List;
  Pen pen;
  bool ok = lists && ForEachPoint(v[0], v[1], [&](double px, double py) {
              if (std::isnan(px))
                PenUp(pen);
              else
                PenTo(pen, px, py);
            });
  if (!ok)
    SetError("LISTG needs two lists of numbers of the same length");
}

void TextCommand(int op, Cell* const* v, int n) {
  double x, y, size = 2;
  bool ok = n >= 3 && CellAsReal(v[0], x) && CellAsReal(v[1], y) && v[2];
  if (ok && n >= 4)
    ok = CellAsReal(v[3], size) && size >= 1 && size <= 10 && size == std::floor(size);
  if (!ok) {
    SetError(std::string(OperatorTable[op].name) +
             " needs real coordinates, a text and a size from 1 to 10");
    return;
  }
  bool vertical = op == OP_VWRITEAT || op == OP_VWRITEATC;
  std::string text = v[2]->kind == CellKind::Constant && v[2]->value.kind == ValueKind::String
                         ? StringText(v[2]->value)
                         : ValueLine(v[2], false, MaxTextRunLength);
  SetTextStyle(vertical ? TextDirection::Vertical : TextDirection::Horizontal,
               static_cast<int>(size));
  SetTextJustify(TextHorizontal::Left, TextVertical::Bottom);
  double px = PixelOfX(x), py = PixelOfY(y);
  if (std::fabs(px) < 1e6 && std::fabs(py) < 1e6)
    OutTextXY(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), text);
}

void FillCommand(Cell* const* v) {
  double x, y, pattern, colour, border;
  bool ok = CellAsReal(v[0], x) && CellAsReal(v[1], y) && CellAsReal(v[2], pattern) &&
            CellAsReal(v[3], colour) && CellAsReal(v[4], border);
  ok = ok && pattern == std::floor(pattern) && pattern >= 0 && pattern <= 11;
  ok = ok && colour == std::floor(colour) && colour >= 0 && colour <= MaxColour;
  ok = ok && border == std::floor(border) && border >= 0 && border <= MaxColour;
  if (!ok) {
    SetError("FILL needs a point, a pattern from 0 to 11, a fill colour and a border colour");
    return;
  }
  if (NotEnoughMemory(FloodFillBytes())) {
    SetError("Not enough memory to fill");
    return;
  }
  double px = PixelOfX(x), py = PixelOfY(y);
  if (!(px > -1 && px < FrameWidth && py > -1 && py < FrameHeight))
    return;
  SetFillStyle(static_cast<FillPattern>(static_cast<int>(pattern)), static_cast<int>(colour));
  FloodFill(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)),
            static_cast<int>(border));
}

void RunDrawing(int op, Cell* const* v, int n) {
  switch (op) {
  case OP_LINE:
  case OP_RECT:
    return DrawLineCommand(v, op == OP_RECT);
  case OP_PLOT:
  case OP_MARK:
  case OP_UNMARK:
    if (!ForEachPoint(v[0], v[1], op == OP_PLOT ? DotAt : MarkAt))
      SetError(std::string(OperatorTable[op].name) +
               " needs real coordinates or two lists of them of the same length");
    return;
  case OP_LISTG:
    return ListLineCommand(v);
  case OP_FILL:
    return FillCommand(v);
  default:
    return TextCommand(op, v, n);
  }
}

}  // namespace

void DrawingCommand(Cell* node, DrawPass pass) {
  Cell* operands[MaxDrawingOperands] = {};
  Cell* values[MaxDrawingOperands] = {};
  int n = NodeOperands(node, operands, MaxDrawingOperands);
  if (n > MaxDrawingOperands)
    n = MaxDrawingOperands;
  for (int i = 0; i < n && ErrorText.empty(); i++)
    values[i] = EvaluateCopy(operands[i]);
  if (ErrorText.empty()) {
    StartPlaneDrawing(pass);
    RunDrawing(node->op, values, n);
    if (ErrorText.empty())
      RecordEvaluated(node->op, values, n, pass);
  }
  for (Cell*& v : values)
    FreeCells(v);
}

// ---- Settings -----------------------------------------------------------------------

void SetThickness(int which) {
  if (which == 1 || which == 2)
    Picture.lineThickness = which == 2 ? 3 : 1;
  else
    Picture.boldText = which == 3;
}

void LineStyleCommand(const Value& v) {
  double d = -1;
  if (IsRealKind(v.kind))
    d = ToDouble(v.re);
  if (d != 0 && d != 1 && d != 2 && d != 3) {
    SetError("LINESTYLE needs 0 (solid), 1 (dotted), 2 (centre) or 3 (dashed)");
    return;
  }
  Picture.currentLineStyle = static_cast<LineStyle>(static_cast<int>(d));
}

int LineStyleNumber() { return static_cast<int>(Picture.currentLineStyle); }

void SetLineStyleNumber(int style) {
  if (style >= 0 && style <= 3)
    Picture.currentLineStyle = static_cast<LineStyle>(style);
}

void PlanePictureState(bool kept, Real6 window[4], bool& axes) {
  GraphWindow w = kept ? Picture.kept.window : CurrentGraphWindow();
  window[0] = w.left;
  window[1] = w.right;
  window[2] = w.bottom;
  window[3] = w.top;
  axes = kept ? Picture.kept.axes : Picture.pictureAxes;
}

bool RedrawPlanePicture(bool kept, const double window[4]) {
  const DisplayList& list = kept ? Picture.kept : Picture.current;
  if (list.incomplete)
    return false;
  GraphWindow saved = CurrentGraphWindow();
  bool axes = Picture.pictureAxes;
  int curves = Picture.curveNumber;
  SetCurrentGraphWindow(
      {ToReal6(window[0]), ToReal6(window[1]), ToReal6(window[2]), ToReal6(window[3])});
  ReplayList(list, false);
  SetCurrentGraphWindow(saved);
  Picture.pictureAxes = axes;
  Picture.curveNumber = curves;
  return true;
}

void AdoptLoadedPlane(const Real6 window[4], bool axes) {
  FreeList(Picture.current);
  Picture.current.incomplete = true;
  SetCurrentGraphWindow({window[0], window[1], window[2], window[3]});
  Picture.pictureAxes = axes;
  Picture.curveNumber = 0;
}

void SetGraphColour(int which, int colour) {
  if (which == 1) {
    PictureSettings.drawingColour = colour;
    Picture.curveNumber = 0;  // the next curve shows the colour just chosen
  } else if (which == 2) {
    PictureSettings.backgroundColour = colour;
    SetBackColour(colour);
    Boxes.graphBoxColour = colour == White ? Blue : White;  // boxes stay readable
    if (GraphShowing)
      ShowPicture();
  } else {
    PictureSettings.axisColour = colour;
  }
}

void EraseGraphics() {
  StartNewPicture();
  FreeList(Picture.kept);
  ForgetLastGraph(GraphPlace::Erased);
  ResultNotice = "Graphics screen erased";
}

// PAUSE: the statement module pauses on the text screen itself; here the
// picture stays in view until a key (ESC interrupts the run).
void PauseCommand() {
  PollInterrupt();
  if (BatchMode || !ErrorText.empty())
    return;
  if (GraphShowing)
    ShowPicture();
  if (GetKey() == Keys::Escape) {
    SetError("Computing interrupted--press any key to continue");
    Interrupted = true;
  }
}

Value CrossHairValue(bool vertical) {
  bool plane = GraphShowing ? PictureOwner == &PlanePictures : LastGraphModule() == &PlanePictures;
  if (!plane)
    return UndefinedValue;
  return RealValue(vertical ? GraphYOfPixel(CrossHairY) : GraphXOfPixel(CrossHairX));
}
