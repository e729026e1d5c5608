#include "cellindex.h"

#include "datablock.h"
#include "testutil.h"

namespace zav {
namespace {

using test::Block;

class CellIndexTest : public test::ZavTest {
 protected:
  void SetUp() override {
    ZavTest::SetUp();
    FilterInit("");
  }
};

struct CellCase {
  const char *text;
  int32_t rows, cols;
  std::vector<std::pair<int32_t, int32_t>> records;  // (size, offset)
};

TEST_F(CellIndexTest, RecordsFollowTheFieldsInReadingOrder) {
  const CellCase cases[] = {
      {"", 0, 0, {}},
      {"a{TAB}b{CR}{LF}c{TAB}d{CR}{LF}", 2, 2, {{1, 0}, {1, 2}, {1, 5}, {1, 7}}},
      {"a{TAB}{TAB}c{CR}{LF}", 1, 3, {{1, 0}, {0, 2}, {1, 3}}},
      {"x{CR}{LF}yz", 1, 1, {{1, 0}}},
      // Separators after the last line end produce no record either.
      {"x{CR}{LF}y{TAB}z", 1, 1, {{1, 0}}},
      {"a{TAB}b{CR}{LF}c{CR}{LF}d{TAB}e{CR}{LF}", 3, 2, {{1, 0}, {1, 2}, {1, 5}, {1, 8}, {1, 10}}},
      {"a{CR}b{TAB}c{LF}d{CR}{LF}", 1, 2, {{3, 0}, {3, 4}}},
  };
  for (const CellCase &c : cases) {
    const std::string text = Block(c.text);
    Index index(BuildFilterDataIndex(text.c_str()));
    ASSERT_TRUE(index);
    const IndexView v = index.view();
    EXPECT_EQ(v.NbRow(), c.rows) << c.text;
    EXPECT_EQ(v.NbCol(), c.cols) << c.text;
    size_t k = 0;
    for (; k < c.records.size(); ++k) {
      const cell_info *r = v.Record(static_cast<int64_t>(k));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->size, c.records[k].first) << c.text << " record " << k;
      EXPECT_EQ(r->offset, c.records[k].second) << c.text << " record " << k;
    }
    const cell_info *spare = v.Record(static_cast<int64_t>(k));
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->size, 0);
    EXPECT_EQ(spare->offset, 0);
  }
}

}  // namespace
}  // namespace zav
