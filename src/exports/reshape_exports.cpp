// Reshaping exports: row and column insertion, transpose, template fill.
// Transpose and template fill are adapters over their zav_ functions; the
// insertions run their bodies in the legacy frame, since they repair the
// host's source block in place, which the modern calls never change.
#include <cstring>

#include "call.h"
#include "insert.h"
#include "template.h"
#include "transpose.h"
#include "zav.h"
#include "zavlib.h"

extern "C" {

ZAVAPI int32_t ZAVINSERTROW_C(char *lpDest, int32_t Dsize, int32_t Drow,
                              char *lpSour, int32_t Ssize, int32_t Srow,
                              const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavInsertRow_C(lpDest, Dsize, Drow, lpSour, Ssize, Srow, Sep);
  });
}

ZAVAPI int32_t ZAVINSERTCOL_C(char *lpDest, int32_t Dsize, char *lpSour,
                              int32_t Ssize, int32_t Dcol, int32_t Scol,
                              const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavInsertCol_C(lpDest, Dsize, lpSour, Ssize, Dcol, Scol, Sep);
  });
}

ZAVAPI int32_t ZAVINSERTCONSTCOL_C(char *lpDest, int32_t Dsize,
                                   const char *lpSour, int32_t Ssize,
                                   int32_t Dcol, int32_t Scol, const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavInsertConstCol_C(lpDest, Dsize, lpSour, Ssize, Dcol, Scol, Sep);
  });
}

ZAVAPI int32_t ZAVMATRIXTRANSPOSE_C(char *lpData, int32_t size, const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    if (!zav::ValidBlock(lpData, size)) return 0;
    const zav_options options = zav::LegacyOptions(lpSep);
    return zav_transpose(lpData, std::strlen(lpData), static_cast<size_t>(size), &options,
                         nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

ZAVAPI int32_t ZAVTEMPLATE_C(char *lpData, const char *lpTemp, int32_t size,
                             int32_t StartRow, int32_t StartCol, int32_t EndRow,
                             int32_t EndCol, const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    if (!zav::ValidBlock(lpData, size)) return 0;
    const zav_options options = zav::LegacyOptions(lpSep);
    const zav_rect range{StartRow, StartCol, EndRow, EndCol};
    return zav_template(lpData, std::strlen(lpData), static_cast<size_t>(size), lpTemp, &range,
                        &options, nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

}  // extern "C"
