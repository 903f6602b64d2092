// Help: the help file and the help screens.
#include "modules/Help.h"

#include <algorithm>
#include <cctype>

#include "lang/LineRecord.h"
#include "modules/Files.h"
#include "msg/MessageBox.h"
#include "platform/CodePage.h"
#include "platform/Console.h"
#include "platform/Directories.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

// Filled by LoadHelpTopics on the first use of help and kept from then on; empty means not loaded.
std::vector<HelpTopic> HelpTopics;

namespace {

constexpr char HelpFileMagic[] = "# QK4 help file";  // the first line of a built help file
constexpr char SeePrefix[] = "See:";
constexpr size_t MaxHelpLine = 78;         // characters of a line of the text (code page 437)
constexpr int PageTop = 3, PageRows = 20;  // rows 3..22 carry a page's text
// An index cell shows at most 14 characters of a key, so a blank is left before the next column.
constexpr int IndexColumns = 5, IndexColumnWidth = 15;
constexpr char HelpKeyRow[] =
    " PgDn/PgUp: page  Home: index  A-Z: jump  Tab: choose  Enter: follow  Esc: back";

// Only blanks separate words: a run of them gives no empty word, and a tab stays part of its word.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos)
      end = line.size();
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The unsigned parameter keeps characters above 127 within the range isalnum accepts.
bool IsWordChar(uint8_t c) { return std::isalnum(c) || c == '@' || c == '_'; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The main row's name of a built-in word, or "".
std::string BuiltInName(std::string_view word) {
  int op = LookupOperator(Upper(word));
  return op > 0 ? std::string(OperatorName(op)) : std::string();
}

// Makes text literal for roff, where a backslash starts an escape sequence.
std::string RoffEscape(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\')
      out += "\\e";
    else
      out += c;
  }
  // A line that starts with a dot or an apostrophe would be taken as a roff request. The
  // zero-width \& in front prevents that, so ".*" is written as "\&.*".
  if (!out.empty() && (out[0] == '.' || out[0] == '\''))
    out.insert(0, "\\&");
  return out;
}

}  // namespace

// Nothing to set up: the help file is read when HelpKey first needs it.
void InitHelpModule() {}

// A line starting with "@" opens a topic with its key and title, "See:" lines add references, "#"
// lines are skipped, and the rest is the topic's text. On failure `topics` keeps what was read so
// far, so the caller must discard it.
bool ParseHelpText(std::string_view utf8, std::vector<HelpTopic>& topics, std::string& error) {
  topics.clear();
  int number = 0;
  size_t start = 0;
  // Runs parallel to `topics`: the line number of each topic's "@" line, for the message about a
  // bad reference.
  std::vector<int> seeLines;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos)
      end = utf8.size();
    // Converting comes before measuring, because in code page 437 a character is one byte and
    // size() then counts characters.
    std::string line = Utf8ToCp437(utf8.substr(start, end - start));
    // After a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
    ++number;
    // Files with carriage return and line feed read the same as those with a line feed alone.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Skipped before the length test, so a comment may be longer than 78 characters; it has
    // already been counted in `number`.
    if (!line.empty() && line[0] == '#')
      continue;
    if (line.size() > MaxHelpLine) {
      error = "line " + std::to_string(number) + ": longer than 78 characters";
      return false;
    }
    if (line.starts_with("@")) {
      std::vector<std::string> words = Words(line.substr(1));
      if (words.empty()) {
        error = "line " + std::to_string(number) + ": a topic without a key";
        return false;
      }
      // Keys are compared exactly, so two that differ only in case are separate topics.
      if (FindHelpTopic(topics, words[0]) >= 0) {
        error = "line " + std::to_string(number) + ": a second topic " + Cp437ToUtf8(words[0]);
        return false;
      }
      // The search starts behind the marker, so a key that itself begins with "@" is found in its
      // own place. For "@ SIN Sine" the key ends at 5 and the title is taken from 6; min() yields
      // an empty title when nothing follows the key.
      size_t title = line.find(words[0], 1) + words[0].size();
      topics.push_back({words[0], line.substr(std::min(title + 1, line.size())), {}, {}});
      seeLines.push_back(number);
      continue;
    }
    // Blank lines may stand before the first topic, other text may not.
    if (topics.empty()) {
      if (line.find_first_not_of(' ') == std::string::npos)
        continue;
      error = "line " + std::to_string(number) + ": text before the first topic";
      return false;
    }
    // Several such lines in one topic add up. std::size counts the terminating zero of the prefix,
    // hence the - 1.
    if (line.starts_with(SeePrefix)) {
      for (const std::string& w : Words(line.substr(std::size(SeePrefix) - 1)))
        topics.back().see.push_back(w);
      continue;
    }
    topics.back().lines.push_back(line);
  }
  // Blank lines that separate topics in the file would otherwise count as rows and could add an
  // empty page. Those inside the text stay.
  for (HelpTopic& t : topics)
    while (!t.lines.empty() && t.lines.back().find_first_not_of(' ') == std::string::npos)
      t.lines.pop_back();
  // Checked only after all topics are read, since a reference may name a later one. BrowseHelp can
  // then rely on finding each reference it follows.
  for (size_t i = 0; i < topics.size(); ++i)
    for (const std::string& ref : topics[i].see)
      if (FindHelpTopic(topics, ref) < 0) {
        error = "line " + std::to_string(seeLines[i]) + ": topic " + Cp437ToUtf8(topics[i].key) +
                " refers to " + Cp437ToUtf8(ref) + ", which has no topic";
        return false;
      }
  // HelpKey falls back on the index and BrowseHelp jumps to it, so a file without one is refused
  // here.
  if (FindHelpTopic(topics, HelpIndexKey) < 0) {
    error = "no INDEX topic";
    return false;
  }
  return true;
}

// A linear search for the exact key; callers that start from typed text must convert it to upper
// case first.
int FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view key) {
  for (size_t i = 0; i < topics.size(); ++i)
    if (topics[i].key == key)
      return static_cast<int>(i);
  return -1;
}

// Walks left from `position` until something is a built-in word or symbol. In "SIN(X" from the X,
// if X is no built-in word, the bracket is passed over and SIN is tried next.
std::string HelpWordAt(std::string_view text, int position) {
  // A position behind the end starts at the last character; an empty text gives -1 and the loop
  // does not run.
  int at = std::min(position, static_cast<int>(text.size()) - 1);
  while (at >= 0) {
    uint8_t c = static_cast<uint8_t>(text[at]);
    if (IsWordChar(c)) {
      int from = at, to = at;
      while (from > 0 && IsWordChar(static_cast<uint8_t>(text[from - 1])))
        --from;
      while (to + 1 < static_cast<int>(text.size()) &&
             IsWordChar(static_cast<uint8_t>(text[to + 1])))
        ++to;
      std::string name = BuiltInName(text.substr(from, to - from + 1));
      if (!name.empty())
        return name;
      // A word that is not built in is passed over whole, so no part of it is looked up by itself.
      at = from - 1;
      continue;
    }
    // Blanks, brackets, commas and apostrophes are never looked up; the search goes on to what
    // stands before them.
    if (c != ' ' && c != '(' && c != ')' && c != ',' && c != '\'') {
      // A symbol: the two-character ones (<=, .*) before the one-character ones.
      for (int length = 2; length >= 1; --length) {
        // For two characters, both the pair ending at `at` and the pair starting there are tried,
        // so either half of "<=" finds it.
        for (int from = std::max(at - length + 1, 0); from <= at; ++from) {
          std::string name = BuiltInName(text.substr(from, length));
          if (!name.empty())
            return name;
        }
      }
    }
    --at;
  }
  return "";
}

std::string FindHelpFile() {
  std::string program = ProgramDirectory();
  const std::string places[] = {JoinPath(program, HelpFileName),
                                JoinPath(program, std::string("../share/qk/") + HelpFileName),
                                HelpFileName};
  // Without a program directory only the bare name, relative to the current directory, is tried.
  // The first place that exists wins, even if reading it fails later.
  for (const std::string& place : places)
    if ((!program.empty() || place == HelpFileName) && PathExists(place))
      return place;
  return "";
}

// Writes the form ParseHelpText reads. The first line starts with "#", so the reader skips it.
std::string HelpFileText(const std::vector<HelpTopic>& topics) {
  std::string out = std::string(HelpFileMagic) + ", made from docs/help.txt\n";
  for (const HelpTopic& t : topics) {
    out += "@ " + Cp437ToUtf8(t.key) + " " + Cp437ToUtf8(t.title) + "\n";
    for (const std::string& line : t.lines)
      out += Cp437ToUtf8(line) + "\n";
    // References over "See:" lines of 78 characters at most, as the reader takes them.
    std::string see;
    for (const std::string& ref : t.see) {
      // The 1 is the blank before the reference: a line of 70 characters takes one of 7, giving
      // 78, while one of 8 opens a new line. Each new line gets its own "See:", without which the
      // reader would take it as text.
      if (!see.empty() && see.size() + 1 + ref.size() > MaxHelpLine) {
        out += Cp437ToUtf8(see) + "\n";
        see.clear();
      }
      see += (see.empty() ? std::string(SeePrefix) : std::string()) + " " + ref;
    }
    if (!see.empty())
      out += Cp437ToUtf8(see) + "\n";
  }
  return out;
}

// Topics are written in file order: the index text as the description, built-in words as
// subsections, other topics as sections of their own.
std::string ManualPage(const std::vector<HelpTopic>& topics) {
  std::string out = ".\\\" Made from docs/help.txt; edit that file, not this one.\n"
                    ".TH QK 1 \"\" \"qk\" \"User Commands\"\n"
                    ".SH NAME\nqk \\- a programmable calculator for the terminal\n"
                    ".SH SYNOPSIS\n.B qk\n[\\fIWORKFILE\\fR]\n.br\n.B qk\n"
                    "[\\-\\-strict] \\-e \\fIENTRY\\fR ...\n.br\n.B qk\n"
                    "[\\-\\-strict] \\-\\-batch [\\fIFILE\\fR]\n"
                    ".br\n.B qk\n\\-\\-keys \\fIFILE\\fR [\\-\\-dump]\n"
                    ".br\n.B qk\n\\-\\-check \\fIWORKFILE\\fR\n";
  bool words = false;
  for (const HelpTopic& t : topics) {
    bool builtIn = !BuiltInName(t.key).empty() && t.key != HelpIndexKey;
    // Written once, before the first built-in topic, so the subsections after it belong to this
    // section until another section opens.
    if (builtIn && !words) {
      out += ".SH BUILT-IN WORDS\n";
      words = true;
    }
    // The index text stays outside .nf, so roff fills it into paragraphs.
    if (t.key == HelpIndexKey) {
      out += ".SH DESCRIPTION\n";
      for (const std::string& line : t.lines)
        out += RoffEscape(Cp437ToUtf8(line)) + "\n";
      continue;
    }
    out += builtIn ? ".SS " + RoffEscape(Cp437ToUtf8(t.key)) + " \\- " +
                         RoffEscape(Cp437ToUtf8(t.title)) + "\n"
                   : ".SH " + RoffEscape(Upper(Cp437ToUtf8(t.title))) + "\n";
    // No-fill mode keeps the line breaks of the help text, which is laid out by hand.
    out += ".nf\n";
    for (const std::string& line : t.lines)
      out += RoffEscape(Cp437ToUtf8(line)) + "\n";
    out += ".fi\n";
    if (!t.see.empty()) {
      out += ".PP\nSee also:";
      for (const std::string& ref : t.see)
        out += " " + RoffEscape(Cp437ToUtf8(ref));
      out += ".\n";
    }
  }
  return out;
}

// ---------------------------------------------------------------- the screens

namespace {

// One screen page: its title, text rows and the references that may be
// chosen on it (with their places, for the highlight).
struct HelpPage {
  std::string title;
  std::vector<std::string> rows;
  struct Reference {
    std::string key;
    int row, column;  // 0-based in rows
  };
  std::vector<Reference> references;
};

// The pages of a topic (the index is laid out in columns of topic names).
std::vector<HelpPage> LayOutTopic(int topic) {
  const HelpTopic& t = HelpTopics[topic];
  // Text and references are first placed on one long sheet, with rows counted from the topic's
  // start, and cut into pages at the end.
  std::vector<HelpPage> pages;
  std::vector<std::string> rows = t.lines;
  std::vector<HelpPage::Reference> references;
  if (t.key == HelpIndexKey) {
    rows.push_back("");
    int first = static_cast<int>(rows.size());
    for (size_t i = 0; i < HelpTopics.size(); ++i) {
      int cell = static_cast<int>(i);
      // Topic number 7 (from 0) lands in the second index row, 7 / 5 = 1, at column 2 * 15 + 1 =
      // 31.
      int row = first + cell / IndexColumns, column = (cell % IndexColumns) * IndexColumnWidth + 1;
      if (static_cast<int>(rows.size()) <= row)
        rows.push_back("");
      std::string& r = rows[row];
      // Only ever pads: the cell before ends at least one character short of this column.
      r.resize(column, ' ');
      r += HelpTopics[i].key.substr(0, IndexColumnWidth - 1);
      // The reference keeps the whole key even where the cell shows it cut, because following it
      // needs an exact match.
      references.push_back({HelpTopics[i].key, row, column});
    }
  } else if (!t.see.empty()) {
    rows.push_back("");
    std::string line = "See:";
    // The row `line` will have once it is pushed; it must grow with each push below, or the
    // highlight and the clicks miss.
    int row = static_cast<int>(rows.size());
    for (const std::string& ref : t.see) {
      // Keeps a row within 76 characters; the next one is indented by four to line up under
      // "See:".
      if (line.size() + ref.size() + 1 > 76) {
        rows.push_back(line);
        line = "    ";
        ++row;
      }
      line += ' ';
      // Recorded after the blank and before the key is added, so the length is the key's own
      // column.
      references.push_back({ref, row, static_cast<int>(line.size())});
      line += ref;
    }
    rows.push_back(line);
  }
  // A topic without text or references still gets one empty page, since BrowseHelp draws pages[0]
  // unconditionally. 45 rows give pages of 20, 20 and 5.
  for (size_t from = 0; from < rows.size() || pages.empty(); from += PageRows) {
    HelpPage page;
    page.title = t.key == HelpIndexKey ? t.title : t.key + " -- " + t.title;
    for (size_t r = from; r < rows.size() && r < from + PageRows; ++r)
      page.rows.push_back(rows[r]);
    // Rows become relative to the page: a reference on row 23 goes to the second page as row 3.
    for (const HelpPage::Reference& ref : references)
      if (ref.row >= static_cast<int>(from) && ref.row < static_cast<int>(from + PageRows))
        page.references.push_back({ref.key, ref.row - static_cast<int>(from), ref.column});
    pages.push_back(page);
    if (rows.empty())
      break;
  }
  return pages;
}

// Repaints the whole screen; a `chosen` of -1 highlights nothing. The text attribute is put back
// at the end, but the window stays at full size until HelpKey restores it.
void DrawPage(const HelpPage& page, int pageNumber, int pageCount, int chosen) {
  uint8_t attr = TextAttr;
  SetWindow(1, 1, ScreenColumns, ScreenRows);
  TextAttr = LineAttr.plain;
  ClearWindow();
  std::string title = " QK Help: " + page.title;
  if (pageCount > 1)
    title += "  (page " + std::to_string(pageNumber + 1) + " of " + std::to_string(pageCount) + ")";
  TextAttr = LineAttr.highlight;
  GotoXY(1, 1);
  WriteText(title.substr(0, ScreenColumns));
  ClearToLineEnd();
  TextAttr = LineAttr.plain;
  for (size_t r = 0; r < page.rows.size(); ++r) {
    GotoXY(2, PageTop + static_cast<int>(r));
    WriteText(page.rows[r].substr(0, ScreenColumns - 2));
  }
  if (chosen >= 0 && chosen < static_cast<int>(page.references.size())) {
    const HelpPage::Reference& ref = page.references[chosen];
    // The same offsets as in ClickedReference; the two must change together, or clicks hit the
    // wrong key.
    GotoXY(2 + ref.column, PageTop + ref.row);
    TextAttr = LineAttr.highlight;
    WriteText(ref.key);
    TextAttr = LineAttr.plain;
  }
  GotoXY(1, ScreenRows);
  TextAttr = LineAttr.highlight;
  WriteText(std::string(HelpKeyRow).substr(0, ScreenColumns - 1));
  ClearToLineEnd();
  TextAttr = attr;
  FlushScreen();
}

// The index page that shows the first topic starting with `letter`, and
// that topic's place among the page's references.
void IndexPlace(const std::vector<HelpPage>& pages, char letter, int& page, int& chosen) {
  // The first match in file order wins. When no key starts with the letter, `page` and `chosen`
  // keep the caller's values.
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t i = 0; i < pages[p].references.size(); ++i)
      if (!pages[p].references[i].key.empty() && pages[p].references[i].key[0] == letter) {
        page = static_cast<int>(p);
        chosen = static_cast<int>(i);
        return;
      }
}

std::vector<HelpPage> PreparePages(int topic) {
  OpenMessage("Preparing next help screen");
  std::vector<HelpPage> pages = LayOutTopic(topic);
  CloseMessageBox();
  return pages;
}

// The reference under a click on the page, as drawn by DrawPage; -1 for none.
int ClickedReference(const HelpPage& page, const MouseEvent& e) {
  // A key of 3 characters at column 5 is drawn from screen column 7 and answers to clicks on 7, 8
  // and 9.
  for (size_t i = 0; i < page.references.size(); ++i) {
    const HelpPage::Reference& ref = page.references[i];
    int x = 2 + ref.column;
    if (e.row == PageTop + ref.row && e.column >= x &&
        e.column < x + static_cast<int>(ref.key.size()))
      return static_cast<int>(i);
  }
  return -1;
}

// The wheel turns the pages; a click on a reference follows it.
int HelpMouseKey(const HelpPage& shown, int& chosen) {
  // Translates the event into a key BrowseHelp already handles, or 0 for one it ignores. `chosen`
  // changes only when a reference was hit, and the Enter returned with it then follows that
  // reference.
  MouseEvent e = LastMouse();
  if (e.action == MouseAction::WheelUp)
    return Keys::PgUp;
  if (e.action == MouseAction::WheelDown)
    return Keys::PgDn;
  int clicked = e.action == MouseAction::Press && e.button == 0 ? ClickedReference(shown, e) : -1;
  if (clicked < 0)
    return 0;
  chosen = clicked;
  return Keys::Enter;
}

// Runs the help screens from `topic` until Esc.
void BrowseHelp(int topic) {
  int index = FindHelpTopic(HelpTopics, HelpIndexKey);
  std::vector<HelpPage> pages = PreparePages(topic);
  int page = 0, chosen = -1;
  for (;;) {
    DrawPage(pages[page], page, static_cast<int>(pages.size()), chosen);
    int key = GetKey();
    // Refers into `pages`, so it must not be used once PreparePages has replaced them below.
    const HelpPage& shown = pages[page];
    if (key == Keys::Mouse)
      key = HelpMouseKey(shown, chosen);
    int next = -1;  // a topic to go to
    if (key == Keys::Escape)
      return;
    if (key == Keys::PgDn && page + 1 < static_cast<int>(pages.size())) {
      ++page;
      // `chosen` counts within one page and would point at another reference, or none, on the new
      // one.
      chosen = -1;
    } else if (key == Keys::PgUp && page > 0) {
      --page;
      chosen = -1;
    } else if (key == Keys::Home) {
      next = index;
    } else if (key == Keys::Tab && !shown.references.empty()) {
      // From -1 the first Tab gives 0; behind the last reference it wraps to the first.
      chosen = (chosen + 1) % static_cast<int>(shown.references.size());
    } else if (key == Keys::Enter && !shown.references.empty()) {
      // Without a choice Enter follows the page's first reference.
      next = FindHelpTopic(HelpTopics, shown.references[std::max(chosen, 0)].key);
    } else if (key >= 'A' && key <= 'Z') {
      // A letter works from any topic by going to the index first; the index is laid out anew only
      // when it is not already showing.
      if (topic != index) {
        topic = index;
        pages = PreparePages(index);
      }
      // Reset before the search, because IndexPlace leaves both alone when no topic fits the
      // letter.
      page = 0;
      chosen = -1;
      IndexPlace(pages, static_cast<char>(key), page, chosen);
    }
    // Going to a topic always starts at its first page with nothing chosen, even if it is the one
    // already shown.
    if (next >= 0) {
      topic = next;
      pages = PreparePages(topic);
      page = 0;
      chosen = -1;
    }
  }
}

// Reads the help file once. False when there is none, or (with `why`
// saying what is wrong with it) when it cannot be read or is damaged.
bool LoadHelpTopics(std::string& why) {
  if (!HelpTopics.empty())
    return true;
  std::string name = FindHelpFile(), text, error;
  // `why` stays empty here, which is how HelpKey tells a missing file from a bad one.
  if (name.empty())
    return false;
  if (!ReadWholeFile(name, text))
    why = "cannot be read (not a file, or larger than 16 MB)";
  else if (!ParseHelpText(text, HelpTopics, error))
    why = "is damaged: " + error;
  // An empty `why` is the sign of success, so the caller must pass it in empty.
  if (why.empty())
    return true;
  // Drops the topics read before the error; otherwise the next call would take them for a loaded
  // file. It also means a failed load is tried again at the next use.
  HelpTopics.clear();
  why = std::string(HelpFileName) + " " + why;
  return false;
}

// The logical line's text and the cursor's place in it.
void CursorWord(std::string& text, int& position) {
  EditLine* first = FirstPiece(CurrentLine);
  text = LogicalText(first);
  position = 0;
  // Adds up the pieces before the cursor's one: a piece of 70 characters and a TextPosition() of 5
  // give position 74, counted from 0.
  for (EditLine* l = first; l && l != CurrentLine; l = l->next)
    position += static_cast<int>(l->text.size());
  position += TextPosition() - 1;
}

}  // namespace

int HelpTopicAt(const std::vector<HelpTopic>& topics, std::string_view text, int position) {
  // The word under the cursor names a topic of its own (LOCAL, ELSEIF, SCOPE)...
  int at = std::min(position, static_cast<int>(text.size()) - 1);
  // A cursor just behind a word still means that word: in "LOCAL " position 5 is the blank, and
  // one step back reaches the L. Only one step is taken here; HelpWordAt searches further.
  if (at >= 0 && !IsWordChar(static_cast<uint8_t>(text[at])) && at > 0)
    --at;
  if (at >= 0 && IsWordChar(static_cast<uint8_t>(text[at]))) {
    int from = at, to = at;
    while (from > 0 && IsWordChar(static_cast<uint8_t>(text[from - 1])))
      --from;
    while (to + 1 < static_cast<int>(text.size()) && IsWordChar(static_cast<uint8_t>(text[to + 1])))
      ++to;
    std::string word(text.substr(from, to - from + 1));
    for (char& c : word)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A word without a topic is not the end: the search goes on with built-in names, which also
    // turns another spelling of an operator into its main name.
    if (int topic = FindHelpTopic(topics, word); topic >= 0)
      return topic;
  }
  // ... or else the built-in word at or before it does.
  return FindHelpTopic(topics, HelpWordAt(text, position));
}

void HelpKey() {
  std::string why;
  // Returns before the screen is saved, so there is nothing to restore on this path.
  if (!LoadHelpTopics(why)) {
    // A line feed and carriage return end the box's first line.
    ShowMessage("The Help File is not available on this system" +
                (why.empty() ? std::string() : "\n\r " + Utf8ToCp437(why)));
    PlaceCursor();
    return;
  }
  std::string text;
  int position = 0;
  CursorWord(text, position);
  int topic = HelpTopicAt(HelpTopics, text, position);
  // Nothing usable near the cursor opens the index, which a loaded file is certain to have.
  if (topic < 0)
    topic = FindHelpTopic(HelpTopics, HelpIndexKey);
  // Taken before DrawPage widens the window to the full screen, and set again after RestoreScreen
  // so that PlaceCursor works in the editor's window.
  int x1 = WindowLeft(), y1 = WindowTop(), x2 = WindowRight(), y2 = WindowBottom();
  SaveScreen();
  ShowCursor(false);  // the pages are read, not typed on
  BrowseHelp(topic);
  ShowCursor(true);
  RestoreScreen();
  SetWindow(x1, y1, x2, y2);
  PlaceCursor();
}
