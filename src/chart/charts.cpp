// The chart operations.
//
// One call, in order: wait cursor; check of the block, end repair, separator;
// open the component (FilterInitGSW); read the range; value array and cell
// index; GSOpenWin; AGClr (only for colours); AGAmp; labels (AGLabels, and
// for pies AGLegend); titles (only those not empty); legends; scatter
// positions (AGDist); AGShow; GSClipWrite; AGReset; GSCloseWin; release;
// close the component; cursor back.
//
// Two ways out on failure:
//   exit A, before the chart window exists: close the component, return 0;
//   exit B, after it: the memory error, AGReset, GSCloseWin, release the
//     index and the values, close the component, return 0.
// A component that cannot be opened returns 0 with no call into it and no
// message; one that refuses GSOpenWin (no window number), AGAmp, AGShow or
// GSClipWrite (a negative result) ends the call with 0 and no message, the
// window closed and the component released as on exit B; a range that cannot be read takes exit A without a message. So
// does a range whose first cell lies after its last, or that spans more than
// 32767 rows or columns (the counts the component takes are 16-bit).
//
// Style bits: each set input bit adds the output bits of its row of the
// chart kind's table, and the kind's "always" bits are added; then a missing
// label column adds 0x0001 (not for scatter) and every scatter adds 0x0008.
// Pies use only 0x1800 (percentage) and 0x0001 and no statistics flags.
#include "charts.h"

#include <cstring>

#include "binding.h"
#include "block.h"
#include "datablock.h"
#include "frame.h"
#include "number.h"
#include "ranges.h"
#include "report.h"

namespace zav {

namespace {

struct BitRow {
  uint16_t in;
  uint16_t out;
};

struct StyleTable {
  BitRow rows[7];
  uint16_t always;
};

constexpr StyleTable kBarStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x4000}, {0x0008, 0x2000},
     {0x0010, 0x1000}, {0x0020, 0x0800}, {0x0040, 0x0400}},
    0x0000};
constexpr StyleTable kGanttStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x4000}}, 0x0000};
constexpr StyleTable kLineStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x0010}}, 0x2000};
constexpr StyleTable kAreaStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x2000}}, 0x0000};
constexpr StyleTable kScatterStyle = {{{0x0001, 0x0004}, {0x0002, 0x0008}}, 0x0000};
constexpr StyleTable kPolarStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x0010}}, 0x2000};
constexpr StyleTable kHLCStyle = {
    {{0x0001, 0x0004}, {0x0002, 0x0008}, {0x0004, 0x4000}, {0x0008, 0x2000}},
    0x1000};

// Statistics flags: input bit -> flag.
constexpr StyleTable kLineStats = {
    {{0x0008, 1}, {0x0010, 2}, {0x0020, 4}, {0x0040, 8}}, 0};
constexpr StyleTable kScatterStats = {
    {{0x0004, 1}, {0x0008, 2}, {0x0010, 4}, {0x0020, 8}}, 0};
constexpr StyleTable kHLCStats = {{}, 8};
constexpr StyleTable kNoStats = {{}, 0};

int32_t Translate(const StyleTable &t, int32_t style) {
  const auto bits = static_cast<uint16_t>(style);
  int32_t out = t.always;
  for (const BitRow &r : t.rows)
    if (r.in != 0 && (bits & r.in) != 0) out |= r.out;
  return out;
}

int32_t TranslateStyle(int16_t type, int32_t style) {
  switch (type) {
    case kBar2D:
    case kBar3D:
      return GetBarStyle(style);
    case kGantt:
      return GetGANTTStyle(style);
    case kLine:
      return GetLineStyle(style);
    case kLog:
      return GetLoginStyle(style);
    case kArea:
      return GetAreaStyle(style);
    case kScatter:
      return GetScatterStyle(style);
    case kPolar:
      return GetPolarStyle(style);
    case kHighLowClose:
      return GetHLCStyle(style);
    default:
      return 0;
  }
}

bool Empty(const char *s) { return s == nullptr || *s == 0; }

constexpr int32_t kMaxSide = 32767;

// The state of one chart call between the open component and its close.
class ChartCall {
 public:
  // Steps up to the open chart window. False when the call is over (the
  // component is closed again, the result is 0).
  bool Open(char *lpBuf, int32_t size, char *range, int16_t nColor,
            const int16_t *ColorArr, const char *lpSep, int32_t length) {
    if (length < 0 && !ValidBlock(lpBuf, size)) return false;
    if (RepairEnd(lpBuf, size, length >= 0 ? length : lstrlen(lpBuf)) < 0) {
      NoFitMsg();
      return false;
    }
    FilterInit(lpSep);
    if (FilterInitGSW() == 0) {
      ReportStatus(ZAV_COMPONENT);
      return false;
    }
    if (GetRange(&Left, &Right, range) == 0) return BadRange();
    const int64_t rows = static_cast<int64_t>(Right.row) - Left.row + 1;
    const int64_t cols = static_cast<int64_t>(Right.col) - Left.col + 1;
    if (rows < 1 || cols < 1 || rows > kMaxSide || cols > kMaxSide) return BadRange();
    NbRow = static_cast<int32_t>(rows);
    NbCol = static_cast<int32_t>(cols);
    const int64_t bytes = rows * 8 * cols;
    if (bytes <= UINT32_MAX) hData = GlobalBlock::Alloc(static_cast<uint32_t>(bytes));
    if (!hData) {
      ErrMsg();
      return ExitA();
    }
    lpData = reinterpret_cast<double *>(hData.Lock());
    CharWin = lpGSOpenWin(0.25, 0.06, 0.5, 0.4, 1000.0, 128, 4, "");
    if (CharWin <= 0) {  // no window: nothing to reset or close
      ReportStatus(ZAV_COMPONENT);
      Release();
      return ExitA();
    }
    if (nColor > 0 && ColorArr != nullptr) lpAGClr(nColor, ColorArr);
    return true;
  }

  // Exit B; returns 0.
  int16_t ExitB() {
    ErrMsg();
    lpAGReset();
    lpGSCloseWin(CharWin);
    Release();
    FilterGSWClose();
    return 0;
  }

  // The component refused a call (a negative result): the chart is not
  // drawn. Exit B without its memory error; returns 0.
  int16_t Refused() {
    ReportStatus(ZAV_COMPONENT);
    lpAGReset();
    lpGSCloseWin(CharWin);
    Release();
    FilterGSWClose();
    return 0;
  }

  // The chart is drawn: write it, close the window, release; returns 1, or
  // 0 when the component could not write it.
  int16_t Finish() {
    if (lpGSClipWrite(0.0, 0.0, 1.0, 1.0, 2, 1) < 0) return Refused();
    lpAGReset();
    lpGSCloseWin(CharWin);
    Release();
    FilterGSWClose();
    return 1;
  }

  void Titles(const char *Title, const char *XTitle, const char *YTitle) {
    if (!Empty(Title)) lpAGTitleG(Title);
    if (!Empty(XTitle)) lpAGTitleX(XTitle);
    if (!Empty(YTitle)) lpAGTitleY(YTitle);
  }

  cell_coord Left{}, Right{};
  int32_t NbRow = 0, NbCol = 0;
  GlobalBlock hData;
  double *lpData = nullptr;
  int16_t CharWin = 0;

 private:
  bool ExitA() {
    FilterGSWClose();
    return false;
  }
  bool BadRange() {
    ReportStatus(ZAV_BAD_CHART_RANGE);
    return ExitA();
  }
  void Release() { hData.Reset(); }
};

// A pointer array of `n` text pointers (plus `extra` bytes).
GlobalBlock PointerArray(int32_t n, uint32_t extra) {
  return GlobalBlock::Alloc(static_cast<uint32_t>(n) * sizeof(const char *) + extra);
}

const char **Pointers(GlobalBlock &b) { return reinterpret_cast<const char **>(b.Lock()); }

}  // namespace

int32_t GetBarStyle(int32_t style) { return Translate(kBarStyle, style); }
int32_t GetGANTTStyle(int32_t style) { return Translate(kGanttStyle, style); }
int32_t GetLineStyle(int32_t style) { return Translate(kLineStyle, style); }
int32_t GetLoginStyle(int32_t style) { return Translate(kLineStyle, style); }
int32_t GetAreaStyle(int32_t style) { return Translate(kAreaStyle, style); }
int32_t GetScatterStyle(int32_t style) { return Translate(kScatterStyle, style); }
int32_t GetPolarStyle(int32_t style) { return Translate(kPolarStyle, style); }
int32_t GetHLCStyle(int32_t style) { return Translate(kHLCStyle, style); }

int16_t GetChartStats(int16_t type, int32_t style) {
  switch (type) {
    case kLine:
    case kLog:
      return static_cast<int16_t>(Translate(kLineStats, style));
    case kScatter:
      return static_cast<int16_t>(Translate(kScatterStats, style));
    case kHighLowClose:
      return static_cast<int16_t>(Translate(kHLCStats, style));
    default:
      return static_cast<int16_t>(Translate(kNoStats, style));
  }
}

int16_t CreateGSWChart(char *lpBuf, int32_t size, char *range, const char *LabelCol,
                       const char *LegendRow, int32_t style, const char *Title,
                       const char *XTitle, const char *YTitle, int16_t nColor,
                       const int16_t *ColorArr, int16_t type, const char *lpSep,
                       int32_t length) {
  WaitCursor wait;
  ChartCall c;
  if (!c.Open(lpBuf, size, range, nColor, ColorArr, lpSep, length)) return 0;

  GetGSWData1(c.lpData, lpBuf, c.Right, c.Left);
  if (lpAGAmp(static_cast<int16_t>(c.NbRow), static_cast<int16_t>(c.NbCol), c.lpData) < 0)
    return c.Refused();

  int32_t LabCol = 0;
  const int16_t nStats = GetChartStats(type, style);
  style = TranslateStyle(type, style);
  int16_t count = 0;

  if (Empty(LabelCol)) {
    if (type != kScatter) style |= 0x0001;
  } else {
    LabCol = GetGSWLabelsCol(LabelCol);
  }
  if (LabCol > 0) {
    GlobalBlock hLabel = PointerArray(c.NbRow, 1);
    if (!hLabel) return c.ExitB();
    const char **lpLabel = Pointers(hLabel);
    if (type != kScatter) {
      GlobalBlock hLab;
      if (GetGSWLabel(lpBuf, lpLabel, &hLab, c.Right, c.Left, LabCol, &count) == 1)
        lpAGLabels(count, lpLabel);
    }
  }

  c.Titles(Title, XTitle, YTitle);

  if (!Empty(LegendRow)) {
    char str[kWorkString];
    std::strncpy(str, LegendRow, kWorkString - 1);
    str[kWorkString - 1] = 0;
    const int32_t LegRow = ZavAtol(str);
    GlobalBlock hLegend = PointerArray(c.NbCol, 0);
    if (!hLegend) return c.ExitB();
    const char **lpLegend = Pointers(hLegend);
    GlobalBlock hLeg;
    if (GetGSWLegend(lpBuf, lpLegend, &hLeg, c.Right, c.Left, LegRow, &count) == 1)
      lpAGLegend(count, lpLegend);
  }

  if (type == kScatter) {
    style |= 0x0008;
    GlobalBlock hDist = GlobalBlock::Alloc(static_cast<uint32_t>(c.NbRow) * 8);
    if (!hDist) return c.ExitB();
    auto *lpDist = reinterpret_cast<double *>(hDist.Lock());
    for (int32_t j = 0; j < c.NbRow; ++j) lpDist[j] = static_cast<double>(j);
    lpAGDist(static_cast<int16_t>(c.NbRow), lpDist);
  }

  if (lpAGShow(type, static_cast<int16_t>(style), nStats) < 0) return c.Refused();
  return c.Finish();
}

int16_t CreatePieChart(char *lpBuf, int32_t size, char *range, const char *LabelCol,
                       int32_t Style, const char *Title, const char *XTitle,
                       const char *YTitle, int16_t nColor, const int16_t *ColorArr,
                       int16_t type, const char *lpSep, int32_t length) {
  WaitCursor wait;
  ChartCall c;
  if (!c.Open(lpBuf, size, range, nColor, ColorArr, lpSep, length)) return 0;

  GetGSWData(c.lpData, lpBuf, c.Right, c.Left);
  if (lpAGAmp(static_cast<int16_t>(c.NbRow), 1, c.lpData) < 0) return c.Refused();

  const bool percent = Style == 1;
  uint16_t style = percent ? 0x1800 : 0;
  int32_t LabCol = 0;
  int16_t count = 0;
  if (Empty(LabelCol))
    style |= 0x0001;
  else
    LabCol = GetGSWLabelsCol(LabelCol);
  if (LabCol > 0) {
    GlobalBlock hLabel = PointerArray(c.NbRow, 0);
    if (!hLabel) return c.ExitB();
    const char **lpLabel = Pointers(hLabel);
    GlobalBlock hLab;
    if (GetGSWLabel(lpBuf, lpLabel, &hLab, c.Right, c.Left, LabCol, &count) == 1) {
      if (!percent) lpAGLabels(count, lpLabel);
      lpAGLegend(count, lpLabel);
    }
  }

  c.Titles(Title, XTitle, YTitle);
  if (lpAGShow(type, static_cast<int16_t>(style), 0) < 0) return c.Refused();
  return c.Finish();
}

}  // namespace zav
