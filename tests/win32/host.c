/* A plain-C Windows host of ZAVLIB.DLL, as a host program is built: it
 * includes zavlib.h and links the import library, so every call below is
 * bound by name at load time (on 32-bit through the __stdcall names that the
 * import library keeps). It also loads the DLL again with LoadLibraryA and
 * resolves every export of the ordinal table by its ordinal, checking that
 * this is the address found by its name.
 *
 *   host.exe    prints what it checked and exits 0 when all is well
 */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <zavlib.h>

#include "host_ordinals.h" /* kOrdinals: { ordinal, "NAME" } of ordinals.tsv */

static int g_messages = 0;

static int16_t CountMessage(void *ctx, const char *text, const char *caption, uint32_t style) {
  (void)ctx;
  (void)caption;
  (void)style;
  ++g_messages;
  printf("message: %s\n", text);
  return IDOK;
}

int main(void) {
  char table[256] = "item\tunits\r\nbolts\t12\r\nnuts\t30.5\r\n";
  int failures = 0;
  size_t i;
  HMODULE dll;
  double sum;

  if (ZAVLIBVER_C(1) != 1) {
    printf("version check failed\n");
    ++failures;
  }
  ZavSetMessageHook(CountMessage, NULL);
  sum = ZAVGETSUM_C(table, (int32_t)sizeof table, 2, 2, 3, 2, "");
  printf("sum: %.2f, buffer: %.*s\n", sum, (int)strcspn(table, "\r"), table);
  if (sum != 42.5 || strncmp(table, "42.500000\r\n", 11) != 0) ++failures;
  /* A bad range: the message reaches the hook, the answer is 0. */
  if (ZAVGETSUM_C(table, (int32_t)sizeof table, 3, 1, 1, 1, "") != 0.0 || g_messages != 1) ++failures;

  dll = LoadLibraryA("ZAVLIB.DLL");
  if (dll == NULL) {
    printf("LoadLibraryA(ZAVLIB.DLL) failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  for (i = 0; i < sizeof kOrdinals / sizeof kOrdinals[0]; ++i) {
    FARPROC by_name = GetProcAddress(dll, kOrdinals[i].name);
    FARPROC by_ordinal = GetProcAddress(dll, MAKEINTRESOURCEA(kOrdinals[i].ordinal));
    if (by_name == NULL || by_name != by_ordinal) {
      printf("%s: %s by name, %s by ordinal %d\n", kOrdinals[i].name,
             by_name != NULL ? "found" : "not found", by_ordinal != NULL ? "found" : "not found",
             kOrdinals[i].ordinal);
      ++failures;
    }
  }
  printf("%u exports resolved by name and by ordinal alike\n", (unsigned)(sizeof kOrdinals / sizeof kOrdinals[0]));
  FreeLibrary(dll);
  printf(failures == 0 ? "host: ok\n" : "host: %d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
