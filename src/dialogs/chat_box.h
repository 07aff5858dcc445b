#pragma once
// cDialogPBEMChatbox: the conversation of a game played by e-mail and the local player's next
// line. The messages belong to the play-by-e-mail data and travel with the game; the box only
// shows them and adds the lines the player sends with Enter.
#include "dialogs/dialog.h"

namespace vh {

struct cDialogPBEMChatbox : cDialog {
  static constexpr int kId = 8000;
  static constexpr int kLayout = 1040;
  enum : int { kTitle = 1041, kMessages = 1043, kLine = 1044, kSend = 1045, kOk = 1046 };
  cDialogPBEMChatbox();
  // The memo from the messages: "<" sender ">" and the text, a line each; scrolled to the end.
  void refreshMessages();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
};

}  // namespace vh
