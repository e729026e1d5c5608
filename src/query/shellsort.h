// The filter's Shell sort over sort words: a key in the high 32 bits, the
// record number in the low 32. A word sorts after another when its key is
// greater and the other's key is not 0 (a key of 0 compares equal to every
// key). The gaps are n/2, n/4, ... 1; each pass sorts every chain of words
// `gap` apart by insertion, moving greater words one gap up. This exact
// procedure decides where words with equal keys end up.
#ifndef ZAV_QUERY_SHELLSORT_H
#define ZAV_QUERY_SHELLSORT_H

#include <cstddef>
#include <cstdint>

namespace zav {

// Sorts a[0, n). `strict` says that no key is 0; `parts` is the number of
// threads that may share the passes (1: the calling thread alone). The
// result is the same for any `parts`.
void ShellSortWords(uint64_t *a, int32_t n, bool strict, size_t parts);

// The number of threads worth sharing a sort of n words under the call's
// budget.
size_t SortParts(int32_t n);

}  // namespace zav

#endif  // ZAV_QUERY_SHELLSORT_H
