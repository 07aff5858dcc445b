#pragma once
// cConvoysManager: the standing convoys of every country between its ports, held by the game
// object, executed once per end of an impulse inside the owner's supply pass. A convoy carries
// either supplies or production points over the sea graph; each execution leaves a result
// record that becomes a report and is shown in the convoy results dialog.
#include <string>
#include <string_view>
#include <vector>

#include "base/load_result.h"
#include "countries/convoys.h"
#include "turn/supply.h"

namespace vh {

class cCity;
class cCountry;

enum eConvoyKind : int { CK_SUPPLY = 0, CK_RESOURCES = 1 };

struct sConvoyResult {
  std::wstring departureName;
  std::wstring arrivalName;
  std::wstring cargo;
  int pointsNeeded = 0;
  int pointsUsed = 0;
  int pointsLost = 0;
  std::wstring outcome;
  std::wstring details;
};

class cKonwoj {
 public:
  // Takes the game's next convoy ID (0 without a game).
  cKonwoj();
  // A convoy read from a file keeps its stored ID.
  explicit cKonwoj(int storedId) : id(storedId) {}

  // One voyage: out gets its result; groups and sources are the owner's supply lists.
  void execute(sConvoyResult& out, const Topography& groups, const SupplySourceList& sources);

  int id = 0;
  int ownerId = 0;
  cCity* departure = nullptr;
  cCity* arrival = nullptr;
  int kind = CK_SUPPLY;
  int value = 0;
  int departurePortSize = 0;
  // Of the last execution.
  int unitsCounted = 0;
  float transportCost = 0.0f;
  const CityGroup* arrivalGroup = nullptr;
  std::vector<int> route;
};

class cConvoysManager : public iConvoysManager {
 public:
  cConvoysManager() = default;

  int createSupplyConvoy(cCity* from, cCity* to, int countryId) override;
  int createConvoyBetweenNodes(int departureNodeId, int destinationNodeId, int countryId);
  // The cities on the two hexes (no port test); -1 when a hex holds no city.
  int addConvoy(int countryId, int kind, int value, int fromCol, int fromRow, int toCol, int toRow);
  void removeConvoys(int countryId, int kind, int fromCol, int fromRow, int toCol, int toRow);
  void removeFirstConvoy(int countryId) override;
  bool hasConvoyToCity(const cCity* city, int countryId) const override;
  // Both mark the ports a convoy of the country may leave from (sail to) and count them.
  int markPortNodesOfCountry(const cCountry& country);
  int markDestinationPortNodes(const cCountry& country, int excludedNodeId);

  void executeCountryConvoys(int countryId, const Topography& groups, const SupplySourceList& sources);

  // "convoys.csv" of the folder pattern (one %s); the list is replaced only on success.
  sLoadResult load(std::wstring_view pathPattern);
  // The same with the loader's fatal path on a failure.
  void loadFromCsv(std::wstring_view pathPattern);
  std::string text() const;
  sLoadResult write(std::wstring_view folder) const;
  void writeConvoys(std::wstring_view folder) const;
  // Sizes both vectors to the number of countries (new entries empty).
  void resize(int countries);
  void clear() {
    convoys.clear();
    results.clear();
    toldFull_ = false;
  }

  std::vector<cKonwoj>* of(int countryId);
  const std::vector<cKonwoj>* of(int countryId) const;
  const std::vector<sConvoyResult>* resultsOf(int countryId) const;
  int convoyCount() const;

  std::vector<std::vector<cKonwoj>> convoys;        // per country ID - 1
  std::vector<std::vector<sConvoyResult>> results;  // per country ID - 1

 private:
  int append(cKonwoj convoy);
  bool toldFull_ = false;  // the convoys' bound was logged
};

}  // namespace vh
