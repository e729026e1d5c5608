// Popup menus: a table of menus with their items. Tracking a menu asks the
// user hook for the command chosen; a chosen item of the menu is posted to
// the owner as WM_COMMAND, as a click on it would.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "window_table.h"

namespace {

struct Item {
  UINT flags;
  UINT id;
  std::string text;
};

struct Menus {
  // Guards both the map and the next key. It is not recursive, so a function holding it must not
  // call another that locks it.
  std::mutex mutex;
  std::map<uintptr_t, std::vector<Item>> menus;
  // Keys only step upward (0x8000, 0x8004, ...), so a destroyed menu's handle is not soon given to
  // a new one.
  uintptr_t next = 0x8000;
};

Menus &M() {
  static Menus *m = new Menus;  // menus live until the process ends
  return *m;
}

// Call with the mutex held, and drop the pointer before releasing it: DestroyMenu erases the
// vector it points to.
std::vector<Item> *FindMenu(HMENU menu) {
  auto it = M().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == M().menus.end() ? nullptr : &it->second;
}

}  // namespace

HMENU CreatePopupMenu() {
  std::lock_guard<std::mutex> guard(M().mutex);
  const uintptr_t key = M().next;
  M().next += 4;
  // Indexing inserts an empty item list, so the new menu counts 0 items rather than the -1 of an
  // unknown handle.
  M().menus[key];
  return reinterpret_cast<HMENU>(key);
}

BOOL AppendMenu(HMENU menu, UINT flags, uintptr_t id, const char *text) {
  std::lock_guard<std::mutex> guard(M().mutex);
  std::vector<Item> *items = FindMenu(menu);
  if (items == nullptr) return 0;
  const bool separator = (flags & MF_SEPARATOR) != 0;
  // A separator drops the caller's id and text; GetMenuItemID then gives -1 for it, the same as
  // for a bad position.
  items->push_back(Item{flags, separator ? static_cast<UINT>(-1) : static_cast<UINT>(id),
                        !separator && text != nullptr ? text : ""});
  return 1;
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::mutex> guard(M().mutex);
  return M().menus.erase(reinterpret_cast<uintptr_t>(menu)) != 0 ? 1 : 0;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::mutex> guard(M().mutex);
  const std::vector<Item> *items = FindMenu(menu);
  return items != nullptr ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  std::lock_guard<std::mutex> guard(M().mutex);
  const std::vector<Item> *items = FindMenu(menu);
  if (items == nullptr || pos < 0 || pos >= static_cast<int>(items->size()))
    return static_cast<UINT>(-1);
  return (*items)[pos].id;
}

int GetMenuString(HMENU menu, UINT item, char *buf, int size, UINT flags) {
  std::lock_guard<std::mutex> guard(M().mutex);
  const std::vector<Item> *items = FindMenu(menu);
  if (items == nullptr) return 0;
  const Item *found = nullptr;
  if ((flags & MF_BYPOSITION) != 0) {
    if (item < items->size()) found = &(*items)[item];
  } else {
    for (const Item &i : *items)
      if ((i.flags & MF_SEPARATOR) == 0 && i.id == item) {
        found = &i;
        break;
      }
  }
  if (found == nullptr) return 0;
  const int n = static_cast<int>(found->text.size());
  if (buf != nullptr && size > 0) {
    // One byte is kept for the terminator, yet the full length is returned: "Open" with size 3
    // stores "Op" and returns 4.
    const int copy = n < size - 1 ? n : size - 1;
    std::memcpy(buf, found->text.data(), static_cast<size_t>(copy));
    buf[copy] = '\0';
  }
  return n;
}

BOOL TrackPopupMenu(HMENU menu, UINT /*flags*/, int x, int y, int /*reserved*/,
                    HWND owner, const RECT * /*exclude*/) {
  if (GetMenuItemCount(menu) < 0 || !IsWindow(owner)) return 0;
  UserEvent event{};
  event.kind = UserEvent::kMenu;
  event.window = owner;
  event.menu = menu;
  event.x = x;
  event.y = y;
  // Asked without the mutex held, so the hook may itself call menu functions.
  const int32_t chosen = AskUser(&event);
  if (chosen == 0) return 1;
  bool listed = false;
  {
    // The menu is looked up again, since it may have been destroyed while the hook ran.
    std::lock_guard<std::mutex> guard(M().mutex);
    if (const std::vector<Item> *items = FindMenu(menu))
      for (const Item &i : *items)
        if ((i.flags & MF_SEPARATOR) == 0 && i.id == static_cast<UINT>(chosen)) listed = true;
  }
  // The whole id was matched above, but only its low 16 bits are posted, leaving the high word 0:
  // 0x12345 arrives as 0x2345.
  if (listed) PostMessage(owner, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(chosen) & 0xFFFF), 0);
  return 1;
}
