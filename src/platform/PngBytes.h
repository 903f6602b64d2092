// PngBytes: the program's one PNG writer and one reader, over bytes in
// memory (libpng). The graph files with their private state chunk
// (modules/GraphFiles), the --png pictures (platform/GraphicsDisplay) and
// the kitty presenter (platform/GraphicsEncode) all write through it, and
// the graph files read through it.
//
// Owns no state. libpng's own reports never reach the screen or standard
// error: a failure is a false return, with `out` empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Graphics.h"  // PaletteColour

// What a write takes. Samples of bitDepth bits (1, 2, 4 or 8), row by row,
// `stride` bytes from one row to the next; with `onePerByte` each sample is
// one byte and the writer packs them. A palette image names its colours;
// a grey one has none.
struct PngPicture {
  int width = 0, height = 0;
  int bitDepth = 8;
  bool grey = false;
  bool onePerByte = false;
  const uint8_t* samples = nullptr;
  size_t stride = 0;
  const PaletteColour* palette = nullptr;
  int paletteSize = 0;
  bool sRGB = false;           // an sRGB chunk (perceptual intent) after the header
  std::string_view chunkName;  // a private chunk of 4 letters after the palette, or empty
  std::string_view chunkData;
};
bool WritePngBytes(const PngPicture& picture, std::string& out);

// What a read gives: a palette image of at most `maxIndexed` colours keeps
// one index a byte (`indexed`, with its palette); any other image comes as
// RGB, 8 bits a sample, 3 bytes a pixel. The private chunk asked for is
// kept when the file holds it.
struct PngRead {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<PaletteColour> palette;
  std::vector<uint8_t> samples;
  bool hasChunk = false;
  std::string chunkData;
};
// False for bytes that are not a whole PNG, or for an image that is not
// width x height (refused before its pixels are read).
bool ReadPngBytes(std::string_view bytes, int width, int height, int maxIndexed,
                  std::string_view chunkName, PngRead& out);
