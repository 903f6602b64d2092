// What each display costs to encode one graph picture for an 80 x 25 cell
// terminal (the picture over rows 1 to 24), against what one would write
// instead: kitty with raw RGB pixels rather than a 4-bit PNG, and Braille by
// taking the nearest pixel rather than keeping thin lines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/Graphics.h"
#include "platform/GraphicsEncode.h"

namespace {

constexpr int Columns = 80, Rows = 24;
constexpr int CellWidth = 9,
              CellHeight = 20;  // kitty's and many terminals' cells at a common font size

// A graph screen as GRAPH(SIN(x), x) leaves it: axes with ticks, a curve, labels.
void DrawGraphScreen() {
  ResetGraphicsState();
  ClearDevice();
  SetDrawColour(LightGray);
  DrawLine(0, 240, 639, 240);
  DrawLine(320, 0, 320, 479);
  for (int x = 0; x < 640; x += 32)
    DrawLine(x, 236, x, 244);
  SetDrawColour(Yellow);
  MoveTo(0, 240);
  for (int x = 1; x < 640; x++)
    LineTo(x, 240 - static_cast<int>(std::lround(200 * std::sin((x - 320) / 32.0))));
  SetDrawColour(White);
  OutTextXY(2, 246, "-10");
  OutTextXY(616, 246, "10");
}

void EncodeKittyPng(benchmark::State& state) {
  DrawGraphScreen();
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string png;
    EncodePng(&FrameBuffer[0][0], FrameWidth, FrameHeight, palette, png);
    std::string out = EncodeKitty(png, 1, Columns, Rows);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EncodeKittyPng)->Unit(benchmark::kMillisecond);

// The alternative: 24-bit pixels (f=24), base64 and chunked, no compression.
void EncodeKittyRawRgb(benchmark::State& state) {
  DrawGraphScreen();
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string rgb(static_cast<size_t>(FrameWidth) * FrameHeight * 3, '\0');
    size_t k = 0;
    for (int y = 0; y < FrameHeight; y++)
      for (int x = 0; x < FrameWidth; x++) {
        const PaletteColour& c = palette[FrameBuffer[y][x]];
        rgb[k++] = static_cast<char>(c.r);
        rgb[k++] = static_cast<char>(c.g);
        rgb[k++] = static_cast<char>(c.b);
      }
    std::string out = EncodeKitty(rgb, 1, Columns, Rows);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EncodeKittyRawRgb)->Unit(benchmark::kMillisecond);

// Scaled to the cells' pixels (720 x 480), then encoded.
void EncodeSixelImage(benchmark::State& state) {
  DrawGraphScreen();
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  size_t bytes = 0;
  for (auto _ : state) {
    ScaledPicture picture;
    ScalePicture(Columns * CellWidth, Rows * CellHeight, picture);
    std::string out = EncodeSixel(picture.pixels, picture.width, picture.height, palette);
    FreeScaledPicture(picture);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EncodeSixelImage)->Unit(benchmark::kMillisecond);

void CellsOf(benchmark::State& state, CellKind kind) {
  DrawGraphScreen();
  static PictureCell cells[Columns * Rows];
  for (auto _ : state) {
    PictureToCells(kind, Columns, Rows, cells);
    benchmark::DoNotOptimize(cells);
  }
}
void EncodeBraille(benchmark::State& state) { CellsOf(state, CellKind::Braille); }
void EncodeColourCells(benchmark::State& state) { CellsOf(state, CellKind::Colour); }
void EncodeAscii(benchmark::State& state) { CellsOf(state, CellKind::Ascii); }
BENCHMARK(EncodeBraille)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeColourCells)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeAscii)->Unit(benchmark::kMillisecond);

// The alternative: each dot the pixel at its block's corner (loses 1-pixel
// lines that fall between samples), bits packed the same way.
void EncodeBrailleNearest(benchmark::State& state) {
  DrawGraphScreen();
  static PictureCell cells[Columns * Rows];
  constexpr uint8_t bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  for (auto _ : state) {
    for (int r = 0; r < Rows; r++)
      for (int c = 0; c < Columns; c++) {
        uint8_t b = 0, fg = White;
        for (int dy = 0; dy < 4; dy++)
          for (int dx = 0; dx < 2; dx++) {
            uint8_t p = FrameBuffer[(r * 4 + dy) * FrameHeight / (Rows * 4)]
                                   [(c * 2 + dx) * FrameWidth / (Columns * 2)];
            if (p) {
              b |= bits[dy][dx];
              fg = p;
            }
          }
        cells[r * Columns + c] = {static_cast<char32_t>(0x2800 + b), fg, 0};
      }
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(EncodeBrailleNearest)->Unit(benchmark::kMillisecond);

}  // namespace
