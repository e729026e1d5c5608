// The record pass of the cross-tab: what the records say about the body.
//
// A tally holds, for a run of records, the headings and titles taken from
// the data (in order of first occurrence), the body fields that receive
// values (with how many values and bytes each) and the values in record
// order. The block's records are cut into parts at row starts and tallied
// side by side, one tally a part; the tallies then merge in part order into
// the one a single pass over all records gives, each part keeping its
// values and learning where in the body they go.
#ifndef ZAV_CROSSTAB_TALLY_H
#define ZAV_CROSSTAB_TALLY_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "blockarray.h"
#include "crosstab.h"
#include "threads.h"

namespace zav::crosstab {

// A failed allocation of the engine's work memory: the frame reports it.
class OutOfMemory {};

inline int32_t Cut(int32_t len) { return len > kCrossTabCut ? kCrossTabCut : len; }

template <class T>
void Push(BlockArray<T> &a, const T &v) {
  if (!a.Push(v)) throw OutOfMemory{};
}

struct Span {
  int32_t off;
  int32_t len;
};

// A value kept for its cell.
struct Value {
  int32_t cell;
  int32_t off;
  int32_t len;
};

// A body field that receives values: (line << 32 | field), how many values
// and bytes, and where the next one goes (filled backwards).
struct Cell {
  uint64_t key;
  int32_t count;
  int32_t remaining;
  int64_t bytes;
  int64_t cursor;
};

// The heading list: the text of each line, and the first line for each cut
// key.
struct HeadingList {
  const char *base = nullptr;
  BlockArray<Span> lines;
  TextMap keys;
};

// The titles: the first field number for each cut title, and the field count.
struct TitleList {
  BlockArray<Span> titles;  // taken from the data, in order of first occurrence
  TextMap fields;
  int64_t total_col = 0;
};

struct Tally {
  HeadingList headings;  // taken from the data: spans of the block
  TitleList titles;      // likewise
  BlockArray<Cell> cells;
  KeyMap cell_ids;
  BlockArray<Value> values;
};

// What every part reads: the block, its cell addressing (field k is cell
// (k / nb_col + 1, k % nb_col + 1); fields past nb_row rows are no cells),
// the three columns, and the lists given (null: taken from the data). The
// lists are only read while the parts run.
struct Records {
  const char *data = nullptr;
  int32_t end = 0;  // the bytes of whole rows
  unsigned char sep = 0;
  int64_t nb_col = 0, nb_row = 0;
  int64_t want[3] = {};  // heading, title and value columns
  HeadingList *rows = nullptr;
  TitleList *titles = nullptr;
};

inline uint64_t CellKey(int64_t line, int64_t field) {
  return static_cast<uint64_t>(line) << 32 | static_cast<uint64_t>(field);
}

// RunParts(n, part), a part's OutOfMemory thrown again on the calling
// thread once all are done.
template <class Part>
void SideBySide(size_t n, Part &&part) {
  std::atomic<bool> failed{false};
  RunParts(n, [&](size_t i) {
    try {
      part(i);
    } catch (const OutOfMemory &) {
      failed.store(true, std::memory_order_relaxed);
    }
  });
  if (failed.load(std::memory_order_relaxed)) throw OutOfMemory{};
}

// The tally of every record into `whole`, in `parts` parts side by side,
// and the whole's cells in body order (by line, then field) in `order`.
// With one part, `whole` also keeps the values; with more, `tallies` gets
// each part's own tally (its values among them) and `cell_of[i]` maps the
// cells of part i to those of the whole. Throws OutOfMemory.
void TallyRecords(const Records &in, size_t parts, Tally &whole, std::vector<Tally> &tallies,
                  std::vector<BlockArray<int32_t>> &cell_of, BlockArray<int32_t> &order);

// The parts' tallies joined into the one a single pass gives (merge.cpp):
// the whole's lists and cells, `order` and `cell_of` as above, and in each
// part's cell (cursor, remaining) the room and the values that the earlier
// parts take in its cell of the whole.
void MergeTallies(const Records &in, std::vector<Tally> &tallies, Tally &whole,
                  std::vector<BlockArray<int32_t>> &cell_of, BlockArray<int32_t> &order);

// Once the cells of the whole point at the end of their room (and count
// their values as remaining): writes every value into `out`, newest first
// in each cell; the parts' values side by side.
void FillValues(const char *data, Tally &whole, std::vector<Tally> &tallies,
                const std::vector<BlockArray<int32_t>> &cell_of, char *out);

}  // namespace zav::crosstab

#endif  // ZAV_CROSSTAB_TALLY_H
