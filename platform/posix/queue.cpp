// Message queues: one per host thread (a task), created on first use.
//
// SendMessage calls the window's procedure on the calling thread. A posted
// message goes to the queue of the thread that made its window; PostQuit-
// Message raises the calling thread's quit flag, which GetMessage reports as
// WM_QUIT once no queued message is left that matches its filter. The queue
// lock is never held while a procedure runs.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>

#include "window_table.h"

namespace zav::headless {
namespace {

struct Queue {
  std::deque<MSG> messages;
  bool quit = false;
  int quit_code = 0;
  std::condition_variable ready;
};

struct Queues {
  std::mutex mutex;
  std::map<HTASK, std::unique_ptr<Queue>> by_task;
};

Queues &Q() {
  static Queues *q = new Queues;  // threads may post while statics go away
  return *q;
}

// Only with Q().mutex held.
Queue &QueueOf(HTASK task) {
  std::unique_ptr<Queue> &q = Q().by_task[task];
  if (!q) q = std::make_unique<Queue>();
  return *q;
}

bool IsSelfOrDescendant(HWND h, HWND ancestor) {
  std::lock_guard<std::mutex> guard(TableMutex());
  for (int depth = 0; h != nullptr && depth < 1000; ++depth) {
    if (h == ancestor) return true;
    const Window *w = Find(h);
    if (w == nullptr || (w->style & WS_CHILD) == 0) return false;
    h = w->parent;
  }
  return false;
}

bool Matches(const MSG &m, HWND hWnd, UINT min, UINT max) {
  if ((min != 0 || max != 0) && (m.message < min || m.message > max)) return false;
  if (hWnd != nullptr && m.message != WM_QUIT && !IsSelfOrDescendant(m.hwnd, hWnd))
    return false;
  return true;
}

// Takes (or looks at) the first matching message; false when none. With the
// queue lock held; IsSelfOrDescendant takes the table lock inside it, which
// is always taken after the queue lock, never before.
bool Take(Queue &q, MSG *out, HWND hWnd, UINT min, UINT max, bool remove) {
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (!Matches(*it, hWnd, min, max)) continue;
    *out = *it;
    if (remove) q.messages.erase(it);
    return true;
  }
  if (q.quit && (min == 0 || min <= WM_QUIT) && (max == 0 || max >= WM_QUIT)) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, 0, {0, 0}};
    if (remove) q.quit = false;
    return true;
  }
  return false;
}

}  // namespace

void ForgetMessagesOf(HWND hWnd) {
  std::lock_guard<std::mutex> guard(Q().mutex);
  for (auto &[task, q] : Q().by_task)
    for (auto it = q->messages.begin(); it != q->messages.end();)
      it = it->hwnd == hWnd ? q->messages.erase(it) : it + 1;
}

}  // namespace zav::headless

using zav::headless::Q;
using zav::headless::Queue;

HTASK GetCurrentTask() {
  static std::atomic<HTASK> next{1};
  thread_local const HTASK task = next++;
  return task;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const WNDPROC proc = zav::headless::With(
      hWnd, WNDPROC{nullptr}, [](zav::headless::Window &w) { return w.proc; });
  return proc != nullptr ? proc(hWnd, msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HTASK task = GetCurrentTask();
  if (hWnd != nullptr) {
    task = zav::headless::With(hWnd, HTASK{0},
                               [](zav::headless::Window &w) { return w.task; });
    if (task == 0) return 0;
  }
  std::lock_guard<std::mutex> guard(Q().mutex);
  Queue &q = zav::headless::QueueOf(task);
  q.messages.push_back(MSG{hWnd, msg, wParam, lParam, 0, {0, 0}});
  q.ready.notify_all();
  return 1;
}

BOOL GetMessage(MSG *msg, HWND hWnd, UINT min, UINT max) {
  if (msg == nullptr) return 0;
  std::unique_lock<std::mutex> lock(Q().mutex);
  Queue &q = zav::headless::QueueOf(GetCurrentTask());
  while (!zav::headless::Take(q, msg, hWnd, min, max, true)) q.ready.wait(lock);
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL PeekMessage(MSG *msg, HWND hWnd, UINT min, UINT max, UINT remove) {
  if (msg == nullptr) return 0;
  std::lock_guard<std::mutex> guard(Q().mutex);
  Queue &q = zav::headless::QueueOf(GetCurrentTask());
  return zav::headless::Take(q, msg, hWnd, min, max, (remove & PM_REMOVE) != 0) ? 1 : 0;
}

BOOL TranslateMessage(const MSG * /*msg*/) { return 0; }  // no keyboard

LRESULT DispatchMessage(const MSG *msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int code) {
  std::lock_guard<std::mutex> guard(Q().mutex);
  Queue &q = zav::headless::QueueOf(GetCurrentTask());
  q.quit = true;
  q.quit_code = code;
  q.ready.notify_all();
}
