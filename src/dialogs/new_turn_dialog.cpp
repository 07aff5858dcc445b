/*
 * Announces a country's new turn: the constructor lays out title and flag from the layout table
 * and starts the drum roll, and the two input handlers then wait for a key or a click. Both close
 * whatever dialog is on top, so this one has to be the top dialog while it takes input.
 */
#include "dialogs/new_turn_dialog.h"

#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/text_dialogs.h"
#include "gui/controls.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/audio.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "world/model.h"

namespace vh {

namespace {
// Returns a copy, zeros when the id has no entry, so the constructor can read its fields without a
// check.
sGuiLayoutEntry entry(int id) {
  const sGuiLayoutEntry* e = guiLayoutEntry(id);
  return e ? *e : sGuiLayoutEntry{};
}
}  // namespace

cDialogNowejTury::cDialogNowejTury(int country)
    : cDialog(kId, entry(kId).x, entry(kId).y, entry(kId).width, entry(kId).height), countryId(country) {
  cModel* model = gModel();
  // Without a model or country the title gets an empty name and the flag a null texture.
  cCountry* c = model ? model->country(country) : nullptr;
  const std::wstring name = c ? c->getDisplayName() : std::wstring();
  dialog.addStaticFromLayout(kTitleId, formatText("new_turn_title_country%s", name).c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitleId, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);
  const sGuiLayoutEntry flag = entry(kFlagId);
  dialog.addImage(kFlagId, c ? c->getFlagTexture() : nullptr, 0, 0, 128, 85, flag.x, flag.y, flag.width,
                  flag.height);
  if (plat::Sound* drum = soundBank().get(kSoundDrumRoll)) drum->play(sfxVolumeToHundredthsDb(sfxVolume()));
  changesGame = false;  // an announcement: reading it leaves a saved game saved
}

void cDialogNowejTury::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTopDialog();
}

bool cDialogNowejTury::onMouse(bool, bool, bool, bool, bool, int, int, int) {
  // The arguments are ignored: the hint box's release flag decides, and until it is set the event
  // is reported as not handled.
  if (!hintBox().leftReleasedNow) return false;
  closeTopDialog();
  return true;
}

}  // namespace vh
