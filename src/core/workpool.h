// The library's worker threads, kept between calls.
//
// A call that shares its work hands its parts to the pool: idle workers are
// woken, and only when too few are idle are new ones started (through the
// platform's StartWorker), so a host that never asks for threads gets none.
// The calling thread takes parts too and then waits for the parts others
// took, so a part that itself shares work cannot deadlock the pool, and a
// worker that cannot be started leaves its part to the caller. A worker
// that finds no work for a short while ends.
//
// Unloading: where a worker keeps the module loaded itself (Windows), the
// pool is never torn down and idle workers simply end; elsewhere (posix) the
// library's last destructor tells the workers to end and joins them, so
// that neither dlclose nor the end of the process leaves a thread running
// code that is gone.
#ifndef ZAV_CORE_WORKPOOL_H
#define ZAV_CORE_WORKPOOL_H

#include <cstddef>
#include <functional>

namespace zav {

// Runs part(i) for i in [0, n) on the calling thread and on at most
// `helpers` of the pool's workers, each worker first taking `sep` (the caller's separator, TAB's
// size) as its own; returns once all are done, with the number of workers
// that were asked to help. `part` must not throw.
size_t RunOnPool(size_t n, size_t helpers, const std::function<void(size_t)> &part,
                 const char *sep);

}  // namespace zav

#endif  // ZAV_CORE_WORKPOOL_H
