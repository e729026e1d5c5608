// Reshaping exports: row and column insertion, transpose, template fill.
#include "call.h"
#include "insert.h"
#include "template.h"
#include "transpose.h"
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
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavMatrixTranspose_C(lpData, size, lpSep);
  });
}

ZAVAPI int32_t ZAVTEMPLATE_C(char *lpData, const char *lpTemp, int32_t size,
                             int32_t StartRow, int32_t StartCol, int32_t EndRow,
                             int32_t EndCol, const char *lpSep) {
  return zav::LegacyCall(int32_t{0}, [&] {
    return zav::ZavTemplate_C(lpData, lpTemp, size, StartRow, StartCol, EndRow,
                              EndCol, lpSep);
  });
}

}  // extern "C"
