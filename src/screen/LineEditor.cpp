// LineEditor: the keys of the calculator window. This first editor keeps
// each entry on one row: printable keys, Backspace, Del, the cursor keys,
// Enter and the quit prompt.
#include "screen/LineEditor.h"

#include "app/ProgramState.h"
#include "lang/StatementCompiler.h"
#include "modules/Files.h"
#include "msg/MessageBox.h"
#include "platform/Console.h"
#include "platform/Keyboard.h"
#include "screen/LineRecord.h"
#include "screen/LineStore.h"

bool InsertMode = true;
bool WordWrap = true;
bool TraceOn = false;
std::string CommandLineWorkFile;

static bool FirstCall = true;

static void StartWithWorkFile() {
  FirstCall = false;
  if (CommandLineWorkFile.empty()) return;
  std::string name = CommandLineWorkFile.substr(0, 80);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  WorkFileName = name;
  LoadWorkFile(false, false);
}

static void RedrawCurrent() {
  GotoXY(1, CursorY);
  DrawLineStateColoured(CurrentLine);
  GotoXY(CursorX, CursorY);
}

static void Changed() {
  EntryDirty = true;
  FirstPiece(CurrentLine)->state = StateChanged;
  LineLength = static_cast<int>(CurrentLine->text.size());
  RedrawCurrent();
}

static void TypeCharacter(uint8_t c) {
  std::string& t = CurrentLine->text;
  size_t p = static_cast<size_t>(CursorX - 1);
  if (p > t.size()) t.resize(p, ' ');
  if (InsertMode || p == t.size()) {
    if (static_cast<int>(t.size()) >= AreaR) return;
    t.insert(t.begin() + static_cast<long>(p), static_cast<char>(c));
  } else {
    t[p] = static_cast<char>(c);
  }
  ++CursorX;
  Changed();
}

static void Backspace() {
  if (CursorX <= 1) return;
  --CursorX;
  if (static_cast<size_t>(CursorX - 1) < CurrentLine->text.size())
    CurrentLine->text.erase(static_cast<size_t>(CursorX - 1), 1);
  Changed();
}

static void DeleteAtCursor() {
  if (static_cast<size_t>(CursorX - 1) >= CurrentLine->text.size()) return;
  CurrentLine->text.erase(static_cast<size_t>(CursorX - 1), 1);
  Changed();
}

static void QuitPrompt() {
  if (GraphShowing) return;
  uint8_t key = 0;
  do AskChoice("Do you want to save your work (y/n) (<ESC> to cancel)?", key);
  while (key != 'Y' && key != 'N' && key != 27);
  bool failed = false;
  if (key == 'Y') SaveWorkFile(1, true, failed, false);
  if (key != 27 && !failed) QuitRequested = true;
  GotoXY(CursorX, CursorY);
}

static void ExtendedKey(int code) {
  switch (code) {
  case 71: CursorX = 1; break;  // Home
  case 79: CursorX = static_cast<int>(CurrentLine->text.size()) + 1; break;  // End
  case 75: if (CursorX > 1) --CursorX; break;  // Left
  case 77: if (CursorX < AreaR) ++CursorX; break;  // Right
  case 72: CursorUp(); break;
  case 80: CursorDown(); break;
  case 83: DeleteAtCursor(); break;  // Del
  case 82: InsertMode = !InsertMode; break;  // Ins
  default: break;
  }
  GotoXY(CursorX, CursorY);
}

// Finishes the entry under the cursor: moves to the start of the next
// logical line and compiles the entry.
static EditLine* FinishEntry() {
  EditLine* entry = FirstPiece(CurrentLine);
  EditLine* last = CurrentLine;
  while (last->next && last->next->piece > 1) last = last->next;
  do CursorDown();
  while (CurrentLine->piece > 1);
  CompileLine(last);
  CursorHome();
  return entry;
}

EditLine* ReadEntry() {
  if (FirstCall) StartWithWorkFile();
  EntryDirty = false;
  GotoXY(CursorX, CursorY);
  for (;;) {
    int c = ReadKey();
    if (c == 0) {
      ExtendedKey(ReadKey());
    } else if (c == 13) {
      return FinishEntry();
    } else if (c == 17) {
      QuitPrompt();
      if (QuitRequested) return nullptr;
    } else if (c == 8) {
      Backspace();
    } else if (c >= 32 && c != 127) {
      TypeCharacter(static_cast<uint8_t>(c));
    }
  }
}
