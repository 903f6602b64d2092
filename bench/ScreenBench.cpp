// The terminal backend's redraw after a typed key: only the changed cells
// are sent, against drawing all 2,000 cells each time, on a curses screen
// that writes to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "modules/StartUp.h"
#include "platform/Console.h"
#include "platform/ScreenDiff.h"

namespace {

struct OffscreenTerminal {
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* in = std::fopen("/dev/null", "r");
  bool ok = out && in && StartOffscreenTerminal("xterm-256color", out, in);
  OffscreenTerminal() {
    InitConsole();
    DrawCalculatorScreen();
    if (ok)
      RedrawOffscreen(true);
  }
  ~OffscreenTerminal() {
    if (ok)
      StopOffscreenTerminal();
    if (out)
      std::fclose(out);
    if (in)
      std::fclose(in);
  }
};

// A typed key changes one cell of the line area.
void TypeKey(int i) { TextScreen[5][1 + i % 40].ch = static_cast<uint8_t>('a' + i % 26); }

void RedrawAfterKey(benchmark::State& state, bool everything) {
  OffscreenTerminal terminal;
  if (!terminal.ok) {
    state.SkipWithError("curses cannot make a screen for xterm-256color");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    TypeKey(i++);
    RedrawOffscreen(everything);
  }
}

void BM_RedrawChangedCells(benchmark::State& state) { RedrawAfterKey(state, false); }
void BM_RedrawAllCells(benchmark::State& state) { RedrawAfterKey(state, true); }

// The comparison alone, without curses.
void BM_DiffScreenOneChange(benchmark::State& state) {
  static ScreenCell shown[ScreenRows][ScreenColumns];
  static CellChange changes[ScreenRows * ScreenColumns];
  InitConsole();
  DiffScreen(TextScreen, shown, false, changes);
  int i = 0;
  for (auto _ : state) {
    TypeKey(i++);
    benchmark::DoNotOptimize(DiffScreen(TextScreen, shown, true, changes));
  }
}

}  // namespace

BENCHMARK(BM_RedrawChangedCells);
BENCHMARK(BM_RedrawAllCells);
BENCHMARK(BM_DiffScreenOneChange);
