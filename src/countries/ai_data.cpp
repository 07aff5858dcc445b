#include "countries/ai_data.h"

#include <cstdlib>
#include <cstring>

#include "base/csv_reader.h"
#include "base/format.h"
#include "base/log.h"
#include "base/text.h"
#include "countries/texts.h"
#include "world/city.h"
#include "world/model.h"

namespace vh {

sAiCityAccess& gameAiCityAccess() {
  // The running game's cities, found by their hex.
  static sAiCityAccess access{
      [](int column, int row) -> cCity* {
        cModel* g = gModel();
        if (!g) return nullptr;
        for (cCity* c : pointers(g->cities))
          if (c->col == column && c->row == row) return c;
        return nullptr;
      },
      [](const cCity* c) { return c && c->isPort(); },
      [](const cCity* c) { return c ? std::make_pair(c->col, c->row) : std::make_pair(-1, -1); },
  };
  return access;
}

int sCountryAiData::findListValue(int key) const {
  for (const sAiPair& p : SeaZonesToPatrol)
    if (p.key == key) return p.value;
  return 0;
}

namespace {

int toInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }
float toReal(const std::string& s) { return static_cast<float>(std::strtod(s.c_str(), nullptr)); }

enum eVarKind {
  V_INT,
  V_BOOL,
  V_REAL,
  V_WRAP,
  V_CARRIER,
  V_PURCHASE_DATA,
  V_SHORE,
  V_MODE,
  V_CITIES,
  V_PORTS,
  V_TRIPLES,
  V_PAIRS,
  V_INT_LIST
};

struct sVar {
  const char* name;
  eVarKind kind;
};

const sVar kVars[] = {
    {"MakesSeaInvasions", V_BOOL},
    {"MaxNumberOfFrontsForSeaInvasion", V_INT},
    {"CurrentSeaInvasionTarget", V_INT},
    {"ObligatorySeaInvasionTargets", V_PORTS},
    {"CurrentTargets", V_TRIPLES},
    {"DoNotAttackCities", V_CITIES},
    {"ExtraCitiesToGarrison", V_CITIES},
    {"SeaZonesToPatrol", V_PAIRS},
    {"PurchaseQueue", V_INT_LIST},
    {"FortLevelToHoldAtAllCost", V_INT},
    {"DesiredLandForcesStructure", V_WRAP},
    {"DesiredTechLevels", V_WRAP},
    {"DesiredStrategicMovementPoints", V_INT},
    {"NewUnitPurchasePreferences", V_WRAP},
    {"NewUnitPurchaseData", V_PURCHASE_DATA},
    {"MultipleSideAttackPreferences", V_WRAP},
    {"OneSideAttackPreferences", V_WRAP},
    {"AllianceEntryPolicy", V_INT},
    {"CountriesToPress", V_INT_LIST},
    {"TransportsUnitsToFrontsBySea", V_BOOL},
    {"MinRatioToPatchFront", V_REAL},
    {"MaxUnitCountOnFront", V_INT},
    {"MaxCoveringUnitDistance", V_INT},
    {"MaxSafeMoveCost", V_INT},
    {"ShoreBombardmentSingleUse", V_SHORE},
    {"CarrierTargetsPriorities", V_CARRIER},
    {"DoNotAttackCitiesMode", V_MODE},
    {"SeaZoneToPatrolEnemyBomberMaxValue", V_REAL},
    {"MaxPPPerUnitInInitialReinforcement", V_REAL},
    {"SafeDistanceMultiplierForAirUnitWithdraw", V_REAL},
    {"CoastDefense_ChanceForPatrolWhenEnemyShipPresent", V_WRAP},
    {"OverrideNavalSupremacy", V_BOOL},
};

const sVar* findVar(const std::string& name) {
  for (const sVar& v : kVars)
    if (name == v.name) return &v;
  return nullptr;
}

int* intField(sCountryAiData& d, const std::string& n) {
  if (n == "MaxNumberOfFrontsForSeaInvasion") return &d.MaxNumberOfFrontsForSeaInvasion;
  if (n == "CurrentSeaInvasionTarget") return &d.CurrentSeaInvasionTarget;
  if (n == "FortLevelToHoldAtAllCost") return &d.FortLevelToHoldAtAllCost;
  if (n == "DesiredStrategicMovementPoints") return &d.DesiredStrategicMovementPoints;
  if (n == "AllianceEntryPolicy") return &d.AllianceEntryPolicy;
  if (n == "MaxUnitCountOnFront") return &d.MaxUnitCountOnFront;
  if (n == "MaxCoveringUnitDistance") return &d.MaxCoveringUnitDistance;
  if (n == "MaxSafeMoveCost") return &d.MaxSafeMoveCost;
  return nullptr;
}

bool* boolField(sCountryAiData& d, const std::string& n) {
  if (n == "MakesSeaInvasions") return &d.MakesSeaInvasions;
  if (n == "TransportsUnitsToFrontsBySea") return &d.TransportsUnitsToFrontsBySea;
  if (n == "OverrideNavalSupremacy") return &d.OverrideNavalSupremacy;
  return nullptr;
}

float* realField(sCountryAiData& d, const std::string& n) {
  if (n == "MinRatioToPatchFront") return &d.MinRatioToPatchFront;
  if (n == "SeaZoneToPatrolEnemyBomberMaxValue") return &d.SeaZoneToPatrolEnemyBomberMaxValue;
  if (n == "MaxPPPerUnitInInitialReinforcement") return &d.MaxPPPerUnitInInitialReinforcement;
  if (n == "SafeDistanceMultiplierForAirUnitWithdraw") return &d.SafeDistanceMultiplierForAirUnitWithdraw;
  return nullptr;
}

// The fixed arrays whose extra values wrap round onto the first elements.
std::pair<int*, size_t> wrapField(sCountryAiData& d, const std::string& n) {
  if (n == "DesiredLandForcesStructure")
    return {d.DesiredLandForcesStructure.data(), d.DesiredLandForcesStructure.size()};
  if (n == "DesiredTechLevels") return {d.DesiredTechLevels.data(), d.DesiredTechLevels.size()};
  if (n == "NewUnitPurchasePreferences")
    return {d.NewUnitPurchasePreferences.data(), d.NewUnitPurchasePreferences.size()};
  if (n == "MultipleSideAttackPreferences")
    return {d.MultipleSideAttackPreferences.data(), d.MultipleSideAttackPreferences.size()};
  if (n == "OneSideAttackPreferences")
    return {d.OneSideAttackPreferences.data(), d.OneSideAttackPreferences.size()};
  return {d.CoastDefense_ChanceForPatrolWhenEnemyShipPresent.data(),
          d.CoastDefense_ChanceForPatrolWhenEnemyShipPresent.size()};
}

}  // namespace

std::wstring readAiDataBlocks(std::string_view text, const std::vector<sCountryAiData*>& blocks,
                              const sAiCityAccess& cities) {
  int lineNo = 0;
  int current = 0;  // country ID, 0 until a Country line names one
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 4096) line.resize(4096);
    if (!line.empty() && line[0] == '#') continue;
    std::vector<std::string> f = splitNonEmptyFields(line);
    if (f.size() < 2) continue;  // empty, or a name without values
    const std::string& name = f[0];

    if (name == "Country") {
      for (size_t k = 1; k < f.size(); ++k) current = toInt(f[k]);
      if (current < 1 || current > static_cast<int>(blocks.size()))
        return wformat(L"ERROR: line %i in ai_data.csv names country %i, which is not in the country list",
                       lineNo, current);
      continue;
    }
    const sVar* var = findVar(name);
    if (!var)
      return wformat(L"ERROR: line %i in ai_data.csv has incorrect variable name (%S)!", lineNo, name);
    if (current == 0)
      return wformat(L"ERROR: line %i in ai_data.csv sets %S before a Country line", lineNo, name);
    sCountryAiData& d = *blocks[static_cast<size_t>(current - 1)];
    size_t count = f.size() - 1;
    auto value = [&](size_t k) -> const std::string& { return f[k + 1]; };

    switch (var->kind) {
      case V_INT:
        for (size_t k = 0; k < count; ++k) *intField(d, name) = toInt(value(k));
        break;
      case V_BOOL:
        for (size_t k = 0; k < count; ++k) *boolField(d, name) = toInt(value(k)) != 0;
        break;
      case V_REAL:
        for (size_t k = 0; k < count; ++k) *realField(d, name) = toReal(value(k));
        break;
      case V_WRAP: {
        auto [arr, len] = wrapField(d, name);
        for (size_t k = 0; k < count; ++k) arr[k % len] = toInt(value(k));
        break;
      }
      case V_CARRIER:
        // The block holds nine; further values have no place.
        for (size_t k = 0; k < count && k < d.CarrierTargetsPriorities.size(); ++k)
          d.CarrierTargetsPriorities[k] = toInt(value(k));
        break;
      case V_PURCHASE_DATA:
        for (size_t k = 0; k < count && k < 6; ++k) {
          if (k % 2 == 0)
            d.NewUnitPurchaseData[k / 2].type = toInt(value(k));
          else
            d.NewUnitPurchaseData[k / 2].value = toReal(value(k));
        }
        break;
      case V_SHORE:
        for (size_t k = 0; k < count && k < 2; ++k) d.ShoreBombardmentSingleUse[k] = toReal(value(k)) * 0.01f;
        break;
      case V_MODE:
        for (size_t k = 0; k < count; ++k) {
          int mode = toInt(value(k));
          if (static_cast<unsigned>(mode) > 2u)
            return wformat(L"ERROR (air_data.csv, line %i): nieprawidlowy tryb '%d' miast obronnych", lineNo,
                           mode);
          d.DoNotAttackCitiesMode = mode;
        }
        break;
      case V_CITIES:
      case V_PORTS:
        for (size_t k = 0; k + 1 < count; k += 2) {
          int col = toInt(value(k)), row = toInt(value(k + 1));
          cCity* city = cities.cityAt ? cities.cityAt(col, row) : nullptr;
          if (!city)
            return wformat(L"ERROR (ai_data.csv, line %i): There is no city at coords (%i,%i)", lineNo, col,
                           row);
          if (var->kind == V_PORTS) {
            if (!cities.isPort || !cities.isPort(city))
              return wformat(L"ERROR(ai_data.csv, line %i): City at coords (%i, %i) is not a port", lineNo,
                             col, row);
            d.ObligatorySeaInvasionTargets.push_back(city);
          } else if (name == "DoNotAttackCities") {
            d.DoNotAttackCities.push_back(city);
          } else {
            d.ExtraCitiesToGarrison.push_back(city);
          }
        }
        break;
      case V_TRIPLES:
        for (size_t k = 0; k + 2 < count; k += 3)
          d.CurrentTargets.push_back({toInt(value(k)), toInt(value(k + 1)), toInt(value(k + 2))});
        break;
      case V_PAIRS:
        for (size_t k = 0; k + 1 < count; k += 2)
          d.SeaZonesToPatrol.push_back({toInt(value(k)), toInt(value(k + 1))});
        break;
      case V_INT_LIST: {
        std::list<int>& l = name == "PurchaseQueue" ? d.PurchaseQueue : d.CountriesToPress;
        for (size_t k = 0; k < count; ++k) l.push_back(toInt(value(k)));
        break;
      }
    }
  }
  return L"";
}

std::string writeAiDataBlocks(const std::vector<const sCountryAiData*>& blocks, const sAiCityAccess& cities) {
  std::wstring out = L"# ai data";
  auto cityList = [&](const wchar_t* name, const auto& list) {
    if (list.empty()) return;
    out += wformat(L"\r\n%s", std::wstring(name));
    for (const cCity* c : list) {
      auto [col, row] = cities.position ? cities.position(c) : std::pair<int, int>(-1, -1);
      out += wformat(L";%i;%i", col, row);
    }
  };
  auto ints = [&](const wchar_t* name, const auto& arr) {
    out += wformat(L"\r\n%s", std::wstring(name));
    for (int v : arr) out += wformat(L";%i", v);
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    const sCountryAiData& d = *blocks[i];
    out += wformat(L"\r\nCountry;%i", static_cast<int>(i + 1));
    out += wformat(L"\r\nMakesSeaInvasions;%i", d.MakesSeaInvasions ? 1 : 0);
    out += wformat(L"\r\nMaxNumberOfFrontsForSeaInvasion;%i", d.MaxNumberOfFrontsForSeaInvasion);
    cityList(L"DoNotAttackCities", d.DoNotAttackCities);
    out += wformat(L"\r\nFortLevelToHoldAtAllCost;%i", d.FortLevelToHoldAtAllCost);
    cityList(L"ExtraCitiesToGarrison", d.ExtraCitiesToGarrison);
    if (!d.CurrentTargets.empty()) {
      out += L"\r\nCurrentTargets";
      for (const sAiTriple& t : d.CurrentTargets) out += wformat(L";%i;%i;%i", t.a, t.b, t.c);
    }
    cityList(L"ObligatorySeaInvasionTargets", d.ObligatorySeaInvasionTargets);
    if (!d.SeaZonesToPatrol.empty()) {
      out += L"\r\nSeaZonesToPatrol";
      for (const sAiPair& p : d.SeaZonesToPatrol) out += wformat(L";%i;%i", p.key, p.value);
    }
    ints(L"DesiredLandForcesStructure", d.DesiredLandForcesStructure);
    ints(L"DesiredTechLevels", d.DesiredTechLevels);
    out += wformat(L"\r\nDesiredStrategicMovementPoints;%i", d.DesiredStrategicMovementPoints);
    ints(L"NewUnitPurchasePreferences", d.NewUnitPurchasePreferences);
    out += wformat(L"\r\nCurrentSeaInvasionTarget;%i", d.CurrentSeaInvasionTarget);
    ints(L"MultipleSideAttackPreferences", d.MultipleSideAttackPreferences);
    ints(L"OneSideAttackPreferences", d.OneSideAttackPreferences);
    out += wformat(L"\r\nAllianceEntryPolicy;%i", d.AllianceEntryPolicy);
    if (!d.CountriesToPress.empty()) ints(L"CountriesToPress", d.CountriesToPress);
    out += wformat(L"\r\nTransportsUnitsToFrontsBySea;%i", d.TransportsUnitsToFrontsBySea ? 1 : 0);
    if (!d.PurchaseQueue.empty()) ints(L"PurchaseQueue", d.PurchaseQueue);
    out += L"\r\nNewUnitPurchaseData";
    for (const sAiPurchaseData& p : d.NewUnitPurchaseData)
      out += wformat(L";%i;%f", p.type, static_cast<double>(p.value));
    out += wformat(L"\r\nMinRatioToPatchFront;%f", static_cast<double>(d.MinRatioToPatchFront));
    out += wformat(L"\r\nMaxUnitCountOnFront;%i", d.MaxUnitCountOnFront);
    out += wformat(L"\r\nMaxCoveringUnitDistance;%i", d.MaxCoveringUnitDistance);
    out += wformat(L"\r\nMaxSafeMoveCost;%i", d.MaxSafeMoveCost);
    out += wformat(L"\r\nShoreBombardmentSingleUse;%f;%f",
                   static_cast<double>(d.ShoreBombardmentSingleUse[0] * 100.0f),
                   static_cast<double>(d.ShoreBombardmentSingleUse[1] * 100.0f));
    ints(L"CarrierTargetsPriorities", d.CarrierTargetsPriorities);
    out += wformat(L"\r\nDoNotAttackCitiesMode;%i", d.DoNotAttackCitiesMode);
    out += wformat(L"\r\nSeaZoneToPatrolEnemyBomberMaxValue;%.2f",
                   static_cast<double>(d.SeaZoneToPatrolEnemyBomberMaxValue));
    out += wformat(L"\r\nMaxPPPerUnitInInitialReinforcement;%.2f",
                   static_cast<double>(d.MaxPPPerUnitInInitialReinforcement));
    out += wformat(L"\r\nSafeDistanceMultiplierForAirUnitWithdraw;%.4f",
                   static_cast<double>(d.SafeDistanceMultiplierForAirUnitWithdraw));
    ints(L"CoastDefense_ChanceForPatrolWhenEnemyShipPresent",
         d.CoastDefense_ChanceForPatrolWhenEnemyShipPresent);
    out += wformat(L"\r\nOverrideNavalSupremacy;%i;", d.OverrideNavalSupremacy ? 1 : 0);
  }
  return toCp1252(out);
}

}  // namespace vh
