// The framework callbacks: device lifecycle log lines, the frame render's order and skips
// with both locks held, the pause muting the music, and the frame sleep letting a waiting
// thread in between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/dialog.h"
#include "dialogs/panel.h"
#include "dialogs/text_dialogs.h"
#include "game/gra.h"
#include "game/save_writer.h"
#include "game/untold_notices.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "menus/main_menu.h"
#include "menus/menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/music.h"
#include "shell/startup.h"
#include "test_util.h"

using namespace vh;

namespace {

std::vector<std::wstring> logLines() {
  std::vector<std::wstring> lines;
  std::wstring text = vhtest::readLogText();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) break;
    std::wstring line = text.substr(start, end - start);
    size_t body = line.find(L"]   ");
    lines.push_back(body == std::wstring::npos ? line : line.substr(body + 4));
    start = end + 2;
  }
  return lines;
}

// A headless window and device with the program's device callbacks, for one test.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir_);
    vhtest::provideGuiAtlas(dir_);
    createAppLock();
    registerFrameworkCallbacks();
    // As at a program's start: no picture of another test's game (an event's, say) is waiting in
    // the global slots to be loaded again with this device.
    releaseGlobalTextureSlots();
    ASSERT_TRUE(plat::createWindow(windowTitle(), 320, 240, false));
    ASSERT_FALSE(plat::failed(plat::createDevice()));
  }
  void TearDown() override {
    destroyGame();
    delete currentMenu();
    setCurrentMenu(nullptr);
    plat::destroyWindowAndDevice();
    // The program's device callbacks go with the test: the next test's device has its own.
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
    deleteAppLock();
  }
  vhtest::TempDir dir_{true};
};

// Records what it sees when the frame render draws it.
struct ProbeMenu : cMenu {
  struct Seen {
    int gameFrames;
    bool appLockHeld;
    int holders;
  };
  std::vector<Seen> seen;
  void onRender(float) override {
    cGra* g = gGame();
    seen.push_back({g ? g->renderedFrames() : -1, appLockHeldByMe(), appLockHolderCount()});
  }
};

}  // namespace

TEST_F(FrameworkTest, DeviceLifecycleLogsAndSharedObjects) {
  std::vector<std::wstring> expected{L"Device create", L"Device create end", L"Device reset",
                                     L"Device reset end"};
  EXPECT_EQ(logLines(), expected);
  EXPECT_NE(gArialFont(), nullptr);
  EXPECT_NE(gSprite(), nullptr);
  EXPECT_NE(gLine(), nullptr);

  vhtest::resetLog(dir_);
  ASSERT_FALSE(plat::failed(plat::resetDevice()));
  expected = {L"Device lost", L"Device lost end", L"Device reset", L"Device reset end"};
  EXPECT_EQ(logLines(), expected);
  EXPECT_NE(gSprite(), nullptr);

  vhtest::resetLog(dir_);
  plat::destroyWindowAndDevice();
  expected = {L"Device lost", L"Device lost end", L"Device destroy", L"Device destroy end"};
  EXPECT_EQ(logLines(), expected);
  EXPECT_EQ(gSprite(), nullptr);
  EXPECT_EQ(gArialFont(), nullptr);
}

// A dialog texture that cannot be loaded fails the device's creation instead of leaving the
// dialogs without their pictures.
TEST_F(FrameworkTest, AFailedDialogResourceFailsTheDeviceCreation) {
  cDialogResourceManager& manager = *getDialogResourceManager();
  const int index = manager.addTexture(L"data\\gfx\\no_such_atlas.png");
  vhtest::resetLog(dir_);
  EXPECT_TRUE(plat::failed(DeviceCreatedCallback()));
  EXPECT_NE(vhtest::readLogText().find(L"Device create: the dialogs' fonts, textures or sprite failed"),
            std::wstring::npos);
  // A texture without a file is no failure: the next tests get their device.
  manager.getTextureNode(index)->file.clear();
  EXPECT_FALSE(plat::failed(DeviceCreatedCallback()));
}

TEST_F(FrameworkTest, CountrySlotsFollowTheDevice) {
  auto* game = new cGra();
  setGame(game);
  auto country = std::make_unique<cCountry>();
  country->flagTexture = std::make_unique<cTextureSlot>();
  ASSERT_EQ(country->flagTexture->createBlank(16, 16), S_OK);
  cTextureSlot* flag = country->flagTexture.get();
  game->countries.push_back(std::move(country));

  plat::Texture* before = flag->texture.get();
  ASSERT_FALSE(plat::failed(plat::resetDevice()));
  EXPECT_EQ(flag->texture.get(), before);  // a reset keeps the picture

  plat::destroyWindowAndDevice();
  EXPECT_EQ(flag->texture, nullptr);
  EXPECT_EQ(flag->kind, cTextureSlot::KIND_BLANK);
  ASSERT_TRUE(plat::createWindow(windowTitle(), 320, 240, false));
  ASSERT_FALSE(plat::failed(plat::createDevice()));
  EXPECT_NE(flag->texture, nullptr);  // made again with the new device
}

TEST_F(FrameworkTest, GameDrawnOnlyInPlayingStatesMenuAlways) {
  auto* menu = new ProbeMenu;
  setCurrentMenu(menu);
  auto* game = new cGra();
  setGame(game);
  struct Case {
    int state;
    bool drawn;
  };
  for (Case c : {Case{GS_CONSTRUCTED, false}, Case{GS_LOADED, false}, Case{GS_SEA_BATTLE_SCREEN, false},
                 Case{GS_PAUSED, true}, Case{GS_BETWEEN_TURNS, true}, Case{GS_SEA_BATTLES, true},
                 Case{GS_HUMAN_TURN, true}, Case{GS_COMPUTER_MOVING, true}, Case{GS_ENDING, true}}) {
    game->setGameStateQuiet(c.state);
    int before = game->renderedFrames();
    menu->seen.clear();
    FrameRenderCallback(0.0, 0.016f);
    EXPECT_EQ(game->renderedFrames() - before, c.drawn ? 1 : 0) << "state " << c.state;
    ASSERT_EQ(menu->seen.size(), 1u) << "state " << c.state;
    // The menu comes after the game screen, with both locks held for the frame.
    EXPECT_EQ(menu->seen[0].gameFrames, game->renderedFrames());
    EXPECT_TRUE(menu->seen[0].appLockHeld);
    EXPECT_EQ(menu->seen[0].holders, 1);
  }
  EXPECT_FALSE(appLockHeldByMe());
  EXPECT_EQ(appLockHolderCount(), 0);
  // The frame render's own lock round is untraced and balanced.
  for (const std::wstring& line : logLines())
    EXPECT_EQ(line.find(L"LCS"), std::wstring::npos) << toUtf8(line);
}

namespace {
// Draws by noting its id in a shared list.
struct ProbeDialog : cDialog {
  ProbeDialog(int id, std::vector<int>* drawn, bool visibleFlag) : cDialog(id), drawn_(drawn) {
    setVisible(visibleFlag);
  }
  void onRender(float) override { drawn_->push_back(id); }
  std::vector<int>* drawn_;
};
}  // namespace

TEST_F(FrameworkTest, DialogsDrawnBottomUpSkippingNegativeIdsAndHiddenOnes) {
  std::vector<int> drawn;
  auto* menu = new ProbeMenu;
  setCurrentMenu(menu);
  auto* unowned = new ProbeDialog(-3, &drawn, true);
  cDialogStack::push(new ProbeDialog(5, &drawn, true), 0);
  cDialogStack::push(unowned, 0);
  cDialogStack::push(new ProbeDialog(7, &drawn, false), 0);
  cDialogStack::push(new ProbeDialog(9, &drawn, true), 0);
  vhtest::resetLog(dir_);
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_EQ(drawn, (std::vector<int>{5, 9}));
  EXPECT_EQ(menu->seen.size(), 1u);
  EXPECT_EQ(vhtest::readLogText(), L"");  // no nested-release lines from the stack's scan
  cDialogStack::closeTop(-1);
  delete unowned;
}

TEST_F(FrameworkTest, InfoPanelRefreshedEveryFrameWhileACountryIsCurrent) {
  cInfoPanel panel;
  gInfoPanel = &panel;
  auto* game = new cGra();
  setGame(game);
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_EQ(panel.valueRefreshes, 0);  // no current country
  cCountry country;
  game->temp.currentCountry = &country;
  FrameRenderCallback(0.0, 0.016f);
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_EQ(panel.valueRefreshes, 2);
  panel.setVisible(false);
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_EQ(panel.valueRefreshes, 2);
  game->temp.currentCountry = nullptr;
  gInfoPanel = nullptr;
}

TEST_F(FrameworkTest, FrameRenderInsideTheMainLoopHoldIsNotANestedRelease) {
  setCurrentMenu(new ProbeMenu);
  vhtest::resetLog(dir_);
  enterMainLoopHold();
  FrameRenderCallback(0.0, 0.016f);
  leaveMainLoopHold();
  EXPECT_EQ(vhtest::readLogText(), L"");
  EXPECT_EQ(appLockHolderCount(), 0);
}

TEST_F(FrameworkTest, FailedBeginSceneDrawsNothingAndReleasesTheLocks) {
  auto* menu = new ProbeMenu;
  setCurrentMenu(menu);
  // A scene already begun makes the frame's own begin fail.
  ASSERT_FALSE(plat::failed(plat::beginScene()));
  vhtest::resetLog(dir_);
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_TRUE(menu->seen.empty());
  EXPECT_EQ(appLockHolderCount(), 0);
  std::vector<std::wstring> lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(L"-- Begin scene problem (", 0), 0u);
  // The failed frame still ended the scene, so the next one draws.
  FrameRenderCallback(0.0, 0.016f);
  EXPECT_EQ(menu->seen.size(), 1u);
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(FrameworkTest, WindowCloseEndsTheGameBeforeTheDeviceGoes) {
  auto* game = new cGra();
  setGame(game);
  game->setGameStateQuiet(GS_HUMAN_TURN);
  vhtest::resetLog(dir_);
  plat::sendMessage(plat::WM_CLOSE, 0, 0);
  EXPECT_EQ(gGame(), nullptr);
  std::vector<std::wstring> lines = logLines();
  auto at = [&](const std::wstring& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
  ASSERT_LT(at(L"----- Ending game ----"), static_cast<long>(lines.size()));
  ASSERT_LT(at(L"Device destroy"), static_cast<long>(lines.size()));
  EXPECT_LT(at(L"----- Ending game ----"), at(L"Device destroy"));
}

// An autosave that fails as the window closes (SIGTERM, SIGINT and the menu's Exit close it the
// same way) is told at the next start, once, naming the save, its turn and the reason in a
// player's words: in flight at the close, told on screen and left unread, or refused at once and
// covered by the next dialog (the "Turn of" one). One the player has read with its OK, or one that
// landed, leaves nothing.
TEST_F(FrameworkTest, AnAutosaveFailingAsTheWindowClosesIsToldAtTheNextStart) {
  ASSERT_TRUE(
      stringBase().load(pathToWide(std::filesystem::path(vhtest::gameDir()) / "lang_LANGID.db"), true));
  cSaveGameWriter::setSaveRoots(dir_ / "Saves", dir_ / "PBEM Saves");
  // Its games are made in memory, of no installed scenario, so the loader could not read their
  // saves back (the tests of whole games prove the read-back).
  struct NoReadBack {
    NoReadBack() { cSaveGameWriter::readsSavesBack() = false; }
    ~NoReadBack() { cSaveGameWriter::readsSavesBack() = true; }
    NoReadBack(const NoReadBack&) = delete;
    NoReadBack& operator=(const NoReadBack&) = delete;
  } noReadBack;
  enum class eRefused { kNo, kAtOnce };
  const struct {
    const char* what;
    bool fails;
    eRefused refused;
    bool toldOnScreen, covered, readByThePlayer, keptForTheNextStart;
    const wchar_t* reason;
  } cases[] = {
      {"in flight at the close", true, eRefused::kNo, false, false, false, true,
       L"losses.csv: the file cannot be written"},
      {"told on screen, its dialog still open", true, eRefused::kNo, true, false, false, true,
       L"losses.csv: the file cannot be written"},
      {"told on screen, closed without its OK", true, eRefused::kNo, true, true, false, true,
       L"losses.csv: the file cannot be written"},
      {"told on screen and read", true, eRefused::kNo, true, false, true, false, L""},
      {"refused at once, covered by the next dialog", false, eRefused::kAtOnce, true, true, false, true,
       L"is not a folder"},
      {"refused at once and read", false, eRefused::kAtOnce, true, false, true, false, L""},
      {"landed", false, eRefused::kNo, false, false, false, false, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // What earlier tests told and nobody read is not this test's.
    cSaveGameWriter::keepUntoldSaveFailure();
    std::filesystem::remove(untoldNoticesFile());
    std::filesystem::remove_all(dir_ / "Saves");
    if (c.refused == eRefused::kAtOnce) vhtest::writeFile(dir_ / "Saves", "a file where the folder goes");
    if (!plat::hasDevice()) {
      ASSERT_TRUE(plat::createWindow(windowTitle(), 320, 240, false));
      ASSERT_FALSE(plat::failed(plat::createDevice()));
    }
    auto* game = new cGra();
    game->turn = 7;
    setGame(game);
    setFolderStepHook([fails = c.fails](eFolderStep step, const std::filesystem::path& p) {
      return fails && step == eFolderStep::kWriteFile && p.filename() == "losses.csv";
    });
    EXPECT_EQ(cSaveGameWriter().autosaveInBackground(L"Autosave").ok(), c.refused == eRefused::kNo);
    if (c.toldOnScreen) {
      waitForFolderReplacements();
      cSaveGameWriter::tellFinishedSave();  // as the next frame does
      auto* failure = dynamic_cast<cDialogTekstowy*>(cDialogStack::top());
      ASSERT_NE(failure, nullptr);
      if (c.readByThePlayer) failure->clickButton(failure->layoutIndex + 4);  // its OK
      // The next dialog over it, which the player closes: the failure is never seen.
      if (c.covered) {
        cDialogStack::push(new cDialogTekstowy(L"Turn of Germania", L"Turn"), 0);
        cDialogStack::closeTop(-1);
      }
    }
    plat::sendMessage(plat::WM_CLOSE, 0, 0);
    setFolderStepHook({});
    cDialogStack::closeTop(-1);
    EXPECT_EQ(std::filesystem::exists(untoldNoticesFile()), c.keptForTheNextStart);
    // The next start: over the first main menu, once.
    showUntoldNotices();
    const auto* told = dynamic_cast<const cDialogTekstowy*>(cDialogStack::top());
    ASSERT_EQ(told != nullptr, c.keptForTheNextStart);
    if (told) {
      const std::wstring& body = told->bodyText;
      EXPECT_EQ(body.rfind(L"The save \"Autosave\" of turn 7 was not written. The reason: ", 0), 0u)
          << toUtf8(body);
      EXPECT_NE(body.find(c.reason), std::wstring::npos) << toUtf8(body);
      EXPECT_EQ(body.find(L"ERROR"), std::wstring::npos) << toUtf8(body);
      EXPECT_EQ(body.find(L".new-"), std::wstring::npos) << toUtf8(body);
      if (c.fails) {
        EXPECT_NE(body.find(pathToWide(dir_ / "Saves" / "autosave" / "losses.csv")), std::wstring::npos)
            << toUtf8(body);
      }
    }
    cDialogStack::closeTop(-1);
    EXPECT_FALSE(std::filesystem::exists(untoldNoticesFile()));
    showUntoldNotices();
    EXPECT_EQ(cDialogStack::top(), nullptr) << "shown once";
  }
  std::filesystem::remove_all(dir_ / "Saves");
  cSaveGameWriter::setSaveRoots({}, {});
  stringBase().clear();
}

TEST(FrameworkPause, MutesTheMusicUntilTheLastResume) {
  registerFrameworkCallbacks();
  settings().musicVolume = 0.75f;
  setMusicManager(std::make_unique<MusicManager>(0.75f));
  plat::pauseTimeAndRendering(true, false);
  plat::pauseTimeAndRendering(true, false);
  EXPECT_EQ(gMusicManager()->getVolume(), 0.0f);
  plat::pauseTimeAndRendering(false, false);
  EXPECT_EQ(gMusicManager()->getVolume(), 0.0f);  // two pauses need two resumes
  plat::pauseTimeAndRendering(false, false);
  EXPECT_EQ(gMusicManager()->getVolume(), 0.75f);
  plat::pauseTimeAndRendering(false, false);  // the counter stays at 0
  EXPECT_EQ(plat::timePauseCount(), 0);
  setMusicManager(nullptr);
  onFrameworkPause(true);  // without a music manager nothing happens
  settings().musicVolume = 0.0f;
}

// A second thread that, once constructed, waits for the application lock the main loop holds.
struct LockWaiter {
  std::atomic<bool> done{false};
  std::thread thread;
  LockWaiter()
      : thread([this] {
          enterAppLock(nullptr, 0);
          done = true;
          leaveAppLock(nullptr, 0);
        }) {
    while (!appLockContended()) std::this_thread::yield();
  }
};

TEST(FrameSleep, LetsAWaitingThreadInBetweenFramesWithoutALimit) {
  ASSERT_EQ(framePauseMilliseconds(), 0u);
  createAppLock();
  enterMainLoopHold();
  LockWaiter worker;
  // Frames go on until the worker had its turn; each frame sleep lets it in.
  for (int frame = 0; frame < 1000 && !worker.done; ++frame) frameSleep();
  EXPECT_TRUE(worker.done);
  EXPECT_TRUE(mainLoopHoldActive());
  leaveMainLoopHold();
  worker.thread.join();
  deleteAppLock();
}

TEST(FrameSleep, SleepsTheFpsPeriodWithTheLockReleased) {
  settings().framePauseMs = framePauseForLimit(25);
  ASSERT_EQ(framePauseMilliseconds(), 40u);
  createAppLock();
  enterMainLoopHold();
  LockWaiter worker;
  frameSleep();  // one frame's sleep is the worker's chance
  leaveMainLoopHold();
  worker.thread.join();
  EXPECT_TRUE(worker.done);
  settings().framePauseMs = 0;
  deleteAppLock();
}
