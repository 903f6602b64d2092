#include "msg/MessageBox.h"

#include <cstdio>
#include <cstring>

#include "display/ValueLine.h"
#include "msg/ModuleOutput.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"

const std::string OpenBoxMarker = "\xCB";
const std::string CarriageReturnText = "\r";
MessageBoxState Boxes;
ModuleOutputRoutines ModuleOutput;

namespace {

// Text lines in a graphics box are a text row of the cell displays apart
// (20 pixels: 480 / 24 rows), so that Braille and ASCII show each line on a
// row of its own; the box rectangles keep them on those rows. The first line
// is a row below the box's top edge and a column (8 pixels) right of its
// left edge, whether the frame is single or double, so that no text lands
// on the cells that show the frame.
constexpr int GraphicsFirstLine = 20;  // from the box's top edge
constexpr int GraphicsTextLeft = 10;   // from the box's left edge
constexpr int GraphicsLineStep = 20;

// The first line's start in the innermost box's text area (x 5 when no box
// is open: text written on the picture itself).
int BoxTextX() {
  if (Boxes.lastGraphicsError < 0)
    return 5;
  return GraphicsTextLeft -
         (Boxes.boxInside.left - Boxes.graphicsSlots[Boxes.lastGraphicsError].box.left);
}
int BoxTextY() {
  if (Boxes.lastGraphicsError < 0)
    return 5;
  return GraphicsFirstLine -
         (Boxes.boxInside.top - Boxes.graphicsSlots[Boxes.lastGraphicsError].box.top);
}

[[noreturn]] void HaltWholeScreen(const char* line) {
  if (GraphShowing)
    HidePicture();
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  ClearWindow();
  WriteText(line);
  Halt(line);
}

// Symbols of the Alt letters, by second code.
struct AltSymbol {
  uint8_t code;    // second code of the Alt key
  uint8_t symbol;  // CP437 character it types
};
constexpr AltSymbol AltSymbols[] = {
    {16, 251},  // Alt-Q √
    {18, 136},  // Alt-E ê
    {19, 253},  // Alt-R ²
    {20, 233},  // Alt-T Θ
    {23, 140},  // Alt-I î
    {24, 234},  // Alt-O Ω
    {25, 227},  // Alt-P π
    {30, 224},  // Alt-A α
    {31, 228},  // Alt-S Σ
    {32, 235},  // Alt-D δ
    {33, 237},  // Alt-F φ
    {34, 226},  // Alt-G Γ
    {35, 238},  // Alt-H ε
    {38, 243},  // Alt-L ≤
    {48, 225},  // Alt-B ß
    {50, 242},  // Alt-M ≥
};

void OpenTextBox() {
  if (++Boxes.lastError > MaxOpenBoxes - 1)
    HaltWholeScreen("Too many messages--halting");
  if (LargestFreeBlock() < 4300)
    HaltWholeScreen("Halting because of insufficient memory");
  Boxes.slots[Boxes.lastError] = {WindowLeft(),   WindowTop(), WindowRight(),
                                  WindowBottom(), WhereX(),    WhereY()};
  SaveScreen();
  DrawFrame(5, 10, 75, 12);
}

void OpenGraphicsBox(bool doubleFrame) {
  if (++Boxes.lastGraphicsError > MaxOpenBoxes - 1)
    HaltWholeScreen("Too many messages--halting");
  GraphicsBoxSlot& s = Boxes.graphicsSlots[Boxes.lastGraphicsError];
  s.colour = GetDrawColour();
  SetDrawColour(Boxes.graphBoxColour);
  s.x = GetX();
  s.y = GetY();
  s.viewport = GetViewport();
  s.clip = ViewportClips();
  SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
  s.box = Boxes.graphBoxRect;
  if (NotEnoughMemory(ImageBytes(s.box)))
    HaltWholeScreen("Halting because of insufficient memory");
  GetImage(s.box, s.image);
  s.runCount = TextRunCount;
  std::memcpy(s.runs, TextRuns, sizeof TextRuns);
  LineStyle style = GetLineStyle();
  int thickness = GetLineThickness();
  WriteMode mode = GetWriteMode();
  SetWriteMode(WriteMode::Copy);
  SetViewport(s.box, true);
  ClearViewport();
  SetLineStyle(LineStyle::Solid, 0, 1);
  int w = s.box.right - s.box.left, h = s.box.bottom - s.box.top;
  DrawRectangle({0, 0, w, h});
  int inset = doubleFrame ? 5 : 2;
  if (doubleFrame)
    DrawRectangle({3, 3, w - 3, h - 3});
  SetLineStyle(style, 0, thickness);
  SetWriteMode(mode);
  Boxes.boxInside = {s.box.left + inset, s.box.top + inset, s.box.right - inset,
                     s.box.bottom - inset};
  SetViewport(Boxes.boxInside, true);
  SetTextStyle(TextDirection::Horizontal, 1);
  SetTextBold(false);
  SetTextJustify(TextHorizontal::Left, TextVertical::Top);
}

void CloseGraphicsBox() {
  GraphicsBoxSlot& s = Boxes.graphicsSlots[Boxes.lastGraphicsError];
  SetViewport({0, 0, FrameWidth - 1, FrameHeight - 1}, true);
  PutImage(s.box.left, s.box.top, s.image, WriteMode::Copy);
  FreeImage(s.image);
  std::memcpy(TextRuns, s.runs, sizeof TextRuns);
  TextRunCount = s.runCount;
  --Boxes.lastGraphicsError;
  SetViewport(s.viewport, s.clip);
  MoveTo(s.x, s.y);
  SetDrawColour(s.colour);
  if (Boxes.lastGraphicsError >= 0)
    Boxes.boxInside = s.viewport;  // the text area of the box below
  ShowPicture();
}

// Backspace on the graphics screen: the last character's cell is blanked.
void GraphicsBackspace(char last) {
  std::string ch(1, last);
  int x = GetX() - TextWidth(ch), y = GetY();
  SetFillStyle(FillPattern::Solid, 0);
  DrawBar({x, y, x + TextWidth(ch) - 1, y + TextHeight(ch) - 1});
  MoveTo(x, y);
  ShowPicture();
}

// A two-code key typed into a box that passes them on: the graphics module
// moves the cross-hair on the picture under the box.
void PassKeyToGraphics(int key) {
  int x = GetX(), y = GetY();
  const GraphicsBoxSlot& s = Boxes.graphicsSlots[Boxes.lastGraphicsError];
  SetViewport(s.viewport, s.clip);
  ModuleOutput.graphicsBoxKey(key);
  SetViewport(Boxes.boxInside, true);
  MoveTo(x, y);
}

void ReadAnswerLine(std::string& answer, bool doubleFrame) {
  if (doubleFrame)
    WriteOutput(CarriageReturnText);
  answer.clear();
  for (;;) {
    int key = ReadSymbolKey();
    if (key == Keys::Enter && KeyWasPasted())
      continue;  // a box takes a paste's characters only
    if (key == Keys::Enter)
      break;
    if (key == Keys::Escape) {
      answer = EscapeAnswer;
      break;
    }
    if (key >= 32 && key <= 255) {
      if (answer.size() < MaxTextLength) {
        answer += static_cast<char>(key);
        WriteOutput(std::string(1, static_cast<char>(key)));
      }
    } else if (key == Keys::Backspace && !answer.empty()) {
      if (GraphShowing) {
        GraphicsBackspace(answer.back());
      } else {
        WriteChar(Keys::Backspace);
        ClearToLineEnd();
      }
      answer.pop_back();
    } else if (key > TwoCodeKey && !doubleFrame && GraphShowing) {
      PassKeyToGraphics(key);
    }
  }
  if (Boxes.echoOn) {
    ModuleOutput.echoText("  ");
    ModuleOutput.echoLine(answer);
  }
}

// Batch runs have no screen and nobody to press a key: a box that would
// wait prints its text on standard error (a line feed + carriage return in
// it ends a line) and answers as the default would: Enter for a key, ESC for
// a typed line. Open boxes are only counted. Before this, DISPLAY of a long
// value or a work file that failed to load ended the run early.
void BatchMessageBox(std::string_view text, std::string& answer, uint8_t& key) {
  if (answer == OpenBoxMarker) {
    ++Boxes.lastError;
    return;
  }
  std::string line(text);
  for (size_t p; (p = line.find("\n\r")) != std::string::npos;)
    line.replace(p, 2, "\n");
  line = Cp437ToUtf8(line) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (answer.empty())
    key = 13;
  else
    answer = EscapeAnswer;
}

}  // namespace

void MessageBox(std::string_view text, std::string& answer, bool doubleFrame, uint8_t& key) {
  if (BatchMode)
    return BatchMessageBox(text, answer, key);
  bool keyBox = answer.empty();
  bool openBox = answer == OpenBoxMarker;
  if (GraphShowing) {
    OpenGraphicsBox(doubleFrame);
    int inner = Boxes.boxInside.right - Boxes.boxInside.left + 1;
    int x = keyBox && text.size() < 68 ? (inner - TextWidth(text)) / 2 : BoxTextX();
    MoveTo(x < BoxTextX() ? BoxTextX() : x, BoxTextY());
  } else {
    OpenTextBox();
    GotoXY(BoxTextColumn(text, keyBox), 2);
  }
  // An open box (OpenMessage) announces work in progress: only the boxes
  // that are answered go to the echo.
  if (openBox)
    WriteOutput(text);
  else
    ShowLabel(text, "  ");
  if (openBox) {
    if (GraphShowing)
      ShowPicture();
    return;
  }
  // Only a box that waits throws away what was typed ahead: an open box
  // reads no key, and the keys typed while it shows are meant for what
  // follows (an ESC for the computation it announces, the next arrow for
  // the cross-hair under the graph's prompt box).
  DiscardTypedAhead();
  bool pointing = GraphShowing && !doubleFrame && !keyBox;
  if (pointing)
    ModuleOutput.toggleCrossHair();
  if (GraphShowing)
    ShowPicture();
  if (keyBox) {
    int k = GetKey();
    key = k >= 255 ? 0 : static_cast<uint8_t>(k);
  } else {
    ReadAnswerLine(answer, doubleFrame);
  }
  if (pointing)
    ModuleOutput.toggleCrossHair();
  CloseMessageBox();
}

int BoxTextColumn(std::string_view text, bool keyBox) {
  if (keyBox && text.size() < 68)
    return static_cast<int>(69 - text.size()) / 2;
  return 2;
}

void CloseMessageBox() {
  if (BatchMode && Boxes.lastError >= 0) {
    --Boxes.lastError;  // a batch box drew nothing
    return;
  }
  if (GraphShowing) {
    if (Boxes.lastGraphicsError < 0) {
      HidePicture();
      GraphShowing = false;
      Boxes.lastError = 0;
      ShowMessage("BUG--LastError < 0");
      Halt("BUG--LastError < 0");
    }
    CloseGraphicsBox();
    return;
  }
  if (Boxes.lastError < 0) {
    Boxes.lastError = 0;
    ShowMessage("BUG--LastError < 0");
    Halt("BUG--LastError < 0");
  }
  RestoreScreen();
  const BoxSlot& s = Boxes.slots[Boxes.lastError];
  SetWindow(s.x1, s.y1, s.x2, s.y2);
  GotoXY(s.cursorX, s.cursorY);
  --Boxes.lastError;
}

void ShowMessage(std::string_view text) {
  std::string answer;
  uint8_t key = 0;
  MessageBox(text, answer, true, key);
}

void AskKey(std::string_view text, uint8_t& key) {
  std::string answer;
  MessageBox(text, answer, true, key);
}

void AskChoice(std::string_view text, uint8_t& key) {
  for (;;) {
    AskKey(text, key);
    if (key >= 'a' && key <= 'z')
      key = static_cast<uint8_t>(key - 32);
    if (key == Keys::Enter || key == Keys::Escape || key == 'N' || key == 'Y')
      break;
  }
  if (Boxes.echoOn)
    ModuleOutput.echoLine(key == Keys::Escape  ? EscapeAnswer
                          : key == Keys::Enter ? "<ENTER>"
                                               : std::string(1, key));
}

void AskLine(std::string_view text, std::string& answer) {
  answer = " ";
  uint8_t key = 0;
  MessageBox(text, answer, true, key);
}

void OpenMessage(std::string_view text) {
  std::string answer = OpenBoxMarker;
  uint8_t key = 0;
  MessageBox(text, answer, true, key);
}

void ReplaceMessageText(std::string_view text) {
  if (BatchMode)
    return;  // a batch box drew nothing, so there is no text to replace
  if (GraphShowing) {
    ClearViewport();
    MoveTo(BoxTextX(), BoxTextY());
    WriteOutput(text);
    ShowPicture();
    return;
  }
  ClearWindow();
  GotoXY(2, 2);
  WriteOutput(text);
}

void ShowMessageWithNumber(std::string_view text, Real6 x) {
  ShowMessage(std::string(text) + " " + StandardText(x, 17));
}

// Graphics text in a box: a character that would pass the box's right edge
// less 5 pixels, or a carriage return, starts the next text line at the
// box's first column.
static void WriteGraphicsText(std::string_view text) {
  GraphicsRect view = GetViewport();
  std::string piece;  // written as one text, so the cell displays print it as one run
  int x = GetX();
  auto flush = [&] {
    if (!piece.empty())
      OutText(piece);
    piece.clear();
  };
  for (char c : text) {
    int w = TextWidth(std::string(1, c));
    if (c == '\r' || x + view.left + w > view.right - 5) {
      flush();
      MoveTo(BoxTextX(), GetY() + GraphicsLineStep);
      x = BoxTextX();
    }
    if (c == '\r')
      continue;
    piece += c;
    x += w;
  }
  flush();
}

void WriteOutput(std::string_view text) {
  if (GraphShowing) {
    WriteGraphicsText(text);
    return;
  }
  if (text == CarriageReturnText) {
    WriteText("\r\n  ");
    return;
  }
  WriteText(text);
}

void WriteOutputEchoed(std::string_view text) {
  WriteOutput(text);
  if (Boxes.echoOn)
    ModuleOutput.echoText(text);
}

void WriteOutputLine(std::string_view text) {
  WriteOutputEchoed(text);
  if (!GraphShowing)
    WriteText("\r\n");
  if (Boxes.echoOn)
    ModuleOutput.echoLine(" ");
}

void ShowValueLine(const Cell* value) {
  std::string line = "  " + ValueLine(value, true, 54);
  if (line.size() > 60)
    line.resize(60);
  WriteOutput(line);
  if (Boxes.echoOn)
    ModuleOutput.echoLine(line);
}

void ShowLabel(std::string_view text, std::string_view prefix) {
  WriteOutput(text);
  if (Boxes.echoOn) {
    ModuleOutput.echoText(prefix);
    ModuleOutput.echoLine(text);
  }
}

int ReadSymbolKey() {
  int c = ReadKey();
  if (c != 0)
    return c;
  int code = ReadKey();
  if (int symbol = AltLetterSymbol(code))
    return symbol;
  return Keys::TwoCode(code);
}

int AltLetterSymbol(int secondCode) {
  for (const AltSymbol& a : AltSymbols)
    if (a.code == secondCode)
      return a.symbol;
  return 0;
}
