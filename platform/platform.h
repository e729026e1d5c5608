// The services the library needs from an operating system, declared in the
// shape of the Win32 API so that the logic above builds unchanged on either
// backend. common/ implements what every system shares, posix/ the rest
// headless, win32/ with the real Win32 API; only this folder includes OS
// headers.
//
// Memory: GlobalAlloc hands out 16-bit handle numbers from a table of ours;
// blocks are zero-filled (new and grown bytes alike), may move on reallocation
// and are reached through GlobalLock. Text comparison and upper-casing fold
// ASCII letters only, whatever the machine's locale.
#ifndef ZAV_PLATFORM_H
#define ZAV_PLATFORM_H

#include <cstdarg>
#include <cstdint>

using HGLOBAL = uint16_t;
using HANDLE = uint16_t;
using HWND = uint16_t;
using HINSTANCE = uint16_t;
using HCURSOR = uint16_t;
using UINT = uint16_t;
using BOOL = int16_t;
using DWORD = uint32_t;
using HMODULE = uint16_t;
using FARPROC = void (*)();

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
constexpr int16_t IDOK = 1;

constexpr int IDC_ARROW = 32512;
constexpr int IDC_WAIT = 32514;

// ---- global memory ---------------------------------------------------------

// Returns 0 when the block cannot be had (or the test switch says so).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// Returns the handle (unchanged) or 0 on failure, the old block then intact.
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD bytes, UINT flags);
void *GlobalLock(HGLOBAL h);  // nullptr for a handle not in use
BOOL GlobalUnlock(HGLOBAL h);  // nonzero while still locked
HGLOBAL GlobalFree(HGLOBAL h);  // 0 on success, h when h is not in use
DWORD GlobalSize(HGLOBAL h);    // 0 for a handle not in use

// ---- text --------------------------------------------------------------------

int lstrcmp(const char *a, const char *b);   // byte order, unsigned bytes
int lstrcmpi(const char *a, const char *b);  // same, ASCII letters folded
int32_t lstrlen(const char *s);              // 0 for nullptr
char *lstrcpy(char *dst, const char *src);
char *lstrcat(char *dst, const char *src);
char *AnsiUpper(char *s);  // upper-cases ASCII letters in place
// printf-style into `buf` (no size: the caller's buffer must be large
// enough, as for the original); supports %d %i %u %x %X %c %s with the `l`
// width prefix, flags - 0 and a width. Returns the characters written.
int wsprintf(char *buf, const char *fmt, ...);
int wvsprintf(char *buf, const char *fmt, va_list args);

// ---- user interface ----------------------------------------------------------

// Goes through the host's message hook when one is set (ZavSetMessageHook).
int16_t MessageBox(HWND owner, const char *text, const char *caption,
                   uint32_t style);
HCURSOR LoadCursor(HINSTANCE instance, int id);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor

// ---- modules -------------------------------------------------------------------

// Loads a module by its Windows name NAME.EXT (or NAME). posix: found as
// libNAME.so with NAME in lower case, in the folders of ZAVLIB_MODULE_PATH
// when that is set (absolute folders only), else in the folder that holds
// this library. win32: the file NAME.EXT (NAME.DLL), in the folder of this
// library, then the absolute folders of ZAVLIB_MODULE_PATH (';'), then the
// system folder. Never from the current directory; a name holding '/' or
// '\\' (or ':' on Windows) is refused.
// Returns a handle of 32 or more, or a Windows failure value below 32:
// 2 (not found or refused), 11 (found but not loadable), 0 (no handle left).
// Loading a module that is loaded already returns the same handle and counts
// one more use.
HINSTANCE LoadLibrary(const char *name);
// The entry point of that exact name, or nullptr.
FARPROC GetProcAddress(HINSTANCE module, const char *name);
// Takes back one use; the module is unloaded with its last use. FALSE for a
// handle that is not loaded.
BOOL FreeLibrary(HINSTANCE module);

namespace zav {

// Held by every export for its whole run: one lock for the process.
class ExportLock {
 public:
  ExportLock();
  ~ExportLock();
  ExportLock(const ExportLock &) = delete;
  ExportLock &operator=(const ExportLock &) = delete;
};

}  // namespace zav

#endif  // ZAV_PLATFORM_H
