// Threads inside one call.
//
// The running call's thread budget is thread-local: a modern call sets it
// from its options, a legacy export from the host's ZavSetThreads, and an
// operation asks CallThreads() how many it may use. RunParts runs the parts
// of an operation side by side on the calling thread and the library's
// worker threads (workpool.h), started when a call first asks for them and
// reused by the calls after; each part on a worker runs with the caller's
// separator. Parts share nothing mutable: each writes only its own slot of
// the caller's results.
#ifndef ZAV_CORE_THREADS_H
#define ZAV_CORE_THREADS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zav {

// The threads the running call may use, at least 1.
int32_t CallThreads();

// Sets the budget of the calls made on this thread for its lifetime (values
// below 1 mean 1), then puts the previous one back.
class ThreadsScope {
 public:
  explicit ThreadsScope(int32_t threads);
  ~ThreadsScope();
  ThreadsScope(const ThreadsScope &) = delete;
  ThreadsScope &operator=(const ThreadsScope &) = delete;

 private:
  int32_t saved_;
};

// Runs part(i) for i in [0, n) on the calling thread and on up to the
// call's budget less one workers, each taking the next part not yet taken;
// returns once all are done. The parts nobody else took (as when a worker
// cannot be started) run on the calling thread, and so may a part that
// itself calls RunParts. `part` must not throw.
void RunParts(size_t n, const std::function<void(size_t)> &part);

// A block of rows cut into parts that start at row starts, for scans that
// run side by side.
struct RowPart {
  size_t begin = 0, end = 0;  // bytes [begin, end) of the text
  int64_t first_field = 0;    // the number of the field at begin
};

// Cuts the text p[begin, end) (whole CR LF rows) into at most `parts` parts
// of about the same size at row starts; first_field is left 0.
std::vector<RowPart> CutRows(const unsigned char *p, size_t begin, size_t end, size_t parts);

// Cuts the text p[begin, end) (whole CR LF rows, the field at begin being
// number `first_field`) into at most `parts` parts of about the same size
// at row starts, each with the number of its first field, the fields being
// counted side by side. The separator must be neither CR nor LF. Fewer
// parts when rows are long; one when the text is short.
std::vector<RowPart> SplitRows(const unsigned char *p, size_t begin, size_t end,
                               unsigned char sep, int64_t first_field, size_t parts);

// The smallest part worth a thread of its own (default 1 MiB); the tests
// lower it so that small tables are cut too.
void SetMinPartBytes(size_t bytes);

// The workers that RunParts asked to help with calls on this thread so far
// (woken or started): tells the tests whether a call shared its work.
uint64_t WorkersAsked();

// The number of parts for a scan of `bytes` bytes under the call's budget:
// a short text stays on the calling thread.
size_t PartsFor(size_t bytes);

// memcpy(dst, src, bytes), the ranges not overlapping, in parts side by
// side when the call may use threads: a large copy costs as much as a scan,
// and its fresh pages are made present by the threads that write them.
void CopyInParts(char *dst, const char *src, size_t bytes);

}  // namespace zav

#endif  // ZAV_CORE_THREADS_H
