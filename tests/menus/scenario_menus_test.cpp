// The scenario lists (broken folders, tutorials, preselection), the quick game's side check and
// the scenario settings menu's OK checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "base/format.h"
#include "base/game_limits.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/string_base.h"
#include "base/text.h"
#include "base/userfolder.h"
#include "countries/country.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/save_dialog.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "game/untold_notices.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "menus/loading_menu.h"
#include "menus/main_menu.h"
#include "menus/pause_menu.h"
#include "menus/scenario_menus.h"
#include "menus/scenario_settings_menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "shell/input_routing.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

void writeInfo(const fs::path& folder, const std::string& name, int turns) {
  fs::create_directories(folder);
  vhtest::writeFile(folder / "Info.ini", "[General_ENG]\nName=" + name +
                                             "\nDescriptionLine1=First\nDescriptionLine2=Second\n"
                                             "DescriptionLine4=Never shown\n[Duration]\nTurns=" +
                                             std::to_string(turns) + "\n[Map]\nSizeX=10\nSizeY=8\n");
}

// The body text of the top text dialog, or empty.
std::wstring topTextBody() {
  auto* d = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
  if (!d) return L"";
  auto* body = static_cast<CDXUTStatic*>(d->dialog.getControlById(d->layoutIndex + 3));
  return body ? body->getText() : L"";
}

// The title of the top text dialog, or empty.
std::wstring topTextTitle() {
  auto* d = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
  if (!d) return L"";
  auto* title = static_cast<CDXUTStatic*>(d->dialog.getControlById(d->layoutIndex + 1));
  return title ? title->getText() : L"";
}

struct MenusTest : ::testing::Test {
  vhtest::TempDir dir{true};
  void SetUp() override {
    vhtest::resetLog(dir);
    resetGuiLayout();
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    // A game set up here makes its folders in the test's own folder, not in the user data folder
    // that the tests after it share.
    cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
    // Its games are made in memory, of no installed scenario, so the loader could not read their
    // saves back (the tests of whole games prove the read-back).
    cSaveGameWriter::readsSavesBack() = false;
  }
  void TearDown() override {
    cSaveGameWriter::readsSavesBack() = true;
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    if (cGra* g = gGame()) {
      setGame(nullptr);
      delete g;
    }
    cSaveGameWriter::setSaveRoots({}, {});
    // The menus' wallpapers and pictures leave no slot behind for later tests.
    releaseGlobalTextureSlots();
    resetGuiLayout();
  }
};

// The game folder's texts and the save folders in a test's own folder, for a test of games played
// by e-mail; its end takes them back with the record of whose turn it is and any folder step hook.
struct PbemSavesIn {
  explicit PbemSavesIn(const fs::path& dir)
      : textsLoaded(stringBase().load(pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true)) {
    cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  }
  ~PbemSavesIn() {
    stringBase().clear();
    cSaveGameWriter::setSaveRoots({}, {});
    setFolderStepHook({});
    std::error_code ec;
    fs::remove(pbemRepoFile(), ec);
  }
  PbemSavesIn(const PbemSavesIn&) = delete;
  PbemSavesIn& operator=(const PbemSavesIn&) = delete;
  const bool textsLoaded;
};

}  // namespace

TEST_F(MenusTest, BrokenFolderIsLeftOutWithALogLineAndTutorialsGoToTheirOwnList) {
  const fs::path scenarios = dir / "data/scenarios";
  writeInfo(scenarios / "Alpha", "Alpha war", 12);
  writeInfo(scenarios / "Beta", "Beta war", 20);
  fs::create_directories(scenarios / "Broken");               // no Info.ini
  fs::create_directories(scenarios / "Unreadable/Info.ini");  // a folder where the file should be
  writeInfo(scenarios / "Lesson", "Lesson one", 3);
  vhtest::writeFile(scenarios / "Lesson/tutorial.csv", "");
  vhtest::writeFile(scenarios / "stray.txt", "not a folder");
  // Handed over: an Info.ini past the bounds of an INI file.
  fs::create_directories(scenarios / "Aardvark");
  vhtest::writeFile(scenarios / "Aardvark/Info.ini", "[" + std::string(16000, 'S') + "]\nName=x\n");

  selectedScenarioName() = L"Beta war";
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  CDXUTListBox* list = menu->list();
  ASSERT_EQ(list->getSize(), 2);
  EXPECT_EQ(list->getItem(0)->cell(0), L"Alpha war");
  EXPECT_EQ(list->getItem(0)->cell(1), L"12");
  EXPECT_EQ(list->getItem(0)->cell(2), L"10x8");
  EXPECT_EQ(list->getSelectedIndex(), 1);  // the remembered name is preselected
  EXPECT_EQ(*menu->rowTemplate(1), L"data\\scenarios\\Beta\\%s");
  // Description lines stop at the first missing number.
  auto* memo = static_cast<CDXUTMemo*>(menu->getControl(cScenarioListMenu::kDescription, CONTROL_MEMO));
  EXPECT_EQ(std::wstring(memo->getText()), L"First\nSecond\n");
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Left out Broken"), std::wstring::npos);
  EXPECT_NE(log.find(L"Left out Unreadable"), std::wstring::npos);
  EXPECT_NE(
      log.find(L"ERROR: INI file data\\scenarios\\Aardvark\\Info.ini, line 1: a section name of 16000 bytes"),
      std::wstring::npos);
  EXPECT_NE(log.find(L"Left out Aardvark"), std::wstring::npos);

  // The tutorial's entry names the turn the game starts at, of its duration: never turn 0.
  vhtest::writeFile(scenarios / "Lesson/Info.ini",
                    vhtest::readFile(scenarios / "Lesson/Info.ini") +
                        "[Save]\nTurn=0\nGameDay=1\nGameMonth=9\nGameYear=1939\n");
  openScenarioList(SCENARIO_LIST_TUTORIAL);
  menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_EQ(menu->list()->getSize(), 1);
  EXPECT_EQ(menu->list()->getItem(0)->cell(0), L"Lesson one");
  EXPECT_EQ(selectedTutorialName(), L"Lesson one");
  menu->showDetails();
  auto* turn = static_cast<CDXUTEditBox*>(menu->getControl(cScenarioListMenu::kSaveTurn, CONTROL_EDITBOX));
  ASSERT_NE(turn, nullptr);
  const std::wstring shown = turn->getText();
  EXPECT_NE(shown.find(L"1/3"), std::wstring::npos) << toUtf8(shown);
}

TEST_F(MenusTest, SavesNamedInAnyLanguageAreListedAndOpenedAndUnreadableNamesLeftOut) {
  const fs::path saves = cSaveGameWriter::savesRoot();
  const std::wstring names[] = {L"spiel \u00f6", L"sauvegarde \u00e9 \U0001F3B2", L"\u03b2\u03b1\u03c1"};
  for (const std::wstring& name : names) writeInfo(saves / widePath(name), toUtf8(L"Game " + name), 5);
  writeInfo(saves / std::string("latin1 \xF6"), "Not UTF-8", 5);  // made by another program
  writeInfo(saves / "100%s", "Percent", 5);                       // would become a format
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  // Both tabs that list saves, every visit: nothing may throw out of the listing.
  for (int visit = 0; visit < 2; ++visit) {
    auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControl(cScenarioListMenu::kTabs, CONTROL_TABFRAME));
    ASSERT_NE(tabs, nullptr);
    for (int tab : {1, 2, 1}) {
      tabs->setSelectedTab(tab, false);
      menu->onGuiEvent(0, cScenarioListMenu::kTabs, nullptr);
    }
  }
  CDXUTListBox* list = menu->list();
  ASSERT_GE(list->getSize(), 3);
  std::vector<std::wstring> listed;
  for (int i = 0; i < list->getSize(); ++i) {
    listed.push_back(list->getItem(i)->cell(0));
    // Saves that other tests left in the user folder are not this test's.
    if (std::find(std::begin(names), std::end(names), listed.back()) == std::end(names)) continue;
    // The row opens its own folder: its Info.ini reads back through the row's path.
    cIniFile ini;
    ASSERT_TRUE(ini.load(wformat(*menu->rowTemplate(i), L"Info.ini"))) << toUtf8(listed.back());
    // Info.ini is an ANSI file: the name written here as UTF-8 is not compared.
    EXPECT_FALSE(ini.getWString("General_ENG/Name", L"").empty());
  }
  for (const std::wstring& name : names)
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << toUtf8(name);
  EXPECT_EQ(std::find(listed.begin(), listed.end(), L"100%s"), listed.end());
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Left out a folder whose name is not UTF-8"), std::wstring::npos);
  EXPECT_NE(log.find(L"Left out a folder whose name cannot be a save's name: 100%s"), std::wstring::npos);
}

// The saves tabs list each save under the name the player typed, which its Info.ini keeps (an
// e-mail game's older saves keep it as the game's name); a save without it, or with a name that
// would not make its folder, under the folder's name.
TEST_F(MenusTest, SavesAreListedUnderTheNamesTyped) {
  cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  auto save = [](const fs::path& folder, const std::string& keys) {
    fs::create_directories(folder);
    vhtest::writeFile(folder / "Info.ini",
                      "[General_ENG]\nName=Europe 1939 (sample)\n[Save]\nTurn=3\n" + keys);
  };
  save(dir / "Saves/newcomer germania", "SaveName=Newcomer Germania\n");
  save(dir / "Saves/older", "");
  save(dir / "Saves/edited", "SaveName=Something Else\n");
  save(dir / "Saves/spiel \xc3\xb6", "SaveName=Spiel \xd6\n");  // Info.ini is ANSI, the folder UTF-8
  save(dir / "PBEM Saves/duel", "PBEMGameName=Duel\n");
  save(dir / "PBEM Saves/second duel", "SaveName=Second Duel\nPBEMGameName=Second Duel\n");
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControl(cScenarioListMenu::kTabs, CONTROL_TABFRAME));
  ASSERT_NE(tabs, nullptr);
  struct Case {
    int tab;
    std::vector<std::wstring> names;  // in the folders' order
  };
  for (const Case& c : {Case{1, {L"edited", L"Newcomer Germania", L"older", L"Spiel \u00d6"}},
                        Case{2, {L"Duel", L"Second Duel"}}}) {
    tabs->setSelectedTab(c.tab, false);
    menu->onGuiEvent(0, cScenarioListMenu::kTabs, nullptr);
    std::vector<std::wstring> listed;
    for (int i = 0; i < menu->list()->getSize(); ++i) listed.push_back(menu->list()->getItem(i)->cell(0));
    EXPECT_EQ(listed, c.names) << "tab " << c.tab;
  }
  cSaveGameWriter::setSaveRoots({}, {});
}

// A tab whose list is empty shows no details: those of the tab before named a scenario that is
// not in its list.
TEST_F(MenusTest, AnEmptyListShowsNoDetailsOfTheListBefore) {
  writeInfo(dir / "data/scenarios/Alpha", "Alpha war", 12);
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  auto field = [menu](int id) {
    auto* e = static_cast<CDXUTEditBox*>(menu->getControl(id, CONTROL_EDITBOX));
    return e ? std::wstring(e->getText()) : std::wstring(L"(none)");
  };
  ASSERT_EQ(menu->list()->getSize(), 1);
  EXPECT_EQ(field(cScenarioListMenu::kMapSize), L"10x8");

  auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControl(cScenarioListMenu::kTabs, CONTROL_TABFRAME));
  ASSERT_NE(tabs, nullptr);
  tabs->setSelectedTab(2, false);
  menu->onGuiEvent(0, cScenarioListMenu::kTabs, nullptr);
  ASSERT_EQ(menu->list()->getSize(), 0);
  for (int id : {cScenarioListMenu::kAuthor, cScenarioListMenu::kVersionField, cScenarioListMenu::kDuration,
                 cScenarioListMenu::kMapSize, cScenarioListMenu::kSaveDate, cScenarioListMenu::kSaveTurn})
    EXPECT_EQ(field(id), L"-") << id;
  EXPECT_FALSE(menu->getControlById(cScenarioListMenu::kPicture)->visible);
  EXPECT_FALSE(menu->getControlById(cScenarioListMenu::kStart)->getEnabled());
}

// A row's picture is decoded beside the playing thread, which a picture of the largest size, or
// a file whose compressed pixels run on, would hold for far longer than a frame: choosing the row
// shows its details at once, and the picture once it is there, a frame later or so.
TEST_F(MenusTest, TheRowsPictureIsDecodedBesideThePlayingThread) {
  writeInfo(dir / "data/scenarios/Alpha", "Alpha war", 12);
  std::vector<uint32_t> grey(size_t{512} * 512, 0xFF808080u);
  ASSERT_TRUE(plat::savePng((dir / "data/scenarios/Alpha/image.png").string(), grey.data(), 512, 512));
  ASSERT_TRUE(plat::createWindow(L"list", 1024, 768, false));
  ASSERT_EQ(plat::createDevice(), plat::kOk);
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->list()->getSize(), 1);
  CDXUTControl* picture = menu->getControlById(cScenarioListMenu::kPicture);
  EXPECT_FALSE(picture->visible);
  for (int frames = 0; !picture->visible && frames < 400; ++frames) {
    menu->onFrameMove(0, 0.005f);
    if (!plat::failed(plat::beginScene())) plat::endScene();  // the picture's upload
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(picture->visible);
  EXPECT_NE(static_cast<CDXUTImage*>(picture)->texture, nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"Loading file \"data\\scenarios\\Alpha\\image.png\" (1) [OK]"),
            std::wstring::npos);
  deleteCurrentMenu();
  releaseGlobalTextureSlots();
  plat::destroyWindowAndDevice();
}

TEST_F(MenusTest, EmptyOrMissingScenarioFolderDisablesStart) {
  openScenarioList(SCENARIO_LIST_SINGLE);
  auto* menu = static_cast<cScenarioListMenu*>(currentMenu());
  EXPECT_EQ(menu->list()->getSize(), 0);
  EXPECT_FALSE(menu->getControlById(cScenarioListMenu::kStart)->getEnabled());
  // Escape returns to the main menu, which replaces the list.
  menu->onKeyboard(27, true, false);
  EXPECT_NE(dynamic_cast<cMainMenu*>(currentMenu()), nullptr);
}

TEST_F(MenusTest, QuickGameRefusesASideWithoutCountries) {
  EXPECT_EQ(quickGameAllianceCodes(3), std::make_pair(3, 6));
  EXPECT_EQ(quickGameAllianceCodes(4), std::make_pair(2, 5));
  EXPECT_EQ(quickGameAllianceCodes(5), std::make_pair(1, 4));
  // The sample's countries with the Comintern's only member made neutral.
  std::string csv =
      vhtest::readFile(fs::path(vhtest::sourceDir()) / "data/scenarios/Sample1939/countries.csv");
  const std::string russia = "6;1;Russia;CC0000;FFD700;CC0000;0;6;";
  const size_t at = csv.find(russia);
  ASSERT_NE(at, std::string::npos);
  csv.replace(at, russia.size(), "6;1;Russia;CC0000;FFD700;CC0000;0;0;");
  fs::create_directories(dir / "data/scenarios/Q");
  vhtest::writeFile(dir / "data/scenarios/Q/countries.csv", csv);
  EXPECT_FALSE(startQuickGame(L"data\\scenarios\\Q\\%s", LM_QUICK_GAME_COMINTERN));
  EXPECT_EQ(topTextBody(), L"wrong_alliance");  // the string base's text (its key without a base)
  EXPECT_EQ(currentMenu(), nullptr);            // nothing was loaded
  cDialogStack::closeTop(-1);
  // A scenario whose countries cannot be read is refused with a message, not ended on.
  const size_t row = csv.find("\n1;1;Britannia;");
  ASSERT_NE(row, std::string::npos);
  csv.replace(row, 4, "\n1;x");
  vhtest::writeFile(dir / "data/scenarios/Q/countries.csv", csv);
  EXPECT_FALSE(startQuickGame(L"data\\scenarios\\Q\\%s", LM_QUICK_GAME_AXIS));
  EXPECT_NE(topTextBody().find(L"countries.csv"), std::wstring::npos);
}

namespace {
cCountry* addCountry(cGra& game, const wchar_t* name, int alliance, bool human) {
  auto c = std::make_unique<cCountry>();
  c->id = game.countryCount() + 1;
  c->name = name;
  c->alliance = alliance;
  c->politicalStrength = 50;
  c->humanControlled = human;
  game.countries.push_back(std::move(c));
  return game.countries.back().get();
}

// A new scenario of Zeta (Allies) and Alpha (Axis) and the closing pseudo-country, its settings
// menu open.
struct TwoCountrySettings {
  cGra* game = nullptr;
  cCountry* zeta = nullptr;
  cCountry* alpha = nullptr;
  cScenarioSettingsMenu* menu = nullptr;
};
TwoCountrySettings openTwoCountrySettings() {
  TwoCountrySettings t;
  t.game = new cGra(LM_NEW_SCENARIO);
  setGame(t.game);
  t.zeta = addCountry(*t.game, L"Zeta", AL_ALLIES, false);
  t.alpha = addCountry(*t.game, L"Alpha", AL_AXIS, false);
  addCountry(*t.game, L"End", AL_NONE, false)->politicalStrength = -1;
  openScenarioSettingsMenu(LM_NEW_SCENARIO);
  t.menu = static_cast<cScenarioSettingsMenu*>(currentMenu());
  return t;
}
// A new game played by e-mail named name, ready for OK: Anna plays Zeta (Allies), Bob plays
// Alpha (Axis), which moves first.
void setUpDuel(cScenarioSettingsMenu* menu, cCountry* zeta, cCountry* alpha, const wchar_t* name) {
  gGame()->pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bob", L"bob@example.org"}};
  static_cast<CDXUTCheckBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGame))
      ->setCheckedInternal(true, false, false);
  static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGameName))->setText(name);
  zeta->humanControlled = alpha->humanControlled = true;
  zeta->pbemPlayerId = 1;
  alpha->pbemPlayerId = 2;
}
}  // namespace

TEST_F(MenusTest, SettingsOkChecks) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  // Sorted by name, the closing pseudo-country left out, each name after a blank.
  auto* countries = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kCountries));
  ASSERT_EQ(countries->getSize(), 2);
  EXPECT_EQ(countries->getItem(0)->cell(0), L" Alpha");
  EXPECT_EQ(menu->selectedCountry, alpha);

  // No human country: refused, the menu stays.
  EXPECT_FALSE(menu->checkSettings());
  EXPECT_EQ(topTextBody(),
            L"At least one country must be controlled by human.\nscenario_settings_no_human_advice");
  cDialogStack::closeTop(-1);
  EXPECT_EQ(currentMenu(), menu);

  zeta->humanControlled = true;
  EXPECT_TRUE(menu->checkSettings());

  // A play-by-e-mail game: its name must make a folder, and both players need a country.
  auto* pbem = static_cast<CDXUTCheckBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGame));
  pbem->setCheckedInternal(true, false, false);
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGameName));
  struct Case {
    const wchar_t* name;
    bool bothPlayers;
    const wchar_t* refusal;
  } cases[] = {
      {L"", true, L"pbem_game_name_refused"},
      {L"..", true, L"pbem_game_name_refused"},
      {L"a/b", true, L"pbem_game_name_refused"},
      {L"Good game", false, L"Settings for PBEM game are incorrect."},
      {L"Good game", true, nullptr},
  };
  for (const Case& c : cases) {
    name->setText(c.name);
    alpha->humanControlled = zeta->humanControlled = true;
    zeta->pbemPlayerId = 1;
    alpha->pbemPlayerId = c.bothPlayers ? 2 : 1;
    const bool ok = menu->checkSettings();
    EXPECT_EQ(ok, c.refusal == nullptr) << name->getText();
    if (c.refusal) {
      EXPECT_EQ(topTextBody().rfind(c.refusal, 0), 0u) << topTextBody();
      EXPECT_TRUE(game->pbemGameName.empty());
    }
    cDialogStack::closeTop(-1);
  }
  EXPECT_TRUE(game->playByEmail);
  EXPECT_EQ(game->pbemGameName, L"Good game");
  EXPECT_TRUE(fs::is_directory(dir / "PBEM Saves" / "good game"));
}

// The refusals of OK are the string base's texts, title and body, in whatever language it holds.
// A game's folder that cannot be made is told with the folder, the system's reason and what to do.
TEST_F(MenusTest, OkRefusalsAreTheStringBasesAndAFolderNotMadeSaysWhyAndWhatToDo) {
  const PbemSavesIn saves(dir.path());
  ASSERT_TRUE(saves.textsLoaded);
  // Other words for the keys: a box shows these only when its words come from the base.
  std::vector<sLangDbRecord> other;
  for (const char* key :
       {"Game settings", "At least one country must be controlled by human.", "PBEM game settings",
        "Settings for PBEM game are incorrect.", "Problems with creating PBEM game directory."})
    other.push_back({key, L"<" + widen(key) + L">"});
  other.push_back({"pbem_game_folder_not_made_%s_%s_%s_%s", L"<%s|%s|%s|%s>"});
  other.push_back({"scenario_settings_no_human_advice", L"<what to do>"});
  other.push_back({"pbem_folder_advice_file_in_the_way_%s", L"<in the way: %s>"});
  fs::create_directories(dir / "other");
  vhtest::writeFile(dir / "other" / "lang_ENG.db", *buildLangDb(other));
  ASSERT_TRUE(stringBase().load(pathToWide(dir / "other" / "lang_LANGID.db"), true));
  // "PBEM Saves" is a file: the game's folder cannot be made in it, as the system says.
  const fs::path root = dir / "PBEM Saves";
  vhtest::writeFile(root, "not a folder");
  std::error_code notMade;
  fs::create_directories(root / "duel", notMade);
  ASSERT_TRUE(notMade);

  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  const std::wstring folderNotMade = wformat(L"<%s|%s|%s|<in the way: %s>>", std::wstring(L"duel"),
                                             pathToWide(root), fromUtf8(notMade.message()), pathToWide(root));
  const struct {
    const char* what;
    bool pbem, human, bothPlayers;
    const wchar_t* title;
    std::wstring body;  // its start
  } cases[] = {
      {"no human country", false, false, true, L"<Game settings>",
       L"<At least one country must be controlled by human.>\n<what to do>"},
      {"a player without a country", true, true, false, L"<PBEM game settings>",
       L"<Settings for PBEM game are incorrect.>\n"},
      {"no folder for the game", true, true, true, L"<PBEM game settings>",
       L"<Problems with creating PBEM game directory.>\n" + folderNotMade},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setUpDuel(menu, zeta, alpha, L"Duel");
    static_cast<CDXUTCheckBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGame))
        ->setCheckedInternal(c.pbem, false, false);
    zeta->humanControlled = alpha->humanControlled = c.human;
    if (!c.bothPlayers) alpha->pbemPlayerId = 1;
    EXPECT_FALSE(menu->checkSettings());
    EXPECT_EQ(topTextTitle(), c.title);
    EXPECT_EQ(topTextBody().rfind(c.body, 0), 0u) << toUtf8(topTextBody());
    cDialogStack::closeTop(-1);
    EXPECT_EQ(currentMenu(), menu);
  }
  // The English words of the shipped base name the folder the game's saves go into and what to
  // do: about the folder yet to be made, never about moving it.
  ASSERT_TRUE(stringBase().load(pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  const struct {
    int systemError;
    std::wstring reason, fileInTheWay, says;
  } advised[] = {
      {EROFS, L"Read-only file system", L"", L"mount that disk for writing"},
      {EACCES, L"Permission denied", L"", L"give yourself the right to write in that folder"},
      {ENOTDIR, L"Not a directory", pathToWide(root), L"move or rename the file " + pathToWide(root)},
      {ENOSPC, L"No space left on device", L"", L"make room on the disk"},
  };
  for (const auto& a : advised) {
    const cScenarioSettingsMenu::sPbemFolderProblem problem{L"duel", pathToWide(root), a.reason,
                                                            a.systemError, a.fileInTheWay};
    const std::wstring told = formatText("pbem_game_folder_not_made_%s_%s_%s_%s", problem.folder,
                                         problem.place, problem.reason, problem.advice());
    EXPECT_NE(told.find(L"\"duel\" cannot be made in " + pathToWide(root) + L": " + a.reason + L"."),
              std::wstring::npos)
        << toUtf8(told);
    EXPECT_NE(told.find(a.says), std::wstring::npos) << toUtf8(told);
    EXPECT_EQ(told.find(L"move the game's folder"), std::wstring::npos) << toUtf8(told);
  }
}

// Choosing "<new player>" shows the name and e-mail boxes' placeholders, not their text: what
// the player types is the whole name, and a name box left at its placeholder is refused.
TEST_F(MenusTest, ANewPlayersBoxesHoldOnlyWhatIsTyped) {
  auto* game = new cGra(LM_NEW_SCENARIO);
  setGame(game);
  addCountry(*game, L"Alpha", AL_AXIS, true);
  game->pbemPlayers = {{1, L"Bert", L"bert@example.org"}};
  openScenarioSettingsMenu(LM_NEW_SCENARIO);
  auto* menu = static_cast<cScenarioSettingsMenu*>(currentMenu());
  ASSERT_NE(menu, nullptr);
  if (auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControlById(cScenarioSettingsMenu::kTabs)))
    tabs->setSelectedTab(1, true);
  auto* players = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayers));
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerName));
  auto* email = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerEmail));
  ASSERT_TRUE(players && name && email);
  auto type = [](CDXUTEditBox* box, const wchar_t* typed) {
    for (const wchar_t* c = typed; *c; ++c) box->msgProc(plat::WM_CHAR, static_cast<WParam>(*c), 0);
  };
  const std::wstring hintLeft = wformat(L"%s: %s", stringBase().getText("pbem_player_name_refused"),
                                        stringBase().getText("pbem_player_name_hint_left"));
  struct Case {
    const wchar_t *typedName, *typedEmail;
    bool saved;
    const wchar_t *name, *email;
  } const cases[] = {
      {L"Anna", L"anna@example.org", true, L"Anna", L"anna@example.org"},
      {L"Anna", L"", true, L"Anna", L""},
      {L"", L"anna@example.org", false, nullptr, nullptr},
      {L"", L"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(std::wstring(c.typedName) + L" / " + c.typedEmail));
    game->pbemPlayers.resize(1);
    menu->refreshPbemPlayers();
    players->selectItem(players->getSize() - 1);
    EXPECT_EQ(menu->selectedPlayer, nullptr);
    EXPECT_EQ(name->placeholder, L"new player name");
    EXPECT_EQ(email->placeholder, L"player@example.org");
    type(name, c.typedName);
    type(email, c.typedEmail);
    menu->savePbemPlayer();
    if (c.saved) {
      ASSERT_EQ(game->pbemPlayers.size(), 2u);
      EXPECT_EQ(game->pbemPlayers.back().name, c.name);
      EXPECT_EQ(game->pbemPlayers.back().email, c.email);
      EXPECT_EQ(cDialogStack::top(), nullptr);
    } else {
      EXPECT_EQ(game->pbemPlayers.size(), 1u);
      EXPECT_EQ(topTextBody(), hintLeft);
    }
    cDialogStack::closeTop(-1);
  }
  // A player of the list shows his own name and address, with no placeholder.
  players->selectItem(0);
  EXPECT_EQ(std::wstring(name->getText()), L"Bert");
  EXPECT_TRUE(name->placeholder.empty());
  EXPECT_TRUE(email->placeholder.empty());
}

// A save keeps the players a reload reads: one past them is refused with the reason, the list as
// it was.
TEST_F(MenusTest, APlayerPastTheMostAGameHoldsIsRefused) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  auto* players = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayers));
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerName));
  ASSERT_TRUE(players && name);
  for (int k = 1; k <= limits::kMostPbemPlayers + 1; ++k) {
    players->selectItem(players->getSize() - 1);
    menu->selectPbemPlayer();
    name->setText((L"Player " + std::to_wstring(k)).c_str());
    menu->savePbemPlayer();
  }
  EXPECT_EQ(game->pbemPlayers.size(), static_cast<size_t>(limits::kMostPbemPlayers));
  EXPECT_EQ(topTextBody(), wformat(L"%s: %s", stringBase().getText("pbem_player_name_refused"),
                                   formatText("pbem_player_too_many_%i", limits::kMostPbemPlayers)));
  cDialogStack::closeTop(-1);
}

// In the Play-by-e-mail tab: a player saved twice is there once, a removal
// leaves the numbers 1, 2, ... with each country still played by its player, and a start that
// cannot go says which country and which player to change.
TEST_F(MenusTest, PbemPlayersAreNumberedInOrderAndTheStartSaysWhatIsWrong) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  auto* players = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayers));
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerName));
  ASSERT_TRUE(players && name);
  auto addPlayer = [&](const wchar_t* typed) {
    players->selectItem(players->getSize() - 1);
    menu->selectPbemPlayer();
    name->setText(typed);
    menu->savePbemPlayer();
  };
  addPlayer(L"Anna");
  addPlayer(L"Anna");  // the same name typed again
  ASSERT_EQ(game->pbemPlayers.size(), 1u);
  EXPECT_EQ(topTextBody(), wformat(L"%s: %s", stringBase().getText("pbem_player_name_refused"),
                                   formatText("pbem_player_name_taken_%s", std::wstring(L"Anna"))));
  cDialogStack::closeTop(-1);
  addPlayer(L"ANNA");  // names match whatever their case
  EXPECT_EQ(game->pbemPlayers.size(), 1u);
  cDialogStack::closeTop(-1);
  addPlayer(L"Carl");
  addPlayer(L"Bob");
  ASSERT_EQ(game->pbemPlayers.size(), 3u);
  zeta->humanControlled = alpha->humanControlled = true;
  zeta->pbemPlayerId = 1;   // Anna
  alpha->pbemPlayerId = 3;  // Bob
  // Carl goes: Bob is player 2 now, and still plays Alpha.
  players->selectItem(1);
  menu->selectPbemPlayer();
  ASSERT_NE(menu->selectedPlayer, nullptr);
  EXPECT_EQ(menu->selectedPlayer->name, L"Carl");
  menu->removePbemPlayer();
  ASSERT_EQ(game->pbemPlayers.size(), 2u);
  EXPECT_EQ(game->pbemPlayers[0].name, L"Anna");
  EXPECT_EQ(game->pbemPlayers[0].number, 1);
  EXPECT_EQ(game->pbemPlayers[1].name, L"Bob");
  EXPECT_EQ(game->pbemPlayers[1].number, 2);
  EXPECT_EQ(alpha->pbemPlayerId, 2);
  EXPECT_EQ(zeta->pbemPlayerId, 1);
  // A new player after a removal takes the next number, never one in use.
  addPlayer(L"Dora");
  ASSERT_EQ(game->pbemPlayers.size(), 3u);
  EXPECT_EQ(game->pbemPlayers[2].number, 3);

  auto* pbem = static_cast<CDXUTCheckBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGame));
  pbem->setCheckedInternal(true, false, false);
  static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGameName))->setText(L"Duel");
  const std::wstring incorrect = L"Settings for PBEM game are incorrect.\n";
  struct Case {
    const char* what;
    int zetaPlayer, alphaPlayer;
    bool alphaHuman;
    std::wstring why;  // empty: the game starts
  } const cases[] = {
      {"both played by Anna", 1, 1, true,
       formatText("pbem_start_same_player_%s_%s_%s", std::wstring(L"Alpha"), std::wstring(L"Zeta"),
                  std::wstring(L"Anna"))},
      {"a country without a player", 1, 0, true,
       formatText("pbem_start_country_without_player_%s", std::wstring(L"Alpha"))},
      {"a country of player 3", 1, 3, true,
       formatText("pbem_start_country_of_player_%s_%i", std::wstring(L"Alpha"), 3)},
      {"Bob has no country", 1, 0, false,
       formatText("pbem_start_player_without_country_%s", std::wstring(L"Bob"))},
      {"Anna and Bob", 1, 2, true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zeta->pbemPlayerId = c.zetaPlayer;
    alpha->pbemPlayerId = c.alphaPlayer;
    alpha->humanControlled = c.alphaHuman;
    EXPECT_EQ(menu->checkSettings(), c.why.empty());
    if (!c.why.empty()) {
      EXPECT_EQ(topTextBody(), incorrect + c.why);
    }
    cDialogStack::closeTop(-1);
  }
  // With fewer than two players the list is what to change.
  game->pbemPlayers.resize(1);
  alpha->pbemPlayerId = 0;
  EXPECT_FALSE(menu->checkSettings());
  EXPECT_EQ(topTextBody(), incorrect + stringBase().getText("pbem_start_needs_two_players"));
  cDialogStack::closeTop(-1);
}

// A new game played by e-mail is started by either player, but its first turn is played only at
// the computer of the player whose country moves first: Start game asks whether that player is
// here. Not here: nothing is played, the game is saved for that player and this computer is the
// other one's; Escape leaves the settings as they were.
TEST_F(MenusTest, ANewPbemGameAsksWhoPlaysFirstAndGoesThereUnplayed) {
  cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  struct Roots {
    ~Roots() { cSaveGameWriter::setSaveRoots({}, {}); }
  } roots;
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "not here");
    std::error_code ec;
    fs::remove(pbemRepoFile(), ec);
    fs::remove_all(dir / "PBEM Saves", ec);
    auto [game, zeta, alpha, menu] = openTwoCountrySettings();
    ASSERT_NE(menu, nullptr);
    // Anna sets the game up and plays Zeta (Allies); Bob plays Alpha (Axis), which moves first.
    setUpDuel(menu, zeta, alpha, L"Duel");
    menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    auto* question = dynamic_cast<cDialogZapytania*>(cDialogStack::top());
    ASSERT_NE(question, nullptr) << "the game starts only once the question is answered";
    EXPECT_EQ(question->bodyText,
              formatText("pbem_first_turn_question", std::wstring(L"Alpha"), std::wstring(L"Bob"),
                         std::wstring(L"bob@example.org"), std::wstring(L"Bob"), std::wstring(L"Bob"),
                         std::wstring(L"Bob")));
    EXPECT_EQ(currentMenu(), menu);
    if (escape) {
      question->onKeyboard(plat::VK_ESCAPE, true, false);
      menu->onFrameMove(0, 0);
      EXPECT_EQ(cDialogStack::top(), nullptr);
      EXPECT_EQ(currentMenu(), menu) << "the settings stay";
      EXPECT_EQ(gGame(), game);
      EXPECT_FALSE(fs::exists(dir / "PBEM Saves" / "duel" / "Info.ini"));
      EXPECT_FALSE(findPbemRepoValue(pbemRepoFile(), pbemRepoKey(L"Duel")).has_value());
      deleteCurrentMenu();
      setGame(nullptr);
      delete game;
      continue;
    }
    question->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogZapytania::kQuestionLayout + 5, nullptr);  // No
    menu->onFrameMove(0, 0);
    EXPECT_EQ(gGame(), nullptr) << "nothing is played here";
    const fs::path folder = dir / "PBEM Saves" / "duel";
    EXPECT_TRUE(fs::exists(folder / "Info.ini"));
    EXPECT_EQ(findPbemRepoValue(pbemRepoFile(), pbemRepoKey(L"Duel")), std::optional<int>(1))
        << "Anna is here";
    auto* list = dynamic_cast<cScenarioListMenu*>(currentMenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->listKind, LIST_PBEM_SAVES);
    EXPECT_EQ(topTextBody(), formatText("pbem_turn_end_message", std::wstring(L"Duel"), std::wstring(L"Bob"),
                                        std::wstring(L"bob@example.org"), std::wstring(L"Alpha")) +
                                 L"\n" + formatText("pbem_turn_end_folder_%s", pathToWide(folder)));
    cDialogStack::closeTop(-1);
  }
  std::error_code ec;
  fs::remove(pbemRepoFile(), ec);
}

// A new game played by e-mail named like one on this computer (its saved folder, whatever the
// letter case, or only its record of whose turn it is) replaces it only once the player agrees,
// with the question a save over an existing name asks; Cancel keeps both the game and the settings.
TEST_F(MenusTest, ANewPbemGameNamedLikeAnExistingOneAsksBeforeReplacingIt) {
  const PbemSavesIn saves(dir.path());
  ASSERT_TRUE(saves.textsLoaded);
  const fs::path old = dir / "PBEM Saves" / "duel";
  const struct {
    const char* what;
    const wchar_t* typed;
    bool folder, record, asks;
  } cases[] = {
      {"its folder holds a save", L"Duel", true, false, true},
      {"the same folder in other letters", L"DUEL", true, false, true},
      {"only its record", L"Duel", false, true, true},
      {"an empty folder a set-up left", L"Duel", false, false, false},
      {"another name", L"Rematch", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(dir / "PBEM Saves", ec);
    fs::remove(pbemRepoFile(), ec);
    fs::create_directories(old);
    if (c.folder) {
      writeInfo(old, "Duel at turn 12", 28);
      vhtest::writeFile(old / "Info.ini", vhtest::readFile(old / "Info.ini") + "[Save]\nPBEMGameName=Duel\n");
    }
    if (c.record) {
      ASSERT_TRUE(storePbemRepoValue(2, L"Duel"));
    }
    for (bool overwrite : {false, true}) {
      auto [game, zeta, alpha, menu] = openTwoCountrySettings();
      ASSERT_NE(menu, nullptr);
      setUpDuel(menu, zeta, alpha, c.typed);
      menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
      auto* question = dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top());
      EXPECT_EQ(question != nullptr, c.asks);
      if (question) {
        // The game replaced is named as it is named, whatever the letters typed.
        auto* asked = static_cast<CDXUTStatic*>(question->dialog.getControlById(704));
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(std::wstring(asked->getText()),
                  formatText("pbem_game_overwrite_question_%s", std::wstring(L"Duel")));
        question->onGuiEvent(EVENT_BUTTON_CLICKED,
                             overwrite ? cDialogPotwierdzenia::kYes : cDialogPotwierdzenia::kNo, nullptr);
        menu->onFrameMove(0, 0);
      }
      const bool goesOn = !c.asks || overwrite;
      EXPECT_EQ(dynamic_cast<cDialogZapytania*>(cDialogStack::top()) != nullptr, goesOn)
          << "who plays first is asked once nothing is replaced unasked";
      EXPECT_EQ(currentMenu(), menu);
      if (c.folder) {
        EXPECT_EQ(vhtest::readFile(old / "Info.ini").find("Duel at turn 12") != std::string::npos, true)
            << "nothing is replaced before the game's first save";
      }
      cDialogStack::closeTop(-1);
      deleteCurrentMenu();
      setGame(nullptr);
      delete game;
    }
  }
}

// The default game name is the first one free: two games set up with it never meet.
TEST_F(MenusTest, TheDefaultPbemGameNameIsNumberedPastTheGamesThatExist) {
  const PbemSavesIn saves(dir.path());
  ASSERT_TRUE(saves.textsLoaded);
  const std::wstring first = stringBase().getText("scenario_settings_pbem_default_name");
  EXPECT_EQ(cScenarioSettingsMenu::freePbemGameName(), first);
  writeInfo(dir / "PBEM Saves" / toUtf8(*saveFolderName(first)), "one", 28);
  writeInfo(dir / "PBEM Saves" / toUtf8(*saveFolderName(first + L" 2")), "two", 28);
  EXPECT_EQ(cScenarioSettingsMenu::freePbemGameName(), first + L" 3");
}

// A first hand-over that fails tells so in its title, and is told again at the next start when
// the window closes before its OK is pressed.
TEST_F(MenusTest, AFailedFirstHandOverClosedUnreadIsToldAtTheNextStart) {
  const PbemSavesIn saves(dir.path());
  ASSERT_TRUE(saves.textsLoaded);
  setFolderStepHook([](eFolderStep step, const fs::path& p) {
    return step == eFolderStep::kWriteFile && p.filename() == "losses.csv";
  });
  for (bool readWithOk : {false, true}) {
    SCOPED_TRACE(readWithOk);
    std::error_code ec;
    fs::remove(pbemRepoFile(), ec);
    auto [game, zeta, alpha, menu] = openTwoCountrySettings();
    ASSERT_NE(menu, nullptr);
    setUpDuel(menu, zeta, alpha, L"Duel");
    menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    auto* question = dynamic_cast<cDialogZapytania*>(cDialogStack::top());
    ASSERT_NE(question, nullptr);
    question->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogZapytania::kQuestionLayout + 5, nullptr);  // No
    menu->onFrameMove(0, 0);
    EXPECT_EQ(currentMenu(), menu) << "the settings stay";
    EXPECT_EQ(topTextTitle(), stringBase().getText("pbem_first_hand_over_failed_title"));
    if (readWithOk) {
      auto* told = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
      ASSERT_NE(told, nullptr);
      told->onGuiEvent(EVENT_BUTTON_CLICKED, told->layoutIndex + 4, nullptr);
    }
    EXPECT_EQ(cSaveGameWriter::keepUntoldSaveFailure(), !readWithOk);
    // Start game again asks who plays first, never whether to replace the game's own attempt.
    cDialogStack::closeTop(-1);
    menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    EXPECT_NE(dynamic_cast<cDialogZapytania*>(cDialogStack::top()), nullptr);
    const std::vector<std::wstring> notices = takeUntoldNotices();
    ASSERT_EQ(notices.size(), readWithOk ? 0u : 1u);
    if (!readWithOk) {
      EXPECT_EQ(notices[0].find(L"\"Duel\""), notices[0].find(L'"')) << toUtf8(notices[0]);
      EXPECT_NE(notices[0].find(L"losses.csv"), std::wstring::npos) << toUtf8(notices[0]);
    }
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    setGame(nullptr);
    delete game;
  }
}

// Ticking "Play-by-e-mail game" gives the Countries tab the controls of a game played by e-mail:
// the difficulty on its slider, with its value, and the visibility range under the fog of war's
// heading, in place of the radios that label headed; unticking gives the radios back.
TEST_F(MenusTest, APbemGameTickedHereHasItsDifficultySliderOnTheCountriesTab) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  auto* box = static_cast<CDXUTCheckBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemGame));
  auto* label = static_cast<CDXUTStatic*>(menu->getControlById(cScenarioSettingsMenu::kDifficultyLabel));
  ASSERT_TRUE(box && label);
  auto visible = [menu = menu](int id) {
    const CDXUTControl* c = menu->getControlById(id);
    return c && c->visible;
  };
  for (const bool pbem : {true, false}) {
    SCOPED_TRACE(pbem);
    box->setCheckedInternal(pbem, false, false);
    menu->onGuiEvent(EVENT_CHECKBOX_CHANGED, cScenarioSettingsMenu::kPbemGame, box);
    menu->onGuiEvent(EVENT_LISTBOX_SELECTION, cScenarioSettingsMenu::kCountries, nullptr);
    EXPECT_EQ(std::wstring(label->getText()),
              stringBase().getText(pbem ? "pbem_FOW" : "scenario_settings_difficulty"));
    for (int id : {cScenarioSettingsMenu::kPbemDifficulty, cScenarioSettingsMenu::kPbemDifficultyValue,
                   cScenarioSettingsMenu::kVisibility, cScenarioSettingsMenu::kVisibilityValue})
      EXPECT_EQ(visible(id), pbem) << id;
    EXPECT_EQ(visible(cScenarioSettingsMenu::kVeryHard), !pbem);
    auto* value =
        static_cast<CDXUTStatic*>(menu->getControlById(cScenarioSettingsMenu::kPbemDifficultyValue));
    if (pbem) {
      EXPECT_EQ(std::wstring(value->getText()), difficultyText(menu->selectedCountry->difficultyLevel));
    }
  }
}

// In a game by e-mail the difficulty is the slider's: choosing who plays the country afterwards
// keeps it, and the row names the country's player whichever control changed last.
TEST_F(MenusTest, ThePbemSlidersDifficultyStaysWhenThePlayerIsChosen) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  setUpDuel(menu, zeta, alpha, L"Duel");
  alpha->humanControlled = false;
  alpha->pbemPlayerId = 0;
  menu->onGuiEvent(EVENT_CHECKBOX_CHANGED, cScenarioSettingsMenu::kPbemGame,
                   menu->getControlById(cScenarioSettingsMenu::kPbemGame));
  menu->refreshPbemPlayers();
  auto* countries = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kCountries));
  auto* slider = static_cast<CDXUTSlider*>(menu->getControlById(cScenarioSettingsMenu::kPbemDifficulty));
  auto* human = static_cast<CDXUTRadioButton*>(menu->getControlById(cScenarioSettingsMenu::kHuman));
  auto* combo = static_cast<CDXUTComboBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerCombo));
  ASSERT_TRUE(countries && slider && human && combo);
  countries->selectItem(0);  // Alpha
  menu->onGuiEvent(EVENT_LISTBOX_SELECTION, cScenarioSettingsMenu::kCountries, countries);
  ASSERT_EQ(menu->selectedCountry, alpha);
  auto row = [&] { return countries->getItem(0)->cell(1) + L"|" + countries->getItem(0)->cell(2); };

  slider->setValueInternal(3, true, false);  // hard
  menu->onGuiEvent(EVENT_SLIDER_VALUE_CHANGED, cScenarioSettingsMenu::kPbemDifficulty, slider);
  EXPECT_EQ(alpha->difficultyLevel, 1);
  human->setCheckedInternal(true, true, true, false);
  menu->onGuiEvent(EVENT_RADIOBUTTON_CHANGED, cScenarioSettingsMenu::kHuman, human);
  combo->setSelectedByData(&game->pbemPlayers[1]);
  menu->onGuiEvent(EVENT_COMBOBOX_SELECTION_CHANGED, cScenarioSettingsMenu::kPbemPlayerCombo, combo);
  EXPECT_EQ(alpha->difficultyLevel, 1) << "choosing the player keeps the slider's difficulty";
  EXPECT_EQ(alpha->pbemPlayerId, 2);
  EXPECT_EQ(row(), L"Bob|" + difficultyText(1));

  slider->setValueInternal(0, true, false);  // very easy
  menu->onGuiEvent(EVENT_SLIDER_VALUE_CHANGED, cScenarioSettingsMenu::kPbemDifficulty, slider);
  EXPECT_EQ(alpha->difficultyLevel, 4);
  EXPECT_EQ(alpha->pbemPlayerId, 2);
  EXPECT_EQ(row(), L"Bob|" + difficultyText(4)) << "the slider keeps the player's name in the row";
}

// A first hand-over whose save fails leaves the record of whose turn it is as it was: no game of
// that name is on this computer, so setting it up again asks nothing about replacing one; a game
// it was to replace keeps its record beside its folder, which the failed save left in place.
TEST_F(MenusTest, AFailedFirstHandOverLeavesTheRecordOfTheGameAsItWas) {
  const PbemSavesIn saves(dir.path());
  ASSERT_TRUE(saves.textsLoaded);
  const struct {
    const char* what;
    std::optional<int> before;
  } cases[] = {{"a new name", std::nullopt}, {"the name of a game replaced", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(pbemRepoFile(), ec);
    if (c.before) {
      ASSERT_TRUE(storePbemRepoValue(*c.before, L"Duel"));
    }
    setFolderStepHook([](eFolderStep step, const fs::path& p) {
      return step == eFolderStep::kWriteFile && p.filename() == "losses.csv";  // the disk is full
    });
    auto [game, zeta, alpha, menu] = openTwoCountrySettings();
    ASSERT_NE(menu, nullptr);
    setUpDuel(menu, zeta, alpha, L"Duel");
    menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    if (auto* replace = dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top())) {
      EXPECT_TRUE(c.before.has_value());
      replace->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogPotwierdzenia::kYes, nullptr);
      menu->onFrameMove(0, 0);
    }
    auto* question = dynamic_cast<cDialogZapytania*>(cDialogStack::top());
    ASSERT_NE(question, nullptr);
    question->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogZapytania::kQuestionLayout + 5, nullptr);  // No
    menu->onFrameMove(0, 0);
    ASSERT_EQ(topTextTitle(), stringBase().getText("pbem_first_hand_over_failed_title"));
    EXPECT_EQ(findPbemRepoValue(pbemRepoFile(), pbemRepoKey(L"Duel")), c.before);
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    setGame(nullptr);
    delete game;

    // Set up again with room on the disk: a new name is asked about only who plays first.
    setFolderStepHook({});
    auto again = openTwoCountrySettings();
    ASSERT_NE(again.menu, nullptr);
    setUpDuel(again.menu, again.zeta, again.alpha, L"Duel");
    again.menu->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    EXPECT_EQ(dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top()) != nullptr, c.before.has_value());
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    setGame(nullptr);
    delete again.game;
  }
}

// After Save player the boxes are a new player's: the next name typed is never appended to the
// one just saved.
TEST_F(MenusTest, ASavedPlayersBoxesAreEmptiedForTheNext) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  menu->refreshPbemPlayers();
  menu->chooseNewPlayerRow();
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerName));
  auto* email = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerEmail));
  ASSERT_TRUE(name && email);
  for (const wchar_t* player : {L"Anna", L"Bob"}) {
    name->setText(player);
    email->setText(L"someone@example.org");
    menu->savePbemPlayer();
    EXPECT_EQ(std::wstring(name->getText()), L"");
    EXPECT_EQ(std::wstring(email->getText()), L"");
    EXPECT_EQ(menu->selectedPlayer, nullptr);
  }
  ASSERT_EQ(game->pbemPlayers.size(), 2u);
  EXPECT_EQ(game->pbemPlayers[0].name, L"Anna");
  EXPECT_EQ(game->pbemPlayers[1].name, L"Bob");
}

// The flag shown for a country without one of its own goes with the game graphics when a game
// ends; the next game's loading brings it back.
TEST_F(MenusTest, TheUnknownFlagComesBackWithTheNextGame) {
  fs::create_directories(dir / "data/gfx/Flags");
  fs::copy_file(fs::path(vhtest::gameDir()) / "data/gfx/Flags/unknown.png",
                dir / "data/gfx/Flags/unknown.png");
  ASSERT_TRUE(plat::createWindow(L"flag", 1024, 768, false));
  ASSERT_EQ(plat::createDevice(), plat::kOk);
  cTextureSlot& flag = globalTextureSlot(kSlotUnknownFlag);
  EXPECT_EQ(flag.load(kUnknownFlagFile, cTextureSlot::KIND_FILE, 1), S_OK);  // as the intro loads it
  releaseGameTextureSlots();                                                 // a game's end
  EXPECT_EQ(flag.texture, nullptr);
  setCurrentMenu(new cLoadingMenu(LM_NEW_SCENARIO));
  EXPECT_NE(flag.texture, nullptr);
  deleteCurrentMenu();
  releaseGlobalTextureSlots();
  plat::destroyWindowAndDevice();
}

// A loaded game by e-mail shows each human country's own player in the combo as its row is
// chosen, whichever player the combo showed before.
TEST_F(MenusTest, TheComboShowsTheChosenCountrysOwnPlayer) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  game->playByEmail = true;
  game->pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bob", L"bob@example.org"}};
  zeta->humanControlled = alpha->humanControlled = true;
  zeta->pbemPlayerId = 1;
  alpha->pbemPlayerId = 2;
  menu->refreshPbemPlayers();
  menu->refreshCountryList();
  auto* countries = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kCountries));
  auto* combo = static_cast<CDXUTComboBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerCombo));
  ASSERT_TRUE(countries && combo);
  const struct {
    int row;
    const wchar_t* player;
  } rows[] = {{1, L"Anna"}, {0, L"Bob"}, {1, L"Anna"}};  // by name: Alpha, Zeta
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    countries->selectItem(r.row);
    menu->onGuiEvent(EVENT_LISTBOX_SELECTION, cScenarioSettingsMenu::kCountries, countries);
    auto* shown = static_cast<sPbemPlayer*>(combo->getSelectedData());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, r.player);
  }
  EXPECT_EQ(zeta->pbemPlayerId, 1) << "showing a player changes nobody's country";
  EXPECT_EQ(alpha->pbemPlayerId, 2);

  // Back from the other tab with a computer's country chosen: the tab frame shows its page whole,
  // and the next frame hides the combo again.
  zeta->humanControlled = false;
  countries->selectItem(1);
  menu->onGuiEvent(EVENT_LISTBOX_SELECTION, cScenarioSettingsMenu::kCountries, countries);
  auto* tabs = static_cast<CDXUTTabFrame*>(menu->getControlById(cScenarioSettingsMenu::kTabs));
  ASSERT_NE(tabs, nullptr);
  tabs->setSelectedTab(1, true);
  tabs->setSelectedTab(0, true);
  menu->onFrameMove(0, 0);
  EXPECT_FALSE(combo->getVisible());
}

// A removed player's name and address leave the boxes with him: they show a new player's
// placeholders, and a Save at once brings nobody back.
TEST_F(MenusTest, ARemovedPlayersBoxesAreEmptied) {
  auto [game, zeta, alpha, menu] = openTwoCountrySettings();
  ASSERT_NE(menu, nullptr);
  game->pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bob", L"bob@example.org"}};
  menu->refreshPbemPlayers();
  auto* players = static_cast<CDXUTListBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayers));
  auto* name = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerName));
  auto* email = static_cast<CDXUTEditBox*>(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerEmail));
  ASSERT_TRUE(players && name && email);
  for (int row : {1, 0}) {
    SCOPED_TRACE(row);
    players->selectItem(row);
    menu->selectPbemPlayer();
    ASSERT_NE(menu->selectedPlayer, nullptr);
    menu->removePbemPlayer();
    EXPECT_EQ(menu->selectedPlayer, nullptr);
    EXPECT_EQ(std::wstring(name->getText()), L"");
    EXPECT_EQ(std::wstring(email->getText()), L"");
    EXPECT_EQ(name->placeholder, L"new player name");
    EXPECT_EQ(email->placeholder, L"player@example.org");
    EXPECT_FALSE(menu->getControlById(cScenarioSettingsMenu::kPbemPlayerRemove)->getEnabled());
    const size_t left = game->pbemPlayers.size();
    menu->savePbemPlayer();
    EXPECT_EQ(game->pbemPlayers.size(), left) << "nobody comes back";
    cDialogStack::closeTop(-1);
  }
  EXPECT_TRUE(game->pbemPlayers.empty());
}

// A saved play-by-e-mail game whose turn the local player already played is refused as the
// menu opens; a game still to play says whose turn comes, its players being set.
TEST_F(MenusTest, PlayedPbemTurnIsRefusedBeforeThePlayersAreAsked) {
  ASSERT_TRUE(stringBase().load(pathToWide(fs::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  struct Unload {
    ~Unload() { stringBase().clear(); }
  } unload;
  // Said whose turn it is: it fits the player who ended a turn here and the one who set the game
  // up for the other to start alike.
  const std::wstring refusal = formatText("pbem_not_your_turn_%s_%s_%s", std::wstring(L"Duel"),
                                          std::wstring(L"Anna"), std::wstring(L"Alpha"));
  for (bool played : {true, false}) {
    auto* game = new cGra(LM_SAVED_GAME);
    setGame(game);
    game->playByEmail = true;
    game->pbemGameName = L"Duel";
    game->pbemPlayers = {{1, L"Anna", L"anna@example.org"}, {2, L"Bob", L"bob@example.org"}};
    cCountry* alpha = addCountry(*game, L"Alpha", AL_AXIS, true);
    cCountry* zeta = addCountry(*game, L"Zeta", AL_ALLIES, true);
    alpha->pbemPlayerId = 1;
    zeta->pbemPlayerId = 2;
    game->temp.currentCountry = alpha;
    const int next = game->temp.nextHumanCountry(game->countries)->pbemPlayerId;
    ASSERT_TRUE(storePbemRepoValue(played ? 3 - next : next, L"Duel"));
    sPBEMGameData data;
    setPBEMData(&data);
    // Every load says it, not only a process's first: the menu of a second load, as after
    // Abandon game, says it again.
    for (int load : {1, 2}) {
      if (load == 2) {
        if (auto* shown = dynamic_cast<cDialogTekstowy*>(cDialogStack::top()))
          shown->onGuiEvent(EVENT_BUTTON_CLICKED, shown->layoutIndex + 4, nullptr);
        deleteCurrentMenu();
      }
      openScenarioSettingsMenu(LM_SAVED_GAME);
      EXPECT_EQ(topTextBody(), played ? refusal
                                      : formatText("pbem_scenario_settings_1", std::wstring(L"Alpha"),
                                                   std::wstring(L"Anna"), std::wstring(L"anna@example.org")))
          << played << " load " << load;
      EXPECT_EQ(topTextTitle(), played ? stringBase().getText("pbem_not_your_turn_title")
                                       : stringBase().getText("info_dialog"));
    }
    auto* menu = static_cast<cScenarioSettingsMenu*>(currentMenu());
    ASSERT_NE(menu, nullptr);
    cDialogStack::closeTop(1);
    EXPECT_EQ(cDialogStack::top(), nullptr) << "one dialog only, played " << played;
    EXPECT_EQ(menu->checkSettings(), !played);
    if (played) {
      EXPECT_EQ(topTextBody(), refusal);
    }
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    setPBEMData(nullptr);
    setGame(nullptr);
    delete game;
  }
  std::error_code ec;
  fs::remove(pbemRepoFile(), ec);
}

// Abandon asks, as Exit does, unless nothing would be lost: the game was saved and nothing
// that may change it was done since (reading the save's message and leaving the save dialog
// change nothing), or a single-player game is over.
TEST_F(MenusTest, AbandonAsksOnlyWhenSomethingWouldBeLost) {
  cSaveGameWriter::setSaveRoots(dir / "Saves", dir / "PBEM Saves");
  struct Case {
    const char* name;
    void (*play)(cGra&);
    bool asks;
  } const cases[] = {
      {"never saved", [](cGra&) {}, true},
      {"saved", [](cGra& g) { g.noteSaved(); }, false},
      {"saved, then played on",
       [](cGra& g) {
         g.noteSaved();
         PanelGuiEventCallback(0, 351, nullptr);
       },
       true},
      {"saved, the message read and the save dialog left",
       [](cGra& g) {
         g.noteSaved();
         cDialogStack::push(new cDialogTekstowy(L"Game saved", L"Save game"), 0);
         DialogGuiEventCallback(0, cDialogTekstowy::kInfoLayout + 4, nullptr);
         cDialogStack::push(new cDialogZapisuGry(), 0);
         GameKeyboardCallback('A', true, false);
         DialogGuiEventCallback(0, cDialogZapisuGry::kExit, nullptr);
       },
       false},
      {"saved, then the new turn announced and read",
       [](cGra& g) {
         g.noteSaved();
         cDialogStack::push(new cDialogNowejTury(1), 0);
         GameKeyboardCallback(plat::VK_RETURN, true, false);
       },
       false},
      {"saved, then a question answered",
       [](cGra& g) {
         g.noteSaved();
         cDialogStack::push(
             new cDialogZapytania(L"Disband?", L"Unit", cDialogZapytania::kQuestionLayout, nullptr, nullptr),
             0);
         DialogGuiEventCallback(0, cDialogZapytania::kQuestionLayout + 4, nullptr);
       },
       true},
      {"over", [](cGra& g) { g.gameOver = 1; }, false},
      {"a turn handed over by e-mail, its message read",
       [](cGra& g) {
         g.playByEmail = true;
         g.noteSaved();
         g.pbemTurnHandedOver = true;
         cDialogStack::push(new cDialogTekstowy(L"Send it to Bob", L"Turn ended"), 0);
         GameKeyboardCallback(plat::VK_RETURN, true, false);
         PanelGuiEventCallback(0, 351, nullptr);
       },
       false},
      {"over, played on by e-mail",
       [](cGra& g) {
         g.gameOver = 1;
         g.playByEmail = true;
       },
       true},
  };
  for (const Case& c : cases) {
    auto* game = new cGra(LM_NEW_SCENARIO);
    setGame(game);
    game->setGameStateQuiet(GS_HUMAN_TURN);
    c.play(*game);
    cDialogStack::closeTop(-1);
    openPauseMenu();
    cMenu* pause = currentMenu();
    ASSERT_NE(pause, nullptr);
    // Exit always asks; it warns of a loss only where Abandon would ask.
    pause->onGuiEvent(0, cPauseMenu::kExit, nullptr);
    auto* exitQuestion = dynamic_cast<cDialogZapytania*>(cDialogStack::top());
    ASSERT_NE(exitQuestion, nullptr) << c.name;
    EXPECT_EQ(exitQuestion->bodyText,
              stringBase().getText(c.asks ? "exit_game_are_you_sure" : "exit_game_are_you_sure_nothing_lost"))
        << c.name;
    cDialogStack::closeTop(-1);
    pause->onGuiEvent(0, cPauseMenu::kAbort, nullptr);
    EXPECT_EQ(dynamic_cast<cDialogZapytania*>(cDialogStack::top()) != nullptr, c.asks) << c.name;
    EXPECT_EQ(currentMenu() == pause, c.asks)
        << c.name << ": the game is left at once only when nothing is lost";
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    // Leaving the game at once ended it; a game that asked is still there.
    EXPECT_EQ(gGame() != nullptr, c.asks) << c.name;
    if (cGra* left = gGame()) {
      setGame(nullptr);
      delete left;
    }
  }
  cSaveGameWriter::setSaveRoots({}, {});
}
