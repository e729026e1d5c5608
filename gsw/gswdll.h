// The interface between libzavlib and the chart component libgswdll: the 18
// entry points that the chart binding resolves by name, in the order it
// resolves them. Both sides include this header, so the types are declared
// once: int is int16_t, double is double, a text is const char *, arrays are
// pointers, every result is int16_t.
#ifndef ZAV_GSW_GSWDLL_H
#define ZAV_GSW_GSWDLL_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define GSWAPI __stdcall
#else
#define GSWAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The chart kinds: the first argument of AGShow. */
enum GswChartKind {
  kPie2D = 1,
  kPie3D = 2,
  kBar2D = 3,
  kBar3D = 4,
  kGantt = 5,
  kLine = 6,
  kLog = 7,
  kArea = 8,
  kScatter = 9,
  kPolar = 10,
  kHighLowClose = 11
};

// Opens the server; -1 is failure. The library passes "" and "C".
int16_t GSWAPI GSOpenServer(const char *name, const char *mode);
// Colours: `count` indices into the 16-colour standard palette.
int16_t GSWAPI AGClr(int16_t count, const int16_t *colors);
// Opens the chart engine; -1 is failure.
int16_t GSWAPI AGOpen(void);
int16_t GSWAPI AGClose(void);
int16_t GSWAPI GSCloseServer(void);
// The values: rows x cols doubles, row after row; valid until GSCloseWin.
int16_t GSWAPI AGAmp(int16_t rows, int16_t cols, const double *values);
// Category labels and series names; the texts are freed after the call.
int16_t GSWAPI AGLabels(int16_t count, const char *const *texts);
int16_t GSWAPI AGLegend(int16_t count, const char *const *texts);
int16_t GSWAPI AGReset(void);
// Draws the chart: kind 1-11, style bits and statistics flags.
int16_t GSWAPI AGShow(int16_t kind, int16_t style, int16_t stats);
int16_t GSWAPI AGTitleG(const char *title);
int16_t GSWAPI AGTitleX(const char *title);
int16_t GSWAPI AGTitleY(const char *title);
// Scatter x positions, one per row; freed after the call.
int16_t GSWAPI AGDist(int16_t count, const double *positions);
// Opens a chart window; the result is its number. The library passes 0.25,
// 0.06, 0.5, 0.4, 1000.0, 128, 4 and "".
int16_t GSWAPI GSOpenWin(double x, double y, double width, double height,
                         double resolution, int16_t flags, int16_t mode,
                         const char *name);
// Resolved by the binding but never called by the library.
int16_t GSWAPI GSDataScale(void);
int16_t GSWAPI GSCloseWin(int16_t window);
// Writes the drawn chart to the clipboard. The library passes 0.0, 0.0,
// 1.0, 1.0, 2 and 1.
int16_t GSWAPI GSClipWrite(double x0, double y0, double x1, double y1,
                           int16_t format, int16_t mode);

#ifdef __cplusplus
}
#endif

#endif  // ZAV_GSW_GSWDLL_H
