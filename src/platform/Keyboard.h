// Keyboard: keys as the program reads them. A one-code key is its character
// code (code page 437); a two-code key reads as 0, then its code (F1 = 0,59;
// Up = 0,72; Alt-P = 0,25).
//
// Owns the typed-ahead queue. The backend fills it (an input thread in the
// terminal, the key script when headless); KeyPressed is a memory read, so
// the interpreter may poll it at every evaluation step. The queue is safe to
// fill from one thread while another reads it.
#pragma once

// A key as one number: a one-code key is its code (below 256); the two-code
// key 0,n is TwoCodeKey + n, the numbering GetKey reports.
constexpr int TwoCodeKey = 300;
// A typed character that code page 437 cannot hold: a two-code key no
// keyboard sends, so nothing is inserted; the editor beeps.
constexpr int RefusedCharacterCode = 255;
constexpr int RefusedCharacterKey = TwoCodeKey + RefusedCharacterCode;

// The keys the program waits for by name, numbered as GetKey reports them.
namespace Keys {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
}  // namespace Keys

bool KeyPressed();              // a code is waiting
int ReadKey();                  // waits for the next code and takes it
void PushKey(int code);         // appends a code to the queue (backends; tests)
void PushTwoCodeKey(int code);  // appends 0 and code
void PushKeyValue(int key);     // appends a key numbered as above, as one or two codes
void ClearKeys();
// Throws away keys typed ahead on a real keyboard (message boxes do this
// before they wait). A key script's keys are the user's deliberate answers,
// so while headless nothing is thrown away.
void DiscardTypedAhead();               // empties the queue

// Backends: blocks until the queue holds a code or `milliseconds` have passed
// (a negative time waits without limit); true when a code is waiting.
bool WaitForKeys(int milliseconds);

// Waits for a key: an ordinary key upper-cased, a two-code key as 300 + its code.
int GetKey();
