// The platform's clipboard as the chart component uses it; each backend's
// clipboard.cpp implements it.
//
//   posix    a folder holding the chart written last as clipboard.png and
//            clipboard.svg: ZAVLIB_CLIPBOARD_DIR, else $XDG_RUNTIME_DIR/zavlib,
//            else ~/.cache/zavlib; created when missing. There are no
//            windows: the owner is always null.
//   Windows  the system clipboard, opened for the chart window (a hidden
//            window of the component), with the chart as a bitmap (CF_DIB),
//            an enhanced metafile (CF_ENHMETAFILE) when GDI+ records one and
//            the registered format "PNG"; with ZAVLIB_CLIPBOARD_DIR set also
//            clipboard.png in that folder.
#ifndef ZAV_GSW_CLIPBOARD_H
#define ZAV_GSW_CLIPBOARD_H

#include "chart.h"

namespace gsw {

// The chart window: the clipboard's owner while it holds a chart. Null when
// the platform has none or it cannot be made.
void *OpenChartWindow();
void CloseChartWindow(void *window);

// Draws `chart` in every format of the platform and replaces the
// clipboard's contents with them, owned by `window` (may be null). All or
// nothing: on failure the clipboard keeps what it held (Windows: or is left
// empty when the system fails between formats) and false is returned.
bool PutChartOnClipboard(const Chart &chart, void *window);

}  // namespace gsw

#endif  // ZAV_GSW_CLIPBOARD_H
