#pragma once
// sReport: one dated report to a country (a battle, an attack, production, research, an event
// result). The rules of every layer build one and hand it to the running game's report list
// (cModel::addReport), which stamps the date and the turn on it and keeps a copy.
#include <string>

namespace vh {

// The number is what reports.dat stores.
enum eReportType : int {
  RT_LAND_COMBAT_ATTACK = 0,
  RT_LAND_COMBAT_DEFENCE = 1,
  RT_AIR_TO_AIR_COMBAT = 2,
  RT_AIR_TO_AIR_COMBAT_DEFENDER = 3,
  RT_AIR_STRIKES = 8,
  RT_STRATEGIC_BOMBARDMENT = 12,
  RT_STRATEGIC_BOMBARDMENT_LOSSES = 13,
  RT_SHORE_BOMBARDMENT = 14,
  RT_SHORE_BOMBARDMENT_DEFENCE = 15,
  RT_SEA_ZONE_ATTACKS = 16,
  RT_RAIDER_ACTIVITY = 18,
  RT_BATTLES_AT_SEA = 20,
  RT_SIEGES = 21,
  RT_PRODUCTION = 22,
  RT_RESEARCH = 23,
  RT_CONVOYS = 24,
  RT_EVENT_RESULTS = 25,
  RT_UNITS_UPKEEP = 26,
  RT_FAILED_DISEMBARKS = 28,
  RT_CHEATING = 31,
  RT_LOST_NAVAL_UNITS = 34,
  RT_DESTROYED_CONVOYS = 37,
  // The statistics dialog's pages that it builds from the game, not from stored reports.
  RT_GENERAL_SUMMARY = 29,
  RT_VICTORY_POINTS = 30,
  RT_CITIES = 35,
  RT_COMMANDERS = 36,
  RT_UNIT_COMPOSITION_LOSSES = 38,
};

struct sReport {
  int type = 0;  // every producer sets it
  int year = 0;
  int month = 0;
  int day = 0;
  int turn = 0;
  int countryId = 0;
  int flag = 1;  // saved and loaded; no rule reads it
  std::wstring text;
  int col = -1;  // the hex the report is about (-1, -1: none); not saved
  int row = -1;

  bool operator==(const sReport&) const = default;
};

}  // namespace vh
