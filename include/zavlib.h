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
 * Threads: the table operations share no state: calls on different threads
 *   run side by side. What the exports share (the chart component, result
 *   handles) is behind a lock of its own, and no lock of the library is held
 *   while a message reaches the host's hook: the messages of a call are
 *   shown when its work is over, in the order it reported them, so a hook
 *   may call the library again.
 *   The window helpers may run a message loop, a dialog, a menu or a host
 *   hook, from which the host's procedures may call the library again; the
 *   window layer and the helpers' shared state guard themselves.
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

/* A window handle at the boundary: the native HWND on Windows, an opaque
 * handle of the headless window layer elsewhere. */
typedef struct HWND__ *ZavHwnd;

/* What a user is asked, by kind (the fields each kind fills):
 *   ZAV_USER_DIALOG        a modal dialog is up: window (the dialog), name
 *                          (its template). The hook may read the controls
 *                          and act through the host API (ZavListBoxSetCurSel,
 *                          ZavPressButton, ...); a dialog still open when the
 *                          hook returns is cancelled. Result unused.
 *   ZAV_USER_MENU          a popup menu: window (owner), menu (the same value
 *                          for the same menu), x, y, item_count and items.
 *                          Result: the chosen command id, 0 for none.
 *   ZAV_USER_COLOR         the colour dialog: window (owner), color (in: the
 *                          initial colour, 0x00BBGGRR; out: the chosen one).
 *                          Result: nonzero confirms, 0 cancels.
 *   ZAV_USER_HELP          help asked for: window, name (help file), command
 *                          (HELP_* value), data. Result: nonzero = success.
 *   ZAV_USER_DRIVER_SETUP  a printer driver's setup: window (parent), name
 *                          (device), detail (port), orientation (current).
 *                          Result: the orientation chosen (1 portrait,
 *                          2 landscape), 0 = cancelled.
 * Texts are valid during the call only. */
enum {
  ZAV_USER_DIALOG = 1,
  ZAV_USER_MENU = 2,
  ZAV_USER_COLOR = 3,
  ZAV_USER_HELP = 4,
  ZAV_USER_DRIVER_SETUP = 5
};

typedef struct ZavMenuItem {
  uint32_t id;
  const char *text;
} ZavMenuItem;

typedef struct ZavUserEvent {
  int32_t kind;
  ZavHwnd window;
  const char *name;
  const char *detail;
  uintptr_t menu;
  int32_t x, y;
  int32_t item_count;
  const ZavMenuItem *items;
  uint32_t command;
  uintptr_t data;
  uint32_t color;
  int32_t orientation;
} ZavUserEvent;

typedef int32_t (*ZavUserHook)(void *ctx, ZavUserEvent *event);

/* Plays the user for modal interface on the headless window layer (posix):
 * dialogs, popup menus, the colour dialog, help and a printer driver's
 * setup call `hook` with what is up and take its result as the user's
 * answer. The hook runs on the calling thread with no lock of the library
 * held, so it may call back into the library. Without a hook dialogs close
 * as cancelled, menus close with no choice, the colour dialog is cancelled
 * and help fails. Windows shows its real dialogs, menus, colour dialog and
 * help, which a person (or a test thread) answers; there the hook is only
 * what ZavAskUser asks (a printer driver's setup). NULL removes the hook. */
void ZavSetUserHook(ZavUserHook hook, void *ctx);

/* Asks the user hook as the library would (for modules the library loads,
 * such as a printer driver showing its setup); 0 without a hook. */
int32_t ZavAskUser(ZavUserEvent *event);

/* ---- host window API ------------------------------------------------------
 * Windows and controls for hosts and tests, and the state the window
 * helpers change: headless on posix, real windows of the system on Windows
 * (the state read back is what the system reports; there the placement of
 * a new top-level window is the system's default and ZavSetScreenSize does
 * nothing). Window procedures are ZAVAPI, the system's own convention on
 * 32-bit Windows. Every function is safe on a handle that is no
 * window (it does nothing and answers 0 or NULL). Windows belong to the
 * thread that makes them; posted messages wait in that thread's queue until
 * it pumps (ZavPumpMessages, ZavRunMessageLoop, or a loop of the library).
 * Message numbers and parameters are those of Win32 (WM_COMMAND 0x111 with
 * the id in the low word of wParam, WM_HSCROLL 0x114, WM_VSCROLL 0x115,
 * WM_DESTROY 2, WM_QUIT 0x12). */

typedef intptr_t(ZAVAPI *ZavWndProc)(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam,
                                    intptr_t lParam);

/* A top-level window (or a child of `parent` when not NULL) of class
 * `className` with its own procedure `proc` (NULL: default handling). Its
 * instance is the host's (GWW_HINSTANCE answers 0x1000). It starts hidden,
 * at 0,0 with three quarters of the screen's size (a child: 100 x 100 at
 * 0,0 of its parent), on top of the z-order, with both scroll bars hidden
 * and ranged 0..100. */
ZavHwnd ZavCreateWindow(const char *className, const char *title,
                        ZavWndProc proc, ZavHwnd parent);
/* Controls, children of `parent` with the control id `id`: a scroll-bar
 * control (its own bar, range 0..0, shown), an edit control with `text`
 * (editable), a button with `text` and style (BS_* value, 0 push button), a
 * list box (unsorted, empty). */
ZavHwnd ZavCreateScrollBar(ZavHwnd parent, int32_t id);
ZavHwnd ZavCreateEdit(ZavHwnd parent, int32_t id, const char *text);
ZavHwnd ZavCreateButton(ZavHwnd parent, int32_t id, const char *text,
                        uint32_t style);
ZavHwnd ZavCreateListBox(ZavHwnd parent, int32_t id);
/* Destroys the window and its children (each gets WM_DESTROY); 1 when
 * done. The handle is never valid again. */
int32_t ZavDestroyWindow(ZavHwnd hwnd);
int32_t ZavIsWindow(ZavHwnd hwnd);
/* Installs `proc` as the window's procedure and returns the previous one
 * (NULL for no window or a NULL proc, which is refused). */
ZavWndProc ZavSetWindowProc(ZavHwnd hwnd, ZavWndProc proc);
/* The default procedure, for a host procedure to pass messages on. */
intptr_t ZavDefWindowProc(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam,
                          intptr_t lParam);
intptr_t ZavSendMessage(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam,
                        intptr_t lParam);
/* Queues the message for the window's thread (NULL hwnd: the calling
 * thread); 1 when queued. */
int32_t ZavPostMessage(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam,
                       intptr_t lParam);
/* WM_QUIT with `code` for the calling thread, after what is queued. */
void ZavPostQuitMessage(int32_t code);
/* Dispatches every message waiting in the calling thread's queue and
 * returns how many; a WM_QUIT stops it and stays queued. */
int32_t ZavPumpMessages(void);
/* Runs the calling thread's message loop until WM_QUIT and returns its
 * code. Waits for messages posted from other threads. */
int32_t ZavRunMessageLoop(void);
/* The screen size the layer reports (1024 x 768 by default; 0 restores it). */
void ZavSetScreenSize(int32_t width, int32_t height);

/* Plays the user in a dialog: the control `id` of `dialog`, and pressing a
 * button there (WM_COMMAND with the id, as a click sends it). */
ZavHwnd ZavGetDlgItem(ZavHwnd dialog, int32_t id);
int32_t ZavPressButton(ZavHwnd dialog, int32_t id);
/* List boxes: the number of items, item `index` copied into `buf` (at most
 * size - 1 bytes and a zero; returns its full length, -1 for no item), the
 * selection (-1 for none), and moving selection and caret as a click does
 * (the parent is told LBN_SELCHANGE). */
int32_t ZavListBoxCount(ZavHwnd list);
int32_t ZavListBoxText(ZavHwnd list, int32_t index, char *buf, int32_t size);
int32_t ZavListBoxCurSel(ZavHwnd list);
int32_t ZavListBoxSetCurSel(ZavHwnd list, int32_t index);

typedef struct ZavScrollState {
  int32_t min, max, pos;
  int32_t visible;
  int32_t arrows; /* 0 both enabled, 1 left/up disabled, 2 right/down, 3 both */
} ZavScrollState;

typedef struct ZavWindowState {
  int32_t left, top, right, bottom; /* the window's rectangle on screen */
  int32_t visible;
  int32_t iconic;  /* minimised */
  int32_t zoomed;  /* maximised */
  int32_t topmost;
  int32_t zorder;  /* place among its siblings, 0 = top */
  uint32_t style;  /* window style bits: ES_READONLY 0x800 for an edit
                      control, the BS_* type in the low 4 bits of a button */
  int32_t readonly; /* an edit control that is read-only */
  char class_name[64];
  char title[256];
} ZavWindowState;

/* Reads bar 0 (horizontal), 1 (vertical) or 2 (a scroll-bar control's own)
 * into `state`; 0 for no window or a bar it lacks. */
int32_t ZavGetScrollState(ZavHwnd hwnd, int32_t bar, ZavScrollState *state);
/* Reads the window's state into `state`; 0 for no window. */
int32_t ZavGetWindowState(ZavHwnd hwnd, ZavWindowState *state);
/* The outcome of the last table export (statistics, filter, search,
 * insertion, transpose, template, cross-tab, hand-off, charts) that this
 * thread called: 0 when it did its work, else one of the zav_status codes
 * of zav.h (ZAV_NO_MEMORY = 3, ZAV_NO_FIT = 2, ...), whose text is the
 * message that the export showed, if any. Lets a host tell a true 0 (a sum
 * of nothing, a search without hits) from a failure. */
int32_t ZavGetLastError(void);
/* The most threads each later table export may use inside one call, for
 * every thread of the process (the exports that can share their work:
 * search, the aggregates, the filter's where and select, the cross-tab).
 * Default 1: the exports run on the calling thread only unless the host
 * asks; values below 1 mean 1. The results never depend on it. */
void ZavSetThreads(int32_t n);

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
 * "memory error" when any work block cannot be had (shown twice for the
 * sort index; the block is then as it was after the end repair), "result
 * does not fit in buffer" when the projected rows would not fit in `size`
 * (the block is then as it was after the end repair), and a message naming the clause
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
 * while the new text is built. Returns 1 when it ran; 0 when memory for the
 * table of result rows or for the new text ran out ("memory error", the
 * block as it was after its end repair), or when the result would not fit
 * in `size` ("result does not fit in buffer", the buffer unchanged apart
 * from its end repair). */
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
 * CF_ENHMETAFILE and "PNG"); the result is 1, or 0 (no message) when the
 * component cannot be opened or refuses a call (no window from GSOpenWin, a
 * negative result of AGAmp, AGShow or GSClipWrite), the range is unreadable
 * (no ':', a bad cell, over 31 characters), its first cell lies after its
 * last, it spans more than 32767 rows or columns, or memory ran out
 * ("memory error"). The block's last row gets its CR LF as for every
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

/* ---- profile strings ------------------------------------------------------ */

/* WIN.INI is the file named by ZAVLIB_WININI (default
 * ~/.config/zavlib/win.ini). A private profile `file` named without a folder
 * lives beside it ("WIN.INI" itself, in any case, is WIN.INI); a name with a
 * folder is used as it stands. Section and key names match without regard to
 * the case of ASCII letters; blanks around names and values are not part of
 * them, and one pair of quotes around a value is dropped. Lines starting
 * with ';' are comments. */

/* Reads `entry` of `section` from `file` into `buf` (`length` bytes), or
 * `defstr` (NULL: "") when the entry is missing. With a NULL or empty
 * `entry`, `buf` receives the names of the section's keys joined by TAB (with
 * a NULL `section` too, the names of the sections).
 * Returns the bytes copied, the zero not counted: a value cut to fit gives
 * length - 1, a key list cut to fit length - 2. Never writes at or beyond
 * buf + length; a NULL buf or a `length` of 0 or less writes nothing and
 * returns 0. */
ZAVAPI int32_t ZAVGETPRIPROFILE_C(const char *section, const char *entry,
                                  const char *defstr, char *buf,
                                  int16_t length, const char *file);

/* Sets `entry` of `section` in `file` to `buf`, keeping the rest of the file
 * (comments, order, other sections, its LF or CR LF line ends). A NULL `buf`
 * deletes the entry, a NULL `entry` the whole section; a missing file or
 * section is created. The file is replaced in one step, under a lock that
 * other processes writing it take too. Returns 1, or 0 when the file cannot
 * be written or the texts cannot be (NULL section, a line break in a text, an
 * empty key, a key holding '=' or starting with '[' or ';'). A file that is
 * there but cannot be read, or a path naming a folder, a pipe or a device, is
 * never replaced (0); such a path reads as an empty profile. */
ZAVAPI int32_t ZAVWRIPRIPROFILE_C(const char *section, const char *entry,
                                  const char *buf, const char *file);

/* ZAVGETPRIPROFILE_C and ZAVWRIPRIPROFILE_C on WIN.INI. */
ZAVAPI int32_t ZAVGETPROFILESTR_C(const char *section, const char *entry,
                                  const char *defstr, char *buf,
                                  int16_t length);
ZAVAPI int32_t ZAVWRIPROFILESTR_C(const char *section, const char *entry,
                                  const char *buf);

/* ---- printer selection dialog ---------------------------------------------- */

/* Shows the modal dialog "Print" (template ZavPrintDlg) over hWnd: the
 * printers of WIN.INI's section "devices" listed as "NAME on PORT" (the
 * port's last character dropped), the default printer of "windows" /
 * "device" selected. Setup opens the setup of the printer at the list's
 * caret: its driver DRIVER.DRV (a module found by the ZAVLIB_MODULE_PATH
 * rules) is called at ExtDeviceMode with mode 7. OK writes that printer to
 * "windows" / "device" as "NAME,DRIVER,PORT"; Cancel writes nothing.
 * Returns 1 when the driver setup was confirmed during this dialog with
 * portrait last, 2 when confirmed with another orientation, 0 when it never
 * was, whether the dialog ended with OK or Cancel. At most ten threads can
 * have the dialog open at once: the eleventh gets a working dialog whose
 * Setup records nothing, and 0. No lock of the library is held while the
 * dialog runs, so the host's hooks may call the library. `mode` is not
 * used. Headless, the user hook plays the user (ZAV_USER_DIALOG with the
 * name "ZavPrintDlg"). */
ZAVAPI int32_t ZAVPRINTSETUPDLG_C(ZavHwnd hWnd, int32_t mode);

/* The dialog procedure of ZavPrintDlg (WM_INITDIALOG centres the dialog
 * over the last owner passed on this thread and fills the list; WM_COMMAND
 * 1 OK, 2 Cancel, 3 Setup). Always 0. */
ZAVAPI uint32_t ZAVPRINT(ZavHwnd hWnd, uint32_t Msg, uint16_t wParam,
                         int32_t lParam);

/* A printer driver module exports ExtDeviceMode of this shape. The dialog
 * passes its window, the driver's module handle, a zeroed DEVMODE for the
 * result, the printer and port names, a zeroed DEVMODE as input, a NULL
 * profile (WIN.INI) and the mode 7 (DM_UPDATE 1 | DM_COPY 2 | DM_PROMPT 4).
 * It counts on IDOK (1) for a confirmed setup, with dmOrientation of the
 * result then 1 (portrait) or 2 (landscape). Headless, a driver shows its
 * setup by asking the user hook (ZavAskUser, ZAV_USER_DRIVER_SETUP). */
typedef struct ZavDevMode {
  char dmDeviceName[32];
  uint16_t dmSpecVersion, dmDriverVersion, dmSize, dmDriverExtra;
  uint32_t dmFields;
  int16_t dmOrientation, dmPaperSize, dmPaperLength, dmPaperWidth;
  int16_t dmScale, dmCopies, dmDefaultSource, dmPrintQuality;
  int16_t dmColor, dmDuplex, dmYResolution, dmTTOption;
} ZavDevMode; /* 68 bytes */
typedef int16_t(ZAVAPI *ZavExtDeviceMode)(ZavHwnd hWnd, uint16_t hDriver,
                                          ZavDevMode *lpdmOutput,
                                          const char *lpszDevice,
                                          const char *lpszPort,
                                          ZavDevMode *lpdmInput,
                                          const char *lpszProfile,
                                          uint16_t fwMode);

/* ---- business days ---------------------------------------------------------- */

/* The ordinal of the calendar day (day 1 = 1) on which business day IncDay
 * falls, counting from a day 1 at week position BizDay: positions 1 to 5
 * are business days, 6 and 7 are not, and a weekend after the last counted
 * business day is not added. From position 1, 5 business days end on day 5
 * and 6 on day 8; from position 6, 1 business day ends on day 3. Returns 0
 * when IncDay is below 1, BizDay is outside 1 to 7, or the day would not fit
 * in 32 signed bits (IncDay above 1533916891, or 1533916890 from positions
 * 6 and 7). */
ZAVAPI int32_t ZAVBIZTONORMALDAY_C(int16_t BizDay, int32_t IncDay);

/* ---- edit and button helpers -------------------------------------------- *
 * None of them checks its window; each answers 1 whether or not it exists. */

/* Hides the horizontal scroll bar of `hWnd` and sets its range to 0..0. */
ZAVAPI int32_t ZAVEDITWORDWRAP_C(ZavHwnd hWnd);
/* Makes the edit control read-only when the low 16 bits of `val` are not 0,
 * editable when they are (65536 makes it editable). */
ZAVAPI int32_t ZAVEDITPROTECT_C(ZavHwnd hWnd, int32_t val);
/* Turns the button into a default push button / an automatic three-state
 * check box, redrawn. */
ZAVAPI int32_t ZAVDEFPUSHBUTTON_C(ZavHwnd hWnd);
ZAVAPI int32_t ZAV3STATECHKBOX_C(ZavHwnd hWnd);
/* An edit control's word-break procedure (the host installs it; the library
 * never does). Shows the box "wordWrap" (no owner, no caption of its own, OK)
 * on every call, then by `action`: 0 returns the first space at or left of
 * CurPos, scanning while the position is above 0 (the stop position when
 * none: 0, or CurPos when that is 0 or less); 1 the first space at or right
 * of CurPos, scanning while below `size` (the stop position when none: size,
 * or CurPos when at or beyond it); 2 returns 1 when CurPos holds a space,
 * else 0; any other action 0. Only the space delimits, and only bytes 0 to
 * size - 1 of lpText are ever read. */
ZAVAPI int32_t WORDWRAPPROC(char *lpText, int16_t CurPos, int16_t size,
                            int16_t action);

/* ---- window, resource, scroll-bar, colour and help wrappers ------------- */

/* Percentage of free resources (val: 0 system, 1 GDI, 2 USER; headless: the
 * share of memory available) and free memory in bytes (capped 0xFFFFFFFF). */
ZAVAPI int32_t ZAVFREESYSRESOURCE_C(int16_t val);
ZAVAPI uint32_t ZAVFREESPACE_C(int16_t val);
/* The first top-level window from the top with that class (without case)
 * and title (exactly); NULL matches any; NULL when there is none. */
ZAVAPI ZavHwnd ZAVFINDWINDOW_C(const char *ClassName, const char *Title);
/* Shows the window normal, maximised or minimised; 1. */
ZAVAPI int32_t ZAVNORMALWINDOW_C(ZavHwnd hWnd);
ZAVAPI int32_t ZAVMAXWINDOW_C(ZavHwnd hWnd);
ZAVAPI int32_t ZAVMINWINDOW_C(ZavHwnd hWnd);
/* Makes the window topmost (never the reverse) keeping its place and size;
 * brings it to the top of its z-order band; 1. */
ZAVAPI int32_t ZAVWINALWAYSTOP_C(ZavHwnd hWnd);
ZAVAPI int32_t ZAVBRINGWINDOWTOP_C(ZavHwnd hWnd);
/* Nonzero when the window is minimised. */
ZAVAPI int32_t ZAVISWINDOWICON_C(ZavHwnd hWnd);

/* Scroll bars by `type`: 0 the window's horizontal bar, 1 its vertical bar,
 * 2 `hWnd` is itself a scroll-bar control, 3 both bars (show, hide, enable
 * and disable only). Any other type returns 0 and does nothing.
 *   SETSCROLLRANGE: minimum = low 16 bits of Range, maximum = high 16 bits
 *     (each signed); an empty range hides a window's bar. 1.
 *   GETSCROLLRANGE: the maximum in the high and the minimum in the low 16
 *     bits (not sign-extended): -5..10 gives 0x000AFFFB.
 *   SETSCROLLPOS: types 0 and 1 send the window WM_HSCROLL / WM_VSCROLL with
 *     wParam SB_THUMBPOSITION (4) and lParam the low 16 bits of pos, so that
 *     its own procedure scrolls; type 2 sets the control's position. 1.
 *   GETSCROLLPOS: the position, sign-extended from 16 bits.
 *   ENABLE/DISABLE: both arrows enabled / disabled; SHOW/HIDE. 1. */
ZAVAPI int32_t ZAVSETSCROLLRANGE_C(ZavHwnd hWnd, int32_t Range, int16_t type);
ZAVAPI int32_t ZAVGETSCROLLRANGE_C(ZavHwnd hWnd, int16_t type);
ZAVAPI int32_t ZAVSETSCROLLPOS_C(ZavHwnd hWnd, int32_t pos, int16_t type);
ZAVAPI int32_t ZAVGETSCROLLPOS_C(ZavHwnd hWnd, int16_t type);
ZAVAPI int32_t ZAVENABLESCROLL_C(ZavHwnd hWnd, int16_t type);
ZAVAPI int32_t ZAVDISABLESCROLL_C(ZavHwnd hWnd, int16_t type);
ZAVAPI int32_t ZAVSHOWSCROLL_C(ZavHwnd hWnd, int16_t type);
ZAVAPI int32_t ZAVHIDESCROLL_C(ZavHwnd hWnd, int16_t type);

/* The colour dialog owned by hWnd, starting at `clr` (0x00BBGGRR), sixteen
 * white custom colours, no full open. Returns the colour chosen (top byte 0)
 * or -1 when cancelled (headless: through the user hook, ZAV_USER_COLOR). */
ZAVAPI int32_t ZAVCOLORDLG_C(ZavHwnd hWnd, uint32_t clr);

/* Help on the file Path: its search dialog (HELP_PARTIALKEY 0x105 with an
 * empty key), help on help (HELP_HELPONHELP 4, empty file), its contents
 * (HELP_CONTENTS 3), closing it (HELP_QUIT 2). Nonzero on success (headless:
 * the user hook's answer to ZAV_USER_HELP; failure without a hook). */
ZAVAPI int32_t ZAVWINHELPONSEARCH_C(ZavHwnd hWnd, const char *Path);
ZAVAPI int32_t ZAVWINHELPONHELP_C(ZavHwnd hWnd);
ZAVAPI int32_t ZAVWINHELPCONTENT_C(ZavHwnd hWnd, const char *Path);
ZAVAPI int32_t ZAVWINHELPCLOSE_C(ZavHwnd hWnd, const char *Path);

/* ---- floating menu and subclassing ---------------------------------------- */

/* Shows the floating popup menu ("Ellipse" 100, "Rect" 101, "Round" 102; one
 * menu, made on the first call and shown again by every later one) at
 * screen position 100,100 for hWnd; the item chosen reaches hWnd as a posted
 * WM_COMMAND with its id. lpData and size are not used. 1. */
ZAVAPI int32_t ZAVFLOATMENU_C(ZavHwnd hWnd, char *lpData, int32_t size);
/* Runs the calling thread's message loop, dispatching every message of its
 * windows (after making a hidden window of a class named after hWnd's
 * instance in decimal), until a WM_QUIT arrives: posted by the host, or by
 * MENUWINPROC when a window it serves is destroyed. Only then installs
 * MENUWINPROC as hWnd's procedure, keeping the one it replaces. The
 * library is free to be called from the procedures the loop dispatches.
 * A handle that is no window: nothing is done. 1. */
ZAVAPI int32_t ZAVSUBCLASSWINDOW_C(ZavHwnd hWnd);
/* Puts back the procedure that the last subclassing replaced (nothing when
 * there was none: a null procedure is never installed). 1. */
ZAVAPI int32_t ZAVCLOSESUBCLASS_C(ZavHwnd hWnd);
/* The subclassing procedure: WM_DESTROY posts WM_QUIT; WM_COMMAND 100, 101
 * or 102 shows "trap message" (caption "work ???", MB_OK, owned by hWnd);
 * every message, those included, is then passed on to the replaced
 * procedure and its result returned (default handling before any
 * subclassing). */
ZAVAPI int32_t MENUWINPROC(ZavHwnd hWnd, uint16_t message, uint16_t wParam,
                           int32_t lParam);

/* Ordinal 40: a stub kept so that every export keeps its ordinal; does
 * nothing and returns 0. */
ZAVAPI int32_t ___EXPORTEDSTUB(void);

#ifdef __cplusplus
}
#endif

#endif /* ZAVLIB_H */
