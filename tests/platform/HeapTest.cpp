#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Each block filled with its own byte pattern: a block shared or overrun
// by another shows as a pattern broken.
void Fill(void* block, size_t bytes, int k) { std::memset(block, (k * 7 + 1) & 0xff, bytes); }

bool Holds(const void* block, size_t bytes, int k) {
  const auto* p = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < bytes; ++i)
    if (p[i] != ((k * 7 + 1) & 0xff))
      return false;
  return true;
}

}  // namespace

// More small blocks than a chunk of the heap holds, of a cell's size and
// of others: each 16-byte aligned and apart from the rest, the figures
// exact, resized with their contents, given back and taken again.
TEST(HeapTest, SmallBlocksTakenByTheThousandStayApartAndCounted) {
  long use = HeapUse(), blocks = HeapBlocks();
  const size_t sizes[] = {200, 16, 56, 256, 1};
  std::vector<void*> taken;
  std::vector<size_t> bytes;
  long asked = 0;
  for (int k = 0; k < 30000; ++k) {
    size_t n = sizes[k % 5];
    void* b = HeapTake(n);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u) << k;
    Fill(b, n, k);
    taken.push_back(b);
    bytes.push_back(n);
    asked += static_cast<long>(n);
  }
  EXPECT_EQ(HeapUse() - use, asked);
  EXPECT_EQ(HeapBlocks() - blocks, 30000);
  for (size_t k = 0; k < taken.size(); ++k)
    ASSERT_TRUE(Holds(taken[k], bytes[k], int(k))) << k;

  // Resized larger (past the small blocks' sizes too) and smaller: the
  // contents kept as far as both sizes reach.
  for (size_t k = 0; k < 2000; ++k) {
    size_t n = k % 2 ? bytes[k] + 300 : bytes[k] / 2 + 1;
    size_t kept = n < bytes[k] ? n : bytes[k];
    taken[k] = HeapResize(taken[k], n);
    ASSERT_TRUE(Holds(taken[k], kept, int(k))) << k;
    asked += static_cast<long>(n) - static_cast<long>(bytes[k]);
    bytes[k] = kept;
  }
  EXPECT_EQ(HeapUse() - use, asked);
  for (size_t k = 0; k < taken.size(); ++k)
    ASSERT_TRUE(Holds(taken[k], bytes[k], int(k))) << k;

  // Given back and taken again: apart still.
  for (void* b : taken)
    HeapGive(b);
  EXPECT_EQ(HeapUse(), use);
  EXPECT_EQ(HeapBlocks(), blocks);
  for (int k = 0; k < 30000; ++k) {
    taken[size_t(k)] = HeapTake(200);
    Fill(taken[size_t(k)], 200, k);
  }
  for (int k = 0; k < 30000; ++k)
    ASSERT_TRUE(Holds(taken[size_t(k)], 200, k)) << k;
  for (void* b : taken)
    HeapGive(b);
  EXPECT_EQ(HeapUse(), use);
  EXPECT_EQ(HeapBlocks(), blocks);
}
