#include "menus/pause_menu.h"

#include "base/log.h"
#include "base/string_base.h"
#include "dialogs/save_dialog.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/layout.h"
#include "menus/scenario_menus.h"
#include "platform/font.h"

namespace vh {

namespace {
const wchar_t* pauseText(const char* key) { return stringBase().getText(key); }

void push(cDialog* dialog) { dialogStack().pushDialog(dialog, 0); }

struct sPauseButton {
  int id;
  const char* textKey;
  const char* hintKey;
};
constexpr sPauseButton kPauseButtons[] = {
    {cPauseMenu::kResume, "pause_resume", "pause_resume_hint"},
    {cPauseMenu::kSave, "pause_save", "pause_save_hint"},
    {cPauseMenu::kPreferences, "pause_preferences", "pause_preferences_hint"},
    {cPauseMenu::kAbort, "pause_abort", "pause_abort_hint"},
    {cPauseMenu::kExit, "pause_exit", "pause_exit_hint"},
};
}  // namespace

cPauseMenu::cPauseMenu() {
  logLine(L"----- Pause Menu -----");
  if (cGra* game = gGame()) game->pause();
  addFrameFromLayout(kFrame, 0);
  for (const sPauseButton& b : kPauseButtons)
    addButtonFromLayout(b.id, pauseText(b.textKey), pauseText(b.hintKey), 0);
  addVersionText(kVersion);
  placeVersionInFrame();
  if (cGra* game = gGame(); game && game->playFinished()) showFinishedPlay(*game);
  cDialog::closeTopDialog();
  setVisible(true);
}

void cPauseMenu::placeVersionInFrame() {
  // Over the game screen the bottom-left corner is the unit panel's action bar: the version
  // stands in the menu's own frame, under its last button.
  auto* version = static_cast<CDXUTStatic*>(getControl(kVersion, CONTROL_STATIC));
  const sGuiLayoutEntry* frame = guiLayoutEntry(kFrame);
  const sGuiLayoutEntry* last = guiLayoutEntry(kExit);
  if (!version || !frame || !last) return;
  const int top = last->y + last->height;
  const int bottom = frame->y + frame->height;
  if (bottom <= top) return;
  version->setLocation(frame->x, top);
  version->setSize(frame->width, bottom - top);
  version->textFormat = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
}

void cPauseMenu::showFinishedPlay(const cGra& game) {
  // Nothing goes on from here: only the scenario lists and the exit stay open.
  for (int id : {kResume, kSave, kPreferences}) setControlEnabled(id, false);
  const sGuiLayoutEntry* frame = guiLayoutEntry(kFrame);
  if (!frame) return;
  const int width = frame->width + 240;
  const int x = frame->x - 120, y = frame->y + frame->height + 12;
  addFrame(kFinishedFrame, x, y, width, 170, 0);
  CDXUTStatic* note = nullptr;
  addStatic(kFinishedText, game.finishedPlayText().c_str(), x + 16, y + 12, width - 32, 146, false, &note);
  // Word-wrapped and centred: the text names a folder and can be long, and a long game name
  // or folder is broken where the line ends.
  if (note) {
    note->textFormat = plat::DT_CENTER | plat::DT_WORDBREAK;
    const std::wstring fitted = fitLongWords(*this, note, game.finishedPlayText(), width - 32);
    note->setText(fitted.c_str());
  }
}

void openPauseMenu() {
  auto* menu = new cPauseMenu();
  setCurrentMenu(menu);
}

void cPauseMenu::onGuiEvent(int, int controlId, CDXUTControl*) {
  // Each case ends by deleting this menu or by a new menu that deletes it; nothing of it is
  // touched afterwards.
  switch (controlId) {
    case kResume: {
      setCurrentMenu(nullptr);
      if (cGra* game = gGame()) game->resume();
      delete this;
      return;
    }
    case kSave: {
      // The game stays paused under the save dialog; leaving it resumes the game.
      setCurrentMenu(nullptr);
      delete this;
      push(new cDialogZapisuGry());
      return;
    }
    case kPreferences: {
      cGra* game = gGame();
      if (game && game->loadMode == LM_TUTORIAL) return;
      setCurrentMenu(nullptr);
      delete this;
      push(new cDialogUstawien());
      return;
    }
    case kAbort: {
      // Leaving drops what is not saved: asked first, as Exit is, unless nothing would be lost.
      cGra* game = gGame();
      if (game && !game->nothingToLose()) {
        push(new cDialogZapytania(
            pauseText("abandon_game_are_you_sure"), pauseText("abandon_game_question_title"),
            cDialogZapytania::kQuestionLayout, [](cDialog&) { abandonGame(); }, nullptr));
        return;
      }
      abandonGame();
      return;
    }
    case kExit: {
      // The question warns of a loss only where there is one: right after a save (a play-by-e-mail
      // hand-over's too), or once a single-player game is over, leaving loses nothing.
      cGra* game = gGame();
      const bool nothingLost = game && game->nothingToLose();
      push(new cDialogZapytania(
          pauseText(nothingLost ? "exit_game_are_you_sure_nothing_lost" : "exit_game_are_you_sure"),
          pauseText("exit_game_question_title"), cDialogZapytania::kQuestionLayout,
          [](cDialog&) { exitGameConfirmed(); }, nullptr));
      return;
    }
    default:
      return;
  }
}

void cPauseMenu::abandonGame() {
  cGra* game = gGame();
  const bool tutorial = game && game->loadMode == LM_TUTORIAL;
  application().destroyGame();
  openScenarioList(tutorial ? SCENARIO_LIST_TUTORIAL : SCENARIO_LIST_SINGLE);
}

void cPauseMenu::onRender(float elapsed) { CDXUTDialog::onRender(elapsed); }

}  // namespace vh
