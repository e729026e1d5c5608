/*
 * Results reach the caller in two steps: a size query on a handle, then a fetch into the caller's
 * buffer, which uses the handle up. The tests take handles from a real crosstab or from Issue, and
 * check the delivered bytes, the guard around the buffer and the log. Refused fetches must leave
 * buffer and handle as they were, and bad input blocks must yield handle 0.
 */
#include "handoff.h"

#include <cstring>

#include "block.h"
#include "testutil.h"

namespace zav::handoff_test {
namespace {

using test::GuardedBuffer;

class HandOffTest : public test::ZavTest {
 protected:
  // A result handle holding `text`, as the producers make them.
  static uint16_t Issue(const std::string &text) {
    // The extra byte holds the terminating zero, so an empty text still gets a block of one byte.
    GlobalBlock b = GlobalBlock::Alloc(static_cast<uint32_t>(text.size() + 1));
    std::memcpy(b.Lock(), text.c_str(), text.size() + 1);
    // Release gives up ownership first, so the block outlives b and belongs to the result handle.
    return IssueResultHandle(b.Release());
  }
};

TEST_F(HandOffTest, TitleLineWithSpaceSeparatorLosesItsLeadingSeparator) {
  GuardedBuffer buf = GuardedBuffer::WithRoom("East Jan 10\r\nWest Feb 20\r\n", 64);
  const uint16_t h = ZAVCROSSTAB_C(buf.data(), buf.size(), 1, "", 2, "", 3, " ");
  ASSERT_NE(h, 0);
  EXPECT_EQ(buf.text(), "East 10  \r\nWest  20 \r\n");
  // The size counts the leading separator; the delivered text is one shorter.
  ASSERT_EQ(ZAVFILTERGETDATASIZE_C(h), 11);
  GuardedBuffer title("", 11);
  ZAVFILTERGETDATA_C(title.data(), title.size(), h);
  EXPECT_TRUE(title.GuardIntact());
  EXPECT_EQ(title.text(), "Jan Feb\r\n");
  EXPECT_EQ(ZAVFILTERGETDATASIZE_C(h), 0) << "fetched: no longer a result handle";
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(HandOffTest, TabTitleLineAndEmptyTextAreDeliveredAsTheyAre) {
  const uint16_t tab = Issue("\tJan\r\n");
  ASSERT_EQ(ZAVFILTERGETDATASIZE_C(tab), 7);
  GuardedBuffer a("", 7);
  ZAVFILTERGETDATA_C(a.data(), a.size(), tab);
  EXPECT_EQ(a.text(), "\tJan\r\n");
  const uint16_t empty = Issue("");
  ASSERT_EQ(ZAVFILTERGETDATASIZE_C(empty), 1);
  // Starts as "x" so that the single zero written by the fetch shows.
  GuardedBuffer b("x", 1);
  ZAVFILTERGETDATA_C(b.data(), b.size(), empty);
  EXPECT_TRUE(b.GuardIntact());
  EXPECT_EQ(b.raw(), std::string(1, '\0'));
}

TEST_F(HandOffTest, HandlesThatAreNotResultsAreLeftAlone) {
  GlobalBlock work = GlobalBlock::Alloc(16);  // live, but never handed over
  const uint16_t fetched = Issue("abc");
  // The temporary buffer lives until the end of this statement, long enough for the call.
  ZAVFILTERGETDATA_C(GuardedBuffer("", 8).data(), 8, fetched);
  // Counted after the fetch, so that only the refused calls below can change it.
  const int live = testing::LiveBlocks();
  for (const uint16_t h : {uint16_t{0}, fetched, work.handle(), uint16_t{65535}}) {
    EXPECT_EQ(ZAVFILTERGETDATASIZE_C(h), 0) << h;
    GuardedBuffer out("keep", 8);
    ZAVFILTERGETDATA_C(out.data(), out.size(), h);
    EXPECT_EQ(out.text(), "keep") << h;
    EXPECT_TRUE(out.GuardIntact());
  }
  EXPECT_EQ(testing::LiveBlocks(), live) << "nothing freed";
  EXPECT_EQ(GlobalSize(work.handle()), 16u);
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(HandOffTest, BufferTooSmallKeepsTheHandleForAnotherTry) {
  const uint16_t h = Issue("  Jan\r\n");
  // -1 stands for a null buffer with a size of 8. Size 5 is one short: "Jan\r\n" needs 5
  // characters and the zero.
  for (int32_t size : {-1, 0, 1, 5}) {
    log_.clear();
    GuardedBuffer out("keep", 8);
    ZAVFILTERGETDATA_C(size == -1 ? nullptr : out.data(), size == -1 ? 8 : size, h);
    // The explicit length keeps the zeros after "keep" in the comparison.
    EXPECT_EQ(out.raw(), std::string("keep\0\0\0\0", 8)) << "untouched, size " << size;
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
  }
  // Six bytes take the text without its leading spaces.
  GuardedBuffer out("", 6);
  ZAVFILTERGETDATA_C(out.data(), out.size(), h);
  EXPECT_TRUE(out.GuardIntact());
  EXPECT_EQ(out.text(), "Jan\r\n");
}

}  // namespace
}  // namespace zav::handoff_test

namespace zav::handoff_test {
namespace {

// Both exports that take a data block refuse one that is not there, or
// whose zero lies beyond `size`, before anything else.
TEST_F(HandOffTest, InvalidBlocksAreRefused) {
  // Four characters and no zero, so a size of 4 finds no end of text.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  for (char *block : {static_cast<char *>(nullptr), unterminated}) {
    log_.clear();
    EXPECT_EQ(ZAVCROSSTAB_C(block, 4, 1, "", 2, "", 3, ""), 0);
    EXPECT_EQ(ZAVSEARCHSTRING_C(block, 4, "a", 1, 1, 0, ""), 0);
    // One message from each export.
    EXPECT_EQ(log_.texts(), (std::vector<std::string>{"invalid data block", "invalid data block"}));
  }
  EXPECT_EQ(std::string(unterminated, 4), "abcd");
}

}  // namespace
}  // namespace zav::handoff_test
