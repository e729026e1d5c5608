// The straightforward cross-tab, kept as the reference for the engine (the
// tests compare the two on random input; the benchmark shows its growth):
// lists built by linear search, the row-heading list widened into the body
// by shifting, and every value inserted by shifting the rest of the body and
// moving the row index on. Quadratic, and byte for byte what the engine
// must give.
#ifndef ZAV_TESTS_CROSSTAB_REFERENCE_H
#define ZAV_TESTS_CROSSTAB_REFERENCE_H

#include <algorithm>
#include <string>
#include <vector>

#include "cellindex.h"
#include "sortindex.h"
#include "datablock.h"

namespace zav::reference {


// List entries are compared by their first 400 bytes, and a longer value is cut to that length
// before it goes into the body.
inline constexpr size_t kCut = 400;
inline std::string CutText(const std::string &s) { return s.substr(0, std::min(s.size(), kCut)); }
// TAB holds the separator in force, which the random test changes, so this byte need not be a tab.
inline bool IsSep(char c) { return c == TAB[0]; }

// A missing cell and an empty one both give an empty string; only found tells them apart.
inline std::string CellText(const char *lpData, const IndexView &index, int32_t row, int32_t col,
                     bool *found) {
  cell_info cell{};
  *found = FilterGetCell(index, row, col, &cell) != 0;
  return *found ? std::string(lpData + cell.offset, static_cast<size_t>(cell.size)) : "";
}

// Gives the 1-based number of the first entry equal to cmp, or 0. The entries are cut but cmp is
// not, so a caller that passes more than 400 bytes never gets a match.
inline int32_t CrossTabSearchString(const std::string &list, const std::string &cmp) {
  int32_t n = 0;
  size_t start = 0;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i] == '\r' && list[i + 1] == '\n') {
      ++n;
      if (CutText(list.substr(start, i - start)) == cmp) return n;
      start = i + 2;
      ++i;
    }
  }
  return 0;
}

// Fields count from 1 and end at a separator or at CR LF. In TAB Jan TAB Feb CR LF the field
// before the first separator is empty, so Jan is 2 and Feb is 3, the same numbers their values
// have in a body line.
inline int32_t CrossTabSearchString1(const std::string &line, const std::string &cmp) {
  int32_t n = 0;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool sep = IsSep(line[i]);
    const bool eol = !sep && line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n';
    if (!sep && !eol) continue;
    ++n;
    if (CutText(line.substr(start, i - start)) == cmp) return n;
    start = i + (eol ? 2 : 1);
    if (eol) ++i;
  }
  return 0;
}

// Headings are listed in the order the records first bring them. The text goes to the search
// uncut, so a heading of more than 400 bytes is added again for each record that has it.
inline std::string BuildRowText(const char *lpData, const IndexView &index, int32_t col) {
  std::string list;
  for (int32_t i = 1; i <= index.NbRow(); ++i) {
    bool found;
    const std::string text = CellText(lpData, index, i, col, &found);
    if (!text.empty() && CrossTabSearchString(list, text) == 0) list += text + "\r\n";
  }
  return list;
}

inline std::string BuildColText(const char *lpData, const IndexView &index, int32_t col) {
  std::string line(1, TAB[0]);
  for (int32_t i = 1; i <= index.NbRow(); ++i) {
    bool found;
    const std::string text = CellText(lpData, index, i, col, &found);
    if (!text.empty() && CrossTabSearchString1(line, text) == 0) line += text + TAB[0];
  }
  // The line ends in a separator here, either the one after the last title or, without titles, the
  // leading one. Turning it into the CR closes the line without an extra empty field.
  line.back() = '\r';
  return line + "\n";
}

// Empty and repeated entries are kept: East;; becomes three lines, the last two empty.
inline std::string BuildRowText1(const std::string &lpRow) {
  std::string list;
  for (char c : lpRow) list += c == ';' ? std::string("\r\n") : std::string(1, c);
  return list + "\r\n";
}

inline std::string BuildColText1(const std::string &lpCol) {
  std::string line(1, TAB[0]);
  for (char c : lpCol) line += c == ';' ? TAB[0] : c;
  return line + "\r\n";
}

inline int32_t GetCrossTabNbRow(const std::string &list) {
  int32_t n = 0;
  for (size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i] == '\r' && list[i + 1] == '\n') ++n, ++i;
  return n;
}

// The blank corner field counts too: TAB Jan TAB Feb CR LF gives 3, two separators and the line
// end.
inline int32_t GetCrossTabNbCol(const std::string &line) {
  int32_t n = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsSep(line[i])) {
      ++n;
    } else if (line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
      ++n;
      ++i;
    }
  }
  return n;
}

// Each line gets as many separators as the title line has fields, so even the last value field is
// followed by one. InsertIntoCrossTabData needs that to recognise an empty field.
inline void AppendCrossTabData(std::string &body, int32_t total_col) {
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i] == '\r' && body[i + 1] == '\n') {
      body.insert(i, static_cast<size_t>(total_col), TAB[0]);  // shifts the rest right
      // Lands on the LF of the pair just moved; the loop's own increment then passes it, so the
      // same line end is not widened twice.
      i += static_cast<size_t>(total_col) + 1;
    }
  }
}

// row counts from 1, so the loop starts at the line after it. The line's own offsets stay, since
// text goes in behind its heading and only its length grows.
inline void ResetCrossTabIndex(std::vector<cell_info> &index, int32_t row, int32_t size) {
  index[row - 1].LineSize += size;
  for (size_t r = static_cast<size_t>(row); r < index.size(); ++r) {
    index[r].offset += size;
    index[r].LineOffset += size;
  }
}

// The first matching line wins, so a repeated heading further down gets no values. The caller must
// have cut cmp to 400 bytes already.
inline int32_t FindMatchRow(const std::string &body, const std::vector<cell_info> &index,
                     const std::string &cmp) {
  for (size_t r = 0; r < index.size(); ++r) {
    const std::string key = body.substr(static_cast<size_t>(index[r].offset),
                                        static_cast<size_t>(index[r].size));
    if (CutText(key) == cmp) return static_cast<int32_t>(r + 1);
  }
  return 0;
}

inline void InsertIntoCrossTabData(std::string &body, std::vector<cell_info> &index,
                            const std::string &str, int32_t row, int32_t col) {
  size_t p = static_cast<size_t>(index[row - 1].LineOffset);
  int32_t seps = 0;
  // Skipping col - 1 separators leaves p on the first byte of field col; a line that ends sooner
  // takes no value.
  while (seps < col - 1) {
    if (p >= body.size()) return;
    if (IsSep(body[p])) {
      ++seps;
    } else if (body[p] == '\r' && p + 1 < body.size() && body[p + 1] == '\n') {
      return;
    }
    ++p;
  }
  // A separator at p means the field is still empty. Otherwise the new value goes in front with a
  // comma: the field holds 10, 40 arrives, and it reads 40,10.
  const bool empty = p < body.size() && IsSep(body[p]);
  const std::string text = empty ? str : str + ",";
  body.insert(p, text);
  ResetCrossTabIndex(index, row, static_cast<int32_t>(text.size()));
}

struct Result {
  std::string body, title;
};

// The block must have been repaired and the separator set.
inline Result CrossTab(const char *lpData, int32_t row, const std::string &lpRow, int32_t col,
                const std::string &lpCol, int32_t ValCol) {
  Index input(BuildFilterDataIndex(lpData));
  const IndexView in = input.view();
  std::string body = lpRow.empty() ? BuildRowText(lpData, in, row) : BuildRowText1(lpRow);
  const std::string title = lpCol.empty() ? BuildColText(lpData, in, col) : BuildColText1(lpCol);
  const int32_t total_col = GetCrossTabNbCol(title);
  (void)GetCrossTabNbRow(body);
  // Widening has to come before the index is built, because it moves the lines behind the first
  // and would leave their offsets wrong.
  AppendCrossTabData(body, total_col);
  std::vector<cell_info> index;
  {
    Index sort(BuildSortFilterDataIndex(body.c_str(), 1));
    for (int32_t r = 1; r <= sort.view().NbRow(); ++r) index.push_back(*GetOneSortLineSize(sort.view(), r));
  }
  // A record adds nothing when its heading, title or value is missing or empty, or when an
  // explicit list leaves out its heading or title.
  for (int32_t i = 1; i <= in.NbRow(); ++i) {
    bool found;
    const std::string h = CutText(CellText(lpData, in, i, row, &found));
    if (!found || h.empty()) continue;
    const int32_t currow = FindMatchRow(body, index, h);
    if (currow == 0) continue;
    const std::string t = CutText(CellText(lpData, in, i, col, &found));
    if (!found || t.empty()) continue;
    const int32_t curcol = CrossTabSearchString1(title, t);
    if (curcol == 0) continue;
    const std::string v = CutText(CellText(lpData, in, i, ValCol, &found));
    if (!found || v.empty()) continue;
    InsertIntoCrossTabData(body, index, v, currow, curcol);
  }
  return {body, title};
}

}  // namespace zav::reference

#endif  // ZAV_TESTS_CROSSTAB_REFERENCE_H
