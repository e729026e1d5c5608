// Chart exports: the binding's open and close, and the eleven charts as
// adapters over zav_draw_chart.
#include <cstring>
#include <mutex>

#include "binding.h"
#include "call.h"
#include "charts.h"
#include "shared_state.h"
#include "zav.h"
#include "zavlib.h"

namespace {

// A chart drawn without its labels or legend (their texts could not be had)
// is drawn: the memory error it showed is no failure of the call.
bool Drawn(int32_t result) { return result == 1; }

// The legacy charts draw through zav_draw_chart; the range text is
// upper-cased in the host's buffer, as their contract has it.
int32_t Draw(zav_chart_kind kind, char *lpBuf, int32_t size, char *range, const char *LabelCol,
             const char *LegendRow, int32_t style, const char *Title, const char *XTitle,
             const char *YTitle, int16_t nColor, const int16_t *ColorArr, const char *lpSep) {
  // The body runs with its messages recorded, and LegacyCall shows them only after it returns.
  // Passing Drawn makes the thread's last status ZAV_OK whenever the result is 1, even if a
  // message was recorded on the way.
  return zav::LegacyCall(
      int32_t{0},
      [&]() -> int32_t {
        // Must come before the strlen below: it makes sure that a zero lies within size bytes. A
        // refused block has its message recorded here and leaves the range text as it was.
        if (!zav::ValidBlock(lpBuf, size)) return 0;
        zav_chart chart{};
        chart.kind = kind;
        chart.range = range;
        chart.label_column = LabelCol;
        chart.legend_row = LegendRow;
        chart.style = style;
        chart.title = Title;
        chart.x_title = XTitle;
        chart.y_title = YTitle;
        chart.colors = nColor;
        chart.color = ColorArr;
        // The separator is one byte: ";" gives ';', while NULL or a backslash followed by t gives
        // TAB. The thread count is the one set by ZavSetThreads.
        const zav_options options = zav::LegacyOptions(lpSep);
        // The text length and the block size go in separately, as length and capacity; ValidBlock
        // has already made the first smaller than the second.
        const zav_status status = zav_draw_chart(lpBuf, std::strlen(lpBuf),
                                                 static_cast<size_t>(size), &chart, &options,
                                                 nullptr);
        // Done after the drawing and whatever its status, so the draw call gets the text as the
        // host wrote it, and the host finds "a1:b3" turned into "A1:B3" even when the chart
        // failed.
        if (range != nullptr) AnsiUpper(range);
        return status == ZAV_OK ? 1 : 0;
      },
      Drawn);
}

// The cast converts by value alone, so the constants given to ZAV_SERIES_CHART must equal the
// matching zav_chart_kind values.
int32_t Series(int16_t type, char *lpBuf, int32_t size, char *range, const char *LabelCol,
               const char *LegendRow, int32_t style, const char *Title, const char *XTitle,
               const char *YTitle, int16_t nColor, const int16_t *ColorArr,
               const char *lpSep) {
  return Draw(static_cast<zav_chart_kind>(type), lpBuf, size, range, LabelCol, LegendRow, style,
              Title, XTitle, YTitle, nColor, ColorArr, lpSep);
}

// A pie takes no legend row from the host, and its Percent travels in the style argument of Draw.
int32_t Pie(int16_t type, char *lpBuf, int32_t size, char *range, const char *LabelCol,
            int32_t Percent, const char *Title, const char *XTitle, const char *YTitle,
            int16_t nColor, const int16_t *ColorArr, const char *lpSep) {
  return Draw(static_cast<zav_chart_kind>(type), lpBuf, size, range, LabelCol, "", Percent,
              Title, XTitle, YTitle, nColor, ColorArr, lpSep);
}

}  // namespace

// Defines one exported function with the C parameter list that hosts call. TYPE is fixed for each
// export, so a host picks the chart by function name and no kind needs checking at run time.
#define ZAV_SERIES_CHART(NAME, TYPE)                                                      \
  ZAVAPI int32_t NAME(char *lpBuf, int32_t size, char *range, const char *LabelCol,       \
                      const char *LegendRow, int32_t style, const char *Title,            \
                      const char *XTitle, const char *YTitle, int16_t nColor,             \
                      const int16_t *ColorArr, const char *lpSep) {                       \
    return Series(TYPE, lpBuf, size, range, LabelCol, LegendRow, style, Title, XTitle,    \
                  YTitle, nColor, ColorArr, lpSep);                                       \
  }

// Differs from the series form in its parameter list: Percent stands where LegendRow and style
// are, so the two macros cannot be swapped for an export.
#define ZAV_PIE_CHART(NAME, TYPE)                                                         \
  ZAVAPI int32_t NAME(char *lpBuf, int32_t size, char *range, const char *LabelCol,       \
                      int32_t Percent, const char *Title, const char *XTitle,             \
                      const char *YTitle, int16_t nColor, const int16_t *ColorArr,        \
                      const char *lpSep) {                                                \
    return Pie(TYPE, lpBuf, size, range, LabelCol, Percent, Title, XTitle, YTitle, nColor, \
               ColorArr, lpSep);                                                          \
  }

extern "C" {

// The chart mutex is held only inside the body. It is free again when LegacyCall shows the
// messages, so a message hook may call a chart export without blocking on it.
ZAVAPI int16_t FILTERINITGSW(void) {
  return zav::LegacyCall(int16_t{0}, [] {
    std::lock_guard<std::mutex> chart(zav::ChartMutex());
    const int16_t open = zav::FilterInitGSW();
    if (open == 0) zav::ReportStatus(ZAV_COMPONENT);
    return open;
  });
}

// Shares the mutex with the open call, so the two cannot overlap. An exception here returns 1, not
// the 0 that the open call gives.
ZAVAPI int16_t FILTERGSWCLOSE(void) {
  return zav::LegacyCall(int16_t{1}, [] {
    std::lock_guard<std::mutex> chart(zav::ChartMutex());
    return zav::FilterGSWClose();
  });
}

// These lines must stay inside the extern "C" block, which gives the generated functions their
// unmangled names.
ZAV_PIE_CHART(ZAV2DPIECHART_C, kPie2D)
ZAV_PIE_CHART(ZAV3DPIECHART_C, kPie3D)
ZAV_SERIES_CHART(ZAV2DBARCHART_C, kBar2D)
ZAV_SERIES_CHART(ZAV3DBARCHART_C, kBar3D)
ZAV_SERIES_CHART(ZAVGANTTCHART_C, kGantt)
ZAV_SERIES_CHART(ZAVLINECHART_C, kLine)
ZAV_SERIES_CHART(ZAVLOGCHART_C, kLog)
ZAV_SERIES_CHART(ZAVAREACHART_C, kArea)
ZAV_SERIES_CHART(ZAVSCATTERCHART_C, kScatter)
ZAV_SERIES_CHART(ZAVPOLARCHART_C, kPolar)
ZAV_SERIES_CHART(ZAVHLCCHART_C, kHighLowClose)

}  // extern "C"
