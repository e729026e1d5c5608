// The filter's driver and the parsing of its three clauses.
//
// Clause grammar (column references are 1-based decimal numbers, read by
// the atol rule):
//   where    COL OP VALUE   OP is the first of < > = with a following = or >
//                           as its second character; VALUE is the rest, and
//                           a VALUE in single quotes is compared as text
//   order by COL [desc] [TYPE] [, ...]   only the first key counts; words
//                           split at spaces; with two words the second is
//                           desc, integer, float or numeric; with three,
//                           the second may be desc and the third the type
//   select   [distinct] * | COL {, COL}  items that read as 0 are dropped
//
// The driver runs where on the block as passed, then order by, then strips
// distinct from the select list and normalises it, projects, and finally
// removes repeated rows. A scratch block carries the where value and then
// the select text. Clause texts longer than the fixed limits (299
// characters for a word, an item or the where column, 400 for the where
// value) refuse the call before anything is changed. When the projection
// would not fit in the caller's buffer the call is refused, also before
// anything is changed: the where stage checks the projected length of the
// rows it keeps, a pass over the block checks it when only the order stage
// would come first, and the projection itself checks before it writes.
// A step that runs out of memory (a clause parser, a stage, the sort index)
// fails the call too: a copy taken after the end repair is put back, so the
// host never gets a block that only some stages have worked on.
#include "sqlfilter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "block.h"
#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "partcopy.h"
#include "report.h"

namespace zav {

namespace {

inline bool IsOperatorChar(char c) { return c == '<' || c == '>' || c == '='; }

void Trim(char *text) {
  DeleteLeadingBlank(text);
  DeleteTrailBlank(text);
}

// The words of an order-by key, split at runs of spaces.
std::vector<std::string> SplitWords(const char *key) {
  std::vector<std::string> words;
  for (const char *p = key; *p != 0;) {
    while (*p == ' ') ++p;
    if (*p == 0) break;
    const char *start = p;
    while (*p != 0 && *p != ' ') ++p;
    words.emplace_back(start, p);
  }
  return words;
}

// The first order-by key of an already trimmed clause, trimmed.
std::string FirstKey(const char *order) {
  std::string key(order, std::strcspn(order, ","));
  key.push_back(0);
  Trim(key.data());
  key.resize(std::strlen(key.c_str()));
  return key;
}

// The select text as the select stage will see it: trimmed, distinct
// removed.
std::string SelectList(const char *select) {
  std::string text(select);
  text.push_back(0);
  Trim(text.data());
  SubtractDistinct(text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

inline bool Projects(const std::string &list) { return !list.empty() && list[0] != '*'; }

// The message for a clause text beyond the fixed limits, or nullptr.
const char *ClauseTooLong(const char *Select, const char *Order, const char *Where) {
  int32_t at, length;
  if (FindWhereOperator(Where, &at, &length)) {
    if (at > kClauseWordMax) return "where column longer than 299 characters";
    if (lstrlen(Where + at + length) > kWhereValueMax)
      return "where value longer than 400 characters";
  }
  std::string order(Order);
  order.push_back(0);
  Trim(order.data());
  const std::vector<std::string> words = SplitWords(FirstKey(order.c_str()).c_str());
  for (size_t i = 0; i < words.size() && i < 3; ++i)
    if (words[i].size() > static_cast<size_t>(kClauseWordMax))
      return "order by word longer than 299 characters";
  const std::string list = SelectList(Select);
  if (Projects(list)) {
    size_t start = 0;
    for (;;) {
      const size_t comma = list.find(',', start);
      const size_t end = comma == std::string::npos ? list.size() : comma;
      if (end - start > static_cast<size_t>(kClauseWordMax))
        return "select item longer than 299 characters";
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return nullptr;
}

// True when the order-by clause names a key column, so that the order stage
// will rewrite the block.
bool OrdersRows(const char *Order) {
  std::string order(Order);
  order.push_back(0);
  Trim(order.data());
  const std::vector<std::string> words = SplitWords(FirstKey(order.c_str()).c_str());
  return !words.empty() && MatchCol(nullptr, words[0].c_str()) > 0;
}

// The projection that the select stage will make, for the fit check.
Projection PlannedProjection(const char *Select) {
  const std::string list = SelectList(Select);
  if (!Projects(list)) return Projection{};
  Projection p;
  p.active = true;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (const int32_t c = MatchCol(nullptr, item.c_str()); c != 0) p.cols.push_back(c);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return p;
}

}  // namespace

int32_t MatchCol(const char * /*Columns*/, const char *name) { return ZavAtol(name); }

int16_t IsQuoteString(char *text) {
  const size_t n = std::strlen(text);
  if (n < 2 || text[0] != '\'' || text[n - 1] != '\'') return 0;
  std::memmove(text, text + 1, n - 2);
  text[n - 2] = 0;
  return 1;
}

bool FindWhereOperator(const char *Where, int32_t *at, int32_t *length) {
  const char *p = Where;
  while (*p != 0 && !IsOperatorChar(*p)) ++p;
  if (*p == 0 || p[1] == 0) return false;
  *at = static_cast<int32_t>(p - Where);
  *length = p[1] == '=' || p[1] == '>' ? 2 : 1;
  return true;
}

int16_t ParseWhereClause(const char *Columns, const char *Where, int32_t *lpCol, char *Op,
                         char *Value) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(lstrlen(Where)) + 100);
  if (!work) {
    ErrMsg();
    return 0;
  }
  char *column = work.Lock();
  int32_t at, length;
  if (!FindWhereOperator(Where, &at, &length)) return 0;
  std::memcpy(column, Where, static_cast<size_t>(at));
  std::memcpy(Op, Where + at, static_cast<size_t>(length));
  Op[length] = 0;
  lstrcpy(Value, Where + at + length);
  const int32_t col = MatchCol(Columns, column);
  if (col == 0) return 0;
  *lpCol = col;
  return 1;
}

void ParseOrderBy(const char *Columns, char *Order, int32_t *lpCol, int16_t *lpAced,
                  int16_t *lpType) {
  *lpAced = 1;
  *lpType = 1;
  *lpCol = 0;
  Trim(Order);
  if (Order[0] == 0) return;
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(lstrlen(Order)) + 100);
  if (!work) {
    ErrMsg();
    return;
  }
  char *key = work.Lock();
  lstrcpy(key, Order);
  if (char *comma = std::strchr(key, ','); comma != nullptr) *comma = 0;
  Trim(key);
  if (key[0] == 0) return;
  const std::vector<std::string> words = SplitWords(key);
  const int32_t col = MatchCol(Columns, words[0].c_str());
  if (col == 0) return;
  *lpCol = col;
  auto is = [&](size_t i, const char *keyword) {
    return lstrcmpi(words[i].c_str(), keyword) == 0;
  };
  if (words.size() == 2) {
    if (is(1, "desc"))
      *lpAced = 0;
    else if (is(1, "integer"))
      *lpType = 2;
    else if (is(1, "float") || is(1, "numeric"))
      *lpType = 3;
  } else if (words.size() == 3) {
    if (is(1, "desc")) *lpAced = 0;
    if (is(2, "integer"))
      *lpType = 2;
    else if (is(2, "float") || is(2, "numeric"))
      *lpType = 3;
  }
}

int16_t SubtractDistinct(char *lpInfo) {
  Trim(lpInfo);
  if (lstrcmpi(lpInfo, "distinct") == 0) {
    lpInfo[0] = 0;
    return 1;
  }
  const size_t blank = std::strcspn(lpInfo, " \t");
  if (lpInfo[blank] == 0) return 0;
  const char saved = lpInfo[blank];
  lpInfo[blank] = 0;
  const bool distinct = lstrcmpi(lpInfo, "distinct") == 0;
  lpInfo[blank] = saved;
  if (!distinct) return 0;
  char *rest = lpInfo + blank + 1;
  while (*rest == ' ') ++rest;
  std::memmove(lpInfo, rest, std::strlen(rest) + 1);
  return 1;
}

int32_t GetSelectNbCol(const char *lpInfo) {
  return 1 + static_cast<int32_t>(std::count(lpInfo, lpInfo + std::strlen(lpInfo), ','));
}

namespace {

// The filter without order by. Nothing is written to the block before the
// last step, so that a step that fails leaves it as it was without a copy
// of it: each stage writes its text to a work block of its own and the next
// one reads it from there. At the end the block is what the stages, writing
// one after the other, would have left: each stage's text over the start of
// the one before it. With a `source`, it is the text the stages start from
// and the layer below all others; a layer that ends the text stops the
// writing, so no byte the result does not need is copied.
int32_t WithoutOrder(char *lpData, int32_t length, int32_t size, const char *Select, char *Order,
                     const char *Where, const char *Columns, char *scratch,
                     const char *source) {
  const int64_t memory_errors = MemoryErrors();
  const auto failed = [&] { return MemoryErrors() != memory_errors; };
  const Projection planned = PlannedProjection(Select);
  // The stages' texts, first to last, each with the bytes it writes.
  struct Layer {
    const char *text;
    int64_t end;
    int64_t zero;  // where the layer's own text ends (its zero), -1: beyond end
  };
  std::vector<Layer> layers;
  if (source != nullptr) layers.push_back({source, length, -1});
  const char *text = source != nullptr ? source : lpData;  // the text the next stage reads
  int32_t text_length = length;
  int32_t Col = 0;
  char Op[30] = {0};
  const bool where_stage = ParseWhereClause(Columns, Where, &Col, Op, scratch) != 0;
  if (where_stage && source != nullptr) {
    // A source that stays where it is, a where and a projection without
    // distinct: the kept rows' projection goes straight to the block, the
    // only layer that the result shows.
    std::string list(Select);
    list.append(list.size() + 10, '\0');
    Trim(list.data());
    if (SubtractDistinct(list.data()) == 0 && list[0] != 0 && list[0] != '*') {
      PerpareSelectCol(Columns, list.data());
      if (failed()) return 0;
      int64_t n = 0;
      if (KeepProjectedWhereRows(source, length, size, Col, Op, scratch, ReadProjection(list.data()),
                                 lpData, &n) == StageResult::kNoFit) {
        NoFitMsg();
        return 0;
      }
      if (failed()) return 0;
      lpData[n] = 0;
      if (n + 2 <= size) lpData[n + 1] = 0;
      // The order clause names no key, but is parsed as always.
      Col = 0;
      int16_t aced = 1, datatype = 1;
      ParseOrderBy(Columns, Order, &Col, &aced, &datatype);
      if (failed()) return 0;
      return GetSelectNbCol(list.c_str());
    }
  }
  GlobalBlock kept_block;
  if (where_stage) {
    kept_block = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
    if (!kept_block) {
      ErrMsg();
      return 0;
    }
    int64_t kept = 0;
    const StageResult r =
        KeepWhereRows(text, length, size, Col, Op, scratch, planned, kept_block.Lock(), &kept);
    if (r == StageResult::kNoFit) {
      NoFitMsg();
      return 0;
    }
    // The kept text and its zeros, the second one only when it fits.
    layers.push_back({kept_block.data(), kept + 2 <= size ? kept + 2 : size, kept});
    text = kept_block.data();
    text_length = static_cast<int32_t>(kept);
  }
  if (failed()) return 0;
  // Writes the layers to the block, the last stage's first.
  const auto write = [&] {
    int64_t done = 0;
    for (size_t i = layers.size(); i-- > 0;) {
      const int64_t before = done;  // bytes the layers above wrote
      if (layers[i].end > done)
        CopyInParts(lpData + done, layers[i].text + done,
                    static_cast<size_t>(layers[i].end - done));
      if (layers[i].end > done) done = layers[i].end;
      if (source != nullptr && layers[i].zero >= before && layers[i].zero < done) {
        lpData[layers[i].zero] = 0;
        return;
      }
    }
    if (source != nullptr && done <= length) lpData[length] = 0;  // the source has none
  };

  lstrcpy(scratch, Select);
  Trim(scratch);
  // The order clause names no key, but is parsed (and trimmed) as always.
  Col = 0;
  int16_t aced = 1, datatype = 1;
  ParseOrderBy(Columns, Order, &Col, &aced, &datatype);
  if (failed()) return 0;

  const int16_t Distinct = SubtractDistinct(scratch);
  int32_t RES;
  GlobalBlock projected_block;
  if (scratch[0] == 0 || scratch[0] == '*') {
    RES = FilterGetDataNbCol(text, text_length);
  } else {
    PerpareSelectCol(Columns, scratch);
    if (failed()) return 0;
    RES = GetSelectNbCol(scratch);
    projected_block = GlobalBlock::Alloc(static_cast<uint32_t>(size) + 10);
    if (!projected_block) {
      ErrMsg();
      return 0;
    }
    int64_t n = 0;
    if (ProjectRows(text, text_length, size, scratch, projected_block.Lock(), &n) ==
        StageResult::kNoFit) {
      write();  // the where stage's rows stay, as when it wrote them first
      NoFitMsg();
      return 0;
    }
    layers.push_back({projected_block.data(), n + 2 <= size ? n + 2 : size, n});
    text = projected_block.data();
    text_length = static_cast<int32_t>(n);
  }

  GlobalBlock distinct_block;
  if (Distinct != 0) {
    // The kept rows, then zeros up to where the text before them ended.
    distinct_block = GlobalBlock::Alloc(static_cast<uint32_t>(size));
    if (!distinct_block) {
      ErrMsg();
      return 0;
    }
    if (!DistinctRows(text, text_length, distinct_block.Lock())) return 0;
    const void *zero = std::memchr(distinct_block.data(), 0, static_cast<size_t>(text_length));
    layers.push_back({distinct_block.data(), text_length,
                      zero != nullptr ? static_cast<const char *>(zero) - distinct_block.data()
                                      : -1});
  }
  write();
  return RES;
}

}  // namespace

int32_t ZavSqlFilter_C(char *lpData, int32_t size, const char *Select, char *Order,
                       const char *Where, const char *Sep, const char *Columns, int32_t length,
                       const char *source) {
  WaitCursor wait;
  if (source == nullptr && length < 0 && !ValidBlock(lpData, size)) return 0;
  if (Select == nullptr) Select = "";
  if (Where == nullptr) Where = "";
  if (Columns == nullptr) Columns = "";
  char no_order[1] = {0};
  if (Order == nullptr) Order = no_order;
  FilterInit(Sep);
  if (const char *message = ClauseTooLong(Select, Order, Where)) {
    ShowMessage(message);
    return 0;
  }
  // The end repair, which gives the text's length (a source needs none).
  if (source == nullptr) length = RepairEnd(lpData, size, length >= 0 ? length : lstrlen(lpData));
  if (length < 0) {
    NoFitMsg();
    return 0;
  }
  const int32_t longest = std::max({lstrlen(Select), lstrlen(Columns), lstrlen(Where)});
  GlobalBlock scratch_block = GlobalBlock::Alloc(static_cast<uint32_t>(longest) + 1000);
  if (!scratch_block) {
    ErrMsg();
    return 0;
  }
  char *scratch = scratch_block.Lock();
  if (!OrdersRows(Order))
    return WithoutOrder(lpData, length, size, Select, Order, Where, Columns, scratch, source);

  // A step that runs out of memory fails the call: the block goes back to
  // the text it had after the end repair. A source is that text already:
  // it serves as the copy, and the block starts as a copy of it.
  const int32_t text_length = length;
  GlobalBlock backup_block;
  const char *backup = source;
  if (source == nullptr) {
    backup_block = GlobalBlock::Alloc(static_cast<uint32_t>(text_length) + 1);
    if (!backup_block) {
      ErrMsg();
      return 0;
    }
    CopyInParts(backup_block.Lock(), lpData, static_cast<size_t>(text_length) + 1);
    backup = backup_block.data();
  }
  const auto restore = [&] {
    CopyInParts(lpData, backup, static_cast<size_t>(text_length));
    lpData[text_length] = 0;
  };
  const int64_t memory_errors = MemoryErrors();
  const auto failed = [&] {
    if (MemoryErrors() == memory_errors) return false;
    restore();
    return true;
  };

  // Where, with the check that the projection will fit the kept rows.
  const Projection planned = PlannedProjection(Select);
  bool checked = false;
  int32_t Col = 0;
  char Op[30] = {0};
  const bool where_stage = ParseWhereClause(Columns, Where, &Col, Op, scratch) != 0;
  // Without a where stage the order stage reads a source where it is and
  // writes the block; a where stage rewrites the block, which must hold
  // the text first.
  const bool reads_source = source != nullptr && !where_stage;
  if (source != nullptr && where_stage) restore();
  const char *text = reads_source ? source : lpData;
  if (where_stage) {
    const StageResult r = ProcessWhere(lpData, size, Col, Op, scratch, planned);
    if (r == StageResult::kNoFit) {
      NoFitMsg();
      return 0;
    }
    checked = r == StageResult::kDone;
  }
  if (failed()) return 0;
  // Without a where stage, only the order stage changes the block before
  // the projection, which refuses by itself a result that would not fit.
  if (planned.active && !checked && OrdersRows(Order) &&
      ProjectedLength(text, planned, where_stage ? -1 : text_length) + 1 > size) {
    NoFitMsg();
    return 0;
  }

  lstrcpy(scratch, Select);
  Trim(scratch);

  // Order by.
  Col = 0;
  int16_t aced = 1, datatype = 1;
  ParseOrderBy(Columns, Order, &Col, &aced, &datatype);
  if (failed()) return 0;
  if (Col > 0 && !where_stage && datatype == 1) {
    // A text key over the text as it came (the source, or the copy kept to
    // put the block back): the rows are walked once, without a sort index.
    const SourceOrder r = OrderSourceByText(lpData, size, backup, text_length, Col, aced == 1);
    if (r == SourceOrder::kNoIndex) ErrMsg();  // as where the index builder fails
    if (r == SourceOrder::kBeyondFirstRow) restore();
    if (failed()) return 0;
  } else if (Col > 0) {
    Index index(BuildSortFilterDataIndex(text, Col, where_stage ? -1 : text_length));
    if (!index) {
      ErrMsg();  // the index builder has shown it once already
      failed();
      return 0;
    }
    // Without a where stage the copy kept to put the block back is the
    // block's text: the keys and rows are read from it. A key column
    // beyond the first row's leaves the rows as they are.
    if (reads_source && Col > index.view().NbCol())
      restore();
    else
      OrderByProc(lpData, size, index.view(), Col, aced, datatype,
                  where_stage ? nullptr : backup, text_length);
    if (failed()) return 0;
  } else if (reads_source) {
    restore();
  }

  // Select.
  const int16_t Distinct = SubtractDistinct(scratch);
  int32_t RES;
  if (scratch[0] == 0 || scratch[0] == '*') {
    RES = FilterGetDataNbCol(lpData);
  } else {
    PerpareSelectCol(Columns, scratch);
    if (failed()) return 0;
    RES = GetSelectNbCol(scratch);
    if (SelectData(lpData, size, scratch) == StageResult::kNoFit) {
      NoFitMsg();
      return 0;
    }
    if (failed()) return 0;
  }

  if (Distinct != 0) ProcessDistinct(lpData, size);
  if (failed()) return 0;
  return RES;
}

}  // namespace zav
