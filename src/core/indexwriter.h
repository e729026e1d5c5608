// Writing an index block (the layout is in cellindex.h): records appended
// one by one into a block that grows in steps, for the cell index
// (cellindex.cpp) and the filter's sort index (src/query/sortindex.cpp).
#ifndef ZAV_CORE_INDEXWRITER_H
#define ZAV_CORE_INDEXWRITER_H

#include <cstdint>
#include <cstring>

#include "block.h"
#include "cellindex.h"

namespace zav {

inline constexpr uint32_t BlockBytes(int64_t cap) {
  return static_cast<uint32_t>(cap * 32 + 10);
}

inline cell_info *RecordAt(char *base, int32_t n) {
  return reinterpret_cast<cell_info *>(base + 32 * (static_cast<int64_t>(n) + 1));
}

inline void StoreHeader(char *base, int32_t nb_row, int32_t nb_col) {
  std::memcpy(base, &nb_row, 4);
  std::memcpy(base + 4, &nb_col, 4);
}

// A growing index block: keeps at least 10 free record slots after every
// record written, growing by `step` records.
class IndexWriter {
 public:
  explicit IndexWriter(int32_t step)
      : step_(step), cap_(step), block_(GlobalBlock::Alloc(BlockBytes(step))) {
    if (block_) base_ = block_.Lock();
  }
  bool ok() const { return base_ != nullptr; }
  cell_info *Next() { return RecordAt(base_, n_); }
  // Whether `more` records can be written and counted (Put) without the
  // block having to grow: the growth points stay those of Commit.
  bool Room(int32_t more) const { return static_cast<int64_t>(n_) + more + 10 <= cap_; }
  // Writes the size and offset of the next record and counts it; only where
  // Room said so.
  void Put(int32_t size, int32_t offset) {
    const int32_t v[2] = {size, offset};
    std::memcpy(RecordAt(base_, n_++), v, sizeof v);
  }
  cell_info *Last() { return RecordAt(base_, n_ - 1); }
  int32_t count() const { return n_; }

  // Counts the record just filled in; false when growing failed.
  bool Commit() {
    ++n_;
    if (static_cast<int64_t>(n_) + 10 <= cap_) return true;
    cap_ += step_;
    if (static_cast<int64_t>(cap_) * 32 + 10 > INT32_MAX || !block_.ReAlloc(BlockBytes(cap_))) {
      base_ = nullptr;
      return false;
    }
    base_ = block_.data();
    return true;
  }

  HGLOBAL Finish(int32_t nb_row, int32_t nb_col) {
    StoreHeader(base_, nb_row, nb_col);
    return block_.Release();
  }

 private:
  int32_t step_;
  int64_t cap_;
  GlobalBlock block_;
  char *base_ = nullptr;
  int32_t n_ = 0;
};

}  // namespace zav

#endif  // ZAV_CORE_INDEXWRITER_H
