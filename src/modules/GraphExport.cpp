#include "modules/GraphExport.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "interp/Evaluator.h"
#include "modules/GraphScreen.h"
#include "modules/Graphics2D.h"
#include "modules/Graphics3D.h"
#include "modules/Graphics3DMesh.h"
#include "platform/CodePage.h"
#include "platform/Graphics.h"
#include "platform/ProgramState.h"

ExportSettings Exports = {false, false, FrameWidth, FrameHeight};
ExportSourceRoutines ExportSources;

namespace {

// ---- What a picture's redrawing drew ------------------------------------------------

enum class FigureKind : uint8_t { None, Line, Pixel, Polygon, Outline, Bar, Text, Flood };

// One figure as the drawing library drew it, in framebuffer pixels.
struct Figure {
  FigureKind kind;
  uint8_t colour;       // the drawing colour (lines, pixels, outlines, text) or the fill colour
  uint8_t thickness;    // 1 or 3
  uint16_t pattern;     // the line pattern, bit 15 first
  uint8_t fillRows[8];  // the fill pattern (fills), top row first
  TextDirection direction;
  uint8_t textSize;
  bool bold;
  int first, count;  // Line .. Bar: points (x, y pairs) in Recording::points; Text: its
                     // anchor there, `count` bytes from `text`; Flood: spans (x0, x1, y)
  int text;          // Text: where its bytes start in Recording::texts
};

struct Recording {
  std::vector<Figure> figures;
  std::vector<double> points;
  std::string texts;
  std::unordered_map<long, int> xorPixels;  // a pixel drawn in XOR (MARK) -> its figure
};
// The faces the export writes in (FaceFiles below), loaded on first use and
// kept for the program: all three, or none (then every face is looked up by
// name, so that cairo holds no face of ours when fontconfig is let go after
// an export).
struct LoadedFaces {
  bool tried = false;
  FT_Library library = nullptr;
  FT_Face ft[3] = {};
  cairo_font_face_t* face[3] = {};  // null: looked up by name
};

struct ExportOutput {
  std::string pattern;  // "%d" becomes the number; empty: none
  ExportFormat format;
};
// The files and style the command line asked of the run's pictures.
struct CommandLineExports {
  // The files of --png, --svg and --pdf.
  ExportOutput outputs[3] = {
      {"", ExportFormat::Png}, {"", ExportFormat::Svg}, {"", ExportFormat::Pdf}};
  int pictureNumber = 0;   // pictures the run has left showing so far
  ExportStyle askedStyle;  // --paper, --square
};

// All that the export keeps between calls besides its settings (Exports).
struct ExportState {
  // Where the tap puts what it is told; set only while a picture is redrawn
  // (the tap's routines take no context).
  Recording* target = nullptr;
  LoadedFaces faces;       // a cache for the program's length
  CommandLineExports run;  // set once from the command line
};
ExportState State;

Figure NewFigure(FigureKind kind, int colour) {
  Figure f{};
  f.kind = kind;
  f.colour = static_cast<uint8_t>(colour & 15);
  f.thickness = static_cast<uint8_t>(GetLineThickness());
  LineStyle style = GetLineStyle();
  f.pattern = style == LineStyle::User ? 0xFFFF : LinePatterns[static_cast<int>(style)];
  GetFillRows(f.fillRows);
  f.direction = GetTextDirection();
  f.textSize = static_cast<uint8_t>(GetTextSize());
  f.bold = GetTextBold();
  f.first = static_cast<int>(State.target->points.size());
  return f;
}

void TapLine(double x1, double y1, double x2, double y2) {
  Figure f = NewFigure(FigureKind::Line, GetDrawColour());
  State.target->points.insert(State.target->points.end(), {x1, y1, x2, y2});
  f.count = 2;
  State.target->figures.push_back(f);
}

// UNMARK draws MARK's pixels again in XOR: the two take each other away.
void TapPixel(int x, int y, int colour, WriteMode mode) {
  long key = (static_cast<long>(y) * 4096 + x) * 16 + colour;
  if (mode == WriteMode::Xor) {
    auto it = State.target->xorPixels.find(key);
    if (it != State.target->xorPixels.end()) {
      State.target->figures[it->second].kind = FigureKind::None;
      State.target->xorPixels.erase(it);
      return;
    }
    State.target->xorPixels[key] = static_cast<int>(State.target->figures.size());
  }
  Figure f = NewFigure(FigureKind::Pixel, colour);
  State.target->points.insert(State.target->points.end(),
                              {static_cast<double>(x), static_cast<double>(y)});
  f.count = 1;
  State.target->figures.push_back(f);
}

void TapPolygon(const double* xy, int count, bool fill) {
  Figure f = NewFigure(fill ? FigureKind::Polygon : FigureKind::Outline,
                       fill ? GetFillColour() : GetDrawColour());
  State.target->points.insert(State.target->points.end(), xy, xy + 2 * count);
  f.count = count;
  State.target->figures.push_back(f);
}

void TapBar(GraphicsRect r) {
  Figure f = NewFigure(FigureKind::Bar, GetFillColour());
  State.target->points.insert(State.target->points.end(),
                              {static_cast<double>(r.left), static_cast<double>(r.top),
                               static_cast<double>(r.right), static_cast<double>(r.bottom)});
  f.count = 2;
  State.target->figures.push_back(f);
}

void TapText(int x, int y, std::string_view text) {
  Figure f = NewFigure(FigureKind::Text, GetDrawColour());
  State.target->points.insert(State.target->points.end(),
                              {static_cast<double>(x), static_cast<double>(y)});
  f.text = static_cast<int>(State.target->texts.size());
  f.count = static_cast<int>(text.size());
  State.target->texts.append(text);
  State.target->figures.push_back(f);
}

void TapFlood(const uint8_t* filled) {
  Figure f = NewFigure(FigureKind::Flood, GetFillColour());
  f.count = 0;
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth;) {
      int i = y * FrameWidth + x;
      if (!(filled[i >> 3] & (1 << (i & 7)))) {
        x++;
        continue;
      }
      int from = x;
      while (x < FrameWidth &&
             (filled[(y * FrameWidth + x) >> 3] & (1 << ((y * FrameWidth + x) & 7))))
        x++;
      State.target->points.insert(
          State.target->points.end(),
          {static_cast<double>(from), static_cast<double>(x - 1), static_cast<double>(y)});
      f.count++;
    }
  State.target->figures.push_back(f);
}

constexpr DrawingTap RecordingTap = {TapLine, TapPixel, TapPolygon, TapBar, TapText, TapFlood};

// The framebuffer and the drawing state a redrawing changes, put back after it.
struct SavedPicture {
  std::vector<uint8_t> pixels;
  TextRun runs[MaxTextRuns];
  int runCount;
  GraphicsRect view;
  bool clip;
  int colour, background, thickness, fillColour, textSize, x, y;
  LineStyle lineStyle;
  WriteMode mode;
  FillPattern fill;
  uint8_t fillRows[8];
  TextDirection direction;
  bool bold;
};

void SavePicture(SavedPicture& s) {
  s.pixels.assign(&FrameBuffer[0][0], &FrameBuffer[0][0] + FrameWidth * FrameHeight);
  std::memcpy(s.runs, TextRuns, sizeof TextRuns);
  s.runCount = TextRunCount;
  s.view = GetViewport();
  s.clip = ViewportClips();
  s.colour = GetDrawColour();
  s.background = GetBackColour();
  s.thickness = GetLineThickness();
  s.lineStyle = GetLineStyle();
  s.mode = GetWriteMode();
  s.fill = GetFillPattern();
  s.fillColour = GetFillColour();
  GetFillRows(s.fillRows);
  s.direction = GetTextDirection();
  s.textSize = GetTextSize();
  s.bold = GetTextBold();
  s.x = GetX();
  s.y = GetY();
}

void RestorePicture(const SavedPicture& s) {
  std::memcpy(&FrameBuffer[0][0], s.pixels.data(), s.pixels.size());
  std::memcpy(TextRuns, s.runs, sizeof TextRuns);
  TextRunCount = s.runCount;
  SetViewport(s.view, s.clip);
  SetDrawColour(s.colour);
  SetBackColour(s.background);
  SetLineStyle(s.lineStyle, 0xFFFF, s.thickness);
  SetWriteMode(s.mode);
  if (s.fill == FillPattern::User)
    SetFillPattern(s.fillRows, s.fillColour);
  else
    SetFillStyle(s.fill, s.fillColour);
  SetTextStyle(s.direction, s.textSize);
  SetTextBold(s.bold);
  MoveTo(s.x, s.y);
}

// ---- Colours ------------------------------------------------------------------------

struct Rgb {
  double r, g, b;
};

Rgb ScreenColour(int c) {
  const PaletteColour& p = GraphicsPalette[c & 15];
  return {p.r / 255.0, p.g / 255.0, p.b / 255.0};
}

// ORDER: BLACK .. WHITE. The paper colours: the dark ones as they are, the
// light ones darkened until they read on white (white itself is black ink),
// each still apart from its dark twin.
constexpr uint8_t PaperColours[FrameColours][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0x8B, 0x45, 0x00}, {0x40, 0x40, 0x40},
    {0x70, 0x70, 0x70}, {0x20, 0x40, 0xE0}, {0x20, 0xA0, 0x20}, {0x00, 0x90, 0xB0},
    {0xE0, 0x20, 0x20}, {0xC0, 0x00, 0xC0}, {0xB0, 0x80, 0x00}, {0x00, 0x00, 0x00},
};

// The look of one export: its ground and how a colour number is painted.
struct Inks {
  bool paper;
  int background;  // the picture's background colour number
};

Rgb GroundColour(const Inks& k) { return k.paper ? Rgb{1, 1, 1} : ScreenColour(k.background); }

// A colour number as ink. The background's own number is the ground (what
// erases); colour 0 on another background is black ink, which the screen
// cannot show (index 0 is its background) but a report must.
Rgb InkColour(const Inks& k, int c) {
  c &= 15;
  if (c == k.background)
    return GroundColour(k);
  if (!k.paper)
    return ScreenColour(c);
  return {PaperColours[c][0] / 255.0, PaperColours[c][1] / 255.0, PaperColours[c][2] / 255.0};
}

// A framebuffer index as a pixel of the picture: index 0 is the ground.
Rgb PixelColour(const Inks& k, int index) {
  return index == 0 ? GroundColour(k) : InkColour(k, index);
}

void SetColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// ---- Fonts --------------------------------------------------------------------------

// ORDER: the faces the export writes in, and their files. Read with
// FreeType straight from the file: looking a face up through fontconfig
// costs more than drawing a whole curve. Where a file is missing, the face
// is looked up by its name instead.
enum class Face : uint8_t { Sans, Mono, MonoBold };
struct FaceFile {
  const char* name;  // fontconfig's family name
  bool bold;
  const char* file;
};
constexpr FaceFile FaceFiles[] = {
    {"DejaVu Sans", false, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVu Sans Mono", false, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"DejaVu Sans Mono", true, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
};

void LoadFaces() {
  State.faces.tried = true;
  if (FT_Init_FreeType(&State.faces.library) != 0)
    return;
  bool all = true;
  for (int i = 0; i < 3 && all; i++)
    all = FT_New_Face(State.faces.library, FaceFiles[i].file, 0, &State.faces.ft[i]) == 0;
  for (int i = 0; i < 3; i++) {
    if (all) {
      State.faces.face[i] = cairo_ft_font_face_create_for_ft_face(State.faces.ft[i], 0);
    } else if (State.faces.ft[i]) {
      FT_Done_Face(State.faces.ft[i]);
      State.faces.ft[i] = nullptr;
    }
  }
  if (!all) {
    FT_Done_FreeType(State.faces.library);
    State.faces.library = nullptr;
  }
}

void SetFace(cairo_t* cr, Face which) {
  int i = static_cast<int>(which);
  if (!State.faces.tried)
    LoadFaces();
  if (State.faces.face[i]) {
    cairo_set_font_face(cr, State.faces.face[i]);
    return;
  }
  cairo_select_font_face(cr, FaceFiles[i].name, CAIRO_FONT_SLANT_NORMAL,
                         FaceFiles[i].bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// ---- Painting -----------------------------------------------------------------------

// Framebuffer pixels to the export's: pixel (x, y) has its centre at
// ((x + 0.5) * sx + left, (y + 0.5) * sy + top).
struct Mapping {
  double sx, sy, left, top;
  int width, height;
};
double MapX(const Mapping& m, double x) { return (x + 0.5) * m.sx + m.left; }
double MapY(const Mapping& m, double y) { return (y + 0.5) * m.sy + m.top; }
double Unit(const Mapping& m) { return std::fmin(m.sx, m.sy); }

double LineWidth(const Mapping& m, int thickness) {
  double thin = std::fmax(1.0, 0.9 * Unit(m));
  return thickness == 3 ? 2.6 * thin : thin;
}

// The on and off runs of a line pattern, in the export's units.
void SetDashes(cairo_t* cr, uint16_t pattern, double unit) {
  if (pattern == 0xFFFF || pattern == 0) {
    cairo_set_dash(cr, nullptr, 0, 0);
    return;
  }
  double runs[16];
  int n = 0;
  int start = 0;
  while (start < 16 && !(pattern & (0x8000 >> start)))
    start++;  // a pattern starting off: its off run goes last
  for (int i = 0; i < 16;) {
    bool on = pattern & (0x8000 >> ((start + i) & 15));
    int length = 0;
    while (i < 16 && (static_cast<bool>(pattern & (0x8000 >> ((start + i) & 15))) == on))
      i++, length++;
    runs[n++] = length * unit;
  }
  if (n % 2)
    runs[n++] = 0;
  cairo_set_dash(cr, runs, n, 0);
}

// A fill: solid or empty as a colour, any other pattern as its 8 x 8 bits
// repeated at the picture's scale, anchored as the framebuffer anchors it.
void SetFill(cairo_t* cr, const Inks& k, const Mapping& m, const Figure& f,
             cairo_surface_t*& tile) {
  bool all = true, none = true;
  for (uint8_t row : f.fillRows)
    all = all && row == 0xFF, none = none && row == 0;
  if (all || none) {
    SetColour(cr, none ? GroundColour(k) : InkColour(k, f.colour));
    return;
  }
  tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
  int stride = cairo_image_surface_get_stride(tile) / 4;
  Rgb on = InkColour(k, f.colour), off = GroundColour(k);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      const Rgb& c = (f.fillRows[y] & (0x80 >> x)) ? on : off;
      px[y * stride + x] = (static_cast<uint32_t>(c.r * 255) << 16) |
                           (static_cast<uint32_t>(c.g * 255) << 8) |
                           static_cast<uint32_t>(c.b * 255);
    }
  cairo_surface_mark_dirty(tile);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, 1 / m.sx, 1 / m.sy);
  cairo_matrix_translate(&matrix, -m.left, -m.top);
  cairo_pattern_set_matrix(p, &matrix);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// Fills are not anti-aliased: neighbouring polygons (a surface's
// quadrilaterals) then meet without a seam that what lies behind would
// shine through, and their edges are under anti-aliased outlines anyway.
// `keep` leaves the path for an outline to be stroked along it.
void FillWith(cairo_t* cr, const Inks& k, const Mapping& m, const Figure& f, bool keep = false) {
  cairo_surface_t* tile = nullptr;
  SetFill(cr, k, m, f, tile);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (keep)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  if (tile)
    cairo_surface_destroy(tile);
}

// Text in a monospaced face over the cells the picture's 8 x 8 font took
// (from the top left, or the bottom left reading up): as wide as they are,
// so justified texts keep their places, and centred across them.
void PaintText(cairo_t* cr, const Inks& k, const Mapping& m, const Figure& f, const Recording& r) {
  std::string text = Cp437ToUtf8(std::string_view(r.texts).substr(f.text, f.count));
  bool across = f.direction == TextDirection::Horizontal;
  double along = 8.0 * f.textSize * (across ? m.sx : m.sy) * f.count;  // the cells' length
  double cell = 8.0 * f.textSize * (across ? m.sy : m.sx);             // and their height
  cairo_save(cr);
  SetFace(cr, f.bold ? Face::MonoBold : Face::Mono);
  cairo_set_font_size(cr, cell);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  double size = te.x_advance > 0 ? cell * std::fmin(1.35, along / te.x_advance) : cell;
  cairo_set_font_size(cr, size);
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  SetColour(cr, InkColour(k, f.colour));
  cairo_translate(cr, MapX(m, r.points[f.first] - 0.5), MapY(m, r.points[f.first + 1] - 0.5));
  if (!across) {
    cairo_translate(cr, 0, m.sy);  // the anchor is the top of the text's bottom row
    cairo_rotate(cr, -M_PI / 2);
  }
  double capital = fe.ascent * 0.72;  // capitals and digits stand about this high
  cairo_move_to(cr, (along - te.x_advance) / 2, (cell + capital) / 2);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

bool SameStroke(const Figure& a, const Figure& b) {
  return a.colour == b.colour && a.thickness == b.thickness && a.pattern == b.pattern;
}

bool SameFill(const Figure& a, const Figure& b) {
  return a.colour == b.colour && std::memcmp(a.fillRows, b.fillRows, 8) == 0;
}

// A polygon as a closed sub-path, always turning the same way, so that the
// polygons of one fill (the two triangles of a quadrilateral that folds)
// add up under the non-zero rule instead of cutting holes where they overlap.
void PolygonPath(cairo_t* cr, const Mapping& m, const double* xy, int count) {
  double area = 0;
  for (int i = 0; i < count; i++) {
    int j = (i + 1) % count;
    area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  cairo_new_sub_path(cr);
  for (int n = 0; n < count; n++) {
    int i = area >= 0 ? n : count - 1 - n;
    cairo_line_to(cr, MapX(m, xy[2 * i]), MapY(m, xy[2 * i + 1]));
  }
  cairo_close_path(cr);
}

// True when every corner of the fills first .. last is a corner of the
// outline: the outline's own polygon fills what they fill (a surface's
// quadrilateral and its two triangles, FillPolygon's interior and outline).
bool OutlineCovers(const Recording& r, const Figure& outline, const Figure* first,
                   const Figure* last) {
  const double* o = &r.points[outline.first];
  for (const Figure* f = first; f <= last; f++)
    for (int i = 0; i < f->count; i++) {
      const double* v = &r.points[f->first + 2 * i];
      bool found = false;
      for (int j = 0; j < outline.count && !found; j++)
        found = o[2 * j] == v[0] && o[2 * j + 1] == v[1];
      if (!found)
        return false;
    }
  return true;
}

// A solid: fills in a row and the outline after them that covers them (a
// surface's quadrilateral, FillPolygon), painted as one path.
struct Solids {
  std::vector<int> firstFill;  // for an outline that closes a solid, its first fill; else -1
  std::vector<bool> inSolid;   // a fill painted with the outline after it
  std::vector<bool> hidden;    // a solid's outline: later solids cover all of it
};

Solids FindSolids(const Recording& r) {
  const std::vector<Figure>& f = r.figures;
  int n = static_cast<int>(f.size());
  Solids s = {std::vector<int>(n, -1), std::vector<bool>(n), std::vector<bool>(n)};
  for (int i = 0; i < n;) {
    if (f[i].kind != FigureKind::Polygon) {
      i++;
      continue;
    }
    int j = i;
    while (j < n && f[j].kind == FigureKind::Polygon && SameFill(f[i], f[j]))
      j++;
    if (j < n && f[j].kind == FigureKind::Outline && OutlineCovers(r, f[j], &f[i], &f[j - 1])) {
      s.firstFill[j] = i;
      for (int k = i; k < j; k++)
        s.inSolid[k] = true;
      j++;
    }
    i = j;
  }
  return s;
}

// Marks the solids that no pixel of the picture shows, as later ones cover
// them all (the far side of a surface): each solid painted without
// anti-aliasing in a colour of its own, far to near, then what is left
// looked up. A picture of a few solids is not worth it.
void MarkHiddenSolids(const Recording& r, const Mapping& m, Solids& s) {
  constexpr int FewSolids = 64, LongestSide = 2048;
  std::vector<int> outlines;
  for (size_t i = 0; i < s.firstFill.size(); i++)
    if (s.firstFill[i] >= 0)
      outlines.push_back(static_cast<int>(i));
  if (outlines.size() < FewSolids || outlines.size() >= (1u << 24) - 1)
    return;
  double shrink = std::fmin(1.0, static_cast<double>(LongestSide) / std::max(m.width, m.height));
  int width = std::max(1, static_cast<int>(m.width * shrink)),
      height = std::max(1, static_cast<int>(m.height * shrink));
  cairo_surface_t* ids = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(ids);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, shrink, shrink);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t k = 0; k < outlines.size(); k++) {
    const Figure& f = r.figures[outlines[k]];
    uint32_t id = static_cast<uint32_t>(k + 1);
    cairo_set_source_rgb(cr, (id >> 16) / 255.0, ((id >> 8) & 255) / 255.0, (id & 255) / 255.0);
    PolygonPath(cr, m, &r.points[f.first], f.count);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, LineWidth(m, f.thickness));
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(ids);
  std::vector<bool> seen(outlines.size() + 1);
  const uint8_t* data = cairo_image_surface_get_data(ids);
  int stride = cairo_image_surface_get_stride(ids);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      seen[*reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF] = true;
  cairo_surface_destroy(ids);
  for (size_t k = 0; k < outlines.size(); k++)
    s.hidden[outlines[k]] = !seen[k + 1];
}

// Paints the recorded figures in their order. Joined lines of one style are
// one path, so a curve has smooth joins and its dashes run on; the fills an
// outline covers are one path with it, filled and stroked at once, and left
// out where nothing of them would show.
void PaintFigures(cairo_t* cr, const Inks& k, const Mapping& m, const Recording& r) {
  const std::vector<double>& p = r.points;
  Solids solids = FindSolids(r);
  MarkHiddenSolids(r, m, solids);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const Figure* open = nullptr;     // the line whose path is not stroked yet
  const Figure* filling = nullptr;  // the last polygon of the path not filled yet
  double endX = 0, endY = 0;
  auto strokeOutline = [&](const Figure& f) {
    SetColour(cr, InkColour(k, f.colour));
    cairo_set_line_width(cr, LineWidth(m, f.thickness));
    SetDashes(cr, f.pattern, Unit(m));
    cairo_stroke(cr);
  };
  auto stroke = [&]() {
    if (filling)
      FillWith(cr, k, m, *filling);
    filling = nullptr;
    if (!open)
      return;
    SetColour(cr, InkColour(k, open->colour));
    cairo_set_line_width(cr, LineWidth(m, open->thickness));
    cairo_set_line_cap(cr, open->pattern == 0xFFFF ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    SetDashes(cr, open->pattern, Unit(m));
    cairo_stroke(cr);
    open = nullptr;
  };
  for (size_t i = 0; i < r.figures.size(); i++) {
    const Figure& f = r.figures[i];
    if (solids.inSolid[i])
      continue;
    if (solids.firstFill[i] >= 0) {
      stroke();
      if (solids.hidden[i])
        continue;
      PolygonPath(cr, m, &p[f.first], f.count);
      FillWith(cr, k, m, r.figures[i - 1], true);
      strokeOutline(f);
      continue;
    }
    if (f.kind == FigureKind::Line) {
      const double* xy = &p[f.first];
      if (!open || !SameStroke(*open, f) || xy[0] != endX || xy[1] != endY) {
        stroke();
        cairo_move_to(cr, MapX(m, xy[0]), MapY(m, xy[1]));
      }
      cairo_line_to(cr, MapX(m, xy[2]), MapY(m, xy[3]));
      open = &f;
      endX = xy[2];
      endY = xy[3];
      continue;
    }
    if (f.kind == FigureKind::Polygon) {  // polygons of one fill in a row are one path
      if (open || (filling && !SameFill(*filling, f)))
        stroke();
      PolygonPath(cr, m, &p[f.first], f.count);
      filling = &f;
      continue;
    }
    stroke();
    switch (f.kind) {
    case FigureKind::Pixel:
      SetColour(cr, InkColour(k, f.colour));
      cairo_arc(cr, MapX(m, p[f.first]), MapY(m, p[f.first + 1]), std::fmax(0.7, 0.65 * Unit(m)), 0,
                2 * M_PI);
      cairo_fill(cr);
      break;
    case FigureKind::Outline:
      PolygonPath(cr, m, &p[f.first], f.count);
      strokeOutline(f);
      break;
    case FigureKind::Bar:
      cairo_rectangle(cr, MapX(m, p[f.first] - 0.5), MapY(m, p[f.first + 1] - 0.5),
                      (p[f.first + 2] - p[f.first] + 1) * m.sx,
                      (p[f.first + 3] - p[f.first + 1] + 1) * m.sy);
      FillWith(cr, k, m, f);
      break;
    case FigureKind::Flood:
      for (int i = 0; i < f.count; i++) {
        const double* s = &p[f.first + 3 * i];
        cairo_rectangle(cr, MapX(m, s[0] - 0.5), MapY(m, s[2] - 0.5), (s[1] - s[0] + 1) * m.sx,
                        m.sy);
      }
      FillWith(cr, k, m, f);
      break;
    case FigureKind::Text:
      PaintText(cr, k, m, f, r);
      break;
    default:
      break;
    }
  }
  stroke();
}

// A picture without recorded commands: its pixels, each a block of the
// export's size, with the export's colours.
void PaintPixels(cairo_t* cr, const Inks& k, const Mapping& m, const uint8_t* pixels) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, FrameWidth, FrameHeight);
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
  int stride = cairo_image_surface_get_stride(image) / 4;
  uint32_t colours[FrameColours];
  for (int i = 0; i < FrameColours; i++) {
    Rgb c = PixelColour(k, i);
    colours[i] = (static_cast<uint32_t>(std::lround(c.r * 255)) << 16) |
                 (static_cast<uint32_t>(std::lround(c.g * 255)) << 8) |
                 static_cast<uint32_t>(std::lround(c.b * 255));
  }
  for (int y = 0; y < FrameHeight; y++)
    for (int x = 0; x < FrameWidth; x++)
      px[y * stride + x] = colours[pixels[y * FrameWidth + x] & 15];
  cairo_surface_mark_dirty(image);
  cairo_save(cr);
  cairo_translate(cr, m.left, m.top);
  cairo_scale(cr, m.sx, m.sy);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, FrameWidth, FrameHeight);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

// ---- The axes of a 2-D export ---------------------------------------------------------

// The tick step: 1, 2 or 5 times a power of ten, at most `most` steps over `span`.
double RoundStep(double span, int most) {
  double step = std::pow(10.0, std::floor(std::log10(span / most)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (span / (step * factor) <= most + 1e-9)
      return step * factor;
  return step * 10;
}

std::string TickText(double v, double step) {
  if (std::fabs(v) < step * 1e-9)
    v = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

struct Box {
  double left, top, right, bottom;
};

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The axes through the origin (along an edge when it is outside), ticks at
// round steps with their numbers, every number wholly inside the picture
// and none over another or over the other axis.
void PaintAxes(cairo_t* cr, const Rgb& ink, const Mapping& m, const double w[4]) {
  auto gx = [&](double x) { return MapX(m, (x - w[0]) / (w[1] - w[0]) * FrameWidth); };
  auto gy = [&](double y) { return MapY(m, (w[3] - y) / (w[3] - w[2]) * FrameHeight); };
  double width = m.width, height = m.height;
  double unit = std::fmax(1.0, std::fmin(width / FrameWidth, height / FrameHeight));
  double axisY = std::clamp(gy(0), 0.5, height - 0.5), axisX = std::clamp(gx(0), 0.5, width - 0.5);
  double tick = 4 * unit, font = 16 * unit, pad = 2 * unit;
  SetColour(cr, ink);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, std::fmax(1.0, 0.8 * unit));
  cairo_move_to(cr, 0, axisY);
  cairo_line_to(cr, width, axisY);
  cairo_move_to(cr, axisX, 0);
  cairo_line_to(cr, axisX, height);
  double sx = RoundStep(w[1] - w[0], std::max(4, static_cast<int>(width / 120)));
  double sy = RoundStep(w[3] - w[2], std::max(4, static_cast<int>(height / 120)));
  for (double k = std::ceil(w[0] / sx); k * sx <= w[1] + sx * 1e-9; k++) {
    cairo_move_to(cr, gx(k * sx), axisY - tick);
    cairo_line_to(cr, gx(k * sx), axisY + tick);
  }
  for (double k = std::ceil(w[2] / sy); k * sy <= w[3] + sy * 1e-9; k++) {
    cairo_move_to(cr, axisX - tick, gy(k * sy));
    cairo_line_to(cr, axisX + tick, gy(k * sy));
  }
  cairo_stroke(cr);

  SetFace(cr, Face::Sans);
  cairo_set_font_size(cr, font);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double textHeight = fe.ascent * 0.75;  // digits stand about this high
  Box axisXBox = {axisX - pad, 0, axisX + pad, height},
      axisYBox = {0, axisY - pad, width, axisY + pad};
  std::vector<Box> placed;
  auto label = [&](const std::string& text, double x, double y, bool along) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    double left = std::clamp(x, pad, width - pad - te.x_advance);
    double top = std::clamp(y, pad, height - pad - textHeight);
    Box b = {left - pad / 2, top - pad / 2, left + te.x_advance + pad / 2,
             top + textHeight + pad / 2};
    if (Overlap(b, along ? axisXBox : axisYBox))
      return;
    for (const Box& o : placed)
      if (Overlap(b, o))
        return;
    placed.push_back(b);
    cairo_move_to(cr, left, top + textHeight);
    cairo_show_text(cr, text.c_str());
  };
  auto textWidth = [&](const std::string& text) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    return te.x_advance;
  };
  bool below = axisY + tick + pad + textHeight <= height - pad;
  double labelY = below ? axisY + tick + pad : axisY - tick - pad - textHeight;
  for (double k = std::ceil(w[0] / sx); k * sx <= w[1] + sx * 1e-9; k++) {
    std::string text = TickText(k * sx, sx);
    label(text, gx(k * sx) - textWidth(text) / 2, labelY, true);
  }
  for (double k = std::ceil(w[2] / sy); k * sy <= w[3] + sy * 1e-9; k++) {
    std::string text = TickText(k * sy, sy);
    double tw = textWidth(text);
    bool left = axisX - tick - pad - tw >= pad;
    label(text, left ? axisX - tick - pad - tw : axisX + tick + pad, gy(k * sy) - textHeight / 2,
          false);
  }
}

// ---- One export ---------------------------------------------------------------------

// The window widened on one side so that a unit is as long across as up on
// a width x height picture.
void SquareWindow(double w[4], int width, int height) {
  double across = (w[1] - w[0]) / width, up = (w[3] - w[2]) / height;
  if (across > up) {
    double half = across * height / 2, centre = (w[2] + w[3]) / 2;
    w[2] = centre - half;
    w[3] = centre + half;
  } else {
    double half = up * width / 2, centre = (w[0] + w[1]) / 2;
    w[0] = centre - half;
    w[1] = centre + half;
  }
}

// What is painted: the recorded figures of a redrawing, or the pixels.
struct Source {
  bool plane = false, vector = false, axes = false;
  double window[4] = {};
  Recording recording;
  GraphPicture picture;  // the pixels, for a picture without recorded commands
  int background = 0;
};

// Draws the picture again with the tap catching its figures; false (the
// framebuffer as it was, no error pending) when it cannot be drawn again.
bool RecordRedrawing(Source& s, bool shown, const PictureModule* module, const ExportStyle& style,
                     int width, int height) {
  // A routine a redrawn graph calls may export again: that one takes the pixels.
  if (State.target || (module != &PlanePictures && module != &SpacePictures))
    return false;
  const Scene3D& scene = shown ? ShownScene : KeptScene;
  if (module == &SpacePictures && scene.count == 0)
    return false;
  if (module == &PlanePictures) {
    Real6 window[4];
    PlanePictureState(!shown, window, s.axes);
    for (int i = 0; i < 4; i++)
      s.window[i] = ToDouble(window[i]);
    if (style.square)
      SquareWindow(s.window, width, height);
  }
  SavedPicture saved;
  SavePicture(saved);
  bool interrupted = Interrupted;
  State.target = &s.recording;
  SetDrawingTap(&RecordingTap);
  bool drawn = true;
  if (module == &PlanePictures)
    drawn = RedrawPlanePicture(!shown, s.window);
  else
    DrawScene3D(scene);
  SetDrawingTap(nullptr);
  State.target = nullptr;
  RestorePicture(saved);
  if (!ErrorText.empty()) {  // a redrawn function failed, or ESC: the pixels are what is left
    ErrorText.clear();
    Interrupted = interrupted;
    drawn = false;
  }
  s.plane = module == &PlanePictures;
  return drawn;
}

cairo_surface_t* NewSurface(ExportFormat format, const std::string& path, int width, int height) {
  switch (format) {
  case ExportFormat::Svg:
    return cairo_svg_surface_create(path.c_str(), width, height);
  case ExportFormat::Pdf:
    return cairo_pdf_surface_create(path.c_str(), width, height);
  default:
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
}

// Fontconfig's configuration, let go once a picture is done when a face had
// to be looked up through it: fontconfig leaves nothing behind at the end.
void ReleaseFonts() {
  if (!State.faces.tried || State.faces.face[0])
    return;
  cairo_debug_reset_static_data();
  FcFini();
}

// The whole picture, width x height, on `cr`.
void PaintSource(cairo_t* cr, const Source& s, int width, int height, const ExportStyle& style) {
  Inks k = {style.paper, s.background};
  double sx = static_cast<double>(width) / FrameWidth,
         sy = static_cast<double>(height) / FrameHeight;
  Mapping m = {sx, sy, 0, 0, width, height};
  if (!s.plane) {  // a 3-D or foreign picture keeps its shape, centred
    double unit = std::fmin(sx, sy);
    m = {unit,  unit,  (width - unit * FrameWidth) / 2, (height - unit * FrameHeight) / 2,
         width, height};
  }
  SetColour(cr, GroundColour(k));
  cairo_paint(cr);
  if (!s.vector) {
    PaintPixels(cr, k, m, s.picture.pixels.data());
  } else {
    if (s.axes)
      PaintAxes(cr, style.paper ? Rgb{0, 0, 0} : InkColour(k, PictureSettings.axisColour), m,
                s.window);
    PaintFigures(cr, k, m, s.recording);
  }
}

bool Paint(const Source& s, ExportFormat format, const std::string& path, int width, int height,
           const ExportStyle& style) {
  cairo_surface_t* surface = NewSurface(format, path, width, height);
  cairo_t* cr = cairo_create(surface);
  PaintSource(cr, s, width, height, style);
  cairo_destroy(cr);
  if (format == ExportFormat::Png && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
    cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  ReleaseFonts();
  return ok;
}

// ---- The command line's files ----------------------------------------------------------

std::string NumberedName(const std::string& pattern, int n) {
  std::string name = pattern;
  size_t at = name.find("%d");
  if (at != std::string::npos)
    name.replace(at, 2, std::to_string(n));
  return name;
}

}  // namespace

void SetCommandLineStyle(bool paper, bool square) {
  State.run.askedStyle.paper = paper;
  State.run.askedStyle.square = square;
}

ExportStyle SettingsExportStyle() {
  return {Exports.paperStyle || State.run.askedStyle.paper,
          Exports.squareScale || State.run.askedStyle.square};
}

bool ExportFormatOfName(const std::string& name, ExportFormat& format) {
  if (name.size() < 4)
    return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (end == ".SVG")
    format = ExportFormat::Svg;
  else if (end == ".PDF")
    format = ExportFormat::Pdf;
  else
    return false;
  return true;
}

// The graph SAVEGRAPH takes, drawn again when it can be; false when there is none.
bool TakeSource(Source& s, int width, int height, const ExportStyle& style) {
  if (!ExportSources.lastGraphPicture(s.picture, s.background))
    return false;
  bool shown = GraphShowing && PictureOwner;
  const PictureModule* module = shown ? PictureOwner : LastGraphModule();
  s.vector = ErrorText.empty() && RecordRedrawing(s, shown, module, style, width, height);
  return true;
}

bool ExportGraph(const std::string& path, ExportFormat format, int width, int height,
                 const ExportStyle& style, std::string& message) {
  width = std::clamp(width, MinExportSide, MaxExportSide);
  height = std::clamp(height, MinExportSide, MaxExportSide);
  Source s;
  if (!TakeSource(s, width, height, style)) {
    message = "There is no graph to save: draw one first";
    return false;
  }
  std::string temporary = path + ".tmp";
  if (!Paint(s, format, temporary, width, height, style) ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    message = "Error in writing file";
    return false;
  }
  return true;
}

InkBitmap PrintInk(const GraphPicture& picture, int background, int scale) {
  int width = picture.width * scale, height = picture.height * scale;
  ExportStyle style = SettingsExportStyle();
  Source s;
  // The picture's ground is index 0 whatever the background colour: compared
  // with the colour's number, a white background printed a black page.
  static_cast<void>(background);
  if (!style.paper || !TakeSource(s, width, height, style) || !s.vector)
    return InkOfPicture(picture.pixels.data(), picture.width, picture.height, 0, scale);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  PaintSource(cr, s, width, height, style);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  InkBitmap ink;
  ink.width = width;
  ink.height = height;
  ink.ink.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      int grey = (((p >> 16) & 255) * 2126 + ((p >> 8) & 255) * 7152 + (p & 255) * 722) / 10000;
      ink.ink[static_cast<size_t>(y) * width + x] = grey < 160;  // any colour is ink, white is not
    }
  cairo_surface_destroy(surface);
  ReleaseFonts();
  return ink;
}

void SetExportOutputs(const std::string& png, const std::string& svg, const std::string& pdf) {
  State.run.outputs[0].pattern = png;
  State.run.outputs[1].pattern = svg;
  State.run.outputs[2].pattern = pdf;
  State.run.pictureNumber = 0;
}

void NoteExportedPicture() {
  if (State.run.outputs[0].pattern.empty() && State.run.outputs[1].pattern.empty() &&
      State.run.outputs[2].pattern.empty())
    return;
  State.run.pictureNumber++;
  for (const ExportOutput& o : State.run.outputs) {
    if (o.pattern.empty())
      continue;
    std::string name = NumberedName(o.pattern, State.run.pictureNumber), message;
    if (!ExportGraph(name, o.format, Exports.width, Exports.height, SettingsExportStyle(), message))
      std::fprintf(stderr, "Cannot write %s: %s\n", name.c_str(), message.c_str());
  }
}
