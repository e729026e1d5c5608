// The modal interface of the headless backend that only asks the user hook:
// the colour dialog and help.
#include "platform.h"

BOOL ChooseColor(CHOOSECOLOR *cc) {
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLOR)) return 0;
  UserEvent event{};
  event.kind = UserEvent::kColor;
  event.window = cc->hwndOwner;
  event.color = (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult : 0;
  if (AskUser(&event) == 0) return 0;
  cc->rgbResult = event.color & 0x00FFFFFFu;  // a colour has no top byte
  return 1;
}

BOOL WinHelp(HWND hWnd, const char *helpFile, UINT command, uintptr_t data) {
  UserEvent event{};
  event.kind = UserEvent::kHelp;
  event.window = hWnd;
  event.name = helpFile;
  event.command = command;
  event.data = data;
  return AskUser(&event) != 0 ? 1 : 0;
}

BOOL PrinterDriverSetup(HWND /*owner*/, const char * /*printer*/, int16_t * /*orientation*/) {
  return 0;
}
