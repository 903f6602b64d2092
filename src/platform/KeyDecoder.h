// KeyDecoder: turns the bytes a terminal sends into the program's keys.
//
// Owns the table of terminal byte sequences (xterm, tmux, screen, rxvt and
// the Linux console) and the key numbers of the named keys, which the key
// script of the headless backend uses too. Keys are numbered as in
// platform/Keyboard.h: a one-code key is its code, TwoCodeKey + n is 0,n.
//
// Single bytes: 0x7f is Backspace (8) and 0x08 is Ctrl-Backspace (127),
// since terminals whose Backspace sends 0x7f send 0x08 for Ctrl-Backspace.
// ESC followed by a letter or digit is that Alt key; ESC alone, once no
// byte follows it in time, is the key 27. UTF-8 characters become their
// code page 437 character; those without one are dropped.
// A bracketed paste is waited for until its end marker, however long the
// quiet time (a large paste arrives in pieces); beyond MaxPasteBytes what
// came is taken as the paste. Of SGR mouse reports, presses and wheel
// turns inside the 80 x 25 screen are kept; releases, drags, sideways
// wheels and reports with Shift (the terminal's own selection) are dropped.
// Terminal replies that come in late (to the display queries asked at
// start-up: CSI ? ... c and S, CSI ... t, and APC ESC _ ... ESC \ from
// kitty) are no keys and are dropped whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Keyboard.h"

// A key with each modifier; 0 where the combination has no code.
struct ModifiedKey {
  int plain;
  int shift;
  int ctrl;
  int alt;
};

constexpr int Tk(int n) { return TwoCodeKey + n; }

// ORDER: the named keys of the key script use these same rows.
constexpr ModifiedKey UpKey = {Keys::Up, Keys::Up, Tk(141), Tk(152)};
constexpr ModifiedKey DownKey = {Keys::Down, Keys::Down, Tk(145), Tk(160)};
constexpr ModifiedKey LeftKey = {Keys::Left, Keys::Left, Keys::CtrlLeft, Tk(155)};
constexpr ModifiedKey RightKey = {Keys::Right, Keys::Right, Keys::CtrlRight, Tk(157)};
constexpr ModifiedKey HomeKey = {Keys::Home, Keys::Home, Tk(119), Tk(151)};
constexpr ModifiedKey EndKey = {Keys::End, Keys::End, Tk(117), Tk(159)};
constexpr ModifiedKey PgUpKey = {Keys::PgUp, Keys::PgUp, Keys::CtrlPgUp, Tk(153)};
constexpr ModifiedKey PgDnKey = {Keys::PgDn, Keys::PgDn, Keys::CtrlPgDn, Tk(161)};
constexpr ModifiedKey InsKey = {Keys::Ins, Keys::Ins, Tk(146), Tk(162)};
constexpr ModifiedKey DelKey = {Keys::Del, Keys::Del, Tk(147), Tk(163)};
constexpr ModifiedKey EnterKey = {Keys::Enter, Keys::Enter, Keys::CtrlJ, Tk(28)};
constexpr ModifiedKey EscKey = {Keys::Escape, Keys::Escape, Keys::Escape, Tk(1)};
constexpr ModifiedKey TabKey = {Keys::Tab, Tk(15), Tk(148), Tk(165)};
constexpr ModifiedKey BackspaceKey = {Keys::Backspace, Keys::Backspace, Keys::CtrlBackspace,
                                      Tk(14)};
// F1 to F12: index 0 is F1.
constexpr ModifiedKey FunctionKeys[12] = {
    {Tk(59), Tk(84), Tk(94), Tk(104)},    {Tk(60), Tk(85), Tk(95), Tk(105)},
    {Tk(61), Tk(86), Tk(96), Tk(106)},    {Tk(62), Tk(87), Tk(97), Tk(107)},
    {Tk(63), Tk(88), Tk(98), Tk(108)},    {Tk(64), Tk(89), Tk(99), Tk(109)},
    {Tk(65), Tk(90), Tk(100), Tk(110)},   {Tk(66), Tk(91), Tk(101), Tk(111)},
    {Tk(67), Tk(92), Tk(102), Tk(112)},   {Tk(68), Tk(93), Tk(103), Tk(113)},
    {Tk(133), Tk(135), Tk(137), Tk(139)}, {Tk(134), Tk(136), Tk(138), Tk(140)},
};

// The second code of Alt with a letter (either case) or digit; 0 for others.
int AltKeyCode(char c);

enum class DecodeStatus {
  Key,       // `key` was decoded from the first `length` bytes
  NeedMore,  // the bytes begin a sequence that is not complete yet
  Ignored,   // the first `length` bytes stand for no key (unknown sequence)
  Paste,     // a bracketed paste (ESC[200~ text ESC[201~): its text is `paste`
  Mouse,     // an SGR mouse report (ESC[<b;x;yM or m): `mouse`
};

struct DecodedKey {
  DecodeStatus status;
  size_t length;                // bytes used from the front of the buffer
  int key;                      // the key, numbered as in Keyboard.h
  std::string_view paste = {};  // Paste: the pasted bytes (UTF-8), inside the buffer
  MouseEvent mouse = {};        // Mouse: the report
};

// Decodes the key at the front of `bytes` (not empty). With `noMoreComing`
// (no byte followed in time) a partial sequence is settled instead of
// reported as NeedMore: a lone ESC is 27, ESC and a letter is Alt-letter.
DecodedKey DecodeKey(std::string_view bytes, bool noMoreComing);

constexpr size_t MaxPasteBytes = 1 << 20;  // a paste with no end marker is cut here

// The codes a paste inserts: UTF-8 made code page 437 (as typed characters
// are), a line end (CR LF, CR or LF) as 13, a tab as the blanks up to the
// next column of eight; other control bytes are dropped, and a character
// the code page lacks is the two codes of RefusedCharacterKey (a beep).
std::string PasteCodes(std::string_view utf8);
