#include "dialogs/chat_box.h"

#include <string>

#include "base/format.h"
#include "base/locks.h"
#include "base/string_base.h"
#include "base/text.h"
#include "dialogs/management_common.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/pbem.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "platform/font.h"
#include "platform/messages.h"

namespace vh {

namespace {
const wchar_t* text(const char* key) { return stringBase().getText(key); }
}  // namespace

cDialogPBEMChatbox::cDialogPBEMChatbox()
    : cDialog(kId, layoutOf(kLayout).x, layoutOf(kLayout).y, layoutOf(kLayout).width,
              layoutOf(kLayout).height) {
  dialog.addStaticFromLayout(kTitle, text("pbem_chatbox_title"));
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  dialog.addMemoFromLayout(kMessages, L"");
  dialog.addEditBoxFromLayout(kLine, L"", L"");
  dialog.addButtonFromLayout(kSend, text("pbem_chatbox_accept_text_button"),
                             text("pbem_chatbox_accept_text_button_hint"), 0);
  // Enter is the only way to send.
  setControlVisible(dialog, kSend, false);
  dialog.addButtonFromLayout(kOk, text("pbem_chatbox_ok_button"), text("pbem_chatbox_ok_button_hint"), 0);
  refreshMessages();
  setVisible(true);
}

void cDialogPBEMChatbox::refreshMessages() {
  std::wstring all;
  all.reserve(4096);
  if (const sPBEMGameData* data = gPBEMData())
    for (const sPbemChatMessage& m : data->chatMessages) {
      all += L"<";
      all += widen(data->getPlayerName(m.sender));
      all += L">\n";
      all += widen(m.textView());
      all += L"\n";
    }
  if (auto* memo = dynamic_cast<CDXUTMemo*>(dialog.getControlById(kMessages))) {
    memo->setText(all.c_str());
    memo->scrollToEnd();
  }
}

void cDialogPBEMChatbox::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kSend) {
    auto* edit = dynamic_cast<CDXUTEditBox*>(dialog.getControlById(kLine));
    if (!edit || edit->getTextLength() == 0) return;
    const std::wstring line = edit->getText();
    sPBEMGameData* data = gPBEMData();
    // A line that would not fit its record after encoding stays in the box to be shortened;
    // a chat that could not be read takes no line, and a game whose local player is not one
    // of its players sends nothing.
    const bool fits = encodeChatLine(line).has_value();
    if (!fits || !data || !data->addLocalChatLine(line)) {
      const std::wstring why = !fits ? text("entered_text_too_long_must_be_<_256_char")
                               : data && data->unreadChat
                                   ? formatText("pbem_chat_unreadable_%s", data->unreadChat->reason)
                                   : text("pbem_chatbox_not_a_player");
      dialogStack().pushDialog(
          new cDialogTekstowy(why, text("pbem_chatbox_error"), cDialogTekstowy::kInfoLayout), 0);
      return;
    }
    dialog.clearEditBoxText(kLine);
    refreshMessages();
    return;
  }
  if (controlId == kOk) {
    // The application lock is held by the frame; the network lock comes second.
    enterNetworkLock("dialog_chatbox", 127);
    closeTopDialog();
    leaveNetworkLock("dialog_chatbox", 131);
  }
}

void cDialogPBEMChatbox::onKeyboard(unsigned key, bool keyDown, bool) {
  if (!keyDown) return;
  if (key == plat::VK_RETURN) clickButton(kSend);
  if (key == plat::VK_ESCAPE) clickButton(kOk);
}

}  // namespace vh
