// TerminalBackend: TextScreen on a real terminal through ncursesw, keys from
// the terminal's raw bytes, and the terminal's halves of the hooks of
// platform/Backend.h (BackendHooks) and of the keyboard's wait (KeyFeeder).
//
// Owns the curses screen, the copy of what the terminal shows (so a flush
// sends only the cells that changed), the colour pairs made so far, the input
// thread that reads standard input and fills the keyboard queue, and the
// saved terminal modes that every way out (exit, SIGINT, SIGTERM, SIGHUP, a
// crash) puts back. Curses is called from the main thread only; the input
// thread touches nothing but standard input and the queue.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Backend.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/GraphicsDisplay.h"
#include "platform/GraphicsEncode.h"
#include "platform/KeyDecoder.h"
#include "platform/Keyboard.h"
#include "platform/ScreenDiff.h"

namespace {

constexpr int EscapeWaitMilliseconds = 40;  // a lone ESC is settled after this quiet time
constexpr int ResizeCheckMilliseconds = 100;

// The graphics screen's rows 1 to 24 as the terminal shows them.
constexpr int PictureRows = ScreenRows - 1;

// All that the real terminal's backend holds between calls: one per process,
// as the terminal is. The fields the signal handlers read come last.
struct TerminalState {
  bool running = false;                            // the curses screen is up and drawn on
  SCREEN* curses = nullptr;                        // the curses screen, made by newterm
  ScreenCell shown[ScreenRows][ScreenColumns];     // what the terminal shows now
  bool shownValid = false;                         // false: the next flush draws every cell
  CellChange changes[ScreenRows * ScreenColumns];  // the cells a flush sends (scratch)
  short pairOf[128];           // colour pair of an attribute (low 7 bits); 0 unmade
  short pairsMade = 0;         // colour pairs made so far
  bool colours = false;        // the terminal shows colours
  bool brightColours = false;  // 16 colours: bright foregrounds as colours, not bold

  std::thread inputThread;              // reads standard input into the keyboard queue
  int wakePipe[2] = {-1, -1};           // written to stop the input thread
  std::atomic<bool> resized{false};     // a resize not yet taken in (set by SIGWINCH)
  bool pictureResized = false;          // a resize since the picture was last presented
  int cursorTold = -1;                  // what curses was last told: 1 shown, 0 hidden, -1 not yet
  std::atomic<bool> inputEnded{false};  // standard input reached its end: nobody types any more

  // The picture as the terminal shows it (cell modes), and the colour pairs
  // of picture colours (foreground, background).
  PictureCell pictureCellsShown[PictureRows * ScreenColumns];  // the picture cells shown now
  PictureCell pictureNow[PictureRows * ScreenColumns];         // the picture cells to show next
  bool pictureShownValid = false;                 // false: the next picture flush draws every cell
  bool pictureOnScreen = false;                   // the last flush showed the picture
  short picturePair[FrameColours][FrameColours];  // 0: not made yet

  std::string title;        // the title asked for
  std::string titleSent;    // what the terminal was last told
  std::string clipboard;    // the text copied last
  bool mouseOnNow = false;  // the terminal was told to report the mouse

  // Saved for the signal handlers, which may use only async-signal-safe calls.
  termios startModes;            // the modes the terminal had at the start
  bool startModesSaved = false;  // startModes holds them
  char leaveText[256];           // leave the alternate screen, show the cursor, plain attributes
  size_t leaveLength = 0;        // bytes of leaveText in use
  std::atomic<bool> restored{false};  // the modes were put back already
};
TerminalState Terminal;

// ORDER: the first eight of the 16 text colours, 0 to 7 (black, blue, green,
// cyan, red, magenta, brown, light grey), as curses numbers them.
constexpr short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The modes the program asks for, and what puts them back: paste and mouse
// off, and the title the terminal had (pushed at start-up, popped at the end).
constexpr char PasteOn[] = "\x1b[?2004h", PasteOff[] = "\x1b[?2004l";
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1006h", MouseOff[] = "\x1b[?1006l\x1b[?1000l";
constexpr char PushTitle[] = "\x1b[22;0t", PopTitle[] = "\x1b[23;0t";

void SendText(const std::string& text) {
  std::fflush(stdout);
  ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
  (void)written;
}

void SendTitle() {
  if (!Terminal.running || Terminal.title == Terminal.titleSent)
    return;
  Terminal.titleSent = Terminal.title;
  std::string clean;
  for (char c : Terminal.title)
    if (static_cast<uint8_t>(c) >= 32 && c != 127)
      clean += c;  // a control byte would end the sequence early
  SendText("\x1b]0;" + clean + "\x07");
}

void AddLeaveBytes(const char* s) {
  size_t n = std::strlen(s);
  if (Terminal.leaveLength + n >= sizeof Terminal.leaveText)
    return;
  std::memcpy(Terminal.leaveText + Terminal.leaveLength, s, n);
  Terminal.leaveLength += n;
}

void AddLeaveText(const char* capability) {
  const char* s = tigetstr(const_cast<char*>(capability));
  if (!s || s == reinterpret_cast<const char*>(-1))
    return;
  size_t n = std::strlen(s);
  if (Terminal.leaveLength + n >= sizeof Terminal.leaveText)
    return;
  std::memcpy(Terminal.leaveText + Terminal.leaveLength, s, n);
  Terminal.leaveLength += n;
}

// Async-signal-safe: the modes and the leave text were prepared at start.
void RestoreFromSignal() {
  if (Terminal.restored.exchange(true))
    return;
  if (Terminal.leaveLength > 0) {
    ssize_t written = write(STDOUT_FILENO, Terminal.leaveText, Terminal.leaveLength);
    (void)written;
  }
  if (Terminal.startModesSaved)
    tcsetattr(STDIN_FILENO, TCSANOW, &Terminal.startModes);
}

void OnSignal(int sig) {
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { Terminal.resized.store(true); }

void InstallSignals() {
  for (int sig : EndingSignals)
    signal(sig, OnSignal);
  for (int sig : FatalSignals)
    signal(sig, OnSignal);
  signal(SIGWINCH, OnResize);
}

void RemoveSignals() {
  for (int sig : EndingSignals)
    signal(sig, SIG_DFL);
  for (int sig : FatalSignals)
    signal(sig, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
}

// True when a byte arrived within `milliseconds`; false on timeout or stop.
bool WaitForInput(int milliseconds, bool& stop) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {Terminal.wakePipe[0], POLLIN, 0}};
  int n = poll(fds, 2, milliseconds);
  if (n < 0)
    return false;
  if (fds[1].revents) {
    stop = true;
    return false;
  }
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    stop = !(fds[0].revents & POLLIN);
    return fds[0].revents & POLLIN;
  }
  return fds[0].revents & POLLIN;
}

// Decodes the keys at the front of `pending`; a partial sequence stays, unless
// `settle` (nothing more came in time) turns it into keys.
void DecodePending(std::string& pending, bool settle) {
  while (!pending.empty()) {
    DecodedKey k = DecodeKey(pending, settle);
    if (k.status == DecodeStatus::NeedMore)
      return;
    if (k.status == DecodeStatus::Key)
      PushKeyValue(k.key);
    else if (k.status == DecodeStatus::Paste)
      PushPaste(PasteCodes(k.paste));
    else if (k.status == DecodeStatus::Mouse)
      PushMouse(k.mouse);
    pending.erase(0, k.length);
  }
}

void ReadInput() {
  std::string pending;
  bool stop = false;
  while (!stop) {
    int wait = pending.empty() ? -1 : EscapeWaitMilliseconds;
    if (!WaitForInput(wait, stop)) {
      if (!stop)
        DecodePending(pending, true);
      continue;
    }
    char bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      DecodePending(pending, true);
      Terminal.inputEnded.store(true);  // the terminal went away
      return;
    }
    if (n < 0)
      continue;
    pending.append(bytes, static_cast<size_t>(n));
    DecodePending(pending, false);
  }
}

short PairFor(uint8_t attr, attr_t& extra) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x07;
  extra = (attr & 0x80) ? A_BLINK : A_NORMAL;  // the mark indicator blinks
  if (!Terminal.colours) {
    if (background != 0)
      extra |= A_REVERSE;
    if (foreground & 8)
      extra |= A_BOLD;
    return 0;
  }
  if (!Terminal.brightColours && (foreground & 8)) {
    extra |= A_BOLD;
    foreground &= 7;
  }
  int index = foreground | (background << 4);
  if (Terminal.pairOf[index] == 0 && Terminal.pairsMade + 1 < COLOR_PAIRS) {
    short colour = CursesColour[foreground & 7] + ((foreground & 8) ? 8 : 0);
    Terminal.pairsMade++;
    init_pair(Terminal.pairsMade, colour, CursesColour[background]);
    Terminal.pairOf[index] = Terminal.pairsMade;
  }
  return Terminal.pairOf[index];
}

void DrawCell(int row, int column, const ScreenCell& cell) {
  attr_t extra;
  short pair = PairFor(cell.attr, extra);
  wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
  cchar_t c;
  setcchar(&c, text, extra, pair, nullptr);
  mvadd_wch(row, column, &c);
}

// A resized terminal is cleared by most emulators: draw everything again.
void NoticeResize() {
  if (!Terminal.resized.exchange(false))
    return;
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
    resizeterm(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  Terminal.shownValid = false;
  Terminal.pictureShownValid = false;
  Terminal.pictureResized = true;
}

// The curses colour of a picture colour; index 0 is shown in the background colour.
short PictureCursesColour(int colour, bool& bold) {
  if (colour == 0)
    colour = GetBackColour();
  bold = (colour & 8) && !Terminal.brightColours;
  return static_cast<short>(CursesColour[colour & 7] +
                            ((colour & 8) && Terminal.brightColours ? 8 : 0));
}

short PicturePairFor(const PictureCell& cell, attr_t& extra) {
  extra = A_NORMAL;
  if (!Terminal.colours)
    return 0;
  bool bold = false, unused = false;
  short fg = PictureCursesColour(cell.fg, bold), bg = PictureCursesColour(cell.bg, unused);
  if (bold)
    extra = A_BOLD;
  short& pair = Terminal.picturePair[cell.fg][cell.bg];
  if (pair == 0 && Terminal.pairsMade + 1 < COLOR_PAIRS) {
    Terminal.pairsMade++;
    init_pair(Terminal.pairsMade, fg, bg);
    pair = Terminal.pairsMade;
  }
  return pair;
}

// Rows 1 to 24 of the graphics screen: the picture's cells (Braille, colour
// cells, ASCII), or blanks under an image that is sent after the refresh.
void DrawPictureCells() {
  if (PicturePixelsSent()) {
    for (PictureCell& c : Terminal.pictureNow)
      c = {U' ', 0, 0};
  } else {
    CellKind kind = ActiveGraphicsMode() == GraphicsMode::Cells   ? CellKind::Colour
                    : ActiveGraphicsMode() == GraphicsMode::Ascii ? CellKind::Ascii
                                                                  : CellKind::Braille;
    PictureToCells(kind, ScreenColumns, PictureRows, Terminal.pictureNow);
  }
  for (int i = 0; i < PictureRows * ScreenColumns; i++) {
    const PictureCell& c = Terminal.pictureNow[i];
    const PictureCell& was = Terminal.pictureCellsShown[i];
    if (Terminal.pictureShownValid && c.ch == was.ch && c.fg == was.fg && c.bg == was.bg)
      continue;
    Terminal.pictureCellsShown[i] = c;
    attr_t extra;
    short pair = PicturePairFor(c, extra);
    wchar_t text[2] = {static_cast<wchar_t>(c.ch), 0};
    cchar_t cc;
    setcchar(&cc, text, extra, pair, nullptr);
    mvadd_wch(i / ScreenColumns, i % ScreenColumns, &cc);
  }
  Terminal.pictureShownValid = true;
}

// Back from the graphics screen: the image away, and every cell drawn again.
void LeavePicture() {
  ErasePresentedPicture();
  Terminal.pictureOnScreen = false;
  Terminal.pictureShownValid = false;
  Terminal.shownValid = false;
  clearok(curscr, TRUE);
}

// The text cursor shows where the program asked for it on the text screen;
// on the graphics screen it would blink in the middle of the picture.
void PlaceCursor(bool picture) {
  int wanted = BackendCursorShown() && !picture ? 1 : 0;
  if (wanted == Terminal.cursorTold)
    return;
  curs_set(wanted);
  Terminal.cursorTold = wanted;
}

// Sends the changed cells (all of them after a resize) and the cursor. While
// the picture shows, rows 1 to 24 are the picture's and only row 25 is
// TextScreen's; a pixel image follows curses' refresh.
void DrawChanges() {
  bool picture = PictureShown() && ActiveGraphicsMode() != GraphicsMode::None;
  if (!picture && Terminal.pictureOnScreen)
    LeavePicture();
  int n = DiffScreen(TextScreen, Terminal.shown, Terminal.shownValid, Terminal.changes);
  for (int i = 0; i < n; i++)
    if (!picture || Terminal.changes[i].row == ScreenRows - 1)
      DrawCell(Terminal.changes[i].row, Terminal.changes[i].column,
               TextScreen[Terminal.changes[i].row][Terminal.changes[i].column]);
  Terminal.shownValid = true;
  if (picture) {
    if (!Terminal.pictureOnScreen)
      Terminal.pictureShownValid = false;
    DrawPictureCells();
    Terminal.pictureOnScreen = true;
  }
  move(WindowTop() - 1 + WhereY() - 1, WindowLeft() - 1 + WhereX() - 1);
  PlaceCursor(picture);
  refresh();
  if (picture) {
    std::fflush(stdout);
    PresentPicture(Terminal.pictureResized);
    Terminal.pictureResized = false;
    // Some terminals show the cursor again after a sixel image.
    const char* hide = tigetstr(const_cast<char*>("civis"));
    if (PicturePixelsSent() && hide && hide != reinterpret_cast<const char*>(-1)) {
      std::fputs(hide, stdout);
      std::fflush(stdout);
    }
  }
}

bool TerminalSize(int& columns, int& rows) {
  winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TerminalTooSmall(int& columns, int& rows) {
  return TerminalSize(columns, rows) && (columns < ScreenColumns || rows < ScreenRows);
}

// The terminal was made smaller than the screen while the program runs:
// the message line and the panel were clipped and entries ran unseen. The
// start-up's message shows centred until the terminal is large enough
// again; keys typed meanwhile are dropped, so nothing runs unseen; then
// everything is drawn again as it was.
void WaitUntilLargeEnough() {
  int columns = 0, rows = 0;
  while (TerminalTooSmall(columns, rows)) {
    resizeterm(rows, columns);
    erase();
    // Two lines when one does not fit: the need, then the size it has.
    std::string text = TooSmallMessage(columns, rows);
    std::string lines[2] = {text, ""};
    size_t cut = text.find(" (");
    if (static_cast<int>(text.size()) > columns && cut != std::string::npos)
      lines[0] = text.substr(0, cut), lines[1] = text.substr(cut + 1);
    for (int i = 0; i < 2; ++i) {
      int width = static_cast<int>(lines[i].size());
      int x = width < columns ? (columns - width) / 2 : 0;
      mvaddnstr(rows / 2 - 1 + i, x, lines[i].c_str(), columns - x);
    }
    refresh();
    WaitForKeys(ResizeCheckMilliseconds);
    ClearKeys();
    if (Terminal.inputEnded.load()) {
      StopBackend();
      std::exit(0);
    }
  }
  Terminal.resized.store(true);  // redraw every cell at the size it has now
  NoticeResize();
}

void DrawScreen() {
  NoticeResize();
  int columns = 0, rows = 0;
  if (TerminalTooSmall(columns, rows))
    WaitUntilLargeEnough();
  DrawChanges();
}

bool CheckTerminal(std::string& message) {
  int columns = 0, rows = 0;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !TerminalSize(columns, rows)) {
    message = "QK needs a terminal: standard input and output must both be one "
              "(--keys, -e and --batch run without)";
    return false;
  }
  if (columns < ScreenColumns || rows < ScreenRows) {
    message = TooSmallMessage(columns, rows);
    return false;
  }
  return true;
}

void SetUpColours() {
  Terminal.colours = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 16;
  Terminal.brightColours = Terminal.colours && COLORS >= 16;
  Terminal.pairsMade = 0;
  std::memset(Terminal.pairOf, 0, sizeof Terminal.pairOf);
  std::memset(Terminal.picturePair, 0, sizeof Terminal.picturePair);
}

// The keyboard's wait while the terminal runs (KeyFeeder): draws the screen,
// and again on a resize, until a code waits; the end of standard input
// (nobody types any more) ends the program.
void WaitForTyping() {
  DrawScreen();
  while (!WaitForKeys(ResizeCheckMilliseconds)) {
    if (Terminal.resized.load())
      DrawScreen();
    if (Terminal.inputEnded.load() && !CodesWaiting()) {
      StopBackend();
      std::exit(0);
    }
  }
}

void StopTerminal() {
  if (!Terminal.running)
    return;
  Terminal.running = false;
  if (KeyFeeder.waitKey == WaitForTyping)
    KeyFeeder = {};
  if (Terminal.inputThread.joinable()) {
    char byte = 1;
    ssize_t written = write(Terminal.wakePipe[1], &byte, 1);
    (void)written;
    Terminal.inputThread.join();
  }
  close(Terminal.wakePipe[0]);
  close(Terminal.wakePipe[1]);
  Terminal.wakePipe[0] = Terminal.wakePipe[1] = -1;
  if (Terminal.pictureOnScreen)
    ErasePresentedPicture();  // an image left behind would stay on the user's screen
  Terminal.pictureOnScreen = false;
  if (!Terminal.restored.exchange(true)) {
    endwin();
    delscreen(Terminal.curses);
    SendText(std::string(PasteOff) + (Terminal.mouseOnNow ? MouseOff : "") + PopTitle);
  }
  Terminal.mouseOnNow = false;
  Terminal.titleSent.clear();
  Terminal.curses = nullptr;
  RemoveSignals();
}

// The terminal's halves of the console's hooks (BackendHooks); each does
// nothing once the terminal is given back.
void FlushToTerminal() {
  if (Terminal.running)
    DrawScreen();
}

void RingTerminal(int hertz, int milliseconds) {
  (void)hertz;  // a terminal has one bell, whatever the pitch
  (void)milliseconds;
  if (Terminal.running)
    beep();
}

void PlaceTerminalCursor() {
  if (Terminal.running)
    PlaceCursor(Terminal.pictureOnScreen);
}

}  // namespace

std::string TooSmallMessage(int columns, int rows) {
  return "QK needs a terminal of at least 80 x 25 characters (this one is " +
         std::to_string(columns) + " x " + std::to_string(rows) + ")";
}

int DiffScreen(const ScreenCell (&now)[ScreenRows][ScreenColumns],
               ScreenCell (&shown)[ScreenRows][ScreenColumns], bool shownValid,
               CellChange* changes) {
  int n = 0;
  for (int y = 0; y < ScreenRows; y++)
    for (int x = 0; x < ScreenColumns; x++) {
      const ScreenCell& cell = now[y][x];
      if (shownValid && cell.ch == shown[y][x].ch && cell.attr == shown[y][x].attr)
        continue;
      shown[y][x] = cell;
      changes[n++] = CellChange{static_cast<uint8_t>(y), static_cast<uint8_t>(x)};
    }
  return n;
}

bool TerminalHasColours() { return !Terminal.running || Terminal.colours; }

bool StartOffscreenTerminal(const char* term, std::FILE* output, std::FILE* input) {
  if (Terminal.running || Terminal.curses)
    return false;
  std::setlocale(LC_ALL, "");
  Terminal.curses = newterm(term, output, input);
  if (!Terminal.curses)
    return false;
  SetUpColours();
  Terminal.shownValid = false;
  Terminal.cursorTold = -1;
  return true;
}

void RedrawOffscreen(bool everything) {
  if (everything)
    Terminal.shownValid = false;
  DrawChanges();
}

void StopOffscreenTerminal() {
  if (!Terminal.curses || Terminal.running)
    return;
  endwin();
  delscreen(Terminal.curses);
  Terminal.curses = nullptr;
}

bool StartTerminalBackend(std::string& message) {
  if (Terminal.running)
    return true;
  if (!CheckTerminal(message))
    return false;
  std::setlocale(LC_ALL, "");
  Terminal.startModesSaved = tcgetattr(STDIN_FILENO, &Terminal.startModes) == 0;
  // Asked before curses starts: afterwards the replies would arrive as keys.
  ChooseGraphicsDisplay(STDIN_FILENO, STDOUT_FILENO);
  Terminal.curses = newterm(nullptr, stdout, stdin);
  if (!Terminal.curses) {
    const char* term = std::getenv("TERM");
    message = std::string("QK cannot use this terminal (TERM=") + (term ? term : "") + ")";
    return false;
  }
  if (pipe(Terminal.wakePipe) != 0) {
    endwin();
    delscreen(Terminal.curses);
    message = "QK cannot start its keyboard reader";
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  SetUpColours();
  SetMonochromeDisplay(!PicturePixelsSent() && !Terminal.colours);
  Terminal.pictureOnScreen = false;
  Terminal.leaveLength = 0;
  AddLeaveText("rmcup");
  AddLeaveText("cnorm");
  AddLeaveText("sgr0");
  AddLeaveBytes(PasteOff);
  AddLeaveBytes(MouseOff);
  AddLeaveBytes(PopTitle);
  Terminal.restored.store(false);
  Terminal.inputEnded.store(false);
  Terminal.shownValid = false;
  Terminal.cursorTold = -1;
  Terminal.running = true;
  BackendHooks.flush = FlushToTerminal;
  BackendHooks.tone = RingTerminal;
  BackendHooks.placeCursor = PlaceTerminalCursor;
  BackendHooks.stopTerminal = StopTerminal;
  if (!KeyFeeder.script)  // a key script already feeding the queue goes on doing so
    KeyFeeder = {.waitKey = WaitForTyping, .script = false};
  InstallSignals();
  static bool exitHookSet = false;
  if (!exitHookSet)
    exitHookSet = std::atexit(StopBackend) == 0;
  Terminal.inputThread = std::thread(ReadInput);
  SendText(std::string(PushTitle) + PasteOn);
  ApplyMouseReporting();
  SendTitle();
  return true;
}

bool MouseReporting = true;

void ApplyMouseReporting() {
  if (!Terminal.running || MouseReporting == Terminal.mouseOnNow)
    return;
  Terminal.mouseOnNow = MouseReporting;
  SendText(Terminal.mouseOnNow ? MouseOn : MouseOff);
}

void SetTerminalTitle(const std::string& utf8) {
  Terminal.title = utf8;
  SendTitle();
}

std::string ClipboardSequence(const std::string& utf8) {
  constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\x1b]52;c;";
  for (size_t i = 0; i < utf8.size(); i += 3) {
    uint32_t n = static_cast<uint8_t>(utf8[i]) << 16;
    if (i + 1 < utf8.size())
      n |= static_cast<uint8_t>(utf8[i + 1]) << 8;
    if (i + 2 < utf8.size())
      n |= static_cast<uint8_t>(utf8[i + 2]);
    out += Digits[(n >> 18) & 63];
    out += Digits[(n >> 12) & 63];
    out += i + 1 < utf8.size() ? Digits[(n >> 6) & 63] : '=';
    out += i + 2 < utf8.size() ? Digits[n & 63] : '=';
  }
  return out + "\x07";
}

void CopyToClipboard(const std::string& utf8) {
  Terminal.clipboard = utf8;
  if (Terminal.running)
    SendText(ClipboardSequence(utf8));
}

std::string ClipboardText() { return Terminal.clipboard; }
