// Heap: every block carries a small header with its size, so that giving a
// block back needs no size from the caller and the use figure stays exact.
#include "platform/Heap.h"
#include "platform/Sanitizer.h"

#include <gmp.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace HeapFigures {
long Budget = DefaultHeapBudget;
long Use = 0;
char* StackLow = nullptr;  // lowest usable address of the main thread's stack
}  // namespace HeapFigures

namespace {

using HeapFigures::Budget;
using HeapFigures::StackLow;
using HeapFigures::Use;

struct BlockHeader {
  size_t size;     // bytes the caller asked for
  size_t padding;  // keeps the caller's block 16-byte aligned; FromChunk: carved from a chunk
};
constexpr size_t FromChunk = 0x43484b;

long Blocks = 0;

// Cells are small and come and go by the thousand at every step: the C
// library's habit of handing freed memory back to the system at once cost
// a brk call per step (221,000 for x = (x, 0) to depth 10,000). The budget
// bounds what is kept anyway.
struct KeepFreedMemory {
  KeepFreedMemory() {
#ifdef M_TRIM_THRESHOLD
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
#endif
  }
} KeepFreed;

}  // namespace

void SetHeapBudget(long bytes) { Budget = bytes; }
long HeapBudget() { return Budget; }
long HeapUse() { return Use; }
long FreeHeap() { return Budget - Use; }
long LargestFreeBlock() { return FreeHeap() > 0 ? FreeHeap() : 0; }
long HeapBlocks() { return Blocks; }

namespace {

// Small blocks (cells, variable records, short digit arrays) that are given
// back are kept for the next request of their size class instead of going
// back to the C library: the figures count them as given back, exactly as
// before. A block of a class always has room for the whole class, so any
// request of the class fits. Under the address sanitizer every block goes
// back at once, so that a use after giving back is still caught.
#if defined(QK_ADDRESS_SANITIZER)
constexpr bool KeepSmallBlocks = false;
#else
constexpr bool KeepSmallBlocks = true;
#endif
constexpr size_t ClassStep = 16;
constexpr size_t LargestKept = 256;
constexpr int ClassCount = LargestKept / ClassStep + 1;
constexpr int KeptPerClass = 4096;  // at most about 1 MB held back in all

struct KeptBlock {
  KeptBlock* next;
};
// The blocks given back and kept for reuse, a list per size class.
struct KeptLists {
  KeptBlock* head[ClassCount] = {};  // the first kept block of each class
  int count[ClassCount] = {};        // blocks kept in each class
};
KeptLists Kept;

size_t ClassOf(size_t bytes) { return (bytes + ClassStep - 1) / ClassStep; }
// What a block of `bytes` is allocated with: the whole of its class when small.
size_t Capacity(size_t bytes) { return bytes <= LargestKept ? ClassOf(bytes) * ClassStep : bytes; }

// Small blocks first taken are carved in turn from chunks of 2 MB taken
// from the system, aligned so that it may back them with huge pages: a
// list of 30,000 cells touched 1,900 pages one fault at a time, each
// handing a zeroed 4 KB page over. The first chunk is left on small pages
// (a short run touches little of it). A block carved so is never given to
// the C library: given back it is kept for its class however many are
// kept, and resized it moves to a block of the new size. What the chunks
// hold is the most small blocks ever taken at once, so a loop's memory
// stays flat as before.
constexpr size_t ChunkBytes = 2 * 1024 * 1024;
struct Chunks {
  char* next = nullptr;  // the first byte not yet carved in the chunk in use
  char* end = nullptr;
  int taken = 0;  // chunks taken from the system
};
Chunks Carved;

// A new chunk from the system, or false (the C library serves the block).
bool NewChunk() {
  size_t span = Carved.taken ? 2 * ChunkBytes : ChunkBytes;
  void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    return false;
  char* start = static_cast<char*>(p);
  if (Carved.taken) {  // the aligned 2 MB within, the rest given back
    auto at = reinterpret_cast<uintptr_t>(start);
    char* aligned = start + ((ChunkBytes - at % ChunkBytes) % ChunkBytes);
    if (aligned > start)
      munmap(start, size_t(aligned - start));
    char* tail = aligned + ChunkBytes;
    if (tail < start + span)
      munmap(tail, size_t(start + span - tail));
    start = aligned;
#ifdef MADV_HUGEPAGE
    madvise(start, ChunkBytes, MADV_HUGEPAGE);
#endif
  }
  ++Carved.taken;
  Carved.next = start;
  Carved.end = start + ChunkBytes;
  return true;
}

// A small block of `capacity` bytes and its header, carved; null when no
// chunk could be had.
BlockHeader* CarvedBlock(size_t capacity) {
  size_t bytes = sizeof(BlockHeader) + capacity;
  if (size_t(Carved.end - Carved.next) < bytes && !NewChunk())
    return nullptr;
  auto* h = reinterpret_cast<BlockHeader*>(Carved.next);
  Carved.next += bytes;
  h->padding = FromChunk;
  return h;
}

}  // namespace

void* HeapTake(size_t bytes) {
  BlockHeader* h = nullptr;
  size_t c = ClassOf(bytes);
  if (KeepSmallBlocks && bytes <= LargestKept && Kept.head[c]) {
    h = reinterpret_cast<BlockHeader*>(Kept.head[c]);
    Kept.head[c] = Kept.head[c]->next;
    --Kept.count[c];
  } else {
    if (KeepSmallBlocks && bytes <= LargestKept)
      h = CarvedBlock(Capacity(bytes));
    if (!h) {
      h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + Capacity(bytes)));
      if (!h)
        std::abort();
      h->padding = 0;
    }
  }
  h->size = bytes;
  Use += static_cast<long>(bytes);
  ++Blocks;
  return h + 1;
}

void HeapGive(void* block) {
  if (!block)
    return;
  BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
  size_t bytes = h->size;
  Use -= static_cast<long>(bytes);
  --Blocks;
  size_t c = ClassOf(bytes);
  if (KeepSmallBlocks && bytes <= LargestKept &&
      (Kept.count[c] < KeptPerClass || h->padding == FromChunk)) {
    auto* k = reinterpret_cast<KeptBlock*>(h);
    k->next = Kept.head[c];
    Kept.head[c] = k;
    ++Kept.count[c];
    return;
  }
  std::free(h);
}

void* HeapResize(void* block, size_t bytes) {
  if (!block)
    return HeapTake(bytes);
  BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
  long old = static_cast<long>(h->size);
  if (h->padding == FromChunk) {  // carved: moved to a block of the new size
    void* moved = HeapTake(bytes);
    std::memcpy(moved, block, std::min(h->size, bytes));
    HeapGive(block);
    return moved;
  }
  auto* n = static_cast<BlockHeader*>(std::realloc(h, sizeof(BlockHeader) + Capacity(bytes)));
  if (!n)
    std::abort();
  n->size = bytes;
  Use += static_cast<long>(bytes) - old;
  return n + 1;
}

static void* GmpTake(size_t bytes) { return HeapTake(bytes); }
static void* GmpResize(void* block, size_t, size_t bytes) { return HeapResize(block, bytes); }
static void GmpGive(void* block, size_t) { HeapGive(block); }

void RouteBigNumbersThroughHeap() { mp_set_memory_functions(GmpTake, GmpResize, GmpGive); }

// The main thread's stack reaches down from its top, just above the
// environment's strings, by its limit; reading the limit costs one system
// call where asking the thread library for the stack's bounds reads the
// whole memory map. The top is taken at the highest environment string (or
// main's frame), and a quarter megabyte more is kept back for what lies
// above it (the auxiliary vector's strings) and the guard page.
static bool MarkMainStackByLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return false;
  constexpr size_t Kept = 256 * 1024;
  if (limit.rlim_cur <= 4 * Kept)
    return false;
  char* top = static_cast<char*>(__builtin_frame_address(0));
  for (char** e = environ; e && *e; ++e) {
    char* end = *e + std::strlen(*e) + 1;
    if (end > top)
      top = end;
  }
  StackLow = top + Kept - limit.rlim_cur;
  return true;
}

void MarkStackBase() {
  if (getpid() == gettid() && MarkMainStackByLimit())
    return;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return;
  void* addr = nullptr;
  size_t size = 0;
  size_t guard = 0;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_getguardsize(&attr, &guard);
  pthread_attr_destroy(&attr);
  StackLow = static_cast<char*>(addr) + guard;
}

long StackLeft() {
  if (!StackLow)
    MarkStackBase();
  if (!StackLow)
    return 1L << 20;
  char here;
  // The frame address of a local is the real depth; a sanitizer's fake stack
  // may place `here` elsewhere, so use the frame of this call.
  char* frame = static_cast<char*>(__builtin_frame_address(0));
  (void)here;
  return static_cast<long>(frame - StackLow);
}

bool NotEnoughMemory(long n) { return StackLeft() < 4096 || FreeHeap() < n + 5000; }
