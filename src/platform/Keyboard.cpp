// Keyboard: the typed-ahead queue. A mutex guards the codes; atomic counts
// mirror their number (all, and the typed ones) so that KeyPressed needs no
// lock and no system call.
#include "platform/Keyboard.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/Backend.h"

std::atomic<int> KeyQueue::QueuedCodes{0};
std::atomic<int> KeyQueue::TypedCodes{0};

namespace {

constexpr size_t MaxQueuedCodes = 1 << 16;  // a runaway paste is cut here, not kept in memory

struct QueuedCode {
  int code;          // 0 to 255: one code of a key
  bool pasted;       // part of a bracketed paste
  MouseEvent mouse;  // the report, on the second code of Keys::Mouse
};

// The queue the input thread fills and the key reader empties.
struct GuardedQueue {
  std::mutex Lock;
  std::condition_variable Filled;  // told when codes are added
  std::deque<QueuedCode> Codes;    // guarded by Lock
  int TypedInQueue = 0;            // guarded by Lock: the codes of Codes not pasted
  long PasteCut = 0;               // guarded by Lock: pasted codes that did not fit
};
GuardedQueue Queue;
using KeyQueue::QueuedCodes;  // Queue.Codes.size()
using KeyQueue::TypedCodes;   // Queue.TypedInQueue

// The key last read, as the one thread that reads keys saw it.
struct LastReadKey {
  bool Pasted = false;  // it came in a bracketed paste
  MouseEvent Mouse;     // the report of the last Keys::Mouse
};
LastReadKey LastRead;

void PublishCounts() {
  TypedCodes.store(Queue.TypedInQueue, std::memory_order_release);
  QueuedCodes.store(static_cast<int>(Queue.Codes.size()), std::memory_order_release);
}

// Appends codes as one unit, so that a reader never sees the 0 of a
// two-code key without its second code. A paste is cut to what fits; keys
// that do not fit are dropped.
void PushCodes(const QueuedCode* codes, size_t count) {
  {
    std::lock_guard<std::mutex> hold(Queue.Lock);
    size_t room = MaxQueuedCodes - Queue.Codes.size();
    if (count > room && !codes[0].pasted)
      return;
    if (count > room)
      Queue.PasteCut += static_cast<long>(count - room);
    for (size_t i = 0; i < count && i < room; i++) {
      Queue.Codes.push_back(codes[i]);
      Queue.TypedInQueue += codes[i].pasted ? 0 : 1;
    }
    PublishCounts();
  }
  Queue.Filled.notify_all();
}

void PushTyped(std::initializer_list<int> codes, const MouseEvent& mouse = {}) {
  QueuedCode list[2];
  size_t n = 0;
  for (int c : codes)
    list[n++] = {c, false, mouse};
  PushCodes(list, n);
}

// Takes Codes[at] (the lock held).
QueuedCode TakeAt(size_t at) {
  QueuedCode c = Queue.Codes[at];
  Queue.Codes.erase(Queue.Codes.begin() + static_cast<std::ptrdiff_t>(at));
  Queue.TypedInQueue -= c.pasted ? 0 : 1;
  PublishCounts();
  return c;
}

}  // namespace

int ReadKey() {
  while (!CodesWaiting())
    BackendWaitKey();
  std::lock_guard<std::mutex> hold(Queue.Lock);
  QueuedCode c = TakeAt(0);
  LastRead.Pasted = c.pasted;
  LastRead.Mouse = c.mouse;
  return c.code;
}

int ReadTypedKey() {
  std::lock_guard<std::mutex> hold(Queue.Lock);
  if (Queue.TypedInQueue == 0)
    return -1;
  size_t at = 0;
  while (Queue.Codes[at].pasted)
    at++;
  return TakeAt(at).code;
}

bool KeyWasPasted() { return LastRead.Pasted; }

MouseEvent LastMouse() { return LastRead.Mouse; }

void PushKey(int code) { PushTyped({code}); }

void PushTwoCodeKey(int code) { PushTyped({0, code}); }

void PushKeyValue(int key) {
  if (key >= TwoCodeKey)
    PushTwoCodeKey(key - TwoCodeKey);
  else
    PushKey(key);
}

void PushPaste(std::string_view codes) {
  std::vector<QueuedCode> list;
  list.reserve(codes.size());
  for (char c : codes)
    list.push_back({static_cast<uint8_t>(c), true, {}});
  PushCodes(list.data(), list.size());
}

void PushMouse(const MouseEvent& event) { PushTyped({0, Keys::Mouse - TwoCodeKey}, event); }

// Drops the rest of a paste whose first code was just read.
static void DropPasteRest() {
  if (!LastRead.Pasted)
    return;
  std::lock_guard<std::mutex> hold(Queue.Lock);
  while (!Queue.Codes.empty() && Queue.Codes.front().pasted)
    Queue.Codes.pop_front();
  PublishCounts();
}

bool NextCodePasted() {
  std::lock_guard<std::mutex> hold(Queue.Lock);
  return !Queue.Codes.empty() && Queue.Codes.front().pasted;
}

long TakePasteCutCount() {
  std::lock_guard<std::mutex> hold(Queue.Lock);
  long n = Queue.PasteCut;
  Queue.PasteCut = 0;
  return n;
}

void ClearKeys() {
  std::lock_guard<std::mutex> hold(Queue.Lock);
  Queue.Codes.clear();
  Queue.TypedInQueue = 0;
  PublishCounts();
}

bool WaitForKeys(int milliseconds) {
  std::unique_lock<std::mutex> hold(Queue.Lock);
  auto waiting = [] { return !Queue.Codes.empty(); };
  if (milliseconds < 0) {
    Queue.Filled.wait(hold, waiting);
    return true;
  }
  return Queue.Filled.wait_for(hold, std::chrono::milliseconds(milliseconds), waiting);
}

void DiscardTypedAhead() {
  if (!HeadlessRunning()) ClearKeys();
}

int GetKey() {
  int c = ReadKey();
  while (KeyWasPasted()) {
    DropPasteRest();
    c = ReadKey();
  }
  if (c == 0)
    return 300 + ReadKey();
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}
