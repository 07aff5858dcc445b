// The sea-battle screen drawn with the sample's textures: the ships at the grid's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "gui/controls.h"
#include "gui/device_objects.h"
#include "gui/layout.h"
#include "menus/sea_battle_menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/fleet.h"
#include "world/map.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

class SeaBattlePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(vhtest::gameDir());
    ASSERT_TRUE(vhtest::openGameWindow(dir_, L"sea battle"));
    ASSERT_TRUE(vhtest::startSampleGame(game_, 1));
    // The North Sea: Britannia's patrol against Germania's scouting force.
    for (const auto& f : game_->fleets)
      if (f->seaNodeId == 2 && f->formation == FF_REGULAR)
        for (cJednostkaMorska* s : f->ships) (f->ownerId == 1 ? attackers_ : defenders_).push_back(s);
    ASSERT_FALSE(attackers_.empty());
    ASSERT_FALSE(defenders_.empty());
    battle_ = std::make_unique<cSeaBattle>(attackers_, defenders_);
    battle_->zoneName = L"North Sea";
    for (cJednostkaMorska* s : attackers_) resetSeaBattleFlags(*s);
    for (cJednostkaMorska* s : defenders_) resetSeaBattleFlags(*s);
    battle_->turnsLeft = 3;
    battle_->attackersToMove = true;
    menu_ = new cSeaBattleMenu(battle_.get());
    setCurrentMenu(menu_);
    ASSERT_TRUE(vhtest::finishPictureLoads());
  }
  void TearDown() override {
    if (currentMenu() == menu_) {
      setCurrentMenu(nullptr);
      delete menu_;
    }
    battle_.reset();
    game_.reset();
    setGame(nullptr);
    stringBase().clear();
    plat::destroyWindowAndDevice();
    plat::setDeviceCallbacks(nullptr, nullptr, nullptr, nullptr);
    deleteAppLock();
    fs::current_path(old_);
  }

  std::vector<uint32_t> draw() {
    std::vector<uint32_t> pixels;
    plat::beginScene();
    plat::clear(plat::argb(255, 1, 2, 3));
    menu_->onRender(0.0f);
    int w = 0, h = 0;
    EXPECT_TRUE(plat::readBackBuffer(pixels, &w, &h));
    plat::endScene();
    return pixels;
  }

  vhtest::TempDir dir_;
  fs::path old_;
  std::unique_ptr<cGra> game_;
  tShipList attackers_, defenders_;
  std::unique_ptr<cSeaBattle> battle_;
  cSeaBattleMenu* menu_ = nullptr;
};

// The bounding box of the pixels that differ between two pictures of the screen.
struct Box {
  int left = 100000, top = 100000, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
};
Box changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w) {
  Box box;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) {
      const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  return box;
}

TEST_F(SeaBattlePicture, AShipFillsItsCell) {
  const bool names = settings().showUnitNames;
  settings().showUnitNames = false;
  cJednostkaMorska* ship = attackers_.front();
  sHex* at = menu_->cell(ship->col, ship->row);
  ASSERT_NE(at, nullptr);
  const std::vector<uint32_t> with = draw();
  at->unit = nullptr;
  const std::vector<uint32_t> without = draw();
  at->unit = ship;
  settings().showUnitNames = names;
  // A cell is 166 world pixels wide with its margins, its hex about 110: the ship's counter
  // takes well over half of that (the map's counter, half of it, was lost in the water).
  const Box box = changed(with, without, 1024);
  EXPECT_GE(static_cast<float>(box.width()), 0.6f * 166.0f * menu_->zoom);
}

// The grid shows whose move it is: a ship of the side to move that may still fire, and a ship of
// the other side that may be shot at, each carries its marker in a top corner of its counter.
TEST_F(SeaBattlePicture, TheMarkersShowWhoMayFireAndWhoMayBeShotAt) {
  battle_->attackersToMove = true;
  struct Case {
    const char* what;
    cJednostkaMorska* ship;
    int flag;
  } const cases[] = {{"may still fire", attackers_.front(), SBF_READY_TO_FIRE},
                     {"may be shot at", defenders_.front(), SBF_TARGETABLE}};
  for (const Case& c : cases) {
    c.ship->battleFlags[static_cast<size_t>(c.flag)] = true;
    const std::vector<uint32_t> with = draw();
    c.ship->battleFlags[static_cast<size_t>(c.flag)] = false;
    const std::vector<uint32_t> without = draw();
    c.ship->battleFlags[static_cast<size_t>(c.flag)] = true;
    const Box box = changed(with, without, 1024);
    // A marker of a fifth of the counter's width at the battle's zoom: a few pixels square, whole.
    EXPECT_GE(box.width(), 5) << c.what;
    EXPECT_GE(box.bottom - box.top + 1, 5) << c.what;
    EXPECT_LE(box.width(), 20) << c.what;
  }
}

// The panel says whose move it is. Out of turn a click on one's own ship is refused, as it
// must be; once the other side has fired, the player's move, and the first click on an own
// ship, delivered as the window's messages, takes it.
TEST_F(SeaBattlePicture, ThePanelSaysWhoseMoveItIsAndTheFirstClickOnTheOwnShipTakesIt) {
  auto* line = dynamic_cast<CDXUTStatic*>(menu_->getControlById(cSeaBattleMenu::kMoveLine));
  ASSERT_NE(line, nullptr);
  auto frame = [this] { menu_->onFrameMove(0.0, 0.016f); };
  // A screen point of the cell, as the player clicks it.
  auto click = [this](int column, int row) {
    const int w = cMap::screenWidth(), h = cMap::screenHeight();
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 3) {
        int c = -1, r = -1;
        if (!seaBattleCellAt(x, y, w, h, menu_->zoom, menu_->viewX, menu_->viewY, &c, &r) || c != column ||
            r != row || menu_->getControlAtPoint(x, y))
          continue;
        const auto at = plat::makeLParam(x, y);
        plat::sendMessage(plat::WM_MOUSEMOVE, 0, at);
        plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        plat::sendMessage(plat::WM_LBUTTONUP, 0, at);
        return;
      }
    ADD_FAILURE() << "cell " << column << "," << row << " is not on the screen";
  };
  ASSERT_TRUE(battle_->attackersHuman);
  ASSERT_FALSE(battle_->defendersHuman);
  cJednostkaMorska* own = attackers_.front();
  ASSERT_GE(own->col, 0);

  // The computer's side moves first: the panel names it and asks for Fire.
  battle_->attackersToMove = false;
  battle_->pickRandomPair();
  ASSERT_NE(battle_->selectedDefender, nullptr);
  frame();
  const cCountry* computer = battle_->selectedDefender->getCountry();
  ASSERT_NE(computer, nullptr);
  EXPECT_NE(line->text.find(computer->translatedName().value_or(computer->name)), std::wstring::npos)
      << toUtf8(line->text);
  EXPECT_NE(line->text.find(L"Fire"), std::wstring::npos) << toUtf8(line->text);
  const cJednostkaMorska* shooter = battle_->selectedAttacker;
  click(own->col, own->row);
  EXPECT_EQ(menu_->shooterChosen, 0) << "not the player's move";
  EXPECT_FALSE(menu_->cell(own->col, own->row)->highlight & cSeaBattleMenu::kSelected);
  EXPECT_EQ(battle_->selectedAttacker, shooter);

  // Fire: the computer's ship shoots; now the player moves, and the panel says so.
  menu_->onKeyboard('M', true, false);
  ASSERT_TRUE(battle_->attackersToMove);
  frame();
  EXPECT_EQ(line->text, stringBase().getText("seabattle_move_yours"));
  click(own->col, own->row);
  EXPECT_EQ(menu_->selectedCell, menu_->cell(own->col, own->row));
  EXPECT_EQ(menu_->shooterChosen, 1);

  // The battle over: the panel sends the player back to the map.
  battle_->over = true;
  frame();
  EXPECT_EQ(line->text, stringBase().getText("seabattle_move_over"));
}

}  // namespace

// A ship's name reads at the grid's zoom: letters of the screen's size under its counter, light
// on a dark plate, on the open sea and on the pale carrier columns alike.
TEST_F(SeaBattlePicture, TheShipsNamesReadUnderTheirCounters) {
  const bool names = settings().showUnitNames;
  auto lum = [](uint32_t argb) {
    return ((argb >> 16) & 0xFF) * 3 + ((argb >> 8) & 0xFF) * 6 + (argb & 0xFF);
  };
  std::vector<cJednostkaMorska*> ships = {attackers_.front(), defenders_.front()};
  for (cJednostkaMorska* s : attackers_)
    if (s->type == UT_AIRCRAFT_CARRIER) ships.push_back(s);  // on a carrier column
  for (cJednostkaMorska* ship : ships) {
    SCOPED_TRACE(toUtf8(ship->name));
    // Only this ship on the grid, so that every change is its name's.
    std::vector<std::pair<sHex*, cUnit*>> others;
    for (int r = 0; r < cSeaBattleMenu::kGrid; ++r)
      for (int c = 0; c < cSeaBattleMenu::kGrid; ++c)
        if (sHex* h = menu_->cell(c, r); h->unit && h->unit != ship) {
          others.emplace_back(h, h->unit);
          h->unit = nullptr;
        }
    settings().showUnitNames = true;
    const std::vector<uint32_t> with = draw();
    settings().showUnitNames = false;
    const std::vector<uint32_t> without = draw();
    for (auto& [h, u] : others) h->unit = u;
    const Box box = changed(with, without, 1024);
    ASSERT_GE(box.right, 0) << "no name drawn";
    // Letters of the GUI's size: a plate at least as high as a 13-pixel font's line.
    EXPECT_GE(box.bottom - box.top + 1, 14);
    EXPECT_GE(box.width(), 20);
    int dark = 0, light = 0, all = 0, tallest = 0, run = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
      bool letters = false;
      for (int x = box.left; x <= box.right; ++x) {
        const int l = lum(with[static_cast<size_t>(y) * 1024 + x]);
        dark += l < 400;
        light += l > 2000;
        letters = letters || l > 2000;
        ++all;
      }
      run = letters ? run + 1 : 0;
      tallest = std::max(tallest, run);
    }
    EXPECT_GT(dark, all / 2) << "the plate";
    EXPECT_GT(light, 10) << "the letters";
    EXPECT_GE(tallest, 8) << "the letters' height in pixels";
  }
  settings().showUnitNames = names;
}
