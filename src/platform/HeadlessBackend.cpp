// HeadlessBackend: the virtual screen driven by a key script (--keys).
//
// Owns the parsed script: a list of items, each a key (numbered as in
// platform/Keyboard.h), a paste, a mouse report or a dump marker, and the place up to which it has
// been fed into the keyboard queue. Keys are fed up to the next dump marker
// at once, so a key the program polls for while computing is already there;
// the dump is printed when the program has read them all and waits for more.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/GraphicsDisplay.h"
#include "platform/GraphicsEncode.h"
#include "platform/KeyDecoder.h"
#include "platform/Keyboard.h"
#include "platform/StandardOutput.h"

namespace {

constexpr int DumpMarker = -1;  // an item that prints the screen
constexpr int NoItem = -2;      // what a name that names no key yields
constexpr int PasteItem = -3;   // an item that pastes its text
constexpr int MouseItem = -4;   // an item that reports the mouse

struct ScriptItem {
  int key;            // a key, or one of the markers above
  std::string paste;  // PasteItem: the pasted text (UTF-8, as the terminal sends it)
  MouseEvent mouse;   // MouseItem: the report
  ScriptItem(int k) : key(k) {}
};

// The key script being replayed, and the one hook run when it ends.
struct ScriptState {
  bool dumpAtEnd = false;         // the screen is dumped when the script ends
  std::vector<ScriptItem> items;  // keys, pastes, mouse reports and dump markers, in script order
  size_t nextItem = 0;            // the first item not yet fed into the queue
  void (*endHook)() = nullptr;    // called when the script has run out
};
ScriptState Script;

struct KeyName {
  std::string_view name;  // as written in the script, compared without case
  ModifiedKey key;
};

// The named keys of the key script; S-, C- and A- pick a column.
constexpr KeyName KeyNames[] = {
    {"Enter", EnterKey}, {"Esc", EscKey},   {"Tab", TabKey},           {"BS", BackspaceKey},
    {"Del", DelKey},     {"Ins", InsKey},   {"Home", HomeKey},         {"End", EndKey},
    {"Up", UpKey},       {"Down", DownKey}, {"Left", LeftKey},         {"Right", RightKey},
    {"PgUp", PgUpKey},   {"PgDn", PgDnKey}, {"Space", {32, 32, 0, 0}},
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Upper(a[i]) != Upper(b[i]))
      return false;
  return true;
}

int PickColumn(const ModifiedKey& k, char modifier) {
  switch (modifier) {
  case 'S':
    return k.shift;
  case 'C':
    return k.ctrl;
  case 'A':
    return k.alt;
  }
  return k.plain;
}

// "Code N": a raw one-code key 0 to 255; -1 when `name` is not of that form.
int RawCode(std::string_view name) {
  if (name.size() < 6 || !SameName(name.substr(0, 5), "Code "))
    return -1;
  int code = 0;
  for (char c : name.substr(5)) {
    if (c < '0' || c > '9' || code > 255)
      return -1;
    code = code * 10 + (c - '0');
  }
  return code <= 255 ? code : -1;
}

// A single letter or digit after C- or A-.
int ModifiedCharacter(char c, char modifier) {
  bool letter = Upper(c) >= 'A' && Upper(c) <= 'Z';
  if (modifier == 'C' && letter)
    return Upper(c) - 'A' + 1;
  if (modifier == 'A' && AltKeyCode(c))
    return Tk(AltKeyCode(c));
  return 0;
}

// A named key with its modifier; 0 when there is no such key.
int NamedKey(std::string_view name) {
  char modifier = 0;
  if (name.size() > 2 && name[1] == '-' &&
      std::string_view("SCA").find(Upper(name[0])) != std::string_view::npos) {
    modifier = Upper(name[0]);
    name.remove_prefix(2);
  }
  for (const KeyName& k : KeyNames)
    if (SameName(k.name, name))
      return PickColumn(k.key, modifier);
  if (name.size() >= 2 && Upper(name[0]) == 'F') {
    int n = RawCode(std::string("Code ") + std::string(name.substr(1)));
    if (n >= 1 && n <= 12)
      return PickColumn(FunctionKeys[n - 1], modifier);
  }
  if (name.size() == 1 && modifier)
    return ModifiedCharacter(name[0], modifier);
  return 0;
}

// The item a name in angle brackets stands for; NoItem when it names nothing.
int NamedItem(std::string_view name) {
  if (SameName(name, "dump"))
    return DumpMarker;
  if (int code = RawCode(name); code >= 0)
    return code;
  int key = NamedKey(name);
  return key == 0 ? NoItem : key;
}

std::string LineNote(int line) { return " (line " + std::to_string(line) + ")"; }

struct MouseName {
  std::string_view name;
  MouseAction action;
};
constexpr MouseName MouseNames[] = {
    {"Click", MouseAction::Press},
    {"WheelUp", MouseAction::WheelUp},
    {"WheelDown", MouseAction::WheelDown},
};

// "Click X Y" (a left press), "WheelUp X Y", "WheelDown X Y": adds the
// report; false when `name` is not one.
bool AddMouseItems(std::string_view name) {
  size_t blank = name.find(' ');
  for (const MouseName& m : MouseNames) {
    if (blank == std::string_view::npos || !SameName(name.substr(0, blank), m.name))
      continue;
    int column = 0, row = 0;
    char extra = 0;
    std::string rest(name.substr(blank));
    if (std::sscanf(rest.c_str(), "%d %d %c", &column, &row, &extra) != 2 || column < 1 ||
        column > ScreenColumns || row < 1 || row > ScreenRows)
      return false;
    ScriptItem item(MouseItem);
    item.mouse = {m.action, 0, static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
    Script.items.push_back(item);
    return true;
  }
  return false;
}

// "<Paste>" text "</Paste>": the text as it stands, line ends included.
bool AddPasteItem(std::string_view script, size_t& pos, int& line, std::string& message) {
  constexpr std::string_view End = "</Paste>";
  size_t end = script.find(End, pos);
  if (end == std::string_view::npos) {
    message = "A <Paste> without its </Paste> in the key script" + LineNote(line);
    return false;
  }
  ScriptItem item(PasteItem);
  item.paste = std::string(script.substr(pos, end - pos));
  for (char c : item.paste)
    line += c == '\n';
  Script.items.push_back(item);
  pos = end + End.size();
  return true;
}

// key script: { character | "<<" | "<" name ">" | "<Paste>" text "</Paste>"
//              | "<Click X Y>" | "<WheelUp X Y>" | "<WheelDown X Y>" | line end }
bool ParseScript(std::string_view script, std::string& message) {
  int line = 1;
  size_t pos = 0;
  while (pos < script.size()) {
    char c = script[pos];
    if (c == '<' && pos + 1 < script.size() && script[pos + 1] == '<') {
      Script.items.push_back('<');
      pos += 2;
      continue;
    }
    if (c == '<') {
      size_t close = script.find_first_of(">\n", pos + 1);
      if (close == std::string_view::npos || script[close] != '>') {
        message = "A < without its > in the key script" + LineNote(line);
        return false;
      }
      std::string_view name = script.substr(pos + 1, close - pos - 1);
      if (SameName(name, "Paste")) {
        pos = close + 1;
        if (!AddPasteItem(script, pos, line, message))
          return false;
        continue;
      }
      if (AddMouseItems(name)) {
        pos = close + 1;
        continue;
      }
      int item = NamedItem(name);
      if (item == NoItem) {
        message = "Unknown key <" + std::string(name) + "> in the key script" + LineNote(line);
        return false;
      }
      Script.items.push_back(item);
      pos = close + 1;
      continue;
    }
    if (c == '\n')
      line++;
    if (static_cast<uint8_t>(c) < 32 || c == 127) {
      pos++;  // line ends and other control bytes are layout, not keys
      continue;
    }
    int code = UnicodeToCp437(DecodeUtf8(script, pos));
    // Typed as the terminal types it: a character the code page lacks, or a
    // glyph of a control code (→), is a key the editor refuses.
    Script.items.push_back(code < 32 || code == 127 ? RefusedCharacterKey : code);
  }
  return true;
}

void FeedUntilDump() {
  for (; Script.nextItem < Script.items.size() && Script.items[Script.nextItem].key != DumpMarker;
       Script.nextItem++) {
    const ScriptItem& item = Script.items[Script.nextItem];
    if (item.key == PasteItem)
      PushPaste(PasteCodes(item.paste));
    else if (item.key == MouseItem)
      PushMouse(item.mouse);
    else
      PushKeyValue(item.key);
  }
}

// The keyboard's wait while the script runs (KeyFeeder): at a dump marker
// the screen is printed and the keys after it fed; at the script's end the
// program ends, as a quit ends it.
void WaitForScriptKeys() {
  while (!CodesWaiting()) {
    if (Script.nextItem < Script.items.size()) {  // the queue ran dry at a dump marker
      DumpScreen();
      Script.nextItem++;
      FeedUntilDump();
      continue;
    }
    if (Script.dumpAtEnd)
      DumpScreen();
    if (Script.endHook)
      Script.endHook();
    std::fflush(stdout);
    std::exit(0);
  }
}

}  // namespace

bool StartHeadlessBackend(const std::string& script, bool dumpAtEnd, std::string& message) {
  BackendHooks.stopScript = HeadlessStop;
  Script.items.clear();
  Script.nextItem = 0;
  BackendHooks.headless = false;
  if (KeyFeeder.script)
    KeyFeeder = {};
  ClearKeys();
  if (!ParseScript(script, message)) {
    Script.items.clear();
    return false;
  }
  Script.dumpAtEnd = dumpAtEnd;
  BackendHooks.headless = true;
  KeyFeeder = {.waitKey = WaitForScriptKeys, .script = true};
  FeedUntilDump();
  return true;
}

void HeadlessStop() {
  BackendHooks.headless = false;
  if (KeyFeeder.script)
    KeyFeeder = {};
  Script.items.clear();
  Script.nextItem = 0;
}

void SetBackendEndHook(void (*hook)()) { Script.endHook = hook; }

// While the picture shows, rows 1 to 24 are its Braille rendering (the texts
// on it as characters) and only row 25 comes from TextScreen.
std::string PictureRowsText() {
  constexpr int rows = ScreenRows - 1;
  std::vector<PictureCell> cells(rows * ScreenColumns);
  PictureToCells(CellKind::Braille, ScreenColumns, rows, cells.data());
  return CellsToText(cells.data(), ScreenColumns, rows);
}

void DumpScreen() {
  std::string text;
  bool picture = PictureShown();
  if (picture)
    text = PictureRowsText();
  for (const auto& row : TextScreen) {
    if (picture && &row != &TextScreen[ScreenRows - 1])
      continue;
    std::string line;
    for (const ScreenCell& cell : row)
      AppendUtf8(line, Cp437ToUnicode(cell.ch));
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  text += "----\n";
  WriteStandardOutput(text);
}
