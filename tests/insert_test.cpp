// Row and column insertion through the exports.
#include <string>

#include "testutil.h"

namespace zav::insert_test {
namespace {

using test::Block;
using test::GuardedBuffer;

constexpr char D[] = "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}";
constexpr char S[] = "x{TAB}y{CR}{LF}z{TAB}w{CR}{LF}";
constexpr char S1[] = "x{TAB}y{CR}{LF}";  // a one-row source
constexpr char D3[] = "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}e{TAB}f{CR}{LF}";

enum class Op { kRow, kCol, kConst };

struct Outcome {
  int32_t result;
  std::string dest, sour;
  bool guards;
};

// Runs one export on copies of `dest` and `sour` in guarded buffers with
// `room` spare bytes each.
Outcome Insert(Op op, const std::string &dest, const std::string &sour, int32_t d,
            int32_t s, const char *sep = "", size_t dest_room = 64,
            size_t sour_room = 64) {
  GuardedBuffer target = GuardedBuffer::WithRoom(dest, dest_room);
  GuardedBuffer source = GuardedBuffer::WithRoom(sour, sour_room);
  int32_t r = 0;
  switch (op) {
    case Op::kRow:
      r = ZAVINSERTROW_C(target.data(), target.size(), d, source.data(), source.size(), s, sep);
      break;
    case Op::kCol:
      r = ZAVINSERTCOL_C(target.data(), target.size(), source.data(), source.size(), d, s, sep);
      break;
    case Op::kConst:
      r = ZAVINSERTCONSTCOL_C(target.data(), target.size(), source.data(), source.size(), d, s, sep);
      break;
  }
  return {r, target.text(), source.text(), target.GuardIntact() && source.GuardIntact()};
}

class InsertTest : public test::ZavTest {};

struct Case {
  Op op;
  const char *dest, *sour;
  int32_t d, s;
  const char *sep;
  int32_t result;
  const char *expected;
};

TEST_F(InsertTest, BuildsTheNewTarget) {
  const Case cases[] = {
      // Rows: before Drow, first, last, a missing source row.
      {Op::kRow, D, S, 2, 2, "", 1, "a{TAB}b{CR}{LF}z{TAB}w{CR}{LF}c{TAB}d{CR}{LF}"},
      {Op::kRow, D, S, 1, 2, "", 1, "z{TAB}w{CR}{LF}a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}"},
      {Op::kRow, D, S, 9, 2, "", 1, "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}z{TAB}w{CR}{LF}"},
      {Op::kRow, D, S, 3, 1, "", 1, "a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}x{TAB}y{CR}{LF}"},
      {Op::kRow, D, S, 2, 9, "", 1, D},
      // Both ends are repaired first; rows move whatever the separator.
      {Op::kRow, "a{TAB}b", "x;y", 1, 1, ";", 1, "x;y{CR}{LF}a{TAB}b{CR}{LF}"},
      // Blanks after the target's last line end stay at the very end.
      {Op::kRow, "a{CR}{LF}  ", S, 9, 1, "", 1, "a{CR}{LF}x{TAB}y{CR}{LF}  "},
      {Op::kRow, "", S, 1, 2, "", 1, "z{TAB}w{CR}{LF}"},

      // Columns from the source.
      {Op::kCol, D, S, 1, 2, "", 1, "y{TAB}a{TAB}b{CR}{LF}w{TAB}c{TAB}d{CR}{LF}"},
      {Op::kCol, D, S, 2, 1, "", 1, "a{TAB}x{TAB}b{CR}{LF}c{TAB}z{TAB}d{CR}{LF}"},
      {Op::kCol, D, S, 3, 1, "", 1, "a{TAB}b{TAB}x{CR}{LF}c{TAB}d{TAB}z{CR}{LF}"},
      {Op::kCol, D, S, 77, 1, "", 1, "a{TAB}b{TAB}x{CR}{LF}c{TAB}d{TAB}z{CR}{LF}"},
      // A one-row source: the row after it offers an empty field 1 and
      // nothing else; one row further there is no source row at all.
      {Op::kCol, D, S1, 1, 1, "", 1, "x{TAB}a{TAB}b{CR}{LF}{TAB}c{TAB}d{CR}{LF}"},
      {Op::kCol, D, S1, 3, 1, "", 1, "a{TAB}b{TAB}x{CR}{LF}c{TAB}d{TAB}{CR}{LF}"},
      {Op::kCol, D, S1, 3, 2, "", 1, "a{TAB}b{TAB}y{CR}{LF}c{TAB}d{CR}{LF}"},
      {Op::kCol, D3, S1, 1, 1, "", 1,
       "x{TAB}a{TAB}b{CR}{LF}{TAB}c{TAB}d{CR}{LF}{TAB}e{TAB}f{CR}{LF}"},
      {Op::kCol, D3, S1, 3, 1, "", 1,
       "a{TAB}b{TAB}x{CR}{LF}c{TAB}d{TAB}{CR}{LF}e{TAB}f{CR}{LF}"},
      {Op::kCol, D, S1, 2, 5, "", 1, "a{TAB}{TAB}b{CR}{LF}c{TAB}{TAB}d{CR}{LF}"},
      // The separator is the one named, around the new cell too.
      {Op::kCol, "a;b{CR}{LF}c;d{CR}{LF}", "x;y{CR}{LF}z;w{CR}{LF}", 2, 2, ";", 1,
       "a;y;b{CR}{LF}c;w;d{CR}{LF}"},
      {Op::kCol, "a;b{CR}{LF}", "x;y{CR}{LF}", 3, 1, ";x", 1, "a;b;x{CR}{LF}"},
      {Op::kCol, "", S, 1, 1, "", 1, ""},
      // With Scol 0 the whole repaired source is the constant, line end too.
      {Op::kCol, "a{TAB}b{CR}{LF}", "K", 2, 0, "", 1, "a{TAB}K{CR}{LF}{TAB}b{CR}{LF}"},
      // A target row too short for Dcol gets empty fields up to it.
      {Op::kCol, "a{TAB}b{TAB}c{CR}{LF}d{CR}{LF}", S, 3, 1, "", 1,
       "a{TAB}b{TAB}x{TAB}c{CR}{LF}d{TAB}{TAB}z{CR}{LF}"},
      // A row ended by a bare LF is kept after the rebuilt rows.
      {Op::kCol, "a{CR}{LF}b{LF}", S, 2, 1, "", 1, "a{TAB}x{CR}{LF}b{LF}"},

      // Constant columns.
      {Op::kConst, D, "K", 2, 0, "", 1, "a{TAB}K{TAB}b{CR}{LF}c{TAB}K{TAB}d{CR}{LF}"},
      {Op::kConst, D, "K", 1, -3, "", 1, "K{TAB}a{TAB}b{CR}{LF}K{TAB}c{TAB}d{CR}{LF}"},
      {Op::kConst, D, "K", 9, 0, "", 1, "a{TAB}b{TAB}K{CR}{LF}c{TAB}d{TAB}K{CR}{LF}"},
      {Op::kConst, "a;b{CR}{LF}", "K", 2, 0, ";", 1, "a;K;b{CR}{LF}"},
      {Op::kConst, D, "", 2, 0, "", 1, "a{TAB}{TAB}b{CR}{LF}c{TAB}{TAB}d{CR}{LF}"},
      // Scol >= 1 reads the source's rows, the last one without CR LF too.
      {Op::kConst, D, "x{CR}{LF}z", 3, 1, "", 1, "a{TAB}b{TAB}x{CR}{LF}c{TAB}d{TAB}z{CR}{LF}"},
  };
  for (const Case &c : cases) {
    const Outcome o = Insert(c.op, Block(c.dest), Block(c.sour), c.d, c.s, c.sep);
    EXPECT_EQ(o.result, c.result) << c.dest << " / " << c.sour << " " << c.d << "," << c.s;
    EXPECT_EQ(o.dest, Block(c.expected)) << c.dest << " / " << c.sour << " " << c.d << "," << c.s;
    EXPECT_TRUE(o.guards);
  }
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(InsertTest, ConstantOfAnyLengthGoesInWhole) {
  const std::string k(1000, 'k');
  const Outcome o = Insert(Op::kConst, Block(D), k, 2, 0, "", 2100);
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.dest, Block("a{TAB}" + k + "{TAB}b{CR}{LF}c{TAB}" + k + "{TAB}d{CR}{LF}"));
}

// Which blocks each export repairs, and whether before or after its own
// argument check.
TEST_F(InsertTest, ArgumentChecksAndEndRepairsComeInEachExportsOrder) {
  const std::string d = Block("a{TAB}b"), s = Block("x{TAB}y");
  const std::string repaired_d = Block("a{TAB}b{CR}{LF}"), repaired_s = Block("x{TAB}y{CR}{LF}");
  struct Order {
    Op op;
    int32_t d, s, result;
    std::string dest, sour;
  };
  const Order orders[] = {
      {Op::kRow, 0, 1, 0, repaired_d, repaired_s},
      {Op::kRow, 1, 0, 0, repaired_d, repaired_s},
      {Op::kRow, -4, -4, 0, repaired_d, repaired_s},
      {Op::kCol, 0, 1, -1, d, s},
      {Op::kConst, -2, 0, -1, d, s},
      // The constant column repairs the target only.
      {Op::kConst, 2, 0, 1, Block("a{TAB}x{TAB}y{TAB}b{CR}{LF}"), s},
      {Op::kCol, 2, 0, 1, Block("a{TAB}x{TAB}y{CR}{LF}{TAB}b{CR}{LF}"), repaired_s},
  };
  for (const Order &o : orders) {
    const Outcome out = Insert(o.op, d, s, o.d, o.s);
    EXPECT_EQ(out.result, o.result) << static_cast<int>(o.op) << " " << o.d << "," << o.s;
    EXPECT_EQ(out.dest, o.dest) << static_cast<int>(o.op) << " " << o.d << "," << o.s;
    EXPECT_EQ(out.sour, o.sour) << static_cast<int>(o.op) << " " << o.d << "," << o.s;
  }
  EXPECT_TRUE(log_.all().empty());
}

TEST_F(InsertTest, ShowsTheWaitCursorAndPutsItBack) {
  for (Op op : {Op::kRow, Op::kCol, Op::kConst}) {
    for (int32_t d : {0, 2}) {
      zav::testing::ResetCursorCalls();
      Insert(op, Block(D), Block(S), d, 1);
      EXPECT_EQ(zav::testing::SetCursorCalls(), 2) << static_cast<int>(op) << " " << d;
      EXPECT_EQ(zav::testing::CurrentCursor(), LoadCursor(0, IDC_ARROW));
    }
  }
}

TEST_F(InsertTest, NoMemoryForTheWorkBlock) {
  struct Failure {
    Op op;
    std::vector<std::string> messages;
  };
  const Failure failures[] = {
      {Op::kRow, {}},  // the row insertion fails silently
      {Op::kCol, {"memory error"}},
      {Op::kConst, {"memory error"}},
  };
  for (const Failure &f : failures) {
    log_.clear();
    zav::testing::FailAllocation(1);
    const Outcome o = Insert(f.op, Block("a{TAB}b"), Block("x{TAB}y{CR}{LF}"), 1, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.dest, Block("a{TAB}b{CR}{LF}")) << "the target keeps its repaired text";
    EXPECT_EQ(log_.texts(), f.messages);
    for (const test::Message &m : log_.all()) EXPECT_EQ(m.caption, "error");
  }
}

// The result (or an end repair) needs one byte more than the buffer has: the
// buffer stays as it was, the message says why, and nothing is written past
// `size`. With that byte the same call succeeds.
TEST_F(InsertTest, ResultThatWouldNotFit) {
  struct NoFit {
    Op op;
    const char *dest, *sour;
    int32_t d, s;
    size_t dest_room, sour_room;
    int32_t fit_result;
  };
  const NoFit cases[] = {
      {Op::kRow, D, S, 2, 2, 5, 0, 1},
      {Op::kCol, D, S, 1, 2, 4, 0, 1},
      {Op::kCol, D, S, 9, 1, 4, 0, 1},
      {Op::kConst, D, "KK", 2, 0, 6, 0, 1},
      // Here the target's own end repair needs the last two bytes.
      {Op::kRow, "a{TAB}b", S1, 9, 9, 2, 0, 1},
  };
  for (const NoFit &c : cases) {
    const std::string dest = Block(c.dest), sour = Block(c.sour);
    log_.clear();
    const Outcome short_by_one = Insert(c.op, dest, sour, c.d, c.s, "", c.dest_room - 1, c.sour_room);
    EXPECT_EQ(short_by_one.result, 0) << c.dest << " " << c.d;
    EXPECT_EQ(short_by_one.dest, dest) << c.dest << " " << c.d;
    EXPECT_TRUE(short_by_one.guards);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
    log_.clear();
    const Outcome exact = Insert(c.op, dest, sour, c.d, c.s, "", c.dest_room, c.sour_room);
    EXPECT_EQ(exact.result, c.fit_result) << c.dest << " " << c.d;
    EXPECT_TRUE(exact.guards);
    EXPECT_TRUE(log_.all().empty()) << c.dest << " " << c.d;
  }
}

// An end repair that would not fit: the target's own, and the source's (in
// Ssize), after which the target keeps its repair.
TEST_F(InsertTest, EndRepairThatWouldNotFit) {
  for (Op op : {Op::kRow, Op::kCol, Op::kConst}) {
    log_.clear();
    const Outcome o = Insert(op, Block("a{TAB}b"), Block("x{TAB}y{CR}{LF}"), 1, 1, "", 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.dest, Block("a{TAB}b"));
    EXPECT_TRUE(o.guards);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
  }
  for (Op op : {Op::kRow, Op::kCol}) {
    log_.clear();
    const Outcome o = Insert(op, Block("a{TAB}b"), Block("x{TAB}y"), 1, 1, "", 64, 1);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.dest, Block("a{TAB}b{CR}{LF}"));
    EXPECT_EQ(o.sour, Block("x{TAB}y"));
    EXPECT_TRUE(o.guards);
    EXPECT_EQ(log_.texts(), std::vector<std::string>{"result does not fit in buffer"});
  }
}

TEST_F(InsertTest, RefusesAnInvalidBlock) {
  char source[] = "x\r\n";
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(ZAVINSERTROW_C(nullptr, 10, 1, source, 4, 1, ""), 0);
  EXPECT_EQ(ZAVINSERTCOL_C(unterminated, 4, source, 4, 1, 1, ""), 0);
  EXPECT_EQ(ZAVINSERTCONSTCOL_C(source, 4, nullptr, 4, 1, 0, ""), 0);
  EXPECT_EQ(ZAVINSERTCOL_C(source, 4, source, 0, 1, 1, ""), 0);
  EXPECT_EQ(log_.texts(), std::vector<std::string>(4, "invalid data block"));
  EXPECT_EQ(std::string(source), "x\r\n");
}

}  // namespace
}  // namespace zav::insert_test
