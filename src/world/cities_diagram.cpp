#include "world/cities_diagram.h"

#include <deque>

#include "base/csv_reader.h"
#include "base/format.h"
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

bool friendlyTo(const cCity* city, int countryId) {
  int controller = city->getControllerId();
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

}  // namespace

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
  auto cityAt = [this](int c, int r) -> cCity* {
    for (const sCityNode& n : nodes)
      if (n.city && n.city->col == c && n.city->row == r) return n.city;
    return nullptr;
  };
  std::vector<std::pair<int, sCityLink>> added;
  for (const sDataLine& line : splitDataLines(bytes)) {
    if (line.text.size() <= 2 || line.text[0] == '#') continue;
    std::vector<std::wstring> fields;
    for (const std::string& f : splitNonEmptyFields(line.text)) fields.push_back(fromCp1252(f));
    sDiagramRow row;
    if (sLoadResult r = readCsvRow(diagramColumns(), fields, row, fileName, line.number); !r) {
      if (error) *error = r.message;
      return false;
    }
    if (row.kind != CL_LAND && row.kind != CL_SEA) {
      if (error) *error = wformat(L"%s line %i: unknown connection type %i", fileName, line.number, row.kind);
      return false;
    }
    cCity* first = cityAt(row.x1, row.y1);
    cCity* second = cityAt(row.x2, row.y2);
    if (!first || !second) {
      if (error)
        *error = wformat(L"%s line %i: %s", fileName, line.number,
                         formatText("critical_error_at_line_%i._no_city_at_given_coordinates", line.number));
      return false;
    }
    int target = nodeIndexOf(second);
    if (target < 0) {
      if (error)
        *error = wformat(L"%s line %i: %s", fileName, line.number,
                         formatText("critical_error._cannot_find_node_index_for_city_%s_(line_%i)",
                                    second->name, line.number));
      return false;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].city == first) added.push_back({static_cast<int>(i), sCityLink{target, row.kind}});
  }
  for (auto& [node, link] : added) nodes[static_cast<size_t>(node)].links.push_back(link);
  return true;
}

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

bool cCitiesDiagram::findLandRoute(cCity* from, cCity* to, int countryId, std::vector<cCity*>& out) {
  if (!from || !to) return false;
  out.clear();
  for (sCityNode& n : nodes) n.visited = false;
  if (from->landDistanceTo(*to) == -1) return false;
  if (!friendlyTo(from, countryId)) return false;
  int start = from->diagramNode, goal = to->diagramNode;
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
        for (int n = goal; n != start; n = parent[static_cast<size_t>(n)])
          out.insert(out.begin(), nodes[static_cast<size_t>(n)].city);
        return true;
      }
      queue.push_back(link.target);
    }
  }
  return false;
}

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
  for (cCity* c : cities) c->computeLandDistances();
  return true;
}

}  // namespace vh
