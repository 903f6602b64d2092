// LineEditor: the keys of both windows and the editing of logical lines.
#include "screen/LineEditor.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/ProgramState.h"
#include "compile/StatementCompiler.h"
#include "msg/MessageBox.h"
#include "screen/VariablePanel.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "screen/EditorModules.h"
#include "lang/LineRecord.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/TextBuffers.h"

bool TraceOn = false;
std::string CommandLineWorkFile;
namespace {

bool FirstCall = true;

constexpr int EnterCode = 13;

void StartWithWorkFile() {
  FirstCall = false;
  if (!CommandLineWorkFile.empty())
    LoadStartWorkFile(CommandLineWorkFile);
}

bool OnLockedLine() { return CurrentLine->locked; }

// One-code keys.
void CharacterKey(int c) {
  if (OnLockedLine() && c != 10 && c != 17 && c != 4)
    return;
  switch (c) {
  case 10:
    InsertLineAbove();
    return;
  case 17:
    QuitPrompt();
    return;
  case 4:
    TraceOn = !TraceOn;
    return;
  case 127:
    DeleteWordLeft();
    return;
  case 8:
    Backspace();
    return;
  case 2:
    DeleteToRowStart();
    return;
  case 20:
    DeleteToRowEnd();
    return;
  case 25:
    DeleteLogicalLine();
    return;
  case 9:
    BreakLine();
    return;
  case 6:
    DeleteWordRight();
    return;
  default:
    if ((c >= 32 && c <= 126) || (c >= 128 && c <= 255))
      InsertCharacter(static_cast<uint8_t>(c));
  }
}

// Two-code keys that change text: ignored on a Locked line.
void EditingKey(int code) {
  if (OnLockedLine())
    return;
  if (code == 83)
    return DeleteAtCursor();
  if (code == 6)
    return DeleteWordRight();
  if (code == 62)
    return Recall(0);
  if (code == 21)
    return Recall(-1);
  if (code >= 120 && code <= 128)
    return Recall(code - 119);
  if (int symbol = AltLetterSymbol(code))
    return InsertCharacter(static_cast<uint8_t>(symbol));
}

void WorkFileKey(bool load, bool second) {
  bool failed = false;
  if (load)
    LoadWorkFile(true, second);
  else
    SaveWorkFile(1, true, failed, second);
  PlaceCursor();
}

void TwoCodeKeyPressed(int code) {
  switch (code) {
  case 59:
    return HelpKey();
  case 60:
    return EchoKey();
  case 61:
    return MarkBlock();
  case 86:
    return MarkLine();
  case 87:
    return EraseTextBuffers();
  case 63:
    return PanelUp();
  case 88:
    return PanelPageUp();
  case 64:
    return PanelDown();
  case 89:
    return PanelPageDown();
  case 65:
    return WorkFileKey(false, false);
  case 110:
    return WorkFileKey(false, true);
  case 66:
    return WorkFileKey(true, false);
  case 111:
    return WorkFileKey(true, true);
  case 67:
    return ShowLastGraph();
  case 92:
    return MoveLastGraphKey();
  case 91:
    return WorkingDirectoryKey();
  case 101:
    return SaveSettingsKey();
  case 102:
    return GraphDirectoryKey();
  case 68:
    return SwitchWindowKey();
  case 93:
    return EraseAll();
  case 71:
    return CursorHome();
  case 72:
    return CursorUp();
  case 73:
    return CursorPageUp();
  case 75:
    return CursorLeft();
  case 77:
    return CursorRight();
  case 79:
    return CursorEnd();
  case 80:
    return CursorDown();
  case 81:
    return CursorPageDown();
  case 132:
    return PreviousLogicalLine();
  case 118:
    return NextLogicalLine();
  case 115:
    return WordLeft();
  case 116:
    return WordRight();
  case 82:
    return ToggleInsertMode();
  case RefusedCharacterCode:
    return Beep();  // no code page 437 form: nothing is inserted
  default:
    return EditingKey(code);
  }
}

// Enter: moves to the start of the next logical line and compiles the entry.
EditLine* FinishEntry() {
  EditLine* entry = FirstPiece(CurrentLine);
  NextLogicalLine();
  CompileLine(LastPiece(entry));
  CursorHome();
  return entry;
}

// A key as GetKey numbers it, but with the case of letters kept.
int ReadEditorKey() {
  int c = ReadKey();
  return c == 0 ? TwoCodeKey + ReadKey() : c;
}

}  // namespace

void HandleKey(int key) {
  if (key >= TwoCodeKey)
    TwoCodeKeyPressed(key - TwoCodeKey);
  else
    CharacterKey(key);
}

EditLine* ReadEntry() {
  if (FirstCall)
    StartWithWorkFile();
  EntryDirty = false;
  PlaceCursor();
  for (;;) {
    int key = ReadEditorKey();
    if (key != EnterCode) {
      HandleKey(key);
      if (QuitRequested)
        return nullptr;
      continue;
    }
    if (CurrentWindow == WindowId::Subroutine && !CurrentLine->locked) {
      SplitLine();
      if (EchoOn && CurrentLine->prev)
        EchoEntry(FirstPiece(CurrentLine->prev));
      continue;
    }
    return FinishEntry();
  }
}

void DeleteLogicalLine() {
  while (CurrentLine->piece > 1)
    CursorUp();
  SaveLines(CurrentLine, LastPiece(CurrentLine)->next, 1, 1, false, true);
  EditLine* before = CurrentLine->prev;
  do {
    EditLine* line = CurrentLine;
    CurrentLine = line->next;
    DeleteLine(line, CursorY);
  } while (CurrentLine && CurrentLine->piece > 1);
  if (!CurrentLine)
    CurrentLine = NewLine(before, nullptr, 1);
  if (!CurrentLine->prev)
    FirstLine = CurrentLine;
  LineLength = LogicalLength(CurrentLine);
  CursorX = std::min(CursorX, DisplayLength(CurrentLine) + 1);
  EntryDirty = false;
  if (CurrentWindow == WindowId::Calculator) {
    long figure = 0;
    ShowFreeMemory(figure);
  }
  PlaceCursor();
}

void QuitPrompt() {
  if (GraphShowing)
    return;
  uint8_t key = 0;
  do
    AskChoice("Do you want to save your work (y/n) (<ESC> to cancel)?", key);
  while (key != 'Y' && key != 'N' && key != 27);
  bool failed = false;
  if (key == 'Y')
    SaveWorkFile(1, true, failed, false);
  if (key != 27 && !failed)
    QuitRequested = true;
  PlaceCursor();
}
