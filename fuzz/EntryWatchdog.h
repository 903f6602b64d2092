// EntryWatchdog: what every libFuzzer target over entries shares: an entry
// may rightly compute for minutes (SUM(k^2, k, 1, 10000002) took 51 s under
// the fuzzer's instrumentation and failed the brief run as a timeout), so a
// thread types ESC into one that has run longer than EntryPatience, as a
// user would. StartWatchdog once; EntryStarted and EntryEnded round each entry.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Keyboard.h"

namespace watchdog {

constexpr auto EntryPatience = std::chrono::seconds(2);
using Clock = std::chrono::steady_clock;
inline std::atomic<Clock::rep> EntryStart{0};  // when the running entry began; 0 while none runs

inline void Watch() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Clock::rep start = EntryStart.load();
    if (start && Clock::now().time_since_epoch().count() - start >
                     std::chrono::duration_cast<Clock::duration>(EntryPatience).count()) {
      EntryStart.store(0);
      PushKey(Keys::Escape);
    }
  }
}

}  // namespace watchdog

inline void StartWatchdog() { std::thread(watchdog::Watch).detach(); }
inline void EntryStarted() {
  watchdog::EntryStart.store(watchdog::Clock::now().time_since_epoch().count());
}
inline void EntryEnded() { watchdog::EntryStart.store(0); }
