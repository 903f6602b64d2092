// Keyboard: the typed-ahead queue. A mutex guards the codes; an atomic count
// mirrors their number so that KeyPressed needs no lock and no system call.
#include "platform/Keyboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/Backend.h"

std::atomic<int> KeyQueue::QueuedCodes{0};

namespace {

constexpr size_t MaxQueuedCodes = 1 << 16;  // a runaway paste is cut here, not kept in memory

std::mutex QueueLock;
std::condition_variable QueueFilled;
std::deque<int> Codes;            // guarded by QueueLock
using KeyQueue::QueuedCodes;      // Codes.size()

// Appends codes as one unit, so that a reader never sees the 0 of a
// two-code key without its second code.
void PushCodes(const int* codes, int count) {
  {
    std::lock_guard<std::mutex> hold(QueueLock);
    if (Codes.size() + count > MaxQueuedCodes)
      return;
    for (int i = 0; i < count; i++)
      Codes.push_back(codes[i]);
    QueuedCodes.store(static_cast<int>(Codes.size()), std::memory_order_release);
  }
  QueueFilled.notify_all();
}

}  // namespace

int ReadKey() {
  while (!KeyPressed())
    BackendWaitKey();
  std::lock_guard<std::mutex> hold(QueueLock);
  int code = Codes.front();
  Codes.pop_front();
  QueuedCodes.store(static_cast<int>(Codes.size()), std::memory_order_release);
  return code;
}

void PushKey(int code) { PushCodes(&code, 1); }

void PushTwoCodeKey(int code) {
  const int codes[2] = {0, code};
  PushCodes(codes, 2);
}

void PushKeyValue(int key) {
  if (key >= TwoCodeKey)
    PushTwoCodeKey(key - TwoCodeKey);
  else
    PushKey(key);
}

void ClearKeys() {
  std::lock_guard<std::mutex> hold(QueueLock);
  Codes.clear();
  QueuedCodes.store(0, std::memory_order_release);
}

bool WaitForKeys(int milliseconds) {
  std::unique_lock<std::mutex> hold(QueueLock);
  auto waiting = [] { return !Codes.empty(); };
  if (milliseconds < 0) {
    QueueFilled.wait(hold, waiting);
    return true;
  }
  return QueueFilled.wait_for(hold, std::chrono::milliseconds(milliseconds), waiting);
}

void DiscardTypedAhead() {
  if (!HeadlessRunning()) ClearKeys();
}

int GetKey() {
  int c = ReadKey();
  if (c == 0)
    return 300 + ReadKey();
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}
