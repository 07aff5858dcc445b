#pragma once
// cDialogJednostek: the units manager of the human player, listing one country's units on the
// map or waiting in the reserve, by category and type; it picks a unit on the map or deploys a
// reserve unit (hidden while the player clicks the hex).
#include <cstdint>
#include <vector>

#include "dialogs/dialog.h"

namespace vh {

class cCountry;
class cUnit;

struct cDialogJednostek : cDialog {
  static constexpr int kId = 480;
  enum eCategory : int { CAT_LAND = 0, CAT_AIR = 1, CAT_NAVAL = 2 };

  cDialogJednostek(int countryId, bool toDeploy);

  void onGuiEvent(int event, int controlId, CDXUTControl* control) override;
  void onKeyboard(unsigned key, bool keyDown, bool altDown) override;
  void onResume() override;

  // Rebuilds columns, type captions and rows, then selects the first row.
  void refill();
  // Selects the row of the unit with that ID (the first row for an ID below 1).
  void selectUnit(int unitId);
  void setMode(int newMode);
  void setCategory(int category);
  // The select / deploy button.
  void chooseSelected();
  int category() const;
  const std::vector<cUnit*>& rows() const { return rows_; }

  // Whether a unit of the category passes the masks (bit type mod 20; the artificial harbour
  // shares the bit of type 0).
  static bool passesTypeFilter(const cUnit& unit);
  // The reserve unit chosen for deployment, when it still waits in a reserve pool.
  static cUnit* chosenReserveUnit();

  // Kept between openings for the rest of the process.
  static int mode;  // 0 on the map, 1 to deploy
  static cUnit* selectedUnit;
  static uint32_t landTypeFilter, airTypeFilter, navalTypeFilter;
  static bool autoCenter;

  cCountry* country = nullptr;

 private:
  void centreOn(cUnit* unit);
  std::vector<cUnit*> rows_;
  unsigned listFont_ = 0;  // the list's own font, given back when the ships' page is left
};

}  // namespace vh
