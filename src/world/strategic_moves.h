#pragma once
// cStrategicMovesManager: for every country its land topography (groups of cities linked
// over land its side holds) and rail topography (groups linked by railway), set by the supply
// phase of every end of impulse. Units move strategically within one group.
#include <string>
#include <vector>

namespace vh {

class cCity;
class cUnit;
struct sHex;

using CityGroup = std::vector<cCity*>;
using Topography = std::vector<CityGroup>;

class cStrategicMovesManager {
 public:
  // Sizes both lists to the number of countries (new entries empty).
  void init();
  // Empties every topography, then init.
  void reset();
  void clearAll() {
    land_.clear();
    rail_.clear();
  }
  void setLandTopography(int countryId, const Topography& topography);
  void setRailTopography(int countryId, const Topography& topography);
  const Topography& getLandGroups(int countryId) const;
  const Topography& getRailGroups(int countryId) const;
  bool areRailConnected(int countryId, const cCity* a, const cCity* b) const;
  bool canMoveStrategically(const cUnit* unit, const cCity* city) const;
  void markHex(int column, int row);
  void markStrategicMoveTargets(const cUnit* unit);
  int markRailReachableHexes(const cUnit* unit, bool mark);
  bool collectRailReachableHexes(const cUnit* unit, std::vector<sHex*>& out);

  // "topography.csv" of a saved game: the land topographies; reading it empties the railway
  // groups. The same form holds the railway groups in a save's "rail_topography.csv".
  enum class eGroups { Land, Rail };
  std::string writeTopographyFile(eGroups which = eGroups::Land) const;
  bool readTopographyFile(std::string_view bytes, std::wstring_view fileName, std::wstring* error,
                          eGroups which = eGroups::Land);

 private:
  void setTopography(std::vector<Topography>& list, int countryId, const Topography& topography, bool rail);
  std::vector<Topography> land_;
  std::vector<Topography> rail_;
};

}  // namespace vh
