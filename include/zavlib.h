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
 * Memory: work blocks (indexes, copies of the table) are the library's
 *   own. The 32-bit Windows DLL handles blocks of up to ZAV_LARGEST_BLOCK
 *   bytes (512 MiB) in a host without the large-address-aware flag, whose
 *   address space is 2 GiB; larger tables fail with "memory error". A block
 *   takes at most 1/8 more address space than it holds. The 64-bit builds
 *   handle every size that int32_t counts.
 *
 * Host hooks
 * ----------
 * ZavSetMessageHook: every message box of the library goes through the hook
 *   when one is set. `caption` is NULL for a box without a caption of its own,
 *   `style` is the Windows MB_* value, and the result is the button chosen
 *   (IDOK = 1). With no hook the text is written to standard error as
 *   "caption: text" (or "text") and the answer is IDOK; on Windows the
 *   system's message box (MessageBoxA) is shown and answers.
 * Environment: ZAVLIB_MODULE_PATH (folders searched for run-time modules:
 *   ':'-separated and the only folders searched when set, on Windows
 *   ';'-separated and searched after the folder of ZAVLIB.DLL, before the
 *   system folder; never the current directory), ZAVLIB_CLIPBOARD_DIR
 *   (where charts are left), ZAVLIB_WININI (the profile file that plays
 *   WIN.INI).
 */
#ifndef ZAVLIB_H
#define ZAVLIB_H

#include <stdint.h>

/* The largest work block the 32-bit Windows DLL is tested with. */
#define ZAV_LARGEST_BLOCK (1u << 29)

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
/* The type of the four aggregates. */
typedef double(ZAVAPI *ZavAggregate)(char *lpData, int32_t size, int32_t SRow,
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

/* Finds SearStr in the cells from row `row` and column `col` (1-based) to the
 * last row and column of the table. `option` bits: 1 visits column by column
 * (else row by row), 2 compares case-sensitively (else ASCII letters are
 * folded), 4 lets the text stand anywhere in the cell (else it must equal the
 * whole cell; in that mode an empty search text hits the empty cells, and in
 * the other it hits every non-empty cell). A cell is compared on its first
 * 1000 bytes. On return the buffer holds the match list, one line per hit in
 * visiting order: row, separator, column, CR LF (an empty text when nothing
 * was found); the result is the number of hits. A row or column below 1
 * shows "Error in row or column number" and returns 0 with the buffer
 * untouched; a memory error or a list that does not fit returns 0 with the
 * buffer holding the table. */
ZAVAPI int32_t ZAVSEARCHSTRING_C(char *lpData, int32_t size, const char *SearStr,
                                 int32_t row, int32_t col, int16_t option,
                                 const char *lpSep);

/* ---- row and column insertion, transpose, template fill ------------------ */

/* Inserts row Srow of the source block lpSour (buffer of Ssize bytes) before
 * row Drow of the target block lpDest (buffer of Dsize bytes), both 1-based;
 * whole rows move, whatever their fields. The ends of both blocks are
 * repaired first (a last row without CR LF gets one). A Drow beyond the last
 * row appends the row after the target's last row; an Srow beyond the
 * source's rows inserts nothing. Returns 1 when done; 0 when Drow or Srow is
 * below 1 (no message; the ends may already be repaired), when memory runs
 * out (no message), or when the result would not fit in Dsize ("result does
 * not fit in buffer", the target unchanged apart from its end repair). */
ZAVAPI int32_t ZAVINSERTROW_C(char *lpDest, int32_t Dsize, int32_t Drow,
                              char *lpSour, int32_t Ssize, int32_t Srow,
                              const char *Sep);

/* Inserts a new column before column Dcol of the target block (a Dcol beyond
 * the first row's fields appends a last column). With Scol >= 1 each target
 * row k takes field Scol of source row k: an empty cell when that field or
 * row is missing (when appending, such a row gets no new field, except that
 * the row just after the source's last row still offers an empty field 1).
 * With Scol <= 0 the whole source text, after its end repair and with its
 * CR LF, is inserted in every row. A target row too short to have field
 * Dcol gets empty fields up to column Dcol - 1 and the new cell after them.
 * Text after the target's last CR LF is kept at the end. Returns -1 when
 * Dcol is below 1 (no message, nothing changed), else after repairing the
 * ends of both blocks 1 when done, 0 after "memory error" or after "result
 * does not fit in buffer" (the target unchanged apart from its end repair). */
ZAVAPI int32_t ZAVINSERTCOL_C(char *lpDest, int32_t Dsize, char *lpSour,
                              int32_t Ssize, int32_t Dcol, int32_t Scol,
                              const char *Sep);

/* As ZAVINSERTCOL_C, but the source is any zero-terminated text within Ssize
 * bytes and is never changed: with Scol <= 0 (the usual call) the whole text,
 * of any length, becomes the new cell of every row; with Scol >= 1 cells are
 * taken from the source rows as ZAVINSERTCOL_C does, a last source row
 * without CR LF included. Only the target's end is repaired. */
ZAVAPI int32_t ZAVINSERTCONSTCOL_C(char *lpDest, int32_t Dsize,
                                   const char *lpSour, int32_t Ssize,
                                   int32_t Dcol, int32_t Scol, const char *Sep);

/* Transposes the block in place after repairing its end: column k becomes
 * row k, so m rows of n fields become n rows of m fields (cells are read by
 * the cell index, as if every row had the first row's number of fields).
 * Text after the last CR LF is kept at the end. The wait cursor shows only
 * while the new text is built. Returns 1 when it ran, also when memory for
 * the new text ran out ("memory error", the block as it was); 0 when memory
 * for the table of result rows ran out ("memory error"), or when the result
 * would not fit in `size` ("result does not fit in buffer", the buffer
 * unchanged apart from its end repair). */
ZAVAPI int32_t ZAVMATRIXTRANSPOSE_C(char *lpData, int32_t size,
                                    const char *lpSep);

/* Rewrites the cells of rows StartRow..EndRow and columns StartCol..EndCol
 * (1-based; 0:0 means all rows or all columns) through the edit mask lpTemp:
 * X any character, A a letter, U a letter upper-cased, L a letter
 * lower-cased, N a letter or digit, 9 a digit, # a digit, + or - (the letters
 * also in lower case); a cell character that does not fit its placeholder is
 * dropped; a backslash before a placeholder writes it literally; every other
 * mask character is written as it stands; cell characters left over are
 * dropped and, once the cell is used up, the rest of the mask writes only its
 * literals. Other cells stay as they are. Rows are limited to 32000 and
 * columns to 999: a bad range shows "Incorrect row information !" (checked
 * first) or "Incorrect Column information !" and returns 0 with the buffer
 * untouched. On success every row has the first row's number of fields, the
 * buffer is zero after the new text up to `size`, and the result is 1. 0
 * after "memory error" (shown twice when the cell index could not be built)
 * or "result does not fit in buffer" (buffer unchanged apart from its end
 * repair). */
ZAVAPI int32_t ZAVTEMPLATE_C(char *lpData, const char *lpTemp, int32_t size,
                             int32_t StartRow, int32_t StartCol,
                             int32_t EndRow, int32_t EndCol,
                             const char *lpSep);

/* ---- cross-tabulation and result hand-off -------------------------------- */

/* Cross table of the records (rows) of the block: column `row` gives the row
 * headings, column `title` the titles, column `ValCol` the values (1-based).
 * lpRow and lpTitle, when not empty, are ";"-separated lists that fix the
 * headings and titles and their order (records with other ones are
 * skipped); otherwise they are taken from the data in order of first
 * occurrence. On success the buffer holds the body, one line per heading:
 * the heading, one field per title and an always empty last field, CR LF;
 * the values of one cell read newest first, joined by ",". Texts count by
 * their first 400 bytes; records with a missing or empty heading, title or
 * value are skipped. The result is a result handle holding the title line
 * (a separator, the titles joined by separators, CR LF), to be fetched once
 * with ZAVFILTERGETDATA_C. 0 on failure ("memory error", or a body that does
 * not fit), the buffer then holding the table. */
ZAVAPI uint16_t ZAVCROSSTAB_C(char *lpData, int32_t size, int16_t row,
                              const char *lpRow, int16_t title,
                              const char *lpTitle, int16_t ValCol,
                              const char *lpSep);

/* Size of a buffer for the text of result handle hData: its bytes plus one.
 * 0 for 0 and for a handle that is not an unfetched result handle. */
ZAVAPI int32_t ZAVFILTERGETDATASIZE_C(uint16_t hData);

/* Copies the text of result handle hData, without its leading spaces, and a
 * zero into p, then frees the handle. A handle that is not an unfetched
 * result handle (0, fetched already, never issued) is ignored: nothing is
 * written or freed. When the text and its zero do not fit in `size` bytes,
 * p is left as it was, "result does not fit in buffer" is shown and the
 * handle stays valid for another try. */
ZAVAPI void ZAVFILTERGETDATA_C(char *p, int32_t size, uint16_t hData);

/* ---- charts --------------------------------------------------------------- */

/* The chart component GSWDLL.DLL (libgswdll.so, found by the rules of
 * ZAVLIB_MODULE_PATH) is loaded and opened by FILTERINITGSW: it returns 1
 * when the component is loaded, bound (all 18 entry points) and open, else 0
 * with nothing left loaded and no message. Called while open, it closes the
 * open binding first and opens it afresh. FILTERGSWCLOSE closes and releases
 * an open component, does nothing otherwise, and returns 1. Every chart call
 * opens and closes the component itself. */
ZAVAPI int16_t FILTERINITGSW(void);
ZAVAPI int16_t FILTERGSWCLOSE(void);

/* The types of the chart exports, for hosts that choose the kind at run
 * time: every series chart is a ZavSeriesChart, both pies ZavPieChart. */
typedef int32_t(ZAVAPI *ZavSeriesChart)(char *lpBuf, int32_t size, char *range,
                                        const char *LabelCol, const char *LegendRow,
                                        int32_t style, const char *Title,
                                        const char *XTitle, const char *YTitle,
                                        int16_t nColor, const int16_t *ColorArr,
                                        const char *lpSep);
typedef int32_t(ZAVAPI *ZavPieChart)(char *lpBuf, int32_t size, char *range,
                                     const char *LabelCol, int32_t Percent,
                                     const char *Title, const char *XTitle,
                                     const char *YTitle, int16_t nColor,
                                     const int16_t *ColorArr, const char *lpSep);

/* Series charts: 2-D and 3-D bar, Gantt, line, logarithmic, area, scatter,
 * polar and high-low-close charts of the cells of `range` ("B2:D10": first
 * cell, colon, last cell; column letters, then the row number). The range
 * text is upper-cased in the host's buffer. `LabelCol` names the column
 * whose cells label the range rows ("A".."ZZ"; "" for none); `LegendRow` is
 * the decimal number of the row whose cells name the range columns ("" for
 * none). `style` holds the chart's style bits (low 16 bits):
 *   bar, 3-D bar, high-low-close: 0x0001 0x0002 0x0004 0x0008, bar also
 *     0x0010 0x0020 0x0040;  Gantt, area, polar, line, log: 0x0001 0x0002
 *     0x0004;  scatter: 0x0001 0x0002;
 * and the statistics asked of line and log charts (0x0008 0x0010 0x0020
 * 0x0040) and scatter charts (0x0004 0x0008 0x0010 0x0020). The titles are
 * drawn when not empty; `nColor` > 0 colour indices are taken from
 * `ColorArr`. The chart is left on the clipboard (Linux: the folder
 * ZAVLIB_CLIPBOARD_DIR; Windows: the system clipboard, as CF_DIB,
 * CF_ENHMETAFILE and "PNG"); the result is 1, or 0 when the component cannot be opened, the range is
 * unreadable (no ':', a bad cell, over 31 characters), its first cell lies
 * after its last, it spans more than 32767 rows or columns, or memory ran
 * out ("memory error"). The block's last row gets its CR LF as for every
 * table operation. */
ZAVAPI int32_t ZAV2DBARCHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, const char *LegendRow,
                               int32_t style, const char *Title,
                               const char *XTitle, const char *YTitle,
                               int16_t nColor, const int16_t *ColorArr,
                               const char *lpSep);
ZAVAPI int32_t ZAV3DBARCHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, const char *LegendRow,
                               int32_t style, const char *Title,
                               const char *XTitle, const char *YTitle,
                               int16_t nColor, const int16_t *ColorArr,
                               const char *lpSep);
ZAVAPI int32_t ZAVGANTTCHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, const char *LegendRow,
                               int32_t style, const char *Title,
                               const char *XTitle, const char *YTitle,
                               int16_t nColor, const int16_t *ColorArr,
                               const char *lpSep);
ZAVAPI int32_t ZAVLINECHART_C(char *lpBuf, int32_t size, char *range,
                              const char *LabelCol, const char *LegendRow,
                              int32_t style, const char *Title,
                              const char *XTitle, const char *YTitle,
                              int16_t nColor, const int16_t *ColorArr,
                              const char *lpSep);
ZAVAPI int32_t ZAVLOGCHART_C(char *lpBuf, int32_t size, char *range,
                             const char *LabelCol, const char *LegendRow,
                             int32_t style, const char *Title,
                             const char *XTitle, const char *YTitle,
                             int16_t nColor, const int16_t *ColorArr,
                             const char *lpSep);
ZAVAPI int32_t ZAVAREACHART_C(char *lpBuf, int32_t size, char *range,
                              const char *LabelCol, const char *LegendRow,
                              int32_t style, const char *Title,
                              const char *XTitle, const char *YTitle,
                              int16_t nColor, const int16_t *ColorArr,
                              const char *lpSep);
/* A scatter chart places range row j at x = j and draws no row labels. */
ZAVAPI int32_t ZAVSCATTERCHART_C(char *lpBuf, int32_t size, char *range,
                                 const char *LabelCol, const char *LegendRow,
                                 int32_t style, const char *Title,
                                 const char *XTitle, const char *YTitle,
                                 int16_t nColor, const int16_t *ColorArr,
                                 const char *lpSep);
ZAVAPI int32_t ZAVPOLARCHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, const char *LegendRow,
                               int32_t style, const char *Title,
                               const char *XTitle, const char *YTitle,
                               int16_t nColor, const int16_t *ColorArr,
                               const char *lpSep);
ZAVAPI int32_t ZAVHLCCHART_C(char *lpBuf, int32_t size, char *range,
                             const char *LabelCol, const char *LegendRow,
                             int32_t style, const char *Title,
                             const char *XTitle, const char *YTitle,
                             int16_t nColor, const int16_t *ColorArr,
                             const char *lpSep);

/* 2-D and 3-D pies of the row sums of `range`: one slice per range row.
 * With `LabelCol`, its cells name the slices (labels and legend);
 * `Percent` 1 draws a percentage pie, whose slices carry the legend only.
 * Otherwise as the series charts. */
ZAVAPI int32_t ZAV2DPIECHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, int32_t Percent,
                               const char *Title, const char *XTitle,
                               const char *YTitle, int16_t nColor,
                               const int16_t *ColorArr, const char *lpSep);
ZAVAPI int32_t ZAV3DPIECHART_C(char *lpBuf, int32_t size, char *range,
                               const char *LabelCol, int32_t Percent,
                               const char *Title, const char *XTitle,
                               const char *YTitle, int16_t nColor,
                               const int16_t *ColorArr, const char *lpSep);

#ifdef __cplusplus
}
#endif

#endif /* ZAVLIB_H */
