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
// The block is read once in text order, the cells addressed as the cell
// index addresses them (cellwalk.h), with no index of its own.
#include "template.h"

#include <array>
#include <cstring>

#include "block.h"
#include "cellwalk.h"
#include "datablock.h"
#include "frame.h"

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

int32_t SetTemplate(const TableShape &shape, char *lpData, const char *lpTemp, int32_t size,
                    int32_t StartRow, int32_t StartCol, int32_t EndRow, int32_t EndCol) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return 0;
  }
  WaitCursor wait;
  const int32_t temp_len = lstrlen(lpTemp);
  const int32_t nb_row = shape.rows, nb_col = shape.cols;
  const int32_t length = static_cast<int32_t>(std::strlen(lpData));
  const int32_t rows_end = shape.end;
  // Each row has NbCol - 1 separators and a CR LF, whatever its cells.
  if (static_cast<int64_t>(nb_row) * (nb_col + 1) + (length - rows_end) > size - 1) {
    NoFitMsg();
    return 0;
  }
  TextOut out(work.Lock(), size - 1);
  const char sep = TAB[0];
  const auto put_cell = [&](int64_t r, int64_t c, const char *text, int32_t text_len) {
    if (!out.ok()) return;
    if (IsTemplate(static_cast<int32_t>(c + 1), static_cast<int32_t>(r + 1), StartRow, StartCol,
                   EndRow, EndCol))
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
  for (int64_t k = seen, cells = static_cast<int64_t>(nb_row) * nb_col; k < cells && out.ok(); ++k)
    put_cell(k / nb_col, k % nb_col, lpData, 0);
  out.Put(lpData + rows_end, length - rows_end);
  if (!out.ok()) {
    NoFitMsg();
    return 0;
  }
  // The work block is zero after the text: the whole of it goes back.
  std::memcpy(lpData, work.data(), static_cast<size_t>(size));
  return 1;
}

int32_t ZavTemplate_C(char *lpData, const char *lpTemp, int32_t size,
                      int32_t StartRow, int32_t StartCol, int32_t EndRow,
                      int32_t EndCol, const char *lpSep) {
  if (!ValidBlock(lpData, size)) return 0;
  if (!IsColRow(StartRow, StartCol, EndRow, EndCol)) return 0;
  FilterInit(lpSep);
  if (!CheckEndOfFile(lpData, size)) {
    NoFitMsg();
    return 0;
  }
  return SetTemplate(ShapeOf(lpData), lpData, lpTemp == nullptr ? "" : lpTemp, size, StartRow,
                     StartCol, EndRow, EndCol);
}

}  // namespace zav
