/*
 * Keeps a directed graph of cities, one node for each entry of the city list, with links of a land
 * or sea kind read from csv text. loadCitiesDiagram sets the order: build makes the nodes and
 * numbers the cities, readLinks adds the links, and the land distances come last because they walk
 * those links. Route queries then use the distances as a quick refusal before searching. Nodes
 * hold plain city pointers and cities hold node positions, so a changed city list needs the whole
 * load again.
 */
#include "world/cities_diagram.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "base/csv_rows.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/record_table.h"
#include "base/string_base.h"
#include "base/text.h"
#include "world/city.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

struct sDiagramRow {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, kind = 0;
};

using DiagramCol = sCsvColumn<sDiagramRow>;
// cities_diagram.csv, one line a column (the first header starts with a space after '#').
const DiagramCol kDiagramColumns[] = {
    DiagramCol::member<&sDiagramRow::x1>(L" City 1 X coord."),
    DiagramCol::member<&sDiagramRow::y1>(L"City 1 Y coord."),
    DiagramCol::member<&sDiagramRow::x2>(L"City 2 X coord."),
    DiagramCol::member<&sDiagramRow::y2>(L"City 2 Y coord."),
    DiagramCol::member<&sDiagramRow::kind>(L"Connection type (0-land 1-sea)"),
};
std::span<const DiagramCol> diagramColumns() { return kDiagramColumns; }

// Column in the upper 32 bits, row in the lower: (2, 3) gives 2 * 2^32 + 3. The casts through
// uint32_t keep a negative row from spreading its sign bits over the column's half.
int64_t hexKey(int column, int row) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32 |
                              static_cast<uint32_t>(row));
}

// Direction matters: the question is whom countryId counts as allied, not the reverse. Controller
// 0 means nobody and is refused first.
bool friendlyTo(const cCity* city, int countryId) {
  int controller = city->getControllerId();
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

}  // namespace

// Drops all links too, so readLinks must follow. A city listed twice keeps the later position in
// diagramNode, which is also what nodeIndexOf returns for it.
void cCitiesDiagram::build(const std::vector<cCity*>& cities) {
  clear();
  nodes.resize(cities.size());
  for (size_t i = 0; i < cities.size(); ++i) {
    nodes[i].city = cities[i];
    cities[i]->diagramNode = static_cast<int>(i);
    pairs.emplace_back(static_cast<int>(i), cities[i]);
  }
}

int cCitiesDiagram::nodeIndexOf(const cCity* city) const {
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (it->second == city) return it->first;
  return -1;
}

bool cCitiesDiagram::readLinks(std::string_view bytes, std::wstring_view fileName, std::wstring* error) {
  // Each row names two cities by their hexes: the first node of each hex, and each city's node
  // as nodeIndexOf finds it, are looked up once for the file rather than searched for every row.
  std::unordered_map<int64_t, size_t> firstNodeAt;
  // try_emplace keeps the first node when two cities share a hex, while the assignment into nodeOf
  // below keeps the last pair, matching nodeIndexOf's backward search.
  for (size_t i = 0; i < nodes.size(); ++i)
    if (const cCity* c = nodes[i].city) firstNodeAt.try_emplace(hexKey(c->col, c->row), i);
  std::unordered_map<const cCity*, int> nodeOf;
  for (const auto& [index, city] : pairs) nodeOf[city] = index;
  auto nodeAt = [&](int c, int r) -> const size_t* {
    auto it = firstNodeAt.find(hexKey(c, r));
    return it == firstNodeAt.end() ? nullptr : &it->second;
  };
  // Links wait here until the whole text has passed, so a bad last row leaves the nodes as they
  // were.
  std::vector<std::pair<int, sCityLink>> added;
  cCsvRows rows(bytes, false, {limits::kMostCityLinks, L"links between cities"});
  for (const sCsvRow& line : rows) {
    if (line.text.size() <= 2) continue;
    sDiagramRow row;
    if (sLoadResult r = readCsvRow(diagramColumns(), line.fields, row, fileName, line.line); !r) {
      if (error) *error = r.message;
      return false;
    }
    if (row.kind != CL_LAND && row.kind != CL_SEA) {
      if (error) *error = wformat(L"%s line %i: unknown connection type %i", fileName, line.line, row.kind);
      return false;
    }
    const size_t* first = nodeAt(row.x1, row.y1);
    const size_t* second = nodeAt(row.x2, row.y2);
    if (!first || !second) {
      if (error)
        *error = wformat(L"%s line %i: %s", fileName, line.line,
                         formatText("critical_error_at_line_%i._no_city_at_given_coordinates", line.line));
      return false;
    }
    const cCity* secondCity = nodes[*second].city;
    auto target = nodeOf.find(secondCity);
    if (target == nodeOf.end()) {
      if (error)
        *error = wformat(L"%s line %i: %s", fileName, line.line,
                         formatText("critical_error._cannot_find_node_index_for_city_%s_(line_%i)",
                                    secondCity->name, line.line));
      return false;
    }
    // Stored at the first city only. A connection usable both ways needs a second row with the
    // cities swapped.
    added.push_back({static_cast<int>(*first), sCityLink{target->second, row.kind}});
  }
  if (sLoadResult r = rows.refusal(fileName); !r) {
    if (error) *error = r.message;
    return false;
  }
  for (auto& [node, link] : added) nodes[static_cast<size_t>(node)].links.push_back(link);
  return true;
}

// Rows come out grouped by source node, so their order can differ from the text that was read.
// Each link's target must still be a valid node with a city.
std::string cCitiesDiagram::writeLinks() const {
  // Each line, the header too, ends with its line break.
  std::wstring out = csvHeaderLine(diagramColumns()) + L"\r\n";
  for (const sCityNode& n : nodes)
    for (const sCityLink& l : n.links) {
      const cCity* to = nodes[static_cast<size_t>(l.target)].city;
      sDiagramRow row{n.city->col, n.city->row, to->col, to->row, l.kind};
      out += writeCsvRowJoined(diagramColumns(), row) + L"\r\n";
    }
  return toCp1252(out);
}

// Breadth-first search, so the route has the fewest links. Both ends and every city between must
// be friendly. The same city as start and goal gives false, since the start is marked visited
// before the search. The marks live in the shared nodes, so two searches must not overlap.
bool cCitiesDiagram::findLandRoute(cCity* from, cCity* to, int countryId, std::vector<cCity*>& out) {
  if (!from || !to) return false;
  out.clear();
  for (sCityNode& n : nodes) n.visited = false;
  // landHops ignores who controls the cities, so -1 here rules out a route for any country. It
  // needs computeLandDistances to have run since the links were read.
  if (from->landDistanceTo(*to) == -1) return false;
  if (!friendlyTo(from, countryId)) return false;
  int start = from->diagramNode, goal = to->diagramNode;
  // A city can keep its old node number after the diagram is cleared; this stops it from indexing
  // past the nodes.
  if (start < 0 || start >= static_cast<int>(nodes.size())) return false;
  std::vector<int> parent(nodes.size(), -1);
  std::deque<int> queue{start};
  nodes[static_cast<size_t>(start)].visited = true;
  while (!queue.empty()) {
    int m = queue.front();
    queue.pop_front();
    for (const sCityLink& link : nodes[static_cast<size_t>(m)].links) {
      if (link.kind != CL_LAND) continue;
      sCityNode& p = nodes[static_cast<size_t>(link.target)];
      if (p.visited || !p.city || !friendlyTo(p.city, countryId)) continue;
      p.visited = true;
      parent[static_cast<size_t>(link.target)] = m;
      if (link.target == goal) {
        // Walks the parents back from the goal, inserting at the front and leaving out the start.
        // For 0 -> 3 -> 5, parent[5] is 3 and parent[3] is 0, so out becomes the cities of nodes 3
        // and 5.
        for (int n = goal; n != start; n = parent[static_cast<size_t>(n)])
          out.insert(out.begin(), nodes[static_cast<size_t>(n)].city);
        return true;
      }
      queue.push_back(link.target);
    }
  }
  return false;
}

// Looks one outgoing sea link away and does not ask who holds the city at nodeIndex itself.
bool cCitiesDiagram::hasSeaLinkToFriendlyCity(int nodeIndex, int countryId) const {
  if (nodeIndex < 0 || nodeIndex >= static_cast<int>(nodes.size())) return false;
  for (const sCityLink& l : nodes[static_cast<size_t>(nodeIndex)].links) {
    if (l.kind != CL_SEA) continue;
    const cCity* c = nodes[static_cast<size_t>(l.target)].city;
    if (c && friendlyTo(c, countryId)) return true;
  }
  return false;
}

void cCitiesDiagram::resetNodeScratch() {
  for (sCityNode& n : nodes) {
    n.scratch = false;
    for (int& v : n.aiScratch) v = 0;
  }
}

bool loadCitiesDiagram(cCitiesDiagram& diagram, const std::filesystem::path& file, std::wstring* error) {
  cModel* game = gModel();
  if (!game || !game->map) {
    if (error) *error = formatText("error_while_reading_cities_diagram._cannot_retrieve_map_pointer._end.");
    return false;
  }
  logLine(L"Otwieram plik z diagramem miast ze ścieżką...");  // as meant, not mis-decoded
  logLine(L"%s", pathToWide(file));
  std::vector<cCity*> cities;
  for (cCity* c : pointers(game->cities)) cities.push_back(c);
  diagram.build(cities);
  std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) {
    logLine(L"Blad otwarcia pliku! (nie istnieje?)");
    diagram.clear();
    if (error) *error = unreadableFileText(file);
    return false;
  }
  logLine(L"Otwarcie OK");
  if (!diagram.readLinks(*bytes, pathToWide(file), error)) {
    diagram.clear();
    return false;
  }
  // Runs only after every link is in place. computeLandDistances reads the model's own
  // citiesDiagram, not the parameter, so the diagram passed in has to be that one.
  for (cCity* c : cities) c->computeLandDistances();
  return true;
}

}  // namespace vh
