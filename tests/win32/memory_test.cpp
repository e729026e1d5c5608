// The Windows memory layer near the largest block it handles. A 32-bit
// process has 2 GiB of address space (this test program is not
// large-address-aware, as many hosts are not), and a block takes no more of
// it than it needs: zavlib.h states the largest block, ZAV_LARGEST_BLOCK.
#include <gtest/gtest.h>

#include <cstring>

#include "platform.h"
#include "testing.h"
#include "zavlib.h"

namespace zav::win32_memory_test {
namespace {

constexpr DWORD kLargest = ZAV_LARGEST_BLOCK;

TEST(LargeBlockTest, TheLargestBlockCanBeHadWhole) {
  const int live = testing::LiveBlocks();
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kLargest);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalSize(h), kLargest);
  auto *p = static_cast<unsigned char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[kLargest / 2], 0);
  EXPECT_EQ(p[kLargest - 1], 0);
  p[kLargest - 1] = 0x5A;
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(testing::LiveBlocks(), live);
}

// An index grows in small steps: the block grows to the largest size
// keeping its bytes, every grown byte zero, and its address space is given
// back when it is freed (a second round fits again).
TEST(LargeBlockTest, GrowsInStepsToTheLargestBlock) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    ASSERT_NE(h, 0);
    DWORD size = 4096;
    static_cast<char *>(GlobalLock(h))[0] = 'a';
    GlobalUnlock(h);
    while (size < kLargest) {
      const DWORD next = size + (size / 4 > (DWORD{1} << 20) ? size / 4 : (DWORD{1} << 20)) >= kLargest
                             ? kLargest
                             : size + (size / 4 > (DWORD{1} << 20) ? size / 4 : (DWORD{1} << 20));
      ASSERT_EQ(GlobalReAlloc(h, next, GMEM_MOVEABLE | GMEM_ZEROINIT), h) << next;
      auto *p = static_cast<char *>(GlobalLock(h));
      ASSERT_EQ(p[0], 'a');
      ASSERT_EQ(p[size - 1], size == 4096 ? 0 : 'z') << size;
      ASSERT_EQ(p[size], 0) << "grown bytes are zero";
      ASSERT_EQ(p[next - 1], 0);
      p[next - 1] = 'z';
      GlobalUnlock(h);
      size = next;
    }
    EXPECT_EQ(GlobalSize(h), kLargest);
    EXPECT_EQ(GlobalFree(h), 0);
  }
}

// Past what the address space holds, the allocation fails cleanly (the
// library reports "memory error") and nothing is lost.
TEST(LargeBlockTest, TooLargeFailsCleanly) {
  if (sizeof(void *) != 4) GTEST_SKIP() << "a 64-bit process has room for every DWORD size";
  const int live = testing::LiveBlocks();
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0xFFFFFFF0u), 0);
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1 << 20);
  ASSERT_NE(h, 0);
  EXPECT_EQ(GlobalReAlloc(h, 0xFFFFFFF0u, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalSize(h), DWORD{1} << 20) << "the old block is intact";
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(testing::LiveBlocks(), live);
}

}  // namespace
}  // namespace zav::win32_memory_test
