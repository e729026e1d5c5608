// The chart component on Windows: the chart of gsw_charts.h (1000 rows x 5
// series) drawn by GDI+, as pixels, as PNG bytes, and as the whole
// GSClipWrite through the entry points (bitmap, PNG and metafile onto the
// clipboard). The cross compilers have no Google Benchmark, so this program
// times each case itself: one warm-up run, then runs until a second has
// passed, and prints the mean wall time per chart in Google Benchmark's
// layout, so the figures read like those of bench/gsw_bench.cpp.
//   gsw_win_bench [KIND...]       (default: every kind, 1 to 11)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gsw_charts.h"
#include "gswdll.h"
#include "picture.h"

namespace {

using Clock = std::chrono::steady_clock;

void Time(const char *name, int kind, const std::function<bool()> &run) {
  if (!run()) {
    std::printf("%s/%d failed\n", name, kind);
    return;
  }
  int n = 0;
  const Clock::time_point start = Clock::now();
  Clock::duration spent{};
  do {
    if (!run()) {
      std::printf("%s/%d failed\n", name, kind);
      return;
    }
    ++n;
    spent = Clock::now() - start;
  } while (spent < std::chrono::seconds(1));
  const double ms = std::chrono::duration<double, std::milli>(spent).count() / n;
  std::printf("%-24s %10.1f ms %10d kind %d\n", (std::string(name) + "/" + std::to_string(kind)).c_str(),
              ms, n, kind);
  std::fflush(stdout);
}

// The entry points in the library's order, ending with GSClipWrite.
bool ClipWrite(const gsw::Chart &c, const std::vector<const char *> &labels,
               const std::vector<const char *> &legends) {
  GSOpenServer("", "C");
  AGOpen();
  const int16_t win = GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
  AGAmp(static_cast<int16_t>(c.rows), static_cast<int16_t>(c.cols), c.values.data());
  AGLabels(static_cast<int16_t>(labels.size()), labels.data());
  AGTitleG(c.title.c_str());
  AGLegend(static_cast<int16_t>(legends.size()), legends.data());
  AGShow(static_cast<int16_t>(c.kind), static_cast<int16_t>(c.style),
         static_cast<int16_t>(c.stats));
  const bool ok = GSClipWrite(0.0, 0.0, 1.0, 1.0, 2, 1) == 0;
  AGReset();
  GSCloseWin(win);
  AGClose();
  GSCloseServer();
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int> kinds;
  for (int i = 1; i < argc; ++i) kinds.push_back(std::atoi(argv[i]));
  if (kinds.empty())
    for (int k = 1; k <= 11; ++k) kinds.push_back(k);
  // The folder copy of the clipboard is not part of what is timed.
  SetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", nullptr);
  std::printf("%-24s %13s %10s\n", "Benchmark", "Time", "Iterations");
  for (int kind : kinds) {
    const gsw::Chart c = gsw::BigChart(kind);
    std::vector<const char *> labels, legends;
    for (const std::string &s : c.labels) labels.push_back(s.c_str());
    for (const std::string &s : c.legends) legends.push_back(s.c_str());
    gsw::Pixels pixels;
    std::string png;
    Time("BM_GswDrawPixels", kind, [&] { return gsw::RenderPixels(c, &pixels); });
    Time("BM_GswDrawPng", kind, [&] { return gsw::RenderPng(c, &png); });
    Time("BM_GswClipWrite", kind, [&] { return ClipWrite(c, labels, legends); });
  }
  return 0;
}
