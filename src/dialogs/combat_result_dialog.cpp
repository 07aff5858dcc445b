/*
 * Builds two result dialogs from finished data and changes nothing in the game. The fight dialog
 * copies everything it shows into controls in its constructor; afterwards only the countdown text
 * and the pause button change, both driven by the auto-close fields it shares with its base. The
 * convoy dialog instead looks its results up again whenever it needs them and ties each list row
 * to an index into that vector. Both end through closeTopDialog, so they expect to be the top
 * dialog when the player closes them.
 */
#include "dialogs/combat_result_dialog.h"

#include "base/format.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/management_common.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "turn/convoys.h"
#include "world/combat_result.h"
#include "world/model.h"

namespace vh {

namespace {

plat::Texture* interfaceTexture() { return globalTextureSlot(kSlotAtlas).texture.get(); }

// Country ids run from 1 to countryCount, both included. Zero, negative or too large ids and a
// missing model give null, so callers must test the result.
cCountry* countryOrNull(int id) {
  cModel* model = gModel();
  return model && id > 0 && id <= model->countryCount() ? model->country(id) : nullptr;
}

// One icon is a square of 60 pixels, so only its upper edge is stored: top 150 covers 150 to 210.
// Entries may share a picture and differ in their hint, as the first two do.
struct sIcon {
  int top;
  const char* hint;
};
// The result icons in the interface texture (x 380 to 440), each shown when its flag is set.
constexpr sIcon kIcons[cDialogWynikuWalki::kIconCount] = {
    {150, "combatresult_att_killed_hint"},           {150, "combatresult_def_killed_hint"},
    {210, "combatresult_def_surrenders_hint"},       {270, "combatresult_def_retreats_hint"},
    {330, "combatresult_def_city_affected_hint"},    {390, "combatresult_defport_affected_hint"},
    {450, "combatresult_def_naval_def_killed_hint"},
};

}  // namespace

cDialogWynikuWalki::cDialogWynikuWalki(const sCombatResult& result, float delayMilliseconds)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height) {
  autoCloseAction = AUTO_CLOSE_TOP;
  // The base counts in seconds: a delay of 2500 becomes 2.5.
  autoCloseSeconds = delayMilliseconds / 1000.0f;
  // Only a negative delay starts idle; a delay of 0 still counts as a countdown.
  autoCloseIdle = autoCloseSeconds < 0.0f ? 1 : 0;

  dialog.addStaticFromLayout(kTitle, textOf(combatResultTitleKey(result.kind)).c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);

  // Adds one side's controls. Frame and flag are created only for a country that can be found, so
  // code that looks them up later must expect null; the text memo is created in either case.
  auto side = [&](int frameId, int flagId, int textId, int countryId, const std::wstring& first, float number,
                  const std::wstring& second) {
    if (cCountry* c = countryId > 0 ? countryOrNull(countryId) : nullptr) {
      dialog.addImageFromLayout(frameId, interfaceTexture(), 1041, 465, 1185, 569, nullptr, 0xFFFFFFFF);
      dialog.addImageFromLayout(flagId, c->getFlagTexture(), 0, 0, 128, 85, nullptr, 0xFFFFFFFF);
    }
    const std::wstring text = formatText("combat_result_main", first, static_cast<double>(number), second);
    // At most 4095 characters reach the memo; a longer text is cut without notice.
    dialog.addMemoFromLayout(textId, text.substr(0, 4095).c_str());
  };
  side(kFirstFrame, kFirstFlag, kFirstText, result.attackerCountryId, result.attackerInfoText,
       result.attackerLosses, result.attackerLossText);
  side(kSecondFrame, kSecondFlag, kSecondText, result.defenderCountryId, result.defenderInfoText,
       result.defenderLosses, result.defenderLossText);

  const bool flags[kIconCount] = {result.attackerUnitDestroyed,
                                  result.defenderDestroyed,
                                  result.defenderSurrendered,
                                  result.defenderRetreated,
                                  result.cityHit,
                                  result.portHit,
                                  result.cityHit};
  // All the icon controls are created, with ids 922 to 928, and the flag only decides visibility.
  // Table and flags are read with the same index, so a reordering must touch both.
  for (int i = 0; i < kIconCount; ++i) {
    const int id = kFirstIcon + i;
    dialog.addImageFromLayout(id, interfaceTexture(), 380, kIcons[i].top, 440, kIcons[i].top + 60,
                              textOf(kIcons[i].hint).c_str(), 0xFFFFFFFF);
    setControlVisible(dialog, id, flags[i]);
  }
  dialog.addStaticFromLayout(kWaiting, textOf("combatresult_waiting_for_click").c_str());
  if (auto* waiting = static_cast<CDXUTStatic*>(dialog.getControl(kWaiting, CONTROL_STATIC)))
    makeTitle(waiting, plat::DT_CENTER | plat::DT_VCENTER);
  dialog.addButtonFromLayout(kPause, textOf("combat_result_pause").c_str(),
                             textOf("combat_result_pause_hint").c_str(), 0);
  dialog.addButtonFromLayout(kClose, textOf("combat_result_close").c_str(),
                             textOf("combat_result_close_hint").c_str(), 0);
}

// Pausing leaves autoCloseSeconds as it is, so resuming goes on from the time that was left.
void cDialogWynikuWalki::togglePause() {
  const bool pausing = autoCloseIdle == 0;
  autoCloseIdle = pausing ? 1 : 0;
  auto* button = static_cast<CDXUTButton*>(dialog.getControl(kPause, CONTROL_BUTTON));
  // The state has already changed by now, so pausing works even without the button.
  if (!button) return;
  const std::wstring hint = textOf(pausing ? "combat_result_resume_hint" : "combat_result_pause_hint");
  button->setText(textOf(pausing ? "combat_result_resume" : "combat_result_pause").c_str());
  button->setHint(hint.c_str());
  // The shared hint box is changed too; otherwise a hint already on screen would go on describing
  // the previous state.
  hintBox().setText(hint.c_str());
}

// The one way out for the close button, Enter and Escape. The remaining time is cleared while this
// dialog is still on top.
void cDialogWynikuWalki::closeByPlayer() {
  autoCloseSeconds = 0.0f;
  closeTopDialog();
}

void cDialogWynikuWalki::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kPause)
    togglePause();
  else if (controlId == kClose)
    closeByPlayer();
}

void cDialogWynikuWalki::onKeyboard(unsigned key, bool keyDown, bool) {
  // Key releases are ignored; otherwise one press of Space would pause and resume at once.
  if (!keyDown) return;
  if (key == plat::VK_RETURN || key == plat::VK_ESCAPE)
    closeByPlayer();
  else if (key == plat::VK_SPACE)
    togglePause();
}

// Only displays the remaining time; the elapsed argument is unused and nothing is subtracted here.
// The first tick replaces the text about waiting for a click that the constructor set.
void cDialogWynikuWalki::onTimerTick(float) {
  setStaticText(dialog, kWaiting, formatText("combatresult_timeout", static_cast<double>(autoCloseSeconds)));
}

// --- convoy results

cDialogWynikuKonwojow::cDialogWynikuKonwojow(int country)
    : cDialog(kId, layoutOf(kId).x, layoutOf(kId).y, layoutOf(kId).width, layoutOf(kId).height),
      countryId(country) {
  dialog.addStaticFromLayout(kTitle, textOf("convoys_result_title").c_str());
  makeTitle(static_cast<CDXUTStatic*>(dialog.getControl(kTitle, CONTROL_STATIC)),
            plat::DT_CENTER | plat::DT_VCENTER);
  cCountry* c = countryOrNull(country);
  // The image is added even for an unknown country, then without a texture.
  dialog.addImageFromLayout(kFlag, c ? c->getFlagTexture() : nullptr, 0, 0, 128, 85, nullptr, 0xFFFFFFFF);
  dialog.addStaticFromLayout(kListLabel, textOf("convoys_result_list").c_str());
  dialog.addListBoxFromLayout(kList, 0);
  dialog.addStaticFromLayout(kDetailsLabel, textOf("convoys_result_details").c_str());
  dialog.addMemoFromLayout(kDetails, L"");
  dialog.addButtonFromLayout(kExit, textOf("convoys_result_exit").c_str(),
                             textOf("convoys_result_exit_hint").c_str(), 0);
  CDXUTListBox* list = listBoxOf(dialog, kList);
  const std::vector<sConvoyResult>* all = results();
  if (!list) return;
  // The column widths add up to 100. They are set before the results are tested, so a country
  // without results still gets its headings.
  list->setColumns(textOf("convoys_result_list_columns").c_str(), {20, 20, 20, 6, 7, 7, 20});
  if (!all) return;
  for (size_t i = 0; i < all->size(); ++i) {
    const sConvoyResult& r = (*all)[i];
    // One field per column in heading order, parted by semicolons. The row also carries its index
    // in the results, which showDetails uses to find the record again.
    list->addItem(wformat(L"%s;%s;%s;%i;%i;%i;%s", cellText(r.departureName), cellText(r.arrivalName),
                          cellText(r.cargo), r.pointsNeeded, r.pointsUsed, r.pointsLost, cellText(r.outcome))
                      .c_str(),
                  rowData(static_cast<int>(i)));
  }
  // The first row is selected and its details are filled by a direct call, so the memo does not
  // depend on a selection event arriving during construction.
  if (!all->empty()) {
    list->selectItem(0, true);
    showDetails();
  }
}

// Looked up on each call and not stored, so no old pointer is kept between events. Null without a
// game or its convoys manager.
const std::vector<sConvoyResult>* cDialogWynikuKonwojow::results() const {
  cGra* game = gGame();
  return game && game->convoys ? game->convoys->resultsOf(countryId) : nullptr;
}

void cDialogWynikuKonwojow::showDetails() {
  CDXUTListBox* list = listBoxOf(dialog, kList);
  const std::vector<sConvoyResult>* all = results();
  if (!list || !all) return;
  // The selected row is turned back into an index checked against the current size; a negative
  // result leaves the memo as it was.
  const int i = rowIndex(list, list->getSelectedIndex(), static_cast<int>(all->size()));
  if (i < 0) return;
  if (auto* memo = dynamic_cast<CDXUTMemo*>(dialog.getControlById(kDetails)))
    memo->setText((*all)[static_cast<size_t>(i)].details.c_str());
}

void cDialogWynikuKonwojow::onGuiEvent(int, int controlId, CDXUTControl*) {
  if (controlId == kList)
    showDetails();
  else if (controlId == kExit)
    closeTopDialog();
}

void cDialogWynikuKonwojow::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && (key == plat::VK_RETURN || key == plat::VK_ESCAPE)) closeTopDialog();
}

}  // namespace vh
