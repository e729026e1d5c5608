// The one-thread Shell sort of sort words (shellsort.h) for strict keys of
// at most 8 bits whose record numbers are small: each word is narrowed to
// 32 bits for the sort, which then moves half the bytes.
#ifndef ZAV_QUERY_SHELLSORT_NARROW_H
#define ZAV_QUERY_SHELLSORT_NARROW_H

#include <cstdint>

namespace zav {

// Sorts a[0, n) as ShellSortWords does with strict keys, and returns true;
// false, leaving a as it was, when the keys or the record numbers are too
// large for this form.
bool ShellSortNarrow(uint64_t *a, int64_t n);

// The same sort of the words keys[i] << 32 | i (i in [0, n), every key
// nonzero), which leaves in keys[0, n) only the records, in sorted order;
// false, with the keys as they were, when this form does not fit them.
// An exception (no memory) leaves the keys undefined.
bool ShellSortKeysNarrow(uint32_t *keys, int32_t n);

}  // namespace zav

#endif  // ZAV_QUERY_SHELLSORT_NARROW_H
