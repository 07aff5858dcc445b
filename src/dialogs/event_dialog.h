#pragma once
// cDialogEventu: a scripted event shown to the human player of its country: title, flag,
// description, picture and one button per option. The worker builds and pushes it and waits;
// the click runs on the main thread: a report for the country, then the option's effects.
// In a play-by-e-mail game one more button saves the game and leaves the decision for later.
#include <memory>

#include "dialogs/dialog.h"
#include "game/game_hooks.h"

namespace vh {

struct cDialogEventu : cDialog {
  static constexpr int kId = 780;
  static constexpr int kTitleId = 781, kFlagFrameId = 782, kFlagId = 783, kDescriptionId = 784;
  static constexpr int kPictureFrameId = 785, kPictureId = 786, kFirstButtonLayout = 787, kButtonStep = 788;
  static constexpr int kFirstOptionId = 4001;
  // The picture's texture slot.
  static constexpr int kPictureSlot = 5;

  explicit cDialogEventu(sEventView event);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;

  sEventView event;
  bool pictureShown = false;
  int height = 0;
  int saveAndExitId = 0;  // 0 outside play-by-e-mail games
};

std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& event);

}  // namespace vh
