// The where stage: keeps the rows whose cell in the condition's column
// satisfies "cell OP value", in their order.
//
// The cell is taken as it stands (not trimmed) and cut at 400 characters;
// the value is trimmed of spaces. A value in single quotes is compared as
// text in byte order, case-sensitive; any other value as a number by the
// library's atof rule, the cell converted the same way. The operators are
// = > < >= <= <>; any other operator text keeps no row that has the column.
// Rows without the column always stay.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "block.h"
#include "frame.h"
#include "number.h"
#include "rowwalk.h"
#include "sqlfilter.h"
#include "threads.h"

namespace zav {

namespace {

enum class WhereOp { kNone, kEq, kGt, kLt, kGe, kLe, kNe };

WhereOp ReadOp(const char *Op) {
  static const struct {
    const char *text;
    WhereOp op;
  } kOps[] = {{"=", WhereOp::kEq}, {">", WhereOp::kGt},  {"<", WhereOp::kLt},
              {">=", WhereOp::kGe}, {"<=", WhereOp::kLe}, {"<>", WhereOp::kNe}};
  for (const auto &o : kOps)
    if (lstrcmpi(Op, o.text) == 0) return o.op;
  return WhereOp::kNone;
}

// lstrcmp of two texts given by extent (neither holds a zero byte).
int CompareText(const char *a, int32_t na, const char *b, int32_t nb) {
  const int r = std::memcmp(a, b, static_cast<size_t>(na < nb ? na : nb));
  if (r != 0) return r;
  return na < nb ? -1 : (na > nb ? 1 : 0);
}

// The condition with its value prepared once.
class WhereCondition {
 public:
  WhereCondition(const char *Op, const char *Value) : op_(ReadOp(Op)), value_(Value) {
    value_.push_back(0);
    DeleteLeadingBlank(value_.data());
    DeleteTrailBlank(value_.data());
    text_ = IsQuoteString(value_.data()) != 0;
    value_.resize(std::strlen(value_.c_str()));
    if (!text_) number_ = ZavAtof(value_.c_str());
  }

  bool Test(const char *cell, int32_t len) const {
    if (op_ == WhereOp::kNone) return false;
    if (len > kCellCut) len = kCellCut;
    int sign;
    if (text_) {
      sign = CompareText(cell, len, value_.data(), static_cast<int32_t>(value_.size()));
    } else {
      const double v = ParseNumber(cell, cell + len);  // never NaN
      sign = (v > number_) - (v < number_);
    }
    switch (op_) {
      case WhereOp::kEq: return sign == 0;
      case WhereOp::kGt: return sign > 0;
      case WhereOp::kLt: return sign < 0;
      case WhereOp::kGe: return sign >= 0;
      case WhereOp::kLe: return sign <= 0;
      case WhereOp::kNe: return sign != 0;
      default: return false;
    }
  }

 private:
  WhereOp op_;
  std::string value_;
  bool text_ = false;
  double number_ = 0.0;
};

// What the where stage keeps of some rows.
struct Kept {
  int64_t bytes = 0, projected = 0, rows = 0;
};

// Calls keep(fields, start, length) for the rows of text[0, end) (whole
// rows) that stay, in order, each with its CR LF.
template <class Keep>
Kept ForKeptRows(const char *text, int32_t end, int32_t Col, const WhereCondition &cond,
                 const Projection &projection, Keep &&keep) {
  RowFields fields(MaxColumn(projection, Col));
  Kept k;
  WalkRows(text, end, fields, [&](const RowFields &r) {
    int32_t b, e;
    if (r.Field(Col, &b, &e) && !cond.Test(text + b, e - b)) return;
    const int32_t len = r.eol() + 2 - r.start();
    keep(r, r.start(), len);
    k.bytes += len;
    if (projection.active) k.projected += ProjectedRowLength(r, projection) + 2;
    ++k.rows;
  });
  return k;
}

// Copies the rows of text[0, end) (whole rows) that stay to out, in order.
Kept KeepRows(const char *text, int32_t end, char *out, int32_t Col,
              const WhereCondition &cond, const Projection &projection) {
  char *at = out;
  return ForKeptRows(text, end, Col, cond, projection,
                     [&](const RowFields &, int32_t start, int32_t len) {
                       std::memcpy(at, text + start, static_cast<size_t>(len));
                       at += len;
                     });
}

// Writes the projection of the rows of text[0, end) that stay to out, in
// order, as long as each row with its CR LF and a zero fits `size`
// (*fits false from the first that does not on).
Kept KeepProjectedRows(const char *text, int32_t end, int32_t size, char *out, int32_t Col,
                       const WhereCondition &cond, const Projection &projection, bool *fits) {
  int64_t n = 0;
  *fits = true;
  const char sep = TAB[0];
  return ForKeptRows(text, end, Col, cond, projection,
                     [&](const RowFields &r, int32_t, int32_t) {
                       if (!*fits) return;
                       if (n + ProjectedRowLength(r, projection) + 3 > size) {
                         *fits = false;
                         return;
                       }
                       n += ProjectRow(r, projection, text, sep, out + n);
                     });
}

// A stretch of consecutive rows that stay: its offset in the part and length.
struct Run {
  int32_t start, length;
};

// The kept rows of parts of the block read side by side: each part notes
// its stretches of kept rows, and once the parts' sizes give each its place
// in `out`, copies them there, again side by side. With `projected`, the
// projection of those rows is written instead, and only when it fits
// `size` with a zero after it. False when the work memory is not there.
bool KeepRowsInParts(const char *lpData, int32_t end, char *out, int32_t Col,
                     const WhereCondition &cond, const Projection &projection, size_t parts,
                     Kept *total, bool projected = false, int32_t size = 0) {
  std::vector<RowPart> cut;
  std::vector<Kept> kept;
  std::vector<std::vector<Run>> runs;
  std::vector<int64_t> at;
  std::vector<char> failed;
  try {
    cut = CutRows(reinterpret_cast<const unsigned char *>(lpData), 0, static_cast<size_t>(end),
                  parts);
    kept.resize(cut.size());
    runs.resize(cut.size());
    at.resize(cut.size());
    failed.assign(cut.size(), 0);
  } catch (...) {
    return false;
  }
  // With `projected`, each part also writes its rows' projection in a
  // work block, where its own rows stand in the text, as long as it fits
  // there; all of them fitting, the parts' texts are then copied to their
  // places side by side, and `out` gets no byte but the result's. Without
  // the block, the parts walk their fields a second time instead.
  GlobalBlock room;
  if (projected) room = GlobalBlock::Alloc(static_cast<uint32_t>(end) + 1);
  char *const slots = room ? room.Lock() : nullptr;
  std::vector<char> spilled(cut.size(), 0);
  RunParts(cut.size(), [&](size_t i) {
    try {
      std::vector<Run> mine;  // this thread's own while it runs
      const char *text = lpData + cut[i].begin;
      bool spill = slots == nullptr;
      char *to = spill ? nullptr : slots + cut[i].begin;
      char *const room_end = spill ? nullptr : slots + cut[i].end;
      const char sep = TAB[0];  // this thread's copy of the caller's
      kept[i] = ForKeptRows(text, static_cast<int32_t>(cut[i].end - cut[i].begin), Col, cond,
                            projection, [&](const RowFields &r, int32_t start, int32_t len) {
                              if (!mine.empty() && mine.back().start + mine.back().length == start)
                                mine.back().length += len;
                              else
                                mine.push_back(Run{start, len});
                              if (spill) return;
                              if (room_end - to < ProjectedRowLength(r, projection) + 2)
                                spill = true;
                              else
                                to += ProjectRow(r, projection, text, sep, to);
                            });
      runs[i] = std::move(mine);
      spilled[i] = spill ? 1 : 0;
    } catch (...) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  *total = Kept{};
  for (size_t i = 0; i < cut.size(); ++i) {
    at[i] = projected ? total->projected : total->bytes;
    total->bytes += kept[i].bytes;
    total->projected += kept[i].projected;
    total->rows += kept[i].rows;
  }
  if (projected && total->projected + 1 > size) return true;
  if (slots != nullptr && std::find(spilled.begin(), spilled.end(), 1) == spilled.end()) {
    RunParts(cut.size(), [&](size_t i) {
      std::memcpy(out + at[i], slots + cut[i].begin, static_cast<size_t>(kept[i].projected));
    });
    return true;
  }
  RunParts(cut.size(), [&](size_t i) {
    char *to = out + at[i];
    const char *from = lpData + cut[i].begin;
    if (!projected) {
      for (const Run &r : runs[i]) {
        std::memcpy(to, from + r.start, static_cast<size_t>(r.length));
        to += r.length;
      }
      return;
    }
    // The part's fields once more, in one walk (stretches too short for
    // the vector scan would cost more), the rows of its stretches written
    // as they come: no list of their fields is kept from the first walk.
    try {
      const std::vector<Run> &mine = runs[i];
      const char sep = TAB[0];
      size_t run = 0;
      RowFields fields(MaxColumn(projection, 1));
      WalkRows(from, static_cast<int32_t>(cut[i].end - cut[i].begin), fields,
               [&](const RowFields &f) {
                 while (run < mine.size() && f.start() >= mine[run].start + mine[run].length) ++run;
                 if (run < mine.size() && f.start() >= mine[run].start)
                   to += ProjectRow(f, projection, from, sep, to);
               });
    } catch (...) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  return true;
}

}  // namespace

int64_t ProjectedLength(const char *lpData, const Projection &projection, int32_t length) {
  RowFields fields(MaxColumn(projection, 1));
  int64_t total = 0, rows = 0;
  const int32_t end = length < 0 ? TextRowsLength(lpData) : RowsLength(lpData, length);
  WalkRows(lpData, end, fields, [&](const RowFields &r) {
    total += ProjectedRowLength(r, projection) + 2;
    ++rows;
  });
  return rows == 0 ? 2 : total;
}

StageResult KeepWhereRows(const char *lpData, int32_t length, int32_t size, int32_t Col,
                          const char *Op, const char *Value, const Projection &projection,
                          char *out, int64_t *kept_bytes) {
  const WhereCondition cond(Op, Value);
  const int32_t end = RowsLength(lpData, length);
  const unsigned char sep = Separator();
  const size_t parts = sep == '\r' || sep == '\n' ? 1 : PartsFor(static_cast<size_t>(end));
  Kept k;
  if (parts <= 1 || !KeepRowsInParts(lpData, end, out, Col, cond, projection, parts, &k))
    k = KeepRows(lpData, end, out, Col, cond, projection);
  const int64_t kept = k.bytes, projected = k.projected, rows = k.rows;
  out[kept] = out[kept + 1] = 0;
  *kept_bytes = kept;
  if (projection.active && (rows == 0 ? 2 : projected) + 1 > size) return StageResult::kNoFit;
  return StageResult::kDone;
}

StageResult KeepProjectedWhereRows(const char *lpData, int32_t length, int32_t size,
                                   int32_t Col, const char *Op, const char *Value,
                                   const Projection &projection, char *out, int64_t *bytes) {
  const WhereCondition cond(Op, Value);
  const int32_t end = RowsLength(lpData, length);
  const unsigned char sep = Separator();
  const size_t parts = sep == '\r' || sep == '\n' ? 1 : PartsFor(static_cast<size_t>(end));
  Kept k;
  bool fits = true;
  if (parts > 1 && KeepRowsInParts(lpData, end, out, Col, cond, projection, parts, &k, true, size))
    fits = k.projected + 1 <= size;
  else
    k = KeepProjectedRows(lpData, end, size, out, Col, cond, projection, &fits);
  int64_t n = k.projected;
  if (k.rows == 0) {
    // The projection of no rows: one empty line.
    if (size < 3) return StageResult::kNoFit;
    out[0] = '\r';
    out[1] = '\n';
    n = 2;
  }
  if (!fits) return StageResult::kNoFit;
  *bytes = n;
  return StageResult::kDone;
}

StageResult ProcessWhere(char *lpData, int32_t size, int32_t Col, const char *Op,
                         const char *Value, const Projection &projection) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
  if (!work) {
    ErrMsg();
    return StageResult::kMemory;
  }
  char *out = work.Lock();
  int64_t kept = 0;
  const StageResult r =
      KeepWhereRows(lpData, lstrlen(lpData), size, Col, Op, Value, projection, out, &kept);
  if (r != StageResult::kDone) return r;
  // The kept text and its two zero bytes, the second one only when it fits.
  const int64_t copy = kept + 2 <= size ? kept + 2 : size;
  std::memcpy(lpData, out, static_cast<size_t>(copy));
  return StageResult::kDone;
}

}  // namespace zav
