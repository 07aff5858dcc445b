/*
 * Runs the scenario lists for single player, quick game and tutorials, and starts what the player
 * picks. fillList scans the folder belonging to listKind, adds rows for the usable subfolders and
 * shows the selected row's Info.ini; a tab change sets listKind and fills again. Rows carry raw
 * pointers to the path templates in templates_, so the rows must go before those strings do.
 * Starting a game or going back creates another menu, which deletes this one, so paths are copied
 * beforehand and the menu is not used afterwards.
 */
#include "menus/scenario_menus.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <utility>

#include "base/format.h"
#include "base/game_date.h"
#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/userfolder.h"
#include "countries/country.h"
#include "dialogs/screen_hooks.h"
#include "dialogs/text_dialogs.h"
#include "game/countries_file.h"
#include "game/load_game.h"
#include "game/save_files.h"
#include "game/save_writer.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "menus/loading_menu.h"
#include "menus/main_menu.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/messages.h"

namespace fs = std::filesystem;

namespace vh {

namespace {

constexpr int kPictureSlot = 3;  // the game's first shared slot, later its minimap
// Shown where Info.ini gives no start or end date.
constexpr const wchar_t* kNoDate = L"--.--.-- --:--";
// A load request holds 299 characters and a terminator.
constexpr size_t kMaxFolderTemplate = 300;

const wchar_t* scenarioText(const char* key) { return stringBase().getText(key); }

// Puts the language into the first %s only. With the language "pl", "General_%s/DescriptionLine%i"
// becomes "General_pl/DescriptionLine%i", and the %i is left for infoIniLines to fill.
std::string languageKey(const char* format) {
  const std::string lang = stringBase().getLanguage();
  std::string out = format;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, lang);
  return out;
}

std::wstring fileOf(const std::wstring& folderTemplate, const wchar_t* file) {
  return fillPathPattern(folderTemplate, file);
}

bool isSavedKind(int kind) { return kind == LIST_SAVED_GAMES || kind == LIST_PBEM_SAVES; }

void pushText(const std::wstring& body, const std::wstring& title) {
  dialogStack().pushDialog(new cDialogTekstowy(body, title, cDialogTekstowy::kInfoLayout), 0);
}

// Hands the request to the loader behind a fresh loading screen (which deletes the list menu).
void loadWithLoadingScreen(const std::wstring& folderTemplate, int mode) {
  sLoadRequest request{};
  if (folderTemplate.size() >= kMaxFolderTemplate) {
    // The request holds 299 characters; a longer path would be cut into another folder's.
    logLine(L"Folder path too long to load: %s", folderTemplate);
    // Refused before a loading menu exists, so the list menu stays current under the dialog.
    pushText(folderTemplate, scenarioText("loading_path_too_long"));
    return;
  }
  request.folderFormat = folderTemplate;
  request.mode = static_cast<eLoadMode>(mode);
  // This deletes the list menu, so folderTemplate must not refer to a string that menu owns; the
  // callers pass a copy of the row's template.
  setCurrentMenu(new cLoadingMenu(mode));
  loadGame(request);
}

}  // namespace

// Each of the three menus has its own name, held in a static so that it outlives the menu object.
// The caller gets a reference and can write through it, as showDetails does by way of
// rememberedName.
std::wstring& selectedScenarioName() {
  static std::wstring name;
  return name;
}
std::wstring& selectedQuickGameName() {
  static std::wstring name;
  return name;
}
std::wstring& selectedTutorialName() {
  static std::wstring name;
  return name;
}

std::wstring listedFolder(int kind) {
  if (!isSavedKind(kind)) return L"data\\scenarios";
  // The writer's folders, so that every save it makes is listed here.
  const fs::path folder =
      kind == LIST_PBEM_SAVES ? cSaveGameWriter::pbemSavesRoot() : cSaveGameWriter::savesRoot();
  std::error_code ec;
  // A failure is not reported here: the path is returned all the same, and if the folder does not
  // exist, the scan in fillList ends at once with an empty list.
  fs::create_directories(folder, ec);
  return pathToWide(folder);
}

std::wstring folderTemplateFor(int kind, const std::wstring& folderName) {
  if (!isSavedKind(kind)) return folderPattern(L"data\\scenarios\\" + folderName);
  return folderPattern(pathInFolder(listedFolder(kind), folderName));
}

std::wstring infoIniLines(cIniFile& ini, const std::string& linesKeyFormat, const std::string& fromDbKey) {
  std::wstring out;
  for (int i = 1; i <= 99; ++i) {
    if (ini.hasKey(fromDbKey)) {
      const std::string key = ini.getString(fromDbKey, "\n");
      return stringBase().getText(key);
    }
    char lineKey[160];
    std::snprintf(lineKey, sizeof lineKey, linesKeyFormat.c_str(), i);
    if (!ini.hasKey(lineKey)) break;
    out += ini.getWString(lineKey, L"\n");
    out += L"\n";
  }
  return out;
}

// Modes other than the three quick game sides get {0, 0}. startQuickGame uses the first code only,
// so the Axis mode looks for a country in bloc 2.
std::pair<int, int> quickGameAllianceCodes(int mode) {
  switch (mode) {
    case LM_QUICK_GAME_COMINTERN:
      return {3, 6};
    case LM_QUICK_GAME_AXIS:
      return {2, 5};
    case LM_QUICK_GAME_ALLIES:
      return {1, 4};
    default:
      return {0, 0};
  }
}

bool startQuickGame(const std::wstring& folderTemplate, int mode) {
  const auto [code, _] = quickGameAllianceCodes(mode);
  // A scenario whose countries.csv cannot be read is refused here, not ended on: the menu stays.
  CountryList countries;
  // The countries are read here just for the checks below; the list itself is not handed on to the
  // loader.
  const sLoadResult read = tryLoadCountries(folderTemplate, L"", countries);
  if (!read) {
    logLine(L"%s", read.message);
    pushText(read.message, L"");
    return false;
  }
  // The chosen side needs at least one active country in its bloc: the Allies mode, for example,
  // needs one in bloc 1. The null test has to come first, as it guards the two uses of c after it.
  const bool hasSide = std::any_of(countries.begin(), countries.end(), [code = code](const auto& c) {
    return c && c->isActive && c->isMemberOfBloc(code);
  });
  if (!hasSide) {
    pushText(scenarioText("wrong_alliance"), L"");
    return false;
  }
  // Released only after both checks have passed, so that a refused start leaves the list menu with
  // its wallpaper.
  releaseMenuWallpaper(kSlotListWallpaper);
  loadWithLoadingScreen(folderTemplate, mode);
  return true;
}

// The constructor builds the controls and sets the first listKind but reads no scenario folder;
// fillList does that as a separate step, so a menu made without it would show an empty list.
void openScenarioList(eScenarioListMenu which) {
  auto* menu = new cScenarioListMenu(which);
  setCurrentMenu(menu);
  menu->fillList();
}

void returnToMainMenu() {
  releaseMenuWallpaper(kSlotListWallpaper);
  // The new main menu deletes the current one. A list menu that calls this must return at once
  // without touching its members.
  showMainMenu();
}

// --- the menu

cScenarioListMenu::cScenarioListMenu(eScenarioListMenu w) : which(w), listKind(LIST_NEW_SCENARIOS) {
  // Indexed by which, so the order here has to follow the values of eScenarioListMenu.
  static const wchar_t* const kTitles[] = {L"----- SinglePlayer Menu -----", L"----- QuickGame Menu -----",
                                           L"----- Tutorial Menu -----"};
  logLine(kTitles[which]);
  loadMenuWallpaper(kSlotListWallpaper, L"data\\gfx\\wallpaper_scenario.png");
  // The picture area's decorative frame, first so that it lies under every control.
  addFrameFromLayout(kPictureFrameTop, 2);
  addStaticFromLayout(kTitle, scenarioText("scenario_title"));
  if (auto* t = static_cast<CDXUTStatic*>(getControl(kTitle, CONTROL_STATIC))) {
    t->textElement = 2;
    t->textFormat = plat::DT_CENTER | plat::DT_VCENTER;
  }
  addTabFrameFromLayout(kTabs);
  logLine(L"----- Adding listbox");
  addListBoxFromLayout(kList, 0);
  logLine(L"----- Setting columns");
  list()->setColumns(scenarioText("scenarios_list_new_game_columns"), {70, 15, 15});
  logLine(L"----- Setting columns sort type");
  // Sorted as numbers, 9 turns come before 12; as text they would come after. The map size cell,
  // such as 120x80, is no plain number and has a sort type of its own.
  list()->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_AREA});
  logLine(L"----- Adding other GUI components");
  addLabeledEditBox(this, kAuthor, L"-", L"", 187, scenarioText("scenario_author"));
  addLabeledEditBox(this, kVersionField, L"-", L"", 189, scenarioText("scenario_version"));
  addLabeledEditBox(this, kDuration, L"-", L"", 191, scenarioText("scenario_duration"));
  addLabeledMemo(this, kDescription, L"-", 197, scenarioText("scenario_description"));
  addLabeledMemo(this, kGoals, L"-", 199, scenarioText("scenario_goals"));
  addLabeledEditBox(this, kMapSize, L"-", L"", 203, scenarioText("scenario_map_size"));
  addStaticFromLayout(kDisabledFeatures, L"");
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kDisabledFeatures, CONTROL_STATIC)))
    s->textFormat = plat::DT_WORDBREAK;
  if (const sGuiLayoutEntry* e = guiLayoutEntry(kPicture)) {
    int square[4] = {e->x, e->y, e->width, e->height};
    fitRectToSquare(square, 1, 1);
    CDXUTImage* picture = nullptr;
    addImage(kPicture, nullptr, 0, 0, 512, 512, square[0], square[1], square[2], square[3], 0, false,
             &picture);
    // Hidden until showPictureOnceLoaded has a texture to give it.
    if (picture) picture->setVisible(false);
  }
  addLabeledEditBox(this, kSaveDate, L"-", L"", 193, scenarioText("scenario_save_date"));
  addLabeledEditBox(this, kSaveTurn, L"-", L"", 195, scenarioText("scenario_save_turn"));
  addButtonFromLayout(kStart, scenarioText("scenario_new_game_start"),
                      scenarioText("scenario_new_game_start_hint"), 0);
  if (which == SCENARIO_LIST_QUICK) {
    addButtonFromLayout(kCominternStart, scenarioText("scenario_commitern_start"),
                        scenarioText("scenario_commitern_start_hint"), 0);
    addButtonFromLayout(kAxisStart, scenarioText("scenario_axis_start"),
                        scenarioText("scenario_axis_start_hint"), 0);
    addButtonFromLayout(kAlliesStart, scenarioText("scenario_allies_start"),
                        scenarioText("scenario_allies_start_hint"), 0);
    // All four start buttons begin hidden. fillList then shows either the three side buttons or
    // the plain Start, depending on the tab.
    for (int id : {static_cast<int>(kStart), static_cast<int>(kCominternStart), static_cast<int>(kAxisStart),
                   static_cast<int>(kAlliesStart)})
      if (CDXUTControl* c = getControlById(id)) c->setVisible(false);
  }
  addButtonFromLayout(kBack, scenarioText("scenario_back"), scenarioText("scenario_back_hint"), 0);
  if (auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kTabs, CONTROL_TABFRAME))) {
    // The load tabs own the save date and turn (193-196); the tutorials' only tab owns nothing.
    switch (which) {
      case SCENARIO_LIST_SINGLE:
        // The range from 0 to -1 is empty, so this tab owns no controls.
        tabs->addTab(scenarioText("scenario_tab_new_game"), 0, 0, -1);
        tabs->addTab(scenarioText("scenario_tab_load_game"), 1, 193, 196);
        tabs->addTab(scenarioText("scenario_tab_load_pbem_game"), 2, 193, 196);
        break;
      case SCENARIO_LIST_QUICK:
        tabs->addTab(scenarioText("scenario_tab_new_game"), 0, 0, -1);
        tabs->addTab(scenarioText("scenario_tab_load_game"), 1, 193, 196);
        break;
      case SCENARIO_LIST_TUTORIAL:
        tabs->addTab(scenarioText("scenario_tab_tutorials"), 0, 0, -1);
        break;
    }
    tabs->setSelectedTab(0, false);
    // The first tab is selected, so the controls of the load tabs start hidden. The tutorials keep
    // theirs visible, because showDetails can fill the save date and turn for that list too.
    if (which != SCENARIO_LIST_TUTORIAL)
      for (int id = 193; id <= 196; ++id)
        if (CDXUTControl* c = getControlById(id)) c->setVisible(false);
  }
  // Must agree with tab 0 selected above; later changes come from the kTabs event, which uses the
  // same mapping.
  listKind = which == SCENARIO_LIST_SINGLE  ? LIST_NEW_SCENARIOS
             : which == SCENARIO_LIST_QUICK ? LIST_QUICK_SCENARIOS
                                            : LIST_TUTORIALS;
  addVersionText(kVersion);
  setVisible(true);
  logLine(L"----- End");
}

cScenarioListMenu::~cScenarioListMenu() {
  // The rows point into templates_. Members are destroyed after this body, so the rows are gone
  // before their strings are.
  if (CDXUTListBox* l = list()) l->removeAllItems();
}

CDXUTListBox* cScenarioListMenu::list() {
  return static_cast<CDXUTListBox*>(getControl(kList, CONTROL_LISTBOX));
}

// Returns a reference to the static name of this menu's sort, so that an assignment to the result
// is kept for the next menu of the same sort.
std::wstring& cScenarioListMenu::rememberedName() {
  return which == SCENARIO_LIST_SINGLE  ? selectedScenarioName()
         : which == SCENARIO_LIST_QUICK ? selectedQuickGameName()
                                        : selectedTutorialName();
}

// Tutorials count as not new, and showDetails therefore looks for a save date and turn in their
// Info.ini as well.
bool cScenarioListMenu::isNewGameKind() const {
  return (which == SCENARIO_LIST_SINGLE && listKind == LIST_NEW_SCENARIOS) ||
         (which == SCENARIO_LIST_QUICK && listKind == LIST_QUICK_SCENARIOS);
}

int cScenarioListMenu::selectedRow() const {
  auto* l =
      static_cast<CDXUTListBox*>(const_cast<cScenarioListMenu*>(this)->getControl(kList, CONTROL_LISTBOX));
  return l ? l->getSelectedIndex() : -1;
}

// Gives null when there is no list, no selection (row -1) or no such item. The string belongs to
// templates_ and lives until the next fillList or the end of the menu, so copy it before doing
// either.
const std::wstring* cScenarioListMenu::rowTemplate(int row) const {
  auto* l =
      static_cast<CDXUTListBox*>(const_cast<cScenarioListMenu*>(this)->getControl(kList, CONTROL_LISTBOX));
  sListBoxItem* item = l && row >= 0 ? l->getItem(row) : nullptr;
  return item ? static_cast<const std::wstring*>(item->data) : nullptr;
}

// Rebuilds the list for the present listKind: columns first, then the buttons, then one pass over
// the folders to collect names and a second to add rows. It ends by selecting a row and filling or
// clearing the details, so the controls beside the list match it.
void cScenarioListMenu::fillList() {
  if (auto* m = static_cast<CDXUTMemo*>(getControl(kDescription, CONTROL_MEMO))) m->setText(L"");
  if (auto* m = static_cast<CDXUTMemo*>(getControl(kGoals, CONTROL_MEMO))) m->setText(L"");
  CDXUTListBox* l = list();
  if (!l) return;
  // The rows go first, since they hold raw pointers to the strings that templates_ frees on the
  // next line.
  l->removeAllItems();
  templates_.clear();
  if (!isSavedKind(listKind)) {
    logLine(L"----- Setting columns");
    l->setColumns(scenarioText("scenarios_list_new_game_columns"), {70, 15, 15});
    logLine(L"----- Setting columns sort types");
    l->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_AREA});
    logLine(L"----- done");
  } else {
    l->setColumns(scenarioText(listKind == LIST_PBEM_SAVES ? "scenarios_list_saved_pbem_columns"
                                                           : "scenarios_list_saved_game_columns"),
                  {24, 34, 16, 26});
    // The saved time is written year first, so its text sorts in time order.
    l->setColumnSortTypes({SORT_TEXT, SORT_TEXT, SORT_TEXT, SORT_TEXT});
  }
  // A new quick game is started by one of the side buttons, a saved one by Start, as its mode
  // comes from the save. Only one of the two sets is visible at a time.
  if (which == SCENARIO_LIST_QUICK) {
    const bool sides = listKind == LIST_QUICK_SCENARIOS;
    for (int id :
         {static_cast<int>(kCominternStart), static_cast<int>(kAxisStart), static_cast<int>(kAlliesStart)})
      if (CDXUTControl* c = getControlById(id)) c->setVisible(sides);
    if (CDXUTControl* c = getControlById(kStart)) c->setVisible(!sides);
  }
  // The folders in name order, hidden ones and files left out.
  std::vector<std::wstring> names;
  std::error_code ec;
  const fs::path folder = resolvePath(listedFolder(listKind));
  // The error_code forms keep a missing or unreadable folder from throwing: the scan just stops,
  // and the names found so far are listed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that one entry whose type cannot be read is skipped without ending
    // the loop through ec.
    std::error_code typeEc;
    if (!it->is_directory(typeEc)) continue;
    // Folder names are UTF-8 bytes; std::filesystem's own wide conversion would throw on them.
    const std::string bytes = it->path().filename().string();
    const std::wstring name = fromUtf8(bytes);
    if (name.empty() || name[0] == L'.') continue;
    if (toUtf8(name) != bytes) {
      // Not UTF-8: its name could not be written back to open it.
      logLine(L"----- Left out a folder whose name is not UTF-8: %s", name);
      continue;
    }
    if (!isSafeName(name)) {
      // The name becomes part of a path template: a '%' in it would be read as a conversion.
      logLine(L"----- Left out a folder whose name cannot be a save's name: %s", name);
      continue;
    }
    names.push_back(name);
  }
  // Plain comparison of character values: "Zulu" comes before "alpha", because capitals have the
  // lower codes.
  std::sort(names.begin(), names.end());
  int toSelect = -1;
  for (const std::wstring& name : names) {
    const std::wstring shown = addScenarioRow(name);
    if (!shown.empty() && shown == rememberedName()) toSelect = l->getSize() - 1;
  }
  if (isSavedKind(listKind)) l->fitColumnsToText();
  // When no remembered name was matched, toSelect is still -1 and the first row is taken.
  if (l->getSize() > 0) l->selectItem(toSelect >= 0 ? toSelect : 0, false);
  // Events of a menu that is not yet current reach nobody: the details are filled here.
  if (l->getSize() > 0)
    showDetails();
  else
    clearDetails();
  setControlEnabled(kStart, l->getSize() > 0);
}

// An empty list shows no details: those of the list shown before would name a scenario or save
// that is not in this one.
void cScenarioListMenu::clearDetails() {
  for (int id : {static_cast<int>(kAuthor), static_cast<int>(kVersionField), static_cast<int>(kDuration),
                 static_cast<int>(kMapSize), static_cast<int>(kSaveDate), static_cast<int>(kSaveTurn)})
    if (auto* e = static_cast<CDXUTEditBox*>(getControl(id, CONTROL_EDITBOX))) e->setText(L"-");
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kDisabledFeatures, CONTROL_STATIC))) s->setText(L"");
  if (auto* picture = static_cast<CDXUTImage*>(getControl(kPicture, CONTROL_IMAGE))) {
    picture->setVisible(false);
    // The control holds a raw pointer to the slot's texture, so it is cleared before the slot lets
    // the texture go.
    picture->texture = nullptr;
  }
  globalTextureSlot(kPictureSlot).release();  // a picture still loading is not shown
  // Otherwise showPictureOnceLoaded could still start loading the fallback of the row shown
  // before.
  pictureFallback_.clear();
}

// Reads the folder's Info.ini and adds a row if the folder belongs in this menu. The result is the
// name fillList compares with the remembered one, and is empty when Info.ini cannot be read.
std::wstring cScenarioListMenu::addScenarioRow(const std::wstring& folderName) {
  logLine(L"----- Adding scenario: %s", folderName);
  const std::wstring folderTemplate = folderTemplateFor(listKind, folderName);
  cIniFile ini;
  if (!ini.load(fileOf(folderTemplate, L"Info.ini"))) {
    // A folder without a readable Info.ini is not offered; the log says which.
    logLine(L"----- Left out %s: its Info.ini cannot be read", folderName);
    return L"";
  }
  const std::wstring name = ini.getWString(languageKey("General_%s/Name"), L"Unknown name");
  std::wstring row;
  // Semicolons separate the cells, one for each column set in fillList. A scenario of 40 turns on
  // a 120x80 map ends in ";40;120x80".
  if (isSavedKind(listKind))
    row = wformat(L"%s;%s;%s;%s", cellText(savedGameName(ini, folderName)), cellText(name),
                  cellText(savedGameDate(ini)), cellText(savedTimeText(ini)));
  else
    row = wformat(L"%s;%i;%ix%i", cellText(name), ini.getInt("Duration/Turns", 0), ini.getInt("Map/SizeX", 0),
                  ini.getInt("Map/SizeY", 0));
  std::error_code ec;
  const bool tutorial = fs::exists(resolvePath(fileOf(folderTemplate, L"tutorial.csv")), ec);
  // Works both ways: a folder with tutorial.csv appears only in the tutorial menu, and one without
  // it only in the other two. New scenarios and tutorials share the same parent folder, so this
  // test is what tells them apart.
  if (tutorial == (which == SCENARIO_LIST_TUTORIAL)) {
    logLine(L"-------- Adding");
    // Each template is a separate heap string, so its address stays the same when the vector
    // grows. The row keeps that address as its data, which would dangle if the strings lay in the
    // vector itself.
    templates_.push_back(std::make_unique<std::wstring>(folderTemplate));
    list()->addItem(row.c_str(), templates_.back().get());
    logLine(L"-------- done");
  }
  return isSavedKind(listKind) ? folderName : name;
}

// Reads Info.ini afresh for the selected row and fills the controls beside the list from it, with
// fallback values for most missing keys. The picture is only requested here; showPictureOnceLoaded
// puts it in place in a later frame.
void cScenarioListMenu::showDetails() {
  logLine(L"sp12");
  const std::wstring* folderTemplate = rowTemplate(selectedRow());
  if (!folderTemplate) return;
  cIniFile ini;
  ini.load(fileOf(*folderTemplate, L"Info.ini"));
  rememberedName() = ini.getWString(languageKey("General_%s/Name"), L"Unknown name");
  auto setEdit = [this](int id, const std::wstring& value) {
    if (auto* e = static_cast<CDXUTEditBox*>(getControl(id, CONTROL_EDITBOX))) e->setText(value.c_str());
  };
  setEdit(kAuthor, ini.getWString("Misc/Author", L"unknown"));
  setEdit(kVersionField, ini.getWString("Misc/Version", L"1.0"));
  setEdit(kDuration,
          formatText("scenario_duration_%s_to_%s_%i_turns", ini.getWString("Duration/StartDate", kNoDate),
                     ini.getWString("Duration/EndDate", kNoDate), ini.getInt("Duration/Turns", 0)));
  setEdit(kMapSize, wformat(L"%ix%i", ini.getInt("Map/SizeX", 0), ini.getInt("Map/SizeY", 0)));
  if (!isNewGameKind()) {
    if (ini.hasKey("Save/Date")) setEdit(kSaveDate, savedTimeText(ini));
    // The turn the game goes on at, as the game shows it: a folder never played (turn 0: the
    // tutorial, a game handed over before its first turn) starts at turn 1.
    if (ini.hasKey("Save/Turn")) {
      const int turn = std::max(ini.getInt("Save/Turn", 0), 1);
      // The total is never shown below the turn: turn 45 of a 40-turn scenario reads 45/45, while
      // a stored turn 0 of 40 reads 1/40.
      setEdit(kSaveTurn, formatText("%s,_turn_%i/%i", savedGameDate(ini), turn,
                                    std::max(ini.getInt("Duration/Turns", turn), turn)));
    }
  }
  static const char* const kFlags[][2] = {{"Misc/DisabledPurchase", "scenario_disabled_purchase"},
                                          // The key's misspelling is the string base's own; kept so.
                                          {"Misc/DisabledLevel", "sceanrio_disabled_level"},
                                          {"Misc/DisabledTechChange", "scenario_disabled_tech"},
                                          {"Misc/DisabledResearch", "scenario_disabled_research"}};
  std::wstring disabled;
  bool any = false;
  // Checked beforehand, so that the heading appears only if at least one feature is disabled;
  // otherwise the control gets an empty text.
  for (const auto& f : kFlags) any = any || ini.getBool(f[0], false);
  if (any) {
    disabled = scenarioText("scenario_disabled_features");
    for (const auto& f : kFlags)
      if (ini.getBool(f[0], false)) disabled = wformat(L"%s \n -%s", disabled, scenarioText(f[1]));
  }
  if (auto* s = static_cast<CDXUTStatic*>(getControl(kDisabledFeatures, CONTROL_STATIC)))
    s->setText(disabled.c_str());
  if (which == SCENARIO_LIST_QUICK) {
    // A side can be chosen only if Info.ini allows it; a missing key counts as no.
    setControlEnabled(kCominternStart, ini.getBool("Misc/Commitern", false));
    setControlEnabled(kAxisStart, ini.getBool("Misc/Axis", false));
    setControlEnabled(kAlliesStart, ini.getBool("Misc/Allies", false));
  }
  if (auto* m = static_cast<CDXUTMemo*>(getControl(kDescription, CONTROL_MEMO)))
    m->setText(infoIniLines(ini, languageKey("General_%s/DescriptionLine%i"),
                            languageKey("General_%s/LoadDescFromDb"))
                   .c_str());
  if (auto* m = static_cast<CDXUTMemo*>(getControl(kGoals, CONTROL_MEMO)))
    m->setText(
        infoIniLines(ini, languageKey("General_%s/ObjectivesLine%i"), languageKey("General_%s/LoadObjFromDb"))
            .c_str());
  auto* picture = static_cast<CDXUTImage*>(getControl(kPicture, CONTROL_IMAGE));
  if (picture) {
    picture->setVisible(false);
    // The old pointer is dropped before the slot is given another picture to load.
    picture->texture = nullptr;
  }
  // Decoded beside the playing thread, shown once it is there: a picture of the largest size
  // takes longer to decode than a frame lasts. A save without its own shows its scenario's.
  const std::wstring pictureFile = fileOf(*folderTemplate, L"image.png");
  pictureFallback_.clear();
  if (ini.hasKey("Save/ScenarioName")) {
    const std::wstring scenario = ini.getWString("Save/ScenarioName", L"unknown scenario");
    // The save names its scenario; a name that could leave the scenarios folder is not followed.
    if (isSafeName(scenario)) pictureFallback_ = wformat(L"data\\scenarios\\%s\\image.png", scenario);
    if (equalsNoCase(pictureFallback_, pictureFile)) pictureFallback_.clear();  // a scenario naming itself
  }
  globalTextureSlot(kPictureSlot).loadInBackground(pictureFile.c_str(), limits::kLargestListPictureSide);
  logLine(L"sp23");
}

// Starting a row or going back can delete this menu, so each case returns straight after the call.
void cScenarioListMenu::onGuiEvent(int event, int controlId, CDXUTControl*) {
  switch (controlId) {
    case kTabs: {
      auto* tabs = static_cast<CDXUTTabFrame*>(getControl(kTabs, CONTROL_TABFRAME));
      const int tab = tabs ? tabs->getSelectedTab() : 0;
      if (which == SCENARIO_LIST_SINGLE)
        listKind = tab == 1 ? LIST_SAVED_GAMES : tab == 2 ? LIST_PBEM_SAVES : LIST_NEW_SCENARIOS;
      else if (which == SCENARIO_LIST_QUICK)
        listKind = tab == 1 ? LIST_SAVED_GAMES : LIST_QUICK_SCENARIOS;
      else
        listKind = LIST_TUTORIALS;
      // The tutorials have a single tab, so a tab event there changes nothing that needs a new
      // scan.
      if (which != SCENARIO_LIST_TUTORIAL) fillList();
      return;
    }
    case kList:
      if (event == EVENT_LISTBOX_SELECTION) showDetails();
      // A double click names no side, so it does not start anything in the quick game menu, not
      // even on its load tab.
      if (event == EVENT_LISTBOX_ITEM_DBLCLK && which != SCENARIO_LIST_QUICK) startSelectedRow(false);
      return;
    case kStart:
      startSelectedRow(true);
      return;
    case kCominternStart:
    case kAxisStart:
    case kAlliesStart:
      // The button's distance from kCominternStart is added to the Comintern mode: the Axis
      // button, if it is next, gives the next mode. This relies on the ids and the modes being
      // consecutive and in the same order.
      if (which == SCENARIO_LIST_QUICK)
        startQuickGameAs(LM_QUICK_GAME_COMINTERN + (controlId - kCominternStart));
      return;
    case kBack:
      returnToMainMenu();
      return;
    default:
      return;
  }
}

void cScenarioListMenu::startQuickGameAs(int mode) {
  const std::wstring* folderTemplate = rowTemplate(selectedRow());
  // With an empty list there is nothing to start.
  if (!folderTemplate) return;
  // Copied because the loading screen deletes this menu, and with it the string the row points to,
  // while startQuickGame is still using the path.
  const std::wstring copy = *folderTemplate;
  startQuickGame(copy, mode);
}

// Works out the load mode from the menu, the tab and, for a saved quick game, the save itself,
// then hands a copy of the path to the loader. With no row selected nothing happens.
void cScenarioListMenu::startSelectedRow(bool fromButton) {
  const std::wstring* row = rowTemplate(selectedRow());
  if (!row) return;
  // Copied first: the loading screen deletes this menu and its rows.
  const std::wstring folderTemplate = *row;
  if (fromButton) {
    releaseMenuWallpaper(kSlotListWallpaper);
    logLine(L"sp34");
    logLine(L"sp34a");
  } else {
    logLine(L"sp34");
    logLine(L"%s", formatText("loading_scenario_from_%s", folderTemplate));
    if (which == SCENARIO_LIST_TUTORIAL) releaseMenuWallpaper(kSlotListWallpaper);
  }
  int mode = LM_NEW_SCENARIO;
  if (which == SCENARIO_LIST_TUTORIAL) {
    mode = LM_TUTORIAL;
  } else if (which == SCENARIO_LIST_QUICK) {
    // Only saved games get here from the quick game menu, since Start is hidden on its scenario
    // tab and a double click is ignored. Save/QuickGame then tells a saved quick game from an
    // ordinary save.
    cIniFile ini;
    ini.load(fileOf(folderTemplate, L"Info.ini"));
    mode = ini.getBool("Save/QuickGame", false) ? LM_SAVED_QUICK_GAME : LM_SAVED_GAME;
    releaseMenuWallpaper(kSlotListWallpaper);
  } else {
    // Both load tabs, ordinary and e-mail saves, use the same mode.
    mode = listKind == LIST_NEW_SCENARIOS ? LM_NEW_SCENARIO : LM_SAVED_GAME;
  }
  // Read now, because the menu and its which may be gone once the call below returns.
  const bool single = which == SCENARIO_LIST_SINGLE;
  loadWithLoadingScreen(folderTemplate, mode);
  if (single) logLine(L"sp45");
}

void cScenarioListMenu::onKeyboard(unsigned key, bool keyDown, bool) {
  // Does the same as the Back button and likewise deletes this menu, so it must stay the last
  // thing done here.
  if (keyDown && key == plat::VK_ESCAPE) returnToMainMenu();
}

// Called at each frame move. It does nothing until finishLoading reports a finished load, then
// either shows the texture or, if there is none, starts on the fallback picture.
void cScenarioListMenu::showPictureOnceLoaded() {
  cTextureSlot& slot = globalTextureSlot(kPictureSlot);
  if (!slot.finishLoading()) return;
  if (!slot.texture && !pictureFallback_.empty()) {
    // Taking the path also empties the member, so the fallback is tried once; if it fails too, the
    // picture stays hidden instead of being requested again and again.
    const std::wstring fallback = std::exchange(pictureFallback_, std::wstring());
    slot.loadInBackground(fallback.c_str(), limits::kLargestListPictureSide);
    return;
  }
  auto* picture = static_cast<CDXUTImage*>(getControl(kPicture, CONTROL_IMAGE));
  if (picture && slot.texture) {
    // The slot keeps ownership; the control only borrows the pointer, which is why showDetails and
    // clearDetails reset it before they touch the slot.
    picture->texture = slot.texture.get();
    picture->rcSource = {0, 0, 512, 512};
    picture->setVisible(true);
  }
}

void cScenarioListMenu::onFrameMove(double, float) { showPictureOnceLoaded(); }

void cScenarioListMenu::onRender(float elapsed) { drawMenuWallpaper(*this, kSlotListWallpaper, elapsed); }

}  // namespace vh
