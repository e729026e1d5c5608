/* A small host of zavlib: checks the library version, sums a column of a
 * table held in its own buffer, and shows how the library's messages reach
 * the host through the message hook, then drives the window helpers on a
 * window of its own (on posix a headless one, the user played by the user
 * hook; on Windows a real one, where the popup menu and the colour dialog
 * would wait for a person and are left out). Uses nothing but the public
 * header.
 *
 *   cc host.c $(pkg-config --cflags --libs zavlib) -o host
 */
#include <stdio.h>
#include <string.h>

#include <zavlib.h>

/* Prints every message box of the library instead of showing it. */
static int16_t PrintMessage(void *ctx, const char *text, const char *caption,
                            uint32_t style) {
  int *count = (int *)ctx;
  ++*count;
  printf("message: %s (caption %s, style %u)\n", text,
         caption != NULL ? caption : "none", (unsigned)style);
  return 1; /* IDOK */
}

/* The host window's procedure: scrolls where the thumb is dropped and
 * remembers the last menu command. */
static int32_t g_scrolled_to = -1;
static uint32_t g_command = 0;

static intptr_t ZAVAPI HostProc(ZavHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == 0x114 /* WM_HSCROLL */ && wParam == 4 /* SB_THUMBPOSITION */)
    g_scrolled_to = (int32_t)(lParam & 0xFFFF);
  if (msg == 0x111 /* WM_COMMAND */) g_command = (uint32_t)(wParam & 0xFFFF);
  return ZavDefWindowProc(hwnd, msg, wParam, lParam);
}

/* The user: picks "Rect" from any popup menu, cancels everything else. */
static int32_t PlayUser(void *ctx, ZavUserEvent *event) {
  int32_t i;
  (void)ctx;
  if (event->kind != ZAV_USER_MENU) return 0;
  for (i = 0; i < event->item_count; ++i)
    if (strcmp(event->items[i].text, "Rect") == 0) return (int32_t)event->items[i].id;
  return 0;
}

static int WindowHelpers(void) {
  ZavHwnd window = ZavCreateWindow("HostWindow", "host", HostProc, NULL);
  ZavHwnd edit = ZavCreateEdit(window, 10, "notes");
  ZavWindowState state;
  int32_t range;

  if (window == NULL || edit == NULL) return 1;
  ZavSetUserHook(PlayUser, NULL);
  /* Horizontal bar (type 0): range -5..10 packed as max high, min low. */
  ZAVSETSCROLLRANGE_C(window, (int32_t)((10u << 16) | 0xFFFBu), 0);
  range = ZAVGETSCROLLRANGE_C(window, 0);
  printf("scroll range: %d..%d\n", (int)(int16_t)(range & 0xFFFF), (int)(range >> 16));
  ZAVSETSCROLLPOS_C(window, 7, 0);
  printf("window procedure scrolled to: %d\n", (int)g_scrolled_to);
  ZAVEDITPROTECT_C(edit, 1);
  ZavGetWindowState(edit, &state);
  printf("edit read-only: %s\n", state.readonly ? "yes" : "no");
#ifndef _WIN32
  ZAVFLOATMENU_C(window, NULL, 0);
  ZavPumpMessages();
  printf("menu command: %u\n", (unsigned)g_command);
  printf("colour dialog cancelled: %s\n", ZAVCOLORDLG_C(window, 0xFFu) == -1 ? "yes" : "no");
#endif
  ZavSetUserHook(NULL, NULL);
  ZavDestroyWindow(window);
  printf("window gone: %s\n", ZavIsWindow(edit) ? "no" : "yes");
  return 0;
}

int main(void) {
  /* The table: rows end with CR LF, fields are split by TAB. The buffer has
   * room to spare; the library never writes beyond the size passed. */
  char table[256] = "item\tunits\r\nbolts\t12\r\nnuts\t30.5\r\nwashers\tn/a\r\n";
  char copy[sizeof table];
  double sum;
  int messages = 0;

  if (ZAVLIBVER_C(1) != 1) {
    fprintf(stderr, "host: zavlib is not version 1\n");
    return 1;
  }
  printf("zavlib version 1: ok\n");

  ZavSetMessageHook(PrintMessage, &messages);

  /* Sum of column 2, rows 2 to 4; "n/a" is not a number and is left out. */
  memcpy(copy, table, sizeof table);
  sum = ZAVGETSUM_C(copy, (int32_t)sizeof copy, 2, 2, 4, 2, "\\t");
  printf("sum of units: %.2f\n", sum);
  /* The buffer now holds the result as a one-cell table. */
  printf("buffer: %.*s\n", (int)strcspn(copy, "\r"), copy);

  /* A start row after the end row is refused with a message. */
  memcpy(copy, table, sizeof table);
  sum = ZAVGETSUM_C(copy, (int32_t)sizeof copy, 3, 2, 2, 2, "");
  printf("bad range gives %.2f, table kept: %s\n", sum,
         strcmp(copy, table) == 0 ? "yes" : "no");

  ZavSetMessageHook(NULL, NULL);
  printf("messages: %d\n", messages);
  if (WindowHelpers() != 0) return 1;
  return messages == 1 ? 0 : 1;
}
