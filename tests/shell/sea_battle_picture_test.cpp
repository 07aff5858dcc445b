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
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "gui/device_objects.h"
#include "gui/layout.h"
#include "menus/sea_battle_menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "world/camera.h"
#include "world/fleet.h"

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

}  // namespace
