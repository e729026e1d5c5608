// The where stage: keeps the rows whose cell in the condition's column
// satisfies "cell OP value", in their order.
//
// The cell is taken as it stands (not trimmed) and cut at 400 characters;
// the value is trimmed of spaces. A value in single quotes is compared as
// text in byte order, case-sensitive; any other value as a number by the
// library's atof rule, the cell converted the same way. The operators are
// = > < >= <= <>; any other operator text keeps no row that has the column.
// Rows without the column always stay.
#include <cstring>
#include <string>

#include "block.h"
#include "frame.h"
#include "number.h"
#include "rowwalk.h"
#include "sqlfilter.h"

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

}  // namespace

int64_t ProjectedLength(const char *lpData, const Projection &projection) {
  RowFields fields(MaxColumn(projection, 1));
  int64_t total = 0, rows = 0;
  WalkRows(lpData, TextRowsLength(lpData), fields, [&](const RowFields &r) {
    total += ProjectedRowLength(r, projection) + 2;
    ++rows;
  });
  return rows == 0 ? 2 : total;
}

StageResult ProcessWhere(char *lpData, int32_t size, int32_t Col, const char *Op,
                         const char *Value, const Projection &projection) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
  if (!work) {
    ErrMsg();
    return StageResult::kMemory;
  }
  char *out = work.Lock();
  const WhereCondition cond(Op, Value);
  RowFields fields(MaxColumn(projection, Col));
  int64_t kept = 0, projected = 0, rows = 0;
  WalkRows(lpData, TextRowsLength(lpData), fields, [&](const RowFields &r) {
    int32_t b, e;
    if (r.Field(Col, &b, &e) && !cond.Test(lpData + b, e - b)) return;
    const int32_t len = r.eol() + 2 - r.start();
    std::memcpy(out + kept, lpData + r.start(), static_cast<size_t>(len));
    kept += len;
    if (projection.active) projected += ProjectedRowLength(r, projection) + 2;
    ++rows;
  });
  if (projection.active && (rows == 0 ? 2 : projected) + 1 > size) return StageResult::kNoFit;
  // The kept text and its two zero bytes, the second one only when it fits.
  const int64_t copy = kept + 2 <= size ? kept + 2 : size;
  std::memcpy(lpData, out, static_cast<size_t>(copy));
  return StageResult::kDone;
}

}  // namespace zav
