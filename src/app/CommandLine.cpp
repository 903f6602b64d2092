/*
 * Turns the program's arguments into one CommandLine record, or into a one-line error text that
 * starts with "qk: ". A single pass from left to right fills the record, and an option that takes
 * a value uses up the argument after it. Numbers and sizes go through small parsers that write
 * their results only on success, and the run mode goes through one setter that refuses conflicts.
 * Rules that tie one option to another wait until the pass is over, so options may come in any
 * order.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "modules/GraphExport.h"

const char* const UsageText =
    "usage: qk [WORKFILE]                  interactive, in the terminal\n"
    "       qk -e ENTRY [-e ENTRY ...]     run entries in one session, print their results\n"
    "       qk --batch [FILE]              the same for each non-empty line of FILE\n"
    "                                      (standard input when FILE is \"-\" or absent)\n"
    "       qk --keys FILE [--dump]        headless: replay keystrokes from FILE on a\n"
    "                                      virtual 80x25 screen\n"
    "options:\n"
    "       --heap BYTES                   the heap budget (free-memory figure = budget - use)\n"
    "       --trace FILE                   write the evaluation trace to FILE (default QK.PRN)\n"
    "       --png FILE                     write each picture a run leaves showing as a PNG\n"
    "                                      (a %d in FILE is replaced by the picture's number)\n"
    "       --svg FILE, --pdf FILE         the same as SVG or PDF, drawn again from what the\n"
    "                                      graph recorded\n"
    "       --png-size WxH                 the size --png, --svg and --pdf draw at (without it\n"
    "                                      --png is the 640x480 screen picture)\n"
    "       --paper                        exported pictures in paper colours: white ground, dark\n"
    "                                      ink, numbered ticks\n"
    "       --square                       exported 2-D pictures at a square scale\n"
    "       --graphics MODE                how pictures reach the terminal: auto, kitty, sixel,\n"
    "                                      braille, ascii (default: QK_GRAPHICS, else auto)\n"
    "       --check WORKFILE               report the lines of its routines that are likely\n"
    "                                      mistakes; exit 1 when there are any\n"
    "       --strict                       batch: an entry whose result still calls an\n"
    "                                      undefined name fails (exit 1)\n"
    "       --help, --version              print the usage or the version and exit\n";
const char* const VersionText = "QK 4.0\n";

// The whole text must be one decimal number above zero: "65536" passes, while "64k" stops at the k
// and "0" fails the range test.
static bool ParseBytes(const std::string& text, long& out) {
  if (text.empty() || text[0] == '-')
    return false;
  // strtol sets errno on overflow but never clears it, so an old error would make a good number
  // fail.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n <= 0)
    return false;
  out = n;
  return true;
}

// "WxH", each side from MinExportSide to MaxExportSide pixels.
static bool ParseSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0, used = 0;
  // %n stores how many characters were read and isn't counted in the result, hence 2. "640x480"
  // gives used = 7, its full length; "640x480px" also gives 7 but has 9 characters, so it is
  // refused. %5d stops after five characters, which keeps long digit runs from overflowing an int.
  if (std::sscanf(text.c_str(), "%5dx%5d%n", &w, &h, &used) != 2 ||
      used != static_cast<int>(text.size()))
    return false;
  if (w < MinExportSide || h < MinExportSide || w > MaxExportSide || h > MaxExportSide)
    return false;
  width = w;
  height = h;
  return true;
}

// Sets the mode once; a second, different mode is a bad command line.
static bool SetMode(CommandLine& out, RunMode mode, std::string& error) {
  // Interactive also stands for "no mode chosen yet", so repeating -e is fine but -e followed by
  // --batch fails.
  if (out.mode != RunMode::Interactive && out.mode != mode) {
    error = "qk: -e, --batch, --keys and --check cannot be combined";
    return false;
  }
  out.mode = mode;
  return true;
}

// On false, error holds the message and out may be partly filled, so it should not be used.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
  out = CommandLine{};
  bool help = false, version = false, batchSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasNext = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "-e") {
      // The assignment binds before the comma, so this return sets error and yields false; the
      // other checks use the same form.
      if (!hasNext)
        return error = "qk: -e needs an entry", false;
      if (!SetMode(out, RunMode::Entries, error))
        return false;
      // The value is taken as it stands, even with a leading minus: -e -5 runs the entry -5.
      out.entries.push_back(args[++i]);
    } else if (a == "--batch") {
      if (!SetMode(out, RunMode::Batch, error))
        return false;
      batchSeen = true;
      // The file is optional: "--batch --strict" leaves batchFile alone, and "--batch a.txt" takes
      // a.txt here rather than as the work file.
      if (hasNext && (args[i + 1] == "-" || args[i + 1][0] != '-'))
        out.batchFile = args[++i];
    } else if (a == "--keys") {
      if (!hasNext)
        return error = "qk: --keys needs a file", false;
      if (!SetMode(out, RunMode::Keys, error))
        return false;
      out.keysFile = args[++i];
    } else if (a == "--check") {
      if (!hasNext)
        return error = "qk: --check needs a work file", false;
      if (!SetMode(out, RunMode::Check, error))
        return false;
      out.checkFile = args[++i];
    } else if (a == "--strict") {
      out.strict = true;
    } else if (a == "--dump") {
      out.dump = true;
    } else if (a == "--heap") {
      if (!hasNext || !ParseBytes(args[i + 1], out.heap))
        return error = "qk: --heap needs a number of bytes", false;
      ++i;
    } else if (a == "--trace") {
      if (!hasNext)
        return error = "qk: --trace needs a file", false;
      out.traceFile = args[++i];
    } else if (a == "--png") {
      if (!hasNext || args[i + 1].empty())
        return error = "qk: --png needs a file", false;
      out.pngFile = args[++i];
    } else if (a == "--svg" || a == "--pdf") {
      if (!hasNext || args[i + 1].empty())
        return error = "qk: " + a + " needs a file", false;
      (a == "--svg" ? out.svgFile : out.pdfFile) = args[++i];
    } else if (a == "--png-size") {
      if (!hasNext || !ParseSize(args[i + 1], out.exportWidth, out.exportHeight))
        return error = "qk: --png-size needs WIDTHxHEIGHT, each from 16 to 8192", false;
      ++i;
    } else if (a == "--paper") {
      out.paper = true;
    } else if (a == "--square") {
      out.square = true;
    } else if (a == "--graphics") {
      GraphicsMode mode;
      // Cells and None are refused even if the name parses, as they are not choices for the user.
      if (!hasNext || !ParseGraphicsMode(args[i + 1], mode) || mode == GraphicsMode::Cells ||
          mode == GraphicsMode::None)
        return error = "qk: --graphics needs auto, kitty, sixel, braille or ascii", false;
      out.graphics = mode;
      // Skips the value only now, because the test above read it without moving on.
      ++i;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      // A lone "-" is not an option and falls through to the work file.
      return error = "qk: unknown option " + a, false;
    } else if (out.workFile.empty()) {
      out.workFile = a;
    } else {
      return error = "qk: more than one work file given", false;
    }
  }
  (void)batchSeen;
  if (out.dump && out.mode != RunMode::Keys)
    return error = "qk: --dump goes with --keys", false;
  if (out.strict && out.mode != RunMode::Entries && out.mode != RunMode::Batch)
    return error = "qk: --strict goes with -e or --batch", false;
  // Applied last so that help, then version, overrides any mode; an error found earlier still
  // wins.
  if (help)
    out.mode = RunMode::Help;
  else if (version)
    out.mode = RunMode::Version;
  return true;
}
