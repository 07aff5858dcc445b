#pragma once
// cCity: a city on one hex. Its controller, owner and original owner are those of its hex.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/service.h"
#include "world/map.h"

namespace vh {

class cUnit;
struct sCombatResult;
struct sHexDrawContext;

enum eCityType : int {
  CT_SUPPLY = 0,
  CT_NORMAL = 1,
  CT_SUPPLY_PORT = 2,
  CT_PORT = 3,
  CT_RESOURCES = 4,
};

// Cities are copied (the copy keeps only the stored values), never assigned or moved.
class cCity {  // NOLINT(cppcoreguidelines-special-member-functions)
 public:
  cCity() = default;
  ~cCity() = default;
  // A copy takes the stored values and the diagram node; the per-country vectors start empty.
  cCity(const cCity& other);
  cCity& operator=(const cCity&) = delete;

  const std::wstring& getName() const { return name; }
  bool isPort() const { return type == CT_SUPPLY_PORT || type == CT_PORT; }
  bool isSupplySource() const { return type == CT_SUPPLY || type == CT_SUPPLY_PORT; }
  int getControllerId() const;
  int getOwnerId() const;
  int getOriginalOwnerId() const;
  std::wstring getTypeText() const;
  // The first sea node whose main hex is the city's; a port without one is fatal.
  int getSeaNodeId() const;

  // Where a unit of the country can be placed at this city; (-1, -1) when nowhere.
  sMapPos findDeployHex(sMapPos* out, int countryId) const;
  bool hasNoFreeNeighbour() const;
  bool isBesieged() const;
  // The siege check of the end of an impulse; the report text is replaced.
  void checkSiege(std::wstring& report);

  // Land hops over the cities diagram to every diagram node (-1: no land link).
  void computeLandDistances();
  int landDistanceTo(const cCity& other) const;
  bool hasLandLinkToSupplySource() const;

  void strategicBombardment(sCombatResult& result, cUnit* attacker);
  void nuclearStrike(sCombatResult& result);
  // The end of an impulse rebuilds one point of bombing damage.
  void rebuildBombingDamage();
  // The city's marks on its hex at (x, y): the appearance's base, port, supply and flag marks,
  // the victory and production points and the name (map_marks.cpp).
  void draw(const sHex& hex, const sHexDrawContext& ctx, float x, float y) const;

  int col = 0;
  int row = 0;
  std::wstring name;
  int type = CT_NORMAL;
  int victoryPoints = 0;
  float productionPoints = 0;
  int supply = 0;
  std::vector<int> supplyInfo;   // per country ID - 1, kept by the supply code
  std::vector<bool> convoyInfo;  // per country ID - 1, kept by the convoy code
  int reserved = 0;
  int bombingLosses = 0;      // production points still to be rebuilt
  int diagramNode = -1;       // cities-diagram node index
  std::vector<int> landHops;  // per diagram node
  bool visited = false;       // scratch of the diagram searches
};

// cities.csv: the game's cities in file order. On failure *error names the file and line and
// the list is left unchanged.
// Rows with fewer than 8 fields are skipped with a warning (logged and listed).
bool readCitiesFile(const std::filesystem::path& file, std::vector<std::unique_ptr<cCity>>& cities,
                    std::wstring* error, std::vector<std::wstring>* warnings = nullptr);
bool readCitiesText(std::string_view bytes, std::wstring_view fileName,
                    std::vector<std::unique_ptr<cCity>>& cities, std::wstring* error,
                    std::vector<std::wstring>* warnings = nullptr);
// The file as a saved game holds it: rows after CR LF, each ending with ';'.
std::string writeCitiesText(const std::vector<std::unique_ptr<cCity>>& cities);
// Puts each city on its hex of the live map (the hex's city pointer).
void placeCitiesOnMap();

// Where a city's reports go: the game's reports list. Without the game they go to the log.
class iCityReports {
 public:
  virtual ~iCityReports() = default;
  virtual void addReport(int type, int countryId, int column, int row, const std::wstring& text) = 0;
};
VH_DECLARE_SERVICE(iCityReports, cityReports);

}  // namespace vh
