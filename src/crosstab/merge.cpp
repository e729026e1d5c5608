// The parts' tallies joined, side by side.
//
// Lists. The parts' entries (headings or titles taken from the data, each
// part's in its order of first occurrence) are dealt to shards by the hash
// of their cut, so that all entries of one cut meet in one shard. A shard
// reads its entries in part order, as a single pass meets them, and decides
// what that pass decides: an entry whose cut the shard has not seen yet is
// listed and is the first of its cut; a later one of the same cut is listed
// again only when it is longer than the cut, and its records go to the
// first of its cut. The listed entries are then numbered in part order.
// A part's records name only the first entry of each cut in the part, and
// those map to distinct entries of the whole, so two cells of one part
// never meet in one cell of the whole.
//
// Cells. Each part's cells get the whole's line and field numbers; shards
// of consecutive lines gather the cells of their lines from every part, in
// part order, add up their values and bytes (noting in each part's cell
// what the earlier parts hold of its cell), and sort their cells by line
// and field, so that the shards' cells one after the other are the body's
// in order.
#include <algorithm>
#include <new>

#include "hash.h"
#include "tally.h"

namespace zav::crosstab {

namespace {

template <class T>
void Size(BlockArray<T> &a, int64_t n) {
  if (!a.Resize(n)) throw OutOfMemory{};
}

// Joins the parts' lists (`lists[i]`, part i's) into `whole`; map[i][j]
// gets the whole's number of the first entry of the cut of part i's entry j.
void MergeEntries(const char *data, const std::vector<BlockArray<Span> *> &lists,
                  BlockArray<Span> &whole, std::vector<BlockArray<int32_t>> &map) {
  const size_t n = lists.size();
  std::vector<int64_t> at(n + 1, 0), listed_before(n + 1, 0);
  for (size_t i = 0; i < n; ++i) at[i + 1] = at[i] + lists[i]->size();
  const int64_t total = at[n];
  if (total >= INT32_MAX) throw OutOfMemory{};
  // By entry, in part order: the shard's hash, the entry of the first of
  // its cut, whether it is listed, and its number in the whole.
  BlockArray<uint32_t> shard_hash;
  BlockArray<int32_t> first, number;
  BlockArray<uint8_t> listed;
  Size(shard_hash, total);
  Size(first, total);
  Size(number, total);
  Size(listed, total);
  SideBySide(n, [&](size_t i) {
    const BlockArray<Span> &l = *lists[i];
    for (int64_t j = 0; j < l.size(); ++j)
      shard_hash[at[i] + j] =
          static_cast<uint32_t>(HashBytes(data + l[j].off, Cut(l[j].len)) >> 40);
  });
  SideBySide(n, [&](size_t s) {
    TextMap seen;
    for (size_t i = 0; i < n; ++i) {
      const BlockArray<Span> &l = *lists[i];
      for (int64_t j = 0; j < l.size(); ++j) {
        const int64_t k = at[i] + j;
        if (shard_hash[k] % n != s) continue;
        const char *p = data + l[j].off;
        const int32_t cut = Cut(l[j].len);
        const int32_t found = seen.Find(p, cut);
        if (found < 0) {
          if (!seen.Insert(p, cut, static_cast<int32_t>(k))) throw OutOfMemory{};
          first[k] = static_cast<int32_t>(k);
          listed[k] = 1;
        } else {
          first[k] = found;
          listed[k] = l[j].len > kCrossTabCut;
        }
      }
    }
  });
  SideBySide(n, [&](size_t i) {
    int64_t count = 0;
    for (int64_t k = at[i]; k < at[i + 1]; ++k) count += listed[k];
    listed_before[i + 1] = count;
  });
  for (size_t i = 0; i < n; ++i) listed_before[i + 1] += listed_before[i];
  Size(whole, listed_before[n]);
  SideBySide(n, [&](size_t i) {
    auto next = static_cast<int32_t>(listed_before[i]);
    for (int64_t k = at[i]; k < at[i + 1]; ++k) {
      if (!listed[k]) continue;
      number[k] = next;
      whole[next++] = (*lists[i])[k - at[i]];
    }
  });
  SideBySide(n, [&](size_t i) {
    Size(map[i], at[i + 1] - at[i]);
    for (int64_t k = at[i]; k < at[i + 1]; ++k) map[i][k - at[i]] = number[first[k]];
  });
}

// Joins the parts' cells, whose keys in the whole's numbers are
// keys[i][l], into the whole's cells over `lines` lines.
void MergeCells(std::vector<Tally> &tallies, const std::vector<BlockArray<uint64_t>> &keys,
                int64_t lines, Tally &whole, std::vector<BlockArray<int32_t>> &cell_of,
                BlockArray<int32_t> &order) {
  const size_t n = tallies.size();
  // Shard s holds lines [line_start[s], line_start[s + 1]).
  std::vector<int64_t> line_start(n + 1), cells_before(n + 1, 0);
  for (size_t s = 0; s <= n; ++s) line_start[s] = lines * static_cast<int64_t>(s) / static_cast<int64_t>(n);
  auto shard_of = [&](uint64_t key) {
    const auto line = static_cast<int64_t>(key >> 32);
    return static_cast<size_t>(std::upper_bound(line_start.begin(), line_start.end(), line) -
                               line_start.begin() - 1);
  };
  std::vector<BlockArray<Cell>> shard_cells(n);
  std::vector<BlockArray<int32_t>> shard_order(n);
  for (size_t i = 0; i < n; ++i) Size(cell_of[i], tallies[i].cells.size());
  SideBySide(n, [&](size_t s) {
    KeyMap ids;
    BlockArray<Cell> &cells = shard_cells[s];
    for (size_t i = 0; i < n; ++i) {
      BlockArray<Cell> &part = tallies[i].cells;
      for (int64_t l = 0; l < part.size(); ++l) {
        const uint64_t key = keys[i][l];
        const auto line = static_cast<int64_t>(key >> 32);
        if (line < line_start[s] || line >= line_start[s + 1]) continue;
        const int32_t id = ids.Id(key);
        if (id < 0) throw OutOfMemory{};
        if (id == cells.size()) Push(cells, Cell{key, 0, 0, 0, 0});
        Cell &c = cells[id];
        part[l].cursor = c.bytes + c.count;
        part[l].remaining = c.count;
        c.count += part[l].count;
        c.bytes += part[l].bytes;
        cell_of[i][l] = id;
      }
    }
    BlockArray<int32_t> &o = shard_order[s];
    Size(o, cells.size());
    for (int64_t k = 0; k < cells.size(); ++k) o[k] = static_cast<int32_t>(k);
    std::sort(o.data(), o.data() + o.size(),
              [&](int32_t a, int32_t b) { return cells[a].key < cells[b].key; });
  });
  for (size_t s = 0; s < n; ++s) cells_before[s + 1] = cells_before[s] + shard_cells[s].size();
  if (cells_before[n] >= INT32_MAX) throw OutOfMemory{};
  Size(whole.cells, cells_before[n]);
  Size(order, cells_before[n]);
  SideBySide(n, [&](size_t s) {
    const auto base = static_cast<int32_t>(cells_before[s]);
    for (int64_t k = 0; k < shard_cells[s].size(); ++k) {
      whole.cells[base + k] = shard_cells[s][k];
      order[base + k] = base + shard_order[s][k];
    }
    shard_cells[s] = BlockArray<Cell>();
    shard_order[s] = BlockArray<int32_t>();
  });
  SideBySide(n, [&](size_t i) {
    for (int64_t l = 0; l < cell_of[i].size(); ++l)
      cell_of[i][l] += static_cast<int32_t>(cells_before[shard_of(keys[i][l])]);
  });
}

}  // namespace

void MergeTallies(const Records &in, std::vector<Tally> &tallies, Tally &whole,
                  std::vector<BlockArray<int32_t>> &cell_of, BlockArray<int32_t> &order) {
  const size_t n = tallies.size();
  std::vector<BlockArray<int32_t>> line_of, title_of;
  std::vector<BlockArray<uint64_t>> keys;
  std::vector<BlockArray<Span> *> lists(n);
  try {
    line_of.resize(n);
    title_of.resize(n);
    keys.resize(n);
  } catch (const std::bad_alloc &) {
    throw OutOfMemory{};
  }
  if (in.rows == nullptr) {
    for (size_t i = 0; i < n; ++i) lists[i] = &tallies[i].headings.lines;
    MergeEntries(in.data, lists, whole.headings.lines, line_of);
  }
  if (in.titles == nullptr) {
    for (size_t i = 0; i < n; ++i) lists[i] = &tallies[i].titles.titles;
    MergeEntries(in.data, lists, whole.titles.titles, title_of);
  }
  SideBySide(n, [&](size_t i) {
    const BlockArray<Cell> &cells = tallies[i].cells;
    Size(keys[i], cells.size());
    for (int64_t l = 0; l < cells.size(); ++l) {
      int64_t line = static_cast<int64_t>(cells[l].key >> 32);
      int64_t field = static_cast<int64_t>(cells[l].key & 0xffffffffu);
      if (in.rows == nullptr) line = line_of[i][line];
      if (in.titles == nullptr) field = title_of[i][field - 2] + 2;
      keys[i][l] = CellKey(line, field);
    }
  });
  const int64_t lines = in.rows != nullptr ? in.rows->lines.size() : whole.headings.lines.size();
  MergeCells(tallies, keys, lines, whole, cell_of, order);
}

}  // namespace zav::crosstab
