/*
 * Drives ZAVSQLFILTER_C and its clause parsers through tables of cases, and checks its ordering
 * and distinct stages against slower, plainer procedures on random tables. Most tests go through
 * Run, which puts the text in a guarded buffer, filters it in place and hands back the result, the
 * text, the logged messages and the order-by text. The stages run as where, order by, select,
 * distinct, and the expected result is the number of columns, or 0 for an empty or refused block.
 * ReferenceOrder defines the expected row order, ties included. The tests share the fixture's
 * message log and the allocation failure switch.
 */
#include "sqlfilter.h"

#include <random>
#include <string>
#include <vector>

#include "datablock.h"
#include "number.h"
#include "small_parts.h"
#include "testutil.h"
#include "zav.h"

namespace zav::sqlfilter_test {
namespace {

using test::Block;
using test::GuardedBuffer;

// What one call leaves behind. A result of 0 alone does not tell an emptied block from a refused
// call; the messages do.
struct Outcome {
  int32_t result;
  std::string text;
  std::vector<std::string> messages;
  std::string order;  // the order-by text as the call left it
};

class SqlFilterTest : public test::ZavTest {
 protected:
  // spare is the room left for a result longer than the input; tests of the exact limits build
  // their own buffers instead.
  Outcome Run(const std::string &data, const char *select, const char *order,
              const char *where, const char *sep = "", size_t spare = 64) {
    GuardedBuffer buffer = GuardedBuffer::WithRoom(data, spare);
    // The call trims this text in place, so it works on a copy: "  2 integer  " comes back as "2
    // integer".
    std::string order_text = order;
    // Cleared here, so the messages returned belong to this call even when a test calls Run in a
    // loop.
    log_.clear();
    const int32_t r = ZAVSQLFILTER_C(buffer.data(), buffer.size(), select, order_text.data(),
                                     where, sep, "");
    EXPECT_TRUE(buffer.GuardIntact());
    // Going through c_str() ends the order text at its first zero byte; the string object itself
    // still has the length from before the trimming.
    return {r, buffer.text(), log_.texts(), order_text.c_str()};
  }
  // The rows of a one-column result, as a list.
  static std::vector<std::string> Rows(const std::string &text) {
    std::vector<std::string> rows;
    // Text after the last CR LF is not returned: "a\r\nb" gives only "a". A test that must notice
    // such a tail compares the whole text or its length as well.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      rows.push_back(text.substr(at, end - at));
    return rows;
  }
  // The inverse of Rows: an empty cell becomes a bare CR LF, so a list of one empty string is one
  // row and an empty list is an empty block.
  static std::string Lines(const std::vector<std::string> &rows) {
    std::string t;
    for (const std::string &r : rows) t += r + "\r\n";
    return t;
  }
};

using Strings = std::vector<std::string>;

// ---- where -------------------------------------------------------------------

TEST_F(SqlFilterTest, WhereKeepsTheRowsThatSatisfyTheCondition) {
  // This is 401 characters long. The cut at 400 drops the final 8, and what is left is 399 blanks
  // and a 7.
  const std::string long_cell = std::string(399, ' ') + "78";  // read as 7
  // Quotes around the value choose text comparison, otherwise both sides are read as numbers. So
  // "1>10" drops 9, while "1>'10'" keeps it, because '9' sorts after '1'. A cell or value that is
  // no number counts as 0, which is why "1>=" keeps "" and "abc" but not -1. The operators ==, =>
  // and >> parse but hold for no row.
  const struct {
    Strings cells;
    const char *where;
    Strings kept;
  } cases[] = {
      {{"9", "10.5"}, "1>10", {"10.5"}},
      {{"9", "10.5"}, "1>'10'", {"9", "10.5"}},  // text: 9 after 10, 10.5 after 10
      {{"5", "-1", "", "abc", "0"}, "1>=", {"5", "", "abc", "0"}},
      {{"5", "", "abc", "0", "0.0"}, "1= ", {"", "abc", "0", "0.0"}},  // empty value: 0
      {{"", "a", " "}, "1=''", {""}},
      {{"a ", "a"}, "1='a '", {"a "}},
      {{"a ", "a", " a"}, "1='a'", {"a"}},   // cells are not trimmed
      {{"7", " 7", "7 "}, " 1 = 7 ", {"7", " 7", "7 "}},  // numbers skip blanks
      {{"B", "a", "b", "A"}, "1<'a'", {"B", "A"}},         // byte order, case-sensitive
      {{"1D2", "100", "1e2", "99"}, "1=100", {"1D2", "100", "1e2"}},
      {{"1", "2", "3"}, "1<>2", {"1", "3"}},
      {{"1", "2", "3"}, "1<=2", {"1", "2"}},
      {{"1", "2", "3"}, "1==2", {}},
      {{"1", "2", "3"}, "1=>2", {}},
      {{"1", "2", "3"}, "1>>2", {}},
      {{long_cell, "78"}, "1=7", {long_cell}},  // the cell is cut at 400
      // No condition: no operator, the operator last, column 0 or a word.
      {{"1", "2"}, "1>", {"1", "2"}},
      {{"1", "2"}, "1=", {"1", "2"}},
      {{"1", "2"}, "1", {"1", "2"}},
      {{"1", "2"}, "0=1", {"1", "2"}},
      {{"1", "2"}, "x=1", {"1", "2"}},
      {{"1", "2"}, "-1=1", {"1", "2"}},  // no row has column -1
  };
  for (const auto &c : cases) {
    const Outcome o = Run(Lines(c.cells), "", "", c.where);
    EXPECT_EQ(Rows(o.text), c.kept) << c.where;
    // The tables have one column, so the count is 1 as long as a row is left and 0 when none is.
    EXPECT_EQ(o.result, c.kept.empty() ? 0 : 1) << c.where;
    // A clause that forms no condition is not an error: the rows stay and nothing is logged.
    EXPECT_TRUE(o.messages.empty()) << c.where;
  }
}

TEST_F(SqlFilterTest, WhereKeepsRowsLackingTheColumnAndTheOrderOfRows) {
  // Row b has no second cell to compare and is kept; c is dropped because 1 is not above 3. The
  // remaining rows keep their places.
  const Outcome o = Run(Block("a{TAB}5{CR}{LF}b{CR}{LF}c{TAB}1{CR}{LF}d{TAB}7{CR}{LF}"), "",
                        "", "2>3");
  EXPECT_EQ(o.text, Block("a{TAB}5{CR}{LF}b{CR}{LF}d{TAB}7{CR}{LF}"));
  EXPECT_EQ(o.result, 2);
}

TEST_F(SqlFilterTest, WhereRemovingEveryRowLeavesTwoZeroBytes) {
  GuardedBuffer buffer = GuardedBuffer::WithRoom(Block("1{CR}{LF}2{CR}{LF}"), 0);
  char order[] = "";
  EXPECT_EQ(ZAVSQLFILTER_C(buffer.data(), buffer.size(), "", order, "1>5", "", ""), 0);
  // raw() is read because the second zero byte lies beyond the end of the now empty text.
  EXPECT_EQ(buffer.raw().substr(0, 2), std::string(2, '\0'));
  EXPECT_TRUE(buffer.GuardIntact());
}

TEST_F(SqlFilterTest, WhereReadsTheCellUpToItsEnd) {
  // The first cell ends at a tab and the second at CR LF, so both ways of ending a cell are
  // covered; taking in a byte too many would break the two quoted comparisons.
  const std::string row = Block("12{TAB}x{CR}{LF}");
  const struct {
    const char *where;
    bool kept;
  } cases[] = {{"1= 12 ", true}, {"1='12'", true}, {"2='x'", true}, {"1=>12", false}};
  for (const auto &c : cases) {
    const Outcome o = Run(row, "", "", c.where);
    EXPECT_EQ(o.text, c.kept ? row : "") << c.where;
  }
}

// ---- clause parsing ------------------------------------------------------------

TEST_F(SqlFilterTest, WhereClauseParsing) {
  // The operator is the longest one found without a blank in between, and the rest, blanks and
  // quotes included, is the value. "=<" is not an operator, so "3=<1" gives "=" and the value
  // "<1". A lone operator at the end is refused, yet "1>=" passes with an empty value.
  const struct {
    const char *where;
    int16_t ok;
    int32_t col;
    const char *op, *value;
  } cases[] = {
      {"4>500", 1, 4, ">", "500"},
      {" 4 >= '5' ", 1, 4, ">=", " '5' "},
      {"2<>x", 1, 2, "<>", "x"},
      {"2< >x", 1, 2, "<", " >x"},  // no blank inside an operator
      {"3==1", 1, 3, "==", "1"},
      {"3=>1", 1, 3, "=>", "1"},
      {"3>>1", 1, 3, ">>", "1"},
      {"3=<1", 1, 3, "=", "<1"},
      {"1>=", 1, 1, ">=", ""},
      {"1>", 0, 0, "", ""},
      {"abc", 0, 0, "", ""},
      {"", 0, 0, "", ""},
      {"x=1", 0, 0, "=", "1"},
      {"99999999999=1", 1, INT32_MAX, "=", "1"},  // atol saturates
      {"-99999999999=1", 1, INT32_MIN, "=", "1"},
  };
  for (const auto &c : cases) {
    int32_t col = 0;
    char op[30] = {0};
    char value[500] = {0};
    EXPECT_EQ(ParseWhereClause("", c.where, &col, op, value), c.ok) << c.where;
    EXPECT_EQ(col, c.col) << c.where;
    // op and value are compared for accepted clauses only; for a refused one just the return value
    // and the column count.
    if (c.ok) {
      EXPECT_STREQ(op, c.op) << c.where;
      EXPECT_STREQ(value, c.value) << c.where;
    }
  }
}

TEST_F(SqlFilterTest, OrderByParsing) {
  // aced is 1 for ascending and 0 for descending; type is 1 for text, 2 for integer and 3 for
  // float or numeric. With two words the second may be a direction or a type; with three, the
  // second is the direction and the third the type. That is why "3 float desc" falls back to
  // ascending text while "3 x integer" still sorts by integer.
  const struct {
    const char *order;
    int32_t col;
    int16_t aced, type;
    const char *trimmed;
  } cases[] = {
      {"", 0, 1, 1, ""},
      {"  ", 0, 1, 1, ""},
      {"3", 3, 1, 1, "3"},
      {"  3 desc  ", 3, 0, 1, "3 desc"},
      {"3 DESC", 3, 0, 1, "3 DESC"},
      {"3 Integer", 3, 1, 2, "3 Integer"},
      {"3 float", 3, 1, 3, "3 float"},
      {"3 NUMERIC", 3, 1, 3, "3 NUMERIC"},
      {"3 asc", 3, 1, 1, "3 asc"},
      {"3   desc   integer", 3, 0, 2, "3   desc   integer"},
      {"3 desc float", 3, 0, 3, "3 desc float"},
      {"3 desc numeric", 3, 0, 3, "3 desc numeric"},
      {"3 float desc", 3, 1, 1, "3 float desc"},  // desc counts as second word only
      {"3 x integer", 3, 1, 2, "3 x integer"},
      {"3 desc float x", 3, 1, 1, "3 desc float x"},  // four words: the column only
      {"3\tdesc", 3, 1, 1, "3\tdesc"},               // one word
      {"2, 1 desc", 2, 1, 1, "2, 1 desc"},           // the first key only
      {" , 1", 0, 1, 1, ", 1"},
      {"x desc", 0, 1, 1, "x desc"},
      {"-2 desc", -2, 0, 1, "-2 desc"},
  };
  for (const auto &c : cases) {
    std::string order = c.order;
    // The outputs start at 7, a value no case expects, so the parser has to write its defaults 0,
    // 1 and 1 even for an empty clause.
    int32_t col = 7;
    int16_t aced = 7, type = 7;
    ParseOrderBy("", order.data(), &col, &aced, &type);
    EXPECT_EQ(col, c.col) << c.order;
    EXPECT_EQ(aced, c.aced) << c.order;
    EXPECT_EQ(type, c.type) << c.order;
    // Only the blanks at the two ends go; those between the words stay as they were.
    EXPECT_STREQ(order.c_str(), c.trimmed) << c.order;
  }
}

TEST_F(SqlFilterTest, SelectTextParsing) {
  // The word counts in either case, but it must end at a blank, a tab or the end of the text, so
  // "distinctly 1" is left whole.
  const struct {
    const char *select;
    int16_t distinct;
    const char *rest;
  } cases[] = {
      {"distinct", 1, ""},
      {"  DISTINCT  ", 1, ""},
      {"distinct 1,2", 1, "1,2"},
      {"distinct\t1,2", 1, "1,2"},
      {"distinct    *", 1, "*"},
      {"distinctly 1", 0, "distinctly 1"},
      {"1, 2", 0, "1, 2"},
      {"*", 0, "*"},
  };
  for (const auto &c : cases) {
    std::string text = c.select;
    EXPECT_EQ(SubtractDistinct(text.data()), c.distinct) << c.select;
    EXPECT_STREQ(text.c_str(), c.rest) << c.select;
  }
  // Items without a number and items equal to 0 drop out, while negative and repeated columns
  // stay: "3, x, 1" becomes "3,1", and " +07 , -2" becomes "7,-2".
  const struct {
    const char *list, *normalised;
    int32_t count;
  } lists[] = {
      {"3, x, 1", "3,1", 2},  {"1,1", "1,1", 2},      {"", "", 1},
      {"x,0,,y", "", 1},      {" +07 , -2", "7,-2", 2}, {"4abc", "4", 1},
  };
  for (const auto &l : lists) {
    std::string text = l.list;
    PerpareSelectCol("", text.data());
    EXPECT_STREQ(text.c_str(), l.normalised) << l.list;
    // An emptied list still counts as one column. This agrees with the driver, where select "x"
    // gives one empty field per row and the result 1.
    EXPECT_EQ(GetSelectNbCol(text.c_str()), l.count) << l.list;
  }
  // Leading blanks are skipped and reading stops at the first character that is not a digit; a
  // text without a number gives 0.
  EXPECT_EQ(MatchCol("", " 12x"), 12);
  EXPECT_EQ(MatchCol("", "abc"), 0);
}

TEST_F(SqlFilterTest, IsQuoteStringRemovesOnlyEnclosingQuotes) {
  // One pair of quotes goes, and only if the text both starts and ends with one. A single quote
  // character cannot serve as both ends, so "'" stays, and the inner quote of "'a'b'" is kept.
  const struct {
    const char *in;
    int16_t r;
    const char *out;
  } cases[] = {{"'ab'", 1, "ab"}, {"''", 1, ""}, {"'", 0, "'"},
               {"'a'b'", 1, "a'b"}, {"'ab", 0, "'ab"}, {"ab'", 0, "ab'"}};
  for (const auto &c : cases) {
    std::string t = c.in;
    EXPECT_EQ(IsQuoteString(t.data()), c.r) << c.in;
    EXPECT_STREQ(t.c_str(), c.out) << c.in;
  }
}

// ---- driver --------------------------------------------------------------------

TEST_F(SqlFilterTest, DriverParsingCases) {
  const std::string data =
      Block("b{TAB}2{CR}{LF}a{TAB}1{CR}{LF}b{TAB}2{CR}{LF}c{TAB}10{CR}{LF}");
  // "2\tdesc" is one word, so it sorts column 2 ascending as text: 1, 10, 2, 2. With "1 desc, 2"
  // only the first key counts: the rows come as c, b, b, a and column 2 then gives 10, 2, 2, 1.
  // Column 9 does not exist, so that order changes nothing.
  const struct {
    const char *select, *order;
    int32_t result;
    const char *text;
    const char *order_after;
  } cases[] = {
      {"distinct\t1", "", 1, "b{CR}{LF}a{CR}{LF}c{CR}{LF}", ""},
      {"DISTINCT", "", 2, "b{TAB}2{CR}{LF}a{TAB}1{CR}{LF}c{TAB}10{CR}{LF}", ""},
      {"", "2\tdesc", 2, "a{TAB}1{CR}{LF}c{TAB}10{CR}{LF}b{TAB}2{CR}{LF}b{TAB}2{CR}{LF}", "2\tdesc"},
      {"2", "1 desc, 2", 1, "10{CR}{LF}2{CR}{LF}2{CR}{LF}1{CR}{LF}", "1 desc, 2"},
      {"*", "  2 integer  ", 2, "a{TAB}1{CR}{LF}b{TAB}2{CR}{LF}b{TAB}2{CR}{LF}c{TAB}10{CR}{LF}",
       "2 integer"},
      {"2,x,1", "", 2, "2{TAB}b{CR}{LF}1{TAB}a{CR}{LF}2{TAB}b{CR}{LF}10{TAB}c{CR}{LF}", ""},
      {"x", "", 1, "{CR}{LF}{CR}{LF}{CR}{LF}{CR}{LF}", ""},
      {"", "9", 2, "b{TAB}2{CR}{LF}a{TAB}1{CR}{LF}b{TAB}2{CR}{LF}c{TAB}10{CR}{LF}", "9"},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(data, c.select, c.order, "");
    EXPECT_EQ(o.result, c.result) << c.select << " / " << c.order;
    EXPECT_EQ(o.text, Block(c.text)) << c.select << " / " << c.order;
    EXPECT_EQ(o.order, c.order_after) << c.select << " / " << c.order;
    EXPECT_TRUE(o.messages.empty());
  }
}

TEST_F(SqlFilterTest, StagesRunInOrderOnTheColumnsAsPassed) {
  // where and order by name columns of the block as passed; distinct
  // compares the projected rows.
  const std::string data = Block(
      "x{TAB}3{TAB}p{CR}{LF}y{TAB}8{TAB}q{CR}{LF}x{TAB}9{TAB}q{CR}{LF}z{TAB}1{TAB}r{CR}{LF}"
      "y{TAB}5{TAB}p{CR}{LF}");
  // "2>2" drops z, the integer order gives x9, y8, y5, x3, the projection leaves x, y, y, x and
  // distinct leaves x, y. The order has to come before the projection, which removes the column it
  // sorts by.
  const Outcome o = Run(data, "distinct 1", "2 desc integer", "2>2");
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.text, Block("x{CR}{LF}y{CR}{LF}"));
  // A column list turns the emptied block into a single row with one empty field, so the result is
  // 1; "*" makes no projection and the block stays empty with 0.
  const Outcome none = Run(data, "3", "", "2>100");
  EXPECT_EQ(none.text, Block("{CR}{LF}"));
  EXPECT_EQ(none.result, 1);
  const Outcome all = Run(data, "*", "", "2>100");
  EXPECT_EQ(all.text, "");
  EXPECT_EQ(all.result, 0);
}

TEST_F(SqlFilterTest, EndRepairAndSeparator) {
  // The last row has no CR LF. It gets one before the sort, since it moves to the front here and
  // would otherwise run into the row after it.
  const Outcome o = Run("b;2\r\na;1", "2", "1", "", ";");
  EXPECT_EQ(o.text, Block("1{CR}{LF}2{CR}{LF}"));
  // The separator is passed as two characters, a backslash and a t, and stands for a tab.
  const Outcome tab = Run(Block("b{TAB}2{CR}{LF}a{TAB}1"), "2", "1", "", "\\t");
  EXPECT_EQ(tab.text, Block("1{CR}{LF}2{CR}{LF}"));
}

TEST_F(SqlFilterTest, ClausesBeyondTheFixedBuffersRefuseTheCall) {
  const std::string data = Block("1{TAB}2{CR}{LF}3{TAB}4");  // the repair must not run
  const std::string w299(299, '1'), w300(300, '1');
  const std::string v400 = "1=" + std::string(400, '5'), v401 = "1=" + std::string(401, '5');
  // 299 blanks and the digit make 300 characters before the operator, one more than allowed:
  // blanks count towards the limit.
  const std::string col300 = std::string(299, ' ') + "1=5";
  // The limits apply to the parts of a clause that are used. A fourth order-by word, a second sort
  // key, the text after "*" and a where clause without an operator may be longer. The select item
  // of 298 blanks and a digit is 299 characters, exactly at its limit.
  const struct {
    std::string select, order, where;
    const char *message;
  } cases[] = {
      {"", "", v401, "where value longer than 400 characters"},
      {"", "", col300, "where column longer than 299 characters"},
      {"", w300, "", "order by word longer than 299 characters"},
      {"", "1 desc " + w300, "", "order by word longer than 299 characters"},
      {"1," + w300, "", "", "select item longer than 299 characters"},
      {"distinct " + w300, "", "", "select item longer than 299 characters"},
      // At the limits, or beyond them where no buffer is used: accepted.
      {"1," + std::string(298, ' ') + "2", "1 desc float " + w300, v400, nullptr},
      {"*" + w300, "1, " + w300, "1" + w300, nullptr},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(data, c.select.c_str(), c.order.c_str(), c.where.c_str());
    if (c.message != nullptr) {
      EXPECT_EQ(o.messages, Strings{c.message});
      EXPECT_EQ(o.result, 0);
      EXPECT_EQ(o.text, data);
      EXPECT_EQ(o.order, c.order);
    } else {
      EXPECT_TRUE(o.messages.empty()) << o.messages.size();
      // An accepted call at least adds the missing CR LF to the last row, so an unchanged text
      // would mean that it was refused.
      EXPECT_NE(o.text, data);
    }
  }
}

TEST_F(SqlFilterTest, InvalidBlocksAreRefused) {
  char order[] = "";
  EXPECT_EQ(ZAVSQLFILTER_C(nullptr, 10, "", order, "", "", ""), 0);
  // Three letters in three bytes leave no terminating zero inside the given size, which makes the
  // block as invalid as a null pointer.
  char full[3] = {'a', 'b', 'c'};
  EXPECT_EQ(ZAVSQLFILTER_C(full, 3, "", order, "", "", ""), 0);
  // The log is not cleared between the two calls, so one message from each is expected.
  EXPECT_EQ(log_.texts(), (Strings{"invalid data block", "invalid data block"}));
}

// ---- order by --------------------------------------------------------------------

TEST_F(SqlFilterTest, OrderByExamples) {
  // Keys made from this differ only at character 401, past the 400 that are compared, so they are
  // equal and keep their order.
  const std::string k400(400, 'k');
  // A zero key stops rows from passing it. For 3, 2, 0, 1 the pass with gap 2 swaps 2 and 1,
  // giving 3, 1, 0, 2; the pass with gap 1 swaps 3 and 1, and then 0 equals both neighbours,
  // leaving 1, 3, 0, 2. Numeric keys are read from 250 characters at most, so 250 zeros and a 9
  // count as 0 as well.
  const struct {
    Strings keys;
    const char *order;
    Strings sorted;
  } cases[] = {
      {{"10", "9", "100"}, "1", {"10", "100", "9"}},
      {{"10", "9", "100"}, "1 integer", {"9", "10", "100"}},
      {{"10", "9", "100"}, "1 desc integer", {"100", "10", "9"}},
      {{"10", "9", "100"}, "1 desc", {"9", "100", "10"}},
      {{"1.5", "-2", "1e1", "1.25"}, "1 float", {"-2", "1.25", "1.5", "1e1"}},
      {{"b", "B", "a", "A"}, "1", {"A", "B", "a", "b"}},
      {{" b", "a"}, "1", {" b", "a"}},            // leading blanks take part in text
      {{" 9", "10"}, "1 integer", {" 9", "10"}},  // and are skipped by numbers
      // Zero keys compare equal to every key and stay where they are.
      {{"5", "0", "3"}, "1 integer", {"5", "0", "3"}},
      {{"5", "x", "3"}, "1 integer", {"5", "x", "3"}},
      {{"5", "0.0", "3"}, "1 float", {"5", "0.0", "3"}},
      {{"3", "2", "0", "1"}, "1 integer", {"1", "3", "0", "2"}},
      {{k400 + "2", k400 + "1"}, "1", {k400 + "2", k400 + "1"}},
      {{std::string(250, '0') + "9", "5"}, "1 integer", {std::string(250, '0') + "9", "5"}},
      {{"only"}, "1 desc", {"only"}},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(Lines(c.keys), "", c.order, "");
    EXPECT_EQ(Rows(o.text), c.sorted) << c.order << " " << c.keys[0];
  }
}

TEST_F(SqlFilterTest, OrderByZeroesTheBytesAfterTheText) {
  GuardedBuffer buffer(Block("b{CR}{LF}a{CR}{LF}") + std::string(1, '\0') + "junk", 20);
  char order[] = "1";
  EXPECT_EQ(ZAVSQLFILTER_C(buffer.data(), buffer.size(), "", order, "", "", ""), 1);
  // The 6 bytes of text are followed by 14 zeros up to the buffer size of 20: the rewrite clears
  // the old "junk" too.
  EXPECT_EQ(buffer.raw(), Block("a{CR}{LF}b{CR}{LF}") + std::string(14, '\0'));
  // A key column beyond the first row's fields leaves the block as it was.
  GuardedBuffer same(Block("b{CR}{LF}a{TAB}x{CR}{LF}") + std::string(1, '\0') + "junk", 20);
  char order2[] = "2";
  ZAVSQLFILTER_C(same.data(), same.size(), "", order2, "", "", "");
  // These 13 bytes are the 8 of text, its zero and the 4 of "junk". The junk is still there
  // because a skipped order stage does not clear the tail.
  EXPECT_EQ(same.raw().substr(0, 13), Block("b{CR}{LF}a{TAB}x{CR}{LF}") + std::string(1, '\0') + "junk");
}

TEST_F(SqlFilterTest, RowsLackingTheKeyFollowInTheirOrder) {
  // The rows with a key come as a, b, c, d, that is 5, 3, 6, 1, and then 2 and 4, which have none.
  // Row 6 has a third field, so its key ends at a tab instead of CR LF.
  const Outcome o = Run(Block("1{TAB}d{CR}{LF}2{CR}{LF}3{TAB}b{CR}{LF}4{CR}{LF}5{TAB}a{CR}{LF}"
                              "6{TAB}c{TAB}z{CR}{LF}"),
                        "1", "2", "");
  EXPECT_EQ(Rows(o.text), (Strings{"5", "3", "6", "1", "2", "4"}));
}

// A direct transcription of the ordering procedure over the sort index
// records, comparing keys copied into work strings on every comparison.
std::string ReferenceOrder(const std::string &data, int32_t col, int16_t aced, int16_t type) {
  FilterInit("");
  Index index(BuildSortFilterDataIndex(data.c_str(), col));
  const IndexView v = index.view();
  const int32_t nb_row = v.NbRow();
  // The whole stage is skipped if the key column is beyond the index's column count, even if later
  // rows have that field.
  if (col > v.NbCol()) return data;
  // Records of rows with the key come first, so n counts them up to the first empty record. The
  // other rows, up to nb_row, are added unsorted at the end.
  int32_t n = 0;
  while (n < nb_row && v.Record(n)->LineSize > 0) ++n;
  // Slot 0 is unused. Counting from 1 lets the loops below test i >= 1 with a signed index that
  // may step below zero.
  std::vector<cell_info> recs(static_cast<size_t>(n) + 1);
  for (int32_t k = 1; k <= n; ++k) recs[static_cast<size_t>(k)] = *v.Record(k - 1);
  auto key = [&](const cell_info &c, char *buf) {
    // The cut at 400 plus the closing zero takes 401 bytes, which fits the callers' 410.
    const int32_t len = c.size > 400 ? 400 : c.size;
    std::memcpy(buf, data.data() + c.offset, static_cast<size_t>(len));
    buf[len] = 0;
  };
  auto compare = [&](const cell_info &a, const cell_info &b) {
    char s1[410], s2[410];
    key(a, s1);
    key(b, s2);
    // Descending swaps the operands, so equal keys still give 0 and stay put in both directions.
    if (type == 1) return aced == 1 ? lstrcmp(s1, s2) : lstrcmp(s2, s1);
    // Numbers are read from the first 250 characters only; digits after that do not change the
    // value.
    char t1[300], t2[300];
    std::snprintf(t1, sizeof t1, "%.250s", s1);
    std::snprintf(t2, sizeof t2, "%.250s", s2);
    if (type == 2) {
      const int32_t a1 = ZavAtol(t1), b1 = ZavAtol(t2);
      // A zero key equals every other key, so 5 = 0 and 0 = 3 although 5 > 3. That is no
      // consistent order: the outcome depends on which pairs are compared and when, and a library
      // sort could not stand in for the loop below.
      if (a1 == 0 || b1 == 0) return 0;
      // The insertion loop asks only whether the result is above 0, so 0 serves for both equal and
      // smaller.
      return aced == 1 ? (a1 > b1 ? 1 : 0) : (b1 > a1 ? 1 : 0);
    }
    const double a1 = ZavAtof(t1), b1 = ZavAtof(t2);
    if (a1 == 0 || b1 == 0) return 0;
    return aced == 1 ? (a1 > b1 ? 1 : 0) : (b1 > a1 ? 1 : 0);
  };
  // The gaps are part of the expected result: n = 7 gives 3 and then 1. Ties can change places:
  // for keys b, b, a, c the pass with gap 2 swaps the first b with a, and the two b rows end up
  // reversed. A stable sort would give another order.
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t j = gap + 1; j <= n; ++j) {
      const cell_info cell = recs[static_cast<size_t>(j)];
      int32_t i = j - gap;
      while (i >= 1 && compare(recs[static_cast<size_t>(i)], cell) > 0) {
        recs[static_cast<size_t>(i + gap)] = recs[static_cast<size_t>(i)];
        i -= gap;
      }
      recs[static_cast<size_t>(i + gap)] = cell;
    }
  }
  std::string out;
  std::vector<bool> sorted(static_cast<size_t>(nb_row) + 1);
  for (int32_t k = 1; k <= n; ++k) {
    // Whole lines are copied, CR LF included, by the offsets in the records; the input text itself
    // is not changed.
    out.append(data, static_cast<size_t>(recs[static_cast<size_t>(k)].LineOffset),
               static_cast<size_t>(recs[static_cast<size_t>(k)].LineSize));
    sorted[static_cast<size_t>(recs[static_cast<size_t>(k)].row)] = true;
  }
  size_t at = 0;
  for (int32_t row = 1; row <= nb_row; ++row) {
    // The walk needs CR LF after each row, as the callers' tables have. Without it find would
    // return npos, and adding 2 would wrap round to the start of the text.
    const size_t end = data.find("\r\n", at) + 2;
    if (!sorted[static_cast<size_t>(row)]) out.append(data, at, end - at);
    at = end;
  }
  return out;
}

TEST_F(SqlFilterTest, FastOrderEqualsTheDirectProcedureOnRandomTables) {
  // The fixed seed makes a failing round come back with the same table on the next run.
  std::mt19937 rng(20261222);
  const std::vector<const char *> any = {"0", "1", "-3", "10", "9", "100", " 7", "x", "", "2.5",
                                         "1e2", "0.0", "Ab", "ab", "aB", "ab ", "2147483648", "-0"};
  // Without keys of value 0 every comparison is a strict order.
  const std::vector<const char *> nonzero = {"1", "-3", "10", "9", "100", " 7", "2.5", "1e2",
                                             "5", "-1.5", "2147483648", "3d1"};
  const char *const types[] = {"", " integer", " float", " desc", " desc integer",
                               " desc float", " numeric", " desc numeric"};
  for (int round = 0; round < 400; ++round) {
    // Even rounds draw from the pieces with zero and non-numeric keys, where the sequence of
    // comparisons decides the outcome; odd rounds use the others.
    const std::vector<const char *> &pieces = round % 2 == 0 ? any : nonzero;
    // Small tables, larger ones, and powers of two (every gap halves exactly).
    int rows = static_cast<int>(rng() % 70);
    if (round % 5 == 1) rows = 70 + static_cast<int>(rng() % 600);
    if (round % 5 == 2) rows = 1 << (2 + rng() % 8);
    std::string data;
    for (int r = 0; r < rows; ++r) {
      // In every third round about one row in eight has one or two cells instead of three, so the
      // key may be missing, even in the first row, where that turns the sort off.
      const int cols = round % 3 == 0 && rng() % 8 == 0 ? 1 + static_cast<int>(rng() % 2) : 3;
      for (int c = 0; c < cols; ++c) {
        if (c > 0) data += '\t';
        data += pieces[rng() % pieces.size()];
        // About a quarter of the cells join two pieces, which gives keys such as "10x" that are a
        // number only at the start.
        if (rng() % 4 == 0) data += pieces[rng() % pieces.size()];
      }
      data += "\r\n";
    }
    const int32_t col = 1 + static_cast<int32_t>(rng() % 3);
    const std::string order = std::to_string(col) + types[rng() % 8];
    std::string copy = order;
    int32_t c = 0;
    int16_t aced = 1, type = 1;
    ParseOrderBy("", copy.data(), &c, &aced, &type);
    // An empty table skips the reference procedure; the filter must leave it empty.
    const std::string expected = rows == 0 ? "" : ReferenceOrder(data, col, aced, type);
    const Outcome o = Run(data, "", order.c_str(), "");
    ASSERT_EQ(o.text, expected) << "round " << round << " rows " << rows << " order " << order;
  }
}

// The walk of the rows in parts (64-byte parts here, so that a few rows
// make several) and the sort that follows it, against the direct
// procedure, in place and from a source, on 1, 2 and 3 threads: each part
// numbers its own keys and puts its records after those of the parts
// before, so a key met first in a later part, a part that begins with rows
// lacking the key, or records moved to the wrong place would show here.
class OrderInPartsTest : public test::SmallPartsTest {};

TEST_F(OrderInPartsTest, TextOrderInPartsEqualsTheDirectProcedure) {
  // The two differ at character 421, beyond the 400 compared, so they must behave as ties although
  // the cells are not equal.
  const std::string long_a = std::string(420, 'q') + "a", long_b = std::string(420, 'q') + "b";
  struct Case {
    const char *name;
    std::vector<std::string> keys;  // the key cells to draw from
    int short_rows;                 // percent of rows without the key field
    const char *order;
  };
  const Case cases[] = {
      {"ties", {"b", "a", "b", "c", "b"}, 0, "2"},
      {"ties desc", {"b", "a", "b", "c", "b"}, 0, "2 desc"},
      {"empty keys", {"", "x", "", "y"}, 0, "2"},
      {"rows lacking the key", {"m", "k", "", "m"}, 30, "2 desc"},
      {"mostly lacking", {"k", "j"}, 85, "2"},
      {"shared 8-byte prefix", {"prefix00z", "prefix00a", "prefix00", "prefix0"}, 10, "2"},
      {"cut at 400 bytes", {long_a, long_b, "q"}, 0, "2 desc"},
      {"cells with bare CR or LF", {"a\nb", "a\rb", "a", "b\n"}, 10, "2"},
      {"many distinct keys", {}, 5, "2"},
  };
  std::mt19937 rng(1223);
  for (const Case &c : cases) {
    // The smallest tables are shorter than 64 bytes and leave nothing to divide, while 1200 rows
    // fill many parts.
    for (const int rows : {1, 2, 7, 40, 300, 1200}) {
      // If this row had no second field, the order stage would be skipped and the sort in parts
      // would not be tested.
      std::string data = "0\thead\tx\r\n";  // the first row has the key field
      for (int r = 1; r < rows; ++r) {
        data += std::to_string(r);
        if (static_cast<int>(rng() % 100) >= c.short_rows) {
          data += '\t';
          // An empty list stands for up to 700 different keys, k0 to k699, so that parts share
          // some keys and have others to themselves.
          data += c.keys.empty() ? "k" + std::to_string(rng() % 700) : c.keys[rng() % c.keys.size()];
          // With a third field the key ends at a tab, without it at CR LF; both kinds of row are
          // mixed in one table.
          if (r % 3 == 0) data += "\tz";
        }
        data += "\r\n";
      }
      std::string copy = c.order;
      int32_t col = 0;
      int16_t aced = 1, type = 1;
      ParseOrderBy("", copy.data(), &col, &aced, &type);
      const std::string expected = ReferenceOrder(data, col, aced, type);
      for (const int32_t threads : {1, 2, 3}) {
        const std::string at = std::string(c.name) + ", rows " + std::to_string(rows) +
                               ", threads " + std::to_string(threads);
        // This sets the threads for the legacy export; the call from a source further down takes
        // its own count from the options.
        ZavSetThreads(threads);
        GuardedBuffer buffer = GuardedBuffer::WithRoom(data, 64);
        std::string order_text = c.order;
        ZAVSQLFILTER_C(buffer.data(), buffer.size(), "", order_text.data(), "", "", "");
        EXPECT_TRUE(buffer.GuardIntact()) << at;
        ASSERT_EQ(buffer.text(), expected) << at;
        // Filled with 'x', so bytes that the call did not write would show up in the comparison.
        std::vector<char> out(data.size() + 64, 'x');
        zav_options o{};
        o.separator = '\t';
        o.threads = threads;
        zav_result result{};
        ASSERT_EQ(zav_filter_into(data.data(), data.size(), out.data(), out.size(), "", c.order,
                                  "", &o, nullptr, &result),
                  ZAV_OK)
            << at;
        // The output is taken by the reported length, so a wrong length fails here as well as a
        // wrong order.
        ASSERT_EQ(std::string(out.data(), result.length), expected) << at << ", from a source";
      }
    }
  }
  // A key column beyond the first row's fields leaves the rows as they are.
  const std::string first_short = "1\r\n2\tb\r\n3\ta\r\n4\r\n5\tc\r\n6\ta\r\n7\tb\r\n8\ta\r\n9\tc\r\n";
  for (const int32_t threads : {1, 2, 3}) {
    ZavSetThreads(threads);
    GuardedBuffer buffer = GuardedBuffer::WithRoom(first_short, 64);
    char order[] = "2";
    ZAVSQLFILTER_C(buffer.data(), buffer.size(), "", order, "", "", "");
    // Later rows do have column 2, so a sort that judged by any row but the first would move them.
    EXPECT_EQ(buffer.text(), first_short) << "threads " << threads;
  }
}

// ---- select ------------------------------------------------------------------

TEST_F(SqlFilterTest, SelectExamples) {
  const std::string data = Block("a{TAB}b{TAB}c{CR}{LF}d{TAB}e{TAB}f{CR}{LF}");
  // A listed column that a row lacks, or a negative one, still gives an empty field, so "1,9" ends
  // its rows with a tab. The result counts the columns listed, not those found.
  const struct {
    const char *select;
    int32_t result;
    const char *text;
  } cases[] = {
      {"3, x, 1", 2, "c{TAB}a{CR}{LF}f{TAB}d{CR}{LF}"},
      {"2,2", 2, "b{TAB}b{CR}{LF}e{TAB}e{CR}{LF}"},
      {"1,9", 2, "a{TAB}{CR}{LF}d{TAB}{CR}{LF}"},
      {"9,1", 2, "{TAB}a{CR}{LF}{TAB}d{CR}{LF}"},
      {"-1,2", 2, "{TAB}b{CR}{LF}{TAB}e{CR}{LF}"},
      {"*", 3, "a{TAB}b{TAB}c{CR}{LF}d{TAB}e{TAB}f{CR}{LF}"},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(data, c.select, "", "");
    EXPECT_EQ(o.result, c.result) << c.select;
    EXPECT_EQ(o.text, Block(c.text)) << c.select;
  }
  // Ragged rows: every listed column gives one field in every row.
  const Outcome ragged = Run(Block("a{CR}{LF}b{TAB}c{TAB}d{CR}{LF}{CR}{LF}"), "2,1", "", "");
  EXPECT_EQ(ragged.text, Block("{TAB}a{CR}{LF}c{TAB}b{CR}{LF}{TAB}{CR}{LF}"));
}

TEST_F(SqlFilterTest, ProjectionThatWouldNotFitLeavesTheBlock) {
  const std::string data = Block("ab{TAB}c{CR}{LF}de{TAB}f{CR}{LF}");
  const struct {
    const char *select, *order, *where;
  } too_long[] = {
      {"1,1", "", ""},
      {"1,1", "1 desc", ""},  // with only the order stage before the projection
      {"1,1,1", "1 desc", "2>'a'"},  // with the where stage too
  };
  for (const auto &c : too_long) {
    // The buffer has no spare room, and "1,1" makes each row one byte longer: "ab\tc" becomes
    // "ab\tab", so 12 bytes of text would become 14.
    GuardedBuffer exact = GuardedBuffer::WithRoom(data, 0);
    std::string order = c.order;
    log_.clear();
    EXPECT_EQ(ZAVSQLFILTER_C(exact.data(), exact.size(), c.select, order.data(), c.where, "", ""), 0)
        << c.select << " / " << c.order << " / " << c.where;
    EXPECT_EQ(log_.texts(), Strings{"result does not fit in buffer"});
    // With "1 desc" the rows had already been put in the order de, ab when the projection failed,
    // so the original text has to be brought back from a copy.
    EXPECT_EQ(exact.text(), data);
    EXPECT_TRUE(exact.GuardIntact());
  }
  {
    // Exactly enough room: the text and its zero.
    const std::string out = Block("ab{TAB}ab{CR}{LF}de{TAB}de{CR}{LF}");
    GuardedBuffer room(data, out.size() + 1);
    char order[] = "";
    log_.clear();
    EXPECT_EQ(ZAVSQLFILTER_C(room.data(), room.size(), "1,1", order, "", "", ""), 2);
    EXPECT_TRUE(log_.texts().empty());
    // The result is 14 bytes of text and one zero, which fills the 15 bytes of the buffer exactly.
    EXPECT_EQ(room.raw(), out + std::string(1, '\0'));
    EXPECT_TRUE(room.GuardIntact());
  }
  {
    // The single CR LF of an empty block needs three bytes.
    GuardedBuffer empty("", 2);
    char order[] = "";
    log_.clear();
    EXPECT_EQ(ZAVSQLFILTER_C(empty.data(), empty.size(), "1", order, "", "", ""), 0);
    EXPECT_EQ(log_.texts(), Strings{"result does not fit in buffer"});
    EXPECT_TRUE(empty.GuardIntact());
    GuardedBuffer three("", 3);
    EXPECT_EQ(ZAVSQLFILTER_C(three.data(), three.size(), "1", order, "", "", ""), 1);
    EXPECT_EQ(three.text(), "\r\n");
  }
  {
    // The end repair that does not fit.
    GuardedBuffer full = GuardedBuffer::WithRoom("a", 0);
    char order[] = "";
    log_.clear();
    EXPECT_EQ(ZAVSQLFILTER_C(full.data(), full.size(), "", order, "", "", ""), 0);
    EXPECT_EQ(log_.texts(), Strings{"result does not fit in buffer"});
    EXPECT_EQ(full.text(), "a");
    EXPECT_TRUE(full.GuardIntact());
  }
}

// ---- distinct ------------------------------------------------------------------

TEST_F(SqlFilterTest, DistinctExamples) {
  // Rows are compared byte for byte, so case and blanks make a difference, and the first of equal
  // rows stays. With "distinct 1" the rows are cut to column 1 first: 1p and 1r both become 1.
  const struct {
    Strings rows;
    const char *select;
    Strings kept;
  } cases[] = {
      {{"a", "A", "a"}, "distinct", {"a", "A"}},
      {{"", "x", "", ""}, "distinct", {"", "x"}},
      {{"a\tb", "a\tb ", "a \tb"}, "distinct", {"a\tb", "a\tb ", "a \tb"}},
      {{"1\tp", "2\tq", "1\tr", "2\tq"}, "distinct 1", {"1", "2"}},
      {{"1\tp", "2\tq", "3\tr"}, "distinct *", {"1\tp", "2\tq", "3\tr"}},
  };
  for (const auto &c : cases) {
    const Outcome o = Run(Lines(c.rows), c.select, "", "");
    EXPECT_EQ(Rows(o.text), c.kept) << c.select;
  }
}

TEST_F(SqlFilterTest, DistinctZeroesTheOldTextAfterTheKeptRows) {
  const std::string data = Block("a{CR}{LF}a{CR}{LF}b{CR}{LF}") + std::string(1, '\0') + "zz";
  GuardedBuffer buffer(data, 16);
  char order[] = "";
  EXPECT_EQ(ZAVSQLFILTER_C(buffer.data(), buffer.size(), "distinct", order, "", "", ""), 1);
  // The old text was 9 bytes and the new one is 6, so zeros cover the 3 bytes left over and the
  // old terminator. The "zz" after it stays, unlike with order by, which clears up to the end of
  // the buffer.
  EXPECT_EQ(buffer.raw().substr(0, 12), Block("a{CR}{LF}b{CR}{LF}") + std::string(4, '\0') + "zz");
}

TEST_F(SqlFilterTest, DistinctMatchesPairwiseComparisonOnRandomRows) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::string data;
    Strings expected;
    const int rows = static_cast<int>(rng() % 300);
    for (int r = 0; r < rows; ++r) {
      // Up to three letters out of a, b and c make only 40 different rows, the empty one included,
      // so tables of up to 299 rows are full of repeats.
      std::string row(rng() % 4, 'a');
      for (char &ch : row) ch = static_cast<char>('a' + rng() % 3);
      data += row + "\r\n";
      bool seen = false;
      // The plain scan over all rows kept so far sets the rule: the first occurrence stays, in the
      // order of the input.
      for (const std::string &k : expected) seen = seen || k == row;
      if (!seen) expected.push_back(row);
    }
    const Outcome o = Run(data, "distinct", "", "");
    ASSERT_EQ(Rows(o.text), expected) << round;
    // Rows ignores text after the last CR LF, so the length is compared too and would show
    // leftover bytes.
    ASSERT_EQ(o.text.size(), Lines(expected).size());
  }
}

// ---- memory ------------------------------------------------------------------

TEST_F(SqlFilterTest, EveryAllocationFailureHasItsPath) {
  const std::string data = Block(
      "b{TAB}1{TAB}x{CR}{LF}a{TAB}5{TAB}y{CR}{LF}b{TAB}3{TAB}x{CR}{LF}c{TAB}9{TAB}z{CR}{LF}"
      "a{TAB}7{TAB}w{CR}{LF}");
  const std::string mem = "memory error";
  // Allocations in order: scratch, the copy to go back to, where parser,
  // where stage, order-by parser, sort index, rewrite, select list,
  // projection, distinct. With them all, "2>1" drops b1, the order is c9 a7
  // a5 b3, the projection c a a b and distinct c a b. Without any one of
  // them the call fails and the block is as it was.
  const char *original =
      "b{TAB}1{TAB}x{CR}{LF}a{TAB}5{TAB}y{CR}{LF}b{TAB}3{TAB}x{CR}{LF}c{TAB}9{TAB}z{CR}{LF}"
      "a{TAB}7{TAB}w{CR}{LF}";
  const struct {
    int fail;
    int32_t result;
    const char *text;
    Strings messages;
  } cases[] = {
      {0, 1, "c{CR}{LF}a{CR}{LF}b{CR}{LF}", {}},
      {1, 0, original, {mem}},
      {2, 0, original, {mem}},
      {3, 0, original, {mem}},
      {4, 0, original, {mem}},
      {5, 0, original, {mem}},
      {6, 0, original, {mem, mem}},  // the index builder's and the driver's
      {7, 0, original, {mem}},
      {8, 0, original, {mem}},
      {9, 0, original, {mem}},
      {10, 0, original, {mem}},
  };
  for (const auto &c : cases) {
    // The number picks which of the allocations listed above fails; 0 lets them all succeed.
    zav::testing::FailAllocation(c.fail);
    const Outcome o = Run(data, "distinct 1", "2 desc integer", "2>1");
    // Switched off right after the call, so that no failure is left over for the next case.
    zav::testing::FailAllocation(0);
    EXPECT_EQ(o.result, c.result) << c.fail;
    // The later the failure, the more stages have already rewritten the block; at 10 it has been
    // filtered, sorted and projected, and must still come back whole.
    EXPECT_EQ(o.text, Block(c.text)) << c.fail;
    EXPECT_EQ(o.messages, c.messages) << c.fail;
  }
}

TEST_F(SqlFilterTest, DistinctWorkBlockFailureKeepsRepeats) {
  const std::string data = Block("a{CR}{LF}a{CR}{LF}");
  // scratch, where parser, distinct (without order by no copy of the block is kept)
  zav::testing::FailAllocation(3);
  const Outcome o = Run(data, "distinct", "", "");
  // The result is 0 although the rows are all there, so the message is what tells this failure
  // from an empty block. Nothing has to be restored, as no stage before distinct changed the text.
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text, data);
  EXPECT_EQ(o.messages, Strings{"memory error"});
}

}  // namespace
}  // namespace zav::sqlfilter_test
