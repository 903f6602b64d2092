// Backend: the one place that knows whether the program draws on a real
// terminal (ncursesw) or on a virtual screen fed by a key script.
//
// Chosen once at start-up. The console calls the hooks below (through
// BackendHooks), the keyboard its KeyFeeder; the rest of the program never
// sees which backend runs. The hooks and BackendHooks are platform/Backend's,
// the rest platform/TerminalBackend's and platform/HeadlessBackend's.
#pragma once

#include <string>

// Terminal: takes over the terminal; false with `message` set when it cannot
// (no terminal, or one smaller than 80 x 25).
bool StartTerminalBackend(std::string& message);
// What a terminal smaller than 80 x 25 is told: at start-up, and centred on
// it while it is made that small as the program runs (the program then
// waits, dropping typed keys, and draws everything again once it fits).
std::string TooSmallMessage(int columns, int rows);
// Headless: keys come from the script text (the --keys syntax); `dumpAtEnd`
// prints the screen once more when the script runs out.
bool StartHeadlessBackend(const std::string& script, bool dumpAtEnd, std::string& message);
// Gives the terminal back as it was and ends a key script (idempotent; also
// run at exit and on signals).
void StopBackend();
// A key script drives the program (set by the headless backend in BackendHooks).
bool HeadlessRunning();
// True when the display shows colours: a colour terminal, or the headless
// screen (which keeps attributes as they are written).
bool TerminalHasColours();

// Hooks the console calls, defined in platform/Backend.cpp, which lies below
// the console and the backends alike; each calls the backend that shows the
// screen through BackendHooks. The keyboard waits through its own seam,
// KeyFeeder (platform/Keyboard.h), which the backend that starts fills.
void BackendFlush();  // show TextScreen
void BackendTone(int hertz, int milliseconds);
void BackendShowCursor(bool visible);
// The cursor as the program last asked for it (shown at start), before the
// terminal started too; the terminal shows it so on the text screen.
bool BackendCursorShown();

// BackendHooks: the seam through which the console and the run's state
// (platform/Console, platform/ProgramState), below the backends, reach
// them: the terminal backend fills its routines as it starts, the headless
// backend its stop and its running as it starts. A routine left null has nothing to do (no
// terminal: a batch run, or headless, where nothing is drawn or rung).
struct BackendHookRoutines {
  void (*flush)() = nullptr;  // draws TextScreen where it changed
  void (*tone)(int hertz, int milliseconds) = nullptr;
  void (*placeCursor)() = nullptr;   // shows or hides the cursor as BackendCursorShown says
  void (*stopTerminal)() = nullptr;  // gives the terminal back (idempotent)
  void (*stopScript)() = nullptr;    // ends the key script (HeadlessStop)
  // A key script drives the program (HeadlessRunning): set and cleared by
  // the headless backend alone.
  bool headless = false;
};
// Defined in platform/Backend.cpp; filled by the backends as they start.
extern BackendHookRoutines BackendHooks;

// The terminal's conventions, where the terminal offers them: bracketed
// paste always, SGR mouse reports while MouseReporting is set (a setting;
// before start-up or at any time), the title, and the clipboard through the
// terminal (OSC 52). Each mode is put back on every way out. Headless, the
// clipboard is only kept, for the tests to read.
extern bool MouseReporting;  // starts true; the mouse setting
void ApplyMouseReporting();  // tells a running terminal the setting's value
// The title the terminal shows (sent when it changes; kept until the backend starts).
void SetTerminalTitle(const std::string& utf8);
// Puts the text on the system clipboard through the terminal.
void CopyToClipboard(const std::string& utf8);
std::string ClipboardText();  // what was copied last
// The OSC 52 sequence that sets the clipboard to `utf8` (base64, BEL ended).
std::string ClipboardSequence(const std::string& utf8);

// Headless: run just before the program ends because the script ran out
// (after the final dump), so the caller can tidy up; null for none.
void SetBackendEndHook(void (*hook)());

// The headless backend feeds the key script into the keyboard queue up to
// its next <dump>; its wait for a key (KeyFeeder) prints the dump once the
// program has read every key before it and waits for more, then feeds the
// keys after it. HeadlessStop is StopBackend's headless half.
void HeadlessStop();

// Prints TextScreen as text: 25 lines of UTF-8 with trailing blanks removed, then "----".
void DumpScreen();
