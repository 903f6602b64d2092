#include "msg/MessageBox.h"

#include <cstdio>

#include "platform/ProgramState.h"
#include "display/ValueLine.h"
#include "modules/PrintEcho.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/Keyboard.h"

const std::string OpenBoxMarker = "\xCB";
const std::string CarriageReturnText = "\r";
int LastError = -1;

namespace {

// What a box on the text screen covered, besides the screen image.
struct BoxSlot {
  int x1, y1, x2, y2;  // the console window's corners
  int cursorX, cursorY;
};
BoxSlot Slots[MaxOpenBoxes];

[[noreturn]] void HaltWholeScreen(const char* line) {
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
  if (++LastError > MaxOpenBoxes - 1) HaltWholeScreen("Too many messages--halting");
  if (LargestFreeBlock() < 4300) HaltWholeScreen("Halting because of insufficient memory");
  Slots[LastError] = {WindowLeft(), WindowTop(), WindowRight(), WindowBottom(), WhereX(), WhereY()};
  SaveScreen();
  DrawFrame(5, 10, 75, 12);
}

void ReadAnswerLine(std::string& answer, bool doubleFrame) {
  if (doubleFrame) WriteOutput(CarriageReturnText);
  answer.clear();
  for (;;) {
    int key = ReadSymbolKey();
    if (key == 13) break;
    if (key == 27) {
      answer = "<ESC>";
      break;
    }
    if (key >= 32 && key <= 255) {
      if (answer.size() < MaxTextLength) {
        answer += static_cast<char>(key);
        WriteOutput(std::string(1, static_cast<char>(key)));
      }
    } else if (key == 8 && !answer.empty()) {
      WriteChar(8);
      ClearToLineEnd();
      answer.pop_back();
    }
  }
  if (EchoOn) {
    EchoText("  ");
    EchoLine(answer);
  }
}

// Batch runs have no screen and nobody to press a key: a box that would
// wait prints its text on standard error (a line feed + carriage return in
// it ends a line) and answers as the default would: Enter for a key, ESC for
// a typed line. Open boxes are only counted. Before this, DISPLAY of a long
// value or a work file that failed to load ended the run early.
void BatchMessageBox(std::string_view text, std::string& answer, uint8_t& key) {
  if (answer == OpenBoxMarker) {
    ++LastError;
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
    answer = "<ESC>";
}

}  // namespace

void MessageBox(std::string_view text, std::string& answer, bool doubleFrame, uint8_t& key) {
  if (BatchMode)
    return BatchMessageBox(text, answer, key);
  OpenTextBox();
  bool keyBox = answer.empty();
  bool openBox = answer == OpenBoxMarker;
  GotoXY(BoxTextColumn(text, keyBox), 2);
  DiscardTypedAhead();
  ShowLabel(text, "  ");
  if (openBox) return;
  if (keyBox) {
    int k = GetKey();
    key = k >= 255 ? 0 : static_cast<uint8_t>(k);
  } else {
    ReadAnswerLine(answer, doubleFrame);
  }
  CloseMessageBox();
}

int BoxTextColumn(std::string_view text, bool keyBox) {
  if (keyBox && text.size() < 68) return static_cast<int>(69 - text.size()) / 2;
  return 2;
}

void CloseMessageBox() {
  if (BatchMode && LastError >= 0) {
    --LastError;  // a batch box drew nothing
    return;
  }
  if (LastError < 0) {
    LastError = 0;
    ShowMessage("BUG--LastError < 0");
    Halt("BUG--LastError < 0");
  }
  RestoreScreen();
  const BoxSlot& s = Slots[LastError];
  SetWindow(s.x1, s.y1, s.x2, s.y2);
  GotoXY(s.cursorX, s.cursorY);
  --LastError;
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
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (key == 13 || key == 27 || key == 'N' || key == 'Y') break;
  }
  if (EchoOn) EchoLine(key == 27 ? "<ESC>" : key == 13 ? "<ENTER>" : std::string(1, key));
}

void AskLine(std::string_view text, std::string& answer) {
  answer = " ";
  uint8_t key = 0;
  MessageBox(text, answer, true, key);
}

void OpenMessage(std::string_view text) {
  bool echo = EchoOn;
  EchoOn = false;
  std::string answer = OpenBoxMarker;
  uint8_t key = 0;
  MessageBox(text, answer, true, key);
  EchoOn = echo;
}

void ReplaceMessageText(std::string_view text) {
  ClearWindow();
  GotoXY(2, 2);
  WriteOutput(text);
}

void ShowMessageWithNumber(std::string_view text, Real6 x) {
  ShowMessage(std::string(text) + " " + StandardText(x, 17));
}

void WriteOutput(std::string_view text) {
  if (text == CarriageReturnText) {
    WriteText("\r\n  ");
    return;
  }
  WriteText(text);
}

void WriteOutputEchoed(std::string_view text) {
  WriteOutput(text);
  if (EchoOn) EchoText(text);
}

void WriteOutputLine(std::string_view text) {
  WriteOutputEchoed(text);
  if (!GraphShowing) WriteText("\r\n");
  if (EchoOn) EchoLine(" ");
}

void ShowValueLine(const Cell* value) {
  std::string line = "  " + ValueLine(value, true, 54);
  if (line.size() > 60) line.resize(60);
  WriteOutput(line);
  if (EchoOn) EchoLine(line);
}

void ShowLabel(std::string_view text, std::string_view prefix) {
  WriteOutput(text);
  if (EchoOn) {
    EchoText(prefix);
    EchoLine(text);
  }
}

int ReadSymbolKey() {
  int c = ReadKey();
  if (c != 0) return c;
  int code = ReadKey();
  if (int symbol = AltLetterSymbol(code)) return symbol;
  return 300 + code;
}

int AltLetterSymbol(int secondCode) {
  for (const AltSymbol& a : AltSymbols)
    if (a.code == secondCode) return a.symbol;
  return 0;
}
