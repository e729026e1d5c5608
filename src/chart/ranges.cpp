// Range texts and series.
//
// A range text is a first cell, a colon and a last cell; a cell is column
// letters followed by the row number (B2:D10, AA1:AC40). The text is
// upper-cased in the host's buffer before anything else, whatever follows.
// Column codes are taken as signed bytes and not checked to be letters; a
// column of 0 or a row of 0 makes the range invalid. Neither the order of
// the two cells nor their place in the block is checked here.
//
// A cell text is its first 255 bytes; a cell that no field reaches (outside
// the block, or a row or column below 1) reads as the empty text, and as 0.0
// when taken as a number.
#include "ranges.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "platform.h"
#include "scan.h"

namespace zav {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t Code(char c) { return static_cast<signed char>(c); }

int32_t Letters(const char *p, size_t n) {
  if (n == 1) return Code(p[0]) - 64;
  if (n == 2) return (Code(p[0]) - 64) * 26 + (Code(p[1]) - 64);
  return 0;
}

// Length of the coordinate as the 16-byte copy holds it.
size_t CoordLength(const char *coord) { return strnlen(coord, kCoordMax); }

int32_t Rows(cell_coord Right, cell_coord Left) { return Right.row - Left.row + 1; }
int32_t Cols(cell_coord Right, cell_coord Left) { return Right.col - Left.col + 1; }

// The position just after the last CR LF that lies in p[from, to), 0 for
// none.
size_t LastRowEnd(const unsigned char *p, size_t from, size_t to) {
  for (size_t i = to; i >= from + 2; --i)
    if (p[i - 1] == '\n' && p[i - 2] == '\r') return i;
  return 0;
}

// Calls on_cell(row, col, text, size), row and column from 1, for the cells
// of rows [r0, r1] and columns [c0, c1] that a field reaches, in reading
// order: row after row, each from left to right. The cells it leaves out
// are the empty ones. Cells are addressed as WalkCells addresses them over
// the block's shape, but the text is read only as far as the range needs:
// piece by piece, each up to a line end, until the range's last row has
// passed. Only a field on the line ends that the table holds is a cell: one
// whose row lies past the lines read so far (rows longer than the first
// push the later cells ahead) waits until a line end shows that its row is
// there, and is dropped when the text ends first.
template <class OnCell>
void WalkRange(const char *lpBuf, int64_t r0, int64_t r1, int64_t c0, int64_t c1,
               OnCell &&on_cell) {
  if (r0 > r1 || c0 > c1 || r1 < 1 || c1 < 1 || lpBuf == nullptr) return;
  const auto *p = reinterpret_cast<const unsigned char *>(lpBuf);
  const unsigned char sep = Separator();
  struct Cell {
    int64_t r, c;
    int32_t at, size;
  };
  std::deque<Cell> waiting;
  int64_t r = 0, c = 0, cols = 0, lines = 0;  // cols: 0 until the first line ends
  int32_t start = 0;
  auto emit = [&](const Cell &cell) { on_cell(cell.r + 1, cell.c + 1, lpBuf + cell.at, cell.size); };
  // False once no later field can be a cell of the range.
  auto field = [&](int32_t pos, bool eol) {
    if (r + 1 >= r0 && r + 1 <= r1 && c + 1 >= c0 && c + 1 <= c1) {
      const Cell cell{r, c, start, pos - start};
      // The line of this field ends within the piece: row r is there when
      // the lines before make it so.
      if (waiting.empty() && r <= lines)
        emit(cell);
      else
        waiting.push_back(cell);
    }
    if (cols == 0) {
      ++c;
      if (eol) cols = c, c = 0, r = 1;
    } else if (++c == cols) {
      c = 0, ++r;
    }
    if (eol) {
      ++lines;
      while (!waiting.empty() && waiting.front().r < lines) {
        emit(waiting.front());
        waiting.pop_front();
      }
    }
    return r < r1 || !waiting.empty();
  };
  constexpr size_t kPiece = size_t{1} << 20;
  for (size_t at = 0;;) {
    // The next piece: up to its last line end; the text's zero ends the walk.
    size_t end = 0, seen = at;
    bool last = false;
    while (end == 0 && !last) {
      const void *zero = std::memchr(p + seen, 0, kPiece);
      const size_t limit = zero != nullptr ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - p)
                                           : seen + kPiece;
      end = LastRowEnd(p, seen > at ? seen - 1 : at, limit);
      last = zero != nullptr;
      seen = limit;
    }
    if (end == 0) return;
    bool more = true;
    FieldEndScanner scan(p, at, end, sep);
    while (more && scan.Next()) {
      for (size_t w = 0; more && w < scan.words(); ++w) {
        const uint64_t eols = scan.eols(w);
        const auto base = static_cast<int32_t>(scan.base() + 64 * w);
        for (uint64_t m = scan.seps(w) | eols; more && m != 0; m &= m - 1) {
          const int bit = LowestBit(m);
          const bool eol = ((eols >> bit) & 1) != 0;
          more = field(base + bit, eol);
          start = base + bit + (eol ? 2 : 1);
        }
      }
    }
    if (!more || last) return;
    at = end;
  }
}

double CellValue(const char *text, int32_t size) {
  if (size <= 0) return 0.0;
  const int32_t n = size > kCellTextMax ? kCellTextMax : size;
  return ParseNumber(text, text + n);
}

// The texts of `n` cells, text k stored in turn, into a locked text block;
// a text that is not stored before the next one, or before the end, is
// empty.
class TextFill {
 public:
  TextFill(char *base, const char **texts, int32_t n, int16_t *count)
      : base_(base), texts_(texts), n_(n), count_(count) {}

  void Put(int64_t k, const char *text, int32_t size) {
    while (next_ < k && !full_) Store("", 0);
    if (next_ == k && !full_) Store(text, size);
  }
  void Finish() {
    while (next_ < n_ && !full_) Store("", 0);
  }

 private:
  void Store(const char *text, int32_t size) {
    const int32_t len = size <= 0 ? 0 : size > kCellTextMax ? kCellTextMax : size;
    std::memcpy(base_ + fill_, text, static_cast<size_t>(len));
    base_[fill_ + len] = 0;
    texts_[next_++] = base_ + fill_;
    fill_ += len + 2;
    if (fill_ > kTextBlockFill)
      full_ = true;  // this text is stored but not counted
    else
      ++*count_;
  }

  char *base_;
  const char **texts_;
  int64_t n_, next_ = 0;
  int16_t *count_;
  int32_t fill_ = 0;
  bool full_ = false;
};

// A new text block for the texts that fill() puts in a TextFill.
template <class Fill>
int16_t FillTexts(const char **lpTexts, GlobalBlock *phTexts, int32_t n, int16_t *lpCount,
                  Fill fill) {
  *lpCount = 0;
  *phTexts = GlobalBlock::Alloc(kTextBlockBytes);
  char *base = *phTexts ? phTexts->Lock() : nullptr;
  if (base == nullptr) {
    phTexts->Reset();
    ErrMsg();
    return 0;
  }
  TextFill texts(base, lpTexts, n, lpCount);
  fill(texts);
  texts.Finish();
  return 1;
}

}  // namespace

int16_t GetRange(cell_coord *Left, cell_coord *Right, char *range) {
  if (range == nullptr) return 0;
  AnsiUpper(range);
  if (lstrlen(range) > kRangeTextMax) return 0;
  char first[kRangeTextMax + 1];
  std::memcpy(first, range, static_cast<size_t>(lstrlen(range)) + 1);
  char *colon = std::strchr(first, ':');
  if (colon == nullptr) return 0;
  *colon = 0;
  const char *second = colon + 1;
  if (std::strlen(first) > kCoordMax || std::strlen(second) > kCoordMax) return 0;
  if ((Left->row = GetRowNbRange(first)) == 0) return 0;
  if ((Left->col = GetColNbRange(first)) == 0) return 0;
  if ((Right->row = GetRowNbRange(second)) == 0) return 0;
  if ((Right->col = GetColNbRange(second)) == 0) return 0;
  return 1;
}

int32_t GetColNbRange(const char *coord) {
  if (coord == nullptr) return 0;
  const size_t n = CoordLength(coord);
  size_t letters = 0;
  while (letters < n && !IsDigit(coord[letters])) ++letters;
  return Letters(coord, letters);
}

int32_t GetRowNbRange(const char *coord) {
  if (coord == nullptr) return 0;
  const size_t n = CoordLength(coord);
  size_t at = 0;
  while (at < n && !IsDigit(coord[at])) ++at;
  if (at == n) return 0;
  size_t end = at;
  while (end < n && IsDigit(coord[end])) ++end;
  return ParseLong(coord + at, coord + end);
}

int32_t GetGSWLabelsCol(const char *Labels) {
  if (Labels == nullptr) return 0;
  const size_t n = std::strlen(Labels);
  if (n == 0) return 0;
  if (n > 2) return -1;
  if (n == 1 && Labels[0] == '0') return 0;
  return Letters(Labels, n);
}

void GetGSWData1(double *lpData, const char *lpBuf, cell_coord Right, cell_coord Left) {
  const int32_t nb_row = Rows(Right, Left), nb_col = Cols(Right, Left);
  if (nb_row > 0 && nb_col > 0)
    std::fill(lpData, lpData + static_cast<int64_t>(nb_row) * nb_col, 0.0);
  WalkRange(lpBuf, Left.row, Right.row, Left.col, Right.col,
            [&](int64_t r, int64_t c, const char *text, int32_t size) {
              lpData[(r - Left.row) * nb_col + (c - Left.col)] = CellValue(text, size);
            });
}

// The sum starts at +0.0 and so never becomes -0.0: adding the 0.0 of an
// empty cell changes nothing, and the cells that are there come in the
// order of the columns.
void GetGSWData(double *lpData, const char *lpBuf, cell_coord Right, cell_coord Left) {
  const int32_t nb_row = Rows(Right, Left);
  if (nb_row > 0) std::fill(lpData, lpData + nb_row, 0.0);
  WalkRange(lpBuf, Left.row, Right.row, Left.col, Right.col,
            [&](int64_t r, int64_t, const char *text, int32_t size) {
              lpData[r - Left.row] += CellValue(text, size);
            });
}

int16_t GetGSWLabel(const char *lpBuf, const char **lpLabel,
                    GlobalBlock *phLab, cell_coord Right, cell_coord Left,
                    int32_t LabCol, int16_t *lpCount) {
  return FillTexts(lpLabel, phLab, Rows(Right, Left), lpCount, [&](TextFill &texts) {
    WalkRange(lpBuf, Left.row, Right.row, LabCol, LabCol,
              [&](int64_t r, int64_t, const char *text, int32_t size) {
                texts.Put(r - Left.row, text, size);
              });
  });
}

int16_t GetGSWLegend(const char *lpBuf, const char **lpLegend,
                     GlobalBlock *phLeg, cell_coord Right, cell_coord Left,
                     int32_t LegRow, int16_t *lpCount) {
  return FillTexts(lpLegend, phLeg, Cols(Right, Left), lpCount, [&](TextFill &texts) {
    WalkRange(lpBuf, LegRow, LegRow, Left.col, Right.col,
              [&](int64_t, int64_t c, const char *text, int32_t size) {
                texts.Put(c - Left.col, text, size);
              });
  });
}

}  // namespace zav
