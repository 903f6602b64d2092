#include "modules/GraphScreen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "msg/MessageBox.h"
#include "platform/Directories.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/StatusLine.h"

const PictureModule* PictureOwner = nullptr;
int CrossHairX = FrameWidth / 2, CrossHairY = FrameHeight / 2;
int MaxColour = 15;
std::string GraphNameText = NoCrossHairText;
std::string LastGraphFile = LastGraphFileName;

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

namespace {

constexpr GraphicsRect LowerBox = PromptLowerBox;
constexpr GraphicsRect UpperBox = PromptUpperBox;
constexpr GraphicsRect WholeFrame = {0, 0, FrameWidth - 1, FrameHeight - 1};
constexpr int CrossArm = 10;  // pixels from the centre to each end of the cross-hair
constexpr int FastMove = 16;  // Ctrl-Left/Right, PgUp/PgDn

// GetKey numbers of the keys read here.
constexpr int KeyUp = Keys::Up, KeyDown = Keys::Down, KeyLeft = Keys::Left, KeyRight = Keys::Right;
constexpr int KeyPgUp = Keys::PgUp, KeyPgDn = Keys::PgDn, KeyCtrlLeft = Keys::CtrlLeft,
              KeyCtrlRight = Keys::CtrlRight;

// The last graph: the picture's pixels and texts and the module that drew it.
struct LastGraphRecord {
  const PictureModule* module = nullptr;  // null: no last graph
  GraphicsImage image;                    // the whole picture; a heap block
  TextRun runs[MaxTextRuns];
  int runCount = 0;
  int backColour = Black;
};

// What the picture's viewer has drawn over it: the cross-hair (where, and the
// box it kept out of) and the prompt box.
struct ViewerState {
  bool crossShown = false;        // the cross-hair is drawn (XOR) on the picture
  int crossX = 0, crossY = 0;     // where it was drawn
  GraphicsRect crossAvoids = {};  // the box its arms stopped short of
  bool crossAvoiding = false;     // whether they did
  bool boxOpen = false;           // the prompt box is open
};

// All that this file keeps between calls: one graphics screen, as there is
// one framebuffer.
struct ScreenState {
  LastGraphRecord last;
  ViewerState viewer;
};
ScreenState Screen;

bool Inside(const GraphicsRect& r, int x, int y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// XOR draws it and takes it away again; the box's pixels are left alone, so
// a box may be redrawn while the cross-hair shows.
void XorCross(int cx, int cy, const GraphicsRect& avoid, bool avoiding) {
  GraphicsRect view = GetViewport();
  bool clip = ViewportClips();
  int x = GetX(), y = GetY();  // a box's text goes on where it was
  SetViewport(WholeFrame, true);
  WriteMode mode = GetWriteMode();
  SetWriteMode(WriteMode::Xor);
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < FrameWidth && y < FrameHeight && !(avoiding && Inside(avoid, x, y)))
      PutPixel(x, y, MaxColour == 1 ? 1 : White);
  };
  put(cx, cy);
  for (int k = 2; k <= CrossArm; k++) {  // a gap round the centre leaves the point itself in view
    put(cx - k, cy);
    put(cx + k, cy);
    put(cx, cy - k);
    put(cx, cy + k);
  }
  SetWriteMode(mode);
  SetViewport(view, clip);
  MoveTo(x, y);
}

void ShowCross() {
  if (Screen.viewer.crossShown || !PictureOwner || !PictureOwner->crossHair)
    return;
  Screen.viewer.crossX = CrossHairX;
  Screen.viewer.crossY = CrossHairY;
  Screen.viewer.crossAvoids = Boxes.graphBoxRect;
  Screen.viewer.crossAvoiding = Screen.viewer.boxOpen || Boxes.lastGraphicsError >= 0;
  XorCross(Screen.viewer.crossX, Screen.viewer.crossY, Screen.viewer.crossAvoids,
           Screen.viewer.crossAvoiding);
  Screen.viewer.crossShown = true;
}

void HideCross() {
  if (!Screen.viewer.crossShown)
    return;
  XorCross(Screen.viewer.crossX, Screen.viewer.crossY, Screen.viewer.crossAvoids,
           Screen.viewer.crossAvoiding);
  Screen.viewer.crossShown = false;
}

std::string PromptText(const PictureModule& m) {
  std::string text = m.boxText ? m.boxText : "";
  if (m.crossHair && m.coordinatesText) {
    char line[80];
    m.coordinatesText(CrossHairX, CrossHairY, line, sizeof line);
    text += CarriageReturnText + line;
  }
  return text;
}

void OpenPrompt(const PictureModule& m) {
  // Only a cross-hair moves the box; a picture without one has it below.
  bool under = m.crossHair && Inside(LowerBox, CrossHairX, CrossHairY + CrossArm);
  Boxes.graphBoxRect = under ? UpperBox : LowerBox;
  OpenMessage(m.boxText ? m.boxText : "");
  Screen.viewer.boxOpen = true;
  ReplaceMessageText(PromptText(m));
}

void ClosePrompt() {
  if (!Screen.viewer.boxOpen)
    return;
  CloseMessageBox();
  Screen.viewer.boxOpen = false;
}

// Moves the cross-hair by (dx, dy), kept on the picture; the box moves out
// of its way and shows the new coordinates.
void MoveCross(const PictureModule& m, int dx, int dy) {
  HideCross();
  CrossHairX = std::clamp(CrossHairX + dx, 0, FrameWidth - 1);
  CrossHairY = std::clamp(CrossHairY + dy, 0, FrameHeight - 1);
  GraphicsRect wanted = Inside(LowerBox, CrossHairX, CrossHairY + CrossArm) ? UpperBox : LowerBox;
  if (Screen.viewer.boxOpen && wanted.top != Boxes.graphBoxRect.top) {
    ClosePrompt();
    OpenPrompt(m);
  } else if (Screen.viewer.boxOpen) {
    ReplaceMessageText(PromptText(m));
  }
  ShowCross();
}

// A left click asks for the cross-hair in the middle of the clicked cell
// of the picture (rows 1 to 24 show it): the move there, or false for a
// report that is no such click.
bool ClickMove(int& dx, int& dy) {
  MouseEvent e = LastMouse();
  constexpr int PictureRows = ScreenRows - 1;
  if (e.action != MouseAction::Press || e.button != 0 || e.row > PictureRows)
    return false;
  dx = ((e.column - 1) * 2 + 1) * FrameWidth / (2 * ScreenColumns) - CrossHairX;
  dy = ((e.row - 1) * 2 + 1) * FrameHeight / (2 * PictureRows) - CrossHairY;
  return true;
}

void ClickCross(const PictureModule& m) {
  int dx, dy;
  if (m.crossHair && ClickMove(dx, dy))
    MoveCross(m, dx, dy);
}

// The keys that move the cross-hair, and how far.
struct CrossKey {
  int key;     // GetKey numbering
  int dx, dy;  // pixels, y downwards
};
constexpr CrossKey CrossKeys[] = {
    {KeyUp, 0, -1},
    {KeyDown, 0, 1},
    {KeyLeft, -1, 0},
    {KeyRight, 1, 0},
    {KeyPgUp, 0, -FastMove},
    {KeyPgDn, 0, FastMove},
    {KeyCtrlLeft, -FastMove, 0},
    {KeyCtrlRight, FastMove, 0},
};

// The move of a cross-hair key; false for any other key.
bool CrossMove(int key, int& dx, int& dy) {
  for (const CrossKey& k : CrossKeys)
    if (k.key == key) {
      dx = k.dx;
      dy = k.dy;
      return true;
    }
  return false;
}

void LeaveGraphics() {
  HideCross();
  ClosePrompt();
  GraphShowing = false;
  HidePicture();
}

}  // namespace

bool BeginPicture(const PictureModule& module) {
  bool fresh = PictureOwner != &module;
  if (fresh) {
    ClearDevice();
    ResetGraphicsState();
    PictureOwner = &module;
  }
  GraphNameText = module.crossHair ? "" : NoCrossHairText;  // CROSSX reads a 2-D picture only
  if (!GraphShowing) {
    GraphShowing = true;
    ShowPicture();
  }
  return fresh;
}

void ClearPicture() {
  HideCross();
  ClearDevice();
  ResetGraphicsState();
  PictureOwner = nullptr;
  if (GraphShowing)
    ShowPicture();
}

bool ShowGraphicsPicture() {
  if (!PictureOwner)
    return false;
  GraphShowing = true;
  ShowPicture();
  return true;
}

void LeaveGraphicsScreen() { LeaveGraphics(); }

void OpenPicturePrompt(const PictureModule& module) { OpenPrompt(module); }
void ClosePicturePrompt() { ClosePrompt(); }
void ShowCrossHair() { ShowCross(); }
void HideCrossHair() { HideCross(); }

bool MoveCrossHairByKey(const PictureModule& module, int key) {
  if (key == Keys::Mouse) {
    ClickCross(module);
    return true;
  }
  int dx, dy;
  if (!module.crossHair || !CrossMove(key, dx, dy))
    return false;
  MoveCross(module, dx, dy);
  return true;
}

bool KeepLastGraph() {
  if (!PictureOwner)
    return false;
  if (!Screen.last.image.pixels) {
    if (NotEnoughMemory(ImageBytes(WholeFrame))) {
      ForgetLastGraph(GraphPlace::None);
      if (NoticeText.empty())
        NoticeText = "Insufficient memory to store graphics";
      return false;
    }
  } else {
    FreeImage(Screen.last.image);
  }
  if (GraphOnDisk(GraphState))
    DeleteFile(LastGraphFile);  // it held the graph this one replaces
  bool cross = Screen.viewer.crossShown;
  HideCross();  // the kept picture is the picture, without what the display adds
  GraphicsRect view = GetViewport();
  bool clip = ViewportClips();
  int x = GetX(), y = GetY();
  SetViewport(WholeFrame, true);
  GetImage({0, 0, FrameWidth - 1, FrameHeight - 1}, Screen.last.image);
  SetViewport(view, clip);
  MoveTo(x, y);
  Screen.last.runCount = TextRunCount;
  std::memcpy(Screen.last.runs, TextRuns, sizeof TextRuns);
  Screen.last.backColour = GetBackColour();
  Screen.last.module = PictureOwner;
  GraphState = PictureOwner->keptState;
  GraphNameText = PictureOwner->crossHair ? "" : NoCrossHairText;
  if (PictureOwner->keep)
    PictureOwner->keep();
  if (cross)
    ShowCross();
  RedrawStatus();
  return true;
}

void ForgetLastGraph(GraphPlace state) {
  if (GraphOnDisk(GraphState))
    DeleteFile(LastGraphFile);
  FreeImage(Screen.last.image);
  Screen.last.module = nullptr;
  Screen.last.runCount = 0;
  GraphState = state;
  GraphNameText = NoCrossHairText;
  RedrawStatus();
}

bool HaveLastGraph() { return Screen.last.module != nullptr; }
const PictureModule* LastGraphModule() { return Screen.last.module; }

bool BringBackLastGraph(const uint8_t* pixels) {
  if (!Screen.last.module)
    return false;
  if (!Screen.last.image.pixels && !pixels)
    return false;
  Screen.viewer.crossShown = false;
  ResetGraphicsState();
  SetViewport(WholeFrame, true);
  ClearDevice();
  if (Screen.last.image.pixels)
    PutImage(0, 0, Screen.last.image, WriteMode::Copy);
  else
    PutImage(0, 0, GraphicsImage{FrameWidth, FrameHeight, const_cast<uint8_t*>(pixels)},
             WriteMode::Copy);
  std::memcpy(TextRuns, Screen.last.runs, sizeof TextRuns);
  TextRunCount = Screen.last.runCount;
  SetBackColour(Screen.last.backColour);
  PictureOwner = Screen.last.module;
  if (Screen.last.module->bringBack)
    Screen.last.module->bringBack();
  return true;
}

const GraphicsImage* LastGraphImage(int& background) {
  if (!Screen.last.module || !Screen.last.image.pixels)
    return nullptr;
  background = Screen.last.backColour;
  return &Screen.last.image;
}

void DropLastGraphImage() { FreeImage(Screen.last.image); }

bool TakeBackLastGraphImage(const uint8_t* pixels) {
  if (!Screen.last.module || NotEnoughMemory(ImageBytes(WholeFrame)))
    return false;
  FreeImage(Screen.last.image);
  Screen.last.image.width = FrameWidth;
  Screen.last.image.height = FrameHeight;
  Screen.last.image.pixels = static_cast<uint8_t*>(HeapTake(ImageBytes(WholeFrame)));
  std::memcpy(Screen.last.image.pixels, pixels, ImageBytes(WholeFrame));
  return true;
}

const TextRun* LastGraphRuns(int& count) {
  count = Screen.last.module ? Screen.last.runCount : 0;
  return Screen.last.runs;
}

void ShowLoadedPicture(const PictureModule& module, const uint8_t* pixels, int background,
                       const TextRun* runs, int runCount) {
  HideCross();
  ClearDevice();
  ResetGraphicsState();
  SetBackColour(background);
  PutImage(0, 0, GraphicsImage{FrameWidth, FrameHeight, const_cast<uint8_t*>(pixels)},
           WriteMode::Copy);
  TextRunCount = std::clamp(runCount, 0, MaxTextRuns);
  std::memcpy(TextRuns, runs, sizeof(TextRun) * TextRunCount);
  PictureOwner = &module;
  GraphNameText = module.crossHair ? "" : NoCrossHairText;
  GraphShowing = true;
  ShowPicture();
}

const PictureModule ForeignPictures = {
    "F2 to print graph on printer or disk, F7 to save reloadable graphics image",
    GraphPlace::Memory2D,
    false,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

void GraphicsBoxKey(int key) {
  int dx = 0, dy = 0;
  bool move = key == Keys::Mouse ? ClickMove(dx, dy) : CrossMove(key, dx, dy);
  if (!PictureOwner || !PictureOwner->crossHair || !move)
    return;
  HideCross();
  CrossHairX = std::clamp(CrossHairX + dx, 0, FrameWidth - 1);
  CrossHairY = std::clamp(CrossHairY + dy, 0, FrameHeight - 1);
  ShowCross();
  ShowPicture();
}

void ToggleCrossHair() {
  if (Screen.viewer.crossShown)
    HideCross();
  else
    ShowCross();
}
