/*
 * zavlib — table operations on delimited text held in the host's buffer.
 *
 * Conventions
 * -----------
 * Data block: a zero-terminated byte string in a buffer the host owns. Every
 *   row ends with CR LF; the fields of a row are split by one separator byte.
 *   There is no quoting: every separator byte splits. The host passes the
 *   buffer's address and its capacity `size` in bytes.
 * Separator text `lpSep`: NULL or "" or "\\t" (backslash, t) mean TAB;
 *   otherwise its first byte is the separator.
 * Widths: every count, row, column, offset and `size` is int32_t; "small"
 *   integers (options, chart counts) are int16_t; memory handles handed to the
 *   host are uint16_t. Nothing at this boundary uses C `long`.
 * Ownership: operations that produce a table rewrite the host's buffer in
 *   place and never write a byte at or beyond lpData + size. A result that
 *   would not fit leaves the buffer as it was, reports "result does not fit
 *   in buffer" through the message hook and returns the operation's failure
 *   value. A NULL block, a size of 0 or less, or a block whose terminating zero
 *   lies beyond `size` is refused with the message "invalid data block".
 * Failures: an operation that cannot proceed shows a message (below) and
 *   returns 0 (0.0 for the aggregates, or the value its contract names).
 *   "memory error" (caption "error") reports an allocation that failed.
 * Threads: every export takes one process-wide lock for its whole run, so
 *   calls from several threads are serialised.
 *
 * Host hooks
 * ----------
 * ZavSetMessageHook: every message box of the library goes through the hook
 *   when one is set. `caption` is NULL for a box without a caption of its own,
 *   `style` is the Windows MB_* value, and the result is the button chosen
 *   (IDOK = 1). With no hook the text is written to standard error as
 *   "caption: text" (or "text") and the answer is IDOK.
 * Environment: ZAVLIB_MODULE_PATH (folders searched for run-time modules),
 *   ZAVLIB_CLIPBOARD_DIR (where charts are left), ZAVLIB_WININI (the profile
 *   file that plays WIN.INI).
 */
#ifndef ZAVLIB_H
#define ZAVLIB_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define ZAVAPI __stdcall
#else
#define ZAVAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- host hooks -------------------------------------------------------- */

typedef int16_t (*ZavMessageHook)(void *ctx, const char *text,
                                  const char *caption, uint32_t style);

/* Routes every message box through `hook` (NULL restores the default). */
void ZavSetMessageHook(ZavMessageHook hook, void *ctx);

/* ---- library frame ------------------------------------------------------ */

/* Version check against the library version 1: returns 1 when `ver` equals
 * it, -1 when `ver` is smaller, -2 when it is greater. */
ZAVAPI int32_t ZAVLIBVER_C(int32_t ver);

/* Unload entry kept for hosts that call it; does nothing. */
ZAVAPI int16_t WEP(int16_t bSystemExit);

/* ---- range statistics --------------------------------------------------- */

/* Sum, average, maximum and minimum of the numbers in the rectangle
 * (SRow, SCol)-(ERow, ECol), 1-based; a start and end of 0 mean the whole
 * extent. A cell takes part when its value is not 0 or its trimmed text
 * begins with "0"; a cell is read on its first 300 bytes. On success the
 * buffer is replaced by the value in "%f" format followed by CR LF, and the
 * value is returned. A bad rectangle shows its message ("Error in Row and
 * Column number", "Start Row bigger than End Row", "Start Column bigger than
 * End Column", "End Row must zero if Start Row is zero", "End Col must zero if
 * Start Col is zero") and returns 0.0 with the buffer holding the table. */
ZAVAPI double ZAVGETSUM_C(char *lpData, int32_t size, int32_t SRow,
                          int32_t SCol, int32_t ERow, int32_t ECol,
                          const char *lpSep);
ZAVAPI double ZAVGETAVERAGE_C(char *lpData, int32_t size, int32_t SRow,
                              int32_t SCol, int32_t ERow, int32_t ECol,
                              const char *lpSep);
ZAVAPI double ZAVGETMAX_C(char *lpData, int32_t size, int32_t SRow,
                          int32_t SCol, int32_t ERow, int32_t ECol,
                          const char *lpSep);
ZAVAPI double ZAVGETMIN_C(char *lpData, int32_t size, int32_t SRow,
                          int32_t SCol, int32_t ERow, int32_t ECol,
                          const char *lpSep);

/* ---- SQL-like filter --------------------------------------------------- */

/* Filters the block in place, in this order: keeps the rows whose cell in
 * the `Where` column satisfies the condition, orders them by the `Order` key,
 * rebuilds every row from the `Select` columns, and drops repeated rows when
 * `Select` begins with the word distinct. Column references are 1-based
 * numbers and always name the columns of the block as passed.
 *   Where:  COL OP VALUE with OP one of = > < >= <= <> (no space inside the
 *           operator); a VALUE in single quotes is compared as text (byte
 *           order, case-sensitive, cell cut at 400 bytes and not trimmed),
 *           any other as a number. Rows lacking the column stay; "==", "=>"
 *           and ">>" keep no row that has the column.
 *   Order:  COL, COL TYPE, COL desc or COL desc TYPE, TYPE being integer,
 *           float or numeric (default text); only the key before the first
 *           comma counts. Integer and float keys of value 0 compare equal to
 *           every key; rows lacking the key column follow the others in
 *           their order. The text is trimmed of spaces in the caller's
 *           buffer.
 *   Select: [distinct] followed by * (all columns) or COL,COL,...; items
 *           that are not numbers are dropped, a column may repeat, and a
 *           column a row lacks gives an empty field.
 * `Columns` is not interpreted. Returns the number of result columns, or 0:
 * "memory error" when the first work block cannot be had, "result does not
 * fit in buffer" when the projected rows would not fit in `size` (the block
 * is then as it was after the end repair), and a message naming the clause
 * when an order-by word, a select item or the where column is longer than
 * 299 characters or the where value longer than 400 (the block unchanged). */
ZAVAPI int32_t ZAVSQLFILTER_C(char *lpData, int32_t size, const char *Select,
                              char *Order, const char *Where, const char *Sep,
                              const char *Columns);

/* ---- string search ------------------------------------------------------ */

/* ---- row and column insertion, transpose, template fill ------------------ */

/* ---- cross-tabulation and result hand-off -------------------------------- */

/* ---- charts --------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* ZAVLIB_H */
