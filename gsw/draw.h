// The drawing routine of each chart kind; `Draw` (render.cpp) picks one.
#ifndef ZAV_GSW_DRAW_H
#define ZAV_GSW_DRAW_H

#include <cairo.h>

#include "chart.h"

namespace gsw {

void DrawPie(cairo_t *cr, const Chart &chart, double width, double height);
void DrawBars(cairo_t *cr, const Chart &chart, double width, double height);
void DrawGantt(cairo_t *cr, const Chart &chart, double width, double height);
void DrawLines(cairo_t *cr, const Chart &chart, double width, double height);
void DrawArea(cairo_t *cr, const Chart &chart, double width, double height);
void DrawScatter(cairo_t *cr, const Chart &chart, double width, double height);
void DrawPolar(cairo_t *cr, const Chart &chart, double width, double height);
void DrawHighLowClose(cairo_t *cr, const Chart &chart, double width, double height);

}  // namespace gsw

#endif  // ZAV_GSW_DRAW_H
