// Template fill through its export.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "cellindex.h"
#include "datablock.h"
#include "pending.h"
#include "template.h"
#include "testutil.h"
#include "zav.h"

namespace zav::template_test {
namespace {

using test::Block;
using test::GuardedBuffer;

class TemplateTest : public test::ZavTest {};

struct Outcome {
  int32_t result;
  std::string text;
  std::string raw;  // the whole buffer, up to size
  bool guard;
};

Outcome Fill(const std::string &text, const char *tmpl, int32_t sr = 0, int32_t sc = 0,
             int32_t er = 0, int32_t ec = 0, size_t room = 64, const char *sep = "") {
  GuardedBuffer buffer = GuardedBuffer::WithRoom(text, room);
  const int32_t r = ZAVTEMPLATE_C(buffer.data(), tmpl, buffer.size(), sr, sc, er, ec, sep);
  return {r, buffer.text(), buffer.raw(), buffer.GuardIntact()};
}

TEST_F(TemplateTest, FormatsACellThroughTheMask) {
  struct Case {
    const char *tmpl, *cell, *out;
  };
  const Case cases[] = {
      {"(999) 999-99", "555 123 45", "(555) 123-45"},
      {"(999) 999-99", "555", "(555) -"},
      {"(999) 999-99", "", "() -"},
      {"UUU", "ab1c", "ABC"},
      {"LL", "XY", "xy"},
      {"999", "1a2b3", "123"},
      {"99", "123", "12"},
      {"N-N", "a!b", "a-b"},
      {"#99", "-12", "-12"},
      {"###", "+1x", "+1"},
      {"AA", "12", ""},
      {"\\X-XX", "pq", "X-pq"},
      {"\\q9", "7", "\\q7"},
      {"x\\", "ab", "a\\"},   // a backslash at the end writes itself
      {"\\\\9", "5", "\\9"},  // a backslash is no placeholder to escape
      {"aulnx", "QrS7!", "QRs7!"},
      {"A", "\xe9z", "z"},  // bytes from 0x80 up are no letters
      {"", "abc", ""},
  };
  for (const Case &c : cases) {
    const Outcome o = Fill(Block(std::string(c.cell) + "{CR}{LF}"), c.tmpl);
    EXPECT_EQ(o.result, 1) << c.tmpl << " on " << c.cell;
    EXPECT_EQ(o.text, std::string(c.out) + "\r\n") << c.tmpl << " on " << c.cell;
  }
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(TemplateTest, OnlyTheRectangleIsFormatted) {
  const std::string table = Block("a{TAB}b{TAB}c{CR}{LF}d{TAB}e{TAB}f{CR}{LF}g{TAB}h{TAB}i{CR}{LF}");
  struct Case {
    int32_t sr, sc, er, ec;
    const char *out;
  };
  const Case cases[] = {
      {2, 0, 3, 0, "a{TAB}b{TAB}c{CR}{LF}D{TAB}E{TAB}F{CR}{LF}G{TAB}H{TAB}I{CR}{LF}"},
      {0, 2, 0, 2, "a{TAB}B{TAB}c{CR}{LF}d{TAB}E{TAB}f{CR}{LF}g{TAB}H{TAB}i{CR}{LF}"},
      {0, 0, 0, 0, "A{TAB}B{TAB}C{CR}{LF}D{TAB}E{TAB}F{CR}{LF}G{TAB}H{TAB}I{CR}{LF}"},
      {2, 2, 3, 3, "a{TAB}b{TAB}c{CR}{LF}d{TAB}E{TAB}F{CR}{LF}g{TAB}H{TAB}I{CR}{LF}"},
      {5, 1, 9, 999, "a{TAB}b{TAB}c{CR}{LF}d{TAB}e{TAB}f{CR}{LF}g{TAB}h{TAB}i{CR}{LF}"},
  };
  for (const Case &c : cases) {
    const Outcome o = Fill(table, "U", c.sr, c.sc, c.er, c.ec);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.text, Block(c.out)) << c.sr << "," << c.sc << "," << c.er << "," << c.ec;
  }
}

TEST_F(TemplateTest, RebuildsTheBlock) {
  struct Case {
    const char *in, *sep, *out;
  };
  const Case cases[] = {
      {"ab{TAB}c", "", "AB{TAB}C{CR}{LF}"},  // the last row's end is repaired first
      {"ab;c{CR}{LF}", ";", "AB;C{CR}{LF}"},
      // Every row gets the first row's fields, from the index's lookups.
      {"ab{TAB}c{CR}{LF}d{CR}{LF}", "", "AB{TAB}C{CR}{LF}D{TAB}{CR}{LF}"},
      // A row ended by a bare LF, which the index does not see, stays at the end.
      {"ab{CR}{LF}c{LF}", "", "AB{CR}{LF}c{LF}"},
      {"", "", ""},
  };
  for (const Case &c : cases) {
    const Outcome o = Fill(Block(c.in), "UU", 0, 0, 0, 0, 64, c.sep);
    EXPECT_EQ(o.result, 1) << c.in;
    EXPECT_EQ(o.text, Block(c.out)) << c.in;
  }
}

// What looking every cell of the repaired block up through the cell index
// gives, the cells of the rectangle formatted by format(text), and the text
// after the last CR LF carried over.
template <class Format>
std::string ByLookups(const std::string &repaired, int32_t sr, int32_t sc, int32_t er,
                      int32_t ec, Format &&format, const char *sep = "") {
  FilterInit(sep);
  std::string expected;
  Index index(BuildFilterDataIndex(repaired.c_str()));
  const IndexView v = index.view();
  cell_info cell{};
  for (int32_t r = 1; r <= v.NbRow(); ++r)
    for (int32_t c = 1; c <= v.NbCol(); ++c) {
      FilterGetCell(v, r, c, &cell);
      std::string text =
          repaired.substr(static_cast<size_t>(cell.offset), static_cast<size_t>(cell.size));
      if (IsTemplate(c, r, sr, sc, er, ec)) text = format(text);
      expected += text;
      expected += c == v.NbCol() ? std::string("\r\n") : std::string(1, TAB[0]);
    }
  const size_t last = repaired.rfind("\r\n");
  if (last != std::string::npos) expected += repaired.substr(last + 2);
  return expected;
}

// The block that a fill through `mask` should leave: ByLookups, each cell
// formatted on its own.
std::string Filled(const std::string &repaired, const char *mask, int32_t sr, int32_t sc,
                   int32_t er, int32_t ec, const char *sep = "") {
  return ByLookups(repaired, sr, sc, er, ec, [&](const std::string &text) {
    std::string f(std::strlen(mask) + 1, 0);
    TextOut out(f.data(), static_cast<int32_t>(f.size()));
    FormatTemplateCell(mask, static_cast<int32_t>(std::strlen(mask)), text.data(),
                       static_cast<int32_t>(text.size()), out);
    f.resize(static_cast<size_t>(out.length()));
    return f;
  }, sep);
}

// The cells are read in place: on ragged tables (later cells shift, rows
// longer than the first reach past the last cell, a last row that the end
// repair closes) the result is what looking every cell up through the cell
// index of the repaired block gives.
TEST_F(TemplateTest, MatchesTheCellByCellLookups) {
  std::mt19937 rng(19);
  for (int i = 0; i < 300; ++i) {
    const int rows = 1 + static_cast<int>(rng() % 10), cols = 1 + static_cast<int>(rng() % 8);
    std::string table;
    for (int r = 0; r < rows; ++r) {
      const int n = r > 0 ? 1 + static_cast<int>(rng() % (cols + 3)) : cols;
      for (int c = 0; c < n; ++c) {
        if (c > 0) table += '\t';
        for (int k = static_cast<int>(rng() % 4); k > 0; --k)
          table += "aZ7-x"[rng() % 5];
      }
      table += "\r\n";
    }
    if (rng() % 3 == 0) table += "tail";
    const int32_t sr = static_cast<int32_t>(rng() % 3), sc = static_cast<int32_t>(rng() % 3);
    const int32_t er = sr == 0 ? 0 : sr + static_cast<int32_t>(rng() % 4);
    const int32_t ec = sc == 0 ? 0 : sc + static_cast<int32_t>(rng() % 4);
    const std::string repaired = table.size() >= 2 && table.compare(table.size() - 2, 2, "\r\n") == 0
                                     ? table
                                     : table + "\r\n";
    const std::string expected = ByLookups(repaired, sr, sc, er, ec, [](const std::string &text) {
      // "U-9" on this alphabet: the first letter upper-cased, a dash, the
      // first digit after it.
      std::string f;
      size_t at = 0;
      while (at < text.size() && !std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
      if (at < text.size()) f += static_cast<char>(std::toupper(static_cast<unsigned char>(text[at++])));
      f += '-';
      while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at < text.size()) f += text[at];
      return f;
    });
    // Room for the result alone (rebuilt in a work block), and room for the
    // most any cells could need (rewritten in place as the block is read).
    for (const size_t room : {expected.size() + 8, table.size() * 4 + 64}) {
      const Outcome o = Fill(table, "U-9", sr, sc, er, ec, room);
      ASSERT_EQ(o.result, 1) << table;
      EXPECT_EQ(o.text, expected) << table << " " << sr << "," << sc << "," << er << "," << ec;
    }
  }
}

// The new text written over the block as it is read: where cells grow, their
// bytes wait until the text they cover has been read, also when more waits
// than the first queue holds or a cell is longer than the stage it passes
// through; where cells shrink, the text closes up. The bytes after it are
// zero, and the least room for the result is the same as when rebuilt apart.
TEST_F(TemplateTest, InPlaceMatchesTheLookups) {
  const auto rows = [](int n, const std::string &row) {
    std::string t;
    for (int i = 0; i < n; ++i) t += row;
    return t;
  };
  const std::string long_cell(70000, 'q');
  struct Case {
    const char *what;
    std::string table;
    const char *mask;
    int32_t sr, sc, er, ec;
    const char *sep = "";
  };
  const Case cases[] = {
      {"ragged, grows", Block("ab{TAB}c{TAB}d{CR}{LF}e{CR}{LF}f{TAB}g{TAB}h{TAB}i{TAB}j{CR}{LF}k{CR}{LF}"),
       "<<X>>", 0, 0, 0, 0},
      {"ragged, shrinks", Block("12{TAB}345{CR}{LF}6{TAB}7{TAB}8{CR}{LF}90{CR}{LF}"), "9", 0, 0, 0,
       0},
      {"empty cells past the last field", Block("a{TAB}b{TAB}c{CR}{LF}d{CR}{LF}"), "(X)", 0, 0,
       0, 0},
      {"rectangle inside", rows(5, Block("aa{TAB}bb{TAB}cc{TAB}dd{CR}{LF}")), "[UU]", 2, 2, 3, 3},
      {"rectangle past the table", rows(3, Block("aa{TAB}bb{CR}{LF}")), "[X]", 2, 2, 9, 9},
      {"first row and column only", rows(3, Block("aa{TAB}bb{CR}{LF}")), "X", 1, 1, 1, 1},
      {"text after the rows", Block("ab{TAB}cd{CR}{LF}ef{LF}  "), "(XX)", 0, 0, 0, 0},
      {"long cell through the stage", Block("a{TAB}") + long_cell + Block("{TAB}b{CR}{LF}c{CR}{LF}"),
       "<X>", 0, 1, 0, 1},
      {"long cell formatted away", Block("a{TAB}") + long_cell + Block("{CR}{LF}"), "X", 0, 2, 0,
       2},
      // A separator that is also part of the line end.
      {"LF separates", "ab\ncd\r\nef\ng\r\nh\r\n", "<X>", 0, 0, 0, 0, "\n"},
      {"more waits than the first queue", rows(20000, Block("7{TAB}x{CR}{LF}")), "<<<<<<9>>>>>>", 0, 1, 0,
       1},
      // Nearly as much waits as the queue is reserved for: every cell gains
      // the mask's literals, or (no field reaching it) its line end and
      // separator.
      {"literals on empty cells", rows(10000, Block("{TAB}{TAB}{TAB}{CR}{LF}")), "<<<<", 0, 0, 0,
       0},
      {"empty rows after a wide first row", std::string(998, '\t') + rows(101, "\r\n"), "X", 0, 0,
       0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string expected = Filled(c.table, c.mask, c.sr, c.sc, c.er, c.ec, c.sep);
    // Junk after the text, which must become zeros.
    GuardedBuffer buffer = GuardedBuffer::WithRoom(c.table, c.table.size() * 8 + (size_t{1} << 20));
    std::memset(buffer.data() + c.table.size() + 1, 'j', static_cast<size_t>(buffer.size()) - c.table.size() - 1);
    ASSERT_EQ(ZAVTEMPLATE_C(buffer.data(), c.mask, buffer.size(), c.sr, c.sc, c.er, c.ec, c.sep), 1);
    std::string raw = expected;
    raw.resize(static_cast<size_t>(buffer.size()), '\0');
    EXPECT_TRUE(buffer.raw() == raw) << buffer.text().substr(0, 200);
    EXPECT_TRUE(buffer.GuardIntact());
    // The least room that holds the result, and one byte less.
    const Outcome fits = Fill(c.table, c.mask, c.sr, c.sc, c.er, c.ec,
                              expected.size() > c.table.size() ? expected.size() - c.table.size() : 0,
                              c.sep);
    EXPECT_EQ(fits.result, 1);
    EXPECT_TRUE(fits.text == expected);
    if (expected.size() > c.table.size()) {
      log_.clear();
      const Outcome tight = Fill(c.table, c.mask, c.sr, c.sc, c.er, c.ec,
                                 expected.size() - c.table.size() - 1, c.sep);
      EXPECT_EQ(tight.result, 0);
      EXPECT_TRUE(tight.text == c.table);
      EXPECT_TRUE(tight.guard);
      EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
    }
  }
}

// Every capacity from one byte short of the result to well past the most
// that the fill in place can need: the fill is rebuilt apart below that
// most and written over the block above it, and either way gives the same
// text, or refuses with the table as it was and the capacity it needs.
// After the new text's zero the buffer is zero up to the capacity, or with
// ZAV_NO_ZERO_FILL has not been written at all past the longer of the old
// and new texts. The tables need no end repair.
TEST_F(TemplateTest, EveryRoomGivesTheSameText) {
  struct Table {
    const char *what;
    std::string text;
    const char *sep = "";
  };
  const Table tables[] = {
      // One long cell: the new text is as long as the most it can be, all
      // but a byte.
      {"one long cell", Block("abcdefghij{CR}{LF}")},
      {"even rows", Block("a{TAB}bb{TAB}ccc{CR}{LF}dddd{TAB}e{TAB}{CR}{LF}")},
      {"cells no field reaches", Block("a{TAB}b{TAB}c{CR}{LF}{CR}{LF}{CR}{LF}")},
      {"separators become line ends", Block("a{CR}{LF}b{TAB}c{TAB}d{TAB}e{CR}{LF}{CR}{LF}")},
      {"a bare LF after the rows", Block("ab{TAB}c{CR}{LF}d{LF}")},
      {"LF separates", "ab\ncd\r\nef\ng\r\n", "\n"},
  };
  // Literals and placeholders, escapes, literals only, nothing.
  const char *const masks[] = {"<<XXXXXXXXXX>>", "U-9", "\\X-XX", "ab\\", "", "999"};
  const zav_rect rects[] = {{0, 0, 0, 0}, {2, 2, 3, 3}};
  for (const Table &t : tables)
    for (const char *mask : masks)
      for (const zav_rect &rect : rects) {
        SCOPED_TRACE(::testing::Message() << t.what << ", mask " << mask << ", rect "
                                          << rect.first_row << "," << rect.first_col);
        const std::string expected = Filled(t.text, mask, rect.first_row, rect.first_col,
                                            rect.last_row, rect.last_col, t.sep);
        zav_options o{};
        o.separator = t.sep[0] != 0 ? t.sep[0] : '\t';
        const size_t longer = std::max(t.text.size(), expected.size());
        for (const uint32_t flags : {0u, uint32_t{ZAV_NO_ZERO_FILL}}) {
          o.flags = flags;
          const size_t first = std::max(t.text.size() + 1, expected.size());
          for (size_t capacity = first; capacity <= 3 * longer + 64; ++capacity) {
            SCOPED_TRACE(::testing::Message() << "flags " << flags << ", capacity " << capacity);
            GuardedBuffer buffer(t.text, capacity);
            std::memset(buffer.data() + t.text.size(), 'j', capacity - t.text.size());
            const std::string before = buffer.raw();
            zav_result r{};
            const zav_status status = zav_template(buffer.data(), t.text.size(), capacity, mask,
                                                   &rect, &o, &r);
            ASSERT_TRUE(buffer.GuardIntact());
            const std::string raw = buffer.raw();
            if (capacity <= expected.size()) {
              ASSERT_EQ(status, ZAV_NO_FIT);
              EXPECT_EQ(r.needed, expected.size() + 1);
              std::string as_it_was = before;
              as_it_was[t.text.size()] = 0;
              ASSERT_TRUE(raw == as_it_was);
              continue;
            }
            ASSERT_EQ(status, ZAV_OK);
            ASSERT_EQ(r.length, expected.size());
            ASSERT_TRUE(raw.compare(0, expected.size() + 1, expected + '\0') == 0) << raw;
            if (flags == 0)
              ASSERT_EQ(raw.find_first_not_of('\0', expected.size()), std::string::npos);
            else
              ASSERT_TRUE(raw.compare(longer + 1, std::string::npos, before, longer + 1,
                                      std::string::npos) == 0);
          }
        }
      }
}

// The queue of the fill in place gives its bytes back in the order they
// came, across the ring's end and its doublings, which move what had wrapped.
TEST_F(TemplateTest, PendingBytesKeepTheirOrder) {
  std::mt19937 rng(7);
  std::vector<char> block(size_t{1} << 18);
  PendingBytes queue(block.data(), static_cast<int64_t>(block.size()));
  std::string expected, got;
  char next = 0;
  for (int step = 0; step < 400; ++step) {
    // Mostly more in than out, so the queue wraps and grows while wrapped.
    std::string in(rng() % 3000, 0);
    for (char &c : in) c = next++;
    if (rng() % 4 == 0 && !in.empty()) {
      char *room = queue.Reserve(static_cast<int64_t>(in.size()));
      if (room != nullptr) {
        std::memcpy(room, in.data(), in.size());
        queue.Commit(static_cast<int64_t>(in.size()));
      } else {
        for (char c : in) queue.Put(c);
      }
    } else {
      queue.Put(in.data(), static_cast<int64_t>(in.size()));
    }
    expected += in;
    std::string out(static_cast<size_t>(std::min<int64_t>(queue.size(), rng() % 2600)), 0);
    queue.Take(out.data(), static_cast<int64_t>(out.size()));
    got += out;
    ASSERT_LE(queue.size(), static_cast<int64_t>(block.size()) / 2);
  }
  std::string rest(static_cast<size_t>(queue.size()), 0);
  queue.Take(rest.data(), queue.size());
  got += rest;
  EXPECT_TRUE(got == expected);
}

TEST_F(TemplateTest, ZeroesTheBufferAfterTheNewText) {
  GuardedBuffer buffer = GuardedBuffer::WithRoom(Block("abc{CR}{LF}"), 20);
  std::memset(buffer.data() + 6, 'j', static_cast<size_t>(buffer.size()) - 6);
  buffer.data()[buffer.size() - 1] = 0;
  ASSERT_EQ(ZAVTEMPLATE_C(buffer.data(), "X", buffer.size(), 0, 0, 0, 0, ""), 1);
  std::string expected = "a\r\n";
  expected.resize(static_cast<size_t>(buffer.size()), '\0');
  EXPECT_EQ(buffer.raw(), expected);
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST_F(TemplateTest, RefusesABadRange) {
  struct Case {
    int32_t sr, sc, er, ec;
    const char *message;
  };
  const Case cases[] = {
      {0, 0, 5, 0, "Incorrect row information !"},
      {1, 0, 1, 1000, "Incorrect Column information !"},
      {32001, 1, 32001, 1, "Incorrect row information !"},
      {2, 1, 1, 1, "Incorrect row information !"},
      {-1, 1, 1, 1, "Incorrect row information !"},
      {1, 0, 32001, 0, "Incorrect row information !"},
      {0, 3, 0, 2, "Incorrect Column information !"},
      {0, 0, 0, 1, "Incorrect Column information !"},
      {0, -1, 0, 0, "Incorrect Column information !"},
      {5, 5, 4, 4, "Incorrect row information !"},  // both wrong: rows first
  };
  const std::string unrepaired = Block("a{TAB}b");
  for (const Case &c : cases) {
    log_.clear();
    zav::testing::ResetCursorCalls();
    const Outcome o = Fill(unrepaired, "U", c.sr, c.sc, c.er, c.ec);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, unrepaired) << "the buffer is untouched";
    ASSERT_EQ(log_.all().size(), 1u);
    EXPECT_EQ(log_.all()[0].text, c.message) << c.sr << "," << c.sc << "," << c.er << "," << c.ec;
    EXPECT_FALSE(log_.all()[0].has_caption);
    EXPECT_EQ(log_.all()[0].style, MB_OK);
    EXPECT_EQ(zav::testing::SetCursorCalls(), 0);
  }
  // The limits themselves are accepted.
  log_.clear();
  EXPECT_EQ(Fill(unrepaired, "U", 1, 1, 32000, 999).result, 1);
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(TemplateTest, NoMemory) {
  struct Failure {
    int allocation;
    size_t messages;
  };
  // The work block is the only allocation: the cells are read from the
  // block itself, with no index.
  for (const Failure f : {Failure{1, 1}}) {
    log_.clear();
    zav::testing::ResetCursorCalls();
    zav::testing::FailAllocation(f.allocation);
    const Outcome o = Fill(Block("ab"), "U");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, Block("ab{CR}{LF}")) << "the buffer holds the repaired block";
    EXPECT_EQ(log_.texts(), std::vector<std::string>(f.messages, "memory error"));
    for (const test::Message &m : log_.all()) EXPECT_EQ(m.caption, "error");
    EXPECT_EQ(zav::testing::SetCursorCalls(), 0);
  }
  zav::testing::ResetCursorCalls();
  Fill(Block("ab{CR}{LF}"), "U");
  EXPECT_EQ(zav::testing::SetCursorCalls(), 2);
}

TEST_F(TemplateTest, ResultThatWouldNotFit) {
  struct NoFit {
    const char *in, *tmpl;
    size_t room;  // the least that fits
  };
  const NoFit cases[] = {
      {"ab{CR}{LF}", "(XX)", 2},
      {"ab{CR}{LF}c{CR}{LF}", "<<X>>", 7},
      {"a{TAB}b{CR}{LF}c{CR}{LF}", "X", 1},  // the ragged row gains a field
      {"abc{CR}{LF}", "X", 0},
      // A template longer than the room left, whose placeholders write little.
      {"ab{CR}{LF}", "XXXXXXXX", 0},
      {"ab{TAB}cd{CR}{LF}", "<XXXXXXXX>", 4},
  };
  for (const NoFit &c : cases) {
    const std::string in = Block(c.in);
    if (c.room > 0) {
      log_.clear();
      const Outcome o = Fill(in, c.tmpl, 0, 0, 0, 0, c.room - 1);
      EXPECT_EQ(o.result, 0) << c.in << " " << c.tmpl;
      EXPECT_EQ(o.text, in);
      EXPECT_TRUE(o.guard);
      EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
    }
    log_.clear();
    const Outcome fits = Fill(in, c.tmpl, 0, 0, 0, 0, c.room);
    EXPECT_EQ(fits.result, 1) << c.in << " " << c.tmpl;
    EXPECT_TRUE(fits.guard);
    EXPECT_TRUE(log_.all().empty());
  }
  // The end repair itself.
  log_.clear();
  const Outcome o = Fill(Block("ab"), "X", 0, 0, 0, 0, 1);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text, Block("ab"));
  EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
}

TEST_F(TemplateTest, RefusesAnInvalidBlockAndTakesNoTemplateAsEmpty) {
  EXPECT_EQ(ZAVTEMPLATE_C(nullptr, "X", 10, 0, 0, 0, 0, ""), 0);
  EXPECT_EQ(log_.texts(), std::vector<std::string>{"invalid data block"});
  log_.clear();
  char block[] = "ab\r\n";
  EXPECT_EQ(ZAVTEMPLATE_C(block, nullptr, sizeof block, 0, 0, 0, 0, ""), 1);
  EXPECT_EQ(std::string(block), "\r\n");
}

}  // namespace
}  // namespace zav::template_test
