/*
 * Fills a list box with one tab of a country's figures. The tab number picks the branch; it sets
 * that tab's column headings and widths, then adds one row after another through a small shared
 * helper. A row is a single string whose cells are separated by semicolons, and text cells go
 * through cellText before they are joined in. The country is only read, and the list is not
 * emptied here, so rows are appended to whatever it already holds.
 */
#include "dialogs/country_stats.h"

#include <array>
#include <string>

#include "base/format.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "gui/helpers.h"
#include "gui/list_box.h"
#include "units/unit_texts.h"

namespace vh {

namespace {
// The display order of the unit rows. The numbers are unit types, not positions in the count
// array.
constexpr int kUnitTypeOrder[] = {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 40, 41, 42, 43, 44, 45};
std::wstring label(const char* key) { return cellText(stringBase().getText(key)); }
}  // namespace

void addCountryStatsRows(CDXUTListBox& list, const cCountry& c, int tab, bool withMonthsToDoctrine) {
  auto row = [&list](const std::wstring& r) { list.addItem(r.c_str(), nullptr); };
  cStringBase& strings = stringBase();
  switch (tab) {
    case 0: {
      list.setColumns(strings.getText("scenario_settings_country_stats_general_columns"), {50, 50});
      std::wstring value;
      // The first row depends on membership: a country in an alliance shows the alliance's name,
      // one outside shows its entry percentage instead.
      if (c.alliance != AL_NONE) {
        c.formatAllianceName(value, true);
        row(wformat(L"%s;%s", label("country_stats_alliance"), cellText(value)));
      } else {
        row(wformat(L"%s;%i%%", label("country_stats_alliance_entry"), c.allianceEntry));
      }
      c.formatOrientation(value, true);
      row(wformat(L"%s;%s", label("country_stats_political_orientation"), cellText(value)));
      c.formatZoneOfInfluence(value, true);
      row(wformat(L"%s;%s", label("country_stats_zone_of_influence"), cellText(value)));
      row(wformat(L"%s;%i", label("country_stats_political_strength"), c.politicalStrength));
      // To the tenth, as the diplomacy panel shows them: whole per cents hid a half.
      row(wformat(L"%s;%.1f%%", label("country_stats_social_unrest"), static_cast<double>(c.socialUnrest)));
      row(wformat(L"%s;%.1f%%", label("country_stats_war_economy"), static_cast<double>(c.warEconomy)));
      row(wformat(L"%s;%i", label("country_stats_land_warfare_doctrine_level"),
                  c.getTechLevel(TB_LAND_DOCTRINE)));
      if (withMonthsToDoctrine) {
        const int months = c.getMonthsToNextDoctrineLevel();
        // -1 stands for no further level to reach, so the row shows the "max" text in place of a
        // number of months.
        if (months == -1)
          row(wformat(L"%s;%s", label("country_stats_months_to_reach_new_doctrine_level"), label("max")));
        else
          row(wformat(L"%s;%i", label("country_stats_months_to_reach_new_doctrine_level"), months));
      }
      row(wformat(L"%s;%i", label("country_stats_nuclear_bombs"), c.nuclearBombs));
      return;
    }
    case 1:
      list.setColumns(strings.getText("scenario_settings_country_stats_resources_columns"), {50, 50});
      // The points are rounded to a whole number for display, so 12.6 appears as 13.
      row(wformat(L"%s;%.0f", label("country_stats_production_points"), c.productionPoints));
      row(wformat(L"%s;%s", label("country_stats_diplomacy_points"),
                  cellText(formatText("country_stats_diplomacy_points_value", c.diplomacyPoints,
                                      c.dpGrowthPerMonth))));
      row(wformat(L"%s;%i", label("country_stats_strategic_movement_points"), c.strategicMovePoints));
      row(wformat(L"%s;%i", label("country_stats_sea_transport_points"), c.seaTransportPoints));
      row(wformat(L"%s;%i", label("country_stats_amphibious_invasion_points"), c.amphibiousPoints));
      return;
    case 2: {
      list.setColumns(strings.getText("scenario_settings_country_stats_units_columns"), {60, 20, 20});
      // The array has 32 slots while unit types run up to 45, so a type must go through
      // unitCountSlotOfType before it is used as an index. In each pair the first number is the
      // units in play, the second those in reserve.
      std::array<std::pair<int, int>, 32> counts{};
      c.countUnits(counts);
      for (int type : kUnitTypeOrder) {
        const auto& [inPlay, inReserve] = counts[static_cast<size_t>(unitCountSlotOfType(type))];
        row(wformat(L"%s;%i;%i", cellText(unitTypeTextKey(type)), inPlay, inReserve));
      }
      return;
    }
    case 3: {
      list.setColumns(strings.getText("scenario_settings_country_stats_technology_columns"), {50, 50});
      static const std::pair<const char*, int> kTech[] = {
          {"country_stats_technology_artillery", TB_ARTILLERY},
          {"country_stats_technology_tanks", TB_TANKS},
          {"country_stats_technology_aircrafts", TB_AIRCRAFT},
          {"country_stats_technology_submarines", TB_SUBMARINES},
          {"country_stats_technology_warships", TB_NAVY},
          {"country_stats_technology_nuclear_bomb", TB_NUKES}};
      for (const auto& [key, branch] : kTech) row(wformat(L"%s;%i", label(key), c.getTechLevel(branch)));
      return;
    }
    // An unknown tab returns before setColumns, so the list keeps its earlier columns as well as
    // its rows.
    default:
      return;
  }
}

}  // namespace vh
