// ConfigFile: QK.CFG and the working and last-graph directories.
#include "modules/ConfigFile.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "display/NumberFormat.h"
#include "interp/Evaluator.h"
#include "modules/Files.h"
#include "modules/GraphExport.h"
#include "modules/GraphFiles.h"
#include "modules/Graphics2D.h"
#include "modules/PrintEcho.h"
#include "msg/MessageBox.h"
#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Directories.h"
#include "platform/Printer.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "value/Settings.h"

namespace {

// Where the settings live and where the last graph goes.
struct ConfigPlaces {
  std::string file = ConfigFileName;  // QK.CFG in the start-up directory (absolute)
  std::string graphDirectory;         // where LASTGRAF.___ goes; "" for the working directory
};
// Shared by start-up, the save key and the graph directory setting. ReadSettingsAtStartUp fixes
// `file` to the start-up directory, so a later change of working directory does not move the place
// SaveSettingsKey writes to.
ConfigPlaces Places;

// The last-graph file follows its directory; a graph already on disk is
// moved there, so that the quit still finds and deletes it.
void SetGraphDirectory(const std::string& directory) {
  std::string file = JoinPath(directory, LastGraphFileName);
  // The graph is copied first and the old file deleted only after the copy is written, so a failed
  // read or write loses nothing. The early return then leaves both the directory and the file name
  // at their old values.
  if (file != LastGraphFile && PathExists(LastGraphFile)) {
    std::string bytes;
    if (ReadWholeFile(LastGraphFile, bytes) && ReplaceFile(file, bytes))
      DeleteFile(LastGraphFile);
    else
      return ShowMessage("Error in writing file");
  }
  // These two change together: the directory is what SettingsText writes out, the file name is
  // where the graph is looked for.
  Places.graphDirectory = directory;
  LastGraphFile = file;
}

// ---- reading and writing one setting

std::string RealText(Real6 x) { return FormatReal(x, RealDigits::Exact); }

// Takes any number the parser accepts, of either sign. The window's bounds are read this way, and
// their range and order are checked only at the end of ApplySettings.
bool ReadReal(std::string_view text, Real6& out) { return ParseReal(text, out); }

// Reads a whole number from lo to hi, both included; `out` keeps its value when the text is
// refused, so callers can pass a live setting directly.
bool ReadWhole(std::string_view text, int lo, int hi, int& out) {
  Real6 x;
  int32_t n = 0;
  // The comparison with the truncated value refuses fractions: 2.5 truncates to 2, and 2.5 != 2.
  // The truncation must come before it in the chain, since it fills n.
  if (!ParseReal(text, x) || !TruncToInt32(x, n) || ToDouble(x) != n || n < lo || n > hi)
    return false;
  out = n;
  return true;
}

bool ReadPositiveReal(std::string_view text, Real6& out) {
  Real6 x;
  // Written as "not greater than 0" so that zero, negatives and anything that does not compare are
  // all refused.
  if (!ParseReal(text, x) || !(ToDouble(x) > 0))
    return false;
  out = x;
  return true;
}

// The match is exact, case included: "On" is refused where "on" is expected. The first word stands
// for true, so the order of the two words in a call decides the meaning; the flag is untouched on
// a refusal.
bool ReadWord(std::string_view text, std::string_view a, std::string_view b, bool& isA) {
  if (text != a && text != b)
    return false;
  isA = text == a;
  return true;
}

// One row a setting: its key, the comment above it, and how it is written
// and read. ORDER: the rows are written in this order.
struct SettingRow {
  const char* key;
  // Null for a row covered by the comment of the row before it, as window.right is by window.left;
  // SettingsText then writes no comment line.
  const char* comment;
  // Gives the value alone; SettingsText adds the key, the equals sign and the line end.
  std::string (*write)();
  // Checks and stores in one step: a value that is accepted takes effect at once.
  bool (*read)(std::string_view value);  // false: the value is not understood
};

// Both directions run from this table: SettingsText walks it to write and FindSetting searches it
// to read, so a new setting needs only a row here. What `write` returns must be text that `read`
// accepts, or a saved file would be reported as bad at the next start.
const SettingRow SettingRows[] = {
    {"precision", "digits shown, 1 to 11; 0 for full precision",
     [] { return std::to_string(NumberSettings.precision); },
     [](std::string_view v) {
       // Read through a local int because the setting itself is a uint8_t, which ReadWhole cannot
       // fill; the range check makes the cast below lossless.
       int n = 0;
       if (!ReadWhole(v, 0, 11, n))
         return false;
       NumberSettings.precision = static_cast<uint8_t>(n);
       return true;
     }},
    {"angles", "degree or radian",
     [] { return std::string(NumberSettings.degreeMode ? "degree" : "radian"); },
     [](std::string_view v) { return ReadWord(v, "degree", "radian", NumberSettings.degreeMode); }},
    {"integration.tolerance", "SETINTOL",
     [] { return RealText(NumberSettings.integrationTolerance); },
     [](std::string_view v) { return ReadPositiveReal(v, NumberSettings.integrationTolerance); }},
    {"integration.depth", "SETINDEPTH",
     [] { return std::to_string(NumberSettings.integrationDepth); },
     [](std::string_view v) {
       int n = 0;
       if (!ReadWhole(v, 1, 32767, n))
         return false;
       NumberSettings.integrationDepth = static_cast<int16_t>(n);
       return true;
     }},
    {"solve.tolerance", "SETSOLVETOL", [] { return RealText(NumberSettings.solveTolerance); },
     [](std::string_view v) { return ReadPositiveReal(v, NumberSettings.solveTolerance); }},
    {"matrix.tolerance", "SETMATRIXTOL", [] { return RealText(NumberSettings.matrixTolerance); },
     [](std::string_view v) { return ReadPositiveReal(v, NumberSettings.matrixTolerance); }},
    {"window.left", "the graph window: WINDOW(left, right, bottom, top)",
     [] { return RealText(PictureSettings.windowLeft); },
     [](std::string_view v) { return ReadReal(v, PictureSettings.windowLeft); }},
    {"window.right", nullptr, [] { return RealText(PictureSettings.windowRight); },
     [](std::string_view v) { return ReadReal(v, PictureSettings.windowRight); }},
    {"window.bottom", nullptr, [] { return RealText(PictureSettings.windowBottom); },
     [](std::string_view v) { return ReadReal(v, PictureSettings.windowBottom); }},
    {"window.top", nullptr, [] { return RealText(PictureSettings.windowTop); },
     [](std::string_view v) { return ReadReal(v, PictureSettings.windowTop); }},
    {"colour.drawing", "SETCOLOR, 0 to 15",
     [] { return std::to_string(PictureSettings.drawingColour); },
     [](std::string_view v) { return ReadWhole(v, 0, 15, PictureSettings.drawingColour); }},
    {"colour.background", "SETBKCOLOR, 0 to 15",
     [] { return std::to_string(PictureSettings.backgroundColour); },
     [](std::string_view v) { return ReadWhole(v, 0, 15, PictureSettings.backgroundColour); }},
    {"colour.axis", "AXISCOLOR, 0 to 15", [] { return std::to_string(PictureSettings.axisColour); },
     [](std::string_view v) { return ReadWhole(v, 0, 15, PictureSettings.axisColour); }},
    {"linestyle", "LINESTYLE: 0 solid, 1 dotted, 2 centre, 3 dashed",
     [] { return std::to_string(LineStyleNumber()); },
     [](std::string_view v) {
       int n = 0;
       if (!ReadWhole(v, 0, 3, n))
         return false;
       SetLineStyleNumber(n);
       return true;
     }},
    {"axes", "on or off (AXISON, AXISOFF)",
     [] { return std::string(PictureSettings.axes ? "on" : "off"); },
     [](std::string_view v) { return ReadWord(v, "on", "off", PictureSettings.axes); }},
    {"export.style",
     "exported pictures (SVG, PDF, --png-size): paper (white ground, dark ink) or screen",
     [] { return std::string(Exports.paperStyle ? "paper" : "screen"); },
     [](std::string_view v) { return ReadWord(v, "paper", "screen", Exports.paperStyle); }},
    {"export.square", "exported 2-D pictures at a square scale: on or off",
     [] { return std::string(Exports.squareScale ? "on" : "off"); },
     [](std::string_view v) { return ReadWord(v, "on", "off", Exports.squareScale); }},
    {"printer.kind", "graphs: epson, ibm, hp, none, or ask",
     [] {
       switch (GraphPrinterKind()) {
       case 'E':
         return std::string("epson");
       case 'I':
         return std::string("ibm");
       case 'H':
         return std::string("hp");
       case 'N':
         return std::string("none");
       default:
         // The default takes in 0, the kind that reading "ask" sets.
         return std::string("ask");
       }
     },
     [](std::string_view v) {
       // The reverse of the switch above; a new kind of printer must be added to both.
       constexpr std::pair<const char*, char> Kinds[] = {
           {"epson", 'E'}, {"ibm", 'I'}, {"hp", 'H'}, {"none", 'N'}, {"ask", 0}};
       for (auto [word, kind] : Kinds)
         if (v == word) {
           SetGraphPrinterKind(kind);
           return true;
         }
       return false;
     }},
    {"printer.device", "a device or file the printer's bytes go to; empty for QK.PRN",
     [] {
       // The device and command rows share one PrinterSink, so at most one of them writes a target
       // and the other is left empty.
       return PrinterSink.kind == PrinterSinkKind::Device ? PrinterSink.target : std::string();
     },
     [](std::string_view v) {
       if (v.empty()) {
         // An empty device ends only a device sink. Without the test, an empty device line would
         // also switch off a command already set.
         if (PrinterSink.kind == PrinterSinkKind::Device)
           PrinterSink.kind = PrinterSinkKind::File;
         return true;
       }
       PrinterSink.kind = PrinterSinkKind::Device;
       PrinterSink.target = std::string(v);
       return true;
     }},
    {"printer.command",
     "a command that gets the printer's bytes on its input; words split at blanks, no shell",
     [] {
       return PrinterSink.kind == PrinterSinkKind::Command ? PrinterSink.target : std::string();
     },
     [](std::string_view v) {
       // An empty command changes nothing, because the device line is written before this one:
       // with a device set, the saved file holds that device and then an empty command, which must
       // not undo it. If both lines carry text, the later one wins.
       if (v.empty())
         return true;
       PrinterSink.kind = PrinterSinkKind::Command;
       PrinterSink.target = std::string(v);
       return true;
     }},
    {"graph.place", "where the last graph is kept: memory or disk",
     [] { return std::string(KeepGraphOnDisk ? "disk" : "memory"); },
     [](std::string_view v) {
       // ReadWord reports true for its first word, "memory", while the setting holds the opposite,
       // so the answer passes through a local and is inverted.
       bool memory = true;
       if (!ReadWord(v, "memory", "disk", memory))
         return false;
       KeepGraphOnDisk = !memory;
       return true;
     }},
    {"mouse", "on or off: clicks and the wheel, where the terminal reports them",
     [] { return std::string(MouseReporting ? "on" : "off"); },
     [](std::string_view v) {
       if (!ReadWord(v, "on", "off", MouseReporting))
         return false;
       ApplyMouseReporting();
       return true;
     }},
    {"directory.work", "the working directory: work files, SAVE, LOAD, graph files",
     [] { return CurrentDirectory(); },
     [](std::string_view v) { return v.empty() || ChangeDirectory(std::string(v)); }},
    {"directory.graph", "where the last-graph file goes; empty for the working directory",
     [] { return Places.graphDirectory; },
     [](std::string_view v) {
       if (!v.empty() && !IsWritableDirectory(std::string(v)))
         return false;
       SetGraphDirectory(std::string(v));
       return true;
     }},
};

// Strips carriage returns as well as blanks and tabs, so files with CR LF line ends read the same.
// The result is a view into `s` and lives no longer than the text behind it.
std::string_view Trim(std::string_view s) {
  size_t from = s.find_first_not_of(" \t\r");
  // A string of blanks only must leave here: substr with npos as its start would throw.
  if (from == std::string_view::npos)
    return {};
  // For "  on\r" the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
  // 2.
  return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

const SettingRow* FindSetting(std::string_view key) {
  for (const SettingRow& row : SettingRows)
    if (key == row.key)
      return &row;
  return nullptr;
}

// Returns an empty string when the line was applied, otherwise the reason, to which ApplySettings
// adds the line number.
std::string ApplyLine(std::string_view line) {
  // Only the first equals sign splits the line, so a value may hold more of them: "printer.command
  // = lp -o a=b" gives "lp -o a=b".
  size_t equals = line.find('=');
  if (equals == std::string_view::npos)
    return "no \"key = value\"";
  std::string_view key = Trim(line.substr(0, equals));
  std::string_view value = Trim(line.substr(equals + 1));
  const SettingRow* row = FindSetting(key);
  if (!row)
    return "unknown setting " + std::string(key);
  if (!row->read(value))
    return "bad value for " + std::string(key);
  return "";
}

// Asks for a directory; false after ESC or an empty answer.
bool AskDirectory(std::string& name) {
  std::string answer;
  AskLine("Enter name of new directory", answer);
  std::string_view trimmed = Trim(answer);
  if (answer == EscapeAnswer || trimmed.empty())
    return false;
  // Typed text is in code page 437 while paths are handled in UTF-8; messages that show the name
  // convert it back.
  name = Cp437ToUtf8(trimmed);
  return true;
}

}  // namespace

std::string SettingsText() {
  std::string out = "# QK settings, written by Ctrl-F8 and read at start-up.\n"
                    "# One setting a line as key = value; a line starting with # is a comment.\n";
  for (const SettingRow& row : SettingRows) {
    if (row.comment)
      out += std::string("# ") + row.comment + "\n";
    out += std::string(row.key) + " = " + row.write() + "\n";
  }
  return out;
}

// Each good line takes effect as it is read, and a bad one is noted in `skipped` without stopping
// the rest. Settings the text does not mention keep their values.
void ApplySettings(std::string_view text, std::vector<std::string>& skipped) {
  skipped.clear();
  // The window's four lines are read one by one; together they must make a
  // window a typed WINDOW could set, or the window stays as it was.
  const Real6 window[4] = {PictureSettings.windowLeft, PictureSettings.windowRight,
                           PictureSettings.windowBottom, PictureSettings.windowTop};
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is still read.
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are passed over, so the number reported matches the
    // line in the file.
    ++number;
    if (line.empty() || line[0] == '#')
      continue;
    std::string why = ApplyLine(line);
    if (!why.empty())
      skipped.push_back("line " + std::to_string(number) + ": " + why);
  }
  bool inRange = true;
  for (Real6 bound : {PictureSettings.windowLeft, PictureSettings.windowRight,
                      PictureSettings.windowBottom, PictureSettings.windowTop})
    inRange = inRange && std::isfinite(ToDouble(bound)) && AbsReal(bound) <= Real6Limit;
  // Equal bounds fail too. One bad pair restores all four: left = 5 with right = -5 also discards
  // a good bottom and top.
  if (!inRange || !(PictureSettings.windowLeft < PictureSettings.windowRight) ||
      !(PictureSettings.windowBottom < PictureSettings.windowTop)) {
    PictureSettings.windowLeft = window[0];
    PictureSettings.windowRight = window[1];
    PictureSettings.windowBottom = window[2];
    PictureSettings.windowTop = window[3];
    skipped.push_back("the window needs left < right and bottom < top, within the number range");
  }
}

void ReadSettingsAtStartUp() {
  // Taken before the settings are applied, since a directory.work line may change the current
  // directory.
  std::string start = CurrentDirectory();
  Places.file = JoinPath(start, ConfigFileName);
  if (!PathExists(Places.file))
    return;
  std::string text;
  std::vector<std::string> skipped;
  if (!ReadWholeFile(Places.file, text)) {
    skipped.push_back("the file cannot be read");
  } else {
    ApplySettings(text, skipped);
  }
  // Names typed on the command line mean the directory they were typed in.
  // A batch run stays there: its files are the caller's.
  if (BatchMode && CurrentDirectory() != start)
    ChangeDirectory(start);
  // The work file's name was meant relative to the start-up directory, which may no longer be the
  // current one.
  if (!WorkFile.atStart.empty())
    WorkFile.atStart = JoinPath(start, WorkFile.atStart);
  if (skipped.empty())
    return;
  // Only the first problem is spelled out; with three skipped, the message ends in "and 2 more".
  std::string message = std::string(ConfigFileName) + " " + skipped[0] + " (skipped)";
  if (skipped.size() > 1)
    message += " and " + std::to_string(skipped.size() - 1) + " more";
  if (BatchMode)
    std::fprintf(stderr, "%s\n", message.c_str());  // nothing waits in a batch run
  else
    ShowMessage(Utf8ToCp437(message));
}

// Sets `message` only on failure, already in the screen's code page; WorkingDirectoryKey relies on
// its staying empty otherwise.
bool CheckDirectory(const std::string& name, std::string& message) {
  if (IsWritableDirectory(name))
    return true;
  message = Utf8ToCp437(name) + InvalidDirectoryText;
  return false;
}

void SaveSettingsKey() {
  // The user's own save is where a printer command the settings name is
  // allowed: asked over the command, as PRINT would ask.
  if (PrinterSink.kind == PrinterSinkKind::Command && !PrinterSink.target.empty() &&
      !PrinterCommandAllowed(PrinterSink.target))
    AskToAllowPrinterCommand(PrinterSink.target);
  // The save goes ahead whatever was answered above.
  if (!ReplaceFile(Places.file, SettingsText()))
    ShowMessage("Error in writing file");
  else
    ShowMessage(std::string("Settings saved in ") + ConfigFileName);
  PlaceCursor();
}

void WorkingDirectoryKey() {
  std::string name, message;
  if (AskDirectory(name)) {
    // The change is tried only once the check has passed. If it then fails, `message` is still
    // empty and the text is built here.
    if (!CheckDirectory(name, message) || !ChangeDirectory(name))
      ShowMessage(message.empty() ? Utf8ToCp437(name) + InvalidDirectoryText : message);
  }
  PlaceCursor();
}

void GraphDirectoryKey() {
  std::string name, message;
  if (AskDirectory(name)) {
    // SetGraphDirectory shows its own message when the graph cannot be moved. The new directory
    // reaches the settings file only with the next save.
    if (CheckDirectory(name, message))
      SetGraphDirectory(name);
    else
      ShowMessage(message);
  }
  PlaceCursor();
}
