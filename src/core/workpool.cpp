// The worker pool: one lock, a queue of calls, a stack of idle workers.
//
// A call (Job) lives on its caller's stack and stays in the queue while it
// has parts nobody took; a part is taken by raising the job's `next`, and
// `unfinished` counts the parts not yet ended, taken or not. The caller
// waits for it to reach 0, and whoever ends the last part signals it while
// holding the lock, so the job is not gone before the signal.
//
// A worker is either running a part, idle, or roaming: awake between parts
// (just started, woken, or done with a part), about to look at the queue.
// A caller counts on the roaming workers first, then wakes idle ones, and
// starts new workers only for the rest, so calls that follow one another
// closely reuse the same few workers instead of starting more while the
// ones woken for the last call are still on their way.
//
// An idle worker waits on a record of its own stack (Idle), pushed on the
// idle stack; a caller pops the record, marks it called and wakes it, so
// each waiting worker is counted for one call only, and the most recently
// idle worker (the one whose stack and caches are warm) is woken first. A
// worker whose wait ends uncalled with nothing queued ends.
#include "workpool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "datablock.h"
#include "os.h"

namespace zav {
namespace {

// How long an idle worker waits for work before it ends.
constexpr std::chrono::milliseconds kIdleWait{1500};
// Before it blocks, a caller whose parts others still run, and a worker
// that ran out of work, yield this many times while watching for the end
// (or new work): calls that come one after another then hand over without
// a sleep and a wake-up each, which cost far more than a part under Wine.
constexpr int kSpins = 200;

struct Job {
  const std::function<void(size_t)> *part = nullptr;
  size_t n = 0;
  size_t next = 0;
  std::atomic<size_t> unfinished{0};  // changed under the lock, watched without
  char sep[sizeof TAB] = {};
  std::condition_variable done;
  Job *later = nullptr;
};

class Pool;
Pool &ThePool();

struct Idle {
  std::condition_variable wake;
  bool called = false;
  Idle *below = nullptr;
};

class Pool {
 public:
  Pool() { os::AtForkChild(&Pool::ForgetWorkers); }
  size_t Run(size_t n, size_t helpers, const std::function<void(size_t)> &part,
             const char *sep);
  void Stop();

 private:
  static void Work(void *pool);
  // In a forked child: the workers and the callers of the parent are gone.
  static void ForgetWorkers();
  void Unqueue(Job *job);
  void Unstack(Idle *idle);
  // Takes the next part of `job`, the lock held: out of the queue once its
  // last part is taken.
  size_t Take(Job *job) {
    const size_t i = job->next++;
    if (job->next == job->n) Unqueue(job);
    return i;
  }
  // Ends a part, the lock held.
  static void Finish(Job *job) {
    if (job->unfinished.fetch_sub(1, std::memory_order_release) == 1) job->done.notify_one();
  }

  std::mutex lock_;
  Job *first_ = nullptr;  // the queue, oldest first
  Idle *idle_ = nullptr;  // the idle workers, most recent on top
  size_t roaming_ = 0;    // the workers awake and not running a part
  std::atomic<bool> queued_{false};  // first_ != nullptr, watched without the lock
  bool stopping_ = false;
};

void Pool::Unqueue(Job *job) {
  for (Job **at = &first_; *at != nullptr; at = &(*at)->later)
    if (*at == job) {
      *at = job->later;
      queued_.store(first_ != nullptr, std::memory_order_relaxed);
      return;
    }
}

void Pool::Unstack(Idle *idle) {
  for (Idle **at = &idle_; *at != nullptr; at = &(*at)->below)
    if (*at == idle) {
      *at = idle->below;
      return;
    }
}

size_t Pool::Run(size_t n, size_t helpers, const std::function<void(size_t)> &part,
                 const char *sep) {
  Job job;
  job.part = &part;
  job.n = n;
  job.unfinished = n;
  std::memcpy(job.sep, sep, sizeof job.sep);
  size_t asked = 0, to_start = 0;
  std::unique_lock<std::mutex> lock(lock_);
  if (!stopping_ && n > 1 && helpers > 0) {
    Job **at = &first_;
    while (*at != nullptr) at = &(*at)->later;
    *at = &job;
    queued_.store(true, std::memory_order_relaxed);
    size_t roaming = roaming_;
    for (size_t k = 1; k < n && k <= helpers; ++k, ++asked) {
      if (roaming > 0) {
        --roaming;
      } else if (Idle *w = idle_) {
        idle_ = w->below;
        w->called = true;
        ++roaming_;
        w->wake.notify_one();
      } else {
        ++to_start;
      }
    }
  }
  if (to_start > 0) {
    // Started outside the lock: the woken workers take parts meanwhile.
    roaming_ += to_start;
    lock.unlock();
    size_t failed = 0;
    for (size_t k = 0; k < to_start; ++k)
      if (!os::StartWorker(&Pool::Work, this)) ++failed;
    lock.lock();
    roaming_ -= failed;
    asked -= failed;
  }
  while (job.next < job.n) {
    const size_t i = Take(&job);
    lock.unlock();
    part(i);
    lock.lock();
    Finish(&job);
  }
  if (job.unfinished.load(std::memory_order_acquire) > 0) {
    lock.unlock();
    for (int spin = 0; spin < kSpins && job.unfinished.load(std::memory_order_acquire) > 0; ++spin)
      std::this_thread::yield();
    // Taken again even when the parts have ended: the worker that ended
    // the last one still holds it while it signals the job.
    lock.lock();
    while (job.unfinished.load(std::memory_order_acquire) > 0) job.done.wait(lock);
  }
  return asked;
}

void Pool::Work(void *p) {
  Pool &pool = *static_cast<Pool *>(p);
  std::unique_lock<std::mutex> lock(pool.lock_);
  bool spun = false;
  for (;;) {
    if (Job *job = pool.first_) {
      const size_t i = pool.Take(job);
      std::memcpy(TAB, job->sep, sizeof TAB);
      --pool.roaming_;
      lock.unlock();
      (*job->part)(i);
      lock.lock();
      ++pool.roaming_;
      Finish(job);
      spun = false;
      continue;
    }
    if (!spun && !pool.stopping_) {
      // Still roaming: a call meanwhile counts on this worker.
      spun = true;
      lock.unlock();
      for (int spin = 0; spin < kSpins && !pool.queued_.load(std::memory_order_relaxed); ++spin)
        std::this_thread::yield();
      lock.lock();
      continue;
    }
    --pool.roaming_;
    if (pool.stopping_) return;
    Idle me;
    me.below = pool.idle_;
    pool.idle_ = &me;
    me.wake.wait_for(lock, kIdleWait, [&] { return me.called || pool.stopping_; });
    if (!me.called) {
      pool.Unstack(&me);
      if (pool.first_ == nullptr) return;  // idle too long, or stopping
      ++pool.roaming_;
    }
  }
}

void Pool::ForgetWorkers() {
  Pool &pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.lock_);  // free unless a call was on
  pool.first_ = nullptr;
  pool.queued_.store(false, std::memory_order_relaxed);
  pool.idle_ = nullptr;
  pool.roaming_ = 0;
}

void Pool::Stop() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    stopping_ = true;
    for (Idle *w = idle_; w != nullptr; w = w->below) w->wake.notify_one();
  }
  os::JoinWorkers();
}

// Stops the pool as the library goes away, where its workers do not keep
// it loaded themselves.
struct Stopper {
  Pool *pool;
  ~Stopper() {
    if (!os::WorkersHoldModule()) pool->Stop();
  }
};

// Never destroyed: where workers keep the module loaded, they may still
// wait on it while the program's last destructors run. In static storage,
// not on the heap, so that a library unloaded and loaded again leaves
// nothing behind.
Pool &ThePool() {
  alignas(Pool) static unsigned char storage[sizeof(Pool)];
  static Pool *const pool = new (storage) Pool;
  static Stopper stopper{pool};
  return *pool;
}

}  // namespace

size_t RunOnPool(size_t n, size_t helpers, const std::function<void(size_t)> &part,
                 const char *sep) {
  return ThePool().Run(n, helpers, part, sep);
}

}  // namespace zav
