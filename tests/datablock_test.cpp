// The data block routines: separator choice, end repair, the scanners, the
// trimming and copying helpers, and the frame's messages and cursor.
#include "datablock.h"

#include <string>

#include "frame.h"
#include "testutil.h"

namespace zav::datablock_test {
namespace {

using test::Block;
using test::GuardedBuffer;

// Runs the block routines over tables of short texts and compares the result with offsets, counts
// and bytes worked out by hand. Block turns marks such as {TAB}, {CR} and {LF} into single bytes,
// so an expected offset counts each mark as one. The scanners take their separator from the global
// TAB, which FilterInit sets, so a test that wants another separator calls FilterInit before it
// scans. Routines that write get a guarded buffer or a local array, and messages are read back
// from the fixture's log.
class DataBlockTest : public test::ZavTest {
 protected:
  void SetUp() override {
    ZavTest::SetUp();
    // Some tests leave CR, LF or 0xFF as the separator. Since it is global, each test starts again
    // from the tab.
    FilterInit("");
  }
};

// Null, the empty string and the two characters \t give a tab; otherwise the first byte counts.
// The \t form must match whole and in lower case: \T and \tx both give a backslash.
TEST_F(DataBlockTest, FilterInitChoosesTheSeparator) {
  const struct {
    const char *sep;
    char expect;
  } cases[] = {
      {"", '\t'}, {nullptr, '\t'}, {"\\t", '\t'}, {"\\T", '\\'}, {";x", ';'},
      {",", ','}, {"\\", '\\'},    {"\\tx", '\\'}, {"\xff", '\xff'}, {"\t", '\t'},
  };
  for (const auto &c : cases) {
    // Junk in both globals shows that FilterInit writes them on each call, zero included, and that
    // nothing is left over from SetUp.
    std::memcpy(TAB, "????", 5);
    std::memcpy(CR, "????", 5);
    FilterInit(c.sep);
    EXPECT_EQ(TAB[0], c.expect) << (c.sep ? c.sep : "(null)");
    EXPECT_EQ(TAB[1], 0);
    EXPECT_STREQ(CR, "\r\n");
  }
  // Byte values above 127 separate as themselves.
  FilterInit("\xff");
  // The literal is split because b and c are hex digits and would otherwise be read as part of the
  // \xff escape.
  EXPECT_EQ(FilterGetDataNbCol("a\xff" "b\xff" "c\r\n"), 3);
}

// The repair looks back over trailing blanks and separators. If it meets an LF, or nothing but
// blanks, the text stays as it is; otherwise CR LF goes right after the last other character. With
// three trailing blanks, two are overwritten and the third remains behind the LF. A lone CR is no
// row end and gets CR LF after it.
TEST_F(DataBlockTest, CheckEndOfFileRepairsTheLastRow) {
  const struct {
    const char *before, *after;  // `after` shows the bytes up to the old zero + 1
  } cases[] = {
      {"a{TAB}b", "a{TAB}b{CR}{LF}"},
      {"a{TAB}b  ", "a{TAB}b{CR}{LF}"},
      {"a{TAB}b   ", "a{TAB}b{CR}{LF} "},
      {"a{TAB}b ", "a{TAB}b{CR}{LF}"},
      {"a{TAB}b{CR}{LF}  ", "a{TAB}b{CR}{LF}  "},
      {"a{TAB}b{LF}", "a{TAB}b{LF}"},
      {"a{TAB}b{LF}{TAB} ", "a{TAB}b{LF}{TAB} "},
      {"a{TAB}b{TAB}", "a{TAB}b{CR}{LF}"},
      {"a{TAB}b{CR}", "a{TAB}b{CR}{CR}{LF}"},
      {"", ""},
      {"   ", "   "},
      {" {TAB} ", " {TAB} "},
      {"x", "x{CR}{LF}"},
      {"x   ", "x{CR}{LF} "},
      {" x", " x{CR}{LF}"},
  };
  for (const auto &c : cases) {
    const std::string before = Block(c.before), after = Block(c.after);
    GuardedBuffer buf = GuardedBuffer::WithRoom(before, 8);
    EXPECT_TRUE(CheckEndOfFile(buf.data(), buf.size())) << c.before;
    EXPECT_EQ(buf.text(), after) << c.before;
    // Whatever was written, the text stays zero-terminated and the old
    // terminating zero, when not overwritten by the LF, stays in place.
    if (after.size() <= before.size()) {
      EXPECT_EQ(buf.raw()[before.size()], 0) << c.before;
    }
    EXPECT_TRUE(buf.GuardIntact());
  }
  // A null block counts as needing no repair, whatever size is given.
  EXPECT_TRUE(CheckEndOfFile(nullptr, 10));
}

// The size covers the text, its zero and the spare bytes. For a{TAB}b with 2 spare it is 6: CR
// goes to 3, LF to 4, the new zero to 5. With 1 spare the size is 5, so index 5 is out of bounds
// and the call must return false.
TEST_F(DataBlockTest, CheckEndOfFileNeverWritesBeyondSize) {
  const struct {
    const char *text;
    int32_t spare;  // room after the text's zero
    bool fits;
  } cases[] = {
      {"a{TAB}b", 2, true},   // CR over the zero, LF and a new zero
      {"a{TAB}b", 1, false},  // the new zero would land at `size`
      {"a{TAB}b", 0, false},
      {"a{TAB}b ", 1, true},  // CR over the blank, LF over the zero, new zero
      {"a{TAB}b ", 0, false},
      {"a{TAB}b  ", 0, true},  // both over blanks, old zero stays
      {"a{TAB}b{CR}{LF}", 0, true},
  };
  for (const auto &c : cases) {
    const std::string text = Block(c.text);
    GuardedBuffer buf = GuardedBuffer::WithRoom(text, static_cast<size_t>(c.spare));
    // Taken before the call, so that a refused repair can be compared byte for byte; a CR written
    // before the room is checked would show.
    const std::string raw = buf.raw();
    EXPECT_EQ(CheckEndOfFile(buf.data(), buf.size()), c.fits) << c.text << " +" << c.spare;
    if (c.fits) {
      EXPECT_EQ(buf.text().substr(buf.text().size() - 2), "\r\n") << c.text;
    } else {
      EXPECT_EQ(buf.raw(), raw) << "nothing may be written";
    }
    EXPECT_TRUE(buf.GuardIntact()) << c.text;
  }
}

TEST_F(DataBlockTest, FieldAndRowScanners) {
  EXPECT_EQ(FilterGetDataNbCol(Block("a{TAB}b{TAB}c{CR}{LF}d{CR}{LF}").c_str()), 3);
  EXPECT_EQ(FilterGetDataNbCol(Block("{CR}{LF}").c_str()), 1);
  EXPECT_EQ(FilterGetDataNbCol(""), 0);
  // A field counts when a separator or CR LF ends it. Here only a is ended, so the b before the
  // zero is not counted.
  EXPECT_EQ(FilterGetDataNbCol(Block("a{TAB}b").c_str()), 1);
  EXPECT_EQ(FilterGetDataNbCol(nullptr), 0);

  EXPECT_EQ(FindCellSize(Block("abc{TAB}def").c_str()), 3);
  EXPECT_EQ(FindCellSize(Block("abc{CR}{LF}x").c_str()), 3);
  // A CR without LF, or an LF alone, is ordinary cell data, so both this cell and the next are 4
  // long.
  EXPECT_EQ(FindCellSize(Block("ab{CR}c{TAB}d").c_str()), 4);
  EXPECT_EQ(FindCellSize(Block("ab{LF}c").c_str()), 4);
  EXPECT_EQ(FindCellSize(""), 0);
  EXPECT_EQ(FindCellSize(nullptr), 0);

  // Offsets in this row: a 0, bb 2, c 5, CR 6. A column that does not exist, or is below 1, gives
  // null and leaves the count at 6, where the row ends.
  const std::string row = Block("a{TAB}bb{TAB}c{CR}{LF}z");
  const char *p = row.c_str();
  const struct {
    int32_t col;
    int32_t at;  // -1: null
    int32_t count;
  } cols[] = {{1, 0, 0}, {2, 2, 2}, {3, 5, 5}, {4, -1, 6}, {0, -1, 6}, {-3, -1, 6}};
  for (const auto &c : cols) {
    int32_t count = -99;
    const char *want = c.at < 0 ? nullptr : p + c.at;
    EXPECT_EQ(GoToFilterCurCol(p, c.col), want) << c.col;
    EXPECT_EQ(GoToFilterCurCol1(p, c.col, &count), want) << c.col;
    EXPECT_EQ(count, c.count) << c.col;
  }
  int32_t count = -1;
  EXPECT_EQ(GoToFilterCurCol1("a\tb", 5, &count), nullptr);  // stops at the zero
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GoToFilterCurCol(nullptr, 1), nullptr);

  const std::string two = Block("ab{TAB}c{CR}{LF}d{CR}{LF}");
  EXPECT_EQ(GoToFilterNextLine1(two.c_str(), &count), two.c_str() + 6);
  EXPECT_EQ(count, 6);
  // After the last row the result points at the zero and is not null, so a loop over rows has to
  // test the byte as well as the pointer.
  EXPECT_EQ(GoToFilterNextLine(two.c_str() + 6), two.c_str() + 9);  // the zero after the last row
  EXPECT_EQ(*GoToFilterNextLine(two.c_str() + 6), 0);
  EXPECT_EQ(GoToFilterNextLine("no line end"), nullptr);
  EXPECT_EQ(GoToFilterNextLine1(Block("a{CR}b{LF}").c_str(), &count), nullptr);
  EXPECT_EQ(GoToFilterNextLine(nullptr), nullptr);
}

TEST_F(DataBlockTest, SeparatorComesBeforeTheLineEnd) {
  // A separator equal to CR makes every CR a field break: no row ever ends.
  FilterInit("\r");
  const std::string text = Block("a{CR}{LF}b{CR}{LF}");
  EXPECT_EQ(GoToFilterNextLine(text.c_str()), nullptr);
  // Each of the two CRs ends a field, and each LF becomes the first byte of the next one, which is
  // why column 2 starts at offset 2.
  EXPECT_EQ(FilterGetDataNbCol(text.c_str()), 2);
  EXPECT_EQ(FindCellSize(text.c_str()), 1);
  EXPECT_EQ(GoToFilterCurCol(text.c_str(), 2), text.c_str() + 2);
  EXPECT_EQ(RowsLength(text.c_str(), static_cast<int32_t>(text.size())), 0);
  // A separator equal to LF leaves CR LF a line end.
  FilterInit("\n");
  // The scan reaches the CR first and takes it together with the LF as the row end, so only the
  // first LF separates.
  EXPECT_EQ(FilterGetDataNbCol(Block("a{LF}b{CR}{LF}").c_str()), 2);
  const std::string lf = Block("a{LF}b{CR}{LF}");
  EXPECT_EQ(GoToFilterNextLine(lf.c_str()), lf.c_str() + 5);
}

// Text after the last CR LF is left out: a{CR}{LF}b{CR} gives 3. In a{CR}{CR}{LF} the first CR is
// data and the pair ends at 4.
TEST_F(DataBlockTest, RowsLengthEndsAfterTheLastLineEnd) {
  const struct {
    const char *text;
    int32_t length;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"a{CR}{LF}", 3},
      {"a{CR}{LF}b{TAB}c", 3},
      {"a{CR}{LF}b{CR}{LF}", 6},
      {"a{CR}{LF}b{CR}", 3},
      {"a{CR}{CR}{LF}", 4},
  };
  for (const auto &c : cases) {
    const std::string text = Block(c.text);
    EXPECT_EQ(RowsLength(text.c_str(), static_cast<int32_t>(text.size())), c.length) << c.text;
  }
}

TEST_F(DataBlockTest, TrimmingRemovesSpacesOnly) {
  const struct {
    const char *in, *leading, *trailing;
  } cases[] = {
      {"  ab  ", "ab  ", "  ab"},
      {"ab", "ab", "ab"},
      {"", "", ""},
      {"    ", "", ""},
      {"\t a\t ", "\t a\t ", "\t a\t"},
      {" \r\n", "\r\n", " \r\n"},
  };
  for (const auto &c : cases) {
    // The routines work in place, so each gets its own copy; a case text must stay below 16 bytes.
    char lead[16], trail[16];
    std::strcpy(lead, c.in);
    std::strcpy(trail, c.in);
    DeleteLeadingBlank(lead);
    DeleteTrailBlank(trail);
    EXPECT_STREQ(lead, c.leading) << '[' << c.in << ']';
    EXPECT_STREQ(trail, c.trailing) << '[' << c.in << ']';
  }
  // Only spaces: the text becomes empty and nothing before it is written.
  char buf[] = "X   ";
  DeleteTrailBlank(buf + 1);
  // All five bytes are compared: X must survive, and each of the three spaces must have become
  // zero, not just the first.
  EXPECT_EQ(std::string(buf, 5), std::string("X\0\0\0\0", 5));
}

TEST_F(DataBlockTest, MemCopyCopiesSizeBytes) {
  char dst[8] = "-------";
  MemCopy(dst, "abc", 3);
  EXPECT_STREQ(dst, "abc----");
  MemCopy(dst, "xyz", 0);
  MemCopy(dst, "xyz", -5);
  EXPECT_STREQ(dst, "abc----");
  // Beyond 64 KB and 16 MB.
  for (const size_t n : {size_t{70000}, size_t{(16u << 20) + 3}}) {
    std::string from(n, 'a');
    from[0] = 'b';
    from[n - 1] = 'e';
    std::string to(n, '.');
    MemCopy(to.data(), from.data(), static_cast<int32_t>(n));
    EXPECT_EQ(to, from);
  }
  // Overlapping areas keep the source bytes, whichever way they overlap.
  char s[] = "abcdef";
  // A plain forward byte loop would read bytes it had just written and give aaaaaf.
  MemCopy(s + 1, s, 4);
  EXPECT_STREQ(s, "aabcdf");
  MemCopy(s, s + 2, 4);
  EXPECT_STREQ(s, "bcdfdf");
}

TEST_F(DataBlockTest, FrameMessagesAndBlockCheck) {
  ErrMsg();
  ShowMessage("plain");
  NoFitMsg();
  // Fatal on purpose, since the lines below index the first three entries.
  ASSERT_EQ(log_.all().size(), 3u);
  EXPECT_EQ(log_.all()[0].text, "memory error");
  EXPECT_EQ(log_.all()[0].caption, "error");
  EXPECT_EQ(log_.all()[0].style, MB_OK);
  EXPECT_EQ(log_.all()[1].text, "plain");
  EXPECT_FALSE(log_.all()[1].has_caption);
  EXPECT_EQ(log_.all()[1].style, MB_OK);
  EXPECT_EQ(log_.all()[2].text, "result does not fit in buffer");
  EXPECT_FALSE(log_.all()[2].has_caption);
  log_.clear();

  char text[100] = "abc";
  EXPECT_TRUE(ValidBlock(text, 4));
  // The zero may lie anywhere below the size; it need not be the last byte.
  EXPECT_TRUE(ValidBlock(text, 100));
  EXPECT_FALSE(ValidBlock(text, 3));  // the zero lies at `size`
  EXPECT_FALSE(ValidBlock(text, 0));
  EXPECT_FALSE(ValidBlock(text, -1));
  EXPECT_FALSE(ValidBlock(nullptr, 10));
  // Each of the four refusals logs one message, and the two accepted blocks log none.
  EXPECT_EQ(log_.texts(), std::vector<std::string>(4, "invalid data block"));
}

TEST_F(DataBlockTest, WaitCursorPutsThePreviousCursorBack) {
  const HCURSOR before = testing::CurrentCursor();
  // Clears the count, so that the total at the end covers just the two objects below.
  testing::ResetCursorCalls();
  {
    WaitCursor wait;
    EXPECT_EQ(testing::CurrentCursor(), LoadCursor(0, IDC_WAIT));
    {
      WaitCursor nested;
      EXPECT_EQ(testing::CurrentCursor(), LoadCursor(0, IDC_WAIT));
    }
    // The inner object found the wait cursor already set and puts that back, so the outer wait
    // goes on.
    EXPECT_EQ(testing::CurrentCursor(), LoadCursor(0, IDC_WAIT));
  }
  EXPECT_EQ(testing::CurrentCursor(), before);
  // Each object sets the cursor once when made and once when destroyed: 2 x 2 = 4.
  EXPECT_EQ(testing::SetCursorCalls(), 4);
}

}  // namespace
}  // namespace zav::datablock_test
