#pragma once
// cCommander: a commander of a country, attached to at most one unit of his kind. He raises
// the effectiveness of that unit and of the owner's units of his kind within his influence
// range. The model owns every commander and finds them by ID.
#include <string>
#include <string_view>

namespace vh {

class cUnit;

enum eCommanderState : int {
  CS_NOT_ASSIGNED = 0,
  CS_ON_WAY_TO_HQ = 1,
  CS_ASSIGNED = 2,
};

inline constexpr size_t kCommanderNameMax = 99;

class cCommander {
 public:
  cCommander() = default;

  void setName(std::wstring_view text);  // keeps at most kCommanderNameMax characters
  // Attaches the commander to the unit both ways; null detaches him. A commander who already
  // has a unit leaves it (with a warning when he is given another).
  void assignUnit(cUnit* u);
  // The effectiveness factor he gives at a hex distance: 1 + bonus on his own unit, a share of
  // the bonus within his influence range, the bare bonus beyond it.
  float getBonus(int distance) const;

  int id = 0;
  std::wstring name;
  int countryId = 0;
  int kind = 0;  // the unit category he may command
  int skill = 0;
  int experience = 0;
  int state = CS_NOT_ASSIGNED;  // eCommanderState
  cUnit* unit = nullptr;
};

}  // namespace vh
