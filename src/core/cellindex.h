// The cell index and the sort index: one pass over a data block, then any
// cell or row in constant time.
//
// Both live in a zero-filled global memory block laid out as
//   bytes 0-3   NbRow  rows that end with CR LF
//   bytes 4-7   NbCol  fields of the first row (0 without rows)
//   bytes 8-31  zero
//   32 + 32k    record k, a cell_info
// followed by zero spare records and 10 further zero bytes: a block with room
// for cap records is cap*32 + 10 bytes. The cell index has one record per
// field in reading order (cap 500, growing by 500); the sort index one per
// row holding the key field, with the row's extent (cap 2000, growing by
// 2000). A block grows whenever fewer than 10 free slots would remain.
#ifndef ZAV_CORE_CELLINDEX_H
#define ZAV_CORE_CELLINDEX_H

#include <cstdint>

#include "block.h"
#include "platform.h"

namespace zav {

struct cell_info {
  int32_t size;        // bytes of the cell (the key cell in a sort index)
  int32_t offset;      // offset of its first byte in the data block
  int32_t row;         // sort index: the row number, from 1
  int32_t LineOffset;  // sort index: offset of the row's first byte
  int32_t LineSize;    // sort index: bytes of the row with its CR LF
  char reserve[12];
};
static_assert(sizeof(cell_info) == 32, "index records are 32 bytes");
using LPCELL_INFO = cell_info *;

inline constexpr int32_t kCellIndexStep = 500;

// Handle of a new cell index (unlocked, owned by the caller), or 0 after the
// memory error was shown. The separator in TAB must be set. The sort index
// is the filter's (src/query/sortindex.h).
HGLOBAL BuildFilterDataIndex(const char *lpData);

// A locked index: its bytes and their number, so that no lookup leaves it.
class IndexView {
 public:
  IndexView() = default;
  IndexView(const char *base, uint32_t bytes) : base_(base), bytes_(bytes) {}
  int32_t NbRow() const { return Header(0); }
  int32_t NbCol() const { return Header(1); }
  const char *base() const { return base_; }
  uint32_t bytes() const { return bytes_; }
  // Record k (from 0), or nullptr when it would lie beyond the block.
  cell_info *Record(int64_t k) const;

 private:
  int32_t Header(int i) const;
  const char *base_ = nullptr;
  uint32_t bytes_ = 0;
};

// An index block owned for a scope and kept locked.
class Index {
 public:
  Index() = default;
  explicit Index(HGLOBAL h) : block_(h) { block_.Lock(); }
  explicit operator bool() const { return static_cast<bool>(block_); }
  IndexView view() const { return IndexView(block_.data(), block_.size()); }
  HGLOBAL handle() const { return block_.handle(); }

 private:
  GlobalBlock block_;
};

// 1 and the cell's size and offset (other fields untouched) when (row, col)
// lies in the table; 0 otherwise, with size and offset zeroed unless row or
// col is below 1. A record beyond the block reads as zeros.
int16_t FilterGetCell(const IndexView &lpIndex, int32_t row, int32_t col,
                      cell_info *lpCell);

}  // namespace zav

#endif  // ZAV_CORE_CELLINDEX_H
