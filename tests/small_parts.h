// A test of threads inside one call: its calls cut tables into parts of 64
// bytes, so that the small tables of a test are cut as a large one is; the
// part size and the legacy exports' threads go back after it.
#ifndef ZAV_TESTS_SMALL_PARTS_H
#define ZAV_TESTS_SMALL_PARTS_H

#include "testutil.h"
#include "threads.h"
#include "zavlib.h"

namespace zav::test {

class SmallPartsTest : public ZavTest {
 protected:
  void SetUp() override {
    ZavTest::SetUp();
    SetMinPartBytes(64);
  }
  void TearDown() override {
    SetMinPartBytes(size_t{1} << 20);
    ZavSetThreads(1);
    ZavTest::TearDown();
  }
};

}  // namespace zav::test

#endif  // ZAV_TESTS_SMALL_PARTS_H
