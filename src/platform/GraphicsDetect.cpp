// GraphicsDetect: the terminal's replies to a few queries, and the choice
// of display they lead to (see GraphicsDetect.h).
#include "platform/GraphicsDetect.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr const char* OtherQueries = "\x1b[16t\x1b[14t\x1b[?2;4;0S\x1b[c";

// One CSI reply: its parameters as numbers and its final byte. The ESC may
// be missing (one console host dropped it), so a reply starts at "[".
struct CsiReply {
  bool question;             // parameters began with "?"
  std::vector<int> numbers;  // empty fields read as 0
  char final;
};

// The CSI replies in `text`, in order; anything else is skipped.
std::vector<CsiReply> CsiReplies(std::string_view text) {
  std::vector<CsiReply> out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '[')
      continue;
    size_t j = i + 1;
    CsiReply r{false, {}, 0};
    if (j < text.size() && text[j] == '?') {
      r.question = true;
      j++;
    }
    int value = 0;
    bool any = false;
    while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) {
      if (text[j] == ';') {
        r.numbers.push_back(value);
        value = 0;
      } else {
        value = value < 100000 ? value * 10 + (text[j] - '0') : value;
      }
      any = true;
      j++;
    }
    if (j >= text.size() || !any)
      continue;
    r.numbers.push_back(value);
    r.final = text[j];
    if (r.final == 'c' || r.final == 't' || r.final == 'S') {
      out.push_back(r);
      i = j;
    }
  }
  return out;
}

// A DA1 reply: "?" then the terminal class and its features; 4 is sixel.
void ReadDa1(const CsiReply& r, TerminalGraphics& g) {
  g.da1 = true;
  for (size_t k = 1; k < r.numbers.size(); k++)
    if (r.numbers[k] == 4)
      g.sixel = true;
}

}  // namespace

std::string TerminalQueries(const TerminalFacts& facts) {
  return std::string(facts.tmux ? "" : KittyQuery) + OtherQueries;
}

TerminalGraphics ParseTerminalReplies(std::string_view replies, const TerminalFacts& facts) {
  TerminalGraphics g;
  // The kitty reply is an APC: ESC _ G i=31;OK ESC backslash (an error text instead of OK: no).
  size_t apc = replies.find("_Gi=31;");
  if (apc != std::string_view::npos && replies.substr(apc + 7, 2) == "OK")
    g.kittyAnswered = true;
  int textWidth = 0, textHeight = 0;
  bool cellTold = false;  // a 16t reply gave the cell size itself
  for (const CsiReply& r : CsiReplies(replies)) {
    if (r.final == 'c' && r.question)
      ReadDa1(r, g);
    else if (r.final == 't' && !r.question && r.numbers.size() == 3 && r.numbers[0] == 6) {
      g.cellHeight = r.numbers[1];
      g.cellWidth = r.numbers[2];
      cellTold = g.cellWidth > 0 && g.cellHeight > 0;
    } else if (r.final == 't' && !r.question && r.numbers.size() == 3 && r.numbers[0] == 4) {
      textHeight = r.numbers[1];
      textWidth = r.numbers[2];
    } else if (r.final == 'S' && r.question && r.numbers.size() == 4 && r.numbers[0] == 2 &&
               r.numbers[1] == 0) {
      g.sixelMaxWidth = r.numbers[2];
      g.sixelMaxHeight = r.numbers[3];
    }
  }
  if (!cellTold) {
    int width = textWidth ? textWidth : facts.pixelWidth,
        height = textWidth ? textHeight : facts.pixelHeight;
    if (width > 0 && height > 0 && facts.cols > 0 && facts.rows > 0 && width / facts.cols > 0 &&
        height / facts.rows > 0) {
      g.cellWidth = width / facts.cols;
      g.cellHeight = height / facts.rows;
    } else {
      g.cellWidth = 8;
      g.cellHeight = 16;
    }
  }
  if (g.kittyAnswered && !facts.tmux)
    g.mode = GraphicsMode::Kitty;
  else if (g.sixel)
    g.mode = GraphicsMode::Sixel;
  else if (facts.linuxConsole)
    g.mode = GraphicsMode::Cells;
  else if (facts.utf8)
    g.mode = GraphicsMode::Braille;
  else
    g.mode = GraphicsMode::Ascii;
  return g;
}

TerminalFacts ReadTerminalFacts(int fd) {
  TerminalFacts f;
  const char* tmux = std::getenv("TMUX");
  f.tmux = tmux && *tmux;
  const char* term = std::getenv("TERM");
  f.linuxConsole = term && std::strcmp(term, "linux") == 0;
  const char* codeset = nl_langinfo(CODESET);
  f.utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  winsize size;
  if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    f.cols = size.ws_col;
    f.rows = size.ws_row;
    f.pixelWidth = size.ws_xpixel;
    f.pixelHeight = size.ws_ypixel;
  }
  return f;
}

TerminalGraphics ProbeTerminal(int inFd, int outFd, const TerminalFacts& facts, int timeoutMs) {
  termios saved;
  if (tcgetattr(inFd, &saved) != 0)
    return ParseTerminalReplies("", facts);
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(inFd, TCSANOW, &raw);
  std::string queries = TerminalQueries(facts);
  ssize_t written = write(outFd, queries.data(), queries.size());
  (void)written;
  std::string replies;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // DA1 is asked last and every terminal answers it, so its reply ends the wait.
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    pollfd p = {inFd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
      break;
    char bytes[512];
    ssize_t n = read(inFd, bytes, sizeof bytes);
    if (n <= 0)
      break;
    replies.append(bytes, static_cast<size_t>(n));
    if (ParseTerminalReplies(replies, facts).da1)
      break;
  }
  tcsetattr(inFd, TCSANOW, &saved);
  return ParseTerminalReplies(replies, facts);
}
