// Fuzz target: the eleven chart exports, against the recording stand-in of
// the chart component (found through ZAVLIB_MODULE_PATH, set here to the
// stand-in's folder compiled in as ZAV_STANDIN_DIR).
//
// Property checked, for any block text, separator, capacity, range text,
// label-column and legend-row texts, title, style bits and colours:
//   - no byte at or beyond lpBuf + size is written (guard bytes after the
//     host's buffer keep their pattern);
//   - no block is leaked (zav::testing::LiveBlocks() back at its start
//     value), also when an allocation is made to fail;
//   - every module use is given back and the binding is closed afterwards;
//   - the component sees balanced calls: as many GSCloseServer as
//     GSOpenServer, AGClose as AGOpen, GSCloseWin as GSOpenWin;
//   - the result is 1 or 0, and 0 when the component was never drawn on;
//   - the cursor is restored; no crash, no sanitizer report.
// Ranges of more than 4096 cells are skipped to keep each run small: they
// take the same paths as smaller ones.
//
// Input layout (shorter inputs are padded with zeros):
//   byte 0       separator byte (0 means the empty text, i.e. TAB)
//   byte 1       capacity: size = text length + (byte & 7); 0 leaves no room
//                for the terminating zero, so the block is refused
//   byte 2       when non-zero, the (byte & 7)-th allocation of the call fails
//   byte 3       chart kind (byte % 11), and bit 7: the pie's Percent is 1
//   bytes 4-5    style, 16-bit little-endian; byte 6: number of colours (& 3)
//   bytes 7-     range, label column, legend row and title, each ended by a
//                zero byte (cut to 40, 4, 8 and 16 bytes), then the block
//                text (cut at its first zero byte, at most 2 KB)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "binding.h"
#include "ranges.h"
#include "testing.h"
#include "zavlib.h"

namespace {

constexpr size_t kHeader = 7;
constexpr size_t kMaxText = 2048;
constexpr size_t kGuard = 64;
constexpr unsigned char kPattern = 0xA5;
constexpr int64_t kMaxCells = 4096;

int16_t Swallow(void *, const char *, const char *, uint32_t) { return 1; }

[[noreturn]] void Fail(const char *what) {
  std::fprintf(stderr, "chart_fuzz: %s\n", what);
  std::abort();
}

using SeriesFn = ZavSeriesChart;
using PieFn = ZavPieChart;
constexpr PieFn kPies[] = {ZAV2DPIECHART_C, ZAV3DPIECHART_C};
constexpr SeriesFn kSeries[] = {ZAV2DBARCHART_C,  ZAV3DBARCHART_C,   ZAVGANTTCHART_C,
                                ZAVLINECHART_C,   ZAVLOGCHART_C,     ZAVAREACHART_C,
                                ZAVSCATTERCHART_C, ZAVPOLARCHART_C,  ZAVHLCCHART_C};

// The stand-in, held for the whole run so that its log can be read.
struct Standin {
  const char *(*log)() = nullptr;
  void (*clear)() = nullptr;
};

const Standin &TheStandin() {
  static const Standin s = [] {
    setenv("ZAVLIB_MODULE_PATH", ZAV_STANDIN_DIR, 1);
    unsetenv("ZAVLIB_CLIPBOARD_DIR");  // the stand-in then writes no file
    Standin out;
    const HINSTANCE h = LoadLibrary("GSWDLL.DLL");
    if (h < 32) Fail("no stand-in in " ZAV_STANDIN_DIR);
    const FARPROC log = GetProcAddress(h, "StandinLog"), clear = GetProcAddress(h, "StandinClear");
    if (log == nullptr || clear == nullptr) Fail("the stand-in lacks its log");
    std::memcpy(&out.log, &log, sizeof log);
    std::memcpy(&out.clear, &clear, sizeof clear);
    return out;
  }();
  return s;
}

size_t Count(const std::string &log, const char *call) {
  size_t n = 0;
  const std::string needle = std::string("\n") + call;
  const std::string text = "\n" + log;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Takes the next zero-ended text (cut to `max` bytes) from [*p, end).
std::string Take(const unsigned char **p, const unsigned char *end, size_t max) {
  const unsigned char *start = *p;
  while (*p < end && **p != 0) ++*p;
  std::string s(reinterpret_cast<const char *>(start),
                static_cast<size_t>(*p - start) < max ? static_cast<size_t>(*p - start) : max);
  if (*p < end) ++*p;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t bytes) {
  const Standin &standin = TheStandin();
  unsigned char header[kHeader] = {};
  std::memcpy(header, data, bytes < kHeader ? bytes : kHeader);
  const unsigned char *p = data + (bytes < kHeader ? bytes : kHeader);
  const unsigned char *end = data + bytes;
  std::string range = Take(&p, end, 40);
  const std::string label = Take(&p, end, 4);
  const std::string legend = Take(&p, end, 8);
  const std::string title = Take(&p, end, 16);
  size_t length = static_cast<size_t>(end - p);
  if (const void *zero = std::memchr(p, 0, length))
    length = static_cast<size_t>(static_cast<const unsigned char *>(zero) - p);
  if (length > kMaxText) length = kMaxText;

  {
    std::string copy = range;
    zav::cell_coord left{}, right{};
    if (zav::GetRange(&left, &right, copy.data()) == 1) {
      const int64_t rows = static_cast<int64_t>(right.row) - left.row + 1;
      const int64_t cols = static_cast<int64_t>(right.col) - left.col + 1;
      if (rows > 0 && cols > 0 && rows * cols > kMaxCells) return 0;
    }
  }

  const char sep[2] = {static_cast<char>(header[0]), 0};
  const size_t size = length + (header[1] & 7);
  const int fail_at = header[2] & 7;
  const int kind = header[3] % 11;
  const int32_t percent = (header[3] & 0x80) != 0 ? 1 : 0;
  const int32_t style = static_cast<int32_t>(header[4] | header[5] << 8);
  const int16_t colors[3] = {1, 4, 2};
  const auto ncolor = static_cast<int16_t>(header[6] & 3);

  std::vector<unsigned char> buffer(size + kGuard, kPattern);
  std::memset(buffer.data(), 0, size);
  std::memcpy(buffer.data(), p, length < size ? length : size);
  char *block = reinterpret_cast<char *>(buffer.data());

  ZavSetMessageHook(&Swallow, nullptr);
  standin.clear();
  const int live = zav::testing::LiveBlocks();
  const int uses = zav::testing::LoadedModules();
  const HCURSOR cursor = zav::testing::CurrentCursor();
  zav::testing::FailAllocation(fail_at);
  int32_t result;
  if (kind < 2)
    result = kPies[kind](block, static_cast<int32_t>(size), range.data(), label.c_str(), percent,
                title.c_str(), "", title.c_str(), ncolor, colors, sep);
  else
    result = kSeries[kind - 2](block, static_cast<int32_t>(size), range.data(), label.c_str(),
                      legend.c_str(), style, title.c_str(), title.c_str(), "", ncolor, colors,
                      sep);
  zav::testing::FailAllocation(0);
  ZavSetMessageHook(nullptr, nullptr);

  for (size_t i = size; i < buffer.size(); ++i)
    if (buffer[i] != kPattern) Fail("wrote at or beyond size");
  if (zav::testing::LiveBlocks() != live) Fail("a block was left allocated");
  if (zav::testing::LoadedModules() != uses) Fail("a module use was not given back");
  if (zav::GSWOpen != 0) Fail("the component was left open");
  if (zav::testing::CurrentCursor() != cursor) Fail("the cursor was not restored");
  const std::string log = standin.log();
  if (result != 0 && result != 1) Fail("a result other than 1 or 0");
  if (result == 1 && Count(log, "AGShow(") != 1) Fail("a success without a chart");
  if (Count(log, "GSOpenServer(") != Count(log, "GSCloseServer(") ||
      Count(log, "AGOpen(") != Count(log, "AGClose(") ||
      Count(log, "GSOpenWin(") != Count(log, "GSCloseWin("))
    Fail("unbalanced calls into the component");
  return 0;
}
