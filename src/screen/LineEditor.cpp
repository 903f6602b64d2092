// LineEditor: the keys of both windows, the deletion of a logical line and the quit prompt.
#include "screen/LineEditor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "compile/StatementCompiler.h"
#include "lang/LineRecord.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/ProgramState.h"
#include "screen/EditorModules.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "screen/TextBuffers.h"
#include "screen/VariablePanel.h"

EditorModuleRoutines EditorModules;

namespace {

// What the editor carries from one call to the next.
struct EditorState {
  bool firstCall = true;   // the start's work file is still to be asked for
  long pastedLeftOut = 0;  // characters of the paste being read that found no room
  bool quitting = false;   // the quit prompt was answered: ReadEntry returns null from now on
  // The last result of the calculator window as a batch run prints it (UTF-8,
  // the label or the whole value on one line), for Ctrl-K; the main loop
  // hands it over with KeepResultForCopy.
  std::string lastResult;
};
EditorState Editor;

void StartWithWorkFile() {
  Editor.firstCall = false;
  EditorModules.loadStartWorkFile();
}

bool OnLockedLine() { return CurrentLine->locked; }

// Ctrl-K: the last result, whole, as a batch run prints it, to the clipboard.
void CopyLastResult() {
  if (Editor.lastResult.empty())
    return Beep();
  CopyToClipboard(Editor.lastResult);
}

// Alt-K: the logical line under the cursor to the clipboard (user breaks,
// which only lay the line out, left out).
void CopyCurrentLine() {
  std::string text;
  for (const EditLine* l = FirstPiece(CurrentLine); l; l = l->next) {
    for (char c : l->text)
      if (static_cast<uint8_t>(c) != BreakCharacter)
        text += c;
    if (!l->next || l->next->piece == 1)
      break;
  }
  CopyToClipboard(Cp437ToUtf8(text));
}

// A click: the cursor to the clicked cell of the line area, as near as the
// text there allows (a row below the last line goes to the last line).
void ClickAt(int column, int row) {
  if (column < Area.left || column > Area.right || row < Area.top || row > Area.bottom)
    return;
  int target = row - Area.top + 1;
  while (Cursor.y > target && CurrentLine->prev) {
    int was = Cursor.y;
    CursorUp();
    if (Cursor.y == was && CurrentLine->prev == nullptr)
      break;
  }
  while (Cursor.y < target && CurrentLine->next)
    CursorDown();
  int first = CurrentLine->piece > 1 ? 2 : 1;
  Cursor.x = std::clamp(column - Area.left + 1, first, DisplayLength(CurrentLine) + 1);
  PlaceCursor();
}

constexpr int WheelRows = 3;  // rows one notch of the wheel moves

void MouseKey() {
  MouseEvent e = LastMouse();
  if (e.action == MouseAction::Press && e.button == 0)
    return ClickAt(e.column, e.row);
  for (int i = 0; i < WheelRows && e.action == MouseAction::WheelUp && CurrentLine->prev; i++)
    CursorUp();
  for (int i = 0; i < WheelRows && e.action == MouseAction::WheelDown && CurrentLine->next; i++)
    CursorDown();
}

// A pasted code: text, whatever the key would do typed. A line end breaks
// the line as a recalled text buffer does: no indent added (the pasted
// text brings its own), nothing run, and a line of the subroutine window
// that does not compile shown highlighted instead of in a box (which would
// take the rest of the paste as its key).
// Once a paste is read: what did not fit (a logical line's 2048
// characters, or the keyboard queue's room) is said, not lost unseen.
void EndOfPaste() {
  long left = Editor.pastedLeftOut + TakePasteCutCount();
  Editor.pastedLeftOut = 0;
  if (left == 0)
    return;
  ShowMessage("The paste did not fit: " + std::to_string(left) + " characters were left out");
  PlaceCursor();
}

void PastedKey(int key) {
  if (key >= 32 && key < TwoCodeKey && key != 127 && Cursor.lineLength >= MaxLogicalLength &&
      !OnLockedLine())
    Editor.pastedLeftOut++;
  if (key != Keys::Enter)
    return HandleKey(key);
  if (OnLockedLine())
    return;
  Cursor.typingBack = true;
  SplitLine();
  Cursor.typingBack = false;
}

// One-code keys.
void CharacterKey(int c) {
  if (OnLockedLine() && c != Keys::CtrlJ && c != Keys::CtrlQ && c != Keys::CtrlD &&
      c != Keys::CtrlK)
    return;
  switch (c) {
  case Keys::CtrlJ:
    InsertLineAbove();
    return;
  case Keys::CtrlQ:
    QuitPrompt();
    return;
  case Keys::CtrlK:
    CopyLastResult();
    return;
  case Keys::CtrlD:
    TraceOn = !TraceOn;
    return;
  case Keys::CtrlBackspace:
    DeleteWordLeft();
    return;
  case Keys::Backspace:
    Backspace();
    return;
  case Keys::CtrlB:
    DeleteToRowStart();
    return;
  case Keys::CtrlT:
    DeleteToRowEnd();
    return;
  case Keys::CtrlY:
    DeleteLogicalLine();
    return;
  case Keys::Tab:
    BreakLine();
    return;
  case Keys::CtrlF:
    DeleteWordRight();
    return;
  default:
    if ((c >= 32 && c <= 126) || (c >= 128 && c <= 255))
      InsertCharacter(static_cast<uint8_t>(c));
  }
}

// Two-code keys that change text: ignored on a Locked line.
void EditingKey(int key) {
  if (OnLockedLine())
    return;
  if (key == Keys::Del)
    return DeleteAtCursor();
  if (key == Keys::DeleteWord)
    return DeleteWordRight();
  if (key == Keys::F4)
    return Recall(0);
  if (key == Keys::AltY)
    return Recall(-1);
  // Alt1 gives buffer 1, so Alt1 + 2 recalls buffer 3; 0 and -1 are taken by F4 and AltY.
  if (key >= Keys::Alt1 && key <= Keys::Alt9)
    return Recall(key - Keys::Alt1 + 1);
  if (int symbol = AltLetterSymbol(key - TwoCodeKey))
    return InsertCharacter(static_cast<uint8_t>(symbol));
}

void WorkFileKey(bool load, bool second) {
  bool failed = false;
  if (load)
    EditorModules.loadWorkFile(true, second);
  else
    EditorModules.saveWorkFile(1, true, failed, second);
  PlaceCursor();
}

void TwoCodeKeyPressed(int key) {
  switch (key) {
  case Keys::F1:
    return EditorModules.helpKey();
  case Keys::F2:
    return EditorModules.echoKey();
  case Keys::F3:
    return MarkBlock();
  case Keys::ShiftF3:
    return MarkLine();
  case Keys::ShiftF4:
    return EraseTextBuffers();
  case Keys::F5:
    return PanelUp();
  case Keys::ShiftF5:
    return PanelPageUp();
  case Keys::F6:
    return PanelDown();
  case Keys::ShiftF6:
    return PanelPageDown();
  case Keys::F7:
    return WorkFileKey(false, false);
  case Keys::ShiftF7:
    return EditorModules.checkRoutinesKey();
  case Keys::AltF7:
    return WorkFileKey(false, true);
  case Keys::F8:
    return WorkFileKey(true, false);
  case Keys::AltF8:
    return WorkFileKey(true, true);
  case Keys::F9:
    return EditorModules.showLastGraph();
  case Keys::ShiftF9:
    return EditorModules.moveLastGraphKey();
  case Keys::ShiftF8:
    return EditorModules.workingDirectoryKey();
  case Keys::CtrlF8:
    return EditorModules.saveSettingsKey();
  case Keys::CtrlF9:
    return EditorModules.graphDirectoryKey();
  case Keys::F10:
    return SwitchWindowKey();
  case Keys::ShiftF10:
    return EraseAll();
  case Keys::Home:
    return CursorHome();
  case Keys::Up:
    return CursorUp();
  case Keys::PgUp:
    return CursorPageUp();
  case Keys::Left:
    return CursorLeft();
  case Keys::Right:
    return CursorRight();
  case Keys::End:
    return CursorEnd();
  case Keys::Down:
    return CursorDown();
  case Keys::PgDn:
    return CursorPageDown();
  case Keys::CtrlPgUp:
    return PreviousLogicalLine();
  case Keys::CtrlPgDn:
    return NextLogicalLine();
  case Keys::CtrlLeft:
    return WordLeft();
  case Keys::CtrlRight:
    return WordRight();
  case Keys::Ins:
    return ToggleInsertMode();
  case Keys::AltK:
    return CopyCurrentLine();
  case Keys::Mouse:
    return MouseKey();
  case RefusedCharacterKey:
    return Beep();  // no code page 437 form: nothing is inserted
  default:
    return EditingKey(key);
  }
}

// Enter: moves to the start of the next logical line and compiles the entry.
EditLine* FinishEntry() {
  // The first piece is remembered before the cursor leaves, since NextLogicalLine changes
  // CurrentLine and may append a new line. The compiler is then given the last piece of the
  // remembered entry.
  EditLine* entry = FirstPiece(CurrentLine);
  NextLogicalLine();
  CompileLine(LastPiece(entry));
  CursorHome();
  return entry;
}

// A key as GetKey numbers it, but with the case of letters kept.
int ReadEditorKey() {
  int c = ReadKey();
  // A leading zero announces a second code: with TwoCodeKey at 300, the pair 0, 59 becomes 359,
  // clear of the one-code range.
  return c == 0 ? TwoCodeKey + ReadKey() : c;
}

}  // namespace

void HandleKey(int key) {
  if (key >= TwoCodeKey)
    TwoCodeKeyPressed(key);
  else
    CharacterKey(key);
}

void KeepResultForCopy(std::string utf8) { Editor.lastResult = std::move(utf8); }

EditLine* ReadEntry() {
  if (Editor.firstCall)
    StartWithWorkFile();
  Cursor.entryDirty = false;
  PlaceCursor();
  for (;;) {
    int key = ReadEditorKey();
    if (KeyWasPasted()) {
      PastedKey(key);
      if (!NextCodePasted())
        EndOfPaste();
      continue;
    }
    if (key != Keys::Enter) {
      HandleKey(key);
      if (Editor.quitting)
        return nullptr;
      continue;
    }
    if (CurrentWindow == WindowId::Subroutine && !CurrentLine->locked) {
      SplitLine();
      if (Boxes.echoOn && CurrentLine->prev)
        EditorModules.echoEntry(FirstPiece(CurrentLine->prev));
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
    DeleteLine(line, Cursor.y);
  } while (CurrentLine && CurrentLine->piece > 1);
  if (!CurrentLine)
    CurrentLine = NewLine(before, nullptr, 1);
  if (!CurrentLine->prev)
    FirstLine = CurrentLine;
  Cursor.lineLength = LogicalLength(CurrentLine);
  Cursor.x = std::min(Cursor.x, DisplayLength(CurrentLine) + 1);
  Cursor.entryDirty = false;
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
  while (key != 'Y' && key != 'N' && key != Keys::Escape);
  bool failed = false;
  if (key == 'Y')
    EditorModules.saveWorkFile(1, true, failed, false);
  if (key != Keys::Escape && !failed)
    Editor.quitting = true;
  PlaceCursor();
}
