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

std::atomic<int> KeyQueue::QueuedCodes{0};
std::atomic<int> KeyQueue::TypedCodes{0};
KeyFeederRoutines KeyFeeder;

namespace {

constexpr size_t MaxQueuedCodes = 1 << 16;  // a runaway paste is cut here, not kept in memory

struct QueuedCode {
  int code;          // 0 to 255: one code of a key
  bool pasted;       // part of a bracketed paste
  MouseEvent mouse;  // the report, on the second code of Keys::Mouse
};

// The queue the input thread fills and the key reader empties.
struct GuardedQueue {
  std::mutex lock;                 // held by both threads round each use
  std::condition_variable filled;  // told when codes are added
  std::deque<QueuedCode> codes;    // guarded by lock
  int typedInQueue = 0;            // guarded by lock: the codes of codes not pasted
  long pasteCut = 0;               // guarded by lock: pasted codes that did not fit
};
GuardedQueue Queue;
using KeyQueue::QueuedCodes;  // Queue.codes.size()
using KeyQueue::TypedCodes;   // Queue.typedInQueue

// The key last read, as the one thread that reads keys saw it.
struct LastReadKey {
  bool pasted = false;  // it came in a bracketed paste
  MouseEvent mouse;     // the report of the last Keys::Mouse
};
LastReadKey LastRead;

void PublishCounts() {
  TypedCodes.store(Queue.typedInQueue, std::memory_order_release);
  QueuedCodes.store(static_cast<int>(Queue.codes.size()), std::memory_order_release);
}

// Appends codes as one unit, so that a reader never sees the 0 of a
// two-code key without its second code. A paste is cut to what fits; keys
// that do not fit are dropped.
void PushCodes(const QueuedCode* codes, size_t count) {
  {
    std::lock_guard<std::mutex> hold(Queue.lock);
    size_t room = MaxQueuedCodes - Queue.codes.size();
    if (count > room && !codes[0].pasted)
      return;
    if (count > room)
      Queue.pasteCut += static_cast<long>(count - room);
    for (size_t i = 0; i < count && i < room; i++) {
      Queue.codes.push_back(codes[i]);
      Queue.typedInQueue += codes[i].pasted ? 0 : 1;
    }
    PublishCounts();
  }
  Queue.filled.notify_all();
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
  QueuedCode c = Queue.codes[at];
  Queue.codes.erase(Queue.codes.begin() + static_cast<std::ptrdiff_t>(at));
  Queue.typedInQueue -= c.pasted ? 0 : 1;
  PublishCounts();
  return c;
}

}  // namespace

int ReadKey() {
  while (!CodesWaiting()) {
    if (KeyFeeder.waitKey)
      KeyFeeder.waitKey();
    else
      PushKey(Keys::Escape);  // nobody can type: see KeyFeederRoutines
  }
  std::lock_guard<std::mutex> hold(Queue.lock);
  QueuedCode c = TakeAt(0);
  LastRead.pasted = c.pasted;
  LastRead.mouse = c.mouse;
  return c.code;
}

int ReadTypedKey() {
  std::lock_guard<std::mutex> hold(Queue.lock);
  if (Queue.typedInQueue == 0)
    return -1;
  size_t at = 0;
  while (Queue.codes[at].pasted)
    at++;
  return TakeAt(at).code;
}

bool KeyWasPasted() { return LastRead.pasted; }

MouseEvent LastMouse() { return LastRead.mouse; }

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
  if (!LastRead.pasted)
    return;
  std::lock_guard<std::mutex> hold(Queue.lock);
  while (!Queue.codes.empty() && Queue.codes.front().pasted)
    Queue.codes.pop_front();
  PublishCounts();
}

bool NextCodePasted() {
  std::lock_guard<std::mutex> hold(Queue.lock);
  return !Queue.codes.empty() && Queue.codes.front().pasted;
}

long TakePasteCutCount() {
  std::lock_guard<std::mutex> hold(Queue.lock);
  long n = Queue.pasteCut;
  Queue.pasteCut = 0;
  return n;
}

void ClearKeys() {
  std::lock_guard<std::mutex> hold(Queue.lock);
  Queue.codes.clear();
  Queue.typedInQueue = 0;
  PublishCounts();
}

bool WaitForKeys(int milliseconds) {
  std::unique_lock<std::mutex> hold(Queue.lock);
  auto waiting = [] { return !Queue.codes.empty(); };
  if (milliseconds < 0) {
    Queue.filled.wait(hold, waiting);
    return true;
  }
  return Queue.filled.wait_for(hold, std::chrono::milliseconds(milliseconds), waiting);
}

void DiscardTypedAhead() {
  if (!KeyFeeder.script)
    ClearKeys();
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
