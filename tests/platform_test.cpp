// The headless platform layer: memory handles, text routines, formatting,
// message boxes and the cursor stand-in.
#include "platform.h"

#include <cstring>
#include <string>
#include <vector>

#include "testing.h"
#include "testutil.h"

namespace zav::platform_test {
namespace {

using test::ZavTest;

class MemoryTest : public ZavTest {};

bool AllZero(const char *p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST_F(MemoryTest, BlockLifecycle) {
  const int live = testing::LiveBlocks();
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, 0);
  EXPECT_EQ(testing::LiveBlocks(), live + 1);
  EXPECT_EQ(GlobalSize(h), 100u);
  char *p = static_cast<char *>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 100));
  // Locks nest; GlobalUnlock says whether the block is still locked.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_NE(GlobalUnlock(h), 0);
  EXPECT_EQ(GlobalUnlock(h), 0);
  EXPECT_EQ(GlobalUnlock(h), 0);  // not locked: nothing happens
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(testing::LiveBlocks(), live);
  // A freed handle is unknown to every call.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), 0);
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_EQ(GlobalLock(0), nullptr);
  EXPECT_EQ(testing::LiveBlocks(), live);
}

TEST_F(MemoryTest, ReAllocKeepsTheBytesAndZeroFillsTheNewOnes) {
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
  ASSERT_NE(h, 0);
  std::memset(GlobalLock(h), 'x', 16);
  GlobalUnlock(h);
  // Shrinking and growing again: the bytes given up come back as zeros.
  ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 8u);
  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 100000u);
  const char *p = static_cast<const char *>(GlobalLock(h));
  EXPECT_EQ(std::string(p, 8), std::string(8, 'x'));
  EXPECT_TRUE(AllZero(p + 8, 100000 - 8));
  std::memset(GlobalLock(h), 'y', 100000);
  GlobalUnlock(h);
  GlobalUnlock(h);
  // Without GMEM_ZEROINIT too: no caller sees old heap bytes.
  ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
  ASSERT_EQ(GlobalReAlloc(h, 200000, GMEM_MOVEABLE), h);
  p = static_cast<const char *>(GlobalLock(h));
  EXPECT_EQ(std::string(p, 10), std::string(10, 'y'));
  EXPECT_TRUE(AllZero(p + 10, 200000 - 10));
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST_F(MemoryTest, BlocksBeyond64KAnd16M) {
  for (const DWORD bytes : {DWORD{65536 + 1}, DWORD{(16u << 20) + 1}}) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    ASSERT_NE(h, 0) << bytes;
    char *p = static_cast<char *>(GlobalLock(h));
    EXPECT_EQ(GlobalSize(h), bytes);
    EXPECT_TRUE(AllZero(p, bytes));
    p[bytes - 1] = 'z';  // the last byte is ours (ASan would object otherwise)
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, bytes * 2, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<char *>(GlobalLock(h));
    EXPECT_EQ(p[bytes - 1], 'z');
    EXPECT_EQ(p[bytes * 2 - 1], 0);
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

// Large blocks may get the pages of blocks freed before (the Win32 backend
// keeps them): whatever the freed blocks held, a new block and every byte a
// block grows by are zero, for a block the size of the freed one and for
// one that grows again in the small steps the freed one took.
TEST_F(MemoryTest, PagesOfFreedBlocksComeBackZero) {
  constexpr DWORD kStep = 48 << 10;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const HGLOBAL whole = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3u << 20);
    ASSERT_NE(whole, 0);
    char *p = static_cast<char *>(GlobalLock(whole));
    ASSERT_TRUE(AllZero(p, 3u << 20));
    std::memset(p, 0xAB, 3u << 20);
    GlobalUnlock(whole);
    ASSERT_EQ(GlobalReAlloc(whole, 4u << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), whole);
    p = static_cast<char *>(GlobalLock(whole));
    ASSERT_EQ(static_cast<unsigned char>(p[(3u << 20) - 1]), 0xAB);
    ASSERT_TRUE(AllZero(p + (3u << 20), 1u << 20));
    GlobalUnlock(whole);
    GlobalFree(whole);

    DWORD size = 1u << 20;
    const HGLOBAL grown = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    ASSERT_NE(grown, 0);
    p = static_cast<char *>(GlobalLock(grown));
    ASSERT_TRUE(AllZero(p, size));
    std::memset(p, 0xCD, size);
    GlobalUnlock(grown);
    for (int step = 0; size < (12u << 20); ++step) {
      // Shrinking first, now and then: the bytes given up come back zero too.
      const DWORD from = step % 5 == 4 ? size - kStep : size;
      if (from != size) {
        ASSERT_EQ(GlobalReAlloc(grown, from, GMEM_MOVEABLE), grown);
      }
      ASSERT_EQ(GlobalReAlloc(grown, size + kStep, GMEM_MOVEABLE | GMEM_ZEROINIT), grown);
      p = static_cast<char *>(GlobalLock(grown));
      ASSERT_EQ(static_cast<unsigned char>(p[from - 1]), 0xCD) << size;
      ASSERT_TRUE(AllZero(p + from, size + kStep - from)) << size;
      std::memset(p + from, 0xCD, size + kStep - from);
      GlobalUnlock(grown);
      size += kStep;
    }
    GlobalFree(grown);
  }
}

TEST_F(MemoryTest, HandleNumbersAreSixteenBitAndNotReusedAtOnce) {
  // Every slot of the table can be had once; the next request fails cleanly.
  const int live = testing::LiveBlocks();
  std::vector<HGLOBAL> handles;
  for (;;) {
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1);
    if (h == 0) break;
    handles.push_back(h);
    ASSERT_LE(handles.size(), 65535u);
  }
  EXPECT_EQ(handles.size() + static_cast<size_t>(live), 65535u);
  for (HGLOBAL h : handles) GlobalFree(h);
  EXPECT_EQ(testing::LiveBlocks(), live);

  const HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 1);
  GlobalFree(a);
  const HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_NE(a, b) << "a freed number is not handed out again at once";
  GlobalFree(b);
}

TEST_F(MemoryTest, FailureSwitchHitsTheNthAllocationOrReallocation) {
  const int live = testing::LiveBlocks();
  testing::FailAllocation(1);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10), 0);
  EXPECT_EQ(testing::LiveBlocks(), live);
  const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);  // one failure per arming
  ASSERT_NE(h, 0);
  std::memcpy(GlobalLock(h), "kept", 5);
  GlobalUnlock(h);

  // Second call from now: the allocation passes, the reallocation fails and
  // leaves the block as it was.
  testing::ResetAllocationCalls();
  testing::FailAllocation(2);
  const HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10);
  EXPECT_NE(other, 0);
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), 0);
  EXPECT_EQ(testing::AllocationCalls(), 2);
  EXPECT_EQ(GlobalSize(h), 10u);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(h)), "kept");
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  GlobalFree(h);
  GlobalFree(other);
  EXPECT_EQ(testing::LiveBlocks(), live);

  testing::FailAllocation(1);
  testing::FailAllocation(0);  // disarmed
  const HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, 1);
  EXPECT_NE(c, 0);
  GlobalFree(c);
}

// ---- text --------------------------------------------------------------------

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(TextTest, Comparisons) {
  struct Case {
    const char *a, *b;
    int cmp, cmpi;
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
      {"", "", 0, 0},           {"abc", "ABC", 1, 0},   {"Zeta", "alpha", -1, 1},
      {"a\xe9", "a\xc9", 1, 1},  // bytes above 127 compare unsigned, never folded
      {"\x80", "a", 1, 1},      {"a[", "A[", 1, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.cmpi) << c.a << " " << c.b;
    EXPECT_EQ(Sign(lstrcmp(c.b, c.a)), -c.cmp) << c.a << " " << c.b;
  }
}

TEST(TextTest, LengthCopyAndUpperCase) {
  EXPECT_EQ(lstrlen("hello"), 5);
  EXPECT_EQ(lstrlen(""), 0);
  EXPECT_EQ(lstrlen(nullptr), 0);
  char buf[32] = "xxxxxxxxxx";
  EXPECT_EQ(lstrcpy(buf, "ab"), buf);
  EXPECT_EQ(std::string(buf, 4), std::string("ab\0x", 4));
  EXPECT_EQ(lstrcat(buf, "cd"), buf);
  EXPECT_STREQ(buf, "abcd");
  char text[] = "Mixed 123 ca\xe9se z{";
  EXPECT_EQ(AnsiUpper(text), text);
  EXPECT_STREQ(text, "MIXED 123 CA\xe9SE Z{");
}

std::string Format(const char *fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  const int n = wvsprintf(buf, fmt, args);
  va_end(args);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST(TextTest, Wsprintf) {
  EXPECT_EQ(Format("%ld%s%ld%s", int32_t{12}, "\t", int32_t{3}, "\r\n"), "12\t3\r\n");
  EXPECT_EQ(Format("%ld|%ld", INT32_MIN, INT32_MAX), "-2147483648|2147483647");
  EXPECT_EQ(Format("%lu %lx %lX", uint32_t{4294967295u}, uint32_t{0xdeadbeef},
                   uint32_t{0xdeadbeef}),
            "4294967295 deadbeef DEADBEEF");
  // Without `l` the argument is the host's 16-bit int.
  EXPECT_EQ(Format("%d %i %u %x", 40000, -5, 65535, 255), "-25536 -5 65535 ff");
  EXPECT_EQ(Format("[%5d][%-5d][%05d][%05d][%2d]", 42, 42, 42, -42, 12345),
            "[   42][42   ][00042][-0042][12345]");
  EXPECT_EQ(Format("[%c][%s][%6s][%-6s][%%]", 'q', "abc", "abc", "abc"),
            "[q][abc][   abc][abc   ][%]");
  EXPECT_EQ(Format("%s", static_cast<const char *>(nullptr)), "(null)");
  EXPECT_EQ(Format("100%q"), "100%q");
  EXPECT_EQ(Format("end%"), "end%");
  char buf[8];
  EXPECT_EQ(wsprintf(buf, "%ld", int32_t{-7}), 2);
  EXPECT_STREQ(buf, "-7");
}

// ---- message boxes and cursor ----------------------------------------------

TEST(MessageBoxTest, GoesThroughTheHook) {
  test::MessageLog log;
  EXPECT_EQ(MessageBox(0, "text one", nullptr, MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "text two", "caption", MB_ICONEXCLAMATION), IDOK);
  ASSERT_EQ(log.all().size(), 2u);
  EXPECT_EQ(log.all()[0].text, "text one");
  EXPECT_FALSE(log.all()[0].has_caption);
  EXPECT_EQ(log.all()[0].style, MB_OK);
  EXPECT_EQ(log.all()[1].caption, "caption");
  EXPECT_EQ(log.all()[1].style, MB_ICONEXCLAMATION);
}

TEST(MessageBoxTest, HookAnswerIsReturned) {
  struct Ctx {
    int calls = 0;
  } ctx;
  ZavSetMessageHook(
      [](void *c, const char *, const char *, uint32_t) -> int16_t {
        ++static_cast<Ctx *>(c)->calls;
        return 7;
      },
      &ctx);
  EXPECT_EQ(MessageBox(0, "q", nullptr, MB_OK), 7);
  ZavSetMessageHook(nullptr, nullptr);
  EXPECT_EQ(ctx.calls, 1);
}

TEST(CursorTest, CountedStandIn) {
  const HCURSOR start = testing::CurrentCursor();
  testing::ResetCursorCalls();
  const HCURSOR wait = LoadCursor(0, IDC_WAIT);
  EXPECT_NE(wait, LoadCursor(0, IDC_ARROW));
  EXPECT_EQ(SetCursor(wait), start);
  EXPECT_EQ(testing::CurrentCursor(), wait);
  EXPECT_EQ(SetCursor(start), wait);
  EXPECT_EQ(testing::CurrentCursor(), start);
  EXPECT_EQ(testing::SetCursorCalls(), 2);
}

}  // namespace
}  // namespace zav::platform_test
