// Scroll bars: the two bars of every window and the own bar of a
// "SCROLLBAR" control (SB_CTL), each with range, position, visibility and
// disabled arrows. A scroll-bar control's visibility is its window's.
#include <algorithm>

#include "window_table.h"

namespace {

using zav::headless::Bar;
using zav::headless::Window;

bool IsScrollControl(const Window &w) {
  return zav::headless::SameName(w.class_name, "SCROLLBAR");
}

// The bars `bar` names in `w`, or none for a bar the window lacks.
int BarsOf(Window &w, int bar, Bar *out[2]) {
  switch (bar) {
    case SB_HORZ:
    case SB_VERT:
      out[0] = &w.bars[bar];
      return 1;
    case SB_CTL:
      if (!IsScrollControl(w)) return 0;
      out[0] = &w.bars[SB_CTL];
      return 1;
    case SB_BOTH:
      out[0] = &w.bars[SB_HORZ];
      out[1] = &w.bars[SB_VERT];
      return 2;
    default:
      return 0;
  }
}

void Clamp(Bar &b) {
  const int lo = std::min(b.min, b.max), hi = std::max(b.min, b.max);
  b.pos = std::clamp(b.pos, lo, hi);
}

}  // namespace

BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show) {
  return zav::headless::With(hWnd, BOOL{0}, [bar, show](Window &w) -> BOOL {
    Bar *bars[2];
    const int n = BarsOf(w, bar, bars);
    if (n == 0) return 0;
    if (bar == SB_CTL) {
      w.style = show ? (w.style | WS_VISIBLE) : (w.style & ~WS_VISIBLE);
      return 1;
    }
    for (int i = 0; i < n; ++i) bars[i]->visible = show != 0;
    return 1;
  });
}

BOOL EnableScrollBar(HWND hWnd, UINT bar, UINT arrows) {
  if (arrows > ESB_DISABLE_BOTH) return 0;
  return zav::headless::With(hWnd, BOOL{0}, [bar, arrows](Window &w) -> BOOL {
    Bar *bars[2];
    const int n = BarsOf(w, static_cast<int>(bar), bars);
    for (int i = 0; i < n; ++i) bars[i]->arrows = arrows;
    return n > 0 ? 1 : 0;
  });
}

BOOL SetScrollRange(HWND hWnd, int bar, int min, int max, BOOL /*redraw*/) {
  if (bar == SB_BOTH) return 0;
  return zav::headless::With(hWnd, BOOL{0}, [bar, min, max](Window &w) -> BOOL {
    Bar *bars[2];
    if (BarsOf(w, bar, bars) != 1) return 0;
    bars[0]->min = min;
    bars[0]->max = max;
    Clamp(*bars[0]);
    // A window's bar with nothing to scroll goes away and comes back with
    // a range again; a control stays as it is.
    if (bar != SB_CTL) bars[0]->visible = min != max;
    return 1;
  });
}

BOOL GetScrollRange(HWND hWnd, int bar, int *min, int *max) {
  if (bar == SB_BOTH || min == nullptr || max == nullptr) return 0;
  return zav::headless::With(hWnd, BOOL{0}, [bar, min, max](Window &w) -> BOOL {
    Bar *bars[2];
    if (BarsOf(w, bar, bars) != 1) return 0;
    *min = bars[0]->min;
    *max = bars[0]->max;
    return 1;
  });
}

int SetScrollPos(HWND hWnd, int bar, int pos, BOOL /*redraw*/) {
  if (bar == SB_BOTH) return 0;
  return zav::headless::With(hWnd, 0, [bar, pos](Window &w) {
    Bar *bars[2];
    if (BarsOf(w, bar, bars) != 1) return 0;
    const int old = bars[0]->pos;
    bars[0]->pos = pos;
    Clamp(*bars[0]);
    return old;
  });
}

int GetScrollPos(HWND hWnd, int bar) {
  if (bar == SB_BOTH) return 0;
  return zav::headless::With(hWnd, 0, [bar](Window &w) {
    Bar *bars[2];
    return BarsOf(w, bar, bars) == 1 ? bars[0]->pos : 0;
  });
}
