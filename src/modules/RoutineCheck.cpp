#include "modules/RoutineCheck.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "compile/StatementCompiler.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "lang/Tokenizer.h"
#include "modules/Files.h"
#include "msg/MessageBox.h"
#include "names/VariableStore.h"
#include "platform/CodePage.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/StandardOutput.h"
#include "screen/LineStore.h"
#include "screen/StatusLine.h"
#include "value/OperatorTable.h"

namespace {

// One compiled copy of a line and what the check reads from it.
struct Checked {
  int number = 0;
  EditLine* line = nullptr;  // detached, freed by the check
  int keyword = 0;           // the statement row its first token is, or 0
  std::string firstWord;     // token 1 as written (upper case), "" for none
  std::string headerName;    // PROCEDURE or FUNCTION: token 2
};

struct Routine {
  std::string name;
  bool function = false;
  bool endsWithoutReturn = false;  // a FUNCTION with a way through that returns nothing
  size_t heading = 0, end = 0;     // line indexes: the header and the last line
  std::set<std::string> parameters;
  std::map<std::string, std::vector<size_t>> assigned;  // working name -> the lines setting it
  std::map<std::string, size_t> calls;                  // routine called -> first line calling it
};

// Words other languages use where this one has none, or writes two.
struct ForeignWord {
  const char* word;
  const char* advice;
};
constexpr ForeignWord ForeignWords[] = {
    {"ELSEIF", "write ELSE IF, two words"},
    {"ELSIF", "write ELSE IF"},
    {"ELIF", "write ELSE IF"},
    {"ENDIF", "write END"},
    {"ENDWHILE", "write END"},
    {"ENDFOR", "write END"},
    {"NEXT", "a FOR ends with END"},
    {"WEND", "a WHILE ends with END"},
    {"LOCAL", "every name but the parameters is global (help: SCOPE)"},
    {"GLOBAL", "every name but the parameters is global (help: SCOPE)"},
    {"VAR", "names need no declaring; all but the parameters are global"},
    {"DIM", "names need no declaring; all but the parameters are global"},
    {"LET", "write the assignment alone"},
    {"THEN", "THEN goes at the end of the IF line"},
    {"BEGIN", "a routine's lines need no BEGIN"},
};

constexpr const char* StatementWords[] = {"END",   "ELSE",     "WHILE",     "REPEAT",  "UNTIL",
                                          "EXIT",  "INPUT",    "INPUTS",    "WRITE",   "RETURN",
                                          "PAUSE", "GRAPHICS", "PROCEDURE", "FUNCTION"};

// Edit distance with a swap of two neighbours as one step.
int Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); i++)
    d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); j++)
    d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); i++)
    for (size_t j = 1; j <= b.size(); j++) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool IsWord(const std::string& s) {
  if (s.empty())
    return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || c == '_'))
      return false;
  return true;
}

// What a line's first word misses, or "" when it is not a near miss.
std::string NearMiss(const std::string& word) {
  if (!IsWord(word) || LookupOperator(word) > 0)
    return {};
  for (const ForeignWord& f : ForeignWords)
    if (word == f.word)
      return word + " is not a statement word: " + f.advice;
  for (const char* s : StatementWords) {
    std::string_view w = s;
    if (word.size() >= 4 && w.size() >= 4 && Distance(word, w) == 1)
      return word + " is not a statement word: " + std::string(w) + "?";
  }
  return {};
}

Checked CompileCopy(const CheckLine& source, WindowId window) {
  std::string text;
  for (char c : source.text)
    if (static_cast<unsigned char>(c) != BreakCharacter)
      text += c;
  Checked c;
  c.number = source.number;
  c.line = NewDetachedLine(text);
  CompileEntry(c.line, window, CompileErrors::OnLine);  // the error stays on the copy
  if (Input.count >= 1) {
    c.keyword = StatementKeyword();
    c.firstWord = Upper(InputToken(1));
    if ((c.keyword == OP_PROCEDURE || c.keyword == OP_FUNCTION) && Input.count >= 2)
      c.headerName = Upper(InputToken(2));
  }
  ErrorText.clear();
  return c;
}

// The names called (a name with arguments) anywhere in a chain.
void CollectCalls(const Cell* c, std::vector<std::string>& calls) {
  for (; c; c = c->next) {
    if (c->kind == CellKind::Name && c->args)
      calls.push_back(c->name);
    CollectCalls(c->args, calls);
    CollectCalls(c->operands, calls);
    CollectCalls(c->elements, calls);
    CollectCalls(c->items, calls);
    CollectCalls(c->rowsChain, calls);
    CollectCalls(c->element, calls);
  }
}

// The name a line sets: an assignment's target, FOR's index, INPUT's variable.
std::string AssignedName(const EditLine* line, int keyword) {
  const Cell* t = line->targets;
  if (line->state == StatePlain && t) {
    if (t->kind == CellKind::Sublist && t->items)
      t = t->items;
    if (t->kind == CellKind::Name && std::string_view(t->name) != AnswerVariable)
      return t->name;
  }
  const Cell* code = line->code;
  if (!code || code->kind != CellKind::Operator)
    return {};
  if (keyword == OP_FOR && code->operands && code->operands->kind == CellKind::Name)
    return code->operands->name;
  if (keyword >= OP_INPUT && keyword <= OP_INPUTSAT) {
    const Cell* last = code->operands;
    while (last && last->next)
      last = last->next;
    if (last && last->kind == CellKind::Name)
      return last->name;
  }
  return {};
}

bool HasValue(const Checked& c) { return c.line->code && c.line->code->operands; }

bool IsPlainElse(const Checked& c) {
  const Cell* o = c.line->code ? c.line->code->operands : nullptr;
  return !o || o->kind == CellKind::Constant;
}

// Walks the statements from `at` up to an END, ELSE, UNTIL or header that
// is not theirs; `returns` tells whether every way through ends in a
// RETURN with a value. Returns the index of the line that stopped it.
size_t WalkBlock(const std::vector<Checked>& lines, size_t at, bool& returns) {
  returns = false;
  while (at < lines.size()) {
    int kw = lines[at].keyword;
    if (kw == OP_END || kw == OP_ELSE || kw == OP_UNTIL || kw == OP_PROCEDURE || kw == OP_FUNCTION)
      return at;
    if (kw == OP_RETURN && HasValue(lines[at])) {
      returns = true;
    } else if (kw == OP_IF) {
      bool all = true, plainElse = false, branch = false;
      size_t j = at + 1;
      for (;;) {
        j = WalkBlock(lines, j, branch);
        all = all && branch;
        if (j < lines.size() && lines[j].keyword == OP_ELSE && !plainElse) {
          plainElse = IsPlainElse(lines[j]);
          j++;
          continue;
        }
        break;
      }
      if (j < lines.size() && lines[j].keyword == OP_END)
        j++;
      returns = returns || (all && plainElse);
      at = j;
      continue;
    } else if (kw == OP_WHILE || kw == OP_FOR || kw == OP_REPEAT) {
      bool body = false;
      size_t j = WalkBlock(lines, at + 1, body);
      int closer = kw == OP_REPEAT ? OP_UNTIL : OP_END;
      if (j < lines.size() && lines[j].keyword == closer) {
        j++;
        returns = returns || (kw == OP_REPEAT && body);  // a REPEAT runs once at least
      }
      at = j;
      continue;
    }
    at++;
  }
  return at;
}

void Add(std::vector<CheckFinding>& out, const Checked& line, const std::string& message) {
  out.push_back({line.number, message});
}

// The routines of the window: each header, its lines up to its END.
std::vector<Routine> FindRoutines(const std::vector<Checked>& lines) {
  std::vector<Routine> routines;
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].headerName.empty())
      continue;
    Routine r;
    r.name = lines[i].headerName;
    r.function = lines[i].keyword == OP_FUNCTION;
    r.heading = i;
    if (lines[i].line->state != StateError && lines[i].line->code)
      for (const Cell* p = lines[i].line->code->operands; p; p = p->next)
        r.parameters.insert(p->name);
    bool returns = false;
    size_t j = WalkBlock(lines, i + 1, returns);
    while (j < lines.size() && (lines[j].keyword == OP_ELSE || lines[j].keyword == OP_UNTIL)) {
      bool ignored = false;
      j = WalkBlock(lines, j + 1, ignored);  // an ELSE or UNTIL without its block
    }
    bool closed = j < lines.size() && lines[j].keyword == OP_END;
    r.end = closed ? j : j - 1;
    r.endsWithoutReturn = r.function && !returns && lines[i].line->state != StateError;
    routines.push_back(r);
    i = r.end;
  }
  return routines;
}

// Every routine a routine's calls reach, itself included when it recurses.
void Reach(const std::vector<Routine>& routines, const std::map<std::string, size_t>& index,
           const std::string& from, std::set<std::string>& seen) {
  auto at = index.find(from);
  if (at == index.end())
    return;
  for (const auto& [callee, line] : routines[at->second].calls)
    if (index.count(callee) && seen.insert(callee).second)
      Reach(routines, index, callee, seen);
}

// What one check knows: the compiled copies, the routines found in them,
// and the names the calculator window defines.
struct Check {
  std::vector<Checked> lines;
  std::vector<Routine> routines;
  std::map<std::string, size_t> index;  // routine name -> its place in `routines`
  std::set<std::string> userVariables;  // assigned by the calculator window
  std::set<std::string> functions;      // defined there by one-line definitions
  bool useStore = false;
  std::vector<CheckFinding> out;
};

void ReadCalculatorWindow(Check& k, const std::vector<CheckLine>& calculator) {
  for (const CheckLine& source : calculator) {
    Checked c = CompileCopy(source, WindowId::Calculator);
    std::string name = AssignedName(c.line, 0);
    if (!name.empty())
      k.userVariables.insert(name);
    if (c.line->state == StateDefinition && c.line->targets)
      k.functions.insert(c.line->targets->name);
    FreeDetachedLine(c.line);
  }
}

bool IsDefined(const Check& k, const std::string& name, const Routine* in) {
  return k.index.count(name) || k.functions.count(name) || k.userVariables.count(name) ||
         (in && in->parameters.count(name)) ||
         (k.useStore && (FindVariable(name) || FindProcedure(name)));
}

// Line i, of routine `in` (or of none): a near miss or a compile error, the
// calls of nothing; notes the routines it calls and the name it sets.
void CheckLineOf(Check& k, size_t i, Routine* in) {
  const Checked& c = k.lines[i];
  // A line that sets its first word (WRITES = 3) names a variable, not a statement.
  bool sets = !AssignedName(c.line, 0).empty() || c.line->state == StateDefinition;
  std::string miss = c.keyword || sets ? "" : NearMiss(c.firstWord);
  if (!miss.empty() && !IsDefined(k, c.firstWord, in))
    Add(k.out, c, miss);
  else if (c.line->state == StateError && c.line->errorText)
    Add(k.out, c, *c.line->errorText);
  std::vector<std::string> calls;
  CollectCalls(c.line->code, calls);
  CollectCalls(c.line->targets, calls);
  std::set<std::string> named;
  for (const std::string& name : calls) {
    if (!IsDefined(k, name, in)) {
      if (named.insert(name).second && name != c.firstWord)
        Add(k.out, c, name + " is called, but no routine, function or variable defines it");
    } else if (in && k.index.count(name) && !in->calls.count(name)) {
      in->calls[name] = i;
    }
  }
  std::string set = AssignedName(c.line, c.keyword);
  if (in && !set.empty() && !in->parameters.count(set))
    in->assigned[set].push_back(i);
}

// The names `routine` sets that the call of `callee` (and what it calls)
// sets too. r = F(n) alone sets r after the call: what the call did to it
// is gone, so that is no finding.
std::set<std::string> SharedNames(const Check& k, const Routine& routine, const std::string& callee,
                                  size_t callLine) {
  std::set<std::string> reached = {callee}, shared;
  Reach(k.routines, k.index, callee, reached);
  for (const std::string& other : reached) {
    const Routine& o = k.routines[k.index.at(other)];
    for (const auto& [name, lines] : o.assigned)
      if (auto mine = routine.assigned.find(name); mine != routine.assigned.end() &&
                                                   !o.parameters.count(name) &&
                                                   mine->second != std::vector<size_t>{callLine})
        shared.insert(name);
  }
  return shared;
}

// A routine as a whole: a way to its end without RETURN, its names that
// its calls set too, its names that are the calculator window's variables.
void CheckRoutine(Check& k, const Routine& routine) {
  if (routine.endsWithoutReturn)
    Add(k.out, k.lines[routine.end],
        "FUNCTION " + routine.name + " can end without RETURN: it then gives UNDEFINED");
  for (const auto& [callee, callLine] : routine.calls)
    for (const std::string& name : SharedNames(k, routine, callee, callLine))
      Add(k.out, k.lines[callLine],
          callee == routine.name
              ? "the call of " + callee + " sets " + name + " again: only parameters are local"
              : "the call of " + callee + " sets " + name + " of " + routine.name +
                    " too: only parameters are local");
  for (const auto& [name, setting] : routine.assigned)
    if (k.userVariables.count(name))
      Add(k.out, k.lines[setting.front()],
          routine.name + " sets " + name + ", a variable of the calculator window");
}

}  // namespace

std::vector<CheckFinding> CheckRoutines(const std::vector<CheckLine>& calculator,
                                        const std::vector<CheckLine>& subroutine, bool useStore) {
  Check k;
  k.useStore = useStore;
  ReadCalculatorWindow(k, calculator);
  for (const CheckLine& source : subroutine)
    k.lines.push_back(CompileCopy(source, WindowId::Subroutine));
  k.routines = FindRoutines(k.lines);
  for (size_t r = 0; r < k.routines.size(); r++)
    k.index.emplace(k.routines[r].name, r);
  size_t r = 0;
  for (size_t i = 0; i < k.lines.size(); i++) {
    while (r < k.routines.size() && k.routines[r].end < i)
      r++;
    bool inside = r < k.routines.size() && k.routines[r].heading <= i;
    CheckLineOf(k, i, inside ? &k.routines[r] : nullptr);
  }
  for (const Routine& routine : k.routines)
    CheckRoutine(k, routine);
  for (Checked& c : k.lines)
    FreeDetachedLine(c.line);
  std::stable_sort(k.out.begin(), k.out.end(), [](const CheckFinding& a, const CheckFinding& b) {
    return a.number < b.number;
  });
  return k.out;
}

int CheckWorkFile(const std::string& name) {
  std::string text;
  if (!ReadWholeFile(name, text)) {
    std::fprintf(stderr, "qk: cannot read %s\n", name.c_str());
    return 2;
  }
  std::vector<std::string> calculator, subroutine;
  std::vector<int> calculatorNumbers, subroutineNumbers;
  ParseWorkFile(text, calculator, subroutine, &calculatorNumbers, &subroutineNumbers);
  std::vector<CheckLine> calc, sub;
  for (size_t i = 0; i < calculator.size(); i++)
    calc.push_back({calculator[i], calculatorNumbers[i]});
  for (size_t i = 0; i < subroutine.size(); i++)
    sub.push_back({subroutine[i], subroutineNumbers[i]});
  std::vector<CheckFinding> findings = CheckRoutines(calc, sub, false);
  std::string shownName = Utf8ToCp437(name);
  for (const CheckFinding& f : findings)
    WriteStdoutLine(shownName + ":" + std::to_string(f.number) + ": " + f.message);
  if (findings.empty())
    WriteStdoutLine(shownName + ": no likely mistakes in the routines");
  std::fflush(stdout);
  return findings.empty() ? 0 : 1;
}

namespace {

// A window's logical lines as the check takes them, numbered from 1.
std::vector<CheckLine> WindowLines(WindowId window, std::vector<EditLine*>* firsts) {
  std::vector<CheckLine> lines;
  EditLine* first = window == CurrentWindow ? FirstLine : SlotOf(window).firstLine;
  int number = 0;
  for (EditLine* l = first; l; l = l->next)
    if (l->piece == 1) {
      lines.push_back({LogicalText(l), ++number});
      if (firsts)
        firsts->push_back(l);
    }
  return lines;
}

// A finding broken between words into lines of the box's width.
std::string BoxLines(const std::string& text) {
  constexpr size_t Width = 69;
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    std::string word = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.size() + 1 + word.size() > Width) {
      out += line + "\n\r";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return out + line;
}

}  // namespace

void CheckRoutinesKey() {
  if (CurrentWindow != WindowId::Subroutine)
    return Beep();
  std::vector<EditLine*> firsts;
  std::vector<CheckLine> sub = WindowLines(WindowId::Subroutine, &firsts);
  std::vector<CheckFinding> findings =
      CheckRoutines(WindowLines(WindowId::Calculator, nullptr), sub, true);
  if (findings.empty()) {
    ShowMessage("No likely mistakes in the routines");
    return PlaceCursor();
  }
  // A box holds three lines: one finding a box, Enter for the next, ESC to stop.
  for (size_t i = 0; i < findings.size(); i++) {
    std::string text =
        BoxLines("Line " + std::to_string(findings[i].number) + " (" + std::to_string(i + 1) +
                 " of " + std::to_string(findings.size()) + "): " + findings[i].message);
    if (i + 1 < findings.size())
      text += "\n\rEnter: the next one, ESC: stop";
    uint8_t key = 0;
    AskKey(text, key);
    if (key == Keys::Escape)
      break;
  }
  // The cursor goes to the first line named, as after a failing line.
  EditLine* target = firsts[findings[0].number - 1];
  while (CurrentLine != target && CurrentLine->prev)
    CursorUp();
  while (CurrentLine != target && CurrentLine->next)
    CursorDown();
  CursorHome();
  PlaceCursor();
}
