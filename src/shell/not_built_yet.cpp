#include "shell/not_built_yet.h"

#include <string>

#include "base/log.h"
#include "base/service.h"
#include "game/game_hooks.h"
#include "game/screen_commands.h"
#include "units/unit_hooks.h"

namespace vh {

namespace {
void notBuiltYet(const wchar_t* what) { logLine(L"%s: not built yet", std::wstring(what)); }

class cPbemChatNotBuiltYet final : public iPbemChat, public cNotBuiltYet {
 public:
  void pushPbemChat() override { notBuiltYet(L"play-by-e-mail chat"); }
};

template <class I, class C>
void standIn(tServiceSlot<I>& slot) {
  static C service;
  slot.install(service);
}
}  // namespace

const std::vector<std::string_view>& servicesNotBuiltYet() {
  static const std::vector<std::string_view> names = {
      "pbemChat",
  };
  return names;
}

void installNotBuiltYet() {
  standIn<iPbemChat, cPbemChatNotBuiltYet>(pbemChatSlot());
}

}  // namespace vh
