#include "turn/sea_battle_screen.h"

namespace vh {

namespace {
class cNoSeaBattleScreen final : public iSeaBattleScreen {
 public:
  bool open(cSeaBattle&) override { return false; }
  bool isOpen(const cSeaBattle&) const override { return false; }
  void clearCellUnit(int, int) override {}
  void disableBattleButtons() override {}
  void abandon(const cSeaBattle&) override {}
};

iSeaBattleScreen* g_screen = nullptr;
}  // namespace

iSeaBattleScreen& noSeaBattleScreen() {
  static cNoSeaBattleScreen none;
  return none;
}

void setSeaBattleScreen(iSeaBattleScreen& screen) { g_screen = &screen; }

iSeaBattleScreen& seaBattleScreen() { return g_screen ? *g_screen : noSeaBattleScreen(); }

}  // namespace vh
