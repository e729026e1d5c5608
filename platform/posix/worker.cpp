// Worker threads on pthreads.
//
// Every worker is joinable and recorded in a list: a shared object cannot
// be kept loaded by a thread of its own, so before its code is unmapped
// (dlclose, or the end of the process) the library stops its workers and
// JoinWorkers waits for each. A worker that ended on its own (its entry
// returned) is marked, and the next start joins it and frees its record,
// so that the list holds only the workers that may still run.
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <new>

#include "os.h"

namespace zav::os {
namespace {

struct Worker {
  pthread_t thread{};
  void (*entry)(void *) = nullptr;
  void *arg = nullptr;
  std::atomic<bool> ended{false};
  Worker *next = nullptr;
};

// Never destroyed (JoinWorkers may run from the library's last
// destructors), and in static storage so that nothing outlives an unload.
std::mutex &ListLock() {
  alignas(std::mutex) static unsigned char storage[sizeof(std::mutex)];
  static std::mutex *const m = new (storage) std::mutex;
  return *m;
}
Worker *g_workers = nullptr;  // guarded by ListLock()

void *Run(void *p) {
  Worker *w = static_cast<Worker *>(p);
  w->entry(w->arg);
  w->ended.store(true, std::memory_order_release);
  return nullptr;
}

// Joins the workers that match `which` and frees their records; the list
// lock is held.
template <typename Which>
void Reclaim(Which which) {
  for (Worker **at = &g_workers; *at != nullptr;) {
    Worker *w = *at;
    if (!which(w)) {
      at = &w->next;
      continue;
    }
    *at = w->next;
    if (!pthread_equal(w->thread, pthread_self())) pthread_join(w->thread, nullptr);
    else pthread_detach(w->thread);
    delete w;
  }
}

// A forked child has only the thread that forked: the others' records
// name threads it does not have.
void ForgetWorkersInChild() {
  std::lock_guard<std::mutex> lock(ListLock());  // held only while starting one
  g_workers = nullptr;
}

}  // namespace

bool StartWorker(void (*entry)(void *), void *arg) {
  static const bool fork_handler = pthread_atfork(nullptr, nullptr, ForgetWorkersInChild) == 0;
  (void)fork_handler;
  std::lock_guard<std::mutex> lock(ListLock());
  Reclaim([](const Worker *w) { return w->ended.load(std::memory_order_acquire); });
  Worker *w = new (std::nothrow) Worker;
  if (w == nullptr) return false;
  w->entry = entry;
  w->arg = arg;
  if (pthread_create(&w->thread, nullptr, Run, w) != 0) {
    delete w;
    return false;
  }
  w->next = g_workers;
  g_workers = w;
  return true;
}

bool WorkersHoldModule() { return false; }

void AtForkChild(void (*reset)()) { pthread_atfork(nullptr, nullptr, reset); }

void JoinWorkers() {
  std::lock_guard<std::mutex> lock(ListLock());
  Reclaim([](const Worker *) { return true; });
}

}  // namespace zav::os
