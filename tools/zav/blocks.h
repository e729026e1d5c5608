// Tables too large for one library block (2 GiB less a byte): read in
// blocks of whole rows, with the state that a pass over the rows carries
// from one block to the next, so that a command's output is the one that a
// single block would give.
//
// A file is read twice: once to check it (a zero byte; whether it holds
// CR LF, which decides how every block is read), then block by block.
// Standard input is read once: its first block decides its line ends, and a
// zero byte or a CR LF in a later block of an LF text ends the run there. A
// pipe is read in blocks when it turns out larger than one of these blocks
// (a command that needs the whole table reads it ahead as far as one
// library block instead): what was read ahead to learn that is handed to
// the block reader, not read again.
//
// Each block is read into pages of its own, which become the library's
// buffer: an LF text gets its CRs in place, and the room after the text is
// address space that costs memory only where the library writes. The
// block before is released first, so a run holds about one block, the
// bytes read past its last row and what the command carries.
#ifndef ZAV_TOOLS_BLOCKS_H
#define ZAV_TOOLS_BLOCKS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli.h"

namespace zav::cli {

class InputFile;

// Whether `path` ("" or "-": standard input) is read in blocks: a regular
// file whose text in the library's form would not fit one library block,
// a pipe larger than one block of the reader (a pipe is read ahead that
// far: cli.h), or, when
// ZAV_BLOCK_BYTES is set (tests), one larger than that many bytes, which is
// then also the block size.
bool ReadsInBlocks(const std::string &path);

// The one line for a command that needs the whole table of such a file.
[[noreturn]] void NeedsOneBlock(const std::string &path, const char *what);

// ReadTable for a command (`what`) that needs the whole table in one block;
// with a separator (not 0), ReadTable's form that warns of ragged rows.
Table ReadWholeTable(const std::string &path, const char *what,
                     Access access = Access::kRewrite, char sep = 0);

class BlockReader {
 public:
  explicit BlockReader(const std::string &path);
  ~BlockReader();
  BlockReader(const BlockReader &) = delete;
  BlockReader &operator=(const BlockReader &) = delete;

  // The next block in the library's form: whole rows ending with CR LF. The
  // last block also holds what follows the last line end, its end repaired
  // as the library repairs a table's end. False when the input is read.
  bool Next(Text &block);
  // The input used CR LF itself (the output goes back to LF otherwise).
  bool crlf() const { return crlf_; }
  // The last block's last row was made by the end repair.
  bool repaired() const { return repaired_; }
  size_t block_bytes() const { return block_bytes_; }
  // The line ends of a named file, read once more; -1 for standard input.
  int64_t CountRows() const;

 private:
  // Reads on until buf_ holds `want` bytes or the input ends.
  void Fill(size_t want);
  // buf_ has room for `bytes`, its bytes kept.
  void Grow(size_t bytes);
  std::unique_ptr<InputFile> file_;
  std::string path_;  // empty: standard input
  std::string what_;
  size_t block_bytes_;
  Pages buf_;         // the block being read
  size_t used_ = 0;   // its bytes
  std::string left_;  // bytes read past the last block's rows: the next one's start
  Pages start_;      // a pipe's bytes read ahead (ReadsInBlocks), read first
  size_t start_at_ = 0, start_end_ = 0;
  bool eof_ = false, crlf_ = false, decided_ = false, repaired_ = false;
};

// The rows' fields counted against the first row's, for the warning that
// WarnIfRagged gives on the whole text.
class RaggedRows {
 public:
  explicit RaggedRows(char sep) : sep_(sep) {}
  // The next block's rows (the first call: the table's first rows); with
  // `repaired`, all but the last.
  void Add(std::string_view block, bool repaired = false);
  // Rows the caller counted itself: `rows` with `fields` fields each...
  void AddRows(int64_t rows, int32_t fields);
  // ...or one row.
  void AddRow(int32_t fields) { AddRows(1, fields); }
  void Warn() const;

 private:
  char sep_;
  int32_t first_ = -1;  // fields of the table's first row
  int64_t rows_ = 0, odd_ = 0, first_odd_ = 0;
};

// The blocks as the library's cell addressing reads the whole table: field
// k of the table (in reading order) is the cell (k / C, k % C), C being the
// number of fields of its first row, so in a ragged table the cells of
// later rows shift, and fields past the last row are not cells. Each block
// is handed on as a table whose rows are rows first_row.. of the whole
// table so addressed: a block whose rows all have C fields (and that starts
// where a row of the whole starts) as it is, any other rebuilt from its
// fields into rows of C fields (fields that may belong to rows still to
// come wait for the next block).
class CellBlocks {
 public:
  // rows: rows of the table (whole table, 0-based) before it; count: its rows.
  using OnTable = std::function<void(Text &table, int64_t first_row, int64_t count)>;
  CellBlocks(BlockReader &reader, char sep) : reader_(reader), sep_(sep), ragged_(sep) {}
  // Runs `on` over the tables; with `head`, the first row is taken off
  // first (the header) and put there.
  void Run(std::string *head, const OnTable &on);
  // Fields of the first row (after the header), 0 without rows.
  int32_t columns() const { return cols_ < 0 ? 0 : cols_; }
  const RaggedRows &ragged() const { return ragged_; }

 private:
  void Feed(Text &block, const OnTable &on);
  void Emit(bool last, const OnTable &on);
  BlockReader &reader_;
  char sep_;
  RaggedRows ragged_;
  int32_t cols_ = -1;
  int64_t rows_ = 0;      // rows of the input so far
  int64_t grid_row_ = 0;  // the next row of the addressed table to hand on
  std::string carry_;     // fields not handed on, each followed by the separator
  size_t carry_at_ = 0;   // the first of them in carry_
  int64_t carry_fields_ = 0;
  std::string tail_;  // what follows the last line end, from a rebuilt last block
  int64_t known_rows_ = -1;  // the line ends of the whole file, once counted
  bool counted_ = false;
};

}  // namespace zav::cli

#endif  // ZAV_TOOLS_BLOCKS_H
