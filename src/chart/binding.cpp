// Loading, binding and opening the chart component.
//
//   FilterInitGSW: LoadLibrary("GSWDLL.DLL") (a result below 32 fails), the
//     18 entry points by exact name in the order of the table below (any
//     missing one fails), GSOpenServer("", "C") (-1 fails), AGOpen() (-1
//     fails, after GSCloseServer()). A failure after the load releases the
//     module and clears every pointer; nothing is shown.
//   FilterGSWClose: AGClose(), GSCloseServer(), FreeLibrary, when open.
#include "binding.h"

#include <cstring>

namespace zav {

HINSTANCE hGSWDLL = 0;
int16_t GSWOpen = 0;

decltype(&::GSOpenServer) lpGSOpenServer = nullptr;
decltype(&::AGClr) lpAGClr = nullptr;
decltype(&::AGOpen) lpAGOpen = nullptr;
decltype(&::AGClose) lpAGClose = nullptr;
decltype(&::GSCloseServer) lpGSCloseServer = nullptr;
decltype(&::AGAmp) lpAGAmp = nullptr;
decltype(&::AGLabels) lpAGLabels = nullptr;
decltype(&::AGLegend) lpAGLegend = nullptr;
decltype(&::AGReset) lpAGReset = nullptr;
decltype(&::AGShow) lpAGShow = nullptr;
decltype(&::AGTitleG) lpAGTitleG = nullptr;
decltype(&::AGTitleX) lpAGTitleX = nullptr;
decltype(&::AGTitleY) lpAGTitleY = nullptr;
decltype(&::AGDist) lpAGDist = nullptr;
decltype(&::GSOpenWin) lpGSOpenWin = nullptr;
decltype(&::GSDataScale) lpGSDataScale = nullptr;
decltype(&::GSCloseWin) lpGSCloseWin = nullptr;
decltype(&::GSClipWrite) lpGSClipWrite = nullptr;

namespace {

constexpr char kModuleName[] = "GSWDLL.DLL";

// Takes the entry point `name` into `slot`; false when it is missing.
template <class Fn>
bool Bind(const char *name, Fn *slot) {
  const FARPROC proc = GetProcAddress(hGSWDLL, name);
  if (proc == nullptr) return false;
  static_assert(sizeof(Fn) == sizeof(FARPROC), "entry points are plain function pointers");
  std::memcpy(slot, &proc, sizeof(Fn));
  return true;
}

// In the order in which they are resolved.
bool BindAll() {
  return Bind("GSOpenServer", &lpGSOpenServer) && Bind("AGClr", &lpAGClr) &&
         Bind("AGOpen", &lpAGOpen) && Bind("AGClose", &lpAGClose) &&
         Bind("GSCloseServer", &lpGSCloseServer) && Bind("AGAmp", &lpAGAmp) &&
         Bind("AGLabels", &lpAGLabels) && Bind("AGLegend", &lpAGLegend) &&
         Bind("AGReset", &lpAGReset) && Bind("AGShow", &lpAGShow) &&
         Bind("AGTitleG", &lpAGTitleG) && Bind("AGTitleX", &lpAGTitleX) &&
         Bind("AGTitleY", &lpAGTitleY) && Bind("AGDist", &lpAGDist) &&
         Bind("GSOpenWin", &lpGSOpenWin) && Bind("GSDataScale", &lpGSDataScale) &&
         Bind("GSCloseWin", &lpGSCloseWin) && Bind("GSClipWrite", &lpGSClipWrite);
}

void ClearPointers() {
  lpGSOpenServer = nullptr;
  lpAGClr = nullptr;
  lpAGOpen = nullptr;
  lpAGClose = nullptr;
  lpGSCloseServer = nullptr;
  lpAGAmp = nullptr;
  lpAGLabels = nullptr;
  lpAGLegend = nullptr;
  lpAGReset = nullptr;
  lpAGShow = nullptr;
  lpAGTitleG = nullptr;
  lpAGTitleX = nullptr;
  lpAGTitleY = nullptr;
  lpAGDist = nullptr;
  lpGSOpenWin = nullptr;
  lpGSDataScale = nullptr;
  lpGSCloseWin = nullptr;
  lpGSClipWrite = nullptr;
}

int16_t Release() {
  FreeLibrary(hGSWDLL);
  hGSWDLL = 0;
  ClearPointers();
  return 0;
}

}  // namespace

int16_t FilterInitGSW() {
  // Opening over an open binding would lose one use of the module and leave
  // a server and an engine open that no close ever reaches.
  if (GSWOpen == 1) FilterGSWClose();
  const HINSTANCE h = LoadLibrary(kModuleName);
  if (h < 32) {
    hGSWDLL = 0;
    return 0;
  }
  hGSWDLL = h;
  if (!BindAll()) return Release();
  if (lpGSOpenServer("", "C") == -1) return Release();
  if (lpAGOpen() == -1) {
    lpGSCloseServer();
    return Release();
  }
  GSWOpen = 1;
  return 1;
}

int16_t FilterGSWClose() {
  if (GSWOpen != 1) return 1;
  lpAGClose();
  lpGSCloseServer();
  GSWOpen = 0;
  Release();
  return 1;
}

}  // namespace zav
