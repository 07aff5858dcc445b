/*
 * Defines the service through which the battle reaches its screen, with a fallback that refuses to
 * open, so the battle is fought automatically.
 */
#include "turn/sea_battle_screen.h"

namespace vh {

namespace {
class cNoSeaBattleScreen final : public iSeaBattleScreen {
 public:
  bool open(cSeaBattle&) override { return false; }
  bool isOpen(const cSeaBattle&) const override { return false; }
  void clearSeaBattleCell(int, int) override {}
  void disableBattleButtons() override {}
  void abandon(const cSeaBattle&) override {}
};
}  // namespace

VH_DEFINE_SERVICE(iSeaBattleScreen, seaBattleScreen, cNoSeaBattleScreen)

}  // namespace vh
