// GraphicsEncode: PNG, sixel, kitty and cell encodings of the picture (see GraphicsEncode.h).
#include "platform/GraphicsEncode.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Heap.h"
#include "platform/PngBytes.h"

void DisplayPalette(PaletteColour out[FrameColours]) {
  bool mono = DisplayMaxColour() == 1;
  for (int i = 0; i < FrameColours; i++)
    out[i] = i == 0 ? GraphicsPalette[GetBackColour()]
             : mono ? GraphicsPalette[White]
                    : GraphicsPalette[i];
}

namespace {

// The most frequent non-zero index of the source block [x0, x1) x [y0, y1)
// of a FrameWidth x FrameHeight picture, else 0.
uint8_t BlockInk(const uint8_t* source, int x0, int x1, int y0, int y1) {
  int count[FrameColours] = {};
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      count[source[y * FrameWidth + x]]++;
  uint8_t best = 0;
  for (int c = 1; c < FrameColours; c++)
    if (count[c] > (best ? count[best] : 0))
      best = static_cast<uint8_t>(c);
  return best;
}

}  // namespace

void ScalePictureOf(const uint8_t* source, int width, int height, ScaledPicture& out) {
  FreeScaledPicture(out);
  out.width = std::max(width, 1);
  out.height = std::max(height, 1);
  out.pixels = static_cast<uint8_t*>(HeapTake(static_cast<size_t>(out.width) * out.height));
  for (int y = 0; y < out.height; y++) {
    int y0 = static_cast<int>(static_cast<long>(y) * FrameHeight / out.height);
    int y1 =
        std::max(y0 + 1, static_cast<int>(static_cast<long>(y + 1) * FrameHeight / out.height));
    for (int x = 0; x < out.width; x++) {
      int x0 = static_cast<int>(static_cast<long>(x) * FrameWidth / out.width);
      int x1 =
          std::max(x0 + 1, static_cast<int>(static_cast<long>(x + 1) * FrameWidth / out.width));
      out.pixels[y * out.width + x] = BlockInk(source, x0, x1, y0, y1);
    }
  }
}

void ScalePicture(int width, int height, ScaledPicture& out) {
  ScalePictureOf(&FrameBuffer[0][0], width, height, out);
}

void FreeScaledPicture(ScaledPicture& picture) {
  HeapGive(picture.pixels);
  picture = ScaledPicture{};
}

bool EncodePng(const uint8_t* pixels, int width, int height,
               const PaletteColour palette[FrameColours], std::string& out) {
  PngPicture png;
  png.width = width;
  png.height = height;
  png.bitDepth = 4;
  png.onePerByte = true;
  png.samples = pixels;
  png.stride = static_cast<size_t>(width);
  png.palette = palette;
  png.paletteSize = FrameColours;
  png.sRGB = true;
  return WritePngBytes(png, out);
}

namespace {

// "!n" and the character for a run of n equal sixels; short runs are cheaper written out.
void AppendSixelRun(std::string& out, char ch, int n) {
  if (n > 3) {
    out += '!';
    out += std::to_string(n);
    out += ch;
  } else {
    out.append(n, ch);
  }
}

int Percent(uint8_t v) { return (v * 100 + 127) / 255; }

}  // namespace

std::string EncodeSixel(const uint8_t* pixels, int width, int height,
                        const PaletteColour palette[FrameColours]) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (int i = 0; i < FrameColours; i++)
    out += "#" + std::to_string(i) + ";2;" + std::to_string(Percent(palette[i].r)) + ";" +
           std::to_string(Percent(palette[i].g)) + ";" + std::to_string(Percent(palette[i].b));
  std::string bits(static_cast<size_t>(width), '\0');
  for (int band = 0; band < height; band += 6) {
    int rows = std::min(6, height - band);
    bool present[FrameColours] = {};
    for (int r = 0; r < rows; r++)
      for (int x = 0; x < width; x++)
        present[pixels[(band + r) * width + x]] = true;
    bool firstColour = true;
    for (int c = 0; c < FrameColours; c++) {
      if (!present[c])
        continue;
      for (int x = 0; x < width; x++) {
        int b = 0;
        for (int r = 0; r < rows; r++)
          b |= (pixels[(band + r) * width + x] == c) << r;
        bits[x] = static_cast<char>('?' + b);
      }
      int end = width;  // trailing empty sixels need not be sent
      while (end > 0 && bits[end - 1] == '?')
        end--;
      if (!firstColour)
        out += '$';
      firstColour = false;
      out += '#';
      out += std::to_string(c);
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && bits[x + run] == bits[x])
          run++;
        AppendSixelRun(out, bits[x], run);
        x += run;
      }
    }
    if (band + 6 < height)
      out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      v |= static_cast<uint8_t>(bytes[i + 2]);
    out += Digits[v >> 18 & 63];
    out += Digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? Digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? Digits[v & 63] : '=';
  }
  return out;
}

std::string EncodeKitty(std::string_view png, uint32_t id, int cols, int rows) {
  std::string payload = Base64(png);
  std::string out;
  size_t at = 0;
  do {
    size_t n = std::min(KittyChunk, payload.size() - at);
    bool last = at + n >= payload.size();
    out += "\x1b_G";
    if (at == 0)
      out += "a=T,f=100,i=" + std::to_string(id) + ",q=2,C=1,c=" + std::to_string(cols) +
             ",r=" + std::to_string(rows) + ",";
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, n);
    out += "\x1b\\";
    at += n;
  } while (at < payload.size());
  return out;
}

std::string DeleteKittyImage(uint32_t id) {
  return "\x1b_Ga=d,d=i,i=" + std::to_string(id) + ",q=2\x1b\\";
}

namespace {

// Braille dot (column, row) of a cell and its bit.
constexpr uint8_t BrailleBits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

PictureCell BrailleCell(const ScaledPicture& dots, int col, int row) {
  int count[FrameColours] = {};
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 2; c++)
      count[dots.pixels[(row * 4 + r) * dots.width + col * 2 + c]]++;
  // Index 0 is the background of any cell that has a dot of it, so thin lines
  // and their corners are always drawn as dots; a cell wholly inside a filled
  // area takes the fill's colour as background, and what is drawn over the
  // fill shows as dots of its own colour.
  int bg = 0;
  for (int i = 1; i < FrameColours && count[0] == 0; i++)
    if (count[i] > count[bg])
      bg = i;
  int fg = -1;
  for (int i = 0; i < FrameColours; i++)
    if (i != bg && count[i] > 0 && (fg < 0 || count[i] > count[fg]))
      fg = i;
  uint8_t bits = 0;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 2; c++)
      if (dots.pixels[(row * 4 + r) * dots.width + col * 2 + c] != bg)
        bits |= BrailleBits[r][c];
  return {static_cast<char32_t>(0x2800 + bits), static_cast<uint8_t>(fg < 0 ? White : fg),
          static_cast<uint8_t>(bg)};
}

// The pixel box of a text run, absolute and inclusive.
GraphicsRect TextBox(const TextRun& t) {
  int size = 8 * t.scale, along = t.length * size;
  if (t.vertical)
    return {t.x, t.y - along + 1, t.x + size - 1, t.y};
  return {t.x, t.y, t.x + along - 1, t.y + size - 1};
}

// A copy of the picture without the texts' pixels: the cells show the texts
// as characters, and fragments of 8 x 8 glyphs would show as stray dots.
uint8_t* PictureWithoutTexts() {
  auto* copy = static_cast<uint8_t*>(HeapTake(sizeof FrameBuffer));
  std::memcpy(copy, FrameBuffer, sizeof FrameBuffer);
  for (int i = 0; i < TextRunCount; i++) {
    GraphicsRect b = TextBox(TextRuns[i]);
    for (int y = std::max(b.top, 0); y <= std::min(b.bottom, FrameHeight - 1); y++)
      for (int x = std::max(b.left, 0); x <= std::min(b.right, FrameWidth - 1); x++)
        copy[y * FrameWidth + x] = 0;
  }
  return copy;
}

// Writes the text runs over the cells from the cell the text starts in on,
// a character a cell (at 80 columns a glyph is one cell wide); vertical text
// goes up a row a character. Colour cells put text on the background, since
// the cell's own colour may be the text's.
void PutTextRuns(CellKind kind, int cols, int rows, PictureCell* out) {
  for (int i = 0; i < TextRunCount; i++) {
    const TextRun& t = TextRuns[i];
    int col = t.x * cols / FrameWidth, row = t.y * rows / FrameHeight;
    for (int k = 0; k < t.length; k++) {
      int c = t.vertical ? col : col + k, r = t.vertical ? row - k : row;
      if (t.x < 0 || t.y < 0 || c >= cols || r < 0 || r >= rows)
        continue;
      PictureCell& cell = out[r * cols + c];
      cell.ch = Cp437ToUnicode(static_cast<uint8_t>(t.text[k]));
      cell.fg = t.colour;
      if (kind == CellKind::Colour)
        cell.bg = 0;
    }
  }
}

}  // namespace

void PictureToCells(CellKind kind, int cols, int rows, PictureCell* out) {
  ScaledPicture dots;
  uint8_t* source = TextRunCount > 0 ? PictureWithoutTexts() : &FrameBuffer[0][0];
  if (kind == CellKind::Braille) {
    ScalePictureOf(source, cols * 2, rows * 4, dots);
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++)
        out[r * cols + c] = BrailleCell(dots, c, r);
  } else {
    ScalePictureOf(source, cols, rows, dots);
    for (int i = 0; i < cols * rows; i++) {
      uint8_t ink = dots.pixels[i];
      if (kind == CellKind::Colour)
        out[i] = {U' ', White, ink};
      else
        out[i] = {ink ? U'*' : U' ', ink ? ink : static_cast<uint8_t>(White), 0};
    }
  }
  FreeScaledPicture(dots);
  if (source != &FrameBuffer[0][0])
    HeapGive(source);
  PutTextRuns(kind, cols, rows, out);
}

std::string CellsToText(const PictureCell* cells, int cols, int rows) {
  std::string text;
  for (int r = 0; r < rows; r++) {
    int end = cols;
    while (end > 0 &&
           (cells[r * cols + end - 1].ch == U' ' || cells[r * cols + end - 1].ch == 0x2800))
      end--;
    for (int c = 0; c < end; c++)
      AppendUtf8(text, cells[r * cols + c].ch);
    text += '\n';
  }
  return text;
}
