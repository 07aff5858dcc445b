#include "menus/scenario_settings_menu.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/userfolder.h"
#include "base/version.h"
#include "countries/country.h"
#include "dialogs/country_stats.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "gui/texture_slot.h"
#include "menus/scenario_menus.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "units/unit.h"
#include "world/map.h"
#include "world/temp.h"

namespace fs = std::filesystem;

namespace vh {

namespace {

const wchar_t* settingsMenuText(const char* key) { return stringBase().getText(key); }

void pushSettingsText(const std::wstring& body, const std::wstring& title) {
  dialogStack().pushDialog(new cDialogTekstowy(body, title, cDialogTekstowy::kInfoLayout), 0);
}

// The country whose turn comes next in a loaded game played by e-mail, and its player.
struct sNextPbemTurn {
  std::wstring country = L"?", name = L"?", email;
};
sNextPbemTurn nextPbemTurn() {
  sNextPbemTurn next;
  cGra* game = gGame();
  cCountry* country = game ? game->temp.nextHumanCountry(game->countries) : nullptr;
  if (!country) return next;
  next.country = country->getDisplayName();
  if (const sPbemPlayer* player = game->pbemPlayerOf(*country)) {
    next.name = player->name;
    next.email = player->email;
  }
  return next;
}

// The refusal of a saved game whose next turn is another player's: it says whose, which fits the
// player who ended a turn here and the one who set the game up for the other to start alike.
void pushNotYourTurnRefusal() {
  const sNextPbemTurn next = nextPbemTurn();
  const cGra* game = gGame();
  pushSettingsText(formatText("pbem_not_your_turn_%s_%s_%s", game ? game->pbemGameName : std::wstring(),
                              next.name, next.country),
                   settingsMenuText("pbem_not_your_turn_title"));
}

// The notice of a loaded play-by-e-mail game: its players and their countries came with it, so
// it only says whose turn comes, for the player to see whether it is his.
std::wstring loadedPbemNotice() {
  const sNextPbemTurn next = nextPbemTurn();
  return formatText("pbem_scenario_settings_1", next.country, next.name, next.email);
}

// A new player's boxes show these as placeholders: typing starts the player's own text.
constexpr const wchar_t* kNewPlayerName = L"new player name";
constexpr const wchar_t* kNewPlayerEmail = L"player@example.org";

// Cuts a typed text to the limit and drops control characters and the CSV separators.
std::wstring cleanedPlayerText(std::wstring_view typed, size_t limit) {
  std::wstring out;
  for (wchar_t c : typed)
    if (c >= 32 && c != 127 && c != L';' && c != L'|') out.push_back(c);
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Why a player's name box cannot be saved, empty when it can: its placeholder is no name, and
// the name names files of the game's folder, so the one check of names applies.
std::wstring playerNameRefusal(const CDXUTEditBox& box) {
  const std::wstring name = cleanedPlayerText(box.getText(), cScenarioSettingsMenu::kMaxPlayerText);
  std::wstring why;
  if (name.empty() && box.getTextLength() == 0 && !box.placeholder.empty())
    why = settingsMenuText("pbem_player_name_hint_left");
  else if (isSafeName(name, &why))
    return L"";
  return wformat(L"%s: %s", settingsMenuText("pbem_player_name_refused"), why);
}

}  // namespace

std::wstring difficultyText(int d) {
  static const char* const keys[] = {"scenario_settings_very_hard", "scenario_settings_hard",
                                     "scenario_settings_normal", "scenario_settings_easy",
                                     "scenario_settings_very_easy"};
  return settingsMenuText(keys[std::clamp(d, 0, 4)]);
}

void openScenarioSettingsMenu(int origin) {
  releaseMenuWallpaper(kSlotLoadingWallpaper);
  setCurrentMenu(new cScenarioSettingsMenu(origin));
}

cScenarioSettingsMenu::cScenarioSettingsMenu(int o) : origin(o) {
  logLine(L"----- Scenario Settings Menu -----");
  loadMenuWallpaper(kSlotSettingsWallpaper, L"data\\gfx\\wallpaper_scenariosettings.png");
  cGra* game = gGame();
  const bool pbem = game && game->playByEmail;
  addStaticFromLayout(kTitle, selectedScenarioName().c_str());
  if (auto* t = static_cast<CDXUTStatic*>(getControl(kTitle, CONTROL_STATIC))) {
    t->textElement = 2;
    t->textFormat = plat::DT_CENTER | plat::DT_VCENTER;
  }
  addFrameFromLayout(kFrame, 0);
  addTabFrameFromLayout(kTabs);
  addButtonFromLayout(kOk, settingsMenuText("scenario_settings_ok"),
                      settingsMenuText("scenario_settings_ok_hint"), 0);
  addButtonFromLayout(kBack, settingsMenuText("scenario_settings_back"),
                      settingsMenuText("scenario_settings_back_hint"), 0);
  addListBoxFromLayout(kCountries, 0);
  if (auto* l = static_cast<CDXUTListBox*>(getControl(kCountries, CONTROL_LISTBOX)))
    l->setColumns(settingsMenuText("scenario_settings_countries_columns"), {40, 30, 30});
  addStaticFromLayout(kCountryName, L"");
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kCountryName, CONTROL_STATIC))) {
    s->textElement = 2;
    s->textFormat = plat::DT_VCENTER | plat::DT_WORDBREAK;
  }
  cCountry* first = game && !game->countries.empty() ? game->countries.front().get() : nullptr;
  addImageFromLayout(kFlag,
                     first ? first->getFlagTexture() : globalTextureSlot(kSlotUnknownFlag).texture.get(), 0,
                     0, 128, 85, settingsMenuText("scenario_settings_flag_hint"), 0xFFFFFFFFu);
  addTabFrameFromLayout(kStatsTabs);
  addListBoxFromLayout(kStats, 0);
  addStaticFromLayout(kControlledBy, settingsMenuText("scenario_settings_controlled_by"));
  addRadioButtonFromLayout(kAi, 1, settingsMenuText("scenario_settings_ai_controlled"),
                           settingsMenuText("scenario_settings_ai_controlled_hint"), true);
  addRadioButtonFromLayout(kHuman, 1, settingsMenuText("scenario_settings_human_controlled"),
                           settingsMenuText("scenario_settings_human_controlled_hint"), false);
  addComboBoxFromLayout(kPbemPlayerCombo, settingsMenuText("scenario_settings_pbem_player_hint"));
  if (CDXUTControl* c = getControlById(kPbemPlayerCombo)) c->setVisible(pbem);
  addStaticFromLayout(kDifficultyLabel, settingsMenuText(pbem ? "pbem_FOW" : "scenario_settings_difficulty"));
  // The key's misspelling ("vary") is the string base's own; kept so.
  static const char* const kRadios[5][2] = {
      {"scenario_settings_vary_hard", "scenario_settings_vary_hard_hint"},
      {"scenario_settings_hard", "scenario_settings_hard_hint"},
      {"scenario_settings_normal", "scenario_settings_normal_hint"},
      {"scenario_settings_easy", "scenario_settings_easy_hint"},
      {"scenario_settings_very_easy", "scenario_settings_very_easy_hint"}};
  for (int k = 0; k < 5; ++k) {
    addRadioButtonFromLayout(kVeryHard + k, 2, settingsMenuText(kRadios[k][0]),
                             settingsMenuText(kRadios[k][1]), k == 2);
    if (CDXUTControl* c = getControlById(kVeryHard + k)) c->setVisible(!pbem);
  }
  const cGra* shown = gGame();
  const int range = shown ? shown->pbemFogOfWar : 0;
  addLabeledSlider(this, kVisibility, 0, kMaxVisibilityRange, range, 284,
                   settingsMenuText("pbem_visibility_range"), kVisibilityValue, L"");
  setControlEnabled(kVisibility, false);
  addLabeledSlider(this, kPbemDifficulty, 0, 4, 2, 265, settingsMenuText("pbem_settings_difficulty"),
                   kPbemDifficultyValue, settingsMenuText("scenario_settings_normal"));
  for (int id : {284, 285, 286, 265, 266, 267})
    if (CDXUTControl* c = getControlById(id)) c->setVisible(pbem);
  addCheckBoxFromLayout(kPbemGame, settingsMenuText("scenario_settings_pbem_game"),
                        settingsMenuText("scenario_settings_pbem_game_hint"), pbem);
  addStaticFromLayout(238, settingsMenuText("scenario_settings_pbem_game_name"));
  const bool loaded = game && game->loadMode != LM_NEW_SCENARIO;
  addEditBoxFromLayout(kPbemGameName,
                       loaded && game ? game->pbemGameName.c_str() : freePbemGameName().c_str(),
                       settingsMenuText("scenario_settings_pbem_game_name_hint"));
  // Every character can be typed; the name's check says at once what it refuses.
  if (auto* e = static_cast<CDXUTEditBox*>(getControl(kPbemGameName, CONTROL_EDITBOX)))
    e->setEnabled(!loaded);
  addStaticFromLayout(kPbemPlayersLabel, settingsMenuText("scenario_settings_pbem_players"));
  addListBoxFromLayout(kPbemPlayers, 0);
  if (auto* l = static_cast<CDXUTListBox*>(getControl(kPbemPlayers, CONTROL_LISTBOX)))
    l->setColumns(settingsMenuText("scenario_settings_pbem_players_columns"), {40, 60});
  addStaticFromLayout(242, settingsMenuText("scenario_settings_pbem_player_name"));
  addEditBoxFromLayout(kPbemPlayerName, L"", settingsMenuText("scenario_settings_pbem_player_name_hint"));
  addStaticFromLayout(244, settingsMenuText("scenario_settings_pbem_player_email"));
  addEditBoxFromLayout(kPbemPlayerEmail, L"", settingsMenuText("scenario_settings_pbem_player_email_hint"));
  addButtonFromLayout(kPbemPlayerSave, settingsMenuText("scenario_settings_pbem_player_save"),
                      settingsMenuText("scenario_settings_pbem_player_save_hint"), 0);
  addButtonFromLayout(kPbemPlayerRemove, settingsMenuText("scenario_settings_pbem_player_remove"),
                      settingsMenuText("scenario_settings_pbem_player_remove_hint"), 0);
  addCheckBoxFromLayout(kPbemEventsByAi, settingsMenuText("scenario_settings_pbem_events_by_ai"),
                        settingsMenuText("scenario_settings_pbem_events_by_ai_hint"),
                        game && game->pbemEventsByAI);
  refreshPbemPlayers();
  if (game && game->map) {
    // The minimap picture of the loaded folder, or of the scenario a save was made from.
    std::wstring path;
    if (game->loadMode == LM_SAVED_GAME && isSafeName(game->scenarioName))
      path = wformat(L"data\\scenarios\\%s\\minimap.png", game->scenarioName);
    else if (!game->loadFolderFormat.empty())
      path = fillPathPattern(game->loadFolderFormat, L"minimap.png");
    const sGuiLayoutEntry* panel = guiLayoutEntry(315);
    if (!path.empty() && panel)
      game->map->loadMinimap(
          path, plat::Rect{panel->x, panel->y, panel->x + panel->width, panel->y + panel->height});
    logLine(L"Minimap loaded");
  }
  addVersionText(kVersion);
  if (auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kTabs, CONTROL_TABFRAME))) {
    tabs->addTab(settingsMenuText("scenario_settings_tab_countries"), 0, 212, 236);
    tabs->addTab(settingsMenuText("scenario_settings_tab_pbem"), 1, 237, 248);
    tabs->setSelectedTab(0, false);
  }
  if (auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kStatsTabs, CONTROL_TABFRAME))) {
    for (const char* key : {"scenario_settings_tab_stats_general", "scenario_settings_tab_stats_resources",
                            "scenario_settings_tab_stats_units", "scenario_settings_tab_stats_technology"})
      tabs->addTab(settingsMenuText(key), tabs->getTabCount(), 0, -1);
    tabs->setSelectedTab(0, false);
  }
  logLine(L"Tabs added");
  refreshCountryList();
  logLine(L"Countries updated");
  logLine(L"Country selected");
  showCountryStats();
  refreshControllerControls();
  if (pbem) showPbemDifficulty();
  addCheckBoxFromLayout(kShowCountries, settingsMenuText("pbem_show_countries_before_accepted_challenge"),
                        settingsMenuText("pbem_show_countries_before_accepted_challenge_hint"), true);
  if (CDXUTControl* c = getControlById(kShowCountries)) {
    c->setVisible(false);
    c->setEnabled(false);
  }
  setVisible(true);
  showVisibilityRange();
  // A turn already played is refused before the players are asked for anything.
  if (pbemTurnAlreadyPlayed()) {
    pushNotYourTurnRefusal();
  } else if (pbem) {
    // Every load of a game played by e-mail says whose turn it is.
    dialogStack().pushDialog(new cDialogTekstowyEx(loadedPbemNotice(), settingsMenuText("info_dialog"),
                                                   cDialogTekstowy::kInfoLayout,
                                                   [](cDialog&) {
                                                     AppLockGuard app(nullptr, 0);
                                                     enterNetworkLock(nullptr, 0);
                                                     cDialog::closeTopDialog();
                                                     leaveNetworkLock(nullptr, 0);
                                                   }),
                             0);
  }
  logLine(L"Menu created");
}

void cScenarioSettingsMenu::onRender(float elapsed) {
  drawMenuWallpaper(*this, kSlotSettingsWallpaper, elapsed);
}

void cScenarioSettingsMenu::refreshCountryList() {
  auto* list = static_cast<CDXUTListBox*>(getControl(kCountries, CONTROL_LISTBOX));
  if (!list) return;
  list->removeAllItems();
  selectedCountry = nullptr;
  cGra* game = gGame();
  if (!game) return;
  std::vector<cCountry*> shown;
  for (const auto& c : game->countries)
    if (c && c->isActive && c->politicalStrength != -1) shown.push_back(c.get());
  std::sort(shown.begin(), shown.end(), compareCountryNames);
  for (cCountry* c : shown) list->addItem(countryRow(*game, *c).c_str(), c);
  if (list->getSize() > 0) {
    selectedCountry = shown.front();
    list->selectItem(0, false);
  }
}

void cScenarioSettingsMenu::showCountryStats() {
  cCountry* c = selectedCountry;
  if (!c) return;
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kCountryName, CONTROL_STATIC)))
    s->setText(c->getDisplayName().c_str());
  if (auto* flag = static_cast<CDXUTImage*>(getControl(kFlag, CONTROL_IMAGE)))
    flag->texture = c->getFlagTexture();
  auto* stats = static_cast<CDXUTListBox*>(getControl(kStats, CONTROL_LISTBOX));
  auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kStatsTabs, CONTROL_TABFRAME));
  if (!stats || !tabs) return;
  stats->removeAllItems();
  // The technology tab stands for any other tab index.
  const int tab = tabs->getSelectedTab();
  addCountryStatsRows(*stats, *c, tab >= 0 && tab <= 2 ? tab : 3, false);
}

void cScenarioSettingsMenu::refreshControllerControls() {
  cGra* game = gGame();
  const bool pbem = game && game->playByEmail;
  auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kTabs, CONTROL_TABFRAME));
  const bool countriesTab = tabs && tabs->getSelectedTab() == 0;
  auto show = [this](int id, bool on) {
    if (CDXUTControl* c = getControlById(id)) c->setVisible(on);
  };
  // The player combo belongs to play-by-e-mail games' human countries only.
  show(kPbemPlayerCombo, pbem && countriesTab && selectedCountry && selectedCountry->isHumanControlled());
  // A game made one played by e-mail here has the countries' controls of such a game: the fog of
  // war's heading over its range, and the difficulty on its slider in place of the radios.
  if (auto* label = static_cast<CDXUTStatic*>(getControl(kDifficultyLabel, CONTROL_STATIC)))
    label->setText(settingsMenuText(pbem ? "pbem_FOW" : "scenario_settings_difficulty"));
  for (int id : {284, 285, 286, 265, 266, 267}) show(id, pbem && countriesTab);
  if (selectedCountry && countriesTab) {
    show(kAi, true);
    show(kHuman, true);
    for (int id = kVeryHard; id <= kVeryEasy; ++id) show(id, !pbem);
    const bool human = selectedCountry->isHumanControlled();
    if (auto* r = static_cast<CDXUTRadioButton*>(getControl(human ? kHuman : kAi, CONTROL_RADIOBUTTON)))
      r->setCheckedInternal(true, true, false, false);
    const int d = std::clamp(selectedCountry->difficultyLevel, 0, 4);
    if (auto* r = static_cast<CDXUTRadioButton*>(getControl(kVeryHard + d, CONTROL_RADIOBUTTON)))
      r->setCheckedInternal(true, true, false, false);
    // The combo names the country's own player, not the one last chosen for another country.
    auto* combo = static_cast<CDXUTComboBox*>(getControl(kPbemPlayerCombo, CONTROL_COMBOBOX));
    if (pbem && human && combo)
      for (sPbemPlayer& p : game->pbemPlayers)
        if (p.number == selectedCountry->pbemPlayerId) combo->setSelectedByData(&p);
  } else {
    show(kAi, false);
    show(kHuman, false);
    for (int id = kVeryHard; id <= kVeryEasy; ++id) show(id, false);
  }
  showVisibilityRange();
}

namespace {
bool radioChecked(CDXUTDialog& d, int id) {
  auto* r = static_cast<CDXUTRadioButton*>(d.getControl(id, CONTROL_RADIOBUTTON));
  return r && r->getChecked();
}
}  // namespace

void cScenarioSettingsMenu::applyController() {
  cCountry* c = selectedCountry;
  cGra* game = gGame();
  if (!c || !game) return;
  auto* combo = static_cast<CDXUTComboBox*>(getControl(kPbemPlayerCombo, CONTROL_COMBOBOX));
  const bool human = radioChecked(*this, kHuman);
  c->humanControlled = human;
  if (combo) combo->setVisible(human && game->playByEmail);
  if (human && game->playByEmail) {
    // Without a player to take the number from, the country stays human with no player.
    auto* player = combo ? static_cast<sPbemPlayer*>(combo->getSelectedData()) : nullptr;
    c->pbemPlayerId = player ? player->number : 0;
  }
  // A game played by e-mail has its difficulty on the slider; the radios are hidden there.
  if (!game->playByEmail) {
    int d = 4;
    for (int k = 0; k < 4; ++k)
      if (radioChecked(*this, kVeryHard + k)) {
        d = k;
        break;
      }
    c->difficultyLevel = d;
  }
  rewriteSelectedRow();
}

void cScenarioSettingsMenu::applyPbemDifficulty() {
  cCountry* c = selectedCountry;
  if (!c) return;
  auto* slider = static_cast<CDXUTSlider*>(getControl(kPbemDifficulty, CONTROL_SLIDER));
  const int d = 4 - (slider ? slider->getValue() : 2);
  c->difficultyLevel = d;
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kPbemDifficultyValue, CONTROL_STATIC)))
    s->setText(difficultyText(d).c_str());
  rewriteSelectedRow();
}

std::wstring cScenarioSettingsMenu::countryRow(const cGra& game, const cCountry& c) {
  // A human country of a game played by e-mail is played by its player, named; "-" for none.
  std::wstring controller;
  if (c.isHumanControlled() && game.playByEmail) {
    controller = L"-";
    for (const sPbemPlayer& p : game.pbemPlayers)
      if (p.number == c.pbemPlayerId) controller = p.name;
  } else {
    controller = settingsMenuText(c.isHumanControlled() ? "scenario_settings_human_controlled"
                                                        : "scenario_settings_ai_controlled");
  }
  return wformat(L" %s;%s;%s", cellText(c.getDisplayName()), cellText(controller),
                 difficultyText(c.difficultyLevel));
}

void cScenarioSettingsMenu::rewriteSelectedRow() {
  const cGra* game = gGame();
  auto* list = static_cast<CDXUTListBox*>(getControl(kCountries, CONTROL_LISTBOX));
  if (!game || !selectedCountry || !list) return;
  if (sListBoxItem* item = list->getItem(list->getSelectedIndex()))
    item->cells = splitCells(countryRow(*game, *selectedCountry));
}

void cScenarioSettingsMenu::showPbemDifficulty() {
  auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kTabs, CONTROL_TABFRAME));
  if (!selectedCountry || !tabs || tabs->getSelectedTab() != 0) return;
  if (auto* slider = static_cast<CDXUTSlider*>(getControl(kPbemDifficulty, CONTROL_SLIDER)))
    slider->setValueInternal(4 - selectedCountry->difficultyLevel, false, false);
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kPbemDifficultyValue, CONTROL_STATIC)))
    s->setText(difficultyText(selectedCountry->difficultyLevel).c_str());
}

void cScenarioSettingsMenu::showVisibilityRange() {
  const cGra* game = gGame();
  const int range = game ? game->pbemFogOfWar : 0;
  const std::wstring t = range < 1 ? std::wstring(settingsMenuText("pref_visibility_disabled"))
                                   : formatText("pref_visibility_%i_hexes", range);
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kVisibilityValue, CONTROL_STATIC)))
    s->setText(t.c_str());
}

void cScenarioSettingsMenu::resetControllers() {
  if (cGra* game = gGame())
    for (const auto& c : game->countries)
      if (c) {
        c->humanControlled = false;
        c->pbemPlayerId = 0;
      }
  refreshCountryList();
}

void cScenarioSettingsMenu::refreshPbemPlayers() {
  auto* list = static_cast<CDXUTListBox*>(getControl(kPbemPlayers, CONTROL_LISTBOX));
  auto* combo = static_cast<CDXUTComboBox*>(getControl(kPbemPlayerCombo, CONTROL_COMBOBOX));
  if (list) list->removeAllItems();
  if (combo) combo->removeAllItems();
  selectedPlayer = nullptr;
  cGra* game = gGame();
  if (game)
    for (sPbemPlayer& p : game->pbemPlayers) {
      if (list) list->addItem(wformat(L"%s;%s", cellText(p.name), cellText(p.email)).c_str(), &p);
      if (combo) combo->addItem(p.name.c_str(), &p);
    }
  if (list) list->addItem(settingsMenuText("scenario_settings_pbem_player_new"), nullptr);
}

void cScenarioSettingsMenu::selectPbemPlayer() {
  auto* list = static_cast<CDXUTListBox*>(getControl(kPbemPlayers, CONTROL_LISTBOX));
  sListBoxItem* item = list ? list->getItem(list->getSelectedIndex()) : nullptr;
  selectedPlayer = item ? static_cast<sPbemPlayer*>(item->data) : nullptr;
  auto setEdit = [this](int id, const std::wstring& v, const wchar_t* placeholder) {
    if (auto* e = static_cast<CDXUTEditBox*>(getControl(id, CONTROL_EDITBOX))) {
      e->setText(v.c_str());
      e->setPlaceholder(placeholder);
    }
  };
  if (selectedPlayer) {
    setEdit(kPbemPlayerName, selectedPlayer->name, nullptr);
    setEdit(kPbemPlayerEmail, selectedPlayer->email, nullptr);
  } else {
    setEdit(kPbemPlayerName, L"", kNewPlayerName);
    setEdit(kPbemPlayerEmail, L"", kNewPlayerEmail);
  }
  setControlEnabled(kPbemPlayerRemove, selectedPlayer != nullptr);
}

void cScenarioSettingsMenu::savePbemPlayer() {
  cGra* game = gGame();
  if (!game) return;
  auto* nameBox = static_cast<CDXUTEditBox*>(getControl(kPbemPlayerName, CONTROL_EDITBOX));
  auto* emailBox = static_cast<CDXUTEditBox*>(getControl(kPbemPlayerEmail, CONTROL_EDITBOX));
  if (!nameBox) return;
  if (const std::wstring refusal = playerNameRefusal(*nameBox); !refusal.empty()) {
    pushSettingsText(refusal, settingsMenuText("scenario_settings_pbem_players"));
    return;
  }
  const std::wstring name = cleanedPlayerText(nameBox->getText(), kMaxPlayerText);
  const std::wstring email = cleanedPlayerText(emailBox ? emailBox->getText() : L"", kMaxPlayerText);
  // A player's name names his files in the game's folder, where names match whatever their case.
  for (const sPbemPlayer& other : game->pbemPlayers)
    if (&other != selectedPlayer && equalsNoCase(other.name, name)) {
      pushSettingsText(wformat(L"%s: %s", settingsMenuText("pbem_player_name_refused"),
                               formatText("pbem_player_name_taken_%s", name)),
                       settingsMenuText("scenario_settings_pbem_players"));
      return;
    }
  if (selectedPlayer) {
    selectedPlayer->name = name;
    selectedPlayer->email = email;
  } else {
    // A save names no more players than a reload reads.
    if (game->pbemPlayers.size() >= static_cast<size_t>(limits::kMostPbemPlayers)) {
      pushSettingsText(wformat(L"%s: %s", settingsMenuText("pbem_player_name_refused"),
                               formatText("pbem_player_too_many_%i", limits::kMostPbemPlayers)),
                       settingsMenuText("scenario_settings_pbem_players"));
      return;
    }
    // Player n is element n - 1 of the list, as the saves store them.
    sPbemPlayer p;
    p.number = static_cast<int>(game->pbemPlayers.size()) + 1;
    p.name = name;
    p.email = email;
    game->pbemPlayers.push_back(p);
  }
  refreshPbemPlayers();
  // The boxes are emptied for the next player: typing never appends to the one just saved.
  chooseNewPlayerRow();
}

void cScenarioSettingsMenu::chooseNewPlayerRow() {
  // The boxes follow the list's choice: once a player is removed they are a new player's, never
  // the removed one's values, which a Save would bring back.
  if (auto* list = static_cast<CDXUTListBox*>(getControl(kPbemPlayers, CONTROL_LISTBOX)))
    list->selectItem(list->getSize() - 1, false);
  selectPbemPlayer();
}

void cScenarioSettingsMenu::removePbemPlayer() {
  cGra* game = gGame();
  if (!game || !selectedPlayer) return;
  const int number = selectedPlayer->number;
  auto it = std::find_if(game->pbemPlayers.begin(), game->pbemPlayers.end(),
                         [number](const sPbemPlayer& p) { return p.number == number; });
  if (it == game->pbemPlayers.end()) return;
  game->pbemPlayers.erase(it);
  // The players after it move up one place and keep their countries: player n stays element
  // n - 1, so the numbers go on 1, 2, ... and the start finds players 1 and 2.
  for (size_t i = 0; i < game->pbemPlayers.size(); ++i) game->pbemPlayers[i].number = static_cast<int>(i) + 1;
  for (const auto& c : game->countries) {
    if (!c) continue;
    if (c->pbemPlayerId == number)
      c->pbemPlayerId = 0;
    else if (c->pbemPlayerId > number)
      --c->pbemPlayerId;
  }
  refreshPbemPlayers();
  chooseNewPlayerRow();
  refreshCountryList();
}

bool cScenarioSettingsMenu::bothPbemPlayersHaveCountries() const {
  cGra* game = gGame();
  if (!game || game->countries.empty()) return false;
  bool one = false, two = false;
  for (const auto& c : game->countries) {
    if (!c || !c->isHumanControlled()) continue;
    one = one || c->pbemPlayerId == 1;
    two = two || c->pbemPlayerId == 2;
  }
  return one && two;
}

std::wstring cScenarioSettingsMenu::pbemPlayersProblem() const {
  const cGra* game = gGame();
  if (!game || bothPbemPlayersHaveCountries()) return L"";
  auto playerNamed = [game](int number) -> const sPbemPlayer* {
    for (const sPbemPlayer& p : game->pbemPlayers)
      if (p.number == number) return &p;
    return nullptr;
  };
  if (!playerNamed(1) || !playerNamed(2)) return settingsMenuText("pbem_start_needs_two_players");
  std::vector<const cCountry*> humans;
  for (const auto& c : game->countries)
    if (c && c->isHumanControlled() && c->politicalStrength != -1) humans.push_back(c.get());
  std::sort(humans.begin(), humans.end(), compareCountryNames);
  for (const cCountry* c : humans) {
    if (c->pbemPlayerId <= 0) return formatText("pbem_start_country_without_player_%s", c->getDisplayName());
    if (c->pbemPlayerId > 2)
      return formatText("pbem_start_country_of_player_%s_%i", c->getDisplayName(), c->pbemPlayerId);
  }
  // Every human country has player 1 or 2, and one of them has none.
  const int missing =
      std::any_of(humans.begin(), humans.end(), [](const cCountry* c) { return c->pbemPlayerId == 1; }) ? 2
                                                                                                        : 1;
  const sPbemPlayer& other = *playerNamed(3 - missing);
  if (humans.size() >= 2)
    return formatText("pbem_start_same_player_%s_%s_%s", humans[0]->getDisplayName(),
                      humans[1]->getDisplayName(), other.name);
  return formatText("pbem_start_player_without_country_%s", playerNamed(missing)->name);
}

namespace {
// The nearest file on the way to a folder (the folder itself, or one it would lie in), which
// keeps it from being made; empty when there is none.
std::wstring fileInTheWayOf(const fs::path& folder) {
  std::error_code ec;
  for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path())
    if (fs::exists(fs::symlink_status(p, ec)))
      return fs::is_directory(p, ec) ? std::wstring() : pathToWide(p);
  return {};
}
}  // namespace

std::wstring cScenarioSettingsMenu::sPbemFolderProblem::advice() const {
  // The folder is yet to be made: the advice speaks of where it goes, never of moving it.
  if (!fileInTheWay.empty()) return formatText("pbem_folder_advice_file_in_the_way_%s", fileInTheWay);
  switch (systemError) {
    case EROFS:
      return settingsMenuText("pbem_folder_advice_read_only_disk");
    case EACCES:
    case EPERM:
      return settingsMenuText("pbem_folder_advice_not_writable");
    default:
      return settingsMenuText(cSaveGameWriter::adviceKey(systemError));
  }
}

bool cScenarioSettingsMenu::createPbemGameFolder(sPbemFolderProblem* problem) {
  auto* e = static_cast<CDXUTEditBox*>(getControl(kPbemGameName, CONTROL_EDITBOX));
  const std::wstring name = e ? e->getText() : L"";
  // The folder the game's saves go to.
  const fs::path base = cSaveGameWriter::pbemSavesRoot();
  std::error_code ec;
  fs::create_directories(base, ec);
  std::wstring refusal;
  const std::optional<std::wstring> folderName = saveFolderName(name, &refusal);
  const std::optional<fs::path> folder = folderName ? safeChild(base, *folderName) : std::nullopt;
  auto fail = [&](std::wstring why, int systemError) {
    if (problem)
      *problem = sPbemFolderProblem{folderName.value_or(name), pathToWide(base), std::move(why), systemError,
                                    folder ? fileInTheWayOf(*folder) : std::wstring()};
    return false;
  };
  if (!folder) return fail(refusal.empty() ? settingsMenuText("pbem_game_name_refused") : refusal, 0);
  if (fs::is_directory(*folder, ec)) return true;
  ec.clear();
  fs::create_directories(*folder, ec);
  std::error_code present;
  if (fs::is_directory(*folder, present)) return true;
  // The system's own words say why (no right to write, a read-only disk, no room).
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  return fail(fromUtf8(ec.message()), ec.value());
}

std::optional<std::wstring> cScenarioSettingsMenu::existingPbemGame(std::wstring_view name) {
  return cSaveGameWriter::pbemGameReplaced(name, cSaveGameWriter::pbemSavesRoot(), pbemRepoFile());
}

std::wstring cScenarioSettingsMenu::freePbemGameName() {
  // Past these the question before replacing a game is enough.
  constexpr int kMostNumbered = 99;
  const std::wstring first = settingsMenuText("scenario_settings_pbem_default_name");
  std::wstring name = first;
  for (int n = 2; existingPbemGame(name) && n <= kMostNumbered; ++n) name = wformat(L"%s %i", first, n);
  return name;
}

namespace {
// The question a save over an existing name asks, here about a game played by e-mail: Overwrite
// runs OK's checks again with the game's replacement agreed to; Cancel keeps the settings.
struct cReplacePbemGameQuestion : cDialogPotwierdzenia {
  cReplacePbemGameQuestion(cScenarioSettingsMenu* menu, std::wstring name, const std::wstring& existing)
      : cDialogPotwierdzenia(
            settingsMenuText("save_overwrite_title"), formatText("pbem_game_overwrite_question_%s", existing),
            settingsMenuText("save_overwrite_yes"), settingsMenuText("pbem_game_overwrite_yes_hint"),
            settingsMenuText("save_overwrite_no"), settingsMenuText("pbem_game_overwrite_no_hint")),
        menu(menu),
        name(std::move(name)) {}
  void onGuiEvent(int event, int controlId, CDXUTControl* control) override {
    // The base closes this dialog: what the answer needs is taken first.
    cScenarioSettingsMenu* const owner = menu;
    const std::wstring agreed = name;
    cDialogPotwierdzenia::onGuiEvent(event, controlId, control);
    if (controlId == kYes && currentMenu() == owner) owner->agreeToReplacePbemGame(agreed);
  }
  cScenarioSettingsMenu* menu;
  std::wstring name;
};
}  // namespace

void cScenarioSettingsMenu::askToReplacePbemGame(const std::wstring& name, const std::wstring& existing) {
  dialogStack().pushDialog(new cReplacePbemGameQuestion(this, name, existing), 0);
}

void cScenarioSettingsMenu::agreeToReplacePbemGame(const std::wstring& name) {
  replaceConfirmedFor = name;
  pendingStart = ePendingStart::kCheckAgain;
}

bool cScenarioSettingsMenu::pbemTurnAlreadyPlayed() const {
  cGra* game = gGame();
  if (!game || !game->playByEmail || game->loadMode != LM_SAVED_GAME) return false;
  const int repo = lookupPbemRepoValue(game->pbemRepoName());
  cCountry* next = game->temp.nextHumanCountry(game->countries);
  cCountry* current = game->temp.currentCountry;
  const bool closing = current && current->politicalStrength == -1;
  return next && repo != next->pbemPlayerId && !closing;
}

bool cScenarioSettingsMenu::checkSettings() {
  cGra* game = gGame();
  if (!game) return false;
  // Only a saved game carries the version it was written by; a new scenario has none to compare.
  if (origin == LM_SAVED_GAME && game->gameVersion > 0.0f && game->gameVersion + 0.0001f < getGameVersion()) {
    pushSettingsText(settingsMenuText("This save is not compatible with current game version"),
                     settingsMenuText("Incompatible version"));
    return false;
  }
  if (!game->hasActiveHumanCountry()) {
    // The known line stays; what to do follows it.
    pushSettingsText(std::wstring(settingsMenuText("At least one country must be controlled by human.")) +
                         L"\n" + settingsMenuText("scenario_settings_no_human_advice"),
                     settingsMenuText("Game settings"));
    return false;
  }
  if (pbemTurnAlreadyPlayed()) {
    pushNotYourTurnRefusal();
    return false;
  }
  auto* box = static_cast<CDXUTCheckBox*>(getControl(kPbemGame, CONTROL_CHECKBOX));
  const bool newPbem = game->loadMode == LM_NEW_SCENARIO && box && box->getChecked();
  if (newPbem) {
    auto* e = static_cast<CDXUTEditBox*>(getControl(kPbemGameName, CONTROL_EDITBOX));
    const std::wstring name = e ? e->getText() : L"";
    std::wstring why;
    // The game's name becomes its folder's name: empty, reserved or unsafe names are refused.
    if (!saveFolderName(name, &why)) {
      pushSettingsText(wformat(L"%s (%s)", settingsMenuText("pbem_game_name_refused"), why),
                       settingsMenuText("PBEM game settings"));
      return false;
    }
    if (const std::wstring problem = pbemPlayersProblem(); !problem.empty()) {
      // The known first line stays; what to change follows it.
      pushSettingsText(settingsMenuText("Settings for PBEM game are incorrect.") + (L"\n" + problem),
                       settingsMenuText("PBEM game settings"));
      return false;
    }
    if (std::optional<std::wstring> existing = existingPbemGame(name);
        existing && replaceConfirmedFor != name) {
      askToReplacePbemGame(name, *existing);
      return false;
    }
    if (sPbemFolderProblem problem; !createPbemGameFolder(&problem)) {
      // The known first line stays; the folder, the system's reason and what to do follow it.
      pushSettingsText(settingsMenuText("Problems with creating PBEM game directory.") +
                           (L"\n" + formatText("pbem_game_folder_not_made_%s_%s_%s_%s", problem.folder,
                                               problem.place, problem.reason, problem.advice())),
                       settingsMenuText("PBEM game settings"));
      return false;
    }
    game->playByEmail = true;
    auto* events = static_cast<CDXUTCheckBox*>(getControl(kPbemEventsByAi, CONTROL_CHECKBOX));
    game->pbemEventsByAI = events && events->getChecked();
    game->pbemGameName = name;
    for (const auto& c : game->countries)
      if (c && c->politicalStrength == -1) c->humanControlled = true;
  }
  return true;
}

std::wstring cScenarioSettingsMenu::typedNameRefusal(int controlId) const {
  auto* e = static_cast<CDXUTEditBox*>(
      const_cast<cScenarioSettingsMenu*>(this)->getControl(controlId, CONTROL_EDITBOX));
  if (!e) return L"";
  if (controlId != kPbemGameName) return playerNameRefusal(*e);
  std::wstring why;
  if (!saveFolderName(e->getText(), &why))
    return wformat(L"%s (%s)", settingsMenuText("pbem_game_name_refused"), why);
  return L"";
}

void cScenarioSettingsMenu::showTypedNameCheck(int controlId) {
  auto* e = static_cast<CDXUTEditBox*>(getControl(controlId, CONTROL_EDITBOX));
  if (!e) return;
  const std::wstring refusal = typedNameRefusal(controlId);
  // The same checks as at the end, told while typing: the field's hint and the hint box.
  const char* hintKey = controlId == kPbemGameName ? "scenario_settings_pbem_game_name_hint"
                                                   : "scenario_settings_pbem_player_name_hint";
  e->setHint(refusal.empty() ? settingsMenuText(hintKey) : refusal.c_str());
  if (!refusal.empty()) hintBox().setText(refusal.c_str());
}

void cScenarioSettingsMenu::onGuiEvent(int event, int controlId, CDXUTControl*) {
  cGra* game = gGame();
  if (event == EVENT_EDITBOX_CHANGE && (controlId == kPbemGameName || controlId == kPbemPlayerName)) {
    showTypedNameCheck(controlId);
    return;
  }
  switch (controlId) {
    case kCountries:
    case kStatsTabs: {
      auto* list = static_cast<CDXUTListBox*>(getControl(kCountries, CONTROL_LISTBOX));
      sListBoxItem* item = list ? list->getItem(list->getSelectedIndex()) : nullptr;
      selectedCountry = item ? static_cast<cCountry*>(item->data) : nullptr;
      showCountryStats();
      refreshControllerControls();
      if (game && game->playByEmail) showPbemDifficulty();
      return;
    }
    case kTabs:
      refreshControllerControls();
      // The tab frame shows its page's controls after telling: the next frame hides again what
      // the chosen country has no use for.
      controlsShownByTheTabs = true;
      return;
    case kAi:
    case kHuman:
    case kPbemPlayerCombo:
    case 232:
    case 233:
    case 234:
    case 235:
    case 236:
      applyController();
      return;
    case kPbemGame: {
      auto* box = static_cast<CDXUTCheckBox*>(getControl(kPbemGame, CONTROL_CHECKBOX));
      const bool on = box && box->getChecked();
      setControlEnabled(kPbemPlayerCombo, on);
      if (game) game->playByEmail = on;
      resetControllers();
      refreshControllerControls();
      if (on) showPbemDifficulty();
      return;
    }
    case kPbemPlayers:
      selectPbemPlayer();
      return;
    case kPbemPlayerSave:
      savePbemPlayer();
      return;
    case kPbemPlayerRemove:
      removePbemPlayer();
      return;
    case kPbemEventsByAi:
      if (auto* box = static_cast<CDXUTCheckBox*>(getControl(kPbemEventsByAi, CONTROL_CHECKBOX)); box && game)
        game->pbemEventsByAI = box->getChecked();
      return;
    case kOk:
      if (checkSettings()) startOrAskWhoPlaysFirst();
      return;
    case kBack:
      cancel();
      return;
    case kPbemDifficulty:
      applyPbemDifficulty();
      return;
    case kVisibility:
      if (auto* s = static_cast<CDXUTSlider*>(getControl(kVisibility, CONTROL_SLIDER)))
        if (cGra* game = gGame()) game->pbemFogOfWar = s->getValue();
      showVisibilityRange();
      return;
    default:
      return;
  }
}

void cScenarioSettingsMenu::onKeyboard(unsigned key, bool keyDown, bool) {
  if (keyDown && key == plat::VK_ESCAPE) cancel();
}

void cScenarioSettingsMenu::cancel() {
  const bool tutorial = origin == LM_TUTORIAL;
  application().destroyGame();
  // The list deletes this menu: nothing of it is touched afterwards.
  openScenarioList(tutorial ? SCENARIO_LIST_TUTORIAL : SCENARIO_LIST_SINGLE);
  releaseMenuWallpaper(kSlotSettingsWallpaper);
}

namespace {
// The question of who plays first: Escape leaves it unanswered and the menu as it was, since
// either answer starts the game its own way.
struct cFirstPlayerQuestion : cDialogZapytania {
  using cDialogZapytania::cDialogZapytania;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override {
    if (keyDown && key == plat::VK_ESCAPE) {
      closeTopDialog();
      return;
    }
    cDialogZapytania::onKeyboard(key, keyDown, altDown);
  }
};
}  // namespace

cCountry* cScenarioSettingsMenu::firstPbemCountry() const {
  cGra* game = gGame();
  if (!game || !game->playByEmail) return nullptr;
  cCountry* first = game->temp.nextHumanCountry(game->countries);
  return first && game->pbemPlayerOf(*first) ? first : nullptr;
}

void cScenarioSettingsMenu::startOrAskWhoPlaysFirst() {
  cGra* game = gGame();
  cCountry* first = game && game->loadMode == LM_NEW_SCENARIO ? firstPbemCountry() : nullptr;
  if (!first) {
    startGame();
    return;
  }
  // Whoever sets the game up, its first turn is played at the computer of the first country's
  // player: the player here says whether that is him.
  const sPbemPlayer& player = *game->pbemPlayerOf(*first);
  auto answer = [menu = this](ePendingStart start) {
    return [menu, start](cDialog&) {
      if (currentMenu() == menu) menu->pendingStart = start;
    };
  };
  dialogStack().pushDialog(
      new cFirstPlayerQuestion(formatText("pbem_first_turn_question", first->getDisplayName(), player.name,
                                          player.email, player.name, player.name, player.name),
                               settingsMenuText("pbem_first_turn_title"), cDialogZapytania::kQuestionLayout,
                               answer(ePendingStart::kHere), answer(ePendingStart::kHandOver)),
      0);
}

void cScenarioSettingsMenu::onFrameMove(double, float) {
  if (std::exchange(controlsShownByTheTabs, false)) refreshControllerControls();
  switch (std::exchange(pendingStart, ePendingStart::kNone)) {
    case ePendingStart::kCheckAgain:
      if (checkSettings()) startOrAskWhoPlaysFirst();
      return;
    case ePendingStart::kHere:
      startGame();
      return;
    case ePendingStart::kHandOver:
      handOverBeforeTheFirstTurn();
      return;
    case ePendingStart::kNone:
      return;
  }
}

void cScenarioSettingsMenu::handOverBeforeTheFirstTurn() {
  cGra* game = gGame();
  cCountry* first = firstPbemCountry();
  if (!game || !first) return;
  const sPbemPlayer player = *game->pbemPlayerOf(*first);
  const std::wstring failedTitle = settingsMenuText("pbem_first_hand_over_failed_title");
  auto advice = [](int systemError) {
    return std::wstring(settingsMenuText(cSaveGameWriter::adviceKey(systemError)));
  };
  const fs::path folder = game->pbemSaveFolder();
  // A failure closed unread (the window closed over it) is told at the next start.
  auto tellFailure = [&](const std::wstring& body, const std::wstring& reason) {
    const std::wstring notice =
        formatText("pbem_notice_first_not_handed_over_%s_%s", game->pbemGameName, reason);
    gameMessages().pushTextDialog(body, failedTitle, cDialogTekstowy::kInfoLayout,
                                  cSaveGameWriter::keepUntilRead(notice, folder));
  };
  // The game's two players are 1 and 2 (the checks made sure): the one here is the other. The
  // repository remembers it, so that this computer never plays the first player's turn, and
  // takes the game back when it comes with this player's turn.
  const int here = first->pbemPlayerId == 1 ? 2 : 1;
  // From here the name's record and folder are this game's own: Start game again after a failure
  // asks nothing about replacing them.
  replaceConfirmedFor = game->pbemGameName;
  // A save that fails leaves the record as it was: nothing of this game is on the disk then, and
  // setting it up again must not meet it as a game to replace.
  const std::optional<int> recordBefore = pbemRepoValue(game->pbemRepoName());
  int repoError = 0;
  if (!storePbemRepoValue(here, game->pbemRepoName(), &repoError)) {
    const std::wstring repo = pathToWide(pbemRepoFile());
    tellFailure(formatText("pbem_first_hand_over_failed_%s_%s", repo, advice(repoError)),
                formatText("pbem_repo_not_written_%s", repo));
    return;
  }
  const sLoadResult saved = game->savePbemGame();
  if (!saved && saved.failure != eLoadFailure::Unconfirmed) {
    restorePbemRepoValue(recordBefore, game->pbemRepoName());
    const std::wstring reason = cSaveGameWriter::failureReason(saved, folder);
    tellFailure(formatText("pbem_first_hand_over_not_saved_%s_%s_%s", pathToWide(folder), reason,
                           advice(saved.systemError)),
                reason);
    return;
  }
  const std::wstring title = settingsMenuText("pbem_first_hand_over_title");
  std::wstring body = formatText("pbem_turn_end_message", game->pbemGameName, player.name, player.email,
                                 first->getDisplayName()) +
                      L"\n" + formatText("pbem_turn_end_folder_%s", pathToWide(folder));
  if (!saved)
    body += L"\n" + formatText("pbem_turn_end_unconfirmed_%s", cSaveGameWriter::failureReason(saved, folder));
  logLine(L"%s", body);
  // Nothing is played here: the game goes, and the list of games played by e-mail shows it.
  application().destroyGame();
  openScenarioList(SCENARIO_LIST_SINGLE);  // deletes this menu: nothing of it is touched afterwards
  releaseMenuWallpaper(kSlotSettingsWallpaper);
  if (auto* list = dynamic_cast<cScenarioListMenu*>(currentMenu())) {
    if (auto* tabs =
            static_cast<CDXUTTabFrame*>(list->getControl(cScenarioListMenu::kTabs, CONTROL_TABFRAME)))
      tabs->setSelectedTab(2, false);
    list->listKind = LIST_PBEM_SAVES;
    list->fillList();
  }
  pushSettingsText(body, title);
}

void cScenarioSettingsMenu::startGame() {
  releaseMenuWallpaper(kSlotSettingsWallpaper);
  // The game's start closes this menu: nothing of it is touched afterwards.
  if (cGra* game = gGame()) game->startGame();
}

}  // namespace vh
