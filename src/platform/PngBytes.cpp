/*
 * Encodes a picture into PNG bytes and decodes such bytes back, in memory, through libpng
 * callbacks that append to a string or copy from a view. Each entry point makes its buffers on the
 * heap, runs a helper that holds the jump point and the libpng structs, then frees the buffers and
 * empties the result on failure. Tables of row pointers tie libpng straight to the caller's
 * samples on writing and to the result's on reading, so neither may move while a helper runs.
 */
#include "platform/PngBytes.h"

#include <png.h>

#include <cstring>

namespace {

struct MemoryReader {
  std::string_view bytes;
  // Never passes bytes.size(), so the subtraction in ReadFromMemory cannot wrap.
  size_t at = 0;
};

// libpng's reports would land on the screen; a failure is a false return.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}
void FlushNothing(png_structp) {}

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // With 10 bytes and at = 8, a request for 4 finds 2 left and jumps out before anything is
  // copied.
  if (r->bytes.size() - r->at < length)
    png_error(png, "short file");
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
}

// libpng reports through longjmp: nothing with a destructor may live in the
// frames it jumps over, so what needs freeing is made before the jump point
// and freed on both paths.
struct WriteBuffers {
  std::vector<png_bytep> rows;
  std::vector<png_color> palette;
  png_unknown_chunk chunk;
};

bool Write(const PngPicture& p, WriteBuffers& buffers, std::string& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, WriteToString, FlushNothing);
  png_set_IHDR(png, info, p.width, p.height, p.bitDepth,
               p.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (p.sRGB)
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (!buffers.palette.empty())
    png_set_PLTE(png, info, buffers.palette.data(), static_cast<int>(buffers.palette.size()));
  if (!p.chunkName.empty()) {
    png_unknown_chunk& chunk = buffers.chunk;
    std::memcpy(chunk.name, p.chunkName.data(), 4);
    chunk.name[4] = 0;
    chunk.data = reinterpret_cast<png_bytep>(const_cast<char*>(p.chunkData.data()));
    chunk.size = p.chunkData.size();
    // Places the chunk after the palette and before the pixels.
    chunk.location = PNG_HAVE_PLTE;
    // Without this mark libpng leaves out a chunk whose fourth letter is a capital (not safe to
    // copy).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, chunk.name, 1);
    png_set_unknown_chunks(png, info, &chunk, 1);
  }
  png_set_rows(png, info, buffers.rows.data());
  png_write_png(png, info, p.onePerByte ? PNG_TRANSFORM_PACKING : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct ReadBuffers {
  std::vector<png_bytep> rows;
};

bool Read(std::string_view bytes, int width, int height, int maxIndexed, std::string_view chunkName,
          ReadBuffers& buffers, PngRead& out) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{bytes, 0};
  png_byte name[5] = {};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  if (!chunkName.empty()) {
    std::memcpy(name, chunkName.data(), 4);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, name, 1);
  }
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int colourType = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int plteSize = 0;
  // With maxIndexed 16, a palette of 20 colours clears this, and the image is expanded to RGB
  // instead.
  out.indexed = colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &plte, &plteSize) &&
                plteSize <= maxIndexed;
  // Checked before the samples are allocated, so the header of a file cannot choose how much
  // memory is taken.
  if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (out.indexed) {
    png_set_packing(png);
  } else {
    // Together these four bring palette, grey, 16-bit and transparent images to the same 3 bytes a
    // pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
  }
  // Must follow the transforms and precede the row size: an RGB row 640 wide then counts 1920
  // bytes.
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  out.samples.assign(rowBytes * h, 0);
  buffers.rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y)
    buffers.rows[y] = out.samples.data() + y * rowBytes;
  png_read_image(png, buffers.rows.data());
  // Reads on to the end marker, so a file cut after its pixels fails and a chunk stored behind
  // them is still found.
  png_read_end(png, info);
  out.width = width;
  out.height = height;
  out.palette.clear();
  if (out.indexed)
    for (int i = 0; i < plteSize; ++i)
      out.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
  png_unknown_chunkp chunks = nullptr;
  int count = chunkName.empty() ? 0 : png_get_unknown_chunks(png, info, &chunks);
  // The data is copied out before the structs that own it are destroyed; of several chunks with
  // this name the last wins.
  for (int i = 0; i < count; ++i)
    if (std::memcmp(chunks[i].name, name, 4) == 0) {
      out.chunkData.assign(reinterpret_cast<char*>(chunks[i].data), chunks[i].size);
      out.hasChunk = true;
    }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool WritePngBytes(const PngPicture& picture, std::string& out) {
  out.clear();
  WriteBuffers* buffers = new WriteBuffers;
  buffers->rows.resize(picture.height);
  for (int y = 0; y < picture.height; ++y)
    buffers->rows[y] = const_cast<png_bytep>(picture.samples + y * picture.stride);
  for (int i = 0; i < picture.paletteSize; ++i)
    buffers->palette.push_back({picture.palette[i].r, picture.palette[i].g, picture.palette[i].b});
  bool ok = Write(picture, *buffers, out);
  delete buffers;
  // A failure midway has already appended some bytes.
  if (!ok)
    out.clear();
  return ok;
}

bool ReadPngBytes(std::string_view bytes, int width, int height, int maxIndexed,
                  std::string_view chunkName, PngRead& out) {
  out = PngRead{};
  // Only peeks at the signature: the reader starts at 0 and libpng reads these 8 bytes again.
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8))
    return false;
  ReadBuffers* buffers = new ReadBuffers;
  bool ok = Read(bytes, width, height, maxIndexed, chunkName, *buffers, out);
  delete buffers;
  if (!ok)
    out = PngRead{};
  return ok;
}
