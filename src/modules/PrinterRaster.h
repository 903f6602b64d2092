// PrinterRaster: a graph made ready for paper. The print form is the
// picture as ink on white paper (every pixel not of the background colour
// is ink) at twice the size, 1280 x 960; the printer languages take an ink
// bitmap of any size and give the bytes to send.
//
// An ink bitmap holds one byte a pixel, 1 for ink, row by row from the top.
// Owns nothing. Errors: none; callers ask NotEnoughMemory first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PrintFormScale = 2;  // the print form's pixels per picture pixel, each way

struct InkBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;  // width*height bytes, 1 for ink
  bool At(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
};

// The ink of a picture of palette indices: ink where the index is not
// `background`, repeated `scale` times each way.
InkBitmap InkOfPicture(const uint8_t* pixels, int width, int height, int background, int scale);

// The printer languages: Epson ESC/P 8-pin bit image (double density,
// 8-dot bands), IBM Proprinter bit image (the same bands under its own
// commands) and HP PCL raster graphics (one row a transfer).
enum class PrinterLanguage : uint8_t { Epson, Ibm, Hp };
// The bytes that print the bitmap from the top of a new page position,
// ending with a form feed.
std::string EncodeForPrinter(const InkBitmap& bitmap, PrinterLanguage language);
