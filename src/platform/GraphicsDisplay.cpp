// GraphicsDisplay: the display mode, the graphics screen's showing flag and
// the --png output (see GraphicsDisplay.h).
#include "platform/GraphicsDisplay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/GraphicsDetect.h"
#include "platform/GraphicsEncode.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct ModeName {
  const char* word;
  GraphicsMode mode;
};
// ORDER: GraphicsMode.
constexpr ModeName ModeNames[] = {
    {"auto", GraphicsMode::Auto},   {"kitty", GraphicsMode::Kitty},
    {"sixel", GraphicsMode::Sixel}, {"braille", GraphicsMode::Braille},
    {"cells", GraphicsMode::Cells}, {"ascii", GraphicsMode::Ascii},
    {"none", GraphicsMode::None},
};

constexpr int ProbeMilliseconds = 500;  // a terminal that has not answered by then answers nothing
constexpr int PictureRows = 24;  // the picture never touches the last row: an image there scrolls
constexpr int PictureColumns = 80;

// What the graphics display settled and what it has sent: one terminal, one
// picture on it at a time.
struct DisplayState {
  GraphicsMode requested = GraphicsMode::Auto;  // the command line's word
  GraphicsMode active = GraphicsMode::None;     // settled by ChooseGraphicsDisplay
  TerminalGraphics terminal;                    // what the probe found (cell size, sixel limits)
  int outFd = -1;                               // where images are written
  bool showing = false;                         // the picture is up, not the text screen
  bool presented = false;                       // an image was sent and has not been taken away
  uint64_t presentedSum = 0;                    // the checksum (and background) of the picture sent
  uint32_t kittyId = 1;    // the id of the image on the screen; a new one alternates 1 and 2
  std::string pngPattern;  // --png FILE, or empty
  int pngNumber = 0;       // pictures written so far
};
DisplayState Display;

// The file name of picture `n`: the first "%d" replaced by the number.
std::string PngFileName(int n) {
  std::string name = Display.pngPattern;
  size_t at = name.find("%d");
  if (at != std::string::npos)
    name.replace(at, 2, std::to_string(n));
  return name;
}

}  // namespace

bool ParseGraphicsMode(std::string_view word, GraphicsMode& mode) {
  for (const ModeName& m : ModeNames)
    if (word == m.word) {
      mode = m.mode;
      return true;
    }
  return false;
}

const char* GraphicsModeName(GraphicsMode mode) { return ModeNames[static_cast<int>(mode)].word; }

void RequestGraphicsMode(GraphicsMode mode) { Display.requested = mode; }

void ChooseGraphicsDisplay(int inFd, int outFd) {
  GraphicsMode mode = Display.requested;
  const char* env = std::getenv("QK_GRAPHICS");
  if (mode == GraphicsMode::Auto && env && *env && !ParseGraphicsMode(env, mode))
    std::fprintf(stderr, "qk: QK_GRAPHICS names no display (%s); auto is used\n", env);
  Display.outFd = outFd;
  if (inFd < 0) {
    Display.active =
        mode == GraphicsMode::Braille || mode == GraphicsMode::Ascii ? mode : GraphicsMode::None;
    return;
  }
  TerminalFacts facts = ReadTerminalFacts(outFd);
  if (mode == GraphicsMode::Braille || mode == GraphicsMode::Ascii || mode == GraphicsMode::Cells) {
    Display.active = mode;  // nothing to ask: no pixels are sent
    return;
  }
  Display.terminal = ProbeTerminal(inFd, outFd, facts, ProbeMilliseconds);
  Display.active = mode == GraphicsMode::Auto ? Display.terminal.mode : mode;
  if (Display.active == GraphicsMode::Kitty && facts.tmux) {
    // tmux shows a kitty escape as the pane title and forgets the image on its next redraw.
    std::fprintf(stderr, "qk: kitty graphics cannot pass through tmux; Braille is used\n");
    Display.active = GraphicsMode::Braille;
  }
  if (Display.active == GraphicsMode::Sixel && facts.tmux && !Display.terminal.sixel) {
    // A tmux without sixel drops the image silently: the picture would be blank.
    std::fprintf(stderr, "qk: this tmux does not pass sixel images; Braille is used\n");
    Display.active = GraphicsMode::Braille;
  }
}

GraphicsMode ActiveGraphicsMode() { return Display.active; }

void ShowPicture() { Display.showing = true; }
void HidePicture() { Display.showing = false; }
bool PictureShown() { return Display.showing; }
namespace {

void WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(Display.outFd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // the terminal went away: nothing more to show it
    done += static_cast<size_t>(n);
  }
}

// The cell size now: a font change alters it, and only the window size in
// pixels tells; terminals that give none keep what the probe found.
void ReadCellSize() {
  winsize size;
  if (ioctl(Display.outFd, TIOCGWINSZ, &size) == 0 && size.ws_xpixel > 0 && size.ws_col > 0 &&
      size.ws_ypixel / size.ws_row > 0 && size.ws_xpixel / size.ws_col > 0) {
    Display.terminal.cellWidth = size.ws_xpixel / size.ws_col;
    Display.terminal.cellHeight = size.ws_ypixel / size.ws_row;
  }
}

std::string SixelImage() {
  int width = PictureColumns * Display.terminal.cellWidth,
      height = PictureRows * Display.terminal.cellHeight;
  if (Display.terminal.sixelMaxWidth > 0)
    width = std::min(width, Display.terminal.sixelMaxWidth);
  if (Display.terminal.sixelMaxHeight > 0)
    height = std::min(height, Display.terminal.sixelMaxHeight);
  height -= height % 6;  // a band ending inside the last row would take that row too
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  ScaledPicture picture;
  ScalePicture(width, std::max(height, 6), picture);
  std::string image = EncodeSixel(picture.pixels, picture.width, picture.height, palette);
  FreeScaledPicture(picture);
  return image;
}

std::string KittyImage(uint32_t id) {
  PaletteColour palette[FrameColours];
  DisplayPalette(palette);
  std::string png;
  if (!EncodePng(&FrameBuffer[0][0], FrameWidth, FrameHeight, palette, png))
    return "";
  return EncodeKitty(png, id, PictureColumns, PictureRows);
}

}  // namespace

bool PicturePixelsSent() {
  return Display.active == GraphicsMode::Kitty || Display.active == GraphicsMode::Sixel;
}

void PresentPicture(bool resized) {
  if (!Display.showing || !PicturePixelsSent() || Display.outFd < 0)
    return;
  uint64_t sum = FrameChecksum() ^ static_cast<uint64_t>(GetBackColour() + 1) << 56 ^
                 static_cast<uint64_t>(DisplayMaxColour()) << 60;
  if (Display.presented && sum == Display.presentedSum && !resized)
    return;
  if (resized)
    ReadCellSize();
  // Saved and restored around the image, so curses' idea of the cursor stays right.
  std::string out = "\x1b[?2026h\x1b"
                    "7\x1b[1;1H";
  if (Display.active == GraphicsMode::Kitty) {
    uint32_t old = Display.kittyId;
    Display.kittyId =
        Display.kittyId == 1 ? 2 : 1;  // the new image first, then the old one away: no flicker
    out += KittyImage(Display.kittyId);
    if (Display.presented)
      out += DeleteKittyImage(old);
  } else {
    out += SixelImage();
  }
  out += "\x1b"
         "8\x1b[?2026l";
  WriteAll(out);
  Display.presented = true;
  Display.presentedSum = sum;
}

void ErasePresentedPicture() {
  if (!Display.presented || Display.outFd < 0)
    return;
  Display.presented = false;
  if (Display.active == GraphicsMode::Kitty) {
    WriteAll(DeleteKittyImage(1) + DeleteKittyImage(2));
    return;
  }
  // Erasing the screen does not remove sixel pixels everywhere: blanks written over them do.
  std::string out = "\x1b"
                    "7\x1b[0m";
  std::string blanks(PictureColumns, ' ');
  for (int row = 1; row <= PictureRows; row++)
    out += "\x1b[" + std::to_string(row) + ";1H" + blanks;
  out += "\x1b"
         "8";
  WriteAll(out);
}

void SetPngOutput(std::string_view pattern) {
  Display.pngPattern = pattern;
  Display.pngNumber = 0;
}

void NotePictureShown() {
  if (Display.pngPattern.empty())
    return;
  std::string message;
  if (!WriteFramePng(PngFileName(++Display.pngNumber), message))
    std::fprintf(stderr, "%s\n", message.c_str());
}

bool WriteFramePng(const std::string& path, std::string& message) {
  PaletteColour palette[FrameColours];
  for (int i = 0; i < FrameColours; i++)
    palette[i] = GraphicsPalette[i == 0 ? GetBackColour() : i];
  std::string png;
  if (!EncodePng(&FrameBuffer[0][0], FrameWidth, FrameHeight, palette, png)) {
    message = "Cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    message = "Cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written =
      std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    message = "Cannot write " + path + ": " + std::strerror(error);
    std::remove(temporary.c_str());
  }
  return written;
}
