// The binding to the chart component GSWDLL.DLL: loaded at run time, its 18
// entry points resolved by name into the pointers below, opened, and closed
// and released again. The pointers are valid only while GSWOpen is 1.
#ifndef ZAV_CHART_BINDING_H
#define ZAV_CHART_BINDING_H

#include <cstdint>

#include "gswdll.h"
#include "platform.h"

namespace zav {

extern HINSTANCE hGSWDLL;  // 0 when the component is not loaded
extern int16_t GSWOpen;    // 1 between a successful open and its close

extern decltype(&::GSOpenServer) lpGSOpenServer;
extern decltype(&::AGClr) lpAGClr;
extern decltype(&::AGOpen) lpAGOpen;
extern decltype(&::AGClose) lpAGClose;
extern decltype(&::GSCloseServer) lpGSCloseServer;
extern decltype(&::AGAmp) lpAGAmp;
extern decltype(&::AGLabels) lpAGLabels;
extern decltype(&::AGLegend) lpAGLegend;
extern decltype(&::AGReset) lpAGReset;
extern decltype(&::AGShow) lpAGShow;
extern decltype(&::AGTitleG) lpAGTitleG;
extern decltype(&::AGTitleX) lpAGTitleX;
extern decltype(&::AGTitleY) lpAGTitleY;
extern decltype(&::AGDist) lpAGDist;
extern decltype(&::GSOpenWin) lpGSOpenWin;
extern decltype(&::GSDataScale) lpGSDataScale;
extern decltype(&::GSCloseWin) lpGSCloseWin;
extern decltype(&::GSClipWrite) lpGSClipWrite;

// Loads, binds and opens the component: 1 when it is open, else 0 with
// nothing left loaded. No message is shown. Called while open, it first
// closes the open binding, so that no module use and no open server is lost.
int16_t FilterInitGSW();
// Closes and releases an open component; does nothing otherwise. Returns 1.
int16_t FilterGSWClose();

}  // namespace zav

#endif  // ZAV_CHART_BINDING_H
