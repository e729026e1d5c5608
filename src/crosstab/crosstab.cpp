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
// Method. One pass over the records finds headings and titles through hash
// maps, gives each body field that receives values a cell number, and keeps
// each accepted value as (cell, text) while counting the cell's values and
// bytes. The body is then laid out once, leaving each cell's room, and a
// second pass over the kept values, in record order, fills every cell from
// its end towards its start, so that the newest value comes first. Both
// passes read the block front to back; the body goes into a work block of
// its exact length and is then copied over the block. Work is linear in the
// input and the output.
#include "crosstab.h"

#include <algorithm>
#include <cstring>

#include "block.h"
#include "blockarray.h"
#include "datablock.h"
#include "frame.h"
#include "handoff.h"
#include "scan.h"

namespace zav {

namespace {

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

inline int32_t Cut(int32_t len) { return len > kCrossTabCut ? kCrossTabCut : len; }

class OutOfMemory {};

template <class T>
void Push(BlockArray<T> &a, const T &v) {
  if (!a.Push(v)) throw OutOfMemory{};
}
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

// A text found in the data joins its list unless a listed text, cut, equals
// it whole; returns the number of the first entry whose cut equals its cut.
int32_t Enter(const char *lpData, Span s, BlockArray<Span> &entries, TextMap &map) {
  const char *p = lpData + s.off;
  const int32_t cut = Cut(s.len);
  int32_t found = map.Find(p, cut);
  if (found >= 0 && s.len <= kCrossTabCut) return found;
  const int32_t id = static_cast<int32_t>(entries.size());
  Push(entries, s);
  if (found < 0) {
    Insert(map, p, cut, id);
    found = id;
  }
  return found;
}

// Lays the body out: headings, separators, and the room of every cell.
// Returns its length; with `out`, writes all but the values and points each
// cell's cursor at the end of its room.
int64_t Layout(const HeadingList &headings, int64_t total_col, BlockArray<Cell> &cells,
               const BlockArray<int32_t> &order, char *out) {
  const char sep = TAB[0];
  int64_t o = 0;
  int64_t next = 0;  // in `order`: the next cell in body order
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
  for (int64_t line = 0; line < headings.lines.size(); ++line) {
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

GlobalBlock CrossTabProc(char *lpData, int32_t size, int16_t row, const char *lpRow,
                     int16_t col, const char *lpCol, int16_t ValCol, size_t title_room) {
  const unsigned char sep = Separator();
  const int32_t end = RowsLength(lpData, static_cast<int32_t>(std::strlen(lpData)));
  const int64_t nb_col = end > 0 ? FilterGetDataNbCol(lpData) : 0;
  const int64_t nb_row = CountLineEnds(lpData, end);

  const bool rows_given = lpRow != nullptr && lpRow[0] != 0;
  const bool titles_given = lpCol != nullptr && lpCol[0] != 0;
  HeadingList headings;
  TitleList titles;
  GlobalBlock row_list, title_line;
  if (rows_given) row_list = BuildRowList(lpRow, headings);
  else headings.base = lpData;
  if (titles_given) title_line = BuildTitleList(lpCol, titles);

  // One pass over the records: field k of the block is cell (k / NbCol + 1,
  // k % NbCol + 1), as the cell index addresses it.
  BlockArray<Value> values;
  BlockArray<Cell> body_cells;
  KeyMap cell_ids;
  if (!values.Reserve(nb_row)) throw OutOfMemory{};  // at most one per record
  Span cells[3] = {};
  const int64_t want[3] = {row, col, ValCol};
  auto record = [&] {
    const Span h = cells[0], t = cells[1], v = cells[2];
    cells[0] = cells[1] = cells[2] = Span{};
    int32_t line = -1, field = -1;
    if (h.len > 0)
      line = rows_given ? headings.keys.Find(lpData + h.off, Cut(h.len))
                        : Enter(lpData, h, headings.lines, headings.keys);
    if (t.len > 0) {
      field = titles_given ? titles.fields.Find(lpData + t.off, Cut(t.len))
                           : Enter(lpData, t, titles.titles, titles.fields) + 2;
    }
    if (line < 0 || field < 0 || v.len == 0) return;
    const uint64_t key = static_cast<uint64_t>(line) << 32 | static_cast<uint64_t>(field);
    const int32_t id = cell_ids.Id(key);
    if (id < 0) throw OutOfMemory{};
    if (id == body_cells.size()) Push(body_cells, Cell{key, 0, 0, 0, 0});
    Cell &c = body_cells[id];
    ++c.count;
    c.bytes += Cut(v.len);
    Push(values, Value{id, v.off, Cut(v.len)});
  };
  int64_t r = 0, c = 0;
  int32_t start = 0;
  auto cell = [&](int32_t pos) {
    if (r < nb_row) {
      for (int i = 0; i < 3; ++i)
        if (want[i] == c + 1) cells[i] = Span{start, pos - start};
    }
    if (++c == nb_col) {
      c = 0;
      if (r < nb_row) record();
      ++r;
    }
  };
  if (nb_col > 0) {
    ScanFields(
        reinterpret_cast<const unsigned char *>(lpData), end, sep,
        [&](int32_t pos) {
          cell(pos);
          start = pos + 1;
        },
        [&](int32_t pos) {
          cell(pos);
          start = pos + 2;
        });
    if (c > 0 && r < nb_row) record();  // a last row that the fields end in
  }
  if (!titles_given) title_line = BuildTitleLine(lpData, titles);

  // The body without values must fit before anything more is built.
  int64_t base = 0;
  for (int64_t i = 0; i < headings.lines.size(); ++i)
    base += headings.lines[i].len + titles.total_col + 2;
  if (base + 1 > size) {
    NoFitMsg();
    return GlobalBlock();
  }
  BlockArray<int32_t> order;
  if (!order.Resize(body_cells.size())) throw OutOfMemory{};
  for (int64_t i = 0; i < body_cells.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::sort(order.data(), order.data() + order.size(),
            [&](int32_t a, int32_t b) { return body_cells[a].key < body_cells[b].key; });
  const int64_t length = Layout(headings, titles.total_col, body_cells, order, nullptr);
  if (length + 1 > size) {
    NoFitMsg();
    return GlobalBlock();
  }
  if (std::strlen(title_line.data()) >= title_room) return title_line;
  GlobalBlock body = AllocText(length + 1);
  char *out = body.data();
  Layout(headings, titles.total_col, body_cells, order, out);
  for (int64_t k = 0; k < values.size(); ++k) {
    const Value &v = values[k];
    Cell &c = body_cells[v.cell];
    c.cursor -= v.len;
    std::memcpy(out + c.cursor, lpData + v.off, static_cast<size_t>(v.len));
    if (--c.remaining > 0) out[--c.cursor] = ',';
  }
  MemCopy(lpData, body.data(), static_cast<int32_t>(length));
  lpData[length] = 0;
  return title_line;
}

}  // namespace

GlobalBlock CrossTab(char *lpData, int32_t size, int16_t row, const char *lpRow,
                     int16_t title, const char *lpTitle, int16_t ValCol, const char *lpSep,
                     size_t title_room) {
  if (!ValidBlock(lpData, size)) return GlobalBlock();
  FilterInit(lpSep);
  if (!CheckEndOfFile(lpData, size)) {
    NoFitMsg();
    return GlobalBlock();
  }
  try {
    return CrossTabProc(lpData, size, row, lpRow, title, lpTitle, ValCol, title_room);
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
