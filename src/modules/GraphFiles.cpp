// GraphFiles: the PNG graph files, the print form's file and the moves of
// the last graph.
#include "modules/GraphFiles.h"

#include <png.h>

#include <cstring>

#include "platform/ProgramState.h"
#include "interp/Evaluator.h"
#include "lang/Cells.h"
#include "value/OperatorTable.h"
#include "modules/Files.h"
#include "interp/Dispatch.h"
#include "modules/PrinterRaster.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "value/ValueRecord.h"

// ORDER: BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY,
// LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE.
const Palette StandardPalette = {{{0, 0, 0},
                                  {0, 0, 170},
                                  {0, 170, 0},
                                  {0, 170, 170},
                                  {170, 0, 0},
                                  {170, 0, 170},
                                  {170, 85, 0},
                                  {170, 170, 170},
                                  {85, 85, 85},
                                  {85, 85, 255},
                                  {85, 255, 85},
                                  {85, 255, 255},
                                  {255, 85, 85},
                                  {255, 85, 255},
                                  {255, 255, 85},
                                  {255, 255, 255}}};

std::string LastGraphFile = LastGraphFileName;

namespace {

constexpr long PictureBytes = static_cast<long>(PictureWidth) * PictureHeight;

// ---- libpng over memory

struct PngReader {
  std::string_view bytes;
  size_t at = 0;
};

// libpng's reports would land on the screen; a failure is told as the
// file module's own message instead.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}
void FlushNothing(png_structp) {}

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  PngReader* r = static_cast<PngReader*>(png_get_io_ptr(png));
  if (r->bytes.size() - r->at < length)
    png_error(png, "short file");
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
}

// libpng reports through longjmp; nothing with a destructor lives in the
// frames it jumps over, so the rows are plain pointers into `pixels`.
bool WritePng(std::string& out, int width, int height, int bitDepth, int colourType,
              const png_color* palette, int paletteSize, std::string_view state,
              const std::vector<png_bytep>& rows) {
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
  png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette)
    png_set_PLTE(png, info, palette, paletteSize);
  png_unknown_chunk chunk;
  if (!state.empty()) {
    std::memcpy(chunk.name, GraphStateChunk, 5);
    chunk.data = reinterpret_cast<png_bytep>(const_cast<char*>(state.data()));
    chunk.size = state.size();
    chunk.location = PNG_HAVE_PLTE;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS,
                                reinterpret_cast<png_const_bytep>(GraphStateChunk), 1);
    png_set_unknown_chunks(png, info, &chunk, 1);
  }
  png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

uint8_t NearestColour(const Palette& palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
    long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return static_cast<uint8_t>(best);
}

// The picture's rows as RGBA or palette indices: libpng expands whatever
// the file holds to 8-bit samples.
bool ReadPng(std::string_view bytes, GraphPicture& picture) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8))
    return false;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngReader reader{bytes, 0};
  // What a longjmp must not skip the freeing of lives here, made before
  // the jump point and deleted on both paths.
  struct Buffers {
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
  };
  Buffers* buffers = new Buffers;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete buffers;
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS,
                              reinterpret_cast<png_const_bytep>(GraphStateChunk), 1);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  int colourType = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int plteSize = 0;
  bool indexed = colourType == PNG_COLOR_TYPE_PALETTE &&
                 png_get_PLTE(png, info, &plte, &plteSize) && plteSize <= 16;
  if (width != PictureWidth || height != PictureHeight) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete buffers;
    return false;
  }
  if (indexed) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
  }
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  buffers->pixels.assign(rowBytes * height, 0);
  std::vector<png_bytep>& rows = buffers->rows;
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = buffers->pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, info);
  picture.palette = StandardPalette;
  if (indexed)
    for (int i = 0; i < plteSize; ++i)
      picture.palette[i] = {plte[i].red, plte[i].green, plte[i].blue};
  picture.width = PictureWidth;
  picture.height = PictureHeight;
  picture.pixels.assign(PictureBytes, 0);
  for (int y = 0; y < PictureHeight; ++y)
    for (int x = 0; x < PictureWidth; ++x) {
      const uint8_t* p = rows[y] + (indexed ? x : x * 3);
      picture.pixels[static_cast<size_t>(y) * PictureWidth + x] =
          indexed ? static_cast<uint8_t>(p[0] & 15)
                  : NearestColour(StandardPalette, p[0], p[1], p[2]);
    }
  picture.state.clear();
  picture.hasState = false;
  png_unknown_chunkp chunks = nullptr;
  int count = png_get_unknown_chunks(png, info, &chunks);
  for (int i = 0; i < count; ++i)
    if (std::memcmp(chunks[i].name, GraphStateChunk, 4) == 0) {
      picture.state.assign(reinterpret_cast<char*>(chunks[i].data), chunks[i].size);
      picture.hasState = true;
    }
  png_destroy_read_struct(&png, &info, nullptr);
  delete buffers;
  return true;
}

// ---- the commands

Cell* EvaluateOperand(Cell* code) {
  bool copy = false;
  Cell* value = nullptr;
  Evaluate(copy, false, true, code, value);
  return value;
}

// The file name operand: a string; '' or none gives `fallback`.
bool GraphFileName(Cell* node, const char* fallback, std::string& name) {
  std::string text;
  if (node->operands) {
    Cell* value = EvaluateOperand(node->operands);
    bool isString = value && value->kind == CellKind::Constant &&
                    value->value.kind == ValueKind::String && !value->next;
    if (isString)
      text = StringText(value->value);
    FreeCells(value);
    if (!ErrorText.empty())
      return false;
    if (!isString) {
      SetError("The file name must be a string in apostrophes: " +
               std::string(OperatorName(node->op)) + "('file')");
      return false;
    }
  }
  size_t from = text.find_first_not_of(' ');
  text = from == std::string::npos ? "" : text.substr(from, text.find_last_not_of(' ') - from + 1);
  name = text.empty() ? std::string(fallback) : Cp437ToUtf8(text);
  return true;
}

bool AskRetry(std::string_view question) {
  uint8_t key = 0;
  AskChoice(question, key);
  return key != 'N' && key != Keys::Escape;
}

}  // namespace

std::string GraphPngBytes(const uint8_t* pixels, int width, int height, const Palette& palette,
                          std::string_view state) {
  std::vector<uint8_t> packed(static_cast<size_t>((width + 1) / 2) * height, 0);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = packed.data() + static_cast<size_t>(y) * ((width + 1) / 2);
    for (int x = 0; x < width; ++x)
      rows[y][x / 2] |= static_cast<uint8_t>((pixels[static_cast<size_t>(y) * width + x] & 15)
                                             << (x % 2 ? 0 : 4));
  }
  png_color plte[16];
  for (int i = 0; i < 16; ++i)
    plte[i] = {palette[i][0], palette[i][1], palette[i][2]};
  std::string out;
  if (!WritePng(out, width, height, 4, PNG_COLOR_TYPE_PALETTE, plte, 16, state, rows))
    return "";
  return out;
}

std::string PrintFormPngBytes(const uint8_t* ink, int width, int height) {
  size_t rowBytes = static_cast<size_t>(width + 7) / 8;
  std::vector<uint8_t> packed(rowBytes * height, 0xFF);  // white paper
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) {
    rows[y] = packed.data() + y * rowBytes;
    for (int x = 0; x < width; ++x)
      if (ink[static_cast<size_t>(y) * width + x])
        rows[y][x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
  }
  std::string out;
  if (!WritePng(out, width, height, 1, PNG_COLOR_TYPE_GRAY, nullptr, 0, "", rows))
    return "";
  return out;
}

bool ReadGraphPng(std::string_view bytes, GraphPicture& picture) { return ReadPng(bytes, picture); }

bool SaveGraphFile(const std::string& name, const GraphPicture& picture) {
  std::string bytes = GraphPngBytes(picture.pixels.data(), picture.width, picture.height,
                                    picture.palette, picture.state);
  return !bytes.empty() && ReplaceFile(name, bytes);
}

bool SavePrintForm(const std::string& name, const GraphPicture& picture, int background) {
  InkBitmap ink = InkOfPicture(picture.pixels.data(), picture.width, picture.height, background,
                               PrintFormScale);
  std::string bytes = PrintFormPngBytes(ink.ink.data(), ink.width, ink.height);
  return !bytes.empty() && ReplaceFile(name, bytes);
}

bool LoadGraphFile(const std::string& name, GraphPicture& picture) {
  std::string bytes;
  return ReadWholeFile(name, bytes) && ReadGraphPng(bytes, picture);
}

// The graphics module's side. Until its last-graph record is wired here,
// there is no last graph to hand over and a loaded one cannot be shown.
bool LastGraphPicture(GraphPicture&, int&) { return false; }
bool ShowLoadedGraph(const GraphPicture&) { return false; }
void DropLastGraphMemory() {}
bool KeepLastGraph(const GraphPicture&) { return false; }

void LoadGraphCommand(Cell* node) {
  std::string name;
  if (!GraphFileName(node, DefaultGraphFileName, name))
    return;
  if (NotEnoughMemory(2 * PictureBytes)) {
    SetError("Insufficient memory to store graphics");
    return;
  }
  GraphPicture picture;
  OpenMessage("Loading 2d graphics image");
  bool loaded = LoadGraphFile(name, picture);
  CloseMessageBox();
  if (!loaded) {
    SetError("Error in reading file");
    return;
  }
  if (!ShowLoadedGraph(picture))
    ModuleNotAvailable("Showing a loaded graph");
}

void SaveGraphCommand(Cell* node) {
  bool printForm = node->op == OP_FSAVEGRAPH;
  std::string name;
  if (!GraphFileName(node, printForm ? DefaultPrintFileName : DefaultGraphFileName, name))
    return;
  GraphPicture picture;
  int background = 0;
  if (!LastGraphPicture(picture, background)) {
    SetError("There is no graph to save: draw one first");
    return;
  }
  if (printForm && NotEnoughMemory(4 * PictureBytes)) {
    SetError("Insufficient Memory to save or print graph");
    return;
  }
  bool saved = printForm ? SavePrintForm(name, picture, background) : SaveGraphFile(name, picture);
  if (!saved) {
    SetError("Error in writing file");
    return;
  }
  ResultNotice = "Graph saved in " + Utf8ToCp437(name);
}

void SaveShownGraph(const GraphPicture& picture) {
  std::string answer;
  AskLine(std::string("Name of file to save graph in (") + DefaultGraphFileName + "):", answer);
  if (answer == EscapeAnswer)
    return;
  size_t from = answer.find_first_not_of(' ');
  std::string name =
      from == std::string::npos
          ? std::string(DefaultGraphFileName)
          : Cp437ToUtf8(answer.substr(from, answer.find_last_not_of(' ') - from + 1));
  if (!SaveGraphFile(name, picture))
    ShowMessage("Error in writing file");
}

static void ShowGraphPlace() {
  RedrawStatus();
  ShowFreeMemory(FreeMemoryFigure);
}

bool MoveGraphToDisk(const GraphPicture& picture) {
  bool threeD = GraphState == 1;
  OpenMessage(threeD ? "Moving 3d graph to disk" : "Moving last graph to disk");
  bool saved = SaveGraphFile(LastGraphFile, picture);
  CloseMessageBox();
  while (!saved && AskRetry("Check disk for saving graph.  Try again (Y/n)?"))
    saved = SaveGraphFile(LastGraphFile, picture);
  if (!saved)
    return false;
  GraphState = static_cast<uint8_t>(GraphState + 2);
  ShowGraphPlace();
  return true;
}

bool MoveGraphToMemory(bool (*keep)(const GraphPicture& picture)) {
  if (NotEnoughMemory(2 * PictureBytes)) {
    ShowMessage("Not enough memory to hold graph");
    return false;
  }
  bool threeD = GraphState == 3;
  GraphPicture picture;
  OpenMessage(threeD ? "Moving 3d graph to memory" : "Moving last graph to memory");
  bool loaded = LoadGraphFile(LastGraphFile, picture) && keep(picture);
  CloseMessageBox();
  if (!loaded) {
    ShowMessage("Error in reading file");
    return false;
  }
  DeleteFile(LastGraphFile);
  GraphState = static_cast<uint8_t>(GraphState - 2);
  ShowGraphPlace();
  return true;
}

void MoveLastGraphKey() {
  GraphPicture picture;
  int background = 0;
  if ((GraphState == 0 || GraphState == 1) && LastGraphPicture(picture, background)) {
    if (MoveGraphToDisk(picture))
      DropLastGraphMemory();
  } else if (GraphState == 2 || GraphState == 3) {
    MoveGraphToMemory(KeepLastGraph);
  } else {
    Beep();
  }
  PlaceCursor();
}
