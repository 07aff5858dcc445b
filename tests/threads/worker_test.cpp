// The real worker thread against a main thread played by the test: computer turns with moves
// handed over for animation, the stop at a human country with the new-turn dialog, the human
// end of turn, the pseudo-country closing each impulse, and stopping the worker.
#include "shell/worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ai/country_ai.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "dialogs/dialog.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_panel.h"
#include "game/flying_text.h"
#include "game/gra.h"
#include "shell/dialog_stack.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/temp.h"

using namespace vh;
using namespace std::chrono_literals;

namespace {

std::wstring logText() {
  consoleLog().flush();
  std::ifstream in(consoleLog().path(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.erase(0, 2);
  return fromUtf16le(bytes.data(), bytes.size());
}

// The lines of the log that contain one of the needles, in order, each cut to its needle.
std::vector<std::wstring> linesWith(const std::wstring& log, const std::vector<std::wstring>& needles) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find(L'\n', start);
    if (end == std::wstring::npos) end = log.size();
    std::wstring line = log.substr(start, end - start);
    for (const std::wstring& n : needles) {
      size_t at = line.find(n);
      if (at != std::wstring::npos) {
        out.push_back(line.substr(at));
        break;
      }
    }
    start = end + 1;
  }
  for (std::wstring& l : out)
    while (!l.empty() && (l.back() == L'\r' || l.back() == L'\n')) l.pop_back();
  return out;
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createAppLock();
    static int n = 0;
    logDir = std::filesystem::temp_directory_path() /
             ("vh-worker-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(logDir);
    consoleLog().reopenAt(logDir / "ConsoleOut.txt", false);
    game = std::make_unique<cGra>();
    setGame(game.get());
    gInfoPanel = &info;
    gUnitPanel = &unit;
    gMinimapPanel = &minimap;
  }
  void TearDown() override {
    stopAiThread();
    cDialogStack::closeTop(-1);
    clearPanelPointers();
    game->map = nullptr;
    setGame(nullptr);
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(logDir, ec);
  }

  cCountry* addCountry(const wchar_t* name, int alliance, int strength, bool human) {
    auto c = std::make_unique<cCountry>();
    c->id = static_cast<int>(game->countries.size()) + 1;
    c->name = name;
    c->alliance = alliance;
    c->politicalStrength = strength;
    c->humanControlled = human;
    c->isActive = true;
    if (strength == -1) c->specialFlags = 1;
    cCountry* raw = c.get();
    game->countries.push_back(std::move(c));
    game->countryAIs.push_back(std::make_unique<cCountryAI>(raw->id));
    return raw;
  }

  // One frame of the main thread, under the application lock as the real loop holds it, until
  // frame is done. Returns false past a cap far beyond what a loaded machine takes: the outcome is
  // judged by what the frames saw, never by the time they took.
  template <class Frame>
  bool runFrames(Frame frame) {
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        AppLockGuard lock(nullptr, 0);
        if (frame()) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::filesystem::path logDir;
  std::unique_ptr<cGra> game;
  cInfoPanel info;
  cUnitPanel unit;
  cMinimapPanel minimap;
};

TEST_F(WorkerTest, TwoImpulsesWithComputerAndHumanCountries) {
  // Turn order: Germania (Axis 80, computer), Italia (Axis 60, computer), Britannia (Allies,
  // human), Hispania (no bloc, computer), then the pseudo-country.
  cCountry* germania = addCountry(L"Germania", 5, 80, false);
  addCountry(L"Italia", 2, 60, false);
  cCountry* britannia = addCountry(L"Britannia", 4, 70, true);
  addCountry(L"Hispania", 0, 50, false);
  addCountry(L"Closing", 0, -1, false);

  // A small land map with one Germanian unit that walks two hexes in the first impulse.
  game->map = std::make_unique<cMap>(6, 6);
  cMap& map = *game->map;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      sHex* h = map.getHex(c, r);
      h->terrain = HT_PLAIN;
      h->controllerId = h->ownerId = static_cast<uint8_t>(germania->id);
    }
  cJednostkaLadowa tank;
  tank.ownerId = germania->id;
  tank.type = UT_ARMOURED_DIVISION;
  tank.col = 2;
  tank.row = 2;
  tank.actionPoints = 4;
  // (2,3) is reached from (2,2) to its north; (2,4) from (2,3) to its north.
  tank.reachableHexes = {{2, 3, DIR_NORTH, 1}, {2, 4, DIR_NORTH, 2}};
  map.getHex(2, 2)->unit = &tank;
  static_cast<cCountryAI*>(game->aiPlayerOf(germania->id))->planMove(&tank, 2, 4);

  game->turnsLeft = 10;  // turns left, so the end of the impulse is no game over
  game->temp.startTurnOf(germania);
  game->setGameState(GS_COMPUTER_TURNS);
  startAiThread();

  int animatedSteps = 0;
  int newTurnDialogs = 0;
  int informationDialogs = 0;
  bool stateSevenWithDialog = true;
  // The main thread: animates computer moves, closes the new-turn dialog as a player would,
  // and ends the human turn; stops once the second impulse's human turn has begun.
  bool done = runFrames([&] {
    int state = game->getGameState();
    if (state == GS_COMPUTER_MOVING) {
      if (game->temp.stepUnitMovement())
        ++animatedSteps;
      else {
        ++animatedSteps;
        game->endMoveAnimationState();
      }
      return false;
    }
    // The end of the impulse tells the human player of each new doctrine level and waits.
    if (cDialog* info = cDialogStack::top(); info && info->id == cDialogTekstowy::kId) {
      ++informationDialogs;
      cDialogStack::closeTop(1);
      return false;
    }
    if (state != GS_HUMAN_TURN) return false;
    cDialog* top = cDialogStack::top();
    if (!top || top->id != cDialogNowejTury::kId) {
      stateSevenWithDialog = false;
      return true;
    }
    ++newTurnDialogs;
    EXPECT_EQ(game->temp.currentCountry, britannia);
    EXPECT_EQ(game->temp.lastPlayerCountry, britannia);
    cDialogStack::closeTop(1);
    if (game->turn >= 1 && newTurnDialogs == 2) return true;
    // The human end of turn: the next country is a computer one.
    britannia->finishedTurn = true;
    cCountry* next = game->temp.determineCurrentCountry(game->countries);
    EXPECT_NE(next, nullptr);
    game->temp.startTurnOf(next);
    game->setGameState(GS_COMPUTER_TURNS);
    return false;
  });
  ASSERT_TRUE(done) << "the worker did not reach the second human turn";
  EXPECT_TRUE(stateSevenWithDialog);
  EXPECT_EQ(newTurnDialogs, 2);
  EXPECT_EQ(informationDialogs, 5) << "the human country's five doctrine counters ran out at once";
  EXPECT_EQ(game->turn, 1) << "one end of impulse ran";
  EXPECT_EQ(tank.col, 2);
  EXPECT_EQ(tank.row, 4);
  EXPECT_EQ(tank.actionPoints, 2);
  EXPECT_EQ(animatedSteps, 2);
  EXPECT_EQ(map.getHex(2, 4)->unit, &tank);
  EXPECT_TRUE(info.humanTurnLook);
  // The end of the impulse, and each of the two human turns as it begins (the same panel steps
  // as a turn handed over on the main thread).
  EXPECT_EQ(minimap.dateRefreshes, 3);

  EXPECT_EQ(stopAiThread(), 0);  // 0: the worker stopped before it was waited for in vain

  const std::wstring closing = stringBase().getText("dummy_country,_ending_sequence");
  std::vector<std::wstring> expected = {
      L"---- Game state = 9",
      L"CreateThread: TheadAIProc",
      L"==== STARTING AI THREAD =====",
      L"---- Game state = 10",  // Germania's move handed to the main thread
      L"==== AI THREAD FINISHED =====",
      L"---- Game state = 7",  // Britannia, with the new-turn dialog
      L"---- Game state = 9",  // the human end of turn
      L"==== STARTING AI THREAD =====",
      closing,  // the pseudo-country's turn
      L"---- Game state = 3",
      L"---- Game state = 4",  // the sea battles of the end of the impulse
      L"---- Game state = 3",  // their search is over
      L"Updatuje minimape po koncu impulsu",
      L"---- Game state = 9",
      L"==== AI THREAD FINISHED =====",
      L"---- Game state = 7",
  };
  std::vector<std::wstring> needles = {L"CreateThread: TheadAIProc",
                                       L"---- Game state = ",
                                       L"==== STARTING AI THREAD",
                                       L"==== AI THREAD FINISHED",
                                       closing,
                                       L"Updatuje minimape"};
  auto lines = linesWith(logText(), needles);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u)
        << i << ": " << toUtf8(lines[i]) << " vs " << toUtf8(expected[i]);
  }
}

// A loaded game's message about its chat (here: that it could not be read) is still open when the
// computer's turns hand the game to the player: the new-turn dialog waits beneath it, so the
// player reads the message first and the turn's announcement after it.
TEST_F(WorkerTest, TheNewTurnDialogWaitsBeneathAMessageStillOpen) {
  addCountry(L"Germania", 5, 80, false);
  cCountry* britannia = addCountry(L"Britannia", 4, 70, true);
  addCountry(L"Closing", 0, -1, false);
  game->map = std::make_unique<cMap>(3, 3);
  auto* message = new cDialogTekstowy(L"The chat could not be read.", L"Chat");
  cDialogStack::push(message, 0);
  game->temp.startTurnOf(game->countries[0].get());
  game->setGameState(GS_COMPUTER_TURNS);
  startAiThread();
  ASSERT_TRUE(runFrames([&] { return game->getGameState() == GS_HUMAN_TURN; }));
  EXPECT_EQ(stopAiThread(), 0);
  EXPECT_EQ(game->temp.currentCountry, britannia);
  ASSERT_EQ(cDialogStack::size(), 2);
  EXPECT_EQ(cDialogStack::top(), message) << "the message is still the one to read";
  cDialogStack::closeTop(1);
  ASSERT_NE(cDialogStack::top(), nullptr);
  EXPECT_EQ(cDialogStack::top()->id, cDialogNowejTury::kId);
  game->map = nullptr;
}

TEST_F(WorkerTest, HumanStartIdlesAndServesEndOfTurnRequest) {
  addCountry(L"Britannia", 4, 70, true);
  game->temp.startTurnOf(game->countries[0].get());
  game->setGameState(GS_HUMAN_TURN);
  startAiThread();
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(logText().find(L"STARTING AI THREAD"), std::wstring::npos);
  requestEndOfTurnCheck();
  bool served = runFrames([] { return !endOfTurnCheckRequested(); });
  EXPECT_TRUE(served);
  EXPECT_NE(logText().find(L"CHECKING EVENTS..."), std::wstring::npos);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stopAiThread(), 0);  // 0: the worker stopped before it was waited for in vain
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << "the worker is let in first";
  EXPECT_FALSE(workerRunning());
}

TEST_F(WorkerTest, StopWhileWaitingEndsAtOnce) {
  // The worker waits on a dialog of the computer's turn, or for a move the main thread never
  // animates; the main thread stops it while holding the application lock, as a window close does.
  for (bool onDialog : {true, false}) {
    stopAiThread();
    cDialogStack::closeTop(-1);
    game->countries.clear();
    game->countryAIs.clear();
    cCountry* germania = addCountry(L"Germania", 5, 80, false);
    addCountry(L"Closing", 0, -1, false);
    game->map = std::make_unique<cMap>(4, 4);
    cJednostkaLadowa tank;
    tank.ownerId = germania->id;
    tank.col = tank.row = 1;
    tank.actionPoints = 2;
    tank.reachableHexes = {{1, 2, DIR_NORTH, 1}};
    auto* ai = static_cast<cCountryAI*>(game->aiPlayerOf(germania->id));
    auto owned = std::make_unique<cDialog>(8000);
    cDialog* message = owned.get();
    if (onDialog)
      ai->planMessage(std::move(owned));
    else
      ai->planMove(&tank, 1, 2);
    game->temp.startTurnOf(germania);
    game->setGameState(GS_COMPUTER_TURNS);
    startAiThread();
    bool waiting = runFrames([&] {
      return onDialog ? cDialogStack::top() == message : game->getGameState() == GS_COMPUTER_MOVING;
    });
    ASSERT_TRUE(waiting) << onDialog;
    {
      AppLockGuard lock(nullptr, 0);
      EXPECT_EQ(stopAiThread(), 0) << onDialog;
      EXPECT_FALSE(workerRunning());
    }
    if (onDialog) {
      EXPECT_EQ(cDialogStack::top(), message) << "the stack still owns the dialog";
    }
    // The stopped turn is neither closed nor handed on.
    EXPECT_FALSE(germania->finishedTurn) << onDialog;
    EXPECT_EQ(game->temp.currentCountry, germania) << onDialog;
    EXPECT_EQ(logText().find(L"AI THREAD FINISHED"), std::wstring::npos) << onDialog;
    game->map = nullptr;
  }
}

// A computer turn that shows a caption over a hex and waits for it, holding the application lock
// as a battle does.
struct CaptionTurn : iCountryPlayer {
  explicit CaptionTurn(cGra& g) : game(g) {}
  void playTurn() override {
    AppLockGuard lock(nullptr, 0);
    game.addCaption(L"Default", L"Attack!", nullptr, 1, 1);
    game.waitAfterAiAction();
    waited = true;
  }
  cGra& game;
  std::atomic<bool> waited{false};
};

TEST_F(WorkerTest, CaptionWaitLeavesTheLockToTheMainThread) {
  // Italia, at peace with the human Germania, waits until its caption is gone. While the main
  // thread ages it the wait ends with it; once the main thread stops (the window is closed) the
  // stop ends the wait.
  for (bool closed : {false, true}) {
    stopAiThread();
    cDialogStack::closeTop(-1);
    game->countries.clear();
    game->countryAIs.clear();
    game->flyingTexts->clear();
    cCountry* italia = addCountry(L"Italia", 2, 60, false);
    addCountry(L"Germania", 5, 80, true);
    game->relations.reset(2);
    game->map = std::make_unique<cMap>(4, 4);
    auto owned = std::make_unique<CaptionTurn>(*game);
    CaptionTurn& turn = *owned;
    game->countryAIs[static_cast<size_t>(italia->id - 1)] = std::move(owned);
    game->temp.startTurnOf(italia);
    game->setGameState(GS_COMPUTER_TURNS);
    startAiThread();
    // Frames come in while the caption is up.
    bool framed = runFrames([&] {
      if (!closed) game->flyingTexts->update(0.1f);
      return closed ? game->flyingTexts->pendingCount() > 0 : turn.waited.load();
    });
    ASSERT_TRUE(framed) << closed;
    if (closed) {
      AppLockGuard lock(nullptr, 0);
      EXPECT_EQ(stopAiThread(), 0);
      EXPECT_FALSE(workerRunning());
      EXPECT_FALSE(italia->finishedTurn) << "the stopped turn is not closed";
    }
    EXPECT_EQ(logText().find(L"AI slept too long"), std::wstring::npos) << closed;
    stopAiThread();
    game->map = nullptr;
  }
}

TEST_F(WorkerTest, GameOverHandsTheGameBackAtOnce) {
  cCountry* britannia = addCountry(L"Britannia", 4, 70, true);
  addCountry(L"Hispania", 0, 50, false);
  addCountry(L"Closing", 0, -1, false);
  game->map = std::make_unique<cMap>(3, 3);
  cMap& map = *game->map;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      map.getHex(c, r)->terrain = c == 0 ? HT_WATER : HT_PLAIN;
      map.getHex(c, r)->visibility = 2;
    }
  // Britannia's turn is over and the game has ended meanwhile: after Hispania the worker
  // hands the game back without closing the impulse.
  britannia->finishedTurn = true;
  game->gameOver = 1;
  game->temp.startTurnOf(game->countries[1].get());
  game->setGameState(GS_COMPUTER_TURNS);
  startAiThread();
  bool back = runFrames([&] { return game->getGameState() == GS_HUMAN_TURN; });
  ASSERT_TRUE(back);
  EXPECT_EQ(stopAiThread(), 0);
  EXPECT_EQ(game->turn, 0) << "no end of impulse";
  EXPECT_EQ(map.getHex(0, 1)->visibility, 1) << "the fog is reset";
  EXPECT_EQ(map.getHex(1, 1)->visibility, 0);
  game->map = nullptr;
}

}  // namespace
