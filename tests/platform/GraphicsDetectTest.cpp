/*
 * Checks how terminal replies and known facts about the terminal become a graphics mode and a cell
 * size. Recorded replies go through the parser as plain strings, then the same kind of reply is
 * sent over a pseudo-terminal so that the probe's own reading, writing and time limit are tested
 * too. The remaining tests cover the query string that starts the exchange and the words that name
 * each mode.
 */
#include "platform/GraphicsDetect.h"
#include "platform/GraphicsDisplay.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

struct ReplyCase {
  const char* terminal;
  const char* replies;  // as recorded: what came back to the queries
  bool tmux, utf8, linuxConsole;
  int pixelWidth, pixelHeight;  // TIOCGWINSZ at 80 x 25
  GraphicsMode mode;
  int cellWidth, cellHeight;
};

// A reported cell size wins over the window's pixels: "tmux 3.5a with sixel" says 13 high, though
// 312 / 25 would give 12. Without a report the size is the pixels divided by 80 x 25, rounded down
// (484 / 80 = 6, 329 / 25 = 13), and with neither it is 8 x 16. Sixel needs a 4 in a DA1 list that
// is closed by its "c". RecordedReplies also picks a row by position, so add new rows at the end.
const ReplyCase Replies[] = {
    {"kitty 0.26.5", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1b[4;500;720t\x1b[?62;c", false, true, false,
     720, 500, GraphicsMode::Kitty, 9, 20},
    {"kitty, DA1 first", "\x1b[?62;c\x1b_Gi=31;OK\x1b\\", false, true, false, 0, 0,
     GraphicsMode::Kitty, 8, 16},
    {"kitty refusing", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c", false, true, false, 0, 0,
     GraphicsMode::Braille, 8, 16},
    {"xterm -ti vt340", "\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c", false, true, false,
     484, 329, GraphicsMode::Sixel, 6, 13},
    {"xterm vt340, window ops allowed",
     "\x1b[6;13;6t\x1b[4;325;480t\x1b[?63;1;2;4;6;9;15;16;22;28c", false, true, false, 484, 329,
     GraphicsMode::Sixel, 6, 13},
    {"xterm default (vt420)", "\x1b[?1;3S\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, true,
     false, 484, 329, GraphicsMode::Braille, 6, 13},
    {"mlterm 3.9.0", "\x1b[6;22;10t\x1b[4;550;800t\x1b[?1;3;0S\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     false, true, false, 800, 550, GraphicsMode::Sixel, 10, 22},
    {"tmux 3.3a", "\x1b[8;80;24t\x1b[?1;2c", true, true, false, 480, 312, GraphicsMode::Braille, 6,
     12},
    {"tmux 3.5a with sixel", "\x1b[6;13;6t\x1b[?2;3;0S\x1b[?1;2;4c", true, true, false, 480, 312,
     GraphicsMode::Sixel, 6, 13},
    {"tmux passing a kitty reply", "\x1b_Gi=31;OK\x1b\\\x1b[?1;2c", true, true, false, 0, 0,
     GraphicsMode::Braille, 8, 16},
    {"console host without ESC", "[?61;4;6;7;14;21;22;23;24;28;32;42c", false, true, false, 0, 0,
     GraphicsMode::Sixel, 8, 16},
    {"nothing in time", "", false, true, false, 0, 0, GraphicsMode::Braille, 8, 16},
    {"nothing, Linux console", "", false, true, true, 0, 0, GraphicsMode::Cells, 8, 16},
    {"nothing, no UTF-8", "", false, false, false, 0, 0, GraphicsMode::Ascii, 8, 16},
    {"DA1 cut short", "\x1b[?63;1;2;4", false, true, false, 0, 0, GraphicsMode::Braille, 8, 16},
};

TEST(GraphicsDetect, RecordedReplies) {
  for (const ReplyCase& c : Replies) {
    SCOPED_TRACE(c.terminal);
    TerminalFacts facts;
    facts.tmux = c.tmux;
    facts.utf8 = c.utf8;
    facts.linuxConsole = c.linuxConsole;
    facts.pixelWidth = c.pixelWidth;
    facts.pixelHeight = c.pixelHeight;
    TerminalGraphics g = ParseTerminalReplies(c.replies, facts);
    // Comparing the names as std::string makes a failure print the mode as a word.
    EXPECT_EQ(GraphicsModeName(g.mode), std::string(GraphicsModeName(c.mode)));
    EXPECT_EQ(g.cellWidth, c.cellWidth);
    EXPECT_EQ(g.cellHeight, c.cellHeight);
  }
  TerminalFacts facts;
  // Row 3 is the one whose reply ends in "1000;1000S", the largest sixel picture the terminal
  // accepts.
  TerminalGraphics xterm = ParseTerminalReplies(Replies[3].replies, facts);
  EXPECT_EQ(xterm.sixelMaxWidth, 1000);
  EXPECT_EQ(xterm.sixelMaxHeight, 1000);
}

// Inside tmux the kitty query is not sent at all: tmux shows it as the pane title.
TEST(GraphicsDetect, QueriesEndWithDa1AndSkipKittyInTmux) {
  TerminalFacts plain, tmux;
  tmux.tmux = true;
  std::string q = TerminalQueries(plain);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(q.rfind("\x1b_G", 0), 0u);
  EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
  EXPECT_EQ(TerminalQueries(tmux).find("\x1b_G"), std::string::npos);
}

// Over a pseudo-terminal: the replies already waiting are read; with none
// the probe gives up at its time limit instead of hanging.
TEST(GraphicsDetect, ProbeReadsRepliesOrGivesUp) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw;
  tcgetattr(slave, &raw);
  // Raw mode also ends line buffering: the reply has no newline, so a line-buffered read would
  // never receive it.
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);  // a terminal echoes nothing back while it is asked
  TerminalFacts facts;
  facts.utf8 = true;
  std::string reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
  // Written before the probe starts, so the reply is already waiting and no second thread is
  // needed.
  ASSERT_EQ(write(master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
  EXPECT_EQ(ProbeTerminal(slave, slave, facts, 2000).mode, GraphicsMode::Kitty);
  char sent[256];
  ssize_t n = read(master, sent, sizeof sent);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(sent, 3), "\x1b_G");

  auto start = std::chrono::steady_clock::now();
  // The first probe used up the reply, so this one finds nothing and falls back on the UTF-8 fact
  // alone. The two seconds allowed leave room for a slow machine.
  EXPECT_EQ(ProbeTerminal(slave, slave, facts, 100).mode, GraphicsMode::Braille);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  close(master);
  close(slave);
}

TEST(GraphicsDetect, ModeWords) {
  const char* words[] = {"auto", "kitty", "sixel", "braille", "ascii", "cells", "none"};
  for (const char* w : words) {
    GraphicsMode m;
    // Must be an ASSERT: on failure m would be read below without a value.
    ASSERT_TRUE(ParseGraphicsMode(w, m)) << w;
    EXPECT_STREQ(GraphicsModeName(m), w);
  }
  GraphicsMode m = GraphicsMode::Auto;
  // The words are matched by exact case.
  EXPECT_FALSE(ParseGraphicsMode("Kitty", m));
  EXPECT_FALSE(ParseGraphicsMode("", m));
}

}  // namespace
