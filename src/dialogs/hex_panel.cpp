// The hex panel: what stands on the selected hex, who holds it, its weather and terrain, and
// the one action it offers: an artificial harbour on a friendly coastal land hex.
#include <algorithm>

#include "base/format.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "game/gra.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/sea_graph.h"

namespace vh {

namespace {
// The value boxes that refresh resets to a dash together when no hex is selected.
constexpr int kValueIds[] = {403, 405, 407, 409, 411, 413, 415, 417, 419};
constexpr int kMulberryIcon = 421;

const wchar_t* text(const char* key) { return stringBase().getText(key); }

// The first check the hex fails, as its hint key; null when all pass.
const char* mulberryRefusal(const sHex& hex, const cCountry* c) {
  // The order decides which hint the player sees: a hex that fails several checks shows only the
  // first, so the lasting obstacles of terrain come before occupation, ownership and cost.
  if (!hex.isLand()) return "hexpanel_mulberry_hint_not_land_hex";
  if (!hex.isCoastal()) return "hexpanel_mulberry_hint_not_coastal_hex";
  if (hex.unit) return "hexpanel_mulberry_hint_occupied";
  const cModel* model = gGame();
  const int k = hex.controllerId;
  // Controller id 0 means nobody holds the hex, which is never friendly. Otherwise the hex must be
  // the country's own or held by an ally it is not at war with. A null country also ends here as
  // not friendly, which is what lets the cost check below use c without testing it.
  const bool friendly =
      k != 0 && c && (k == c->id || (model && !model->relations.isAtWar(k, c->id) && c->isAlliedWith(k)));
  if (!friendly) return "hexpanel_mulberry_hint_not_friendly_hex";
  // A balance equal to the cost is enough: with a cost of 20, exactly 20 points pass and 19.5 are
  // refused.
  if (!(c->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry) <= c->productionPoints))
    return "hexpanel_mulberry_hint_not_enough_pp";
  return nullptr;
}
}  // namespace

// Each row pairs a label with its value box, and the boxes start with a dash until refresh has a
// hex to describe. The table's order is the order of creation, not of the ids.
cHexPanel::cHexPanel() : cPanel(401) {
  const struct {
    int label;
    const char* key;
    int value;
    const char* hint;
  } rows[] = {{402, "hex_panel_name", 403, "hex_panel_name_hint"},
              {404, "hex_panel_additional_info", 405, "hex_panel_additional_info_hint"},
              {406, "hex_panel_supply", 407, "hex_panel_supply_hint"},
              {410, "hex_panel_victory_points", 411, "hex_panel_victory_points_hint"},
              {408, "hex_panel_production_points", 409, "hex_panel_production_points_hint"},
              {412, "hex_panel_controller", 413, "hex_panel_controller_hint"},
              {414, "hex_panel_owner", 415, "hex_panel_owner_hint"},
              {416, "hex_panel_fortification", 417, "hex_panel_fortification_hint"},
              {418, "hex_panel_weather", 419, "hex_panel_weather_hint"}};
  for (const auto& r : rows) addLabeledEditBox(&dialog, r.value, L"-", text(r.hint), r.label, text(r.key));
  // A port's name with its size and a terrain with its position in the condensed font, to fit.
  for (int id : {403, 405}) useCondensedFont(id);
  // The icon starts disabled, so no click can act before refresh has judged a selected hex.
  if (CDXUTIcon* icon = atlasIcon(kMulberryIcon, 1700, 1100, 1732, 1132, text("hexpanel_mulberry_hint")))
    icon->setEnabled(false);
}

// Rewrites the panel from the selected hex and the current country. Every branch for the place
// sets the same five controls, 402, 403, 407, 409 and 411, so that nothing from the previously
// shown hex remains; a new branch must do the same.
void cHexPanel::refresh() {
  ++refreshes;
  cGra* game = gGame();
  const sHex* hex = game ? game->temp.selectedHex : nullptr;
  const cCountry* c = game ? game->temp.currentCountry : nullptr;
  CDXUTControl* icon = dialog.getControlById(kMulberryIcon);
  if (!hex) {
    setStaticText(402, L"-");
    for (int id : kValueIds) setEditText(id, L"-");
    if (icon) icon->setEnabled(false);
    // Nothing to show: hidden when panels show themselves, else left as the player set it.
    if (settings().autoShowingPanels) setHidden(true);
    return;
  }
  // 1. The place.
  if (const cCity* city = hex->city) {
    const int t = city->type;
    // The test relies on the order of the city type values: everything up to CT_NORMAL reads as a
    // city, and what is neither that nor a resource site reads as a port.
    setStaticText(402, text(t <= CT_NORMAL      ? "hex_panel_name_city"
                            : t == CT_RESOURCES ? "hex_panel_name_resources"
                                                : "hex_panel_name_port"));
    if (city->isPort()) {
      // The port's size lives in the sea graph, so the node is looked up by the hex's coordinates.
      // Without a node the size is shown as 0.
      const sWezelGrafuMorz* node =
          game->seaGraph.getNode(game->seaGraph.findNodeAtHex(hex->column, hex->row));
      setEditText(403, formatText("hex_panel_city_name_port", city->name, node ? node->sizeCurrent : 0));
    } else {
      setEditText(403, city->name);
    }
    const cCountry* controller = hex->getController();
    // A supply source shows the maximum supply level from its controller's constants instead of
    // the city's own figure, or 0 when nobody controls it.
    if (t == CT_SUPPLY || t == CT_SUPPLY_PORT)
      setEditText(407,
                  formatText("hex_panel_supply_main_source",
                             controller ? controller->consts.getInt(kSlot_SupplyLevels_MaximumSupply) : 0));
    else if (t == CT_RESOURCES)
      setEditText(407, L"-");
    else {
      // Country ids start at 1 and the list at 0, so controller 3 reads supplyInfo[2]. The guard
      // keeps an id of 0 from wrapping round to a huge index, and a list too short for the
      // controller gives 0.
      const size_t k = hex->controllerId > 0 ? static_cast<size_t>(hex->controllerId - 1) : 0;
      const int forController = k < city->supplyInfo.size() ? city->supplyInfo[k] : 0;
      setEditText(407, wformat(L"%i (%i)", forController, city->supply));
    }
    // Resource sites show one figure. Other cities show the present output and what it would be
    // without bombing losses: 3 points with 2 lost reads 3.0/5.0.
    if (t == CT_RESOURCES)
      setEditText(409, wformat(L"%.1f", static_cast<double>(city->productionPoints)));
    else
      setEditText(409, wformat(L"%.1f/%.1f", static_cast<double>(city->productionPoints),
                               static_cast<double>(city->productionPoints +
                                                   static_cast<float>(city->bombingLosses))));
    setEditText(411, wformat(L"%i", city->victoryPoints));
  } else if (const sWezelGrafuMorz* node =
                 hex->seaZoneId && hex->isWater() ? game->seaGraph.getNode(hex->seaZoneId) : nullptr) {
    // Only a water hex without a city gets here, and only when its non-zero zone id leads to a
    // node. A land hex that carries a zone id takes the branch below.
    setStaticText(402, text("hex_panel_name_sea_zone"));
    setEditText(403, node->name);
    for (int id : {407, 409, 411}) setEditText(id, L"-");
  } else {
    setStaticText(402, L"-");
    for (int id : {403, 407, 409, 411}) setEditText(id, L"-");
  }
  // 2.-4. Holders, fortification, weather.
  const cCountry* controller = hex->getController();
  const cCountry* owner = hex->getOwner();
  setEditText(413, controller ? controller->getDisplayName() : L"-");
  setEditText(415, owner ? owner->getDisplayName() : L"-");
  // No fortification is shown as a dash rather than as 0.
  setEditText(417,
              hex->fortification ? wformat(L"%i", static_cast<int>(hex->fortification)) : std::wstring(L"-"));
  // Weather is given for land only, and any value other than 1 or 2 reads as good.
  if (hex->isLand())
    setEditText(419, text(hex->weather == 1   ? "weather_snow"
                          : hex->weather == 2 ? "weather_mud"
                                              : "weather_good"));
  else
    setEditText(419, L"-");
  // 5. Terrain and coordinates.
  static const char* const kTerrain[] = {
      "hex_panel_additional_info_water",    "hex_panel_additional_info_plain",
      "hex_panel_additional_info_forest",   "hex_panel_additional_info_rough",
      "hex_panel_additional_info_swamp",    "hex_panel_additional_info_hill",
      "hex_panel_additional_info_mountain", "hex_panel_additional_info_desert"};
  // The terrain value indexes the eight names directly, so 8 and above must be caught here or the
  // read would run past the table.
  const char* terrainKey = hex->terrain < 8 ? kTerrain[hex->terrain] : "hex_panel_additional_info_unknown";
  setEditText(405, formatText(terrainKey, static_cast<int>(hex->column), static_cast<int>(hex->row)));
  // 6. The harbour icon.
  if (icon) {
    if (const char* refusal = mulberryRefusal(*hex, c)) {
      icon->setEnabled(false);
      // Only the text about missing points takes the cost as an argument; the others are used as
      // they are. That refusal comes after the friendship check, so c cannot be null here. The
      // formatted string is a temporary that lasts until the setHint call ends.
      icon->setHint(
          std::string_view(refusal) == "hexpanel_mulberry_hint_not_enough_pp"
              ? formatText(refusal, c->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry)).c_str()
              : text(refusal));
    } else {
      icon->setEnabled(true);
      icon->setHint(text("hexpanel_mulberry_hint"));
    }
  }
}

// The enabled flag carries the verdict of the last refresh, so terrain, ownership and cost are not
// tested again here. Only the pointers and the occupation of the hex are checked afresh.
void cHexPanel::onGuiEvent(int, int controlId, CDXUTControl* control) {
  if (controlId != kMulberryIcon || !control || !control->enabled) return;
  cGra* game = gGame();
  sHex* hex = game ? game->temp.selectedHex : nullptr;
  cCountry* c = game ? game->temp.currentCountry : nullptr;
  cCountry* k = hex ? hex->getController() : nullptr;
  if (!hex || !c || !k || hex->unit) return;
  std::wstring name;
  // The number put into the pattern has two digits: a raw value of 95 leaves 5 and gives 15.
  // Without a pattern the name stays empty.
  if (const std::wstring* pattern = c->getUnitNamePattern(UT_MULBERRY))
    name = formatDataText(L"unit name", *pattern, rawRandom() % 90 + 10);
  // The harbour is created for the hex's controller, which may be an ally, while the points are
  // taken from the current country.
  cMulberry* harbour = installMulberry(k->id, hex->column, hex->row, name);
  // A failed installation returns before the charge, so it costs nothing.
  if (!harbour) return;
  harbour->spottedLevel = 6;
  c->addProductionPoints(-static_cast<double>(k->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry)));
}

}  // namespace vh
