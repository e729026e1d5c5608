// The cross-tab engine.
//
// Output. The title line is one separator, then the titles joined by
// separators, then CR LF: field 1 is empty and title k is field k + 1. It
// has TotalCol fields (separators plus line ends). The body has one line per
// row heading: the heading, TotalCol separators and CR LF, so its last field
// is always empty; each record's value goes into the field of its title,
// values meeting in one field reading newest first, joined by ",".
//
// Matching. Headings, titles and values count by their first 400 bytes. A
// heading taken from the data joins the list unless a listed heading, cut to
// 400 bytes, equals it whole: so a heading longer than 400 bytes is listed
// once per record that carries it, and its values go to the first entry
// whose cut equals its own. The same holds for titles. A record whose
// heading, title or value is missing or empty, or whose heading or title is
// not listed, is skipped. An explicit heading is matched by its first field
// and an explicit title line is read field by field, as the scanners read
// them, so a list entry that holds the separator spans several fields.
//
// Method. One pass over the records (tally.h; in parts side by side when
// the call may use threads) finds headings and titles through hash maps,
// gives each body field that receives values a cell number, and keeps each
// accepted value as (cell, text) while counting the cell's values and
// bytes. The body is then laid out once, leaving each cell's room, and a
// second pass over the kept values, in record order, fills every cell from
// its end towards its start, so that the newest value comes first. Both
// passes read the block front to back; the body goes into a work block of
// its exact length and is then copied over the block. Work is linear in the
// input and the output. With threads, the body's lines are laid out in
// parts side by side and each part of the records writes its own values.
#include "crosstab.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "block.h"
#include "blockarray.h"
#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "handoff.h"
#include "tally.h"
#include "threads.h"

namespace zav {

namespace {

using crosstab::Cell;
using crosstab::Cut;
using crosstab::HeadingList;
using crosstab::OutOfMemory;
using crosstab::Push;
using crosstab::Span;
using crosstab::TitleList;

void Insert(TextMap &m, const char *p, int32_t len, int32_t id) {
  if (!m.Insert(p, len, id)) throw OutOfMemory{};
}
GlobalBlock AllocText(int64_t bytes) {
  if (bytes > INT32_MAX) throw OutOfMemory{};
  GlobalBlock b = GlobalBlock::Alloc(static_cast<uint32_t>(bytes));
  if (!b) throw OutOfMemory{};
  b.Lock();
  return b;
}

// Explicit headings: the ";" list with a line end for each ";" and one at the
// end. Lines end at each CR LF; a line is matched by its first field.
GlobalBlock BuildRowList(const char *lpRow, HeadingList &list) {
  const int64_t n = static_cast<int64_t>(std::strlen(lpRow));
  int64_t semis = 0;
  for (int64_t i = 0; i < n; ++i) semis += lpRow[i] == ';';
  GlobalBlock block = AllocText(n + semis + 3);
  char *t = block.data();
  int64_t o = 0;
  for (int64_t i = 0; i < n; ++i) {
    if (lpRow[i] == ';') {
      t[o++] = '\r';
      t[o++] = '\n';
    } else {
      t[o++] = lpRow[i];
    }
  }
  t[o++] = '\r';
  t[o++] = '\n';
  list.base = t;
  const unsigned char sep = Separator();
  int32_t start = 0;
  for (int32_t i = 0; i + 1 < o; ++i) {
    if (t[i] != '\r' || t[i + 1] != '\n') continue;
    const int32_t id = static_cast<int32_t>(list.lines.size());
    Push(list.lines, Span{start, i - start});
    int32_t key = start;
    while (key < i && static_cast<unsigned char>(t[key]) != sep) ++key;
    const int32_t key_len = Cut(key - start);
    if (key_len > 0 && list.keys.Find(t + start, key_len) < 0)
      Insert(list.keys, t + start, key_len, id);
    start = ++i + 1;
  }
  return block;
}

// Explicit titles: one separator, the list with a separator for each ";",
// CR LF. Fields end at each separator and each CR LF.
GlobalBlock BuildTitleList(const char *lpCol, TitleList &list) {
  const int64_t n = static_cast<int64_t>(std::strlen(lpCol));
  GlobalBlock block = AllocText(n + 4);
  char *t = block.data();
  const char sep = TAB[0];
  t[0] = sep;
  for (int64_t i = 0; i < n; ++i) t[i + 1] = lpCol[i] == ';' ? sep : lpCol[i];
  t[n + 1] = '\r';
  t[n + 2] = '\n';
  const int32_t o = static_cast<int32_t>(n + 3);
  int32_t field = 1, start = 0;
  auto close = [&](int32_t at) {
    const int32_t len = Cut(at - start);
    if (len > 0 && list.fields.Find(t + start, len) < 0) Insert(list.fields, t + start, len, field);
    ++field;
  };
  for (int32_t i = 0; i < o; ++i) {
    if (t[i] == sep) {
      close(i);
      start = i + 1;
    } else if (t[i] == '\r' && i + 1 < o && t[i + 1] == '\n') {
      close(i);
      start = i + 2;
      ++i;
    }
  }
  list.total_col = field - 1;
  return block;
}

// The title line of titles taken from the data.
GlobalBlock BuildTitleLine(const char *lpData, TitleList &list) {
  int64_t bytes = 1;
  for (int64_t i = 0; i < list.titles.size(); ++i) bytes += list.titles[i].len + 1;
  GlobalBlock block = AllocText(bytes + 2);
  char *t = block.data();
  int64_t o = 0;
  t[o++] = TAB[0];
  for (int64_t i = 0; i < list.titles.size(); ++i) {
    std::memcpy(t + o, lpData + list.titles[i].off, static_cast<size_t>(list.titles[i].len));
    o += list.titles[i].len;
    t[o++] = TAB[0];
  }
  t[o - 1] = '\r';  // the last separator, or the leading one without titles
  t[o] = '\n';
  list.total_col = list.titles.size() + 1;
  return block;
}

// Lays body lines [first_line, end_line) out from offset `o` on:
// headings, separators, and the room of every cell, `next` being the first
// of their cells in `order`. Returns the offset after them; with `out`,
// writes all but the values and points each cell's cursor at the end of its
// room.
int64_t Layout(const HeadingList &headings, int64_t total_col, BlockArray<Cell> &cells,
               const BlockArray<int32_t> &order, int64_t first_line, int64_t end_line,
               int64_t next, int64_t o, char *out) {
  const char sep = TAB[0];
  auto field = [&](int64_t line, int64_t f, const char *part, int32_t part_len) {
    const uint64_t key = static_cast<uint64_t>(line) << 32 | static_cast<uint64_t>(f);
    if (next < order.size() && cells[order[next]].key == key) {
      Cell &c = cells[order[next++]];
      o += c.bytes + c.count - 1;
      c.cursor = o;
      c.remaining = c.count;
      if (part_len > 0) {
        if (out != nullptr) out[o] = ',';
        ++o;
      }
    }
    if (out != nullptr && part_len > 0) std::memcpy(out + o, part, static_cast<size_t>(part_len));
    o += part_len;
  };
  auto put = [&](char c) {
    if (out != nullptr) out[o] = c;
    ++o;
  };
  for (int64_t line = first_line; line < end_line; ++line) {
    const Span text = headings.lines[line];
    const char *l = headings.base + text.off;
    // Fields 1 .. m come from the line's own text, then TotalCol empty ones.
    int32_t at = 0;
    int64_t f = 1;
    for (;;) {
      int32_t stop = at;
      while (stop < text.len && l[stop] != sep) ++stop;
      field(line, f++, l + at, stop - at);
      put(sep);
      if (stop >= text.len) break;
      at = stop + 1;
    }
    for (int64_t i = 0; i < total_col; ++i, ++f) {
      field(line, f, nullptr, 0);
      if (i + 1 < total_col) put(sep);
    }
    put('\r');
    put('\n');
  }
  return o;
}

// The body laid out in parts of consecutive lines side by side: Measure
// finds each part's length (the body's is their sum), Write puts each part
// at the sum of the lengths before it.
class BodyLayout {
 public:
  BodyLayout(const HeadingList &headings, int64_t total_col, BlockArray<Cell> &cells,
             const BlockArray<int32_t> &order, size_t parts)
      : headings_(headings), total_col_(total_col), cells_(cells), order_(order) {
    const int64_t lines = headings.lines.size();
    if (static_cast<int64_t>(parts) > lines) parts = lines < 1 ? 1 : static_cast<size_t>(lines);
    try {
      line_.resize(parts + 1);
      next_.resize(parts);
      at_.assign(parts + 1, 0);
    } catch (const std::bad_alloc &) {
      throw OutOfMemory{};
    }
    for (size_t i = 0; i <= parts; ++i)
      line_[i] = lines * static_cast<int64_t>(i) / static_cast<int64_t>(parts);
    // The cells are in order of their keys, line first.
    for (size_t i = 0; i < parts; ++i)
      next_[i] = std::lower_bound(order.data(), order.data() + order.size(),
                                  static_cast<uint64_t>(line_[i]) << 32,
                                  [&](int32_t c, uint64_t key) { return cells[c].key < key; }) -
                 order.data();
  }
  int64_t Measure() {
    RunParts(next_.size(), [&](size_t i) { at_[i + 1] = Lay(i, 0, nullptr); });
    for (size_t i = 0; i < next_.size(); ++i) at_[i + 1] += at_[i];
    return at_.back();
  }
  void Write(char *out) {
    RunParts(next_.size(), [&](size_t i) { Lay(i, at_[i], out); });
  }

 private:
  int64_t Lay(size_t i, int64_t o, char *out) {
    return Layout(headings_, total_col_, cells_, order_, line_[i], line_[i + 1], next_[i], o,
                  out) -
           o;
  }
  const HeadingList &headings_;
  int64_t total_col_;
  BlockArray<Cell> &cells_;
  const BlockArray<int32_t> &order_;
  std::vector<int64_t> line_, next_, at_;
};

// `text_length`: the text's, its end repaired.
GlobalBlock CrossTabProc(char *lpData, int32_t size, int32_t text_length, int16_t row,
                         const char *lpRow, int16_t col, const char *lpCol, int16_t ValCol,
                         size_t title_room) {
  crosstab::Records in;
  in.data = lpData;
  in.sep = Separator();
  in.end = RowsLength(lpData, text_length);
  // The parts need a separator that is no part of a line end.
  const size_t parts =
      in.sep == '\r' || in.sep == '\n' ? 1 : PartsFor(static_cast<size_t>(in.end));
  in.nb_col = in.end > 0 ? FilterGetDataNbCol(lpData) : 0;
  in.nb_row = parts > 1 ? ShapeOf(lpData, in.end).rows : CountLineEnds(lpData, in.end);
  in.want[0] = row, in.want[1] = col, in.want[2] = ValCol;

  HeadingList given_rows;
  TitleList given_titles;
  GlobalBlock row_list, title_line;
  if (lpRow != nullptr && lpRow[0] != 0) {
    row_list = BuildRowList(lpRow, given_rows);
    in.rows = &given_rows;
  }
  if (lpCol != nullptr && lpCol[0] != 0) {
    title_line = BuildTitleList(lpCol, given_titles);
    in.titles = &given_titles;
  }
  crosstab::Tally whole;
  std::vector<crosstab::Tally> tallies;
  std::vector<BlockArray<int32_t>> cell_of;
  BlockArray<int32_t> order;  // the cells in body order
  crosstab::TallyRecords(in, parts, whole, tallies, cell_of, order);
  HeadingList &headings = in.rows != nullptr ? given_rows : whole.headings;
  if (in.rows == nullptr) headings.base = lpData;
  TitleList &titles = in.titles != nullptr ? given_titles : whole.titles;
  if (in.titles == nullptr) title_line = BuildTitleLine(lpData, titles);
  BlockArray<Cell> &body_cells = whole.cells;

  // The body without values must fit before anything more is built.
  int64_t base = 0;
  for (int64_t i = 0; i < headings.lines.size(); ++i)
    base += headings.lines[i].len + titles.total_col + 2;
  if (base + 1 > size) {
    NoFitMsg();
    return GlobalBlock();
  }
  BodyLayout layout(headings, titles.total_col, body_cells, order,
                    PartsFor(static_cast<size_t>(base)));
  const int64_t length = layout.Measure();
  if (length + 1 > size) {
    NoFitMsg();
    return GlobalBlock();
  }
  if (std::strlen(title_line.data()) >= title_room) return title_line;
  GlobalBlock body = AllocText(length + 1);
  char *out = body.data();
  layout.Write(out);
  crosstab::FillValues(lpData, whole, tallies, cell_of, out);
  CopyInParts(lpData, body.data(), static_cast<size_t>(length));
  lpData[length] = 0;
  return title_line;
}

}  // namespace

GlobalBlock CrossTab(char *lpData, int32_t size, int16_t row, const char *lpRow,
                     int16_t title, const char *lpTitle, int16_t ValCol, const char *lpSep,
                     size_t title_room, int32_t length) {
  if (length < 0) {
    if (!ValidBlock(lpData, size)) return GlobalBlock();
    length = static_cast<int32_t>(std::strlen(lpData));
  }
  FilterInit(lpSep);
  length = RepairEnd(lpData, size, length);
  if (length < 0) {
    NoFitMsg();
    return GlobalBlock();
  }
  try {
    return CrossTabProc(lpData, size, length, row, lpRow, title, lpTitle, ValCol, title_room);
  } catch (const OutOfMemory &) {
    ErrMsg();
    return GlobalBlock();
  }
}

HGLOBAL ZavCrossTab_C(char *lpData, int32_t size, int16_t row, const char *lpRow,
                      int16_t title, const char *lpTitle, int16_t ValCol,
                      const char *lpSep) {
  return IssueResultHandle(
      CrossTab(lpData, size, row, lpRow, title, lpTitle, ValCol, lpSep).Release());
}

}  // namespace zav
