// GraphicsEncode: the picture turned into what a display or a file takes.
//
// Owns nothing: every routine reads FrameBuffer (or the pixels it is given)
// and returns bytes or cells, with no I/O, so each is tested on its own.
// Colours: index 0 is shown in the background colour, and on a monochrome
// display every other index in white (DisplayPalette).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Graphics.h"

// The colour each index is shown in now.
void DisplayPalette(PaletteColour out[FrameColours]);

// Indices of a picture of any size (a scaled copy of FrameBuffer).
struct ScaledPicture {
  int width = 0, height = 0;
  uint8_t* pixels = nullptr;  // row by row; HeapTake'd, freed by FreeScaledPicture
};
// FrameBuffer at width x height. Shrinking keeps thin lines: a pixel takes
// the most frequent non-zero index of the block it stands for (the lowest
// on a tie), else 0; growing repeats pixels.
void ScalePicture(int width, int height, ScaledPicture& out);
// The same of any FrameWidth x FrameHeight picture of indices.
void ScalePictureOf(const uint8_t* source, int width, int height, ScaledPicture& out);
void FreeScaledPicture(ScaledPicture& picture);

// A PNG of 4-bit palette indices with an sRGB chunk (platform/PngBytes).
// False when libpng refuses, with `out` empty.
bool EncodePng(const uint8_t* pixels, int width, int height,
               const PaletteColour palette[FrameColours], std::string& out);

// A complete sixel image (DCS ... ST) with 16 colour registers in percent,
// raster attributes of 1:1 and the exact size, and runs as "!n".
std::string EncodeSixel(const uint8_t* pixels, int width, int height,
                        const PaletteColour palette[FrameColours]);

std::string Base64(std::string_view bytes);
constexpr size_t KittyChunk = 4096;  // the protocol's largest payload in one escape
// The kitty escapes that transmit `png` and place it over cols x rows cells
// at the cursor, as image `id`, quietly (q=2) and without moving the cursor
// (C=1): the base64 payload cut into chunks of at most 4096 bytes, m=1 on
// all but the last, the other keys on the first only.
std::string EncodeKitty(std::string_view png, uint32_t id, int cols, int rows);
std::string DeleteKittyImage(uint32_t id);  // the escape that removes its placements

enum class CellKind : uint8_t { Braille, Colour, Ascii };
struct PictureCell {
  char32_t ch;     // what the cell shows (U+2800 for a blank Braille cell)
  uint8_t fg, bg;  // colour indices (bg 0 is the background colour)
};
// The picture as cols x rows cells (row by row into `out`, cols*rows of them).
// Braille: 2 x 4 dots a cell; the cell's background is index 0 when any dot
// is 0, else the most frequent dot colour; its dots are the others, in the
// most frequent of them. Colour: a blank in the most frequent ink colour of the cell, or 0.
// Ascii: '*' where there is ink. The text runs are written over the cells as
// their characters, in their colour, and their glyphs' pixels are left out of
// the dots.
void PictureToCells(CellKind kind, int cols, int rows, PictureCell* out);
// The cells of PictureToCells(Braille) as UTF-8 lines, trailing blanks
// (and U+2800) removed: the headless dump of the graphics screen.
std::string CellsToText(const PictureCell* cells, int cols, int rows);
