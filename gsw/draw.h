// The drawing routine of each chart kind; `Draw` (render.cpp) picks one.
#ifndef ZAV_GSW_DRAW_H
#define ZAV_GSW_DRAW_H

#include "canvas.h"
#include "chart.h"

namespace gsw {

// Each routine draws one whole picture, frame and legend included, and only reads the chart.
// Variants of a kind share a routine: DrawBars looks at the chart's kind itself to give 3-D bars
// their depth, so the kind must be set beforehand.
void DrawPie(Canvas *cv, const Chart &chart, double width, double height);
void DrawBars(Canvas *cv, const Chart &chart, double width, double height);
void DrawGantt(Canvas *cv, const Chart &chart, double width, double height);
void DrawLines(Canvas *cv, const Chart &chart, double width, double height);
void DrawArea(Canvas *cv, const Chart &chart, double width, double height);
void DrawScatter(Canvas *cv, const Chart &chart, double width, double height);
void DrawPolar(Canvas *cv, const Chart &chart, double width, double height);
void DrawHighLowClose(Canvas *cv, const Chart &chart, double width, double height);

}  // namespace gsw

#endif  // ZAV_GSW_DRAW_H
