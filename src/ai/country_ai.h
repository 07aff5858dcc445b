#pragma once
// cCountryAI: the computer player of one country. It plays its country's whole turn on the
// worker thread and hands every land-unit move to the main thread for its animation (game
// state 10), waiting until the main thread has finished it.
//
// Its planning grows with the computer opponent; until then a turn carries out the actions
// queued with planMove and planMessage (none: the turn ends at once).
#include <memory>
#include <vector>

#include "game/game_hooks.h"

namespace vh {

class cUnit;

class cCountryAI : public iCountryPlayer {
 public:
  explicit cCountryAI(int countryId) : countryId_(countryId) {}
  ~cCountryAI() override;
  cCountryAI(const cCountryAI&) = delete;
  cCountryAI& operator=(const cCountryAI&) = delete;

  void playTurn() override;

  int countryId() const { return countryId_; }
  // A move for the next turn: the unit walks to the hex (in its range or adjacent).
  void planMove(cUnit* unit, int column, int row) { planned_.push_back({unit, column, row, nullptr}); }
  // A message for the player: the dialog is pushed and the turn waits until it is closed.
  void planMessage(std::unique_ptr<iModalDialog> dialog) {
    planned_.push_back({nullptr, 0, 0, std::move(dialog)});
  }

 private:
  struct sPlannedMove {
    cUnit* unit;
    int column;
    int row;
    std::unique_ptr<iModalDialog> message;
  };
  int countryId_;
  std::vector<sPlannedMove> planned_;
};

}  // namespace vh
