// PrinterRaster: the print form and the three printer languages.
#include "modules/PrinterRaster.h"

namespace {

constexpr char Esc = '\x1B';

// Eight rows from `top` as one byte a column, the top row in the high bit.
std::string BandBytes(const InkBitmap& b, int top) {
  std::string band(static_cast<size_t>(b.width), '\0');
  for (int x = 0; x < b.width; ++x) {
    uint8_t byte = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (top + bit < b.height && b.At(x, top + bit))
        byte |= static_cast<uint8_t>(0x80 >> bit);
    band[x] = static_cast<char>(byte);
  }
  return band;
}

std::string Count16(int n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// Epson: reset, 8/72-inch line spacing so that bands touch, and for each
// band ESC * 1 (double density, 120 dots an inch) with its column count.
std::string EncodeEpson(const InkBitmap& b) {
  std::string out = {Esc, '@', Esc, 'A', '\x08'};
  for (int top = 0; top < b.height; top += 8)
    out += std::string{Esc, '*', '\x01'} + Count16(b.width) + BandBytes(b, top) + "\r\n";
  out += std::string{Esc, '2', '\f'};
  return out;
}

// IBM Proprinter: 8/72-inch spacing set with ESC A 8 and started with
// ESC 2; each band as ESC L (double density) with its column count.
std::string EncodeIbm(const InkBitmap& b) {
  std::string out = {Esc, 'A', '\x08', Esc, '2'};
  for (int top = 0; top < b.height; top += 8)
    out += std::string{Esc, 'L'} + Count16(b.width) + BandBytes(b, top) + "\r\n";
  out += std::string{Esc, 'A', '\x0C', Esc, '2', '\f'};
  return out;
}

// HP PCL: reset, 100 dots an inch, raster graphics from the left margin,
// each row as ESC * b n W and its bytes (leftmost pixel in the high bit),
// end of graphics, and a reset that ejects the page.
std::string EncodeHp(const InkBitmap& b) {
  std::string out = std::string{Esc, 'E'} + Esc + "*t100R" + Esc + "*r0A";
  int rowBytes = (b.width + 7) / 8;
  for (int y = 0; y < b.height; ++y) {
    std::string row(static_cast<size_t>(rowBytes), '\0');
    for (int x = 0; x < b.width; ++x)
      if (b.At(x, y))
        row[x / 8] = static_cast<char>(static_cast<uint8_t>(row[x / 8]) | (0x80 >> (x % 8)));
    out += Esc + std::string("*b") + std::to_string(rowBytes) + "W" + row;
  }
  out += Esc + std::string("*rB") + Esc + "E";
  return out;
}

}  // namespace

InkBitmap InkOfPicture(const uint8_t* pixels, int width, int height, int background, int scale) {
  InkBitmap b;
  b.width = width * scale;
  b.height = height * scale;
  b.ink.assign(static_cast<size_t>(b.width) * b.height, 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      b.ink[static_cast<size_t>(y) * b.width + x] =
          pixels[static_cast<size_t>(y / scale) * width + x / scale] != background;
  return b;
}

std::string EncodeForPrinter(const InkBitmap& bitmap, PrinterLanguage language) {
  switch (language) {
  case PrinterLanguage::Epson:
    return EncodeEpson(bitmap);
  case PrinterLanguage::Ibm:
    return EncodeIbm(bitmap);
  case PrinterLanguage::Hp:
    break;
  }
  return EncodeHp(bitmap);
}
