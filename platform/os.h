// What the shared code of this folder (common/) asks of the operating
// system, in names and types of its own: the backends (posix/, win32/)
// implement it. Kept apart from platform.h because that header declares
// Win32-shaped names (GlobalAlloc, MessageBox, HWND ...) that clash with the
// system's own in a file that includes <windows.h>; a backend file that
// talks to the system includes only this header.
#ifndef ZAV_PLATFORM_OS_H
#define ZAV_PLATFORM_OS_H

#include <cstdint>

namespace zav::os {

// ---- large memory blocks -----------------------------------------------------

// A block that gets pages of its own from the system instead of the heap.
// `base` is where the block's bytes start; `usable` how many of them may be
// used (at least what was asked for); `state` is the backend's own.
// `dirty`: the bytes from `base` on that may be other than zero; every
// usable byte past them is zero. The owner raises it to cover what it hands
// out; a backend that reuses the pages of freed blocks sets it to what
// their last owner left there, and the owner clears those bytes as it hands
// them out.
struct Pages {
  char *base = nullptr;
  uint64_t usable = 0;
  uint64_t dirty = 0;
  uint64_t state = 0;
};

// False when large blocks stay on the heap (sanitizer builds).
bool LargePagesAvailable();
// A new block of at least `bytes` usable bytes, zero past its `dirty`
// ones, or false.
bool MapPages(uint64_t bytes, Pages *out);
// Makes at least `bytes` usable. May move the block (then the first `keep`
// bytes are copied and the old pages released); `dirty` still covers every
// byte that may be other than zero. False leaves the block as it was.
bool GrowPages(Pages *p, uint64_t bytes, uint64_t keep);
// The block's pages go back (or are kept for later blocks: see `dirty`).
void UnmapPages(const Pages &p);

// ---- run-time modules ----------------------------------------------------------

enum class LoadResult { kLoaded, kNotFound, kNotLoadable };

// Looks for the module with the Windows name `name` (NAME.EXT or NAME) by
// the backend's search rules, never in the current directory; a name holding
// '/' or '\\' is refused (kNotFound). On kLoaded, *module is the system's
// handle: the same handle for a module that is loaded already.
LoadResult LoadModule(const char *name, void **module);
// The entry point that the module itself exports under exactly `name`.
void *ModuleEntry(void *module, const char *name);
void UnloadModule(void *module);

// ---- worker threads ------------------------------------------------------------

// Starts a thread that runs entry(arg) and ends when entry returns; false
// when none could be started. The thread keeps the code it runs mapped:
//   - win32: it holds a reference to the module that holds this code (the
//     DLL, or the program it is linked into) and drops it as its very last
//     step (FreeLibraryAndExitThread), so a host's FreeLibrary never unmaps
//     code under a running worker and the unload never waits for one;
//   - posix: nothing holds a shared object loaded, so the thread stays
//     joinable; JoinWorkers waits for every worker before the library is
//     unloaded (and a start reclaims the threads that have ended).
bool StartWorker(void (*entry)(void *), void *arg);
// True when a running worker keeps the module loaded itself (win32): the
// library then never waits for its workers as it is unloaded, and its
// workers end on their own. False (posix): the library must make its
// workers return and call JoinWorkers before its code goes away.
bool WorkersHoldModule();
// Waits for the end of every worker started and not yet reclaimed; their
// entries must have been told to return. Does nothing where
// WorkersHoldModule() is true.
void JoinWorkers();
// Has reset() called in the child of a fork (posix), which has only the
// thread that forked: state about the other threads is stale there. Does
// nothing on win32.
void AtForkChild(void (*reset)());

// ---- messages -------------------------------------------------------------------

// The message box shown when the host has set no hook; returns the button.
int16_t ShowMessage(const char *text, const char *caption, uint32_t style);

// ---- cursors (Windows only) ---------------------------------------------------

// The system's cursor handles, opaque here.
void *SystemCursor(int id);             // a cursor of the system's set
void *ShowSystemCursor(void *cursor);   // returns the cursor shown before
void *ShownSystemCursor();

}  // namespace zav::os

#endif  // ZAV_PLATFORM_OS_H
