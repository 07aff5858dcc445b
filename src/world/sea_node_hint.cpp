// The hint box's content over a sea node's marker: the node's name, a port's present and
// largest size, and the ships there counted by type for each side the viewer may know of.
#include <string>
#include <vector>

#include "base/format.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "platform/font.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// Pixel measures shared by getSize and draw, so a row or column added in one has to be added in
// the other or text runs outside the frame.
constexpr int kPad = 8, kLine = 18, kTypeColumn = 140, kCountColumn = 56;
constexpr plat::Color kShadow = 0xFF000000u, kText = 0xFFFFFFFFu, kTitle = 0xFFFFE9A0u;
// Indexed by eShipGroup value, so the order must follow that enum.
constexpr const char* kGroupKeys[3] = {"seanode_hint_own", "seanode_hint_allied", "seanode_hint_enemy"};
// Indexed by ship type minus 40, the same index as the second one of shipCounts.
constexpr const char* kTypeKeys[kShipTypes] = {
    "unit_subtype_aircraft_carrier", "unit_subtype_battleship", "unit_subtype_cruiser",
    "unit_subtype_submarine",        "unit_subtype_cargo",      "unit_subtype_amphibious"};

bool isPort(const sWezelGrafuMorz& node) { return node.kind != SNK_SEA_ZONE; }

// Text drawn twice like the map's labels: the shadow one pixel right and down, then the colour.
void drawShadowed(plat::Font& font, const std::wstring& text, int x, int y, int w, unsigned format,
                  plat::Color colour) {
  plat::Sprite* sprite = getDialogResourceManager()->sprite();  // the hint box's open batch
  // The shadow goes first so that the coloured text lies over it.
  RECT shadow{x + 1, y + 1, x + 1 + w, y + 1 + kLine};
  font.drawText(sprite, text, &shadow, format | plat::DT_VCENTER | plat::DT_SINGLELINE, kShadow);
  RECT r{x, y, x + w, y + kLine};
  font.drawText(sprite, text, &r, format | plat::DT_VCENTER | plat::DT_SINGLELINE, colour);
}

// Lines above the group headings: the name, and for a port its size. This must match what draw
// puts there.
int headerLines(const sWezelGrafuMorz& node) { return isPort(node) ? 2 : 1; }

}  // namespace

// Picks the columns for both getSize and draw. A sea zone gets all three groups; a port gets own
// and allied, or enemy alone, depending on who controls its main hex.
std::vector<int> sWezelGrafuMorz::hintGroups() const {
  if (!isPort(*this)) return {SG_OWN, SG_ALLIED, SG_ENEMY};
  const cModel* m = gModel();
  const int viewer = m ? m->seaGraph.viewingCountryId : 0;
  // Without a model, map or hex the holder stays 0, and the port then shows the enemy column only.
  const sHex* main = m && m->map ? m->map->getHex(mainColumn, mainRow) : nullptr;
  const int holder = main ? main->controllerId : 0;
  const cCountry* v = m && viewer > 0 && viewer <= m->countryCount() ? m->country(viewer) : nullptr;
  // The test against 0 is needed because the viewer may be 0 too, and an unheld port would
  // otherwise match it as friendly.
  const bool friendly = holder != 0 && (holder == viewer || (v && v->isAlliedWith(holder)));
  if (friendly) return {SG_OWN, SG_ALLIED};
  return {SG_ENEMY};
}

// Fills the caller's array and returns it. A sea zone gives 16 + 140 + 3 * 56 = 324 wide and 16 +
// 8 * 18 = 160 high; a port in enemy hands gives 212 by 178.
int* sWezelGrafuMorz::getSize(int size[2]) {
  const int columns = static_cast<int>(hintGroups().size());
  size[0] = 2 * kPad + kTypeColumn + columns * kCountColumn;
  // The added 1 is the row of group headings.
  size[1] = 2 * kPad + (headerLines(*this) + 1 + kShipTypes) * kLine;
  return size;
}

void sWezelGrafuMorz::draw(float x, float y) {
  if (settings().hideFleetPopup) return;
  plat::Font* font = guiFontTable[0].font.get();
  int size[2] = {0, 0};
  getSize(size);
  drawHintFrame(getDialogResourceManager()->sprite(), x, y, size[0], size[1]);
  if (!font) return;
  const int left = static_cast<int>(x) + kPad;
  int top = static_cast<int>(y) + kPad;
  drawShadowed(*font, name, left, top, size[0] - 2 * kPad, plat::DT_LEFT, kTitle);
  top += kLine;
  if (isPort(*this)) {
    drawShadowed(*font, formatText("seanode_hint_port_size", sizeCurrent, sizeMax), left, top,
                 size[0] - 2 * kPad, plat::DT_LEFT, kText);
    top += kLine;
  }
  const std::vector<int> groups = hintGroups();
  // The column follows g but the heading follows groups[g]: at an enemy port, g = 0 puts heading 2
  // in the first column.
  for (size_t g = 0; g < groups.size(); ++g)
    drawShadowed(*font, stringBase().getText(kGroupKeys[groups[g]]),
                 left + kTypeColumn + static_cast<int>(g) * kCountColumn, top, kCountColumn, plat::DT_CENTER,
                 kTitle);
  top += kLine;
  for (int t = 0; t < kShipTypes; ++t, top += kLine) {
    drawShadowed(*font, stringBase().getText(kTypeKeys[t]), left, top, kTypeColumn, plat::DT_LEFT, kText);
    for (size_t g = 0; g < groups.size(); ++g)
      drawShadowed(*font, wformat(L"%i", shipCounts[static_cast<size_t>(groups[g])][static_cast<size_t>(t)]),
                   left + kTypeColumn + static_cast<int>(g) * kCountColumn, top, kCountColumn,
                   plat::DT_CENTER, kText);
  }
}

}  // namespace vh
