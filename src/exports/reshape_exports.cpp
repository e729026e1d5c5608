// Reshaping exports: row and column insertion, transpose, template fill.
// Each is an adapter over its zav_ function.
#include <cstring>

#include "call.h"
#include "insert.h"
#include "template.h"
#include "transpose.h"
#include "zav.h"
#include "zavlib.h"

namespace {

// The legacy insertions check both blocks and repair their ends in the
// host's buffers (the source's too, which the modern calls leave alone),
// then insert through the zav_ function.
bool CheckAndRepair(char *lpDest, int32_t Dsize, char *lpSour, int32_t Ssize) {
  // The destination comes first, so it may already be repaired when the source is refused. A null
  // lpSour skips the source check, which the constant column insertion relies on.
  if (!zav::CheckEndOfFile(lpDest, Dsize) ||
      (lpSour != nullptr && !zav::CheckEndOfFile(lpSour, Ssize))) {
    // Recorded in the caller's open report and shown once the call is over, so this helper belongs
    // inside a LegacyCall body.
    zav::NoFitMsg();
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

ZAVAPI int32_t ZAVINSERTROW_C(char *lpDest, int32_t Dsize, int32_t Drow,
                              char *lpSour, int32_t Ssize, int32_t Srow,
                              const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    // Both blocks must be known to hold a zero within their sizes before the repair and the strlen
    // calls below read them.
    if (!zav::ValidBlock(lpDest, Dsize) || !zav::ValidBlock(lpSour, Ssize)) return 0;
    if (!CheckAndRepair(lpDest, Dsize, lpSour, Ssize)) return 0;
    const zav_options options = zav::LegacyOptions(Sep);
    // The lengths are measured after the repair, which can change where a text ends. Only the
    // destination's size is passed on, since only that table grows.
    return zav_insert_row(lpDest, std::strlen(lpDest), static_cast<size_t>(Dsize), Drow,
                          lpSour, std::strlen(lpSour), Srow, &options, nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

// Returns 1 when done, 0 on failure and -1 for a column below 1. The argument order differs from
// ZAVINSERTROW_C: here the destination position follows the source block.
ZAVAPI int32_t ZAVINSERTCOL_C(char *lpDest, int32_t Dsize, char *lpSour,
                              int32_t Ssize, int32_t Dcol, int32_t Scol,
                              const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    if (!zav::ValidBlock(lpDest, Dsize) || !zav::ValidBlock(lpSour, Ssize)) return 0;
    // A Dcol of 0 returns -1, sets the last status to ZAV_BAD_POSITION and leaves both buffers
    // unchanged.
    if (Dcol < 1) {  // before any repair, the wait cursor shown all the same
      const zav::WaitCursor wait;
      zav::ReportStatus(ZAV_BAD_POSITION);
      return -1;
    }
    if (!CheckAndRepair(lpDest, Dsize, lpSour, Ssize)) return 0;
    const zav_options options = zav::LegacyOptions(Sep);
    return zav_insert_column(lpDest, std::strlen(lpDest), static_cast<size_t>(Dsize), Dcol,
                             lpSour, std::strlen(lpSour), Scol, &options, nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

ZAVAPI int32_t ZAVINSERTCONSTCOL_C(char *lpDest, int32_t Dsize,
                                   const char *lpSour, int32_t Ssize,
                                   int32_t Dcol, int32_t Scol, const char *Sep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    if (!zav::ValidBlock(lpDest, Dsize) || !zav::ValidBlock(lpSour, Ssize)) return 0;
    if (Dcol < 1) {  // before any repair, the wait cursor shown all the same
      const zav::WaitCursor wait;
      zav::ReportStatus(ZAV_BAD_POSITION);
      return -1;
    }
    // Only the destination is repaired: the source is const here, so the helper gets a null
    // pointer in its place.
    if (!CheckAndRepair(lpDest, Dsize, nullptr, 0)) return 0;
    const zav_options options = zav::LegacyOptions(Sep);
    return zav_insert_constant_column(lpDest, std::strlen(lpDest), static_cast<size_t>(Dsize),
                                      Dcol, lpSour, std::strlen(lpSour), Scol, &options,
                                      nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

ZAVAPI int32_t ZAVMATRIXTRANSPOSE_C(char *lpData, int32_t size, const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    // Not const, because LegacyText adds ZAV_TEXT_CHECKED to the flags. Passing these same options
    // on spares zav_transpose a second search for zero bytes.
    zav_options options = zav::LegacyOptions(lpSep);
    size_t length = 0;
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0;
    return zav_transpose(lpData, length, static_cast<size_t>(size), &options,
                         nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

ZAVAPI int32_t ZAVTEMPLATE_C(char *lpData, const char *lpTemp, int32_t size,
                             int32_t StartRow, int32_t StartCol, int32_t EndRow,
                             int32_t EndCol, const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&]() -> int32_t {
    zav_options options = zav::LegacyOptions(lpSep);
    size_t length = 0;
    // Supplies the length for the call below; a block without a zero within size ends here with 0,
    // before the template is used.
    if (!zav::LegacyText(lpData, size, &options, &length)) return 0;
    // Filled by position, so the order must stay that of zav_rect's fields: start row, start
    // column, end row, end column.
    const zav_rect range{StartRow, StartCol, EndRow, EndCol};
    return zav_template(lpData, length, static_cast<size_t>(size), lpTemp, &range,
                        &options, nullptr) == ZAV_OK
               ? 1
               : 0;
  });
}

}  // extern "C"
