/*
 * Builds the window that puts a scripted event to the player and turns the click on it into game
 * effects. The constructor settles the picture first, then the height and a vertical shift from
 * it, and places the controls last, since they are moved by that shift. Option buttons get
 * consecutive ids, so the handler recovers the option from the id alone. A chosen option writes a
 * report and runs its effects, while the extra play-by-e-mail button saves and raises a flag
 * instead.
 */
#include "dialogs/event_dialog.h"

#include <algorithm>

#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/helpers.h"
#include "gui/layout.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "world/report.h"

namespace vh {

cDialogEventu::cDialogEventu(sEventView shown)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height),
      event(std::move(shown)) {
  cGra* game = gGame();
  const bool pbem = game && game->playByEmail;
  if (CDXUTControl* frame = dialog.getControl(kId, CONTROL_FRAME)) frame->movable = false;

  // The picture: only when its file loads (a missing picture leaves no empty frame).
  sGuiLayoutEntry picture = layoutOf(kPictureId);
  if (!event.image.empty()) {
    cTextureSlot& slot = globalTextureSlot(kPictureSlot);
    const std::wstring path = L"data\\events\\" + event.image;
    // The name is tested before the load, so one that isSafeName rejects never reaches the file
    // call. A load that succeeds without giving a texture counts as missing too.
    if (isSafeName(event.image) && !FAILED(slot.load(path.c_str(), 1, 1)) && slot.texture) {
      int rect[4] = {picture.x, picture.y, picture.width, picture.height};  // left, top, width, height
      fitRectToSquare(rect, 1, 1);
      picture = {rect[0], rect[1], rect[2], rect[3]};
      pictureShown = true;
    } else {
      logLine(L"Event %i: no picture \"%s\"", event.eventID, event.image);
    }
  }

  // The height follows the description, the picture and the buttons; the dialog stays centred
  // on the line of its layout.
  const sGuiLayoutEntry d = layoutOf(kId), desc = layoutOf(kDescriptionId),
                        button = layoutOf(kFirstButtonLayout);
  const int step = layoutOf(kButtonStep).height;
  const int buttons = static_cast<int>(event.options.size()) + (pbem ? 1 : 0);
  const int contentBottom = std::max(pictureShown ? picture.y + picture.height : 0, desc.y + desc.height);
  // At least one button row is kept below the content. With button.y 400, step 40 and three
  // buttons they end at 520, but content ending at 500 raises that to 540.
  const int buttonsBottom = std::max(button.y + step * buttons, contentBottom + step);
  height = buttonsBottom - d.y + 16;
  // Half the difference keeps the centre in place: a layout height of 600 and a computed 500 move
  // everything down by 50, while a computed 700 moves it up by 50.
  const int dy = (d.height - height) / 2;

  const sGuiLayoutEntry title = layoutOf(kTitleId);
  dialog.addStatic(kTitleId, event.title.c_str(), title.x, title.y + dy, title.width, title.height);
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitleId, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);
  dialog.addMemo(kDescriptionId, event.description.c_str(), desc.x, desc.y + dy, desc.width, desc.height);
  plat::Texture* atlas = globalTextureSlot(kSlotAtlas).texture.get();
  if (pictureShown) {
    const sGuiLayoutEntry pf = layoutOf(kPictureFrameId);
    dialog.addImage(kPictureFrameId, atlas, 1041, 465, 1185, 569, pf.x, pf.y + dy, pf.width, pf.height);
    // The control gets a raw pointer; the shared slot stays the holder of the texture.
    dialog.addImage(kPictureId, globalTextureSlot(kPictureSlot).texture.get(), 0, 0, 512, 512, picture.x,
                    picture.y + dy, picture.width, picture.height);
  }
  const sGuiLayoutEntry ff = layoutOf(kFlagFrameId), fl = layoutOf(kFlagId);
  dialog.addImage(kFlagFrameId, atlas, 1041, 465, 1185, 569, ff.x, ff.y + dy, ff.width, ff.height);
  const cCountry* owner = game ? game->country(event.countryID) : nullptr;
  dialog.addImage(kFlagId, owner ? owner->getFlagTexture() : nullptr, 0, 0, 128, 85, fl.x, fl.y + dy,
                  fl.width, fl.height);
  for (size_t k = 0; k < event.options.size(); ++k) {
    const int id = kFirstOptionId + static_cast<int>(k);
    dialog.addButton(id, event.options[k].description.c_str(), button.x,
                     button.y + dy + step * static_cast<int>(k), button.width, button.height);
    if (CDXUTControl* b = dialog.getControl(id, CONTROL_BUTTON)) b->setHint(event.options[k].tooltip.c_str());
  }
  if (pbem) {
    // One id is left out between the options and this button, as the layout numbers them.
    saveAndExitId = kFirstOptionId + 1 + static_cast<int>(event.options.size());
    dialog.addButton(saveAndExitId, textOf("event_save_and_exit").c_str(), button.x,
                     button.y + dy + step * static_cast<int>(event.options.size()), button.width,
                     button.height);
    if (CDXUTControl* b = dialog.getControl(saveAndExitId, CONTROL_BUTTON))
      b->setHint(textOf("event_save_and_exit_hint").c_str());
  }
  if (CDXUTControl* frame = dialog.getControl(kId, CONTROL_FRAME)) {
    frame->setLocation(d.x, d.y + dy);
    frame->setSize(d.width, height);
  }
}

void cDialogEventu::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId < kFirstOptionId) return;
  cGra* game = gGame();
  if (!game || !game->events) return;
  // Options count from 1 for the event engine, so id 4001 gives 1. With three options the save
  // button's 4005 gives 5, past the last option, and falls into the branch below.
  const int k = controlId - kFirstOptionId + 1;
  if (k > static_cast<int>(event.options.size())) {
    if (controlId != saveAndExitId || !game->playByEmail) return;
    // Into the folder the game came from, as the hand-over saves; a failure is told by the writer.
    if (sLoadResult r = game->saveWriter->savePbemGameIn(game->pbemSaveFolder(), game->pbemGameName); !r)
      return;
    // Reached only after a successful save. A failed one leaves the dialog up, and in neither case
    // is an option executed or a report written.
    eventSaveAndExitFlag().store(true);
    closeTopDialog();
    return;
  }
  std::wstring description, tooltip;
  // The texts are fetched, and the report filed, before executeOption changes anything.
  game->events->getOptionTexts(k, description, tooltip);
  const cCountry* owner = game->country(event.countryID);
  std::wstring body =
      wformat(L"Event for country %s: %s\n\nChosen option: %s (%s)",
              owner ? owner->getDisplayName() : std::wstring(L"???"), event.title, description, tooltip);
  if (settings().reportEventsDescription) body = wformat(L"%s \n\n\n%s", body, event.description);
  sReport report;
  report.type = RT_EVENT_RESULTS;
  report.countryId = event.countryID;
  report.text = body;
  game->addReport(report);
  game->events->executeOption(k);
  closeTopDialog();
}

std::unique_ptr<iModalDialog> makeEventDialog(const sEventView& event) {
  // The dialog takes its own copy of the view, so the caller's may go away.
  return std::make_unique<cDialogEventu>(event);
}

}  // namespace vh
