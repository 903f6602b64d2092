// MessageBox: message boxes on the text screen, the output writers that put
// result lines and box texts on the screen and the echo, and the key reader
// for typed answers.
//
// Owns Boxes, one record of the open boxes (on the text screen and on the
// graphics screen: the innermost one, -1 when none, and six slots) and of
// the echo switch. Boxes save what they cover (on the saved-screen stack,
// or as an image of the picture) and put it back when closed. While a graph
// shows, boxes are drawn into the picture at Boxes.graphBoxRect. A seventh
// box on one screen, or no memory for one, ends the program. Also owns,
// apart from the record, the seam ModuleOutput (msg/ModuleOutput) through
// which it echoes while Boxes.echoOn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Graphics.h"
#include "value/Real6.h"

struct Cell;

constexpr int MaxOpenBoxes = 6;
extern const std::string OpenBoxMarker;   // the answer that opens a box and leaves it open
constexpr char EscapeAnswer[] = "<ESC>";  // the answer of a line box closed with ESC

// What a box on the text screen covered, besides the screen image.
struct BoxSlot {
  int x1, y1, x2, y2;  // the console window's corners
  int cursorX, cursorY;
};

// What a box on the graphics screen covered: the picture under it (and the
// texts written on the picture, which the box's own texts must not outlive),
// and the drawing state it changed.
struct GraphicsBoxSlot {
  GraphicsRect viewport;  // in force before the box
  bool clip;
  GraphicsRect box;     // where the box is
  GraphicsImage image;  // the pixels under it; a heap block
  TextRun runs[MaxTextRuns];
  int runCount;
  int x, y, colour;  // the graphics position and drawing colour before the box
};

// The state of the boxes and of the echo. Only this file opens and closes
// boxes; the others read lastError and lastGraphicsError, the echo module
// switches echoOn, and the graphics modules place and colour the boxes of
// the graphics screen.
struct MessageBoxState {
  // The echo to the document is on: the output writers and the boxes send
  // what they write to it. The echo module (modules/PrintEcho) switches it.
  bool echoOn = false;
  int lastError = -1;          // the innermost open box on the text screen, -1 when none
  int lastGraphicsError = -1;  // the innermost open box on the graphics screen, -1 when none
  // Where boxes go on the graphics screen, and their colour; the graphics
  // module moves the prompt box to the top while the cross-hair is under it.
  GraphicsRect graphBoxRect = {8, 420, FrameWidth - 9, 475};
  int graphBoxColour = White;
  BoxSlot slots[MaxOpenBoxes];                  // the text screen's boxes, up to lastError
  GraphicsBoxSlot graphicsSlots[MaxOpenBoxes];  // the graphics screen's, up to lastGraphicsError
  GraphicsRect boxInside;                       // the innermost box's text area (absolute)
};
extern MessageBoxState Boxes;

// The general box. The answer on entry selects the kind: empty for a key box,
// OpenBoxMarker for an open box, anything else for a line box (the typed line
// comes back in it, EscapeAnswer after ESC). `key` is the key that closed a key
// box (0 for a two-code key). While the echo is on, the text and answer of
// a key or line box go to it; an open box's text does not.
void MessageBox(std::string_view text, std::string& answer, bool doubleFrame, uint8_t& key);
void CloseMessageBox();
// Column inside the box where its text starts: key-box texts under 68
// characters are centred, everything else starts at column 2.
int BoxTextColumn(std::string_view text, bool keyBox);
void ShowMessage(std::string_view text);
void AskKey(std::string_view text, uint8_t& key);
// Asks until Enter, ESC, N or Y; returns it upper-cased.
void AskChoice(std::string_view text, uint8_t& key);
void AskLine(std::string_view text, std::string& answer);
void OpenMessage(std::string_view text);
void ReplaceMessageText(std::string_view text);
void ShowMessageWithNumber(std::string_view text, Real6 x);

// Output writers; the cursor and console window are the caller's.
extern const std::string CarriageReturnText;  // the one-character text that ends a line
void WriteOutput(std::string_view text);
void WriteOutputEchoed(std::string_view text);
void WriteOutputLine(std::string_view text);
// Two spaces and the value's display line (width 54), cut to 60 characters.
void ShowValueLine(const Cell* value);
void ShowLabel(std::string_view text, std::string_view prefix);

// Waits for a key; Alt letters become the language's symbols, other
// two-code keys come back as 300 plus their code.
int ReadSymbolKey();
// The symbol an Alt letter types (its second code), or 0 for other keys;
// the editor and typed answers share this table.
int AltLetterSymbol(int secondCode);
