/* A host of the modern API (zav.h): statistics of a column, a filter, and a
 * result that does not fit, told apart by statuses, with no message box and
 * no hook. Exits 1 when the library answers other than expected.
 *
 *   cc modern_host.c $(pkg-config --cflags --libs zavlib) -o modern_host
 */
#include <stdio.h>
#include <string.h>

#include <zav.h>

static int failures = 0;

static void check(int ok, const char *what) {
  printf("%s: %s\n", what, ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

int main(void) {
  /* Rows end with CR LF, fields are split by ';'. */
  char table[256] = "item;units\r\nbolts;12\r\nnuts;30.5\r\nwashers;n/a\r\n";
  const zav_options semicolon = {';', 1, 0};
  zav_stats_result stats;
  zav_result result;
  zav_status status;
  int32_t columns = 0;
  const zav_rect units = {2, 2, 4, 2}; /* rows 2 to 4 of column 2 */

  status = zav_stats(table, strlen(table), sizeof table, &units, &semicolon, &stats, &result);
  check(status == ZAV_OK && stats.count == 2 && stats.sum == 42.5 && stats.max == 30.5,
        "statistics of the units");
  printf("  count %ld, sum %.2f, average %.2f, min %.2f, max %.2f\n", (long)stats.count,
         stats.sum, stats.average, stats.min, stats.max);

  /* A bad rectangle is a status whose text is the legacy message. */
  {
    const zav_rect reversed = {3, 2, 2, 2};
    status = zav_stats(table, strlen(table), sizeof table, &reversed, &semicolon, &stats, NULL);
    check(status == ZAV_START_ROW_AFTER_END, "a reversed range is refused");
    printf("  %s\n", zav_status_text(status));
  }

  /* The items with more than 20 units, in place. */
  {
    char copy[sizeof table];
    memcpy(copy, table, sizeof table);
    status = zav_filter(copy, strlen(copy), sizeof copy, "1", "", "2>20", &semicolon, &columns,
                        &result);
    check(status == ZAV_OK && columns == 1 && strcmp(copy, "nuts\r\n") == 0,
          "filter");
  }

  /* A result that does not fit: the table stays, and the capacity it needs
   * is known, so the host can try again with that much. */
  {
    char small[32] = "a;b;c;d\r\n";
    char big[64];
    const size_t length = strlen(small);
    status = zav_transpose(small, length, length + 1, &semicolon, &result);
    check(status == ZAV_NO_FIT && strcmp(small, "a;b;c;d\r\n") == 0, "no fit keeps the table");
    printf("  %s; needs %lu bytes\n", zav_status_text(status), (unsigned long)result.needed);
    memcpy(big, small, length + 1);
    status = zav_transpose(big, length, result.needed, &semicolon, &result);
    check(status == ZAV_OK && strcmp(big, "a\r\nb\r\nc\r\nd\r\n") == 0,
          "transpose with the capacity needed");
  }

  printf("zavlib %s: %d failures\n", zav_version(), failures);
  return failures == 0 ? 0 : 1;
}
