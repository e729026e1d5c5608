/* A small host of zavlib: checks the library version, sums a column of a
 * table held in its own buffer, and shows how the library's messages reach
 * the host through the message hook. Uses nothing but the public header.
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
  return messages == 1 ? 0 : 1;
}
