// Graphics: the framebuffer and the drawing library over it (see Graphics.h).
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Font8x8.h"
#include "platform/Heap.h"

// Drawing calls take viewport-relative coordinates, add View.left and View.top, and store colour
// numbers in FrameBuffer. Lines, single pixels, glyphs and images go through Plot, which clips and
// applies the write mode; bars and fills cut their area first and store pattern pixels directly.
// Colours, styles and the current point are shared state that later calls read. Text is drawn as
// pixels and also recorded in TextRuns, from which clears and bars drop the runs that start in
// their area.
uint8_t FrameBuffer[FrameHeight][FrameWidth];
TextRun TextRuns[MaxTextRuns];
int TextRunCount = 0;

// The EGA colours, as 16-colour displays have shown them.
const PaletteColour GraphicsPalette[FrameColours] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

// ORDER: FillPattern Empty .. CloseDot; rows top to bottom, bit 7 leftmost.
constexpr uint8_t FillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // Empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // Solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // Line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LightSlash
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // Slash
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // BackSlash
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // LightBackSlash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // Hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // CrossHatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // Interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WideDot
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CloseDot
};

constexpr GraphicsRect WholeFrame = {0, 0, FrameWidth - 1, FrameHeight - 1};

constexpr int MaxExactPoints = 8;

// The drawing state: what the next drawing call draws with and where, and the
// tap that is told of each drawing with its exact points. One per process, as
// the framebuffer is; ResetGraphicsState puts the styles back.
struct DrawingState {
  GraphicsRect view = WholeFrame;      // the viewport, absolute
  bool clip = true;                    // drawing is clipped to the viewport
  int drawColour = White;              // the colour lines, points and text are drawn in
  int backColour = Black;              // the colour a clear fills with
  bool monochrome = false;             // the display shows two colours only
  LineStyle style = LineStyle::Solid;  // the line style
  uint16_t pattern = 0xFFFF;           // the line pattern's bits, for LineStyle::User and the rest
  int thickness = 1;                   // line width in pixels
  WriteMode mode = WriteMode::Copy;    // copy or XOR
  FillPattern fill = FillPattern::Solid;  // the fill style
  int fillColour = White;                 // the colour fills are drawn in
  uint8_t fillBits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};  // the fill's rows
  TextDirection direction = TextDirection::Horizontal;                     // text across or up
  int textScale = 1;                                                       // text magnification
  TextHorizontal justifyH = TextHorizontal::Left;  // text placed from the point across
  TextVertical justifyV = TextVertical::Top;       // and up or down
  bool bold = false;                               // text drawn bold
  int curX = 0, curY = 0;                          // the current point, viewport-relative
  int patternPhase = 0;    // pixels of the line pattern used since the last MoveTo
  bool chainOpen = false;  // the last drawing was a LineTo ending at curX, curY

  const DrawingTap* tap = nullptr;     // told of each drawing, or none
  double exactXY[2 * MaxExactPoints];  // fractional points noted for the tap
  int exactCount = 0;                  // points in exactXY
};
DrawingState Drawing;

// The fractional point noted for the absolute pixel (ax, ay), else the pixel.
void ExactPoint(int ax, int ay, double& x, double& y) {
  for (int i = 0; i < Drawing.exactCount; i++)
    if (std::lround(Drawing.exactXY[2 * i]) == ax &&
        std::lround(Drawing.exactXY[2 * i + 1]) == ay) {
      x = Drawing.exactXY[2 * i];
      y = Drawing.exactXY[2 * i + 1];
      return;
    }
  x = ax;
  y = ay;
}

// A segment between viewport-relative end points, told to the tap.
void TapLine(int x1, int y1, int x2, int y2) {
  double ax, ay, bx, by;
  ExactPoint(x1 + Drawing.view.left, y1 + Drawing.view.top, ax, ay);
  ExactPoint(x2 + Drawing.view.left, y2 + Drawing.view.top, bx, by);
  Drawing.tap->line(ax, ay, bx, by);
}

void TapPolygon(const GraphicsPoint* points, int count, bool fill) {
  double xy[2 * 64];
  count = std::min(count, 64);
  for (int i = 0; i < count; i++)
    ExactPoint(points[i].x + Drawing.view.left, points[i].y + Drawing.view.top, xy[2 * i],
               xy[2 * i + 1]);
  Drawing.tap->polygon(xy, count, fill);
}

bool InFrame(int ax, int ay) { return ax >= 0 && ay >= 0 && ax < FrameWidth && ay < FrameHeight; }

// Whether an absolute pixel may be drawn: inside the framebuffer and, while
// clipping, inside the viewport.
bool Drawable(int ax, int ay) {
  if (!InFrame(ax, ay))
    return false;
  return !Drawing.clip || (ax >= Drawing.view.left && ax <= Drawing.view.right &&
                           ay >= Drawing.view.top && ay <= Drawing.view.bottom);
}

void Plot(int ax, int ay, int colour, WriteMode mode) {
  if (!Drawable(ax, ay))
    return;
  uint8_t& p = FrameBuffer[ay][ax];
  p = mode == WriteMode::Xor ? static_cast<uint8_t>((p ^ colour) & 15)
                             : static_cast<uint8_t>(colour);
}

uint8_t FillPixel(int ax, int ay) {
  return (Drawing.fillBits[ay & 7] & (0x80 >> (ax & 7))) ? static_cast<uint8_t>(Drawing.fillColour)
                                                         : 0;
}

// One pixel of a line at absolute (ax, ay), in the pattern and thickness;
// `xMajor` picks the direction the thick line widens across.
void PlotLinePixel(int ax, int ay, bool xMajor) {
  bool on = Drawing.pattern & (0x8000 >> (Drawing.patternPhase & 15));
  Drawing.patternPhase++;
  if (!on)
    return;
  Plot(ax, ay, Drawing.drawColour, Drawing.mode);
  if (Drawing.thickness != 3)
    return;
  if (xMajor) {
    Plot(ax, ay - 1, Drawing.drawColour, Drawing.mode);
    Plot(ax, ay + 1, Drawing.drawColour, Drawing.mode);
  } else {
    Plot(ax - 1, ay, Drawing.drawColour, Drawing.mode);
    Plot(ax + 1, ay, Drawing.drawColour, Drawing.mode);
  }
}

// Bresenham between absolute end points, both included unless `skipFirst`
// (a LineTo chain and a polygon draw each shared vertex once, so that XOR
// drawings undo exactly).
void Segment(int x1, int y1, int x2, int y2, bool skipFirst) {
  // `dy` is kept negative, so `err` holds the balance of both axes. From (0,0) to (3,1), dx is 3,
  // dy is -1 and err starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  bool xMajor = dx >= -dy;
  int err = dx + dy;
  for (bool first = true;; first = false) {
    // A skipped pixel uses no pattern bit either. A segment of zero length with `skipFirst` draws
    // nothing.
    if (!(first && skipFirst))
      PlotLinePixel(x1, y1, xMajor);
    if (x1 == x2 && y1 == y2)
      return;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Clamps huge coordinates so that a line far outside the picture neither
// overflows nor takes forever: end points are limited to a band around it.
int Limit(int v) { return std::clamp(v, -4 * FrameWidth, 5 * FrameWidth); }

void RelativeSegment(int x1, int y1, int x2, int y2, bool skipFirst) {
  Segment(Limit(x1 + Drawing.view.left), Limit(y1 + Drawing.view.top),
          Limit(x2 + Drawing.view.left), Limit(y2 + Drawing.view.top), skipFirst);
}

// The absolute rectangle of a viewport-relative one, corners put in order and
// cut to what may be drawn; false when nothing is left.
bool DrawableRect(GraphicsRect r, GraphicsRect& out) {
  if (r.left > r.right)
    std::swap(r.left, r.right);
  if (r.top > r.bottom)
    std::swap(r.top, r.bottom);
  GraphicsRect limit = Drawing.clip ? Drawing.view : WholeFrame;
  out.left = std::max(static_cast<long>(r.left) + Drawing.view.left, static_cast<long>(limit.left));
  out.right =
      std::min(static_cast<long>(r.right) + Drawing.view.left, static_cast<long>(limit.right));
  out.top = std::max(static_cast<long>(r.top) + Drawing.view.top, static_cast<long>(limit.top));
  out.bottom =
      std::min(static_cast<long>(r.bottom) + Drawing.view.top, static_cast<long>(limit.bottom));
  return out.left <= out.right && out.top <= out.bottom;
}

// Drops the text runs that start inside the absolute rectangle.
void DropTextRuns(const GraphicsRect& a) {
  // Compacts the array in place: `kept` never passes `i`, and the surviving runs stay in order. A
  // run that starts outside the rectangle stays, even if it reaches in.
  int kept = 0;
  for (int i = 0; i < TextRunCount; i++) {
    const TextRun& t = TextRuns[i];
    if (t.x >= a.left && t.x <= a.right && t.y >= a.top && t.y <= a.bottom)
      continue;
    TextRuns[kept++] = t;
  }
  TextRunCount = kept;
}

// Checks no bounds and ignores the write mode; the rectangle must already lie inside the frame.
void FillAbsolute(const GraphicsRect& a) {
  for (int y = a.top; y <= a.bottom; y++)
    for (int x = a.left; x <= a.right; x++)
      FrameBuffer[y][x] = FillPixel(x, y);
}

void StartChain(int x, int y) {
  Drawing.curX = x;
  Drawing.curY = y;
  Drawing.patternPhase = 0;
  Drawing.chainOpen = false;
}

}  // namespace

void ResetGraphicsState() {
  Drawing.view = WholeFrame;
  Drawing.clip = true;
  Drawing.drawColour = White;
  Drawing.backColour = Black;
  SetLineStyle(LineStyle::Solid, 0xFFFF, 1);
  Drawing.mode = WriteMode::Copy;
  SetFillStyle(FillPattern::Solid, White);
  Drawing.direction = TextDirection::Horizontal;
  Drawing.textScale = 1;
  Drawing.justifyH = TextHorizontal::Left;
  Drawing.justifyV = TextVertical::Top;
  Drawing.bold = false;
  StartChain(0, 0);
}

void SetViewport(GraphicsRect r, bool clip) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, FrameWidth - 1);
  r.bottom = std::min(r.bottom, FrameHeight - 1);
  if (r.left > r.right || r.top > r.bottom)
    return;
  Drawing.view = r;
  Drawing.clip = clip;
  StartChain(0, 0);
}

GraphicsRect GetViewport() { return Drawing.view; }
bool ViewportClips() { return Drawing.clip; }

void ClearViewport() {
  for (int y = Drawing.view.top; y <= Drawing.view.bottom; y++)
    std::memset(&FrameBuffer[y][Drawing.view.left], 0, Drawing.view.right - Drawing.view.left + 1);
  DropTextRuns(Drawing.view);
  StartChain(0, 0);
}

void ClearDevice() {
  std::memset(FrameBuffer, 0, sizeof FrameBuffer);
  TextRunCount = 0;
  Drawing.exactCount = 0;
  StartChain(0, 0);
}

void SetDrawColour(int colour) { Drawing.drawColour = colour & 15; }
int GetDrawColour() { return Drawing.drawColour; }
void SetBackColour(int colour) { Drawing.backColour = colour & 15; }
int GetBackColour() { return Drawing.backColour; }
int DisplayMaxColour() { return Drawing.monochrome ? 1 : FrameColours - 1; }
void SetMonochromeDisplay(bool monochrome) { Drawing.monochrome = monochrome; }

void SetLineStyle(LineStyle style, uint16_t pattern, int thickness) {
  Drawing.style = style;
  Drawing.pattern = style == LineStyle::User ? pattern : LinePatterns[static_cast<int>(style)];
  Drawing.thickness = thickness == 3 ? 3 : 1;
}
LineStyle GetLineStyle() { return Drawing.style; }
int GetLineThickness() { return Drawing.thickness; }
void SetWriteMode(WriteMode mode) { Drawing.mode = mode; }
WriteMode GetWriteMode() { return Drawing.mode; }

void PutPixel(int x, int y, int colour) {
  if (Drawing.tap)
    Drawing.tap->pixel(x + Drawing.view.left, y + Drawing.view.top, colour & 15, Drawing.mode);
  Plot(Limit(x + Drawing.view.left), Limit(y + Drawing.view.top), colour & 15, Drawing.mode);
}

int GetPixel(int x, int y) {
  int ax = x + Drawing.view.left, ay = y + Drawing.view.top;
  return InFrame(ax, ay) ? FrameBuffer[ay][ax] : 0;
}

void MoveTo(int x, int y) { StartChain(x, y); }
void MoveRel(int dx, int dy) { StartChain(Drawing.curX + dx, Drawing.curY + dy); }
int GetX() { return Drawing.curX; }
int GetY() { return Drawing.curY; }

void LineTo(int x, int y) {
  if (Drawing.tap)
    TapLine(Drawing.curX, Drawing.curY, x, y);
  RelativeSegment(Drawing.curX, Drawing.curY, x, y, Drawing.chainOpen);
  Drawing.curX = x;
  Drawing.curY = y;
  Drawing.chainOpen = true;
}

void LineRel(int dx, int dy) { LineTo(Drawing.curX + dx, Drawing.curY + dy); }

void DrawLine(int x1, int y1, int x2, int y2) {
  if (Drawing.tap)
    TapLine(x1, y1, x2, y2);
  Drawing.patternPhase = 0;
  RelativeSegment(x1, y1, x2, y2, false);
  Drawing.chainOpen = false;
}

void DrawRectangle(GraphicsRect r) {
  GraphicsPoint corners[4] = {
      {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  if (r.left == r.right || r.top == r.bottom)
    DrawLine(r.left, r.top, r.right, r.bottom);
  else
    DrawPolygon(corners, 4);
}

void DrawPolygon(const GraphicsPoint* points, int count) {
  if (count <= 0)
    return;
  if (Drawing.tap)
    TapPolygon(points, count, false);
  Drawing.patternPhase = 0;
  if (count == 1)
    RelativeSegment(points[0].x, points[0].y, points[0].x, points[0].y, false);
  for (int i = 0; count > 1 && i < count; i++) {
    const GraphicsPoint& a = points[i];
    const GraphicsPoint& b = points[(i + 1) % count];
    RelativeSegment(a.x, a.y, b.x, b.y, true);
  }
  Drawing.chainOpen = false;
}

void SetFillStyle(FillPattern pattern, int colour) {
  if (pattern == FillPattern::User)
    pattern = FillPattern::Solid;
  Drawing.fill = pattern;
  Drawing.fillColour = colour & 15;
  std::memcpy(Drawing.fillBits, FillPatterns[static_cast<int>(pattern)], 8);
}

void SetFillPattern(const uint8_t rows[8], int colour) {
  Drawing.fill = FillPattern::User;
  Drawing.fillColour = colour & 15;
  std::memcpy(Drawing.fillBits, rows, 8);
}

FillPattern GetFillPattern() { return Drawing.fill; }
int GetFillColour() { return Drawing.fillColour; }

void DrawBar(GraphicsRect r) {
  GraphicsRect a;
  if (!DrawableRect(r, a))
    return;
  if (Drawing.tap)
    Drawing.tap->bar(a);
  FillAbsolute(a);
  DropTextRuns(a);
}

void FillPolygonInterior(const GraphicsPoint* points, int count) {
  if (count < 3)
    return;
  if (Drawing.tap)
    TapPolygon(points, count, true);
  int top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; i++) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  GraphicsRect limit = Drawing.clip ? Drawing.view : WholeFrame;
  top = std::max(top + Drawing.view.top, limit.top) - Drawing.view.top;
  bottom = std::min(bottom + Drawing.view.top, limit.bottom) - Drawing.view.top;
  constexpr int MaxCrossings = 64;
  double cross[MaxCrossings];
  for (int y = top; y <= bottom; y++) {
    int n = 0;
    for (int i = 0; i < count && n < MaxCrossings; i++) {
      const GraphicsPoint& a = points[i];
      const GraphicsPoint& b = points[(i + 1) % count];
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
        cross[n++] = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
    }
    std::sort(cross, cross + n);
    int ay = y + Drawing.view.top;
    for (int k = 0; k + 1 < n; k += 2) {
      double from =
          std::max(std::ceil(cross[k]) + Drawing.view.left, static_cast<double>(limit.left));
      double to =
          std::min(std::floor(cross[k + 1]) + Drawing.view.left, static_cast<double>(limit.right));
      for (int ax = static_cast<int>(from); ax <= static_cast<int>(to); ax++)
        FrameBuffer[ay][ax] = FillPixel(ax, ay);
    }
  }
}

void FillPolygon(const GraphicsPoint* points, int count) {
  FillPolygonInterior(points, count);
  // The outline comes last, so the fill cannot cover it; it also draws the lowest row, which the
  // interior leaves out.
  DrawPolygon(points, count);
}

// One bit per pixel for `seen` and one int32_t per pixel for `stack`; this must agree with the two
// HeapTake calls in FloodFill.
long FloodFillBytes() {
  return static_cast<long>(FrameWidth) * FrameHeight / 8 +
         static_cast<long>(FrameWidth) * FrameHeight * sizeof(int32_t);
}

void FloodFill(int x, int y, int border) {
  int ax = x + Drawing.view.left, ay = y + Drawing.view.top;
  GraphicsRect limit = Drawing.clip ? Drawing.view : WholeFrame;
  if (ax < limit.left || ax > limit.right || ay < limit.top || ay > limit.bottom ||
      FrameBuffer[ay][ax] == (border & 15))
    return;
  constexpr int Pixels = FrameWidth * FrameHeight;
  auto* seen = static_cast<uint8_t*>(HeapTake(Pixels / 8));
  auto* stack = static_cast<int32_t*>(HeapTake(Pixels * sizeof(int32_t)));
  std::memset(seen, 0, Pixels / 8);
  int depth = 0;
  // Every pixel is pushed at most once (marked when pushed), so the stack never overflows.
  auto push = [&](int px, int py) {
    if (px < limit.left || px > limit.right || py < limit.top || py > limit.bottom)
      return;
    int i = py * FrameWidth + px;
    if ((seen[i >> 3] & (1 << (i & 7))) || FrameBuffer[py][px] == (border & 15))
      return;
    seen[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
    stack[depth++] = i;
  };
  push(ax, ay);
  while (depth > 0) {
    int i = stack[--depth];
    int px = i % FrameWidth, py = i / FrameWidth;
    push(px + 1, py);
    push(px - 1, py);
    push(px, py + 1);
    push(px, py - 1);
  }
  if (Drawing.tap)
    Drawing.tap->flood(seen);
  // Painted only now: a pattern pixel of the border colour must not stop the fill.
  for (int i = 0; i < Pixels; i++)
    if (seen[i >> 3] & (1 << (i & 7)))
      FrameBuffer[i / FrameWidth][i % FrameWidth] = FillPixel(i % FrameWidth, i / FrameWidth);
  HeapGive(stack);
  HeapGive(seen);
}

// One byte per pixel with inclusive corners, so columns 10 to 19 count as 10. The limits match
// those in GetImage, so the figure suits the block it takes.
long ImageBytes(GraphicsRect r) {
  long w = std::abs(static_cast<long>(r.right) - r.left) + 1;
  long h = std::abs(static_cast<long>(r.bottom) - r.top) + 1;
  w = std::min(w, static_cast<long>(FrameWidth));
  h = std::min(h, static_cast<long>(FrameHeight));
  return w * h;
}

void GetImage(GraphicsRect r, GraphicsImage& out) {
  FreeImage(out);
  if (r.left > r.right)
    std::swap(r.left, r.right);
  if (r.top > r.bottom)
    std::swap(r.top, r.bottom);
  out.width = std::min(r.right - r.left + 1, FrameWidth);
  out.height = std::min(r.bottom - r.top + 1, FrameHeight);
  out.pixels = static_cast<uint8_t*>(HeapTake(static_cast<size_t>(out.width) * out.height));
  for (int y = 0; y < out.height; y++)
    for (int x = 0; x < out.width; x++) {
      int ax = r.left + x + Drawing.view.left, ay = r.top + y + Drawing.view.top;
      out.pixels[y * out.width + x] = InFrame(ax, ay) ? FrameBuffer[ay][ax] : 0;
    }
}

void PutImage(int x, int y, const GraphicsImage& image, WriteMode mode) {
  for (int iy = 0; iy < image.height; iy++)
    for (int ix = 0; ix < image.width; ix++)
      Plot(Limit(x + ix + Drawing.view.left), Limit(y + iy + Drawing.view.top),
           image.pixels[iy * image.width + ix], mode);
}

void FreeImage(GraphicsImage& image) {
  HeapGive(image.pixels);
  image = GraphicsImage{};
}

void SetTextStyle(TextDirection direction, int size) {
  Drawing.direction = direction;
  Drawing.textScale = std::clamp(size, 1, 10);
}

void SetTextJustify(TextHorizontal h, TextVertical v) {
  Drawing.justifyH = h;
  Drawing.justifyV = v;
}

void SetTextBold(bool bold) { Drawing.bold = bold; }
TextDirection GetTextDirection() { return Drawing.direction; }
bool GetTextBold() { return Drawing.bold; }
int GetTextSize() { return Drawing.textScale; }

int TextWidth(std::string_view text) {
  return 8 * Drawing.textScale * static_cast<int>(text.size()) +
         (Drawing.bold && !text.empty() ? 1 : 0);
}

int TextHeight(std::string_view) { return 8 * Drawing.textScale; }

namespace {

// Draws one glyph with its top left (horizontal) or bottom left (vertical)
// at the absolute pixel; `shift` moves it along the reading direction.
void DrawGlyph(int ax, int ay, uint8_t code, int shift) {
  int s = Drawing.textScale;
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) {
      if (!(Font8x8[code][r] & (0x80 >> c)))
        continue;
      for (int i = 0; i < s; i++)
        for (int j = 0; j < s; j++) {
          if (Drawing.direction == TextDirection::Horizontal)
            Plot(ax + c * s + j + shift, ay + r * s + i, Drawing.drawColour, WriteMode::Copy);
          else
            Plot(ax + r * s + i, ay - c * s - j - shift, Drawing.drawColour, WriteMode::Copy);
        }
    }
}

void RecordTextRun(int ax, int ay, std::string_view text) {
  for (int i = 0; i < TextRunCount; i++)
    if (TextRuns[i].x == ax && TextRuns[i].y == ay) {
      TextRuns[i] = TextRuns[--TextRunCount];
      break;
    }
  if (TextRunCount == MaxTextRuns || text.empty())
    return;
  TextRun& t = TextRuns[TextRunCount++];
  t.x = ax;
  t.y = ay;
  t.colour = static_cast<uint8_t>(Drawing.drawColour);
  t.vertical = Drawing.direction == TextDirection::Vertical;
  t.scale = static_cast<uint8_t>(Drawing.textScale);
  t.length = static_cast<uint8_t>(std::min<size_t>(text.size(), MaxTextRunLength));
  std::memcpy(t.text, text.data(), t.length);
}

}  // namespace

void OutTextXY(int x, int y, std::string_view text) {
  int along = TextWidth(text), across = TextHeight(text);
  int ax = x + Drawing.view.left, ay = y + Drawing.view.top;
  int step = 8 * Drawing.textScale;
  // Right and bottom justification put the text's last column or row on x or y.
  if (Drawing.direction == TextDirection::Horizontal) {
    ax -= Drawing.justifyH == TextHorizontal::Center  ? along / 2
          : Drawing.justifyH == TextHorizontal::Right ? along - 1
                                                      : 0;
    ay -= Drawing.justifyV == TextVertical::Center   ? across / 2
          : Drawing.justifyV == TextVertical::Bottom ? across - 1
                                                     : 0;
  } else {
    ax -= Drawing.justifyH == TextHorizontal::Center  ? across / 2
          : Drawing.justifyH == TextHorizontal::Right ? across - 1
                                                      : 0;
    ay += Drawing.justifyV == TextVertical::Center ? along / 2
          : Drawing.justifyV == TextVertical::Top  ? along - 1
                                                   : 0;
  }
  ax = Limit(ax);
  ay = Limit(ay);
  if (Drawing.tap)
    Drawing.tap->text(ax, ay, text);
  for (size_t i = 0; i < text.size(); i++) {
    int offset = static_cast<int>(i) * step;
    uint8_t code = static_cast<uint8_t>(text[i]);
    int gx = Drawing.direction == TextDirection::Horizontal ? ax + offset : ax;
    int gy = Drawing.direction == TextDirection::Horizontal ? ay : ay - offset;
    DrawGlyph(gx, gy, code, 0);
    if (Drawing.bold)
      DrawGlyph(gx, gy, code, 1);
  }
  RecordTextRun(ax, ay, text);
}

void OutText(std::string_view text) {
  OutTextXY(Drawing.curX, Drawing.curY, text);
  if (Drawing.direction == TextDirection::Horizontal && Drawing.justifyH == TextHorizontal::Left)
    Drawing.curX += TextWidth(text);
  Drawing.chainOpen = false;
}

uint64_t FrameChecksum() {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint8_t b) {
    // Xor before multiplying makes the result depend on the order of the bytes, not just on their
    // values.
    h ^= b;
    h *= 1099511628211ull;
  };
  // The dimensions go in first, low byte first, so that equal pixels in a differently shaped frame
  // give different input. Text runs and the palette are not included.
  for (int v : {FrameWidth, FrameHeight})
    for (int k = 0; k < 4; k++)
      mix(static_cast<uint8_t>(v >> (8 * k)));
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++)
      mix(FrameBuffer[y][x]);
  return h;
}

void SetDrawingTap(const DrawingTap* tap) { Drawing.tap = tap; }

void NoteExactPoints(const double* xy, int count) {
  if (!Drawing.tap)
    return;
  Drawing.exactCount = std::clamp(count, 0, MaxExactPoints);
  std::memcpy(Drawing.exactXY, xy, sizeof(double) * 2 * Drawing.exactCount);
}

void GetFillRows(uint8_t rows[8]) { std::memcpy(rows, Drawing.fillBits, 8); }
