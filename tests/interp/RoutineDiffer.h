// RoutineDiffer: random routines of the shapes the compiled paths take
// (FOR loops on slots, compiled FUNCTIONs, compiled terms of SUM, PRODUCT
// and LIST, plain assignments of numbers and list elements), each run twice
// in this process: once as the calculator runs it (compiled where it can
// be) and once with the trace on, which leaves every step to the general
// walk. The two runs must show the same: each entry's result text, its
// error and the line it names, NoticeText, the polls counted, and every
// variable's value to the bit afterwards. (Where the stack runs out, the
// message alone is compared: the depth it is reached at is the frames'.)
//
// The generator is driven by a seed and makes a case in the work file's
// form (calculator lines, then the subroutine window); sizes are bounded
// so that a case runs in milliseconds. The GoogleTest (DifferTest.cpp)
// runs a fixed row of seeds; fuzz/DifferFuzz.cpp runs as many as libFuzzer
// gives. Neither uses anything of GoogleTest from here.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/MainLoop.h"
#include "compile/StatementCompiler.h"
#include "display/ValueLine.h"
#include "interp/Calls.h"
#include "interp/EntryLines.h"
#include "interp/RunEntry.h"
#include "lang/Cells.h"
#include "lang/LineRecord.h"
#include "names/VariableStore.h"
#include "platform/Heap.h"
#include "platform/Keyboard.h"
#include "platform/PendingError.h"
#include "platform/Printer.h"
#include "platform/ProgramState.h"
#include "platform/RunSignals.h"
#include "screen/LineStore.h"
#include "value/Settings.h"

struct DifferCase {
  std::vector<std::string> calculator;  // entries run first, both ways alike
  std::vector<std::string> routines;    // the subroutine window's lines
  std::vector<std::string> entries;     // the entries compared
};

// The case as a work file: `qk FILE -e ENTRY` replays an entry.
inline std::string WorkFileText(const DifferCase& c) {
  std::string text;
  for (const std::string& line : c.calculator)
    text += line + "\n";
  text += "\fSubroutine window\n";
  for (const std::string& line : c.routines)
    text += line + "\n";
  return text;
}

// ---------------------------------------------------------------- the generator

class RoutineGenerator {
public:
  explicit RoutineGenerator(uint64_t seed) : rng(seed) {}

  DifferCase Make() {
    DifferCase c;
    // The calculator's variables: Reals mostly, now and then something else.
    for (const char* name : {"a", "b", "s", "t"})
      c.calculator.push_back(std::string(name) + " = " + GlobalValue());
    c.calculator.push_back("l = (1, 2.5, -3, 4, 0.5)");
    pureCount = 1 + Below(3);
    loopCount = 1 + Below(3);
    for (int g = 0; g < pureCount; ++g)
      PureFunction(g, c.routines);
    for (int f = 0; f < loopCount; ++f)
      LoopRoutine(f, c.routines);
    int entries = 2 + Below(3);
    for (int e = 0; e < entries; ++e)
      c.entries.push_back(Entry());
    return c;
  }

private:
  std::mt19937_64 rng;
  int pureCount = 0, loopCount = 0;
  // What a formula being made may read and call.
  std::vector<std::string> reals;  // names that hold numbers here
  std::vector<std::string> lists;  // names that hold lists here
  int callable = 0;                // G0 .. G(callable - 1)
  bool pure = false;               // a FUNCTION of its parameters only
  bool onSlots = false;            // a routine of only what a FOR loop on slots takes (mostly)
  int loopNest = 0;
  int counters = 0;     // WHILE and REPEAT counters made in this routine
  int budget = 0;       // lines left for this routine
  int ifNest = 0;       // IF blocks around the line being made
  bool inWide = false;  // in a FOR counting on the edges of whole numbers

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  template <typename T> const T& Pick(const std::vector<T>& v) { return v[Below(int(v.size()))]; }
  const char* Pick(std::initializer_list<const char*> v) { return v.begin()[Below(int(v.size()))]; }

  std::string GlobalValue() {
    if (Chance(0.1))
      return Pick({"SQRT(-2)", "1/0", "x + 1", "&10^40", "(1, 2)", "#FF", "1E36"});
    return Constant();
  }
  std::string Constant() {
    if (Chance(onSlots ? 0.97 : 0.9))
      return Pick(
          {"0", "1", "2", "3", "5", "0.5", "0.1", "(-1)", "(-2.5)", "7", "10", "1.5", "0.25"});
    // (A negative constant in parentheses: "2 * -1" is no formula.)
    return Pick({"1E37", "3E36", "1E-30", "2^40", "1E13", "(-1E20)", "1E-9", "SQRT(-1)", "1/0",
                 "2^38", "0.1*3", "1E36*9"});
  }
  std::string Name() {
    if (!reals.empty() && Chance(pure ? 0.95 : 0.75))
      return Pick(reals);
    return Pick({"a", "b", "s", "t"});
  }
  std::string Exponent() {
    if (Chance(0.6))
      return Pick({"2", "3", "-1", "0.5", "2.5", "-2", "0", "4", "17", "-3", "1.5"});
    return Leaf();
  }
  std::string Leaf() { return Chance(0.6) ? Name() : Constant(); }
  std::string Index() {
    if (!reals.empty() && Chance(0.5))
      return "1 + INT(ABS(" + Pick(reals) + ")) MOD 5";
    return Pick({"1", "2", "3", "1", "2", "3", "5", "6", "0"});
  }

  std::string Expression(int depth = 0) {
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (depth >= 3 || r < 0.3)
      return Leaf();
    if (r < 0.62) {
      const char* op = Pick({"+", "-", "*", "/", "+", "-", "*", "DIV", "MOD", "^"});
      std::string right = std::string(op) == "^" ? Exponent() : Expression(depth + 1);
      return "(" + Expression(depth + 1) + " " + op + " " + right + ")";
    }
    if (r < 0.72) {
      std::string f = Pick({"SIN", "COS", "SQRT", "LN", "ABS", "EXP", "INT", "-"});
      std::string e = f + "(" + Expression(depth + 1) + ")";
      return f == "-" ? "(" + e + ")" : e;  // "2 - -(x)" is no formula
    }
    if (r < 0.82 && callable > 0) {
      int g = Below(callable);
      if (g == 1)
        return "G1(" + Expression(depth + 1) + ", " + Expression(depth + 1) + ")";
      return "G" + std::to_string(g) + "(" + Expression(depth + 1) + ")";
    }
    if (r < 0.9 && !pure && !onSlots) {
      // A sum, product or list over its own index.
      std::string saved = Join(reals);
      reals.push_back("k");
      std::string term = Expression(depth + 1);
      reals.pop_back();
      const char* kind = Pick({"SUM", "SUM", "PRODUCT", "LENGTH(LIST"});
      std::string range =
          Pick({"1, 5", "1, 12", "0, 1, 0.1", "10, 1, -1", "1, 0", "-3, 3", "1, 3, 0.5", "2, 2"});
      // A bound from the routine's parameter, which it keeps within 12 (a
      // bound from an index would grow nested sums as its cube, one from
      // another name as far as the name goes).
      if (std::find(reals.begin(), reals.end(), "n") != reals.end() && Chance(0.3))
        range = "1, n";
      std::string text = std::string(kind) + "(" + term + ", k, " + range + ")";
      return std::string(kind) == "LENGTH(LIST" ? text + ")" : text;
    }
    if (!lists.empty() && !pure && !onSlots)
      return Pick(lists) + "[" + Index() + "]";
    return Leaf();
  }
  static std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v)
      s += x;
    return s;
  }
  std::string Comparison() {
    return Expression(1) + " " + Pick({"<", "<=", ">", ">=", "==", "<>"}) + " " + Expression(1);
  }
  std::string Condition() {
    if (onSlots && Chance(0.95))
      return Comparison();
    if (Chance(0.15))
      return Comparison() + " " + Pick({"AND", "OR"}) + " " + Comparison();
    if (Chance(0.05))
      return Expression(1);  // no Boolean: the runner says what it says
    return Comparison();
  }

  // A FUNCTION of IF, ELSE IF, ELSE and RETURN on its parameters, the
  // shape CompiledRoutine takes; G0 recursive on a guard.
  void PureFunction(int g, std::vector<std::string>& out) {
    pure = true;
    callable = g;  // the ones made before it
    reals = g == 1 ? std::vector<std::string>{"x", "y"} : std::vector<std::string>{"x"};
    out.push_back(g == 1 ? "FUNCTION G1(x, y)" : "FUNCTION G" + std::to_string(g) + "(x)");
    std::string deep;
    if (g == 0) {
      // (A recursion past the compiled frames is DEPTH(1200) of the
      // table test: here, called from loops, it would take seconds.)
      deep = Pick({"12", "20", "3"});
      out.push_back("IF x < 1");
      out.push_back("RETURN " + Expression(1));
      out.push_back("ELSE IF x > " + deep);
      out.push_back("RETURN " + Expression(1));
      out.push_back("END");
    }
    int ifs = Below(3);
    for (int n = 0; n < ifs; ++n) {
      out.push_back("IF " + Condition());
      out.push_back("RETURN " + Expression());
      int elses = Below(3);
      for (int e = 0; e < elses; ++e) {
        if (Chance(0.6)) {
          out.push_back("ELSE IF " + Condition());
        } else {
          out.push_back("ELSE");
          e = elses;
        }
        out.push_back("RETURN " + Expression());
      }
      out.push_back("END");
    }
    if (Chance(0.95)) {
      std::string last = Expression();
      if (g == 0)
        last += std::string(" + G0(x - ") + Pick({"1", "1", "2", "0.5"}) + ")";
      if (g == 0 && (deep == "3" || deep == "12") && Chance(0.2))  // two calls: kept shallow
        last += " * G0(x - 3)";
      out.push_back("RETURN " + last);
    }
    out.push_back("END");
    pure = false;
  }

  // A FUNCTION or PROCEDURE of FOR loops and the lines they hold.
  void LoopRoutine(int f, std::vector<std::string>& out) {
    bool procedure = f == 2;
    onSlots = Chance(0.5);
    callable = pureCount;
    reals = {"n"};
    lists.clear();
    counters = 0;
    loopNest = 0;
    budget = 14 + Below(10);
    out.push_back(std::string(procedure ? "PROCEDURE P" : "FUNCTION F") + std::to_string(f) +
                  "(n)");
    // n bounds the loops' counts.
    out.push_back("IF n > 12");
    out.push_back("n = 12");
    out.push_back("ELSE IF n < -12");
    out.push_back("n = -12");
    out.push_back("END");
    for (const char* name : {"u", "v", "w"})
      if (Chance(0.8)) {
        out.push_back(std::string(name) + " = " + (Chance(0.8) ? Constant() : Expression(1)));
        reals.push_back(name);
      }
    if (Chance(onSlots ? 0.1 : 0.5)) {
      out.push_back(Chance(0.5) ? "m = ()" : "m = (0, 0, 0)");
      lists.push_back("m");
    }
    if (Chance(onSlots ? 0.05 : 0.3))
      lists.push_back("l");
    int loops = 1 + Below(2);
    for (int k = 0; k < loops && budget > 0; ++k)
      ForLoop(out);
    if (!procedure)
      out.push_back("RETURN " + Expression());
    out.push_back("END");
    onSlots = false;
  }

  void ForLoop(std::vector<std::string>& out) {
    static const char* names[] = {"i", "j", "k9"};
    std::string name = names[loopNest];
    std::string from, to, step;
    double stepSign = 1;
    bool wide = false;
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (r < 0.35) {
      from = Pick({"1", "0", "-2", "3"});
      to = Pick({"n", "5", "10", "4", "1", "0", "7.5"});
    } else if (r < 0.55) {
      from = Pick({"0", "1", "-1"});
      to = Pick({"1", "2", "n / 4", "0.95"});
      step = Pick({"0.1", "0.25", "0.3", "1/3"});
    } else if (r < 0.7) {
      from = Pick({"10", "n", "5", "3.5"});
      to = Pick({"1", "-2", "0"});
      step = Pick({"-1", "-3", "-0.5", "-2.5"});
      stepSign = -1;
    } else if (r < 0.78 && loopNest > 0) {
      from = "i";  // the inner limits from the outer variable
      to = Pick({"5", "n", "i + 3"});
    } else if (r < 0.84 && loopNest > 0) {
      from = "1";
      to = "3";
      step = Pick({"3 - i", "i - 2", "2 - i"});  // STEP 0 at some turn
      stepSign = 0;
    } else if (r < 0.9) {
      // Counts on the edges of whole numbers: a span and a step of as
      // many turns as a short loop.
      const char* spans[][2] = {{"4", "1"},         {"2^36 * 3", "2^36"}, {"3E8", "1E8"},
                                {"3E8", "1E8 - 1"}, {"2.5", "0.5"},       {"2^37", "2^36 + 1"}};
      int s = Below(6);
      wide = true;  // no FOR inside takes its limits from this one's variable
      from = Pick({"-2^38", "2^38 - 3", "1E13", "0", "2^38 + 1"});
      to = from + " + " + spans[s][0];
      step = spans[s][1];
    } else {
      from = Pick({"1", "0"});
      to = Pick({"10.9999999999", "3", "n"});
      step = Pick({"2", "1", "0.5"});
    }
    if (name == "i" || name == "j")
      reals.push_back(name);
    else
      reals.push_back(name);
    out.push_back("FOR " + name + " = " + from + " TO " + to +
                  (step.empty() ? "" : " STEP " + step));
    ++loopNest;
    bool wasWide = inWide;
    inWide = inWide || wide;
    int lines = 1 + Below(4);
    for (int n = 0; n < lines && budget > 0; ++n)
      Statement(out, name, stepSign);
    inWide = wasWide;
    --loopNest;
    out.push_back("END");
    reals.pop_back();
  }

  void Assignment(std::vector<std::string>& out) {
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (r < 0.12 && !lists.empty()) {
      std::string list = Pick(lists);
      if (Chance(0.6))
        out.push_back(list + " = " + list + " | (" + Expression(1) + ")");
      else
        out.push_back(list + "[" + Index() + "] = " + Expression(1));
      return;
    }
    std::string target = Pick({"u", "v", "w", "s", "t", "u", "v"});
    std::string value = Chance(0.5)
                            ? target + " " + Pick({"+", "-", "*", "+"}) + " " + Expression(1)
                            : Expression();
    out.push_back(target + " = " + value);
    if (std::find(reals.begin(), reals.end(), target) == reals.end())
      reals.push_back(target);
  }

  void Statement(std::vector<std::string>& out, const std::string& loopVar, double stepSign) {
    --budget;
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (r < 0.45) {
      Assignment(out);
    } else if (r < 0.55 && !inWide && (loopNest < 2 || (loopNest < 3 && Chance(0.3)))) {
      ForLoop(out);
    } else if (r < 0.68 && ifNest < 2) {
      ++ifNest;
      out.push_back("IF " + Condition());
      Statement(out, loopVar, stepSign);
      int elses = Below(3);
      for (int e = 0; e < elses; ++e) {
        if (Chance(0.6)) {
          out.push_back("ELSE IF " + Condition());
        } else {
          out.push_back("ELSE");
          e = elses;
        }
        Statement(out, loopVar, stepSign);
      }
      out.push_back("END");
      --ifNest;
    } else if (r < 0.76 && counters < 3) {
      // WHILE or REPEAT on a counter of their own, so that they end.
      std::string c = "c" + std::to_string(++counters);
      std::string turns = Pick({"3", "5", "2", "0"});
      out.push_back(c + " = 0");
      bool repeat = Chance(0.4);
      std::string test = c + (repeat ? " >= " : " < ") + turns;
      if (Chance(0.25))
        test += std::string(repeat ? " OR " : " AND ") + Comparison();
      out.push_back(repeat ? "REPEAT" : "WHILE " + test);
      out.push_back(c + " = " + c + " + 1");
      reals.push_back(c);
      Statement(out, loopVar, stepSign);
      if (Chance(0.5))
        Statement(out, loopVar, stepSign);
      reals.pop_back();
      out.push_back(repeat ? "UNTIL " + test : "END");
    } else if (r < 0.82) {
      out.push_back("IF " + Condition());
      out.push_back(Chance(0.7) ? "EXIT" : "RETURN " + Expression(1));
      out.push_back("END");
    } else if (r < 0.87 && stepSign != 0) {
      // The body moves the FOR variable, on the way the loop goes.
      out.push_back(loopVar + " = " + loopVar + (stepSign > 0 ? " + " : " - ") +
                    Pick({"0.5", "1", "1.5", "0.05"}));
    } else {
      Assignment(out);
    }
  }

  std::string Argument() {
    if (Chance(0.85))
      return Pick({"0", "1", "2", "3", "5", "8", "12", "4.5", "-1", "0.5", "7"});
    return Pick({"1E37", "SQRT(-1)", "x", "1/0", "a", "1E-30", "25"});
  }
  std::string Entry() {
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    reals = {"a", "b", "s", "t"};
    lists = {"l"};
    callable = pureCount;
    if (r < 0.55) {
      int f = Below(loopCount);
      return std::string(f == 2 ? "P" : "F") + std::to_string(f) + "(" + Argument() + ")";
    }
    if (r < 0.75) {
      int g = Below(pureCount);
      return g == 1 ? "G1(" + Argument() + ", " + Argument() + ")"
                    : "G" + std::to_string(g) + "(" + Argument() + ")";
    }
    if (r < 0.9) {
      reals.push_back("k");
      std::string term = Expression();
      return std::string(Pick({"SUM", "PRODUCT", "LIST"})) + "(" + term + ", k, " +
             Pick({"1, 30", "1, 8", "0, 1, 0.1", "5, 1, -0.5", "1, 60", "1E13, 1E13 + 9"}) + ")";
    }
    return Expression();
  }
};

// ---------------------------------------------------------------- the runs

// Runs an entry as the main loop does: the label, the value or the error.
inline std::string DifferRun(const std::string& entry) {
  ResetPass();
  ReleaseTemporaries();
  EditLine* line = NewDetachedLine(entry);
  CompileLine(LastPiece(line));
  std::string label;
  Cell* result = nullptr;
  RunCompiledEntry(line, label, result, false);
  std::string text;
  if (!ErrorText.empty())
    text = "error: " + ErrorText;
  else if (!label.empty())
    text = label;
  else if (result)
    text = ValueLine(result, false, 255);
  FreeCells(result);
  FreeDetachedLine(line);
  return text;
}

// Every number of a value to the bit, its shape and (for what is no
// number) its text.
inline void DifferBits(const Cell* c, std::string& out) {
  for (; c; c = c->next) {
    out += std::to_string(int(c->kind)) + ":";
    if (c->kind == CellKind::List) {
      out += "(";
      DifferBits(c->elements, out);
      out += ")";
      continue;
    }
    if (c->kind == CellKind::Constant) {
      uint64_t re, im;
      std::memcpy(&re, &c->value.re.x, 8);
      std::memcpy(&im, &c->value.im.x, 8);
      out += std::to_string(int(c->value.kind)) + ":" + std::to_string(re) + ":" +
             std::to_string(im) + " ";
    }
  }
}

// How deep a value's cells nest, counted up to `limit` (no further: the
// count itself recurses).
inline int DifferDepth(const Cell* c, int limit) {
  int deepest = 0;
  for (; c && deepest < limit; c = c->next)
    for (const Cell* inner : {c->operands, c->elements, c->args})
      if (inner)
        deepest = std::max(deepest, 1 + DifferDepth(inner, limit - 1));
  return deepest;
}

// Every variable of the store, newest first: name, kind and value (its
// text where it nests within what the text's writer takes).
inline std::string DifferVariables() {
  std::string out;
  for (VariableRecord* r = VariableTop; r; r = r->older) {
    out += std::string(r->name) + "/" + std::to_string(int(r->kind)) + "=";
    if (r->value) {
      DifferBits(r->value, out);
      int depth = DifferDepth(r->value, 2000);
      out += depth < 2000 ? "'" + ValueLine(r->value, false, 255) + "'" : "deep";
    }
    out += "; ";
  }
  return out;
}

// What one entry showed and left.
struct DifferStep {
  std::string shown;  // the label, the value, or "error: " and the message
  int errorLine = -2;
  std::string notice;
  int polls = 0;
  std::string variables;
};

constexpr int DifferPollsUnrefreshed = -100000000;  // no Working line refresh in a run

// Runs the case's entries one way: the walk (trace on) or not. `pollStart`
// is PollCount at each entry's start. With `stopAt` >= 0 an ESC is waiting
// from the entry's start after `stopDelay` microseconds (a thread types
// it) in entry `stopAt`; with a negative `stopDelay` it waits before the
// entry starts. With `freshLines` each entry has the window
// compiled anew; without, the entries share its lines as the calculator's
// entries do.
inline std::vector<DifferStep> RunDifferCase(const DifferCase& c, bool walk,
                                             const std::string& trace, int pollStart,
                                             int stopAt = -1, int stopDelay = 0,
                                             bool freshLines = false) {
  ClearVariables();
  ResetSettings();
  ClearKeys();
  EditLine* oldFirst = SubroutineSlot.firstLine;
  SubroutineSlot.firstLine = nullptr;  // the window's lines are these alone
  std::vector<EditLine*> lines = CompiledSubroutineLines(c.routines);
  SubroutineSlot.firstLine = lines.empty() ? nullptr : lines.front();
  for (const std::string& entry : c.calculator) {
    DifferRun(entry);
    ErrorText.clear();
  }
  std::vector<DifferStep> steps;
  for (size_t e = 0; e < c.entries.size(); ++e) {
    if (freshLines && e > 0) {
      // Compiled again: nothing a line's cells noted in one entry (which
      // operators gave no plain value) carries into the next.
      SubroutineSlot.firstLine = nullptr;
      for (EditLine* line : lines)
        FreeLine(line);
      lines = CompiledSubroutineLines(c.routines);
      SubroutineSlot.firstLine = lines.empty() ? nullptr : lines.front();
    }
    std::remove(trace.c_str());
    SetPrinterFile(trace);
    ResetPass();
    ReleaseTemporaries();
    EditLine* line = NewDetachedLine(c.entries[e]);
    CompileLine(LastPiece(line));
    std::thread typist;
    if (int(e) == stopAt && stopDelay < 0)
      PushKey(27);  // waiting before the entry starts: read by its first poll
    else if (int(e) == stopAt)
      typist = std::thread([stopDelay] {
        std::this_thread::sleep_for(std::chrono::microseconds(stopDelay));
        PushKey(27);
      });
    TraceOn = walk;
    PollCount = pollStart;
    std::string label;
    Cell* result = nullptr;
    RunCompiledEntry(line, label, result, false);
    DifferStep step;
    step.polls = PollCount;
    TraceOn = false;
    if (typist.joinable())
      typist.join();
    ClearKeys();
    ClosePrinter();
    if (!ErrorText.empty())
      step.shown = "error: " + ErrorText;
    else if (!label.empty())
      step.shown = label;
    else if (result)
      step.shown = ValueLine(result, false, 255);
    for (size_t k = 0; k < lines.size(); ++k)
      if (lines[k] == ErrorLine)
        step.errorLine = int(k);
    if (!ErrorLine)
      step.errorLine = -1;
    step.notice = NoticeText;
    FreeCells(result);
    FreeDetachedLine(line);
    ErrorText.clear();
    NoticeText.clear();
    step.variables = DifferVariables();
    steps.push_back(step);
  }
  std::remove(trace.c_str());
  SubroutineSlot.firstLine = nullptr;
  for (EditLine* line : lines)
    FreeLine(line);
  SubroutineSlot.firstLine = oldFirst;
  ClearVariables();
  ReleaseTemporaries();
  return steps;
}

// The first difference between two runs, "" when none.
inline std::string DifferDifference(const std::vector<DifferStep>& fast,
                                    const std::vector<DifferStep>& walk, const DifferCase& c) {
  for (size_t e = 0; e < fast.size() && e < walk.size(); ++e) {
    const DifferStep &x = fast[e], &y = walk[e];
    std::string what;
    // Where the stack runs out depends on the frames of each path (the
    // trace's are larger): the message must agree, not the steps taken.
    bool stackOut = x.shown.find("Formula is too complex") != std::string::npos;
    if (x.shown != y.shown)
      what = "shown '" + x.shown + "' / '" + y.shown + "'";
    else if (stackOut)
      return "";  // the line it ran out at and what follows depend on the stack
    else if (x.errorLine != y.errorLine)
      what = "error line " + std::to_string(x.errorLine) + " / " + std::to_string(y.errorLine);
    else if (x.notice != y.notice)
      what = "notice '" + x.notice + "' / '" + y.notice + "'";
    else if (x.polls != y.polls)
      what = "polls " + std::to_string(x.polls) + " / " + std::to_string(y.polls);
    else if (x.variables != y.variables)
      what = "variables\n  " + x.variables + "\n  " + y.variables;
    if (!what.empty())
      return "entry " + c.entries[e] + ": " + what + " (compiled / walk)";
  }
  return "";
}
