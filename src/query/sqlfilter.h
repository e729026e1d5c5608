// The SQL-like filter: one where condition, one order-by key, a list of
// output columns and distinct, applied in place to a data block.
//
// Stages, in this order, each rewriting the block:
//   where     rows whose cell in the condition's column fails are dropped
//   order by  rows are put in the order of one key column (Shell sort)
//   select    every row is rebuilt from the listed columns
//   distinct  rows that repeat an earlier row are dropped
// Column numbers in all clauses refer to the block as the host passed it,
// and distinct compares the projected rows.
#ifndef ZAV_QUERY_SQLFILTER_H
#define ZAV_QUERY_SQLFILTER_H

#include <cstdint>
#include <vector>

#include "cellindex.h"
#include "sortindex.h"

namespace zav {

// Fixed limits of the clause texts; longer texts refuse the call.
inline constexpr int32_t kClauseWordMax = 299;  // order-by word, select item, where column
inline constexpr int32_t kWhereValueMax = 400;  // where value as written
inline constexpr int32_t kCellCut = 400;        // where cells and text keys
inline constexpr int32_t kNumberKeyCut = 250;   // integer and float keys

// ---- driver ------------------------------------------------------------------

// The whole export: returns the number of result columns, 0 on failure.
// `Order` is trimmed of spaces in the caller's buffer. `length`, when known
// (not -1), is the offset of the block's zero, below size: no pass looks
// for it. `source`, when not null, holds the `length` bytes of the text
// (read only, ending with CR LF, so that the end repair has nothing to
// do): the stages read it where they would read or copy the block, and
// lpData receives the result; it is left as it was on failure.
int32_t ZavSqlFilter_C(char *lpData, int32_t size, const char *Select, char *Order,
                       const char *Where, const char *Sep, const char *Columns,
                       int32_t length = -1, const char *source = nullptr);

// ---- clause parsing ----------------------------------------------------------

// Column number written in `name` by the atol rule; 0 means no column.
int32_t MatchCol(const char *Columns, const char *name);
// 1 and the column, operator and value when `Where` holds a condition.
int16_t ParseWhereClause(const char *Columns, const char *Where, int32_t *lpCol,
                         char *Op, char *Value);
// Column (0: no ordering), direction (1 ascending, 0 descending) and type
// (1 text, 2 integer, 3 float) of the first key; trims `Order` in place.
void ParseOrderBy(const char *Columns, char *Order, int32_t *lpCol, int16_t *lpAced,
                  int16_t *lpType);
// 1 when the select text begins with the word distinct, which is removed.
int16_t SubtractDistinct(char *lpInfo);
// Items of a normalised select list: commas + 1.
int32_t GetSelectNbCol(const char *lpInfo);
// Removes a pair of enclosing single quotes in place (1), or leaves the text.
int16_t IsQuoteString(char *text);

// Where the operator of a where clause stands: its first character's
// position and its length (1 or 2). False when the clause has no usable
// operator (none, or its first character ends the clause).
bool FindWhereOperator(const char *Where, int32_t *at, int32_t *length);

// ---- where -------------------------------------------------------------------

enum class StageResult { kDone, kMemory, kNoFit };

// Output columns of a projection, or none (keep every column).
struct Projection {
  bool active = false;
  std::vector<int32_t> cols;  // in list order; may repeat, may be negative
};

// Bytes of the projected text of every row of lpData, each row followed by
// CR LF (2 for a block without rows).
// `length`, when known (not -1), is the text's: no zero need follow it.
int64_t ProjectedLength(const char *lpData, const Projection &projection, int32_t length = -1);

// Drops the rows whose cell in column Col fails the condition. When
// `projection` is active, the kept rows must also fit the block once
// projected: otherwise nothing is written and kNoFit is returned.
StageResult ProcessWhere(char *lpData, int32_t size, int32_t Col, const char *Op,
                         const char *Value, const Projection &projection);
// The where stage without the copy back: the kept rows and two zero bytes
// are written at `out` (room for size + 2 bytes), lpData (`length` bytes
// before its zero) is only read.
StageResult KeepWhereRows(const char *lpData, int32_t length, int32_t size, int32_t Col, const char *Op,
                          const char *Value, const Projection &projection, char *out,
                          int64_t *kept_bytes);

// The where and select stages in one, for a block that stays as it is: the
// projection of the kept rows of lpData (`length` bytes) at `out`, in
// *bytes bytes (no zero after them), or one CR LF when no row stays;
// kNoFit, with `out` written in part, when that and a zero would not fit
// `size` bytes.
StageResult KeepProjectedWhereRows(const char *lpData, int32_t length, int32_t size,
                                   int32_t Col, const char *Op, const char *Value,
                                   const Projection &projection, char *out, int64_t *bytes);

// ---- order by ----------------------------------------------------------------

// Sorts the rows by the key column of the locked sort index and rewrites
// the block; rows without the key field follow the sorted ones in their
// order.
// `original`, when not null, holds the block's text (`length` bytes, -1:
// up to its zero): the keys and rows are then read from it, the rows
// straight into the block, with no work block, and the block need not
// hold the text yet.
void OrderByProc(char *lpData, int32_t size, const IndexView &lpIndex, int32_t col,
                 int16_t aced, int16_t datatype, const char *original = nullptr,
                 int32_t length = -1);
// Order by a text key (ascending or not) of the text `source` (`length`
// bytes, read only, whole rows ending with CR LF) into the block, with no
// sort index: the rows are walked once (in parts side by side when the
// call may use threads), numbering each key as it is found. The result is
// that of OrderByProc over the sort index, for any number of threads,
// and so are the refusals: kBeyondFirstRow, with nothing written, when the
// key column lies beyond the first row's (the caller then leaves the rows
// as they are); kNoIndex, the memory error shown, when the sort index
// would not have fit its block.
enum class SourceOrder { kDone, kBeyondFirstRow, kNoIndex };
SourceOrder OrderSourceByText(char *lpData, int32_t size, const char *source, int32_t length,
                              int32_t col, bool ascending);
// Positive when the key str1 sorts after str2 in the requested direction.
int FilterStringCmp(const char *str1, const char *str2, int16_t aced, int16_t datatype);
// Rewrites the rows of the block in the order of `rows` (row extents as
// (offset, length)); the bytes after the text up to size become zero.
void FilterCopySortData(char *lpData, int32_t size,
                        const std::vector<std::pair<int32_t, int32_t>> &rows,
                        const char *original = nullptr);

// ---- select ------------------------------------------------------------------

// Rewrites the select list in place as column numbers joined by commas.
void PerpareSelectCol(const char *Column, char *Select);
// The columns a (normalised or raw) list projects on: items up to the first
// that reads as 0.
Projection ReadProjection(const char *Cond);
// Rebuilds every row from the listed columns.
StageResult SelectData(char *lpData, int32_t size, const char *Cond);
// The select stage without the copy back: the projected rows of lpData
// (`length` bytes before its zero) and two zero bytes at `out` (room for
// size + 2 bytes), checked against size.
StageResult ProjectRows(const char *lpData, int32_t length, int32_t size, const char *Cond, char *out,
                        int64_t *bytes);

// ---- distinct ----------------------------------------------------------------

// Removes every row that repeats an earlier one, in place.
int16_t ProcessDistinct(char *lpData, int32_t size);
// The distinct stage without the copy back: the kept rows of the first
// `length` bytes of lpData at `out` (zeros, `length` bytes or more); false
// (the memory error shown) when the work memory is not there.
bool DistinctRows(const char *lpData, int32_t length, char *out);
// Length with CR LF of the row at Offset; 0 at the end or without CR LF.
int32_t GetLineSize(const char *lpData, int32_t Offset);

}  // namespace zav

#endif  // ZAV_QUERY_SQLFILTER_H
