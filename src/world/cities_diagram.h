#pragma once
// cCitiesDiagram: hand-made land and sea links between cities, built from the city list and
// "cities_diagram.csv" at every load. It answers land routes through friendly cities.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class cCity;

enum eCityLinkKind : int {
  CL_LAND = 0,
  CL_SEA = 1,
};

struct sCityLink {
  int target = -1;  // node index
  int kind = CL_LAND;
};

struct sCityNode {
  cCity* city = nullptr;  // not owned
  std::vector<sCityLink> links;
  bool scratch = false;
  bool visited = false;
  int aiScratch[10] = {};
};

class cCitiesDiagram {
 public:
  void clear() {
    nodes.clear();
    pairs.clear();
  }
  // One node per city, in order; each city's node index is its position.
  void build(const std::vector<cCity*>& cities);
  // Reads the links; on failure *error names the file and line and no link is kept.
  bool readLinks(std::string_view bytes, std::wstring_view fileName, std::wstring* error);
  std::string writeLinks() const;
  // The route over land links through cities the country or its allies hold, from the city
  // after `from` to `to`; false when there is none.
  bool findLandRoute(cCity* from, cCity* to, int countryId, std::vector<cCity*>& out);
  bool hasSeaLinkToFriendlyCity(int nodeIndex, int countryId) const;
  void resetNodeScratch();
  int nodeIndexOf(const cCity* city) const;

  std::vector<sCityNode> nodes;
  std::vector<std::pair<int, cCity*>> pairs;  // node index and city, in build order
};

// Builds the live game's diagram from its cities and the folder's "cities_diagram.csv", then
// the land distances of every city. False with *error naming the file and line.
bool loadCitiesDiagram(cCitiesDiagram& diagram, const std::filesystem::path& file, std::wstring* error);

}  // namespace vh
