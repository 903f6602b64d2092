// Heap: the accountant of every heap record the program makes.
//
// Owns the heap budget and the running use. Cells, text blocks, line and
// variable records, saved screens, matrix element arrays and GMP's digits
// (through its memory hooks) are taken and given back here; the free-memory
// figure is the budget less these. It does not cover the program's working
// texts and vectors kept in the C++ free store: the characters of an edit
// line (its std::string beside the counted record), compile-error and
// message texts, and the work list FreeCells keeps while it frees a deep
// chain. These are bounded by the screen and the line length (80 characters
// a piece, 2048 a logical line) or live only while one routine runs.
// It counts; it never refuses: callers ask NotEnoughMemory (below)
// before they take, and report their own message. Small blocks given back
// are kept for the next request of their size class rather than returned
// to the C library; the figures count them as given back.
// It also measures the stack: MarkStackBase is called once at the top of
// main, and StackLeft is the real distance to the thread's stack limit.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr long DefaultHeapBudget = 64L * 1024 * 1024;  // enough for real work

void SetHeapBudget(long bytes);
long HeapBudget();
long HeapUse();           // bytes now taken
long FreeHeap();          // budget - use (may go below zero when callers ignore the reserve)
long LargestFreeBlock();  // the largest single block that could still be taken
long HeapBlocks();        // blocks now taken (tests use it to find leaks)

void* HeapTake(size_t bytes);  // never null (the process aborts if the system is out)
void HeapGive(void* block);    // null is allowed
void* HeapResize(void* block, size_t bytes);

// Makes GMP allocate through this accountant.
void RouteBigNumbersThroughHeap();

void MarkStackBase();  // records the current stack position as the base
long StackLeft();      // bytes of stack still usable below the current frame

// True when less than 4,096 bytes of stack are left or the free heap is below
// n + 5,000: asked before taking memory, so that the reserve stays for the
// messages and screens that report the shortage.
bool NotEnoughMemory(long n);

// The same questions asked on the evaluator's hot path, inline: the heap
// figures and the stack limit are read where this accountant keeps them.
namespace HeapFigures {
extern long Budget;
extern long Use;
extern char* StackLow;  // null until MarkStackBase has run
}  // namespace HeapFigures

// True when at least `stackReserve` bytes of stack (and at least 4,096) and
// 5,000 bytes of heap are left: NotEnoughMemory(0) and StackLeft() <
// stackReserve both false, answered without a call.
inline bool RoomToEvaluate(long stackReserve) {
  char* low = HeapFigures::StackLow;
  if (!low)
    return !NotEnoughMemory(0) && StackLeft() >= stackReserve;
  char* frame = static_cast<char*>(__builtin_frame_address(0));
  long reserve = stackReserve > 4096 ? stackReserve : 4096;
  return frame - low >= reserve && HeapFigures::Budget - HeapFigures::Use >= 5000;
}
