// StartUp: the two screen images, the display attributes, the variable
// that erasing everything keeps, and the default work file.
#include "modules/StartUp.h"

#include <fstream>
#include <string>

#include "lang/Cells.h"
#include "modules/ConfigFile.h"
#include "modules/Files.h"
#include "names/VariableStore.h"
#include "platform/Backend.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/VariablePanel.h"
#include "value/ValueRecord.h"

namespace {

// The attributes of one kind of display.
struct DisplayColours {
  uint8_t normal, highlight, plain, markedPlain, markedHighlight, frame, label, title;
};
constexpr DisplayColours ColourScheme = {0x17, 0x1E, 0x17, 0x71, 0x71, 0x1B, 0x1F, 0x1E};
// Monochrome: the low two bits of a marked attribute are zero, so marks can be found again.
constexpr DisplayColours MonochromeScheme = {0x07, 0x0F, 0x07, 0x70, 0x78, 0x07, 0x0F, 0x0F};

// The attributes the frames are drawn in, from the scheme in force.
struct FrameAttributes {
  uint8_t frame = ColourScheme.frame;  // the frame's lines
  uint8_t label = ColourScheme.label;  // the key labels
  uint8_t title = ColourScheme.title;  // the windows' titles
};
FrameAttributes Attrs;

constexpr char KeptVariable[] =
    "ANS";  // the variable EraseAll keeps; entries without a target set it

// A fixed text of a screen image.
struct ScreenText {
  int column, row;
  const char* text;
};

// ORDER: the F3 label covers the mark indicator's nine cells (columns 17 to
// 25 here, 20 to 28 on the subroutine screen); the last-graph key text is
// written by the status redraw at column 63 (47), so these leave it free.
constexpr ScreenText CalculatorTexts[] = {
    {2, 2, "F1 Help"},
    {10, 2, "F2 Echo"},
    {17, 2, " F3 Mark "},
    {27, 2, "F4 Recall"},
    {37, 2, "F5/6 Vars"},
    {47, 2, "F7 Save"},
    {55, 2, "F8 Load"},
    {2, 3, "F10 Subroutine window   Shift-F3 Mark line   Ctrl-Y Delete line   Ctrl-Q Quit"},
    {21, 4, "Enter: compute   Ins: insert/overwrite   Shift-F10: clear"},
    {60, 24, "Free:"},
};
constexpr ScreenText SubroutineTexts[] = {
    {2, 2, "F1 Help"},
    {10, 2, "F2 Echo"},
    {20, 2, " F3 Mark "},
    {30, 2, "F4 Recall"},
    {62, 2, "F7 Save"},
    {70, 2, "F8 Load"},
    {2, 3, "F10 Calculator window   Enter: new line   Ctrl-J: insert line"},
};

void Put(int column, int row, uint8_t c, uint8_t attr) {
  TextScreen[row - 1][column - 1] = ScreenCell{c, attr};
}

void PutText(int column, int row, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= ScreenColumns; ++i)
    Put(column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

void HorizontalRule(int row, uint8_t left, uint8_t right) {
  Put(1, row, left, Attrs.frame);
  for (int x = 2; x < ScreenColumns; ++x)
    Put(x, row, 205, Attrs.frame);  // ═
  Put(ScreenColumns, row, right, Attrs.frame);
}

void Sides(int fromRow, int toRow, int column) {
  for (int y = fromRow; y <= toRow; ++y)
    Put(column, y, 186, Attrs.frame);  // ║
}

void BlankScreen() {
  for (auto& row : TextScreen)
    for (auto& cell : row)
      cell = ScreenCell{' ', LineAttr.normal};
}

template <size_t N> void PutTexts(const ScreenText (&texts)[N]) {
  for (const ScreenText& t : texts)
    PutText(t.column, t.row, t.text, Attrs.label);
}

void ChooseAttributes() {
  LineAttr.colourDisplay = TerminalHasColours();
  const DisplayColours& d = LineAttr.colourDisplay ? ColourScheme : MonochromeScheme;
  LineAttr.normal = d.normal;
  LineAttr.highlight = d.highlight;
  LineAttr.plain = d.plain;
  LineAttr.markedPlain = d.markedPlain;
  LineAttr.markedHighlight = d.markedHighlight;
  Attrs.frame = d.frame;
  Attrs.label = d.label;
  Attrs.title = d.title;
  TextAttr = LineAttr.normal;
}

void CreateKeptVariable() {
  if (FindVariable(KeptVariable))
    return;
  VariableRecord* r = PushVariable(KeptVariable, VariableRecordKind);
  AssignValue(r, NewValueCell(ZeroValue));
}

// Without opening it: a FIFO of that name would wait for a writer.
bool FileExists(const char* name) { return PathExists(name); }

}  // namespace

void DrawCalculatorScreen() {
  BlankScreen();
  HorizontalRule(1, 201, 187);  // ╔ ╗
  PutText(31, 1, " QK Calculator ", Attrs.title);
  Sides(2, 24, 1);
  Sides(2, 24, ScreenColumns);
  HorizontalRule(5, 204, 185);   // ╠ ╣
  Put(50, 5, 203, Attrs.frame);  // ╦
  Sides(6, 22, 50);
  PutText(58, 5, " Variables ", Attrs.title);
  HorizontalRule(23, 204, 185);
  Put(50, 23, 202, Attrs.frame);  // ╩
  Put(59, 23, 203, Attrs.frame);
  Put(59, 24, 186, Attrs.frame);
  HorizontalRule(25, 200, 188);  // ╚ ╝
  PutTexts(CalculatorTexts);
}

void DrawSubroutineScreen() {
  BlankScreen();
  HorizontalRule(1, 201, 187);
  PutText(27, 1, " QK Subroutine window ", Attrs.title);
  Sides(2, 24, 1);
  Sides(2, 24, ScreenColumns);
  HorizontalRule(4, 204, 185);
  HorizontalRule(25, 200, 188);
  PutTexts(SubroutineTexts);
}

void InitStartUpModule() {
  SaveStartupScreen();
  ChooseAttributes();
  InitWindows();
  GraphState = GraphPlace::None;
  // The subroutine screen's image waits on the stack above the start-up screen.
  DrawSubroutineScreen();
  InCalculatorScreen = false;
  SetGeometry(WindowId::Subroutine);
  RedrawStatus();
  GotoXY(1, 1);
  SaveScreen();
  DrawCalculatorScreen();
  InCalculatorScreen = true;
  CurrentWindow = WindowId::Calculator;
  HeaderLeft = CalcHeaderLeft;
  HeaderTop = CalcHeaderTop;
  HeaderRight = CalcHeaderRight;
  HeaderBottom = CalcHeaderBottom;
  SetGeometry(WindowId::Calculator);
  RedrawStatus();
  long figure = 0;
  ShowFreeMemory(figure);
  ReadSettingsAtStartUp();
  RedrawStatus();
  CreateKeptVariable();
  ShowVariables(PanelPosition{VariableTop, 0});
  GotoXY(1, 1);
  // Without a work file on the command line, the default one is the work
  // file, loaded by the editor's first call when it exists.
  if (WorkFile.atStart.empty() && !BatchMode && FileExists(DefaultWorkFileName))
    WorkFile.atStart = DefaultWorkFileName;
}
