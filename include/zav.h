/*
 * zav — the table operations of zavlib as plain functions with statuses.
 *
 * The same operations as the exports of zavlib.h, for hosts that want to
 * tell a result from a failure without message boxes:
 *
 * Conventions
 * -----------
 * Table: `table` points to `length` bytes of delimited text in a buffer of
 *   `capacity` bytes that the host owns. Rows end with CR LF, fields are split
 *   by the separator byte, and there is no quoting (see zavlib.h). The text
 *   must not hold a zero byte; it need not be zero-terminated: the functions
 *   write a zero at table[length] first, so `capacity` must exceed `length`.
 *   Operations whose result is a table rewrite the buffer in place and never
 *   write a byte at or beyond table + capacity; the others change the table
 *   only by the end repair that every operation makes (a last row without
 *   CR LF gets one; trailing spaces and tabs after it give way to it).
 *   Tables are limited to 2 GiB - 1 bytes; a larger capacity is used up to
 *   that limit.
 * Options: `options` may be NULL for the defaults (separator TAB, one
 *   thread, no flags). The separator is one byte, 0 meaning TAB; it travels
 *   with each call, and no call leaves state behind for the next one.
 * Results: every function returns a zav_status. On ZAV_OK the out-parameters
 *   hold the result and `result->length` the length of the table's text
 *   after the call (a zero follows it). On failure the table is as it was
 *   apart from the end repair, the out-parameters other than `result` are
 *   untouched, and for ZAV_NO_FIT `result->needed` holds the capacity that
 *   the result needs (0 when even that could not be found out).
 *   `result` may be NULL when the host needs neither.
 * Messages: these functions never show a message and never call the host's
 *   message hook; zav_status_text gives the text that the zavlib.h exports
 *   show for the same failure.
 * Threads: the table operations share no state, so calls on different
 *   threads run side by side: no lock is held for a call (the table of
 *   memory blocks is locked only for the instant of each allocation). The
 *   charts share the one chart component and are drawn one at a time.
 */
#ifndef ZAV_H
#define ZAV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zav_status {
  ZAV_OK = 0,
  ZAV_BAD_INPUT = 1,  /* NULL table, no room for its zero, a zero byte in
                         the text, a table of 2 GiB or more */
  ZAV_NO_FIT = 2,     /* the result would not fit in `capacity` */
  ZAV_NO_MEMORY = 3,  /* a work block could not be had */
  ZAV_COMPONENT = 4,  /* the chart component could not be loaded or opened,
                         or refused a call (window, values, drawing, clipboard) */
  /* Rectangles of the statistics (see zav_stats). */
  ZAV_BAD_RANGE = 5,           /* a row or column below 0 */
  ZAV_START_ROW_AFTER_END = 6, /* first row after last row */
  ZAV_START_COL_AFTER_END = 7, /* first column after last column */
  ZAV_END_ROW_NOT_ZERO = 8,    /* first row 0 (all) but last row not 0 */
  ZAV_END_COL_NOT_ZERO = 9,    /* first column 0 (all) but last column not 0 */
  ZAV_BAD_CELL = 10,           /* search: start row or column below 1 */
  ZAV_BAD_TEMPLATE_ROWS = 11,  /* template: rows not 0:0 nor within 1..32000 */
  ZAV_BAD_TEMPLATE_COLUMNS = 12, /* template: columns not 0:0 nor within 1..999 */
  /* Filter clauses beyond their fixed limits. */
  ZAV_WHERE_COLUMN_TOO_LONG = 13, /* where column text over 299 characters */
  ZAV_WHERE_VALUE_TOO_LONG = 14,  /* where value over 400 characters */
  ZAV_ORDER_WORD_TOO_LONG = 15,   /* an order-by word over 299 characters */
  ZAV_SELECT_ITEM_TOO_LONG = 16,  /* a select item over 299 characters */
  ZAV_BAD_POSITION = 17,    /* insertion: a row or column number below 1 */
  ZAV_BAD_CHART_RANGE = 18, /* chart range text unreadable, reversed or over
                               32767 rows or columns */
  ZAV_BAD_ARGUMENT = 19,    /* a NULL text, an unknown chart kind, or options
                               with unknown flags */
  ZAV_NOT_FOUND = 20,       /* profiles: no such key in the section */
  ZAV_NOT_WRITTEN = 21      /* profiles: the file could not be written, or
                               a name or the value cannot stand in it */
} zav_status;

/* The text of a status: for the failures that the zavlib.h exports report
 * by a message, exactly that message ("memory error", "result does not fit
 * in buffer", "Start Row bigger than End Row", ...); a text of our own for
 * the others. Never NULL; a static text. */
const char *zav_status_text(zav_status status);

/* The library's version as "MAJOR.MINOR.PATCH". */
const char *zav_version(void);

typedef struct zav_options {
  char separator;   /* the separator byte; 0 means TAB */
  int32_t threads;  /* the most threads a call may use; 0 or 1: the calling
                       thread only. zav_search, zav_stats, zav_table_shape,
                       zav_crosstab and the where and select of zav_filter
                       cut large tables into row parts read side by side,
                       and every call checks a large table for zero bytes
                       so; the result never depends on it */
  uint32_t flags;   /* 0, ZAV_TEXT_CHECKED, ZAV_NO_ZERO_FILL or both (others:
                       ZAV_BAD_ARGUMENT) */
} zav_options;

/* The host has made sure that the text holds no zero byte (zav_table_shape
 * said ZAV_OK for the same bytes, say): the call takes no pass of its own
 * to look for one, which for a large table costs as much as a simple
 * operation. A text that holds one anyway gives results that are not
 * defined, though no byte at or beyond table + capacity is written. */
#define ZAV_TEXT_CHECKED 1u

/* The host needs none of the buffer's bytes after the zero that ends the
 * result: zav_template then writes that zero but does not zero the rest of
 * the buffer up to `capacity`, which is left holding anything (parts of the
 * old text, say). Room that the result does not use is then never written,
 * so it costs no memory where the host's pages are fresh. Without the flag
 * the buffer is zero from the result's end up to `capacity`, as the
 * zavlib.h export leaves it. The other functions take the flag and are not
 * changed by it. */
#define ZAV_NO_ZERO_FILL 2u

typedef struct zav_result {
  size_t length;  /* bytes of the table's text after the call */
  size_t needed;  /* ZAV_NO_FIT: the capacity the result needs, or 0 */
} zav_result;

/* A rectangle of cells, 1-based and inclusive. A first and last row of 0
 * mean every row, a first and last column of 0 every column. */
typedef struct zav_rect {
  int32_t first_row, first_col, last_row, last_col;
} zav_rect;

/* ---- the table's shape ----------------------------------------------------- */

typedef struct zav_shape {
  int32_t rows;              /* rows that end with CR LF */
  int32_t columns;           /* fields of the first row (0 without rows) */
  int32_t ragged_rows;       /* rows with another number of fields */
  int32_t first_ragged_row;  /* the first of them (1-based), 0 for none */
} zav_shape;

/* The rows and columns of the table as the operations read it, and the rows
 * whose number of fields differs from the first row's: the operations
 * address cells as if every row had the first row's fields, so the cells of
 * such a table shift. The table is only read (`table` may be NULL for a
 * `length` of 0). Statuses: ZAV_BAD_INPUT (a zero byte in the text, 2 GiB
 * or more), ZAV_BAD_ARGUMENT. */
zav_status zav_table_shape(const char *table, size_t length, const zav_options *options,
                           zav_shape *shape);

/* ---- statistics ----------------------------------------------------------- */

typedef struct zav_stats_result {
  int64_t count;   /* cells that hold a number */
  double sum;      /* their sum, 0.0 when count is 0 */
  double average;  /* sum / count, 0.0 when count is 0 */
  double min;      /* the least and the greatest of them, 0.0 when count */
  double max;      /*   is 0 */
} zav_stats_result;

/* Count, sum, average, minimum and maximum of the numbers in `range` (NULL:
 * the whole table), in one pass. A cell holds a number when its value is not
 * 0 or its text, trimmed of spaces, begins with "0"; the value is read from
 * the cell's leading characters (first 300 bytes). Rows and columns beyond
 * the table are ignored; cells are addressed as if every row had the first
 * row's number of fields. The table changes only by its end repair.
 * Statuses: ZAV_BAD_RANGE, ZAV_START_ROW_AFTER_END, ZAV_START_COL_AFTER_END,
 * ZAV_END_ROW_NOT_ZERO, ZAV_END_COL_NOT_ZERO, ZAV_BAD_INPUT, ZAV_NO_FIT (no
 * room for the end repair). */
zav_status zav_stats(char *table, size_t length, size_t capacity, const zav_rect *range,
                     const zav_options *options, zav_stats_result *stats,
                     zav_result *result);

/* As zav_stats, for a table read in parts: `*stats` holds on entry the
 * statistics of the cells that came before (count, sum, min, max; the
 * average is not read), and on ZAV_OK those with the cells of `range` added,
 * in the same order of additions as one pass over the whole would make, so
 * the sum rounds as that pass's. A zeroed record starts a new pass. */
zav_status zav_stats_continue(char *table, size_t length, size_t capacity,
                              const zav_rect *range, const zav_options *options,
                              zav_stats_result *stats, zav_result *result);

/* ---- filter and search --------------------------------------------------- */

/* The SQL-like filter of ZAVSQLFILTER_C, with the same clause grammar and
 * reading (zavlib.h): rows failing `where` are dropped, the rest ordered by
 * `order`, rebuilt from `select` and made distinct on request. NULL clauses
 * are empty. The clause texts are not changed. `*columns` receives the
 * number of result columns. Statuses: ZAV_NO_MEMORY, ZAV_NO_FIT, the four
 * clause limits (ZAV_WHERE_COLUMN_TOO_LONG ...), ZAV_BAD_INPUT. */
zav_status zav_filter(char *table, size_t length, size_t capacity, const char *select,
                      const char *order, const char *where, const zav_options *options,
                      int32_t *columns, zav_result *result);

/* zav_filter on a table that stays where it is: the `length` bytes at
 * `source` are only read (never written, `source` may be NULL for a length
 * of 0) and the result is written at `out`, `capacity` bytes, which must
 * exceed `length` as zav_filter's capacity must. `out` then holds, with its
 * zero, exactly the text that zav_filter would have left in a buffer of
 * `capacity` bytes holding the source; `*columns`, the status and `*result`
 * (`length` of the text at `out`, `needed` on ZAV_NO_FIT) are zav_filter's
 * too. No byte at or past `out + capacity` is written. For a source that
 * ends with CR LF, the filter reads the rows from the source and writes
 * only its result: a large table is not copied first. Statuses as
 * zav_filter. */
zav_status zav_filter_into(const char *source, size_t length, char *out, size_t capacity,
                           const char *select, const char *order, const char *where,
                           const zav_options *options, int32_t *columns, zav_result *result);

/* Search flags, as the option bits of ZAVSEARCHSTRING_C. */
#define ZAV_SEARCH_BY_COLUMN 1 /* visit column by column, else row by row */
#define ZAV_SEARCH_CASE 2      /* compare case-sensitively, else ASCII-folded */
#define ZAV_SEARCH_PART 4      /* the text may stand anywhere in the cell */

/* Finds `text` in the cells from (row, col) to the last row and column and
 * replaces the table by the match list (row, separator, column, CR LF per
 * hit); `*hits` receives the number of hits, 0 with an empty table text when
 * there is none. A text that holds neither the separator nor CR or LF is
 * found in one pass over the table, which also does the zero-byte check
 * (ZAV_TEXT_CHECKED saves little here). Statuses: ZAV_BAD_CELL (row or col
 * below 1), ZAV_NO_MEMORY, ZAV_NO_FIT, ZAV_BAD_INPUT. */
zav_status zav_search(char *table, size_t length, size_t capacity, const char *text,
                      int32_t row, int32_t col, uint32_t flags, const zav_options *options,
                      int32_t *hits, zav_result *result);

/* ---- reshaping ------------------------------------------------------------- */

/* Inserts row `source_row` of the table `source` (source_length bytes, not
 * changed) before row `before_row` of the table, as ZAVINSERTROW_C does; a
 * row beyond the last appends, a source row beyond the source's rows inserts
 * nothing. Statuses: ZAV_BAD_POSITION (a row below 1), ZAV_NO_MEMORY,
 * ZAV_NO_FIT, ZAV_BAD_INPUT (also for a bad source). */
zav_status zav_insert_row(char *table, size_t length, size_t capacity, int32_t before_row,
                          const char *source, size_t source_length, int32_t source_row,
                          const zav_options *options, zav_result *result);

/* Inserts a column before column `before_col`, as ZAVINSERTCOL_C does:
 * field `source_col` of each source row, or with a source_col of 0 or less
 * the whole source text (its end repaired) in every row. Statuses as
 * zav_insert_row. */
zav_status zav_insert_column(char *table, size_t length, size_t capacity, int32_t before_col,
                             const char *source, size_t source_length, int32_t source_col,
                             const zav_options *options, zav_result *result);

/* As zav_insert_column, but as ZAVINSERTCONSTCOL_C: with a source_col of 0
 * or less the source text exactly as given becomes the new cell of every
 * row. */
zav_status zav_insert_constant_column(char *table, size_t length, size_t capacity,
                                      int32_t before_col, const char *source,
                                      size_t source_length, int32_t source_col,
                                      const zav_options *options, zav_result *result);

/* Transposes the table in place (ZAVMATRIXTRANSPOSE_C). Statuses:
 * ZAV_NO_MEMORY, ZAV_NO_FIT, ZAV_BAD_INPUT. */
zav_status zav_transpose(char *table, size_t length, size_t capacity,
                         const zav_options *options, zav_result *result);

/* Rewrites the cells of `range` (NULL: every cell) through the edit mask
 * `mask`, as ZAVTEMPLATE_C does; with ZAV_NO_ZERO_FILL only the zero after
 * the new text is written past it. Statuses: ZAV_BAD_TEMPLATE_ROWS,
 * ZAV_BAD_TEMPLATE_COLUMNS, ZAV_NO_MEMORY, ZAV_NO_FIT, ZAV_BAD_INPUT. */
zav_status zav_template(char *table, size_t length, size_t capacity, const char *mask,
                        const zav_rect *range, const zav_options *options,
                        zav_result *result);

/* ---- cross-tabulation ------------------------------------------------------- */

/* The cross table of ZAVCROSSTAB_C: the body replaces the table, and the
 * title line (a separator, the titles joined by separators, CR LF) is
 * written with its zero to `title`, a buffer of `title_capacity` bytes;
 * `*title_length` receives its length. `headings` and `titles` are
 * ";"-separated lists or NULL/"" to take them from the data. When the title
 * line does not fit, the status is ZAV_NO_FIT, the table is as it was
 * before the call, `result->needed` is 0 and `*title_length` holds the
 * length the line needs (its zero not counted). Statuses: ZAV_NO_MEMORY, ZAV_NO_FIT, ZAV_BAD_INPUT. */
zav_status zav_crosstab(char *table, size_t length, size_t capacity, int32_t heading_col,
                        const char *headings, int32_t title_col, const char *titles,
                        int32_t value_col, const zav_options *options, char *title,
                        size_t title_capacity, size_t *title_length, zav_result *result);

/* ---- charts ------------------------------------------------------------------- */

/* Chart kinds: the codes of the chart exports. */
typedef enum zav_chart_kind {
  ZAV_CHART_PIE = 1,
  ZAV_CHART_PIE_3D = 2,
  ZAV_CHART_BAR = 3,
  ZAV_CHART_BAR_3D = 4,
  ZAV_CHART_GANTT = 5,
  ZAV_CHART_LINE = 6,
  ZAV_CHART_LOG = 7,
  ZAV_CHART_AREA = 8,
  ZAV_CHART_SCATTER = 9,
  ZAV_CHART_POLAR = 10,
  ZAV_CHART_HLC = 11
} zav_chart_kind;

typedef struct zav_chart {
  zav_chart_kind kind;
  const char *range;         /* "B2:D10", any case; not changed (NULL reads
                                as "", an unreadable range) */
  const char *label_column;  /* "A".."ZZ", or NULL/"" for none */
  const char *legend_row;    /* decimal row number, or NULL/"" (series only) */
  int32_t style;             /* series: the style bits of zavlib.h; pies: 1 for
                                a percentage pie */
  const char *title, *x_title, *y_title; /* NULL or "" for none */
  int16_t colors;            /* number of colour indices in `color` */
  const int16_t *color;
} zav_chart;

/* Draws the chart and leaves it on the clipboard, as the chart exports of
 * zavlib.h do. Statuses: ZAV_COMPONENT (the component cannot be opened or
 * refused a call: the chart is not drawn), ZAV_BAD_CHART_RANGE,
 * ZAV_NO_MEMORY, ZAV_BAD_ARGUMENT (NULL chart, unknown kind),
 * ZAV_BAD_INPUT, ZAV_NO_FIT (no room for the end repair). A label or legend
 * text block that cannot be had draws the chart without them (ZAV_OK). */
zav_status zav_draw_chart(char *table, size_t length, size_t capacity, const zav_chart *chart,
                          const zav_options *options, zav_result *result);

/* ---- beside the tables: business days and profile files ------------- */

/* The calendar day (day 1 = 1) on which business day `days` falls when day 1
 * lies at week position `position` (1 to 5 are business days, 6 and 7 are
 * not), as ZAVBIZTONORMALDAY_C counts. ZAV_BAD_ARGUMENT, `day` untouched,
 * for a position outside 1..7, `days` below 1, a NULL `day`, or a day past
 * the 32-bit range. */
zav_status zav_business_day(int32_t position, int32_t days, int32_t *day);

/* Profile files: INI text as the profile exports of zavlib.h read and write
 * it (names compared without case, comments and order kept, one write
 * replacing the file atomically under a lock shared with other processes).
 * `file` names the file; a name without a folder lives beside WIN.INI, and
 * NULL is WIN.INI itself (ZAVLIB_WININI on posix).
 *
 * zav_profile_get copies into `buf` (`capacity` bytes, a zero after the
 * text): with a `key`, its value; with a NULL key, the names of the keys of
 * `section`; with a NULL section, the names of the sections. Names are each
 * followed by '\n' (no name holds a line break). `result->length` is the
 * text's length. Statuses: ZAV_NOT_FOUND (no such key; a missing file or
 * section lists no names), ZAV_NO_FIT (`result->needed` gives the capacity
 * that holds the whole text; `buf` holds what fitted), ZAV_BAD_ARGUMENT
 * (NULL `buf`, no capacity, a key without a section). */
zav_status zav_profile_get(const char *file, const char *section, const char *key, char *buf,
                           size_t capacity, zav_result *result);

/* Sets `key` of `section` to `value`, making the file or the section when
 * missing; a NULL value deletes the key, a NULL key the whole section.
 * ZAV_NOT_WRITTEN when the file cannot be written or a text cannot stand in
 * it (a line break, an empty key, a key holding '=' or starting with '[' or
 * ';'); ZAV_BAD_ARGUMENT for a NULL section. */
zav_status zav_profile_set(const char *file, const char *section, const char *key,
                           const char *value);

#ifdef __cplusplus
}
#endif

#endif /* ZAV_H */
