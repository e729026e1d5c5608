// Icons, stock objects and instance thunks: nothing the library draws needs
// them, so every backend answers with stand-in numbers (a class registered
// with an icon or a brush gets the system's default ones on Windows).
#include "platform.h"

HICON LoadIcon(HINSTANCE /*instance*/, int id) { return static_cast<HICON>(id); }

HGDIOBJ GetStockObject(int id) { return static_cast<HGDIOBJ>(0x100 + id); }

BOOL DeleteObject(HGDIOBJ /*object*/) { return 1; }

WNDPROC MakeProcInstance(WNDPROC proc, HINSTANCE /*instance*/) { return proc; }
