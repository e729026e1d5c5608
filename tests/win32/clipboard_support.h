// The Windows clipboard as the chart tests read it: its formats read back
// through the system, a text marker to see that a failed write left it
// alone, the bitmap format as pixels, and a lock that keeps test programs
// running side by side off one another's clipboard. The header keeps
// <windows.h> out, so that the tests of the library's own Win32-shaped
// platform layer can use it too (clipboard_support.cpp holds the system
// calls).
#ifndef ZAV_TESTS_WIN32_CLIPBOARD_SUPPORT_H
#define ZAV_TESTS_WIN32_CLIPBOARD_SUPPORT_H

#include <cstdint>
#include <string>

#include "picture.h"

namespace gsw {

inline int Count(const Pixels &p, uint32_t rgb) {
  int n = 0;
  for (uint32_t v : p.argb) n += (v & 0xFFFFFF) == rgb;
  return n;
}

inline int Differing(const Pixels &a, const Pixels &b) {
  int n = 0;
  for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
    n += (a.argb[i] & 0xFFFFFF) != (b.argb[i] & 0xFFFFFF);
  return n;
}

// The clipboard is one for every program of the Wine prefix, and ctest runs
// test programs side by side: a test that uses it holds this named mutex.
class ClipboardLock {
 public:
  ClipboardLock();
  ~ClipboardLock();
  ClipboardLock(const ClipboardLock &) = delete;
  ClipboardLock &operator=(const ClipboardLock &) = delete;

 private:
  void *mutex_;
};

// What the clipboard holds, read back through the system.
struct ClipboardContents {
  bool opened = false;
  std::string dib, png, text;  // CF_DIB, "PNG", CF_TEXT up to its zero
  bool has_emf = false;
  long emf_width = 0, emf_height = 0;  // the metafile's frame in 0.01 mm
};
ClipboardContents ReadClipboard();

// Puts `text` alone on the clipboard: a marker that a failed write must
// leave in place.
bool PutText(const char *text);

// The 24-bit bottom-up CF_DIB as top-down pixels.
bool DibPixels(const std::string &dib, Pixels *out);

}  // namespace gsw

#endif  // ZAV_TESTS_WIN32_CLIPBOARD_SUPPORT_H
