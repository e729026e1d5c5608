// The distinct stage: drops every row (bytes up to and including its CR LF)
// that equals an earlier row byte for byte, keeping the first occurrence in
// its place. The kept rows are found through a hash table of the rows kept
// so far, so the cost is linear in the number of rows; rows are only
// compared byte by byte when their hashes and lengths agree.
#include <cstring>
#include <new>
#include <vector>

#include "block.h"
#include "datablock.h"
#include "frame.h"
#include "hash.h"
#include "sqlfilter.h"
#include "threads.h"

namespace zav {

namespace {

// Open addressing over the rows kept in the work block.
class RowSet {
 public:
  explicit RowSet(const char *rows) : rows_(reinterpret_cast<const unsigned char *>(rows)) {
    slots_.assign(1024, Slot{});
  }
  void Prefetch(uint64_t h) const { __builtin_prefetch(&slots_[h & (slots_.size() - 1)]); }
  // True when an equal row is kept already; otherwise remembers the row
  // that will be kept at `offset`. `h` is HashBytes of the row.
  bool Seen(const unsigned char *p, int32_t len, int32_t offset, uint64_t h) {
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot &s = slots_[i];
      if (s.len == 0) break;
      if (s.hash == h && s.len == len &&
          std::memcmp(rows_ + s.offset, p, static_cast<size_t>(len)) == 0)
        return true;
    }
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    mask = slots_.size() - 1;
    size_t i = h & mask;
    while (slots_[i].len != 0) i = (i + 1) & mask;
    slots_[i] = Slot{h, offset, len};
    ++count_;
    return false;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    int32_t offset = 0;
    int32_t len = 0;  // 0: free (a row is at least its CR LF)
  };
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
      if (s.len == 0) continue;
      size_t i = s.hash & mask;
      while (slots_[i].len != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  const unsigned char *rows_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// A row of the text: its hash, where it starts, its length with the CR LF.
struct Row {
  uint64_t hash;
  int32_t offset, len;
};

// The distinct rows of lpData[0, end) (whole rows) written in order at out,
// worked on side by side: each part's rows are hashed, then every shard of
// the hashes (rows with equal bytes share one) is looked up in row order by
// a thread of its own, so each shard keeps the first of its equal rows, as
// the sequential pass does; the kept rows are gathered at the end. False
// when the work memory is not there.
bool DistinctInParts(const char *lpData, int32_t end, char *out, size_t parts) {
  std::vector<RowPart> cut;
  std::vector<std::vector<Row>> rows;
  std::vector<std::vector<unsigned char>> keep;
  std::vector<int64_t> at;
  std::vector<char> failed;
  try {
    cut = CutRows(reinterpret_cast<const unsigned char *>(lpData), 0, static_cast<size_t>(end),
                  parts);
    rows.resize(cut.size());
    keep.resize(cut.size());
    at.assign(cut.size() + 1, 0);
    failed.assign(cut.size(), 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  const size_t n = cut.size();
  RunParts(n, [&](size_t i) {
    try {
      for (int32_t p = static_cast<int32_t>(cut[i].begin);
           p < static_cast<int32_t>(cut[i].end);) {
        const int32_t len = GetLineSize(lpData, p);
        if (len <= 0) break;
        rows[i].push_back(Row{HashBytes(lpData + p, len), p, len});
        p += len;
      }
      keep[i].assign(rows[i].size(), 0);
    } catch (const std::bad_alloc &) {
      failed[i] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  // The shard of a row is read from the hash's top bits: the table's slot
  // comes from its low ones.
  RunParts(n, [&](size_t s) {
    try {
      RowSet seen(lpData);
      for (size_t i = 0; i < n; ++i)
        for (size_t r = 0; r < rows[i].size(); ++r) {
          const Row &row = rows[i][r];
          if ((row.hash >> 40) % n != s) continue;
          keep[i][r] = !seen.Seen(reinterpret_cast<const unsigned char *>(lpData + row.offset),
                                  row.len, row.offset, row.hash);
        }
    } catch (const std::bad_alloc &) {
      failed[s] = 1;
    }
  });
  for (const char f : failed)
    if (f) return false;
  RunParts(n, [&](size_t i) {
    int64_t bytes = 0;
    for (size_t r = 0; r < rows[i].size(); ++r)
      if (keep[i][r]) bytes += rows[i][r].len;
    at[i + 1] = bytes;
  });
  for (size_t i = 0; i < n; ++i) at[i + 1] += at[i];
  RunParts(n, [&](size_t i) {
    char *to = out + at[i];
    for (size_t r = 0; r < rows[i].size(); ++r) {
      if (!keep[i][r]) continue;
      std::memcpy(to, lpData + rows[i][r].offset, static_cast<size_t>(rows[i][r].len));
      to += rows[i][r].len;
    }
  });
  return true;
}

}  // namespace

int32_t GetLineSize(const char *lpData, int32_t Offset) {
  const char *p = lpData + Offset;
  const char *cr = NextLineEnd(p);
  return cr != nullptr ? static_cast<int32_t>(cr + 2 - p) : 0;
}

bool DistinctRows(const char *lpData, int32_t old_length, char *out) {
  const unsigned char sep = Separator();
  const int32_t end = RowsLength(lpData, old_length);
  const size_t parts = sep == '\r' || sep == '\n' ? 1 : PartsFor(static_cast<size_t>(end));
  if (parts > 1 && DistinctInParts(lpData, end, out, parts)) return true;
  try {
    // The hashes of the next few rows are taken ahead, so that the table's
    // slot of a row is fetched while the rows before it are looked up.
    constexpr size_t kAhead = 16;
    Row ring[kAhead];
    size_t ahead = 0, done = 0;  // rows hashed, rows looked up
    int32_t next = 0;            // offset of the next row to hash
    RowSet kept(out);
    auto hash_next = [&] {
      const int32_t len = GetLineSize(lpData, next);
      if (len <= 0) return false;
      const uint64_t h = HashBytes(lpData + next, len);
      ring[ahead % kAhead] = {h, next, len};
      kept.Prefetch(h);
      ++ahead;
      next += len;
      return true;
    };
    while (ahead < kAhead && hash_next()) {
    }
    int32_t n = 0;
    while (done < ahead) {
      const Row r = ring[done % kAhead];
      ++done;
      hash_next();
      const auto *row = reinterpret_cast<const unsigned char *>(lpData + r.offset);
      if (kept.Seen(row, r.len, n, r.hash)) continue;
      std::memcpy(out + n, row, static_cast<size_t>(r.len));
      n += r.len;
    }
  } catch (const std::bad_alloc &) {
    ErrMsg();
    return false;
  }
  return true;
}

int16_t ProcessDistinct(char *lpData, int32_t size) {
  GlobalBlock work = GlobalBlock::Alloc(static_cast<uint32_t>(size));
  if (!work) {
    ErrMsg();
    return 1;
  }
  char *out = work.Lock();
  const int32_t old_length = static_cast<int32_t>(std::strlen(lpData));
  // The kept rows, then zeros up to where the old text ended.
  if (DistinctRows(lpData, old_length, out))
    std::memcpy(lpData, out, static_cast<size_t>(old_length));
  return 1;
}

}  // namespace zav
