// The chart operations: a range of a data block drawn by the chart component
// and left on the clipboard. The nine series charts go through
// CreateGSWChart, the two pies through CreatePieChart; `type` is the chart
// kind that AGShow receives.
#ifndef ZAV_CHART_CHARTS_H
#define ZAV_CHART_CHARTS_H

#include <cstdint>

#include "gswdll.h"

namespace zav {

// 1 when the chart was drawn and written to the clipboard, else 0.
// `length`, when known (not negative), is the text's length and its zero is
// at lpBuf[length] within `size`: the block need not be searched for it, so
// the chart reads no further than its range's rows and the end of the text.
int16_t CreateGSWChart(char *lpBuf, int32_t size, char *range, const char *LabelCol,
                       const char *LegendRow, int32_t style, const char *Title,
                       const char *XTitle, const char *YTitle, int16_t nColor,
                       const int16_t *ColorArr, int16_t type, const char *lpSep,
                       int32_t length = -1);
// `Style` is the export's Percent: 1 asks for a percentage pie.
int16_t CreatePieChart(char *lpBuf, int32_t size, char *range, const char *LabelCol,
                       int32_t Style, const char *Title, const char *XTitle,
                       const char *YTitle, int16_t nColor, const int16_t *ColorArr,
                       int16_t type, const char *lpSep, int32_t length = -1);

// The host's style bits (low 16 bits read) in the bits of one chart kind.
int32_t GetBarStyle(int32_t style);
int32_t GetGANTTStyle(int32_t style);
int32_t GetLineStyle(int32_t style);
int32_t GetLoginStyle(int32_t style);
int32_t GetAreaStyle(int32_t style);
int32_t GetScatterStyle(int32_t style);
int32_t GetPolarStyle(int32_t style);
int32_t GetHLCStyle(int32_t style);
// The statistics flags that the host's style bits ask for in a chart kind.
int16_t GetChartStats(int16_t type, int32_t style);

}  // namespace zav

#endif  // ZAV_CHART_CHARTS_H
