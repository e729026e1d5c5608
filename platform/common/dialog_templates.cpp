// The registered dialog templates, found by name without regard to case.
#include <mutex>
#include <vector>

#include "platform.h"

namespace {

struct Templates {
  std::mutex mutex;
  // The pointers are stored as given and nothing here frees them, so each template and its name
  // must live as long as lookups can happen.
  std::vector<const DialogTemplate *> list;
};

Templates &Tpl() {
  static Templates t;
  return t;
}

}  // namespace

void AddDialogTemplate(const DialogTemplate *tmpl) {
  if (tmpl == nullptr || tmpl->name == nullptr) return;
  std::lock_guard<std::mutex> guard(Tpl().mutex);
  // Binding by reference lets the assignment overwrite the list entry itself, so the latest
  // template of a name wins and keeps the old position.
  for (const DialogTemplate *&have : Tpl().list)
    if (lstrcmpi(have->name, tmpl->name) == 0) {
      have = tmpl;
      return;
    }
  Tpl().list.push_back(tmpl);
}

namespace zav {

const DialogTemplate *FindDialogTemplate(const char *name) {
  if (name == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(Tpl().mutex);
  for (const DialogTemplate *t : Tpl().list)
    if (lstrcmpi(t->name, name) == 0) return t;
  return nullptr;
}

}  // namespace zav
