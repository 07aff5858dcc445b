#pragma once
// The two read-only result dialogs. cDialogWynikuWalki shows the outcome of one fight (land
// battle, air fight, strike, interception, bombardment) and closes itself after its delay
// unless the player pauses it; cDialogWynikuKonwojow lists one country's convoy results of the
// end of an impulse, one row per convoy, with the selected one's details.
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

struct sCombatResult;
struct sConvoyResult;

struct cDialogWynikuWalki : cDialog {
  static constexpr int kId = 900;
  static constexpr int kTitle = 902, kFirstFrame = 903, kFirstFlag = 904, kFirstText = 908;
  static constexpr int kSecondFrame = 911, kSecondFlag = 912, kSecondText = 916;
  static constexpr int kWaiting = 919, kPause = 920, kClose = 921;
  static constexpr int kFirstIcon = 922, kIconCount = 7;

  // delayMilliseconds below 0: no countdown; the dialog waits for the player.
  cDialogWynikuWalki(const sCombatResult& result, float delayMilliseconds);
  // Counting down <-> paused; the button and its hint follow.
  void togglePause();
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onTimerTick(float elapsed) override;

 private:
  void closeByPlayer();
};

struct cDialogWynikuKonwojow : cDialog {
  static constexpr int kId = 960;
  static constexpr int kTitle = 962, kFlag = 963, kListLabel = 964, kList = 965, kDetailsLabel = 966,
                       kDetails = 967, kExit = 968;

  explicit cDialogWynikuKonwojow(int countryId);
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;

  int countryId;

 private:
  const std::vector<sConvoyResult>* results() const;
  void showDetails();
};

}  // namespace vh
