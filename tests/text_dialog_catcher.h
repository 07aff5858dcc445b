#pragma once
// The worker's text dialogs caught for a test: each body is noted in shown(), the dialog is
// pushed nowhere and counts as closed at once. Installed for the catcher's lifetime.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/service.h"
#include "game/game_hooks_fallbacks.h"

namespace vhtest {

class TextDialogCatcher {
 public:
  struct Caught : vh::iModalDialog {};
  // Also what other caught dialogs of a test note (an event dialog's title, say).
  std::vector<std::wstring>& shown() { return shown_; }

 private:
  std::vector<std::wstring> shown_;
  struct Stack : vh::cNoModalStack {
    bool waitUntilClosed(const vh::iModalDialog*) override { return true; }
  } stack_;
  struct Messages : vh::cLoggedGameMessages {
    explicit Messages(std::vector<std::wstring>& shown) : shown_(shown) {}
    std::unique_ptr<vh::iModalDialog> makeTextDialog(std::wstring_view body, std::wstring_view,
                                                     int) override {
      shown_.emplace_back(body);
      return std::make_unique<Caught>();
    }
    std::vector<std::wstring>& shown_;
  } messages_{shown_};
  vh::tScopedService<vh::iModalStack> scopedStack_{vh::modalStackSlot(), stack_};
  vh::tScopedService<vh::iGameMessages> scopedMessages_{vh::gameMessagesSlot(), messages_};
};

}  // namespace vhtest
