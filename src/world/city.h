#pragma once
// cCity: a city on one hex. Its controller, owner and original owner are those of its hex.
#include <string>

namespace vh {

enum eCityType : int {
  CT_SUPPLY = 0,
  CT_NORMAL = 1,
  CT_SUPPLY_PORT = 2,
  CT_PORT = 3,
  CT_RESOURCES = 4,
};

class cCity {
 public:
  const std::wstring& getName() const { return name; }
  bool isPort() const { return type == CT_SUPPLY_PORT || type == CT_PORT; }
  int getControllerId() const;
  int getOwnerId() const;
  int getOriginalOwnerId() const;

  int col = 0;
  int row = 0;
  std::wstring name;
  int type = CT_NORMAL;
  int victoryPoints = 0;
  float productionPoints = 0;
  int supply = 0;
};

}  // namespace vh
