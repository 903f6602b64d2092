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

std::mutex QueueLock;
std::condition_variable QueueFilled;
std::deque<QueuedCode> Codes;  // guarded by QueueLock
int TypedInQueue = 0;          // guarded by QueueLock: the codes of Codes not pasted
long PasteCut = 0;             // guarded by QueueLock: pasted codes that did not fit
using KeyQueue::QueuedCodes;   // Codes.size()
using KeyQueue::TypedCodes;    // TypedInQueue
// Read by the one thread that reads keys.
bool LastPasted = false;
MouseEvent LastMouseEvent;

void PublishCounts() {
  TypedCodes.store(TypedInQueue, std::memory_order_release);
  QueuedCodes.store(static_cast<int>(Codes.size()), std::memory_order_release);
}

// Appends codes as one unit, so that a reader never sees the 0 of a
// two-code key without its second code. A paste is cut to what fits; keys
// that do not fit are dropped.
void PushCodes(const QueuedCode* codes, size_t count) {
  {
    std::lock_guard<std::mutex> hold(QueueLock);
    size_t room = MaxQueuedCodes - Codes.size();
    if (count > room && !codes[0].pasted)
      return;
    if (count > room)
      PasteCut += static_cast<long>(count - room);
    for (size_t i = 0; i < count && i < room; i++) {
      Codes.push_back(codes[i]);
      TypedInQueue += codes[i].pasted ? 0 : 1;
    }
    PublishCounts();
  }
  QueueFilled.notify_all();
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
  QueuedCode c = Codes[at];
  Codes.erase(Codes.begin() + static_cast<std::ptrdiff_t>(at));
  TypedInQueue -= c.pasted ? 0 : 1;
  PublishCounts();
  return c;
}

}  // namespace

int ReadKey() {
  while (!CodesWaiting())
    BackendWaitKey();
  std::lock_guard<std::mutex> hold(QueueLock);
  QueuedCode c = TakeAt(0);
  LastPasted = c.pasted;
  LastMouseEvent = c.mouse;
  return c.code;
}

int ReadTypedKey() {
  std::lock_guard<std::mutex> hold(QueueLock);
  if (TypedInQueue == 0)
    return -1;
  size_t at = 0;
  while (Codes[at].pasted)
    at++;
  return TakeAt(at).code;
}

bool KeyWasPasted() { return LastPasted; }

MouseEvent LastMouse() { return LastMouseEvent; }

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
  if (!LastPasted)
    return;
  std::lock_guard<std::mutex> hold(QueueLock);
  while (!Codes.empty() && Codes.front().pasted)
    Codes.pop_front();
  PublishCounts();
}

bool NextCodePasted() {
  std::lock_guard<std::mutex> hold(QueueLock);
  return !Codes.empty() && Codes.front().pasted;
}

long TakePasteCutCount() {
  std::lock_guard<std::mutex> hold(QueueLock);
  long n = PasteCut;
  PasteCut = 0;
  return n;
}

void ClearKeys() {
  std::lock_guard<std::mutex> hold(QueueLock);
  Codes.clear();
  TypedInQueue = 0;
  PublishCounts();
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
  while (KeyWasPasted()) {
    DropPasteRest();
    c = ReadKey();
  }
  if (c == 0)
    return 300 + ReadKey();
  return c >= 'a' && c <= 'z' ? c - 32 : c;
}
