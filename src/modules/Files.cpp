// Files: the work-file saver and loader.
#include "modules/Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/FileSystem.h"
#include "platform/ProgramState.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

WorkFileState WorkFile;
const std::string CalculatorMarker = "\fCalculator window";
const std::string SubroutineMarker = "\fSubroutine window";

namespace {

constexpr char TabText = '\t';
constexpr long LineCost = sizeof(EditLine) + 96;  // a record and its text, for the memory test
constexpr long MaxWorkFileBytes = 16L * 1024 * 1024;

constexpr int CalculatorCapacity = CalcLineRight - CalcLineLeft;
constexpr int SubroutineCapacity = SubLineRight - SubLineLeft;

// A window's first record, whether it is current or waits in its slot.
EditLine* FirstLineOf(WindowId window) {
  return window == CurrentWindow ? FirstLine : SlotOf(window).firstLine;
}

// A character of a work file that code page 437 cannot hold stays in its
// line as "<U+20AC>" for the user to see and mend, and a save writes it back
// as the character, so loading and saving lose nothing.
constexpr size_t MaxKeptCodeLength = 10;  // "<U+10FFFF>"

std::string KeptCharacterText(char32_t u) { return "<" + CharacterCode(u) + ">"; }

// The character a "<U+XXXX>" at `at` keeps, or 0 when none is kept there
// (a text that only looks so, naming a character the code page has, is text).
char32_t KeptCharacterAt(std::string_view text, size_t at, size_t& length) {
  if (text.compare(at, 3, "<U+") != 0)
    return 0;
  size_t end = text.find('>', at);
  if (end == std::string_view::npos || end - at + 1 > MaxKeptCodeLength || end - at < 7)
    return 0;
  char32_t u = 0;
  for (size_t i = at + 3; i < end; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0)
      return 0;
    u = u * 16 + static_cast<char32_t>(digit);
  }
  if (u > 0x10FFFF || UnicodeToCp437(u) >= 0 ||
      KeptCharacterText(u) != text.substr(at, end - at + 1))
    return 0;
  length = end - at + 1;
  return u;
}

void AppendWindowText(std::string& out, const EditLine* line) {
  for (; line; line = line->next) {
    if (line->piece > 1)
      continue;
    std::string text = LogicalText(line);
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t code = static_cast<uint8_t>(text[i]);
      size_t length = 0;
      if (code == BreakCharacter)
        out += TabText;
      else if (char32_t u = KeptCharacterAt(text, i, length))
        AppendUtf8(out, u), i += length - 1;
      else
        out += Cp437ToUtf8(std::string_view(&text[i], 1));
    }
    out += '\n';
  }
}

// One line of the file as window text: tabs are user breaks; any other
// control character, and the break code itself, become blanks; a character
// without a code page form is kept as its code.
std::string WindowText(std::string_view utf8, int lineNumber) {
  std::string text;
  int position = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    char32_t u = DecodeUtf8(utf8, pos);
    ++position;
    int c = UnicodeToCp437(u);
    if (u == static_cast<char32_t>(TabText)) {
      text += static_cast<char>(BreakCharacter);
    } else if (c < 0) {
      text += KeptCharacterText(u);
      if (!WorkFile.refused.line)
        WorkFile.refused.line = lineNumber, WorkFile.refused.position = position,
        WorkFile.refused.code = u;
    } else if (c < 32 || c == BreakCharacter) {
      text += ' ';
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

void AddLines(std::vector<std::string>& into, const std::string& text) {
  if (text.size() <= static_cast<size_t>(MaxLogicalLength)) {
    into.push_back(text);
    return;
  }
  for (size_t at = 0; at < text.size(); at += MaxLogicalLength)
    into.push_back(text.substr(at, MaxLogicalLength));
}

// Asks for a file name; false after ESC or an empty answer. The answer is
// typed in code page 437; the file system's name is its UTF-8 form.
bool AskFileName(std::string_view question, std::string& name) {
  std::string answer;
  AskLine(question, answer);
  if (answer == EscapeAnswer)
    return false;
  size_t from = answer.find_first_not_of(' ');
  if (from == std::string::npos)
    return false;
  answer = answer.substr(from, answer.find_last_not_of(' ') - from + 1);
  name = Cp437ToUtf8(answer);
  return true;
}

// Builds a list of logical lines for a window; null for none.
EditLine* BuildLines(const std::vector<std::string>& lines, int capacity) {
  EditLine* first = nullptr;
  EditLine* last = nullptr;
  for (const std::string& text : lines) {
    EditLine* end = nullptr;
    EditLine* made = LayOutLogicalLine(last, text, capacity, end);
    if (!first)
      first = made;
    last = end;
  }
  return first;
}

// Gives a window a new list, or adds one after its present lines.
void AttachLines(WindowId window, EditLine* lines, bool append) {
  bool current = window == CurrentWindow;
  EditLine*& first = current ? FirstLine : SlotOf(window).firstLine;
  if (append) {
    EditLine* end = first;
    while (end->next)
      end = end->next;
    end->next = lines;
    if (lines)
      lines->prev = end;
    return;
  }
  if (!lines)
    lines = NewLine(nullptr, nullptr, 1);
  FreeLines(first);
  first = lines;
  if (current) {
    CurrentLine = lines;
    Cursor.x = Cursor.y = 1;
    Cursor.lineLength = LogicalLength(lines);
    Cursor.entryDirty = false;
  } else {
    WindowSlot& slot = SlotOf(window);
    slot.currentLine = lines;
    slot.cursorX = slot.cursorY = 1;
    slot.lineLength = LogicalLength(lines);
  }
}

void CompileNewLines(EditLine* from) {
  for (EditLine* l = from; l; l = l->next)
    if (!l->next || l->next->piece == 1)
      CompileEntry(l, WindowId::Subroutine, CompileErrors::OnLine);
}

// Both windows' line areas show their text again (the window that is not
// current is drawn in its saved image by switching to it and back).
void RedrawBothWindows() {
  RedrawLineArea();
  SwitchWindow();
  RedrawLineArea();
  SwitchWindow();
}

// The subroutine screen has no message line: its note sits in the bottom
// frame, which is drawn afresh for each note.
void WriteFrameNote(const std::string& text) {
  for (int x = 1; x < ScreenColumns - 1; ++x)
    PutScreenChar(x, ScreenRows - 1, 205);  // ═
  std::string line = " " + Utf8ToCp437(text) + " ";
  if (line.size() > static_cast<size_t>(ScreenColumns - 4))
    line.resize(ScreenColumns - 4);
  for (size_t i = 0; i < line.size(); ++i)
    PutScreenChar(2 + static_cast<int>(i), ScreenRows - 1, static_cast<uint8_t>(line[i]));
}

void WriteNote(const std::string& text) {
  if (GraphShowing)
    return;
  if (!InCalculatorScreen)
    return WriteFrameNote(text);
  int x1 = WindowLeft(), y1 = WindowTop(), x2 = WindowRight(), y2 = WindowBottom();
  int cx = WhereX(), cy = WhereY();
  SetWindow(MessageLeft, MessageRow, MessageRight, MessageRow);
  GotoXY(1, 1);
  ClearToLineEnd();
  std::string line = "  " + Utf8ToCp437(text);
  if (line.size() > static_cast<size_t>(MessageRight - MessageLeft))
    line.resize(MessageRight - MessageLeft);
  WriteText(line);
  SetWindow(x1, y1, x2, y2);
  GotoXY(cx, cy);
}

}  // namespace

std::string WorkFileText() {
  std::string out;
  AppendWindowText(out, FirstLineOf(WindowId::Calculator));
  out += SubroutineMarker + "\n";
  AppendWindowText(out, FirstLineOf(WindowId::Subroutine));
  return out;
}

void ParseWorkFile(std::string_view utf8, std::vector<std::string>& calculator,
                   std::vector<std::string>& subroutine, std::vector<int>* calculatorNumbers,
                   std::vector<int>* subroutineNumbers) {
  calculator.clear();
  subroutine.clear();
  std::vector<std::string>* into = &calculator;
  std::vector<int>* numbers = calculatorNumbers;
  size_t start = 0;
  WorkFile.refused.line = 0;
  for (int lineNumber = 1; start < utf8.size(); ++lineNumber) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos)
      end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    start = end + 1;
    if (line == SubroutineMarker) {
      into = &subroutine;
      numbers = subroutineNumbers;
    } else if (line == CalculatorMarker) {
      into = &calculator;
      numbers = calculatorNumbers;
    } else if (!line.empty() && line[0] == '\f') {
      continue;  // a marker of a later version: not window text
    } else {
      AddLines(*into, WindowText(line, lineNumber));
      if (numbers)
        numbers->resize(into->size(), lineNumber);
    }
  }
}

bool ReplaceFile(const std::string& name, const std::string& text) {
  return ReplaceFileContents(name, text);
}

bool ReadWholeFile(const std::string& name, std::string& out) {
  // tellg is 0 for a device or a pipe: `qk /dev/zero` read until memory was
  // gone and a FIFO hung the start-up. Only a regular file is read, and the
  // cap holds while reading.
  return ReadRegularFile(name, MaxWorkFileBytes, out);
}

// Asked before F8 puts a file in place of text not saved; false after ESC,
// or when the user wanted a save and it failed.
EditLine* PlaceWorkLines(const std::vector<std::string>& calculator,
                         const std::vector<std::string>& subroutine, bool append) {
  EditLine* calculatorLines = BuildLines(calculator, CalculatorCapacity);
  EditLine* subroutineLines = BuildLines(subroutine, SubroutineCapacity);
  AttachLines(WindowId::Calculator, calculatorLines, append);
  AttachLines(WindowId::Subroutine, subroutineLines, append);
  return subroutineLines;
}

static bool OfferSaveBeforeLoad() {
  if (!WorkIsUnsaved())
    return true;
  uint8_t key = 0;
  do
    AskChoice("Save your work before loading (y/n) (<ESC> to cancel)?", key);
  while (key != 'Y' && key != 'N' && key != Keys::Escape);
  if (key == Keys::Escape)
    return false;
  bool failed = false;
  if (key == 'Y')
    SaveWorkFile(1, false, failed, false);
  return !failed;
}

// The load's report of a character the code page lacks (the line is kept).
static void ReportKeptCharacter() {
  if (!WorkFile.refused.line)
    return;
  // Under the box's 68 characters: "Line 12, position 7: U+20AC cannot be shown, kept as <U+20AC>"
  ShowMessage("Line " + std::to_string(WorkFile.refused.line) + ", position " +
              std::to_string(WorkFile.refused.position) + ": " +
              CharacterCode(WorkFile.refused.code) + " cannot be shown, kept as " +
              KeptCharacterText(WorkFile.refused.code));
}

void LoadStartWorkFile() {
  if (WorkFile.atStart.empty())
    return;
  // The name is kept as typed: upper-casing would name another file on a
  // file system that tells the cases apart.
  WorkFile.name = WorkFile.atStart;
  LoadWorkFile(false, false);
  ShowWorkFileTitle();
}

void ShowWorkFileTitle() {
  SetTerminalTitle(WorkFile.name.empty() ? "QK" : "QK - " + WorkFile.name);
}

void LoadWorkFile(bool askName, bool append) {
  std::string name = WorkFile.name;
  if (askName && !AskFileName("Name of work file to load:", name))
    return;
  bool startUp = !askName && !append;
  if (startUp && !PathExists(name))
    return;  // a new work file: it is made by the first save
  // A work file that failed to load is no longer the work file: the next
  // save asks for a name (it wrote 21 bytes over an 11.7 MB file before).
  auto fail = [&](const std::string& message) {
    ShowMessage(message);
    WorkFile.loadFailed = true;
    if (startUp)
      WorkFile.name.clear();
  };
  std::vector<std::string> calculator, subroutine;
  auto read = [&]() {
    std::string text;
    if (!ReadWholeFile(name, text))
      return fail("Error in reading file"), false;
    ParseWorkFile(text, calculator, subroutine);
    long need =
        static_cast<long>(calculator.size() + subroutine.size() + text.size() / 40) * LineCost;
    if (NotEnoughMemory(need))
      return fail("Not enough memory to load " + Utf8ToCp437(name)), false;
    return true;
  };
  // Read before asking, so that nobody is asked about a file that cannot
  // be loaded; read again after a save, which may have written this file.
  if (!read())
    return;
  if (askName && !append) {
    std::string before = WorkFile.savedText;
    if (!OfferSaveBeforeLoad())
      return;
    if (WorkFile.savedText != before && !read())
      return;
  }
  OpenMessage("Writing new lines in calculator");
  EditLine* subroutineLines = PlaceWorkLines(calculator, subroutine, append);
  CloseMessageBox();
  OpenMessage("Compiling new lines in subroutine window");
  CompileNewLines(append ? subroutineLines : FirstLineOf(WindowId::Subroutine));
  CloseMessageBox();
  RedrawBothWindows();
  ReportKeptCharacter();
  if (!append) {
    WorkFile.name = name;
    WorkFile.savedText = WorkFileText();
    ShowWorkFileTitle();
  }
  if (askName)
    WriteNote(append ? "Added " + name + "; the work file is still " + WorkFile.name
                     : "Loaded " + name + ", now the work file");
  PlaceCursor();
}

void SaveWorkFile(int, bool report, bool& failed, bool askName) {
  failed = false;
  std::string name = WorkFile.name;
  if ((askName || name.empty()) && !AskFileName("Name of file to save work in:", name)) {
    failed = true;
    PlaceCursor();
    return;
  }
  std::string text = WorkFileText();
  if (!ReplaceFile(name, text)) {
    ShowMessage("Error in writing file");
    failed = true;
    PlaceCursor();
    return;
  }
  bool renamed = name != WorkFile.name;
  WorkFile.name = name;
  WorkFile.savedText = text;
  ShowWorkFileTitle();
  if (report)
    WriteNote("Work saved in " + name + (renamed ? ", now the work file" : ""));
  PlaceCursor();
}

bool WorkIsUnsaved() {
  std::string text = WorkFileText();
  if (text == WorkFile.savedText)
    return false;
  // Windows holding only blank lines hold nothing to lose.
  return text.find_first_not_of(" \n\t") != text.find(SubroutineMarker) ||
         text.find_first_not_of(" \n\t", text.find(SubroutineMarker) + SubroutineMarker.size()) !=
             std::string::npos;
}

// Called by Halt: the windows' text goes to a new rescue file beside the
// program's directory, never over the work file (it may be one that failed
// to load).
static std::string SaveRescueFile() {
  if (!FirstLineOf(WindowId::Calculator) || !FirstLineOf(WindowId::Subroutine) || !WorkIsUnsaved())
    return {};
  std::string text = WorkFileText();
  for (int n = 0; n < 100; ++n) {
    std::string name = n ? "QKRESCUE" + std::to_string(n) + ".QK" : "QKRESCUE.QK";
    if (PathExists(name))
      continue;
    if (ReplaceFile(name, text))
      return "Your work was saved in " + name;
    break;
  }
  return "Your work could not be saved";
}

void InitFilesModule() { SaveRescueCopy = SaveRescueFile; }
