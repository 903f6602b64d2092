// Files: the work-file saver and loader.
#include "modules/Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ProgramState.h"
#include "lang/StatementCompiler.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "screen/LineEditor.h"
#include "screen/LineRecord.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"

std::string WorkFileName = DefaultWorkFileName;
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

void AppendWindowText(std::string& out, const EditLine* line) {
  for (; line; line = line->next) {
    if (line->piece > 1)
      continue;
    for (char c : LogicalText(line)) {
      uint8_t code = static_cast<uint8_t>(c);
      if (code == BreakCharacter)
        out += TabText;
      else
        out += Cp437ToUtf8(std::string_view(&c, 1));
    }
    out += '\n';
  }
}

// One line of the file as window text: tabs are user breaks; any other
// control character, and the break code itself, become blanks.
std::string WindowText(std::string_view utf8) {
  std::string text;
  size_t start = 0;
  for (;;) {
    size_t tab = utf8.find(TabText, start);
    std::string part = Utf8ToCp437(
        utf8.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    for (char& c : part)
      if (static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) == BreakCharacter)
        c = ' ';
    text += part;
    if (tab == std::string_view::npos)
      return text;
    text += static_cast<char>(BreakCharacter);
    start = tab + 1;
  }
}

void AddLines(std::vector<std::string>& into, const std::string& text) {
  if (text.size() <= static_cast<size_t>(MaxLogicalLength)) {
    into.push_back(text);
    return;
  }
  for (size_t at = 0; at < text.size(); at += MaxLogicalLength)
    into.push_back(text.substr(at, MaxLogicalLength));
}

}  // namespace

bool ReadWholeFile(const std::string& name, std::string& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in)
    return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || size > MaxWorkFileBytes)
    return false;
  in.seekg(0);
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad())
    return false;
  out = s.str();
  return true;
}

namespace {

bool FileExists(const std::string& name) {
  std::ifstream in(name);
  return static_cast<bool>(in);
}

// Asks for a file name; false after ESC or an empty answer. The answer is
// typed in code page 437; the file system's name is its UTF-8 form.
bool AskFileName(std::string_view question, std::string& name) {
  std::string answer;
  AskLine(question, answer);
  if (answer == "<ESC>")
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
    CursorX = CursorY = 1;
    LineLength = LogicalLength(lines);
    EntryDirty = false;
  } else {
    WindowSlot& slot = SlotOf(window);
    slot.currentLine = lines;
    slot.cursorX = slot.cursorY = 1;
    slot.lineLength = LogicalLength(lines);
  }
}

void CompileNewLines(EditLine* from) {
  bool inserting = InsertingBuffer;
  InsertingBuffer = true;  // errors stay on their lines, shown highlighted
  for (EditLine* l = from; l; l = l->next)
    if (!l->next || l->next->piece == 1)
      CompileEntry(l, WindowId::Subroutine);
  InsertingBuffer = inserting;
}

// Both windows' line areas show their text again (the window that is not
// current is drawn in its saved image by switching to it and back).
void RedrawBothWindows() {
  RedrawLineArea();
  SwitchWindow();
  RedrawLineArea();
  SwitchWindow();
}

void WriteNote(const std::string& text) {
  if (!InCalculatorScreen || GraphShowing)
    return;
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

void InitFilesModule() {}

std::string WorkFileText() {
  std::string out;
  AppendWindowText(out, FirstLineOf(WindowId::Calculator));
  out += SubroutineMarker + "\n";
  AppendWindowText(out, FirstLineOf(WindowId::Subroutine));
  return out;
}

void ParseWorkFile(std::string_view utf8, std::vector<std::string>& calculator,
                   std::vector<std::string>& subroutine) {
  calculator.clear();
  subroutine.clear();
  std::vector<std::string>* into = &calculator;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos)
      end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    start = end + 1;
    if (line == SubroutineMarker) {
      into = &subroutine;
    } else if (line == CalculatorMarker) {
      into = &calculator;
    } else if (!line.empty() && line[0] == '\f') {
      continue;  // a marker of a later version: not window text
    } else {
      AddLines(*into, WindowText(line));
    }
  }
}

bool ReplaceFile(const std::string& name, const std::string& text) {
  std::string temporary = name + ".$$$";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f)
    return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), name.c_str()) == 0;
  if (!ok)
    std::remove(temporary.c_str());
  return ok;
}

void LoadWorkFile(bool askName, bool append) {
  std::string name = WorkFileName;
  if (askName && !AskFileName("Name of work file to load:", name))
    return;
  bool startUp = !askName && !append;
  if (startUp && !FileExists(name))
    return;  // a new work file: it is made by the first save
  std::string text;
  if (!ReadWholeFile(name, text)) {
    ShowMessage("Error in reading file");
    return;
  }
  std::vector<std::string> calculator, subroutine;
  ParseWorkFile(text, calculator, subroutine);
  long need =
      static_cast<long>(calculator.size() + subroutine.size() + text.size() / 40) * LineCost;
  if (NotEnoughMemory(need)) {
    ShowMessage("Not enough memory to load " + Utf8ToCp437(name));
    return;
  }
  OpenMessage("Writing new lines in calculator");
  EditLine* calculatorLines = BuildLines(calculator, CalculatorCapacity);
  EditLine* subroutineLines = BuildLines(subroutine, SubroutineCapacity);
  AttachLines(WindowId::Calculator, calculatorLines, append);
  AttachLines(WindowId::Subroutine, subroutineLines, append);
  CloseMessageBox();
  OpenMessage("Compiling new lines in subroutine window");
  CompileNewLines(append ? subroutineLines : FirstLineOf(WindowId::Subroutine));
  CloseMessageBox();
  RedrawBothWindows();
  if (!append)
    WorkFileName = name;
  PlaceCursor();
}

void SaveWorkFile(int, bool report, bool& failed, bool askName) {
  failed = false;
  std::string name = WorkFileName;
  if ((askName || name.empty()) && !AskFileName("Name of file to save work in:", name)) {
    failed = true;
    PlaceCursor();
    return;
  }
  if (!ReplaceFile(name, WorkFileText())) {
    ShowMessage("Error in writing file");
    failed = true;
    PlaceCursor();
    return;
  }
  WorkFileName = name;
  if (report)
    WriteNote("Work saved in " + name);
  PlaceCursor();
}

