// The in-game dialogs of saving, settings, diplomacy, statistics, the game's end and the
// play-by-e-mail chat: each through the game's own writer, store and rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/ini_file.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/diplomacy.h"
#include "countries/world.h"
#include "dialogs/chat_box.h"
#include "dialogs/country_stats.h"
#include "dialogs/diplomacy_choices.h"
#include "dialogs/game_over_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/save_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/statistics_dialog.h"
#include "dialogs/text_dialogs.h"
#include "game/pbem.h"
#include "game/save_writer.h"
#include "gui/check_box.h"
#include "gui/combo_box.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/frame.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "gui/scroll_bar.h"
#include "menus/menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "units/unit_composition.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;
using namespace vhtest;
namespace fs = std::filesystem;

namespace {

// Empties the dialog stack on both ends of a test. Doing it in the destructor covers a failed
// ASSERT too, which returns from the test early and would leave its dialogs to the next one.
struct StackReset {
  StackReset() { cDialogStack::closeTop(-1); }
  ~StackReset() { cDialogStack::closeTop(-1); }
};

CDXUTListBox* listOf(cDialog& d, int id) {
  return static_cast<CDXUTListBox*>(d.dialog.getControl(id, CONTROL_LISTBOX));
}
// A missing list or row gives "?", so a wrong row count shows up as a failed comparison and not as
// a crash.
std::wstring cellOf(cDialog& d, int list, int row, size_t column) {
  CDXUTListBox* l = listOf(d, list);
  sListBoxItem* item = l ? l->getItem(row) : nullptr;
  return item ? item->cell(column) : L"?";
}
// A missing control counts as not visible, so expecting false here does not prove that the control
// exists.
bool visible(cDialog& d, int id) {
  CDXUTControl* c = d.dialog.getControlById(id);
  return c && c->visible;
}
bool enabled(cDialog& d, int id) {
  CDXUTControl* c = d.dialog.getControlById(id);
  return c && c->enabled;
}
std::wstring staticText(cDialog& d, int id) {
  auto* s = dynamic_cast<CDXUTStatic*>(d.dialog.getControlById(id));
  return s ? s->getText() : L"?";
}
std::wstring editText(cDialog& d, int id) {
  auto* e = dynamic_cast<CDXUTEditBox*>(d.dialog.getControlById(id));
  return e ? e->getText() : L"?";
}
// Joins the texts of all static controls of the top text dialog, so a test can search for a
// message wherever it stands. The bar keeps neighbouring texts from running together, and another
// kind of dialog on top gives a marker no message contains.
std::wstring topBody() {
  auto* t = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
  if (!t) return L"(no text dialog)";
  std::wstring all;
  for (CDXUTControl* c : t->dialog.controls)
    if (auto* s = dynamic_cast<CDXUTStatic*>(c)) all += std::wstring(s->getText()) + L"|";
  return all;
}

// A game to save: three countries and a small map, its saves in the test's folder.
struct SaveGame {
  World w;
  SaveGame() {
    w.add({{L"Britannia", 4, 0, 0, 80, 0}, {L"Gallia", 1, 0, 0, 50, 0}, {L"Germania", 5, 1, 0, 90, 0}});
    w.game->map = std::make_unique<cMap>(6, 4);
    w.game->scenarioName = L"no such scenario";
    // The roots are static and so shared by every writer in the process; they are pointed into the
    // test's folder before anything is saved.
    cSaveGameWriter::setSaveRoots(w.dir / "Saves", w.dir / "PBEM Saves");
  }
  // Resets the shared roots while w and its folder still exist, so no later writer is sent to a
  // folder of a finished test.
  ~SaveGame() { cSaveGameWriter::setSaveRoots({}, {}); }
  fs::path folder(const char* name) { return w.dir / "Saves" / name; }
  // The event flags are saved in this file. A test changes one flag, saves, and compares this text
  // to learn whether the save was really written again.
  std::string flags(const char* name) { return readFile(folder(name) / "flags.txt"); }
};

// A failed ASSERT leaves just this helper; the calling test carries on with the box unchanged.
void typeName(cDialogZapisuGry& d, const wchar_t* name) {
  auto* e = static_cast<CDXUTEditBox*>(d.dialog.getControl(cDialogZapisuGry::kName, CONTROL_EDITBOX));
  ASSERT_NE(e, nullptr);
  e->setText(name);
}

}  // namespace

// ---- save game

TEST(SaveGameDialog, OverwriteQuestionKeepsTheSaveOnNoAndSavesOnYes) {
  StackReset stack;
  SaveGame g;
  auto* d = new cDialogZapisuGry();
  cDialogStack::push(d, 0);
  typeName(*d, L"Alpha");
  d->clickButton(cDialogZapisuGry::kSave);
  // The folder carries the name in lower case, while the list below shows it as it was typed.
  ASSERT_TRUE(fs::exists(g.folder("alpha") / "Info.ini"));
  EXPECT_NE(topBody().find(L"save_game_successfull"), std::wstring::npos) << toUtf8(topBody());
  cDialogStack::closeTop(1);
  ASSERT_EQ(cDialogStack::top(), d);
  EXPECT_EQ(cellOf(*d, cDialogZapisuGry::kList, 0, 0), L"Alpha") << "the name as typed";
  const std::string before = g.flags("alpha");

  // The refusal has to come first: flags are compared with the one text read above, and after an
  // accepted overwrite they would differ from it whatever the next reply did.
  struct Case {
    int reply;
    bool saved;
  } cases[] = {{706, false}, {705, true}};
  int flagValue = 40;
  for (const Case& c : cases) {
    // The flag takes a new value each round, 41 and then 42, so a save that goes through cannot
    // leave the same text behind.
    g.w.game->eventFlags[3] = ++flagValue;
    d->clickButton(cDialogZapisuGry::kSave);
    ASSERT_NE(dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top()), nullptr) << "the overwrite question";
    EXPECT_TRUE(d->overwritePending);
    cDialogStack::top()->onGuiEvent(EVENT_BUTTON_CLICKED, c.reply, nullptr);
    EXPECT_FALSE(d->overwritePending) << c.reply;
    EXPECT_EQ(g.flags("alpha") != before, c.saved) << c.reply;
    // A refused overwrite shows no message, so just the accepted one leaves something above the
    // dialog to close.
    if (c.saved) {
      EXPECT_NE(topBody().find(L"save_game_successfull"), std::wstring::npos);
      cDialogStack::closeTop(1);
    }
    EXPECT_EQ(cDialogStack::top(), d) << "the dialog stays open after a save";
  }
}

// The question before a save over another names the save it replaces as that was named, whatever
// the letters typed; Overwrite keeps the one folder, under the name typed now.
TEST(SaveGameDialog, OverwriteQuestionNamesTheSaveItReplaces) {
  StackReset stack;
  SaveGame g;
  auto* d = new cDialogZapisuGry();
  cDialogStack::push(d, 0);
  typeName(*d, L"Berlin Plan");
  d->clickButton(cDialogZapisuGry::kSave);
  cDialogStack::closeTop(1);
  // All three spellings lead to the same folder, so each raises the question, and the question
  // must show the stored spelling and not the typed one.
  for (const wchar_t* typed : {L"BERLIN PLAN", L"berlin plan", L"Berlin Plan"}) {
    SCOPED_TRACE(toUtf8(typed));
    typeName(*d, typed);
    d->clickButton(cDialogZapisuGry::kSave);
    auto* question = dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top());
    ASSERT_NE(question, nullptr);
    // The string base is empty, so the key serves as its own format and the expected text is
    // "save_overwrite_question_Berlin Plan".
    EXPECT_EQ(staticText(*question, 704),
              formatText("save_overwrite_question_%s", std::wstring(L"Berlin Plan")));
    // Answering No keeps the stored name as it is for the next spelling in the loop.
    question->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogPotwierdzenia::kNo, nullptr);
    ASSERT_EQ(cDialogStack::top(), d);
  }
  typeName(*d, L"BERLIN PLAN");
  d->clickButton(cDialogZapisuGry::kSave);
  cDialogStack::top()->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogPotwierdzenia::kYes, nullptr);
  cDialogStack::closeTop(1);  // the success message
  ASSERT_EQ(cDialogStack::top(), d);
  EXPECT_EQ(cellOf(*d, cDialogZapisuGry::kList, 0, 0), L"BERLIN PLAN");
  // Still one row: the save was replaced under its new spelling, not added beside the old one.
  EXPECT_EQ(listOf(*d, cDialogZapisuGry::kList)->getSize(), 1);
}

TEST(SaveGameDialog, RefusedNamesShowTheWritersMessageAndWriteNothing) {
  StackReset stack;
  SaveGame g;
  auto* d = new cDialogZapisuGry();
  cDialogStack::push(d, 0);
  // These cover the parent folder, a path separator, a format conversion, an empty name and a
  // colon. The save is called directly, so the names reach it without passing through the edit
  // box.
  for (const wchar_t* bad : {L"..", L"a/b", L"50%s", L"", L"con:sole"}) {
    d->saveWithConfirmation(bad, false);
    // The writer's own message, which names the refusal.
    EXPECT_NE(topBody().find(L"is refused"), std::wstring::npos) << toUtf8(bad) << toUtf8(topBody());
    EXPECT_EQ(topBody().find(L"save_game_successfull"), std::wstring::npos);
    cDialogStack::closeTop(1);
    ASSERT_EQ(cDialogStack::top(), d);
  }
  std::error_code ec;
  // With an error code, is_empty returns false for a missing folder instead of throwing, so this
  // holds just when the folder exists and has nothing in it.
  EXPECT_TRUE(fs::is_empty(g.w.dir / "Saves", ec)) << "nothing written anywhere";
  EXPECT_EQ(listOf(*d, cDialogZapisuGry::kList)->getSize(), 0);
}

TEST(SaveGameDialog, ListedSavesAndTheCtrlQuickSave) {
  StackReset stack;
  SaveGame g;
  ASSERT_TRUE(cSaveGameWriter().saveGame(L"Beta", true).ok());
  fs::create_directories(g.folder("no info"));  // no Info.ini: not listed
  {
    // The turn is changed in the file alone, so the 7 expected in the list can come from Info.ini
    // and not from the running game. The block ends the ini object before the dialog reads the
    // file.
    cIniFile ini;
    ASSERT_TRUE(ini.load(pathToWide(g.folder("beta") / "Info.ini")));
    ini.setInt("Save/Turn", 7);
    ASSERT_TRUE(ini.save());
  }
  auto* d = new cDialogZapisuGry();
  cDialogStack::push(d, 0);
  CDXUTListBox* list = listOf(*d, cDialogZapisuGry::kList);
  ASSERT_EQ(list->getSize(), 1);
  // No scenario is found under the name SaveGame sets, so its column falls back to this text.
  EXPECT_EQ(cellOf(*d, cDialogZapisuGry::kList, 0, 1), L"Unknown name");
  EXPECT_EQ(cellOf(*d, cDialogZapisuGry::kList, 0, 2), L"7");

  // A click puts the save's name, as typed, into the edit box.
  list->selectItem(0, false);
  // The selection event is sent without Ctrl first: it must fill the box and leave the dialog
  // open.
  d->onGuiEvent(EVENT_LISTBOX_SELECTION, cDialogZapisuGry::kList, list);
  EXPECT_EQ(d->typedName(), L"Beta");
  EXPECT_EQ(cDialogStack::top(), d);

  // With Ctrl held it saves over the row at once, without question or message, and returns.
  g.w.game->eventFlags[5] = 77;
  // Read after the flag was changed in memory but before the save, so it still holds the old
  // file's text.
  const std::string before = g.flags("beta");
  g.w.game->ctrlDown = true;
  d->onGuiEvent(EVENT_LISTBOX_SELECTION, cDialogZapisuGry::kList, list);
  // The quick save closes the dialog, so from here d is compared but no longer read.
  EXPECT_FALSE(cDialogStack::contains(d));
  EXPECT_EQ(cDialogStack::size(), 0) << "no question and no success message";
  EXPECT_NE(g.flags("beta"), before);
  cIniFile after;
  // The row was saved from its displayed name; going by the folder would have turned the name into
  // "beta".
  ASSERT_TRUE(after.load(pathToWide(g.folder("beta") / "Info.ini")));
  EXPECT_EQ(after.getWString("Save/SaveName", L""), L"Beta") << "the name as typed, kept";
}

// ---- settings

TEST(SettingsDialog, ChangesReachTheStoreAndOkWritesSettingsIni) {
  StackReset stack;
  TempDir dir;
  resetSettings();
  const fs::path file = dir.path() / "Settings.ini";
  // Points the global store at a file in the test's folder and marks it loaded, so OK writes there
  // and the values start from the defaults set above.
  settingsStore().fileName = pathToWide(file);
  settingsStore().loaded = true;
  auto* d = new cDialogUstawien();
  cDialogStack::push(d, 0);

  // A check box of the table, an inverted one, a delay slider that can wait for a click, the
  // frame limit and a volume.
  auto* grid = dynamic_cast<CDXUTCheckBox*>(d->dialog.getControlById(99));
  ASSERT_NE(grid, nullptr);
  // The box is flipped from whatever its default is, and the expected value further down is read
  // back from the box, so the test does not depend on that default.
  grid->setChecked(!grid->getChecked());
  d->onGuiEvent(EVENT_CHECKBOX_CHANGED, 99, grid);
  auto* confirm = dynamic_cast<CDXUTCheckBox*>(d->dialog.getControlById(161));
  ASSERT_NE(confirm, nullptr);
  // The box asks whether to confirm while the setting says whether to skip, so clearing the box
  // sets the skip to true and stores ConfirmEndTurn as false.
  confirm->setChecked(false);
  d->onGuiEvent(EVENT_CHECKBOX_CHANGED, 161, confirm);
  EXPECT_TRUE(settings().skipEndTurnConfirmation.load());
  auto* combat = dynamic_cast<CDXUTSlider*>(d->dialog.getControlById(167));
  ASSERT_NE(combat, nullptr);
  // Slider position -1 stands for waiting for a click. It becomes a delay of -1000, the same
  // number the file must hold.
  combat->setValueInternal(-1, false, false);
  d->onGuiEvent(EVENT_SLIDER_VALUE_CHANGED, 167, combat);
  EXPECT_EQ(staticText(*d, 166), L"pref_delay_wait_for_click");
  EXPECT_EQ(getDelay(DELAY_AI_COMBAT_RESULT), -1000.0f);
  auto* fps = dynamic_cast<CDXUTComboBox*>(d->dialog.getControlById(88));
  ASSERT_NE(fps, nullptr);
  // The setting keeps the pause in whole milliseconds, 1000 / 60 cut to 16, but the file keeps the
  // rate. Working the rate back from the pause would give 62 and not 60.
  fps->setSelectedByIndex(3);
  d->onGuiEvent(EVENT_COMBOBOX_SELECTION_CHANGED, 88, fps);
  EXPECT_EQ(settings().framePauseMs.load(), 16u) << "60 a second: 1000 / 60";
  auto* music = dynamic_cast<CDXUTSlider*>(d->dialog.getControlById(160));
  ASSERT_NE(music, nullptr);
  // One slider step is worth 5, so position 7 is stored as 35.
  music->setValueInternal(7, false, false);
  d->onGuiEvent(EVENT_SLIDER_VALUE_CHANGED, 160, music);
  auto* colour = dynamic_cast<CDXUTComboBox*>(d->dialog.getControlById(105));
  ASSERT_NE(colour, nullptr);
  ASSERT_EQ(colour->getNumItems(), 148);
  // The one choice is stored as four keys: 255, 240, 248 and 255 for alpha, red, green and blue.
  colour->setSelectedByIndex(1);  // AliceBlue
  d->onGuiEvent(EVENT_COMBOBOX_SELECTION_CHANGED, 105, colour);

  // OK with a pending restart writes the file and shows the notice over the dialog.
  d->restartNeeded = true;
  d->clickButton(cDialogUstawien::kOk);
  EXPECT_TRUE(cDialogStack::contains(d));
  EXPECT_NE(cDialogStack::top(), d) << "the restart notice";
  // A new object reads the file from disk, so the checks below prove what was written and not what
  // the store holds in memory.
  cIniFile saved;
  ASSERT_TRUE(saved.load(pathToWide(file)));
  struct Key {
    const char* key;
    std::string value;
  } keys[] = {{"MapDisplay/ShowGrid", grid->getChecked() ? "true" : "false"},
              {"InterfaceSettings/ConfirmEndTurn", "false"},
              {"Delay/AICombatResult", "-1000"},
              {"Main/FPSLimit", "60"},
              {"Audio/MusicVolume", "35"},
              {"Border/ColorA", "255"},
              {"Border/ColorR", "240"},
              {"Border/ColorG", "248"},
              {"Border/ColorB", "255"}};
  for (const Key& k : keys) EXPECT_EQ(saved.getString(k.key, "missing"), k.value) << k.key;
  cDialogStack::closeTop(-1);
  // The settings are global; without this the values picked here would carry over into later
  // tests.
  resetSettings();
}

// The restart notice is for a changed screen: picking the resolution in use (at once, or after
// another) closes the dialog at the first OK; a changed one shows the notice.
TEST(SettingsDialog, TheRestartNoticeIsOnlyForAChangedScreen) {
  StackReset stack;
  TempDir dir;
  resetSettings();
  settingsStore().fileName = pathToWide(dir.path() / "Settings.ini");
  settingsStore().loaded = true;
  // Without a device these stand for the running screen, which the picks are compared with.
  settings().screenWidth = 1024;
  settings().screenHeight = 768;
  settings().windowed = true;
  struct Case {
    const char* what;
    std::vector<bool> picks;  // true: the resolution in use, false: another one
    bool notice;
  } const cases[] = {{"the one in use", {true}, false},
                     {"another one", {false}, true},
                     {"another one, then the one in use again", {false, true}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* d = new cDialogUstawien();
    cDialogStack::push(d, 0);
    auto* box = dynamic_cast<CDXUTComboBox*>(d->dialog.getControlById(cDialogUstawien::kResolution));
    ASSERT_NE(box, nullptr);
    // With a device the size in use is that of the back buffer, and just without one that of the
    // settings. An "in use" item built from the wrong source would count as a change.
    const plat::Size running = plat::hasDevice()
                                   ? plat::backBufferSize()
                                   : plat::Size{settings().screenWidth, settings().screenHeight};
    // The size in use and another one, offered here whatever the test's desktop and folder hold.
    cDialogUstawien::displayModes = {{0, running.width, running.height, true},
                                     {1, running.width + 256, running.height + 256, true}};
    // The item's data pointer carries an index into displayModes: null is 0, the size in use, and
    // 1 is the other size.
    box->addItem(L"in use", nullptr);
    // The dialog has already put its own items in the box, so the positions are taken after each
    // addition.
    const int inUse = box->getNumItems() - 1;
    box->addItem(L"other", reinterpret_cast<void*>(intptr_t{1}));
    const int otherItem = box->getNumItems() - 1;
    // In the last case the first pick asks for a restart and the second must take that back, so
    // the notice follows the final choice and not the fact that something was picked.
    for (bool same : c.picks) {
      box->setSelectedByIndex(static_cast<unsigned>(same ? inUse : otherItem));
      d->onGuiEvent(EVENT_COMBOBOX_SELECTION_CHANGED, cDialogUstawien::kResolution, box);
    }
    d->clickButton(cDialogUstawien::kOk);
    EXPECT_EQ(cDialogStack::contains(d), c.notice);
    cDialogStack::closeTop(-1);
    // OK opens the main menu when the settings came from it: the test owns what it opened.
    if (cMenu* m = currentMenu()) {
      // The global is cleared before the delete, so it never points at a freed menu.
      setCurrentMenu(nullptr);
      delete m;
    }
  }
  resetSettings();
}

// The screen the preferences show is the one Settings.ini holds: a choice made earlier in this
// run, waiting for the restart, is shown as made, not as the game runs.
TEST(SettingsDialog, TheWindowedTickShowsWhatSettingsIniHolds) {
  StackReset stack;
  TempDir dir;
  // In two of the four combinations the running mode and the stored one disagree; there the tick
  // must follow the stored one.
  for (bool running : {true, false})
    for (bool stored : {true, false}) {
      resetSettings();
      // A new store drops the keys of the previous round. It also loses the file name and the
      // loaded mark, so both are set again.
      settingsStore() = cIniFile();
      settingsStore().fileName = pathToWide(dir.path() / "Settings.ini");
      settingsStore().loaded = true;
      settings().windowed = running;
      // The key says fullscreen and the tick says windowed, so the value is inverted: stored =
      // true writes false and must show a ticked box.
      settingsStore().setBool("Main/Fullscreen", !stored);
      auto* d = new cDialogUstawien();
      cDialogStack::push(d, 0);
      auto* tick = dynamic_cast<CDXUTCheckBox*>(d->dialog.getControlById(cDialogUstawien::kWindowed));
      ASSERT_NE(tick, nullptr);
      EXPECT_EQ(tick->getChecked(), stored) << "running windowed " << running;
      // Opening the dialog must not change the store. The default passed in is the opposite of the
      // expected value, so a key that had vanished would fail here as well.
      EXPECT_EQ(settingsStore().getBool("Main/Fullscreen", stored), !stored);
      cDialogStack::closeTop(-1);
    }
  resetSettings();
  settingsStore() = cIniFile();
}

TEST(SettingsDialog, ResolutionsNeedALayoutAndFitTheDesktopWhenWindowed) {
  const std::vector<std::pair<int, int>> modes = {
      {1280, 720}, {1024, 768}, {1280, 720}, {800, 600}, {1920, 1080}};
  // Five modes become three: the second 1280 x 720 is dropped, 800 x 600 is turned down by the
  // layout check, and the rest are sorted by size.
  const auto offered = offeredResolutions(modes, [](int w, int) { return w != 800; });
  ASSERT_EQ(offered.size(), 3u) << "each size once, none without its layout file";
  EXPECT_EQ(offered[0].width, 1024);
  EXPECT_EQ(offered[2].width, 1920);
  // The index is the place in the offered list; in the display's own list 1920 x 1080 stood at 4.
  EXPECT_EQ(offered[2].index, 2);
  const auto windowed = fittingResolutions(offered, true, 1280, 1024);
  ASSERT_EQ(windowed.size(), 2u) << "sizes up to the desktop's fit, wider ones are left out";
  EXPECT_EQ(windowed[0].width, 1024);
  EXPECT_EQ(windowed[1].width, 1280);
  // The same desktop does not limit full screen, so 1920 x 1080 is offered again.
  EXPECT_EQ(fittingResolutions(offered, false, 1280, 1024).size(), 3u);
  // A desktop with one mode: a window still gets every smaller size, the desktop's own too.
  EXPECT_EQ(fittingResolutions(offered, true, 1920, 1080).size(), 3u);
  // The running size is offered even when the desktop is smaller than it.
  const auto small = fittingResolutions(offered, true, 800, 600, 1024, 768);
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].width, 1024);
  // Full screen takes only the display's own modes.
  auto onlyDisplay = offered;
  // 1024 x 768 keeps its layout but is no longer a mode of the display. The starting sizes below
  // use this list as well.
  onlyDisplay[0].displayMode = false;
  EXPECT_EQ(fittingResolutions(onlyDisplay, false, 1920, 1080).size(), 2u);
  EXPECT_EQ(fittingResolutions(onlyDisplay, true, 1920, 1080).size(), 3u);

  // The size a saved one starts at: kept where the display shows it, else the largest it shows.
  struct Start {
    const char* what;
    int width, height;
    bool windowed;
    int desktopWidth, desktopHeight;
    std::pair<int, int> starts;
  } const starts[] = {
      {"a window that fits", 1280, 720, true, 1920, 1080, {1280, 720}},
      {"a window larger than the screen", 1920, 1080, true, 1280, 1024, {1280, 720}},
      {"a size with no layout", 1280, 1024, true, 1280, 1024, {1280, 720}},
      {"a mode the display lacks", 1024, 768, false, 1920, 1080, {1920, 1080}},
      {"a mode the display has", 1280, 720, false, 1920, 1080, {1280, 720}},
      {"a screen smaller than every size", 1280, 720, true, 800, 600, {1280, 720}},
      {"an unknown desktop", 1920, 1080, true, 0, 0, {1920, 1080}},
  };
  // A 1920 x 1080 window on a 1280 x 1024 desktop falls back to 1280 x 720, the largest offered
  // size that fits. Full screen at 1024 x 768 goes to 1920 x 1080, because the smaller size lost
  // its display mark above. Where nothing fits the saved size stays, and a desktop of 0 x 0 sets
  // no limit.
  for (const Start& c : starts)
    EXPECT_EQ(startingResolution(c.width, c.height, onlyDisplay, c.windowed, c.desktopWidth, c.desktopHeight),
              c.starts)
        << c.what;

  struct Case {
    int index;
    float ms;
    const wchar_t* text;
  } cases[] = {{0, 0, L"pref_delay_immediately"},
               {1, 0, L"pref_delay_dont_show"},
               {2, -1000, L"pref_delay_wait_for_click"},
               {5, 0, L"pref_delay_%.1f"}};
  for (const Case& c : cases)
    EXPECT_EQ(delayText(c.index, c.ms).substr(0, 9), std::wstring(c.text).substr(0, 9));
}

// ---- diplomacy

namespace {
// Puts the nine countries on a small map with Germania to move, so a hex of GER counts as the
// player's own and one of another country as foreign.
struct DiplomacyGame {
  World w;
  DiplomacyGame() {
    addNineCountries(w);
    w.game->map = std::make_unique<cMap>(4, 4);
    w.game->temp.currentCountry = &w.c(GER);
  }
  // Hands one and the same hex to the given country and selects it; 0 clears the selection. The
  // panel does not notice by itself, so a refresh has to follow.
  void select(int controller) {
    sHex* hex = w.game->map->getHex(1, 1);
    hex->controllerId = controller;
    w.game->temp.selectedHex = controller ? hex : nullptr;
  }
};
}  // namespace

TEST(DiplomacyPanel, ButtonsByTheSelectedHex) {
  StackReset stack;
  DiplomacyGame g;
  cDiplomacyPanel panel;
  // The first group of buttons acts on the player's own country and the second on a foreign one,
  // so at most one group shows at a time.
  const int own[] = {605, 606, 607, 608}, foreign[] = {602, 603, 604};
  struct Case {
    const char* what;
    int controller;
    bool own, foreign;
  } cases[] = {{"no hex", 0, false, false}, {"own hex", GER, true, false}, {"foreign hex", SUE, false, true}};
  for (const Case& c : cases) {
    g.select(c.controller);
    panel.refresh();
    for (int id : own) EXPECT_EQ(visible(panel, id), c.own) << c.what << " " << id;
    for (int id : foreign) EXPECT_EQ(visible(panel, id), c.foreign) << c.what << " " << id;
    if (!c.controller) {
      EXPECT_EQ(panel.editTextOf(611), L"-");
    }
  }
  // Each button's state and hint are the rule's check.
  g.select(SUE);
  panel.refresh();
  std::wstring hint;
  // The expected state comes from the rule itself, so the test holds when the rule's constants
  // change. The call also fills the hint, which the next line compares, so the order matters.
  EXPECT_EQ(enabled(panel, 602), canDeclareWar(GER, SUE, hint));
  EXPECT_EQ(panel.dialog.getControlById(602)->getHint(), hint);
  EXPECT_EQ(panel.editTextOf(611), L"Suecia");
}

// Social unrest and war economy read the same on the diplomacy panel and the country statistics,
// to the tenth: a whole per cent would show 2.5 as 2 on one screen and 2.5 on the other.
TEST(DiplomacyPanel, UnrestAndWarEconomyReadAsInTheStatistics) {
  StackReset stack;
  DiplomacyGame g;
  cDiplomacyPanel panel;
  CDXUTListBox stats;
  // Finds a row by its label, run through cellText as the rows' own labels are, and returns the
  // value beside it. The "(no row)" text makes a missing row fail the comparison.
  auto statsValue = [&](const char* key) {
    for (int i = 0; i < stats.getSize(); ++i)
      if (stats.getItem(i)->cell(0) == cellText(stringBase().getText(key))) return stats.getItem(i)->cell(1);
    return std::wstring(L"(no row)");
  };
  for (float figure : {2.5f, 0.0f, 12.25f, 99.96f}) {
    g.w.c(SUE).socialUnrest = figure;
    g.w.c(SUE).warEconomy = figure;
    g.select(SUE);
    panel.refresh();
    // The lookup takes the first matching row, so rows left from the previous figure would hide
    // the new ones.
    stats.removeAllItems();
    addCountryStatsRows(stats, g.w.c(SUE), 0, true);
    EXPECT_EQ(statsValue("country_stats_social_unrest"), panel.editTextOf(613)) << figure;
    EXPECT_EQ(statsValue("country_stats_war_economy"), panel.editTextOf(615)) << figure;
  }
  // The loop ends with 99.96, so the panel still shows that figure: to one decimal it is 100.0.
  EXPECT_EQ(panel.editTextOf(613), L"100.0%") << "99.96 rounds up on both";
}

TEST(DiplomacyPanel, WarQuestionNoLeavesPeaceYesDeclaresWar) {
  StackReset stack;
  DiplomacyGame g;
  // Enough points that the cost of the declaration cannot be what refuses it.
  g.w.c(GER).diplomacyPoints = 1000;
  cDiplomacyPanel panel;
  g.select(SUE);
  panel.refresh();
  std::wstring why;
  ASSERT_TRUE(canDeclareWar(GER, SUE, why)) << toUtf8(why);
  // No comes first, because a declared war would rule out asking again.
  for (int reply : {706, 705}) {
    panel.onGuiEvent(EVENT_BUTTON_CLICKED, 602, nullptr);
    // The step stays at 1 while the question is open and returns to 0 with either reply; that is
    // how the panel knows a reply is due.
    ASSERT_EQ(panel.pendingStep, 1);
    auto* question = dynamic_cast<cDialogPotwierdzenia*>(cDialogStack::top());
    ASSERT_NE(question, nullptr);
    panel.onGuiEvent(EVENT_BUTTON_CLICKED, 603, nullptr);  // other buttons wait for the reply
    EXPECT_EQ(cDialogStack::top(), question);
    question->onGuiEvent(EVENT_BUTTON_CLICKED, reply, nullptr);
    EXPECT_EQ(panel.pendingStep, 0);
    EXPECT_EQ(g.w.war(GER, SUE), reply == 705) << reply;
  }
  EXPECT_NE(dynamic_cast<cDialogTekstowy*>(cDialogStack::top()), nullptr) << "the outcome";
}

TEST(DiplomacyPanel, ElectionsAndOrientationChoices) {
  StackReset stack;
  DiplomacyGame g;
  // A firm democracy holds its elections at once, towards pro-allied.
  g.w.game->temp.currentCountry = &g.w.c(GAL);
  // Takes Gallia out of its alliance and out of the two wars addNineCountries gave it, in both
  // directions, so neither stands in the way of elections.
  g.w.c(GAL).alliance = 0;
  g.w.c(GAL).diplomacyPoints = 1000;
  for (int enemy : {GER, ITA}) {
    g.w.game->relations.setWar(GAL, enemy, false);
    g.w.game->relations.setWar(enemy, GAL, false);
  }
  cDiplomacyPanel panel;
  g.select(GAL);
  panel.refresh();
  std::wstring why;
  if (canHoldElections(GAL, why)) {
    panel.onGuiEvent(EVENT_BUTTON_CLICKED, 607, nullptr);
    // Elections ask nothing first, so no step is left pending and the orientation has changed as
    // soon as the click returns.
    EXPECT_EQ(panel.pendingStep, 0);
    EXPECT_EQ(g.w.c(GAL).orientation, OR_PRO_ALLIED);
    cDialogStack::closeTop(-1);
  }
  // The choices of a pro-axis country; the random button acts as one of its directions.
  int d[3];
  // A pro-axis country has three ways to go. A firm democracy has none to choose from, so the call
  // returns false.
  ASSERT_TRUE(cDialogWyborow::directionsOf(OR_PRO_AXIS, d));
  EXPECT_EQ((std::vector<int>{d[0], d[1], d[2]}),
            (std::vector<int>{OR_NATIONALIST_REGIME, OR_PRO_ALLIED, OR_PRO_COMMUNIST}));
  EXPECT_FALSE(cDialogWyborow::directionsOf(OR_FIRM_DEMOCRACY, d));
  auto* choices = new cDialogWyborow(&g.w.c(HIS), true);
  // The buttons use the orientation values as their control IDs; the orientation the country
  // already has gets no button.
  for (int id : {OR_NATIONALIST_REGIME, OR_PRO_ALLIED, OR_PRO_COMMUNIST}) EXPECT_TRUE(visible(*choices, id));
  EXPECT_EQ(choices->dialog.getControlById(OR_PRO_AXIS), nullptr);
  g.select(HIS);
  panel.refresh();
  // Sets up by hand what the panel's own button would leave: a pending step and itself as owner,
  // so that the dialog's choice comes back to this panel.
  panel.pendingStep = 2;
  choices->owner = &panel;
  cDialogStack::push(choices, 0);
  // The random button draws an index from 0 to 2 into the three directions, and index 1 is
  // pro-allied.
  queueDice(0, 2, {1});
  choices->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogWyborow::kRandom, nullptr);
  // The choice is static, so it can still be read after the dialog has closed.
  EXPECT_EQ(cDialogWyborow::choice, OR_PRO_ALLIED);
  EXPECT_FALSE(cDialogStack::contains(choices));
  EXPECT_EQ(panel.pendingStep, 0);
}

// ---- statistics

TEST(StatisticsDialog, FormatLargeNumber) {
  // Below 1000 the number stays as it is. Then one decimal is shown and rounded, so 9999 reads
  // 10.0k; from ten units on the decimals are cut, so 999999 reads 999k and not 1000k. Millions
  // follow the same pattern.
  struct Case {
    int value;
    const wchar_t* text;
  } cases[] = {{-5, L"-5"},           {999, L"999"},        {1000, L"1.0k"},   {1500, L"1.5k"},
               {9999, L"10.0k"},      {10000, L"10k"},      {999999, L"999k"}, {1000000, L"1.0 mln"},
               {2500000, L"2.5 mln"}, {12345678, L"12 mln"}};
  for (const Case& c : cases) EXPECT_EQ(formatLargeNumber(c.value), c.text) << c.value;
}

TEST(StatisticsDialog, PagesAndTheReportView) {
  StackReset stack;
  World w;
  addNineCountries(w);
  w.game->temp.currentCountry = &w.c(BRI);
  // The dialog reads its reports from the game, so the manager must exist before the dialog is
  // built.
  w.game->reports = std::make_unique<cReportsManager>();
  auto* d = new cDialogStatystyk();
  cDialogStack::push(d, 0);
  CDXUTListBox* countries = listOf(*d, cDialogStatystyk::kCountries);
  // The current country and its allies, by name.
  ASSERT_EQ(countries->getSize(), 2);
  EXPECT_EQ(cellOf(*d, cDialogStatystyk::kCountries, 0, 0), L"Britannia");
  EXPECT_TRUE(visible(*d, cDialogStatystyk::kPageList));
  EXPECT_FALSE(visible(*d, cDialogStatystyk::kText));
  EXPECT_GT(listOf(*d, cDialogStatystyk::kPageList)->getSize(), 8) << "the general summary";

  // The victory points per country include the last country of the table.
  d->reportType = RT_VICTORY_POINTS;
  d->showPage(true);
  auto* tabs = dynamic_cast<CDXUTTabFrame*>(d->dialog.getControlById(cDialogStatystyk::kPageTabs));
  ASSERT_EQ(tabs->getTabCount(), 2);
  tabs->setSelectedTab(1, false);
  // Fills the list for the tab just chosen; the calls with true follow a new report type, country
  // or report.
  d->showPage(false);
  CDXUTListBox* rows = listOf(*d, cDialogStatystyk::kPageList);
  ASSERT_EQ(rows->getSize(), 9);
  EXPECT_EQ(cellOf(*d, cDialogStatystyk::kPageList, 8, 0), L"Mongolia");

  // Losses: only countries with casualties either way, never the chosen one.
  d->reportType = RT_UNIT_COMPOSITION_LOSSES;
  // One entry between two countries is enough: with Britannia chosen, Germania is listed and
  // Britannia itself is not.
  w.game->relations.addCasualties(BRI, GER, sUnitComposition{1500, 2, 0, 0, 0});
  d->showPage(true);
  ASSERT_EQ(rows->getSize(), 1);
  EXPECT_EQ(cellOf(*d, cDialogStatystyk::kPageList, 0, 0), L"Germania");
  EXPECT_FALSE(visible(*d, cDialogStatystyk::kPageTabs));

  // Lost ships list every playing country.
  d->reportType = RT_LOST_NAVAL_UNITS;
  // Which countries are listed depends on the report type, so the list is filled again after the
  // type is set: nine here against the two allies at the start.
  d->fillCountryList();
  EXPECT_EQ(countries->getSize(), 9);

  // A report view: none, one (slider off), two (the newest first).
  d->reportType = RT_PRODUCTION;
  d->fillCountryList();
  // Set after the refill, so the page shows Britannia whichever row the refill selected.
  d->country = &w.c(BRI);
  d->showPage(true);
  EXPECT_EQ(staticText(*d, cDialogStatystyk::kCount), L"reports_count_no_reports");
  EXPECT_EQ(editText(*d, cDialogStatystyk::kDate), L"-");
  for (int i = 0; i < 2; ++i) {
    sReport r;
    r.type = RT_PRODUCTION;
    r.countryId = BRI;
    r.text = i ? L"second" : L"first";
    // The reports are dated turn 3 and turn 4, so the date box tells which of them is shown.
    w.game->reports->add(r, w.game->date, 3 + i);
    d->showPage(true);
    // With one report there is nothing to move between, so the slider is enabled just from the
    // second on.
    EXPECT_EQ(enabled(*d, cDialogStatystyk::kSlider), i == 1);
  }
  EXPECT_TRUE(visible(*d, cDialogStatystyk::kText));
  EXPECT_NE(editText(*d, cDialogStatystyk::kDate).find(L"turn 4"), std::wstring::npos);
  d->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogStatystyk::kPrevious, nullptr);
  EXPECT_NE(editText(*d, cDialogStatystyk::kDate).find(L"turn 3"), std::wstring::npos);
  // A second step back from the first report must neither wrap round to the newest nor leave the
  // list.
  d->onGuiEvent(EVENT_BUTTON_CLICKED, cDialogStatystyk::kPrevious, nullptr);
  EXPECT_NE(editText(*d, cDialogStatystyk::kDate).find(L"turn 3"), std::wstring::npos)
      << "stays at the first";
}

// ---- game over

TEST(GameOverDialog, ShowsTheTextAndClosesByKey) {
  StackReset stack;
  // Each key gets its own dialog, because the first one is closed by its key.
  for (unsigned key : {plat::VK_RETURN, plat::VK_ESCAPE}) {
    auto* d = new cDialogGameOver(L"Result: Allied victory");
    cDialogStack::push(d, 0);
    auto* memo = dynamic_cast<CDXUTMemo*>(d->dialog.getControlById(cDialogGameOver::kText));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(std::wstring(memo->getText()), L"Result: Allied victory");
    EXPECT_FALSE(d->dialog.getControlById(cDialogGameOver::kId)->movable);
    d->onKeyboard(key, true, false);
    // The dialog is gone from the stack by now, so the pointer is compared and not followed.
    EXPECT_FALSE(cDialogStack::contains(d)) << key;
  }
}

// ---- chat

TEST(PbemChat, LinesFitTheirRecord) {
  // A record takes 1 to 255 bytes, so 255 letters fit and 256 do not. The line with a zero
  // character in the middle is built with its length of 3, since without it the string would end
  // after the first letter.
  struct Case {
    std::wstring line;
    bool fits;
  } cases[] = {{L"", false},
               {L"hi", true},
               {std::wstring(255, L'a'), true},
               {std::wstring(256, L'a'), false},
               {std::wstring(255, L'\x017D'), true},  // one byte each in the code page
               {std::wstring(L"a\0b", 3), false}};
  for (const Case& c : cases) EXPECT_EQ(encodeChatLine(c.line).has_value(), c.fits) << c.line.size();
}

TEST(PbemChat, SendingChecksThePlayerAndTheLength) {
  StackReset stack;
  // The current data is a global pointer and the test's own data lives on its stack, so the old
  // pointer is kept here and put back at the end.
  sPBEMGameData* saved = gPBEMData();
  sPBEMGameData data;
  setPBEMData(&data);
  data.players = {{"Anna", 1}, {"Bruno", 2}};
  auto* box = new cDialogPBEMChatbox();
  cDialogStack::push(box, 0);
  // The line is sent with Return throughout this test, as the send button is hidden.
  EXPECT_FALSE(visible(*box, cDialogPBEMChatbox::kSend));
  auto* edit = dynamic_cast<CDXUTEditBox*>(box->dialog.getControlById(cDialogPBEMChatbox::kLine));
  ASSERT_NE(edit, nullptr);

  // No local player yet: nothing goes out under a number that is not a player.
  edit->setText(L"hi");
  box->onKeyboard(plat::VK_RETURN, true, false);
  EXPECT_TRUE(data.chatMessages.empty());
  // Closes the message that refused the line, so the next key goes to the chat box again.
  cDialogStack::closeTop(1);

  data.localPlayerNumber = 2;
  // The refused line is still in the box, so the same key now sends it. Player 2 is the second
  // entry, which gives the name in the text below.
  box->onKeyboard(plat::VK_RETURN, true, false);
  ASSERT_EQ(data.chatMessages.size(), 1u);
  EXPECT_EQ(std::wstring(edit->getText()), L"");
  auto* memo = dynamic_cast<CDXUTMemo*>(box->dialog.getControlById(cDialogPBEMChatbox::kMessages));
  EXPECT_EQ(std::wstring(memo->getText()), L"<Bruno>\nhi\n");

  box->onKeyboard(plat::VK_RETURN, true, false);  // empty: nothing
  EXPECT_EQ(data.chatMessages.size(), 1u);
  // One character more than a record takes: the line is refused and must stay in the box, unlike a
  // sent one, which is cleared.
  edit->setText(std::wstring(256, L'x').c_str());
  box->onKeyboard(plat::VK_RETURN, true, false);
  EXPECT_EQ(data.chatMessages.size(), 1u);
  EXPECT_EQ(edit->getTextLength(), 256) << "kept to be shortened";
  EXPECT_NE(cDialogStack::top(), box) << "the error over the chat box";
  cDialogStack::closeTop(1);
  box->onKeyboard(plat::VK_ESCAPE, true, false);
  EXPECT_FALSE(cDialogStack::contains(box));
  setPBEMData(saved);
}

// A chat that could not be read takes no line: the player is told so, not that he is no player.
TEST(PbemChat, AnUnreadChatIsTheReasonGiven) {
  StackReset stack;
  sPBEMGameData* saved = gPBEMData();
  sPBEMGameData data;
  setPBEMData(&data);
  data.players = {{"Anna", 1}, {"Bruno", 2}};
  // A valid player number, so a refusal can come just from the unread chat set below.
  data.localPlayerNumber = 2;
  data.unreadChat =
      sPBEMGameData::sUnreadChat{L"the file holds 1 messages, not the 2 its count says", std::nullopt};
  auto* box = new cDialogPBEMChatbox();
  cDialogStack::push(box, 0);
  auto* edit = dynamic_cast<CDXUTEditBox*>(box->dialog.getControlById(cDialogPBEMChatbox::kLine));
  ASSERT_NE(edit, nullptr);
  edit->setText(L"hi");
  box->onKeyboard(plat::VK_RETURN, true, false);
  EXPECT_TRUE(data.chatMessages.empty());
  // Read before the message is closed, since topBody looks at the top of the stack.
  const std::wstring told = topBody();
  EXPECT_NE(told.find(L"the file holds 1 messages, not the 2 its count says"), std::wstring::npos)
      << toUtf8(told);
  EXPECT_EQ(told.find(stringBase().getText("pbem_chatbox_not_a_player")), std::wstring::npos) << toUtf8(told);
  cDialogStack::closeTop(1);
  box->onKeyboard(plat::VK_ESCAPE, true, false);
  // Puts the old pointer back before the local data goes out of scope.
  setPBEMData(saved);
}
