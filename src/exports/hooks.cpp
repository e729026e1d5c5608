// The host hooks of zavlib.h, installed in the platform's message path.
#include <type_traits>

#include "platform.h"
#include "zavlib.h"

static_assert(std::is_same_v<ZavMessageHook, zav::MessageHandler>,
              "the hook is handed to the platform as it is");

extern "C" void ZavSetMessageHook(ZavMessageHook hook, void *ctx) {
  zav::SetMessageHandler(hook, ctx);
}
