// The 18 entry points. They fill one pending chart; AGShow copies it, with
// its kind, style bits and statistics flags, into the drawn chart of the
// window; GSClipWrite renders the drawn chart and puts it on the clipboard.
//
//   GSOpenWin      starts a new window (on Windows a hidden window, the
//                  clipboard's owner): pending and drawn charts cleared
//   AGClr AGAmp AGLabels AGLegend AGTitleG/X/Y AGDist
//                  copy their arguments into the pending chart (the caller
//                  may free them right after the call)
//   AGShow         pending chart -> drawn chart
//   GSClipWrite    drawn chart -> the clipboard (clipboard.h)
//   AGReset        clears the pending chart (the drawn one stays)
//   GSCloseWin     clears both; AGClose and GSCloseServer clear everything
//
// Results: 0 (GSOpenWin: the window number) on success, -1 on failure.
// Calls are accepted in any order; a call with a negative count, a null
// array for a positive count, or a kind outside 1-11 fails and changes
// nothing; GSClipWrite before any AGShow fails and leaves the clipboard as
// it was. Entry points never call one another, so a second copy of these
// names elsewhere in the process cannot split the state.
#include "gswdll.h"

#include <mutex>
#include <new>

#include "chart.h"
#include "clipboard.h"

namespace gsw {
namespace {

// More values than any range of the library can hold (2^22 doubles, 32 MB).
constexpr long long kMaxValues = 1LL << 22;

struct Engine {
  std::mutex mu;
  bool server = false;
  bool open = false;
  int16_t window = 0;
  int16_t last_window = 0;
  void *owner = nullptr;  // the platform's chart window, if it has one
  Chart pending;
  Chart drawn;
  bool has_drawn = false;
};

Engine &State() {
  static Engine engine;
  return engine;
}

template <typename F>
int16_t Locked(F &&f) {
  Engine &e = State();
  try {
    std::lock_guard<std::mutex> lock(e.mu);
    return f(e);
  } catch (...) {
    return -1;
  }
}

int16_t CopyTexts(int16_t count, const char *const *texts, std::vector<std::string> *out) {
  if (count < 0 || (count > 0 && texts == nullptr)) return -1;
  std::vector<std::string> copy;
  copy.reserve(count);
  for (int i = 0; i < count; ++i) copy.push_back(CleanText(texts[i]));
  *out = std::move(copy);
  return 0;
}

template <typename T, typename U>
int16_t CopyArray(int16_t count, const U *items, std::vector<T> *out) {
  if (count < 0 || (count > 0 && items == nullptr)) return -1;
  out->assign(items, items + count);
  return 0;
}

void DropWindow(Engine &e) {
  e.window = 0;
  CloseChartWindow(e.owner);
  e.owner = nullptr;
}

void ClearCharts(Engine &e) {
  e.pending = Chart();
  e.drawn = Chart();
  e.has_drawn = false;
}

}  // namespace
}  // namespace gsw

using gsw::Engine;
using gsw::Locked;

extern "C" {

int16_t GSWAPI GSOpenServer(const char *, const char *) {
  return Locked([](Engine &e) -> int16_t {
    e.server = true;
    return 0;
  });
}

int16_t GSWAPI AGClr(int16_t count, const int16_t *colors) {
  return Locked([&](Engine &e) { return gsw::CopyArray(count, colors, &e.pending.colors); });
}

int16_t GSWAPI AGOpen(void) {
  return Locked([](Engine &e) -> int16_t {
    e.open = true;
    return 0;
  });
}

int16_t GSWAPI AGClose(void) {
  return Locked([](Engine &e) -> int16_t {
    e.open = false;
    gsw::DropWindow(e);
    gsw::ClearCharts(e);
    return 0;
  });
}

int16_t GSWAPI GSCloseServer(void) {
  return Locked([](Engine &e) -> int16_t {
    e.server = false;
    e.open = false;
    gsw::DropWindow(e);
    gsw::ClearCharts(e);
    return 0;
  });
}

int16_t GSWAPI AGAmp(int16_t rows, int16_t cols, const double *values) {
  return Locked([&](Engine &e) -> int16_t {
    if (rows < 0 || cols < 0) return -1;
    const long long n = static_cast<long long>(rows) * cols;
    if (n > gsw::kMaxValues || (n > 0 && values == nullptr)) return -1;
    e.pending.values.assign(values, values + n);
    e.pending.rows = rows;
    e.pending.cols = cols;
    return 0;
  });
}

int16_t GSWAPI AGLabels(int16_t count, const char *const *texts) {
  return Locked([&](Engine &e) { return gsw::CopyTexts(count, texts, &e.pending.labels); });
}

int16_t GSWAPI AGLegend(int16_t count, const char *const *texts) {
  return Locked([&](Engine &e) { return gsw::CopyTexts(count, texts, &e.pending.legends); });
}

int16_t GSWAPI AGReset(void) {
  return Locked([](Engine &e) -> int16_t {
    e.pending = gsw::Chart();
    return 0;
  });
}

int16_t GSWAPI AGShow(int16_t kind, int16_t style, int16_t stats) {
  return Locked([&](Engine &e) -> int16_t {
    if (kind < kPie2D || kind > kHighLowClose) return -1;
    e.drawn = e.pending;
    e.drawn.kind = kind;
    e.drawn.style = static_cast<uint16_t>(style);
    e.drawn.stats = static_cast<uint16_t>(stats);
    e.has_drawn = true;
    return 0;
  });
}

int16_t GSWAPI AGTitleG(const char *title) {
  return Locked([&](Engine &e) -> int16_t {
    e.pending.title = gsw::CleanText(title);
    return 0;
  });
}

int16_t GSWAPI AGTitleX(const char *title) {
  return Locked([&](Engine &e) -> int16_t {
    e.pending.xtitle = gsw::CleanText(title);
    return 0;
  });
}

int16_t GSWAPI AGTitleY(const char *title) {
  return Locked([&](Engine &e) -> int16_t {
    e.pending.ytitle = gsw::CleanText(title);
    return 0;
  });
}

int16_t GSWAPI AGDist(int16_t count, const double *positions) {
  return Locked([&](Engine &e) { return gsw::CopyArray(count, positions, &e.pending.dist); });
}

int16_t GSWAPI GSOpenWin(double, double, double, double, double, int16_t, int16_t,
                         const char *) {
  return Locked([](Engine &e) -> int16_t {
    e.last_window = static_cast<int16_t>(e.last_window >= 32767 ? 1 : e.last_window + 1);
    gsw::DropWindow(e);
    e.window = e.last_window;
    e.owner = gsw::OpenChartWindow();
    gsw::ClearCharts(e);
    return e.window;
  });
}

int16_t GSWAPI GSDataScale(void) { return 0; }

int16_t GSWAPI GSCloseWin(int16_t window) {
  return Locked([&](Engine &e) -> int16_t {
    if (window <= 0 || window != e.window) return -1;
    gsw::DropWindow(e);
    gsw::ClearCharts(e);
    return 0;
  });
}

int16_t GSWAPI GSClipWrite(double, double, double, double, int16_t, int16_t) {
  return Locked([](Engine &e) -> int16_t {
    if (!e.has_drawn) return -1;
    return gsw::PutChartOnClipboard(e.drawn, e.owner) ? 0 : -1;
  });
}

}  // extern "C"
