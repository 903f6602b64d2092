// GraphicsDisplay: the display mode, the graphics screen's showing flag and
// the --png output (see GraphicsDisplay.h).
#include "platform/GraphicsDisplay.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Graphics.h"

namespace {

struct ModeName {
  const char* word;
  GraphicsMode mode;
};
// ORDER: GraphicsMode.
constexpr ModeName ModeNames[] = {
    {"auto", GraphicsMode::Auto},   {"kitty", GraphicsMode::Kitty}, {"sixel", GraphicsMode::Sixel},
    {"braille", GraphicsMode::Braille}, {"cells", GraphicsMode::Cells}, {"ascii", GraphicsMode::Ascii},
    {"none", GraphicsMode::None},
};

GraphicsMode Requested = GraphicsMode::Auto;  // the command line's word
GraphicsMode Active = GraphicsMode::None;     // settled by ChooseGraphicsDisplay
bool Showing = false;
std::string PngPattern;  // --png FILE, or empty
int PngNumber = 0;       // pictures written so far

// The file name of picture `n`: the first "%d" replaced by the number.
std::string PngFileName(int n) {
  std::string name = PngPattern;
  size_t at = name.find("%d");
  if (at != std::string::npos)
    name.replace(at, 2, std::to_string(n));
  return name;
}

} // namespace

bool ParseGraphicsMode(std::string_view word, GraphicsMode& mode) {
  for (const ModeName& m : ModeNames)
    if (word == m.word) {
      mode = m.mode;
      return true;
    }
  return false;
}

const char* GraphicsModeName(GraphicsMode mode) { return ModeNames[static_cast<int>(mode)].word; }

void RequestGraphicsMode(GraphicsMode mode) { Requested = mode; }

void ChooseGraphicsDisplay(int inFd, int outFd) {
  GraphicsMode mode = Requested;
  const char* env = std::getenv("QK_GRAPHICS");
  if (mode == GraphicsMode::Auto && env && *env && !ParseGraphicsMode(env, mode))
    std::fprintf(stderr, "qk: QK_GRAPHICS names no display (%s); auto is used\n", env);
  (void)outFd;
  if (inFd < 0) {
    Active = mode == GraphicsMode::Braille || mode == GraphicsMode::Ascii ? mode : GraphicsMode::None;
    return;
  }
  Active = mode == GraphicsMode::Auto ? GraphicsMode::Braille : mode;
}

GraphicsMode ActiveGraphicsMode() { return Active; }

void ShowPicture() { Showing = true; }
void HidePicture() { Showing = false; }
bool PictureShown() { return Showing; }
void PresentPicture(bool) {}

void SetPngOutput(std::string_view pattern) {
  PngPattern = pattern;
  PngNumber = 0;
}

void NotePictureShown() {
  if (PngPattern.empty())
    return;
  std::string message;
  if (!WriteFramePng(PngFileName(++PngNumber), message))
    std::fprintf(stderr, "%s\n", message.c_str());
}

bool WriteFramePng(const std::string& path, std::string& message) {
  png_color palette[FrameColours];
  for (int i = 0; i < FrameColours; i++) {
    const PaletteColour& c = GraphicsPalette[i == 0 ? GetBackColour() : i];
    palette[i] = {c.r, c.g, c.b};
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = FrameWidth;
  image.height = FrameHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = FrameColours;
  std::string temporary = path + ".tmp";
  if (!png_image_write_to_file(&image, temporary.c_str(), 0, FrameBuffer, FrameWidth, palette)) {
    message = "Cannot write " + path + ": " + image.message;
    png_image_free(&image);
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    message = "Cannot write " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
