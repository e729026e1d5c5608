// Template fill.
//
// Template characters that take a cell character (placeholders):
//   X x  any character          A a  a letter
//   U u  a letter, upper-cased  L l  a letter, lower-cased
//   N n  a letter or a digit    9    a digit
//   #    a digit, + or -
// A backslash before a placeholder writes that character itself; before
// anything else (or at the end) it writes itself. Every other character is a
// literal, written as it stands. Letters and digits are ASCII only.
//
// Template and cell are walked together: a literal is written without using
// a cell character; a placeholder tries the current cell character and, if it
// fits, writes it and moves on in the template; a cell character that does
// not fit is dropped and the same placeholder tries the next one. Cell
// characters left when the template ends are dropped; when the cell ends
// first, the rest of the template writes its literals and skips its
// placeholders.
//
// A cell formatted writes the template's literals (what it writes for an
// empty cell) and at most one byte per cell character, so it is never
// longer than the cell by more than those literals.
//
// The block is read once in text order, the cells addressed as the cell
// index addresses them (cellwalk.h), with no index of its own. When the
// most the new text can need fits in the buffer, it is written over the
// block itself as the block is read (InPlaceFill); else it is built in a
// work block of the buffer's size and copied back only when it fits.
#include "template.h"

#include <array>
#include <cstring>

#include "block.h"
#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"
#include "pending.h"

namespace zav {

namespace {

enum Kind : uint8_t { kLiteral, kAny, kLetter, kUpper, kLower, kAlnum, kDigit, kSigned, kEscape };

constexpr std::array<uint8_t, 256> MakeKinds() {
  std::array<uint8_t, 256> k{};
  k['X'] = k['x'] = kAny;
  k['A'] = k['a'] = kLetter;
  k['U'] = k['u'] = kUpper;
  k['L'] = k['l'] = kLower;
  k['N'] = k['n'] = kAlnum;
  k['9'] = kDigit;
  k['#'] = kSigned;
  k['\\'] = kEscape;
  return k;
}
constexpr std::array<uint8_t, 256> kKinds = MakeKinds();

inline bool IsLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Whether cell character c fits placeholder kind k; *written gets what is
// written for it.
inline bool Fits(uint8_t k, unsigned char c, char *written) {
  *written = static_cast<char>(c);
  switch (k) {
    case kAny:
      return true;
    case kLetter:
      return IsLetter(c);
    case kUpper:
      if (!IsLetter(c)) return false;
      *written = static_cast<char>(c & ~0x20);
      return true;
    case kLower:
      if (!IsLetter(c)) return false;
      *written = static_cast<char>(c | 0x20);
      return true;
    case kAlnum:
      return IsLetter(c) || IsDigit(c);
    case kDigit:
      return IsDigit(c);
    case kSigned:
      return IsDigit(c) || c == '+' || c == '-';
    default:
      return false;
  }
}

// Walks the cell through the template, handing every byte written to put().
template <class Put>
inline void Format(const unsigned char *t, int32_t temp_len, const unsigned char *c,
                   int32_t cell_len, Put &&put) {
  int32_t ti = 0, ci = 0;
  while (ti < temp_len) {
    const uint8_t kind = kKinds[t[ti]];
    if (kind == kLiteral) {
      put(static_cast<char>(t[ti++]));
    } else if (kind == kEscape) {
      const uint8_t next = ti + 1 < temp_len ? kKinds[t[ti + 1]] : uint8_t{kLiteral};
      const bool escapes = next != kLiteral && next != kEscape;
      put(static_cast<char>(escapes ? t[ti + 1] : '\\'));
      ti += escapes ? 2 : 1;
    } else if (ci < cell_len) {
      char written;
      if (Fits(kind, c[ci], &written)) {
        put(written);
        ++ti;
      }
      ++ci;
    } else {
      ++ti;  // the cell is used up: placeholders write nothing
    }
  }
}

// The bytes the template writes whatever the cell: those for an empty one.
int32_t LiteralBytes(const unsigned char *t, int32_t temp_len) {
  int32_t n = 0;
  Format(t, temp_len, t, 0, [&n](char) { ++n; });
  return n;
}

}  // namespace

int32_t IsColRow(int32_t StartRow, int32_t StartCol, int32_t EndRow, int32_t EndCol) {
  const bool rows = (StartRow == 0 && EndRow == 0) ||
                    (StartRow >= 1 && StartRow <= EndRow && EndRow <= kTemplateMaxRow);
  if (!rows) {
    ShowMessage("Incorrect row information !");
    return 0;
  }
  const bool cols = (StartCol == 0 && EndCol == 0) ||
                    (StartCol >= 1 && StartCol <= EndCol && EndCol <= kTemplateMaxCol);
  if (!cols) {
    ShowMessage("Incorrect Column information !");
    return 0;
  }
  return 1;
}

int16_t IsTemplate(int32_t col, int32_t row, int32_t StartRow, int32_t StartCol,
                   int32_t EndRow, int32_t EndCol) {
  const bool in_cols = StartCol <= col && col <= EndCol;
  const bool in_rows = StartRow <= row && row <= EndRow;
  if (StartRow == 0 && StartCol == 0) return 1;
  if (StartRow == 0) return in_cols;
  if (StartCol == 0) return in_rows;
  return in_rows && in_cols;
}

void FormatTemplateCell(const char *lpTemp, int32_t temp_len, const char *cell,
                        int32_t cell_len, TextOut &out) {
  const auto *t = reinterpret_cast<const unsigned char *>(lpTemp);
  const auto *c = reinterpret_cast<const unsigned char *>(cell);
  // A template character writes one byte at most: with that much room the
  // bytes go straight in, else each is checked.
  if (char *room = out.Reserve(temp_len)) {
    char *p = room;
    Format(t, temp_len, c, cell_len, [&p](char b) { *p++ = b; });
    out.Commit(static_cast<int32_t>(p - room));
  } else {
    Format(t, temp_len, c, cell_len, [&out](char b) { out.Put(b); });
  }
}

namespace {

// The rectangle, with its row and column tests.
struct Rect {
  int32_t sr, sc, er, ec;
  bool Holds(int64_t r, int64_t c) const {  // 0-based
    return (sr == 0 || (sr <= r + 1 && r + 1 <= er)) && (sc == 0 || (sc <= c + 1 && c + 1 <= ec));
  }
  // Its cells in a table of rows x cols.
  int64_t Cells(int64_t rows, int64_t cols) const {
    const auto span = [](int32_t s, int32_t e, int64_t n) -> int64_t {
      if (s == 0) return n;
      const int64_t last = e < n ? e : n;
      return last >= s ? last - s + 1 : 0;
    };
    return span(sr, er, rows) * span(sc, ec, cols);
  }
};

// The block rebuilt in the caller's buffer itself, in one pass over the
// cells. The new text is written to a small stage first, and each time the
// stage fills, its bytes go to their place as far as the text there has been
// read; the rest waits in the queue (PendingBytes) until more is read. What
// waits is what the new text has gained on the old up to where the old has
// been read: a formatted cell gains at most the template's literal bytes,
// and a cell's end one byte on the field end it replaces (a separator
// becomes a CR LF) or two for an empty cell that no field reaches, so with
// rect_cells formatted cells no more than rect_cells * literals + 2 per cell
// ever waits; the caller reserves the queue's block for that. What the new
// text needs is at most the cells' texts (the rows' bytes less the CR of
// each row), plus the literals per formatted cell, plus the line ends and
// separators, plus the text after the rows: the caller takes this path only
// when that fits, so the pass never runs out of room after it has changed a
// byte.
class InPlaceFill {
 public:
  InPlaceFill(char *data, const char *temp, int32_t temp_len, char *stage, int32_t stage_size,
              PendingBytes &queue)
      : d_(data), t_(reinterpret_cast<const unsigned char *>(temp)), temp_len_(temp_len),
        stage_(stage), stage_end_(stage + stage_size), p_(stage), queue_(queue) {}

  // Cell text [at, at + len) of the buffer, unchanged, and its end.
  void Copy(int32_t at, int32_t len, const char *end, int32_t end_len) {
    int32_t done = 0;
    // A cell longer than the stage's room goes through it in parts.
    while (stage_end_ - p_ < static_cast<int64_t>(len - done) + 2) {
      const auto room = static_cast<int32_t>(stage_end_ - p_);
      const int32_t n = room < len - done ? room : len - done;
      std::memcpy(p_, d_ + at + done, static_cast<size_t>(n));
      p_ += n;
      done += n;
      Flush(static_cast<int64_t>(at) + done);
    }
    CopyCell(p_, d_ + at + done, len - done);
    p_ += len - done;
    Put(end, end_len);
  }

  // Cell text [at, at + len) formatted through the template, and its end.
  void FormatCell(int32_t at, int32_t len, const char *end, int32_t end_len) {
    if (stage_end_ - p_ < static_cast<int64_t>(temp_len_) + 2) Flush(at);
    char *p = p_;
    zav::Format(t_, temp_len_, reinterpret_cast<const unsigned char *>(d_ + at), len,
                [&p](char b) { *p++ = b; });
    p_ = p;
    Put(end, end_len);
  }

  // The stage's bytes to their place, the text before `limit` having been
  // read; what cannot go there yet to the queue.
  void Flush(int64_t limit) {
    Drain(limit);
    const int64_t n = p_ - stage_;
    int64_t placed = 0;
    if (queue_.empty()) {
      placed = n < limit - w_ ? n : limit - w_;
      std::memcpy(d_ + w_, stage_, static_cast<size_t>(placed));
      w_ += placed;
    }
    queue_.Put(stage_ + placed, n - placed);
    p_ = stage_;
  }

  // After the last cell (the text before `rows_end` read): the text
  // [rows_end, length) after the rows follows what waits, then its zero, and
  // with `zero_room` zeros up to size.
  void Finish(int32_t rows_end, int32_t length, int32_t size, bool zero_room) {
    Flush(rows_end);
    const int64_t at = w_ + queue_.size();
    std::memmove(d_ + at, d_ + rows_end, static_cast<size_t>(length - rows_end));
    Drain(at);
    const int64_t end = at + (length - rows_end);
    std::memset(d_ + end, 0, static_cast<size_t>(zero_room ? size - end : 1));
  }

 private:
  void Put(const char *bytes, int32_t n) {
    for (int32_t i = 0; i < n; ++i) p_[i] = bytes[i];
    p_ += n;
  }
  // Bytes from the queue to their place, up to `limit`.
  void Drain(int64_t limit) {
    const int64_t n = queue_.size() < limit - w_ ? queue_.size() : limit - w_;
    if (n > 0) {
      queue_.Take(d_ + w_, n);
      w_ += n;
    }
  }

  char *d_;
  const unsigned char *t_;
  int32_t temp_len_;
  char *stage_, *stage_end_;
  char *p_;  // the stage's end
  PendingBytes &queue_;
  int64_t w_ = 0;  // where the next byte of the new text goes
};

constexpr int64_t kStage = int64_t{1} << 16;
constexpr int64_t kSmallBlock = int64_t{1} << 20;

// The queue's room for a fill in place (a power of two, at least the most
// that can wait), or 0 when that is more than a block can have.
int64_t QueueRoom(int64_t waiting) {
  int64_t room = 256;
  while (room < waiting) room *= 2;
  return room > (int64_t{1} << 31) ? 0 : room;
}

}  // namespace

int32_t SetTemplate(const TableShape &shape, char *lpData, int32_t length, const char *lpTemp,
                    int32_t size, int32_t StartRow, int32_t StartCol, int32_t EndRow,
                    int32_t EndCol, bool zero_room) {
  const int32_t temp_len = lstrlen(lpTemp);
  const int32_t literals = LiteralBytes(reinterpret_cast<const unsigned char *>(lpTemp), temp_len);
  const int32_t nb_row = shape.rows, nb_col = shape.cols;
  const int32_t rows_end = shape.end;
  const Rect rect{StartRow, StartCol, EndRow, EndCol};
  const int64_t cells = static_cast<int64_t>(nb_row) * nb_col;
  const int64_t rect_cells = rect.Cells(nb_row, nb_col);
  // The most the new text can need, and the most that can wait to be
  // written in place (InPlaceFill).
  // (The cells' texts hold at most the rows' bytes but the CR of each
  // row's end, which is a line end or, with CR as separator, a field end.)
  const int64_t most = rows_end - static_cast<int64_t>(nb_row) + rect_cells * literals +
                       static_cast<int64_t>(nb_row) * (nb_col + 1) + (length - rows_end);
  const int64_t room = QueueRoom(rect_cells * literals + 2 * cells + 2);
  const int64_t stage = kStage + (rect_cells > 0 ? temp_len + 2 : 0);
  // A block no larger than the work block of a rebuild elsewhere, unless
  // small.
  const bool in_place = most <= size - 1 && room > 0 &&
                        stage + room <= (size > kSmallBlock ? size : kSmallBlock);
  GlobalBlock work =
      GlobalBlock::Alloc(static_cast<uint32_t>(in_place ? stage + room : size));
  if (!work) {
    ErrMsg();
    return 0;
  }
  WaitCursor wait;
  // Each row has NbCol - 1 separators and a CR LF, whatever its cells.
  if (static_cast<int64_t>(nb_row) * (nb_col + 1) + (length - rows_end) > size - 1) {
    NoFitMsg();
    return 0;
  }
  const char sep = TAB[0];
  if (in_place) {
    PendingBytes queue(work.Lock() + stage, room);
    InPlaceFill fill(lpData, lpTemp, temp_len, work.data(), static_cast<int32_t>(stage), queue);
    const char seps[2] = {sep, 0};
    const auto put_cell = [&](int64_t r, int64_t c, int32_t at, int32_t len) {
      const bool last = c + 1 == nb_col;
      if (rect.Holds(r, c))
        fill.FormatCell(at, len, last ? CR : seps, last ? 2 : 1);
      else
        fill.Copy(at, len, last ? CR : seps, last ? 2 : 1);
    };
    const int64_t seen = WalkCells(lpData, shape, put_cell);
    for (int64_t k = seen; k < cells; ++k) put_cell(k / nb_col, k % nb_col, rows_end, 0);
    fill.Finish(rows_end, length, size, zero_room);
    return 1;
  }
  TextOut out(work.Lock(), size - 1);
  const auto put_cell = [&](int64_t r, int64_t c, const char *text, int32_t text_len) {
    if (!out.ok()) return;
    if (rect.Holds(r, c))
      FormatTemplateCell(lpTemp, temp_len, text, text_len, out);
    else
      out.Put(text, text_len);
    if (c + 1 == nb_col)
      out.Put(CR, 2);
    else
      out.Put(sep);
  };
  // The cells in reading order, then the empty ones past the last field.
  const int64_t seen = WalkCells(lpData, shape, [&](int64_t r, int64_t c, int32_t at, int32_t len) {
    put_cell(r, c, lpData + at, len);
  });
  for (int64_t k = seen; k < cells && out.ok(); ++k)
    put_cell(k / nb_col, k % nb_col, lpData, 0);
  out.Put(lpData + rows_end, length - rows_end);
  if (!out.ok()) {
    NoFitMsg();
    return 0;
  }
  // The work block is zero after the text: the whole of it goes back, or
  // the text and its zero.
  std::memcpy(lpData, work.data(), static_cast<size_t>(zero_room ? size : out.length() + 1));
  return 1;
}

int32_t ZavTemplate_C(char *lpData, const char *lpTemp, int32_t size,
                      int32_t StartRow, int32_t StartCol, int32_t EndRow,
                      int32_t EndCol, const char *lpSep, bool zero_room) {
  int32_t length = 0;
  if (!ValidBlock(lpData, size, &length)) return 0;
  if (!IsColRow(StartRow, StartCol, EndRow, EndCol)) return 0;
  FilterInit(lpSep);
  length = RepairEnd(lpData, size, length);
  if (length < 0) {
    NoFitMsg();
    return 0;
  }
  return SetTemplate(ShapeOf(lpData, length), lpData, length, lpTemp == nullptr ? "" : lpTemp,
                     size, StartRow, StartCol, EndRow, EndCol, zero_room);
}

}  // namespace zav
