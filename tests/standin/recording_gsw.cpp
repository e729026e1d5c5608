// A recording stand-in for the chart component, for tests and the chart
// fuzzer. It implements every entry point of gswdll.h (with exactly its
// types) and appends one line per call, with the arguments, to a log:
//
//   GSOpenServer("", "C")
//   GSOpenWin(0.25, 0.06, 0.5, 0.4, 1000, 128, 4, "")
//   AGAmp(2, 3, [1, 2, 3, 4, 5, 6])
//   AGLabels(2, ["a", "b"])
//   AGShow(3, 0x5005, 0)
//
// Extra exports, found by name, let a test read and clear the log and make
// GSOpenServer or AGOpen fail. Built with STANDIN_WITHOUT_CLIPWRITE it lacks
// GSClipWrite, to prove that a component missing an entry point is refused.
//
// The values handed to AGAmp must stay valid until GSCloseWin: they are read
// again at GSClipWrite and GSCloseWin, so a block freed too early shows up
// under the address sanitizer. Texts and the other arrays are copied during
// the call, as their owner frees them right after it.
//
// When ZAVLIB_CLIPBOARD_DIR is set, GSClipWrite leaves the log of the chart
// as clipboard.png and clipboard.svg there, as the real component leaves the
// picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "gswdll.h"

// On Windows the module definition recording_gsw.def lists the exports.
#if defined(__GNUC__) && !defined(_WIN32)
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define STANDIN_EXPORT extern "C"
#endif

namespace {

std::string g_log;
std::string g_fail;  // the entry that returns -1
const double *g_values = nullptr;
long g_value_count = 0;
volatile double g_sink = 0.0;
constexpr int16_t kWindow = 7;

// Appends one line made of `parts`.
void Line(std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts) g_log.append(p.data(), p.size());
  g_log += '\n';
}

std::string Text(const char *s) {
  if (s == nullptr) return "null";
  // Escaped, so that a text never breaks a line of the log.
  std::string out = "\"";
  for (const char *p = s; *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string Number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// "[a, b, c]" of the `count` items item(i).
template <class Item>
std::string List(long count, Item item) {
  std::string out = "[";
  for (long i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += item(i);
  }
  out += "]";
  return out;
}

std::string Doubles(long count, const double *v) {
  return List(v != nullptr ? count : 0, [&](long i) { return Number(v[i]); });
}

std::string Texts(long count, const char *const *t) {
  return List(t != nullptr ? count : 0, [&](long i) { return Text(t[i]); });
}

// Reads every value again: the array must still be alive.
void TouchValues() {
  double sum = 0.0;
  for (long i = 0; i < g_value_count; ++i) sum += g_values[i];
  g_sink = sum;
}

int16_t Result(const char *entry) { return g_fail == entry ? -1 : 0; }

}  // namespace

STANDIN_EXPORT const char *StandinLog() { return g_log.c_str(); }
STANDIN_EXPORT void StandinClear() {
  g_log.clear();
  g_fail.clear();
}
// Makes `entry` (GSOpenServer or AGOpen) return -1 until StandinClear.
STANDIN_EXPORT void StandinFail(const char *entry) { g_fail = entry ? entry : ""; }

int16_t GSWAPI GSOpenServer(const char *name, const char *mode) {
  Line({"GSOpenServer(", Text(name), ", ", Text(mode), ")"});
  return Result("GSOpenServer");
}

int16_t GSWAPI AGClr(int16_t count, const int16_t *colors) {
  const std::string list =
      List(colors != nullptr ? count : 0, [&](long k) { return std::to_string(colors[k]); });
  Line({"AGClr(", std::to_string(count), ", ", list, ")"});
  return 0;
}

int16_t GSWAPI AGOpen(void) {
  Line({"AGOpen()"});
  return Result("AGOpen");
}

int16_t GSWAPI AGClose(void) {
  Line({"AGClose()"});
  return 0;
}

int16_t GSWAPI GSCloseServer(void) {
  Line({"GSCloseServer()"});
  return 0;
}

int16_t GSWAPI AGAmp(int16_t rows, int16_t cols, const double *values) {
  const long n = rows > 0 && cols > 0 ? static_cast<long>(rows) * cols : 0;
  Line({"AGAmp(", std::to_string(rows), ", ", std::to_string(cols), ", ", Doubles(n, values),
        ")"});
  g_values = values;
  g_value_count = values != nullptr ? n : 0;
  return 0;
}

int16_t GSWAPI AGLabels(int16_t count, const char *const *texts) {
  Line({"AGLabels(", std::to_string(count), ", ", Texts(count, texts), ")"});
  return 0;
}

int16_t GSWAPI AGLegend(int16_t count, const char *const *texts) {
  Line({"AGLegend(", std::to_string(count), ", ", Texts(count, texts), ")"});
  return 0;
}

int16_t GSWAPI AGReset(void) {
  Line({"AGReset()"});
  return 0;
}

int16_t GSWAPI AGShow(int16_t kind, int16_t style, int16_t stats) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "AGShow(%d, 0x%04X, %d)", kind,
                static_cast<unsigned>(static_cast<uint16_t>(style)), stats);
  Line({buf});
  return 0;
}

int16_t GSWAPI AGTitleG(const char *title) {
  Line({"AGTitleG(", Text(title), ")"});
  return 0;
}

int16_t GSWAPI AGTitleX(const char *title) {
  Line({"AGTitleX(", Text(title), ")"});
  return 0;
}

int16_t GSWAPI AGTitleY(const char *title) {
  Line({"AGTitleY(", Text(title), ")"});
  return 0;
}

int16_t GSWAPI AGDist(int16_t count, const double *positions) {
  Line({"AGDist(", std::to_string(count), ", ", Doubles(count, positions), ")"});
  return 0;
}

int16_t GSWAPI GSOpenWin(double x, double y, double width, double height,
                         double resolution, int16_t flags, int16_t mode,
                         const char *name) {
  Line({"GSOpenWin(", Number(x), ", ", Number(y), ", ", Number(width), ", ", Number(height),
        ", ", Number(resolution), ", ", std::to_string(flags), ", ", std::to_string(mode),
        ", ", Text(name), ")"});
  return kWindow;
}

int16_t GSWAPI GSDataScale(void) {
  Line({"GSDataScale()"});
  return 0;
}

int16_t GSWAPI GSCloseWin(int16_t window) {
  TouchValues();
  g_values = nullptr;
  g_value_count = 0;
  Line({"GSCloseWin(", std::to_string(window), ")"});
  return 0;
}

#ifndef STANDIN_WITHOUT_CLIPWRITE
namespace {

void WriteClipboard() {
  const char *dir = std::getenv("ZAVLIB_CLIPBOARD_DIR");
  if (dir == nullptr || *dir == 0) return;
  for (const char *name : {"/clipboard.png", "/clipboard.svg"}) {
    const std::string path = std::string(dir) + name;
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(g_log.data(), 1, g_log.size(), f);
      std::fclose(f);
    }
  }
}

}  // namespace

int16_t GSWAPI GSClipWrite(double x0, double y0, double x1, double y1,
                           int16_t format, int16_t mode) {
  TouchValues();
  Line({"GSClipWrite(", Number(x0), ", ", Number(y0), ", ", Number(x1), ", ", Number(y1), ", ",
        std::to_string(format), ", ", std::to_string(mode), ")"});
  WriteClipboard();
  return 0;
}
#endif
