// Cross-tab and result hand-off exports: the cross-tab is an adapter over
// zav_crosstab whose title line becomes a result handle.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "call.h"
#include "crosstab.h"
#include "handoff.h"
#include "shared_state.h"
#include "zav.h"
#include "zavlib.h"

extern "C" {

ZAVAPI uint16_t ZAVCROSSTAB_C(char *lpData, int32_t size, int16_t row,
                              const char *lpRow, int16_t title,
                              const char *lpTitle, int16_t ValCol,
                              const char *lpSep) {
  return zav::LegacyCall(uint16_t{0}, [&]() -> uint16_t {
    zav_options options = zav::LegacyOptions(lpSep);
    size_t length = 0;
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0;
    // The title line holds each title once: it is shorter than the table
    // or the list of titles, with a separator and CR LF.
    // Its buffer is left uninitialised: only the bytes of the line are
    // touched.
    const std::string original(lpData, length);
    const size_t line_room = length + (lpTitle != nullptr ? std::strlen(lpTitle) : 0) + 8;
    const std::unique_ptr<char[]> line(new char[line_room]);
    size_t line_length = 0;
    if (zav_crosstab(lpData, length, static_cast<size_t>(size), row, lpRow, title, lpTitle,
                     ValCol, &options, line.get(), line_room, &line_length,
                     nullptr) != ZAV_OK)
      return 0;
    // The title line becomes a result handle; without one, the call did not
    // do its work and the host's block goes back to what it was.
    zav::GlobalBlock handle = zav::GlobalBlock::Alloc(static_cast<uint32_t>(line_length) + 1);
    if (!handle) {
      std::memcpy(lpData, original.c_str(), length + 1);
      zav::ErrMsg();
      return 0;
    }
    std::memcpy(handle.Lock(), line.get(), line_length);
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    return zav::IssueResultHandle(handle.Release());
  });
}

ZAVAPI void ZAVFILTERGETDATA_C(char *p, int32_t size, uint16_t hData) {
  zav::LegacyCall(0, [&] {
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    zav::ZavFilterGetData_C(p, size, hData);
    return 0;
  });
}

ZAVAPI int32_t ZAVFILTERGETDATASIZE_C(uint16_t hData) {
  return zav::LegacyCall(int32_t{0}, [&] {
    std::lock_guard<std::mutex> handles(zav::HandleMutex());
    return zav::ZavFilterGetDataSize_C(hData);
  });
}

}  // extern "C"
