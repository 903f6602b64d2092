#include <gtest/gtest.h>

#include <string>

#include "lang/LineRecord.h"
#include "platform/Heap.h"
#include "screen/LineEditor.h"
#include "screen/LineStore.h"
#include "screen/TextBuffers.h"

namespace {

// Three logical lines: "alpha", "beta" + user break + "gamma" (two pieces), "delta".
struct ThreeLines {
  EditLine* first = nullptr;
  EditLine* beta = nullptr;
  EditLine* gamma = nullptr;
  EditLine* delta = nullptr;
  ThreeLines() {
    EditLine* last = nullptr;
    first = LayOutLogicalLine(nullptr, "alpha", 47, last);
    beta = LayOutLogicalLine(last, "beta\xFFgamma", 47, last);
    gamma = beta->next;
    delta = LayOutLogicalLine(last, "delta", 47, last);
  }
  ~ThreeLines() { FreeLines(first); }
};

TEST(TextBuffers, SavedTextKeepsLineEndsAndBreaks) {
  long blocks = HeapBlocks();
  {
    ThreeLines t;
    // From the middle of one row to the middle of a later one.
    SaveLines(t.first, t.gamma, 3, 3, false, false);
    EXPECT_EQ(TextBufferText(0), "pha\rbeta\xFFga");
    // Whole logical lines end without the final line end.
    SaveLines(t.beta, t.delta, 1, 1, false, false);
    EXPECT_EQ(TextBufferText(0), "beta\xFFgamma");
    EXPECT_EQ(TextBufferText(1), "pha\rbeta\xFFga");
    // To the end of the window.
    SaveLines(t.delta, nullptr, 2, 1, false, true);
    EXPECT_EQ(TextBufferText(-1), "elta");
    EXPECT_EQ(TextBufferText(0), "beta\xFFgamma");  // a line deletion leaves the blocks alone
  }
  ReleaseTextBuffers();
  EXPECT_EQ(HeapBlocks(), blocks);
}

TEST(TextBuffers, ElevenSavesKeepTheNewestTen) {
  long blocks = HeapBlocks();
  {
    ThreeLines t;
    for (int i = 1; i <= 11; ++i) {
      t.first->text = "save" + std::to_string(i);
      SaveLines(t.first, t.first, 1, 7, false, false);
    }
    EXPECT_EQ(TextBufferText(0), "save11");
    EXPECT_EQ(TextBufferText(9), "save2");
  }
  ReleaseTextBuffers();
  EXPECT_EQ(HeapBlocks(), blocks);
}

}  // namespace
