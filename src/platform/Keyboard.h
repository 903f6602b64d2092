// Keyboard: keys as the program reads them. A one-code key is its character
// code (code page 437); a two-code key reads as 0, then its code (F1 = 0,59;
// Up = 0,72; Alt-P = 0,25).
//
// Owns the typed-ahead queue and KeyFeeder. The backend fills it (an input thread in the
// terminal, the key script when headless); KeyPressed is a memory read, so
// the interpreter may poll it at every evaluation step. The queue is safe to
// fill from one thread while another reads it.
//
// Pasted text (the terminal's bracketed paste) waits in the same queue, in
// order, but each of its codes is marked pasted: KeyPressed and the
// interrupt poll (ReadTypedKey) see only typed keys, so a computation never
// takes the characters of a paste, and the editor, told by KeyWasPasted,
// inserts a pasted line end as text instead of running the line.
// A mouse report is the two-code key Keys::Mouse, its button and cell kept
// beside it in the queue and given by LastMouse once the key is read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

// A key as one number: a one-code key is its code (below 256); the two-code
// key 0,n is TwoCodeKey + n, the numbering GetKey reports.
constexpr int TwoCodeKey = 300;
// A typed character that code page 437 cannot hold: a two-code key no
// keyboard sends, so nothing is inserted; the editor beeps.
constexpr int RefusedCharacterCode = 255;
constexpr int RefusedCharacterKey = TwoCodeKey + RefusedCharacterCode;

// The keys the program acts on, by name, numbered as GetKey reports them:
// one-code keys as their code, two-code keys as TwoCodeKey + the second code.
// The editor, the boxes, the statements and the graph keys all use these.
namespace Keys {
constexpr int TwoCode(int second) { return TwoCodeKey + second; }
// One-code keys.
inline constexpr int CtrlB = 2;
inline constexpr int CtrlD = 4;
inline constexpr int CtrlF = 6;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int CtrlJ = 10;  // Ctrl-Enter
inline constexpr int CtrlK = 11;  // copy the last result to the clipboard
inline constexpr int Enter = 13;
inline constexpr int CtrlQ = 17;
inline constexpr int CtrlT = 20;
inline constexpr int CtrlU = 21;
inline constexpr int CtrlY = 25;
inline constexpr int CtrlZ = 26;
inline constexpr int Escape = 27;
inline constexpr int CtrlBackspace = 127;
// Two-code keys.
inline constexpr int DeleteWord = TwoCode(6);  // the code 6 the editor takes as delete word right
inline constexpr int AltY = TwoCode(21);
inline constexpr int F1 = TwoCode(59), F2 = TwoCode(60), F3 = TwoCode(61), F4 = TwoCode(62),
                     F5 = TwoCode(63), F6 = TwoCode(64), F7 = TwoCode(65), F8 = TwoCode(66),
                     F9 = TwoCode(67), F10 = TwoCode(68);
inline constexpr int Home = TwoCode(71), Up = TwoCode(72), PgUp = TwoCode(73), Left = TwoCode(75),
                     Right = TwoCode(77), End = TwoCode(79), Down = TwoCode(80), PgDn = TwoCode(81),
                     Ins = TwoCode(82), Del = TwoCode(83);
inline constexpr int ShiftF3 = TwoCode(86), ShiftF4 = TwoCode(87), ShiftF5 = TwoCode(88),
                     ShiftF6 = TwoCode(89), ShiftF7 = TwoCode(90), ShiftF8 = TwoCode(91),
                     ShiftF9 = TwoCode(92), ShiftF10 = TwoCode(93);
inline constexpr int CtrlF8 = TwoCode(101), CtrlF9 = TwoCode(102);
inline constexpr int AltF7 = TwoCode(110), AltF8 = TwoCode(111);
inline constexpr int CtrlLeft = TwoCode(115), CtrlRight = TwoCode(116), CtrlPgDn = TwoCode(118),
                     CtrlPgUp = TwoCode(132);
inline constexpr int Alt1 = TwoCode(120), Alt9 = TwoCode(128);  // Alt-1 .. Alt-9 in order
inline constexpr int AltK = TwoCode(37);  // copy the current line to the clipboard
// A mouse report (a press or the wheel; LastMouse says which): a code no
// keyboard sends, so to a reader that knows nothing of the mouse it is a key
// of no meaning (a box that waits for any key goes on).
inline constexpr int Mouse = TwoCode(250);
}  // namespace Keys

// What a mouse report said. Cells are 1-based screen columns and rows.
// Releases are not reported: no reader acts on them, and a reader that
// takes any key would take a release as a second key.
enum class MouseAction : uint8_t { Press, WheelUp, WheelDown };
struct MouseEvent {
  MouseAction action = MouseAction::Press;
  uint8_t button = 0;  // Press: 0 left, 1 middle, 2 right
  uint8_t column = 0;  // 1..80
  uint8_t row = 0;     // 1..25
};

namespace KeyQueue {
extern std::atomic<int> QueuedCodes;  // the number of codes waiting, pasted ones too
extern std::atomic<int> TypedCodes;   // of those, the typed ones (not pasted); no lock needed
}  // namespace KeyQueue
// A typed code is waiting (a memory read: the evaluator looks at every step).
// Pasted text waiting does not count: it is for the editor, not for the poll.
inline bool KeyPressed() { return KeyQueue::TypedCodes.load(std::memory_order_acquire) > 0; }
// Any code is waiting, typed or pasted (the backends' waits).
inline bool CodesWaiting() { return KeyQueue::QueuedCodes.load(std::memory_order_acquire) > 0; }
int ReadKey();  // waits for the next code, typed or pasted, and takes it
// Takes the first typed code, leaving pasted text where it is; -1 when none
// waits. The interrupt poll reads with this, so a paste that arrives while a
// line computes is kept whole for the editor.
int ReadTypedKey();
// The code ReadKey gave last came from a paste.
bool KeyWasPasted();
// The report of the last Keys::Mouse that ReadKey gave.
MouseEvent LastMouse();
// Appends pasted text (code page 437 codes; 13 ends a line) as one unit,
// each code marked pasted. What does not fit in the queue is cut off.
void PushPaste(std::string_view codes);
// Appends a mouse report: the two-code key Keys::Mouse with its event.
void PushMouse(const MouseEvent& event);
// The next code waiting is part of a paste (false when none waits).
bool NextCodePasted();
// The codes of pastes cut off because the queue was full, since the last
// call; the count starts again at 0.
long TakePasteCutCount();
void PushKey(int code);         // appends a code to the queue (backends; tests)
void PushTwoCodeKey(int code);  // appends 0 and code
void PushKeyValue(int key);     // appends a key numbered as above, as one or two codes
void ClearKeys();
// Throws away keys typed ahead on a real keyboard (message boxes do this
// before they wait). A key script's keys are the user's deliberate answers,
// so while headless nothing is thrown away.
void DiscardTypedAhead();  // empties the queue

// KeyFeeder: the seam through which the keyboard calls the backend above it
// that fills the queue (platform/Backend.h). ReadKey waits through it, and
// DiscardTypedAhead asks it whether a key script feeds the queue. A backend
// fills it as it starts and empties it as it stops; while it is empty
// nobody can type (a batch run), and a wait for a key is answered with
// Escape, which cancels whatever asked, so the run goes on instead of
// hanging or ending early.
struct KeyFeederRoutines {
  // Blocks until the queue holds a code: the terminal draws the screen and
  // waits for typing; a key script feeds its keys up to its next dump, and
  // at its end ends the program. Null: no backend runs.
  void (*waitKey)() = nullptr;
  // A key script feeds the queue: its keys are the user's deliberate
  // answers, so nothing typed ahead is thrown away.
  bool script = false;
};
// Defined in platform/Keyboard.cpp; filled by the backend that runs.
extern KeyFeederRoutines KeyFeeder;

// Backends: blocks until the queue holds a code or `milliseconds` have passed
// (a negative time waits without limit); true when a code is waiting.
bool WaitForKeys(int milliseconds);

// Waits for a key: an ordinary key upper-cased, a two-code key as 300 + its code.
// Pasted text is no key press: it is dropped whole, so that a paste never
// answers a question of one key ("(y/N)") with a letter of its text.
int GetKey();
