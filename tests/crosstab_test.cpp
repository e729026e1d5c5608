/*
 * Checks the cross-tab export, which replaces the table in the caller's buffer with the body and
 * returns a handle for the title line. Run carries most cases: it copies the table into a guarded
 * buffer, calls the export, then fetches the title line through the handle. Small tables have
 * their expected bytes written out, while random ones are compared with the shifting method in
 * crosstab_reference.h. The last groups call the export directly, to make allocations fail or to
 * choose the exact buffer size, and look at what is left in the buffer and in the message log.
 */
#include "crosstab.h"

#include <random>

#include "crosstab_reference.h"
#include "datablock.h"
#include "handoff.h"
#include "testutil.h"

namespace zav::crosstab_test {
namespace {

using test::Block;
using test::GuardedBuffer;

class CrossTabTest : public test::ZavTest {
 protected:
  // A handle of 0 means the export failed; title then stays empty and body is whatever the buffer
  // was left with.
  struct Out {
    uint16_t handle;
    std::string body, title;
  };
  // Runs the export with room to spare and fetches the title line.
  Out Run(const std::string &table, int16_t row, const char *lpRow, int16_t title,
          const char *lpTitle, int16_t value, const char *sep = "") {
    // The body can outgrow the table, since every heading line gets a separator for each title
    // field, whether or not it has values.
    GuardedBuffer buf = GuardedBuffer::WithRoom(table, table.size() * 4 + 4096);
    const uint16_t h = ZAVCROSSTAB_C(buf.data(), buf.size(), row, lpRow, title, lpTitle, value, sep);
    EXPECT_TRUE(buf.GuardIntact());
    Out out{h, buf.text(), ""};
    if (h != 0) {
      const int32_t n = ZAVFILTERGETDATASIZE_C(h);
      // Filled with x so that the ending zero has to come from the export and not from the vector.
      std::vector<char> text(static_cast<size_t>(n) + 1, 'x');
      ZAVFILTERGETDATA_C(text.data(), n, h);
      out.title = text.data();
    }
    return out;
  }
};

// East and Jan meet in two records, 10 and 40, so one field has to join values; West has no Feb,
// so one stays empty.
const char kSales[] =
    "East{TAB}Jan{TAB}10{CR}{LF}West{TAB}Jan{TAB}20{CR}{LF}"
    "East{TAB}Feb{TAB}30{CR}{LF}East{TAB}Jan{TAB}40{CR}{LF}";

TEST_F(CrossTabTest, WorkedExample) {
  const Out out = Run(Block(kSales), 1, "", 2, "", 3);
  ASSERT_NE(out.handle, 0);
  // The title line has three fields, the blank corner, Jan and Feb, so each body line holds three
  // separators. 40 comes before 10 because a later value is put in front.
  EXPECT_EQ(out.body, Block("East{TAB}40,10{TAB}30{TAB}{CR}{LF}West{TAB}20{TAB}{TAB}{CR}{LF}"));
  EXPECT_EQ(out.title, Block("{TAB}Jan{TAB}Feb{CR}{LF}"));
  EXPECT_TRUE(log_.all().empty());
}

// rows and titles are lists split at semicolons, and an empty string has them collected from the
// table instead.
struct ListCase {
  const char *what;
  const char *rows, *titles;
  const char *body, *title;
};

TEST_F(CrossTabTest, ExplicitListsAndMissingParts) {
  // In the last case the titles ;Feb; make four fields with the corner: blank, blank, Feb, blank.
  // Each of the three lines from East;; therefore has four separators, and 30 stands in the third
  // field.
  const ListCase cases[] = {
      {"unknown entries stay empty, unlisted records are skipped", "West;North", "Feb;Jan;Mar",
       "West{TAB}{TAB}20{TAB}{TAB}{CR}{LF}North{TAB}{TAB}{TAB}{TAB}{CR}{LF}",
       "{TAB}Feb{TAB}Jan{TAB}Mar{CR}{LF}"},
      {"a duplicate heading gets its values only in its first line", "East;East", "",
       "East{TAB}40,10{TAB}30{TAB}{CR}{LF}East{TAB}{TAB}{TAB}{CR}{LF}",
       "{TAB}Jan{TAB}Feb{CR}{LF}"},
      {"a duplicate title gets its values only in its first field", "", "Jan;Jan",
       "East{TAB}40,10{TAB}{TAB}{CR}{LF}West{TAB}20{TAB}{TAB}{CR}{LF}",
       "{TAB}Jan{TAB}Jan{CR}{LF}"},
      {"empty entries give empty lines and fields", "East;;", ";Feb;",
       "East{TAB}{TAB}30{TAB}{TAB}{CR}{LF}{TAB}{TAB}{TAB}{TAB}{CR}{LF}{TAB}{TAB}{TAB}{TAB}{CR}{LF}",
       "{TAB}{TAB}Feb{TAB}{CR}{LF}"},
  };
  for (const ListCase &c : cases) {
    const Out out = Run(Block(kSales), 1, c.rows, 2, c.titles, 3);
    EXPECT_EQ(out.body, Block(c.body)) << c.what;
    EXPECT_EQ(out.title, Block(c.title)) << c.what;
  }
}

TEST_F(CrossTabTest, NoTitlesNoHeadingsAndSkippedRecords) {
  // Title column always empty: the title line is CR LF alone, one field.
  Out out = Run(Block("a{TAB}{TAB}1{CR}{LF}b{TAB}{TAB}2{CR}{LF}"), 1, "", 2, "", 3);
  EXPECT_EQ(out.title, "\r\n");
  // One title field still means one separator after each heading, and the values 1 and 2 have no
  // field to go to.
  EXPECT_EQ(out.body, Block("a{TAB}{CR}{LF}b{TAB}{CR}{LF}"));
  // No headings: an empty body, the title line still handed over.
  out = Run(Block("{TAB}Jan{TAB}1{CR}{LF}"), 1, "", 2, "", 3);
  EXPECT_NE(out.handle, 0);
  EXPECT_EQ(out.body, "");
  EXPECT_EQ(out.title, Block("{TAB}Jan{CR}{LF}"));
  // Empty values create nothing; the heading and title of such records are
  // still listed.
  out = Run(Block("a{TAB}x{TAB}{CR}{LF}b{TAB}y{TAB}{CR}{LF}a{TAB}y{TAB}5{CR}{LF}"), 1, "", 2, "", 3);
  EXPECT_EQ(out.title, Block("{TAB}x{TAB}y{CR}{LF}"));
  EXPECT_EQ(out.body, Block("a{TAB}{TAB}5{TAB}{CR}{LF}b{TAB}{TAB}{TAB}{CR}{LF}"));
  // Bad column numbers count as missing cells.
  out = Run(Block(kSales), 0, "", 2, "", 3);
  // Without a heading column no line is listed, so the body is empty although titles and values
  // exist.
  EXPECT_EQ(out.body, "");
  out = Run(Block(kSales), 1, "", 2, "", -1);
  // A bad value column loses only the values; headings and empty fields are laid out as usual.
  EXPECT_EQ(out.body, Block("East{TAB}{TAB}{TAB}{CR}{LF}West{TAB}{TAB}{TAB}{CR}{LF}"));
}

TEST_F(CrossTabTest, LongHeadingsAreListedOncePerRecord) {
  // One byte past the 400 that are compared, so the second record does not find its heading in the
  // list and adds it again.
  const std::string longer(401, 'h');
  const std::string table = longer + "\tt\t1\r\n" + longer + "\tt\t2\r\n";
  const Out out = Run(table, 1, "", 2, "", 3);
  // Placing a value compares only the first 400 bytes, so both records match the first line, which
  // gets 2,1, and the second line stays empty.
  EXPECT_EQ(out.body, longer + "\t2,1\t\r\n" + longer + "\t\t\r\n");
}

// Random tables, lists and separators: the engine against the reference.
TEST_F(CrossTabTest, MatchesTheShiftingMethodOnRandomInput) {
  // The fixed seed gives the same rounds on each run with the same standard library, so a round
  // number in a failure can be found again.
  std::mt19937 rng(20261222);
  const std::string base400(400, 'k');
  // The two empty strings make empty cells more frequent. The three long k words agree in their
  // first 400 bytes, so they are told apart when listed in part only, and the words with CR or LF
  // test the search for line ends.
  const std::vector<std::string> words = {
      "", "", "a", "b", "A", "ab", "a b", "x,y", "a\r", "\nb",
      base400, base400 + "1", base400 + "2", std::string(450, 'v'), "k"};
  // Gives 0 to n - 1; n must not be 0, as n - 1 would wrap round.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 1500; ++round) {
    // Not the comma: there the joiner is the separator (see below).
    const char sep = "\t;| "[pick(4)];
    const std::string sep_text(1, sep);
    // rows can be 0, so an empty table is tried as well.
    const size_t cols = 1 + pick(4), rows = pick(30);
    std::string table;
    for (size_t r = 0; r < rows; ++r) {
      const size_t n = pick(6) == 0 ? 1 + pick(5) : cols;  // ragged now and then
      for (size_t c = 0; c < n; ++c) {
        if (c > 0) table += sep;
        std::string w = words[pick(words.size())];
        if (w == "a\r" && c + 1 < n) w = "a";  // a lone CR only before the line end
        // Keeps a line after the first from starting with an LF straight behind the CR LF before
        // it.
        if (w == "\nb" && c == 0 && r > 0 && table.size() >= 2) w = "b";
        table += w;
      }
      table += "\r\n";
    }
    auto list = [&](bool given) {
      if (!given) return std::string();
      std::string l;
      const size_t n = 1 + pick(5);
      for (size_t i = 0; i < n; ++i) {
        if (i > 0) l += ';';
        const size_t kind = pick(10);
        // An entry may itself hold the separator or a CR LF, and so count as two fields or two
        // lines.
        l += kind == 0 ? "a" + sep_text + "b" : kind == 1 ? "a\r\nb" : words[pick(words.size())];
      }
      // An empty string would mean that no list is given, so a list that came out empty becomes a
      // single semicolon, two empty entries.
      return l.empty() ? std::string(";") : l;
    };
    const std::string rows_list = list(pick(3) == 0), titles_list = list(pick(3) == 0);
    // The range 0 to cols + 1 takes in a column before the first and one past the regular width.
    const int16_t row = static_cast<int16_t>(pick(cols + 2)), title = static_cast<int16_t>(pick(cols + 2)),
                  value = static_cast<int16_t>(pick(cols + 2));

    // The reference reads its separator from this setting and needs a repaired block, whereas the
    // export is given the separator and the raw table.
    FilterInit(sep_text.c_str());
    std::string repaired = table;
    // Spare zero bytes give the end repair room to work in.
    repaired.resize(table.size() + 4, '\0');
    ASSERT_TRUE(CheckEndOfFile(repaired.data(), static_cast<int32_t>(repaired.size())));
    const reference::Result want =
        reference::CrossTab(repaired.c_str(), row, rows_list, title, titles_list, value);

    const Out got = Run(table, row, rows_list.c_str(), title, titles_list.c_str(), value,
                        sep_text.c_str());
    ASSERT_NE(got.handle, 0) << "round " << round;
    ASSERT_EQ(got.body, want.body) << "round " << round << " table " << ::testing::PrintToString(table)
                                   << " rows " << ::testing::PrintToString(rows_list) << " titles "
                                   << ::testing::PrintToString(titles_list) << " " << row << " " << title
                                   << " " << value;
    // The hand-off removes leading spaces (a space separator's first one).
    ASSERT_EQ(got.title, want.title.substr(want.title.find_first_not_of(' ') == std::string::npos
                                               ? want.title.size()
                                               : want.title.find_first_not_of(' ')))
        << "round " << round;
  }
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(CrossTabTest, MemoryErrorsReleaseEverything) {
  const std::string table = Block(kSales);
  // Collected and explicit headings are built in different ways, so each is run through the
  // failures.
  for (const char *rows : {"", "East;West"}) {
    // Fails the first allocation, then the second, and so on, until a call needs fewer than n and
    // succeeds.
    for (int n = 1;; ++n) {
      log_.clear();
      GuardedBuffer buf = GuardedBuffer::WithRoom(table, 200);
      testing::FailAllocation(n);
      const uint16_t h = ZAVCROSSTAB_C(buf.data(), buf.size(), 1, rows, 2, "", 3, "");
      testing::FailAllocation(0);
      if (h != 0) {
        EXPECT_TRUE(log_.all().empty());
        ZAVFILTERGETDATA_C(buf.data(), buf.size(), h);
        // At least three different allocations must have failed before, or the loop has hardly
        // tested anything.
        EXPECT_GT(n, 3);
        break;
      }
      // The table already ends in CR LF, so the end repair has nothing to add and the text must be
      // unchanged.
      EXPECT_EQ(buf.text(), table) << "failure " << n;
      EXPECT_EQ(log_.texts(), std::vector<std::string>{"memory error"}) << "failure " << n;
    }
  }
}

TEST_F(CrossTabTest, BodyThatDoesNotFitFailsAndReleasesTheTitleLine) {
  // Three headings on three titles: the body is longer than the table, which
  // ends without its line end.
  const std::string table = "a\tx\t1\r\nb\ty\t2\r\nc\tz\t3";
  const std::string body = "a\t1\t\t\t\r\nb\t\t2\t\t\r\nc\t\t\t3\t\r\n";
  // The table has 19 bytes, so 22 hold it with the added CR LF and a zero, but not the body. The
  // body has 24, so the second size lacks only the byte for its ending zero.
  for (size_t size : {table.size() + 3, body.size()}) {
    log_.clear();
    GuardedBuffer buf(table, size);
    EXPECT_EQ(ZAVCROSSTAB_C(buf.data(), buf.size(), 1, "", 2, "", 3, ""), 0);
    EXPECT_TRUE(buf.GuardIntact());
    EXPECT_EQ(buf.text(), table + "\r\n") << "as the end repair left it";
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
  }
  // 25 bytes, the body and its zero, is the smallest size that succeeds.
  GuardedBuffer fits(table, body.size() + 1);
  const uint16_t h = ZAVCROSSTAB_C(fits.data(), fits.size(), 1, "", 2, "", 3, "");
  ASSERT_NE(h, 0);
  EXPECT_TRUE(fits.GuardIntact());
  EXPECT_EQ(fits.text(), body);
  ZAVFILTERGETDATA_C(fits.data(), fits.size(), h);
}

TEST_F(CrossTabTest, CommaSeparatorKeepsValuesInTheirTitlesField) {
  // The joiner is the separator here. The shifting method would count the
  // joining comma as a field break and put the value of y among those of x
  // ("a,2,3,1,,"); each value stays in its title's field instead.
  const Out out = Run("a,x,1\r\na,x,2\r\na,y,3\r\n", 1, "", 2, "", 3, ",");
  EXPECT_EQ(out.title, ",x,y\r\n");
  // Field x holds 2,1 and field y holds 3. Of the four commas, three are the separators for the
  // three title fields and one joins the values of x.
  EXPECT_EQ(out.body, "a,2,1,3,\r\n");
}

}  // namespace
}  // namespace zav::crosstab_test
