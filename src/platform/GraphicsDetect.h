// GraphicsDetect: what the terminal can show, asked once before curses starts.
//
// Owns nothing. ProbeTerminal writes the queries and reads the replies with
// a time limit; ParseTerminalReplies, which decides, is pure and tested over
// replies recorded from real terminals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The ways the graphics screen can be shown; detection picks one.
// ORDER: GraphicsModeNames in GraphicsDisplay.cpp.
enum class GraphicsMode : uint8_t {
  Auto,     // ask the terminal: kitty, then sixel, then Braille
  Kitty,    // kitty graphics protocol (PNG payload)
  Sixel,    // DEC sixel
  Braille,  // Unicode Braille cells, one colour a cell
  Cells,    // one background colour a cell (the Linux console)
  Ascii,    // characters only
  None      // not shown (batch runs; PNG only)
};

struct TerminalFacts {
  bool tmux = false;                    // $TMUX is set: no raw pixel protocols
  bool utf8 = false;                    // the locale's codeset is UTF-8
  bool linuxConsole = false;            // TERM=linux
  int cols = 80, rows = 25;             // TIOCGWINSZ cells
  int pixelWidth = 0, pixelHeight = 0;  // TIOCGWINSZ pixels, 0 when unknown
};

struct TerminalGraphics {
  GraphicsMode mode = GraphicsMode::Ascii;
  bool kittyAnswered = false;                 // "\e_Gi=31;OK\e\\" came back
  bool sixel = false;                         // the DA1 reply lists 4
  bool da1 = false;                           // a DA1 reply came at all
  int cellWidth = 8, cellHeight = 16;         // pixels of one cell
  int sixelMaxWidth = 0, sixelMaxHeight = 0;  // XTSMGRAPHICS maximum, 0 when not told
};

// The bytes sent: the kitty query (not inside tmux), the cell size (16t),
// the text area size (14t), the sixel maximum (XTSMGRAPHICS) and DA1 last,
// which every terminal answers, so its reply ends the wait.
std::string TerminalQueries(const TerminalFacts& facts);
// Decides from whatever came back (possibly nothing, possibly cut short).
// kitty > sixel > Braille (UTF-8, not the Linux console) > cell colours
// (the Linux console) > ASCII; inside tmux kitty is never chosen.
TerminalGraphics ParseTerminalReplies(std::string_view replies, const TerminalFacts& facts);
// Reads the facts of the terminal on `fd` and of the environment.
TerminalFacts ReadTerminalFacts(int fd);
// Sends the queries on outFd and reads inFd, raw, until the DA1 reply or
// `timeoutMs`; the terminal's modes are put back afterwards.
TerminalGraphics ProbeTerminal(int inFd, int outFd, const TerminalFacts& facts, int timeoutMs);
