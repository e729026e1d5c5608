// The record pass, on one thread or in parts.
//
// Parts. The block is cut at row starts (SplitRows gives each part the
// number of its first field); a record belongs to the part that holds its
// first field, and that part reads on past its end for the record's other
// fields, while the next part passes over them. So every record is read
// whole by one part, and the parts' records, one after the other, are the
// block's in order. Each part keeps a tally of its own (merge.cpp joins
// them), and in the end writes its own values into the body: the values of
// part i in a cell come after (in the text: before) those of parts
// 0..i-1, which is where a single pass puts them, so each part's cells are
// first pointed at the room of the part's values.
#include <algorithm>
#include <cstring>
#include <new>

#include "scan.h"
#include "tally.h"
#include "threads.h"

namespace zav::crosstab {

namespace {

// A text found in the data joins its list unless a listed text, cut, equals
// it whole; returns the number of the first entry whose cut equals its cut.
int32_t Enter(const char *data, Span s, BlockArray<Span> &entries, TextMap &map) {
  const char *p = data + s.off;
  const int32_t cut = Cut(s.len);
  int32_t found = map.Find(p, cut);
  if (found >= 0 && s.len <= kCrossTabCut) return found;
  const int32_t id = static_cast<int32_t>(entries.size());
  Push(entries, s);
  if (found < 0) {
    if (!map.Insert(p, cut, id)) throw OutOfMemory{};
    found = id;
  }
  return found;
}

// One record: its heading (h), title (t) and value (v) cells, empty when
// missing.
void Record(const Records &in, Span h, Span t, Span v, Tally &tally) {
  int32_t line = -1, field = -1;
  if (h.len > 0)
    line = in.rows != nullptr ? in.rows->keys.Find(in.data + h.off, Cut(h.len))
                              : Enter(in.data, h, tally.headings.lines, tally.headings.keys);
  if (t.len > 0)
    field = in.titles != nullptr
                ? in.titles->fields.Find(in.data + t.off, Cut(t.len))
                : Enter(in.data, t, tally.titles.titles, tally.titles.fields) + 2;
  if (line < 0 || field < 0 || v.len == 0) return;
  const int32_t id = tally.cell_ids.Id(CellKey(line, field));
  if (id < 0) throw OutOfMemory{};
  if (id == tally.cells.size()) Push(tally.cells, Cell{CellKey(line, field), 0, 0, 0, 0});
  Cell &c = tally.cells[id];
  ++c.count;
  c.bytes += Cut(v.len);
  Push(tally.values, Value{id, v.off, Cut(v.len)});
}

// The records whose first field is in [first, limit), reading from byte
// `begin`, where field `first` starts, on to the end of the rows if need be.
void TallyPart(const Records &in, size_t begin, int64_t first, int64_t limit, Tally &tally) {
  const int64_t nb_col = in.nb_col;
  int64_t r = first / nb_col, c = first % nb_col;
  bool mine = c == 0;  // the record at hand begins in this part
  if (mine && (first >= limit || r >= in.nb_row)) return;
  // At most one value a record.
  if (!tally.values.Reserve((limit < INT64_MAX ? (limit - first) / nb_col : in.nb_row - r) + 1))
    throw OutOfMemory{};
  Span cells[3] = {};
  int32_t start = static_cast<int32_t>(begin);
  // False once the part's records are done.
  auto field = [&](int32_t pos, bool eol) {
    if (mine) {
      for (int i = 0; i < 3; ++i)
        if (in.want[i] == c + 1) cells[i] = Span{start, pos - start};
    }
    start = pos + (eol ? 2 : 1);
    if (++c < nb_col) return true;
    c = 0;
    if (mine) {
      Record(in, cells[0], cells[1], cells[2], tally);
      cells[0] = cells[1] = cells[2] = Span{};
    }
    mine = true;
    ++r;
    return r * nb_col < limit && r < in.nb_row;
  };
  if (!WalkFieldEnds(reinterpret_cast<const unsigned char *>(in.data), begin,
                     static_cast<size_t>(in.end), in.sep, field))
    return;
  if (c > 0 && mine) Record(in, cells[0], cells[1], cells[2], tally);  // the fields end in it
}

// Writes the values in record order, each at its cell's cursor.
void Fill(const char *data, const BlockArray<Value> &values, BlockArray<Cell> &cells, char *out) {
  for (int64_t k = 0; k < values.size(); ++k) {
    const Value &v = values[k];
    Cell &c = cells[v.cell];
    c.cursor -= v.len;
    std::memcpy(out + c.cursor, data + v.off, static_cast<size_t>(v.len));
    if (--c.remaining > 0) out[--c.cursor] = ',';
  }
}

}  // namespace

void TallyRecords(const Records &in, size_t parts, Tally &whole, std::vector<Tally> &tallies,
                  std::vector<BlockArray<int32_t>> &cell_of, BlockArray<int32_t> &order) {
  std::vector<RowPart> cut;
  if (in.nb_col > 0 && parts > 1) {
    try {
      cut = SplitRows(reinterpret_cast<const unsigned char *>(in.data), 0,
                      static_cast<size_t>(in.end), in.sep, 0, parts);
      if (cut.size() > 1) {
        tallies.resize(cut.size());
        cell_of.resize(cut.size());
      }
    } catch (const std::bad_alloc &) {
      throw OutOfMemory{};
    }
  }
  if (cut.size() > 1) {
    SideBySide(cut.size(), [&](size_t i) {
      const int64_t limit = i + 1 < cut.size() ? cut[i + 1].first_field : INT64_MAX;
      Tally &t = tallies[i];
      TallyPart(in, cut[i].begin, cut[i].first_field, limit, t);
      // The merge reads the part's lists and cells, not their maps.
      t.headings.keys = TextMap();
      t.titles.fields = TextMap();
      t.cell_ids = KeyMap();
    });
    MergeTallies(in, tallies, whole, cell_of, order);
    return;
  }
  if (in.nb_col > 0) TallyPart(in, 0, 0, INT64_MAX, whole);
  if (!order.Resize(whole.cells.size())) throw OutOfMemory{};
  for (int64_t i = 0; i < whole.cells.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::sort(order.data(), order.data() + order.size(),
            [&](int32_t a, int32_t b) { return whole.cells[a].key < whole.cells[b].key; });
}

void FillValues(const char *data, Tally &whole, std::vector<Tally> &tallies,
                const std::vector<BlockArray<int32_t>> &cell_of, char *out) {
  if (tallies.empty()) {
    Fill(data, whole.values, whole.cells, out);
    return;
  }
  RunParts(tallies.size(), [&](size_t i) {
    // The merge left in each cell of the part the room and the values of
    // the earlier parts in its cell of the whole.
    BlockArray<Cell> &cells = tallies[i].cells;
    for (int64_t l = 0; l < cells.size(); ++l) {
      const Cell &c = whole.cells[cell_of[i][l]];
      cells[l].cursor = c.cursor - cells[l].cursor;
      cells[l].remaining = c.remaining - cells[l].remaining;
    }
    Fill(data, tallies[i].values, cells, out);
  });
}

}  // namespace zav::crosstab
