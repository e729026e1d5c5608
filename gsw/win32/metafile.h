// The chart recorded by GDI+ as an enhanced metafile.
#ifndef ZAV_GSW_WIN32_METAFILE_H
#define ZAV_GSW_WIN32_METAFILE_H

#include <windows.h>

#include "chart.h"

namespace gsw {

// kWidth x kHeight pixels; null when GDI+ cannot record one. The caller
// owns the handle.
HENHMETAFILE RenderMetafile(const Chart &chart);

}  // namespace gsw

#endif  // ZAV_GSW_WIN32_METAFILE_H
