// Graphics: the picture the graph and drawing commands make, and the small
// drawing library over it.
//
// Owns FrameBuffer (640 x 480 palette indices, the only truth of a picture:
// what PNG saves, what the display shows and what tests probe), the drawing
// state (viewport, colours, line, fill and text styles, write mode, current
// position) and the text runs written on the picture (for cell displays, which
// print them as real characters). Only this file writes them.
//
// Coordinates are pixels, (0, 0) the top left of the viewport, y downwards;
// rectangles are inclusive at both ends. Index 0 of the framebuffer is the
// background: it is shown (and saved) in the background colour, so
// SetBackColour changes the look of every blank pixel at once.
// Nothing here can set the pending error; routines that take heap blocks say
// how many bytes they need so that callers can ask NotEnoughMemory first.
// Showing the picture in the terminal, and PNG files: platform/GraphicsDisplay.h.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int FrameWidth = 640;  // the logical picture: PNG files have exactly this size
constexpr int FrameHeight = 480;
constexpr int FrameColours = 16;  // palette indices 0..15, named as the colour words name them

// ORDER: the colour numbers of BLACK .. WHITE (0 .. 15).
enum ColourNumber : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White
};

struct PaletteColour {
  uint8_t r, g, b;
};
// The 16 colours as a 16-colour display shows them (index = colour number).
extern const PaletteColour GraphicsPalette[FrameColours];

// The picture, [row][column]. Read freely; write through the routines below.
extern uint8_t FrameBuffer[FrameHeight][FrameWidth];

struct GraphicsRect {
  int left, top, right, bottom;  // inclusive
};
struct GraphicsPoint {
  int x, y;
};

// Restores the drawing state of a fresh picture: full-screen viewport with
// clipping, colour White, background Black, solid thin lines, solid fill in
// White, copy mode, text left/top, horizontal, size 1, current position 0,0.
// Does not clear the picture.
void ResetGraphicsState();

// ---- Viewport ------------------------------------------------------------
// Sets the viewport in absolute framebuffer coordinates (clipped to the
// framebuffer; an empty or reversed one is ignored). With `clip` drawing
// stops at its edges; without, only at the framebuffer's. Moves the current
// position to 0,0.
void SetViewport(GraphicsRect r, bool clip);
GraphicsRect GetViewport();  // absolute coordinates
bool ViewportClips();
void ClearViewport();  // fills the viewport with index 0, drops its text runs, position 0,0
void ClearDevice();    // fills the whole picture with 0, drops all text runs, position 0,0

// ---- Colours -------------------------------------------------------------
void SetDrawColour(int colour);  // taken modulo 16
int GetDrawColour();
void SetBackColour(int colour);  // the colour index 0 is shown in; modulo 16
int GetBackColour();
// The highest colour number the display shows: 15, or 1 on a monochrome
// display (which shows every non-zero index in one colour).
int DisplayMaxColour();
void SetMonochromeDisplay(bool monochrome);  // start-up and tests

// ---- Lines ---------------------------------------------------------------
enum class LineStyle : uint8_t { Solid, Dotted, Center, Dashed, User };
// 16-bit patterns, bit 15 first along the line; the pattern runs on across
// the segments of one LineTo chain.
constexpr uint16_t LinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
// `pattern` is used for LineStyle::User only; `thickness` is 1 or 3 (others
// read as 1). A thick line is three parallel lines across its major axis.
void SetLineStyle(LineStyle style, uint16_t pattern, int thickness);
LineStyle GetLineStyle();
int GetLineThickness();

// Copy puts the colour; Xor puts pixel ^ colour, so the same drawing done
// twice gives the picture back. The mode applies to PutPixel, lines,
// rectangles and polygon outlines (not to bars, fills or text).
enum class WriteMode : uint8_t { Copy, Xor };
void SetWriteMode(WriteMode mode);
WriteMode GetWriteMode();

// ---- Pixels and figures --------------------------------------------------
void PutPixel(int x, int y, int colour);  // clipped; in the write mode
int GetPixel(int x, int y);               // 0 outside the framebuffer
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();  // current position, viewport-relative
int GetY();
// Lines include both end points. LineTo and LineRel move the position.
void LineTo(int x, int y);
void LineRel(int dx, int dy);
void DrawLine(int x1, int y1, int x2, int y2);             // position unchanged
void DrawRectangle(GraphicsRect r);                        // outline in the line style
void DrawPolygon(const GraphicsPoint* points, int count);  // closed outline

// ---- Fills ---------------------------------------------------------------
// ORDER: the fill pattern numbers 0 .. 11, as FILL numbers them; User = 12.
enum class FillPattern : uint8_t {
  Empty,
  Solid,
  Line,
  LightSlash,
  Slash,
  BackSlash,
  LightBackSlash,
  Hatch,
  CrossHatch,
  Interleave,
  WideDot,
  CloseDot,
  User
};
// Fills put `colour` where the pattern bit is set and index 0 where it is
// clear (Empty: all 0). Patterns are anchored to the framebuffer, so
// neighbouring fills join seamlessly.
void SetFillStyle(FillPattern pattern, int colour);
void SetFillPattern(const uint8_t rows[8], int colour);  // becomes FillPattern::User
FillPattern GetFillPattern();
int GetFillColour();
void DrawBar(GraphicsRect r);  // filled, no outline
// Fills the polygon's interior (even-odd rule, pixel centres) in the fill
// style, then draws its outline in the line style and colour; the 3-D
// surfaces are painted back to front with it.
void FillPolygon(const GraphicsPoint* points, int count);
void FillPolygonInterior(const GraphicsPoint* points, int count);  // no outline
// Fills the 4-connected region around (x, y) that is bounded by pixels of
// `border` (or the viewport's edge) in the fill style. A diagonal line of
// the border colour holds it. Nothing happens when (x, y) is a border pixel
// or outside the viewport. Needs FloodFillBytes() of working memory.
void FloodFill(int x, int y, int border);
long FloodFillBytes();

// ---- Images --------------------------------------------------------------
struct GraphicsImage {
  int width = 0, height = 0;
  uint8_t* pixels = nullptr;  // width*height indices row by row; HeapTake'd, freed by FreeImage
};
long ImageBytes(GraphicsRect r);  // heap bytes GetImage takes for `r`
// Copies the rectangle (viewport-relative, clipped to the framebuffer; parts
// outside read as 0) into a new heap block.
void GetImage(GraphicsRect r, GraphicsImage& out);
// Puts the image with its top left at (x, y), clipped to the viewport.
// Xor twice gives the picture back.
void PutImage(int x, int y, const GraphicsImage& image, WriteMode mode);
void FreeImage(GraphicsImage& image);  // gives the block back; the record becomes empty

// ---- Text ----------------------------------------------------------------
// Text is code page 437 bytes in the embedded 8 x 8 font (platform/Font8x8.h).
enum class TextDirection : uint8_t { Horizontal, Vertical };  // vertical reads bottom to top
enum class TextHorizontal : uint8_t { Left, Center, Right };
enum class TextVertical : uint8_t { Bottom, Center, Top };
// `size` 1..10 scales each font pixel to size x size.
void SetTextStyle(TextDirection direction, int size);
void SetTextJustify(TextHorizontal h, TextVertical v);
void SetTextBold(bool bold);  // each glyph also drawn one pixel to the right (up, when vertical)
TextDirection GetTextDirection();
bool GetTextBold();
int GetTextSize();
// Draws the text in the drawing colour (copy mode, clipped), justified about
// (x, y); set font pixels only, so what is under the text shows between its
// strokes. Records a text run for the cell displays.
void OutTextXY(int x, int y, std::string_view text);
// The same at the current position; with left justification horizontal text
// moves the position past it.
void OutText(std::string_view text);
int TextWidth(std::string_view text);   // pixels along the text: 8 * size * length (+1 bold)
int TextHeight(std::string_view text);  // pixels across it: 8 * size

// Texts written on the picture, as the cell displays print them. A run is
// dropped when the area under its start is cleared.
constexpr int MaxTextRuns = 64;
constexpr int MaxTextRunLength = 80;
struct TextRun {
  int x, y;        // absolute framebuffer pixel of the text's top left (bottom left when vertical)
  uint8_t colour;  // colour index
  bool vertical;
  uint8_t scale;  // the text size it was drawn in (each glyph 8*scale pixels square)
  uint8_t length;
  char text[MaxTextRunLength];  // code page 437, not terminated
};
extern TextRun TextRuns[MaxTextRuns];
extern int TextRunCount;

// ---- Drawing tap ---------------------------------------------------------
// While a tap is set, every figure drawn is also told to it, in absolute
// framebuffer coordinates, with the drawing state it used readable through
// the getters above (GetDrawColour, GetLineStyle, ...; the fill's rows
// through GetFillRows). The export (modules/GraphExport) sets it while a
// picture is drawn again, to draw the same figures at another size; with no
// tap nothing changes and drawing costs one test more. A pixel is a figure
// of its own (PutPixel only); the text's anchor is after justification, at
// the top left (bottom left when vertical) of its first glyph.
struct DrawingTap {
  void (*line)(double x1, double y1, double x2, double y2);  // in the line style
  void (*pixel)(int x, int y, int colour, WriteMode mode);
  // The interior in the fill style (fill), or the closed outline in the line style.
  void (*polygon)(const double* xy, int count, bool fill);
  void (*bar)(GraphicsRect r);                        // absolute, inclusive, in the fill style
  void (*text)(int x, int y, std::string_view text);  // direction, size, bold, colour
  void (*flood)(
      const uint8_t* filled);  // FloodFill: bit i & 7 of byte i / 8, i = y * FrameWidth + x
};
void SetDrawingTap(const DrawingTap* tap);  // null: none
// The fractional points a caller rounded for the figures it draws next
// (x, y pairs; at most 8 points, absolute). While a tap is set, a vertex of
// those figures that rounds to one of them is told as that point, so curves
// and surfaces keep their precision at a larger size. Kept until the next
// call; ClearDevice forgets them.
void NoteExactPoints(const double* xy, int count);
void GetFillRows(uint8_t rows[8]);  // the fill style's pattern, top row first, bit 7 leftmost

// ---- Checks --------------------------------------------------------------
// FNV-1a over the width, the height and every index: equal pictures give
// equal figures on every machine.
uint64_t FrameChecksum();
