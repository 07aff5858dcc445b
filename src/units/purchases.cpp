/*
 * Prices new units and operational points, builds templates of units and carries out the payment.
 * A buyer computes the price table, looks up an item in it, and for a unit makes a template and
 * hands both to the matching purchase function, which copies the template into the reserve.
 * Templates carry no ID from a counter, so they can be shown and dropped freely. Point prices
 * depend on the points a country holds, so the table must be computed again after points are
 * bought.
 */
#include "units/purchases.h"

#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

namespace {

// Indexed by special kind: kinds 0 to 2 are built on type 40, 3 to 5 on 41, 6 to 8 on 42, and 9
// and 10 on 43.
constexpr int kSpecialBaseTypes[kSpecialNavalKinds] = {40, 40, 40, 41, 41, 41, 42, 42, 42, 43, 43};

// Constants of neighbouring kinds lie two slots apart, so kind 3 is read six slots after the light
// carrier's. hpSlot steps the same way.
int costModSlot(int kind) { return kSlot_SpecialNavalUnitTypes_CostMod_Light_carrier + 2 * kind; }
int hpSlot(int kind) { return kSlot_SpecialNavalUnitTypes_HP_Light_carrier + 2 * kind; }

// The constant is a percentage added for each level above the first: with 10, level 3 gives 1 + 10
// * 2 / 100 = 1.2, and level 1 gives 1.
float levelFactor(const sGameConsts& k, int slot, int level) {
  return 1.0f + static_cast<float>(k.getInt(slot)) * static_cast<float>(level - 1) / 100.0f;
}

// "%d %s": a number 10..99 and the country's name pattern of the type.
std::wstring newUnitName(const cCountry& country, int type) {
  // A country without a pattern for the type gets just the number and a space. The number is
  // random, so two units can bear the same name.
  const std::wstring* pattern = country.getUnitNamePattern(type);
  return wformat(L"%d %s", rawRandom() % 90 + 10, pattern ? *pattern : std::wstring());
}

// A price equal to the PP is accepted and brings them to nothing. A negative price is refused,
// since subtracting it would add PP.
bool pay(cCountry& country, float price, const wchar_t* what) {
  // The price is checked again here: the PP may have changed since it was shown.
  if (price < 0.0f || static_cast<double>(price) > country.productionPoints) {
    logLine(L"Purchase refused: %s costs %.2f, %s has %.2f PP", what, static_cast<double>(price),
            country.name, country.productionPoints);
    return false;
  }
  country.addProductionPoints(-static_cast<double>(price));
  return true;
}

}  // namespace

float sPurchasePrices::of(int item, int level) const {
  // Levels out of range are pulled to the nearest end: 0 reads index 0 and 7 reads index 4. Ships
  // and points ignore the level.
  const int l = level < 1 ? 0 : (level > 5 ? 4 : level - 1);
  if (item >= PI_FIRST_LAND && item < PI_FIRST_AIR)
    return land[static_cast<size_t>(item)][static_cast<size_t>(l)];
  if (item >= PI_FIRST_AIR && item < PI_FIRST_SHIP)
    return air[static_cast<size_t>(item - PI_FIRST_AIR)][static_cast<size_t>(l)];
  if (item >= PI_FIRST_SHIP && item < PI_STRATEGIC_MOVE_POINT)
    return ship[static_cast<size_t>(item - PI_FIRST_SHIP)];
  if (item == PI_STRATEGIC_MOVE_POINT) return strategicMovePoint;
  if (item == PI_SEA_TRANSPORT_POINTS) return seaTransportPoints;
  if (item == PI_AMPHIBIOUS_POINT) return amphibiousPoint;
  if (item >= PI_FIRST_SPECIAL_SHIP && item < PI_COUNT)
    return special[static_cast<size_t>(item - PI_FIRST_SPECIAL_SHIP)];
  return 0.0f;
}

sPurchasePrices computePurchasePrices(const cCountry& country) {
  const sGameConsts& k = country.consts;
  sPurchasePrices p;
  // The price is the maximum strength at the level times the cost of a point times the level
  // factor: 20 points at 1.5 with a factor of 1.2 cost 36. The strength table is laid out by
  // level, with one stride between levels.
  for (int t = 0; t < 7; ++t)
    for (int level = 1; level <= 5; ++level)
      p.land[static_cast<size_t>(t)][static_cast<size_t>(level - 1)] =
          k.getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                    kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1)) *
          k.getReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0 + t) *
          levelFactor(k, kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits, level);
  // Air units have one maximum strength for all levels, so just the level factor makes a higher
  // level dearer.
  for (int t = 0; t < 3; ++t)
    for (int level = 1; level <= 5; ++level)
      p.air[static_cast<size_t>(t)][static_cast<size_t>(level - 1)] =
          static_cast<float>(k.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + t)) *
          k.getReal(kSlot_CostOfNewStrengthPointForAirUnit_UnitType20 + t) *
          levelFactor(k, kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_AirUnits, level);
  for (int t = 0; t < 4; ++t)
    p.ship[static_cast<size_t>(t)] = k.getReal(kSlot_CostOfNavalUnit_UnitType40 + t);
  // Derived from the ship prices, so it must follow the loop above. A base price of 40 with a
  // modifier of 0.75 gives 30.
  for (int kind = 0; kind < kSpecialNavalKinds; ++kind)
    p.special[static_cast<size_t>(kind)] =
        p.ship[static_cast<size_t>(kSpecialBaseTypes[kind] - UT_AIRCRAFT_CARRIER)] *
        k.getReal(costModSlot(kind));
  // Each point already in the maximum raises the price of the next: with 8 held, 2 per held point
  // and a base of 10, it costs 26.
  p.strategicMovePoint = static_cast<float>(country.strategicMovePointsMax) *
                             k.getReal(kSlot_CostOfAdditionalOperationalPoint_SMP) +
                         k.getReal(kSlot_CostOfOperationalMovementPoints_SMP);
  // Ten points at a time, priced by the whole tens already held.
  const int tensHeld = country.getTotalSeaTransportPoints() / 10;
  // Holding 34 points counts as 3 tens; at 5 per ten and a base of 20, the next ten cost 35.
  p.seaTransportPoints =
      static_cast<float>(tensHeld) * k.getReal(kSlot_CostOfAdditionalOperationalPoint_STP) +
      k.getReal(kSlot_CostOfOperationalMovementPoints_STP);
  // The second AIP column of the countries file is the maximum.
  p.amphibiousPoint = static_cast<float>(country.amphibiousPointsInUse) *
                          k.getReal(kSlot_CostOfAdditionalOperationalPoint_AIP) +
                      k.getReal(kSlot_CostOfOperationalMovementPoints_AIP);
  return p;
}

int specialKindBaseType(int kind) {
  return kind >= 0 && kind < kSpecialNavalKinds ? kSpecialBaseTypes[kind] : -1;
}

// The cost modifier shortens or lengthens the building time as well: 10 turns at 0.75 give 7.5,
// cut to 7. An unknown kind gives 0.
int navalPurchaseBuildTime(const cCountry& country, int kind) {
  const int base = specialKindBaseType(kind);
  if (base < 0) return 0;
  const float t = static_cast<float>(
                      country.consts.getInt(kSlot_UnitsBuildTime_UnitType40 + base - UT_AIRCRAFT_CARRIER)) *
                  country.consts.getReal(costModSlot(kind));
  return static_cast<int>(t);
}

int purchaseLevelLimit(const cCountry& country, int type) {
  // Armour must be tested first, because its types also lie inside the infantry to airborne range
  // of the next line.
  if (type == UT_ARMOURED_DIVISION || type == UT_ARMOURED_CORPS) return country.getTechLevel(TB_TANKS);
  if (type >= UT_INFANTRY_DIVISION && type <= UT_AIRBORNE_DIVISION) return country.getTechLevel(TB_ARTILLERY);
  if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER) return country.getTechLevel(TB_AIRCRAFT);
  return 0;
}

// Each branch makes the right class and picks its build time slot; the part they share is filled
// in below through the base pointer.
std::unique_ptr<cJednostka> makeUnitTemplate(const cCountry& country, int type, int level) {
  const sGameConsts& k = country.consts;
  std::unique_ptr<cJednostka> unit;
  int buildSlot = 0;
  if (type >= UT_INFANTRY_DIVISION && type <= UT_AIRBORNE_DIVISION) {
    auto land = std::make_unique<cJednostkaLadowa>();
    land->setType(type);
    land->strengthValue = 100;  // per cent of the level's maximum
    buildSlot = kSlot_UnitsBuildTime_UnitType0 + type;
    unit = std::move(land);
  } else if (type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER) {
    auto air = std::make_unique<cJednostkaLotnicza>();
    air->setType(type);
    // Air strength is an absolute number of points, unlike the percentage a land unit holds.
    air->strengthValue = k.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + type - UT_FIGHTER);
    buildSlot = kSlot_UnitsBuildTime_UnitType20 + type - UT_FIGHTER;
    unit = std::move(air);
  } else {
    return nullptr;
  }
  unit->ownerId = country.id;
  unit->setName(newUnitName(country, type));
  unit->col = unit->row = -1;
  unit->inReserve = true;
  // Clamped to 1..5 just as sPurchasePrices::of does, so the unit matches the price shown for the
  // same level.
  unit->level = level < 1 ? 1 : (level > 5 ? 5 : level);
  unit->actionPoints = unit->startingActionPoints = 0;
  unit->supplySourceCol = unit->supplySourceRow = -1;
  unit->commander = nullptr;
  unit->spottedLevel = 6;
  unit->supply = k.getInt(kSlot_SupplyLevels_MaximumSupply);
  unit->updateEffectiveness();
  unit->availableInTurns = k.getInt(buildSlot);
  return unit;
}

// With a special kind the type argument is ignored and the base type is used; hit points then come
// from the kind's own constant.
std::unique_ptr<cJednostkaMorska> makeShipTemplate(const cCountry& country, int type, int kind) {
  const sGameConsts& k = country.consts;
  auto ship = std::make_unique<cJednostkaMorska>();
  if (kind != NK_NONE) {
    const int base = specialKindBaseType(kind);
    if (base < 0) return nullptr;
    ship->setType(base);
    ship->navalKind = kind;
    ship->hp = k.getInt(hpSlot(kind));
    ship->availableInTurns = navalPurchaseBuildTime(country, kind);
  } else {
    if (type < UT_AIRCRAFT_CARRIER || type > UT_SUBMARINE) return nullptr;
    ship->setType(type);
    ship->hp = k.getInt(kSlot_MaximumStrengthOfNavalUnits_UnitType40 + type - UT_AIRCRAFT_CARRIER);
    ship->availableInTurns = k.getInt(kSlot_UnitsBuildTime_UnitType40 + type - UT_AIRCRAFT_CARRIER);
  }
  ship->maxHp = ship->hp;
  ship->ownerId = country.id;
  ship->fleet = nullptr;
  ship->carriedUnit = nullptr;
  ship->inReserve = true;
  ship->canBeRepaired = true;
  // Takes the type from the ship, since for a special kind the argument need not be the type that
  // was set.
  ship->setName(newUnitName(country, ship->type));
  return ship;
}

bool buyReserveUnit(cCountry& country, const cJednostka& templ, float price) {
  cModel* game = gModel();
  // A template made for another country is refused, as it carries that country's owner ID.
  if (!game || templ.ownerId != country.id) return false;
  std::unique_ptr<cJednostka> unit;
  if (const auto* land = dynamic_cast<const cJednostkaLadowa*>(&templ))
    unit = std::make_unique<cJednostkaLadowa>(*land);
  else if (const auto* air = dynamic_cast<const cJednostkaLotnicza*>(&templ))
    unit = std::make_unique<cJednostkaLotnicza>(*air);
  // Payment stands last in the condition, so an unknown class or a full game is refused before PP
  // are taken.
  if (!unit || !game->roomFor(unit->category == UC_AIR ? eMadeKind::AirUnit : eMadeKind::LandUnit) ||
      !pay(country, price, templ.name.c_str()))
    return false;
  // Land and air units draw from separate counters. The ID is handed out after the payment, so a
  // refused purchase uses none up.
  unit->id = unit->category == UC_AIR ? handOutId(game->nextAirUnitId) : handOutId(game->nextLandUnitId);
  unit->inReserve = true;
  unit->supply = country.consts.getInt(kSlot_SupplyLevels_MaximumSupply);
  unit->updateEffectiveness();
  logLine(L"Purchase: %s bought %s (ID %i) for %.2f PP", country.name, unit->name, unit->id,
          static_cast<double>(price));
  return game->takeIntoReserve(std::move(unit)) != nullptr;
}

bool buyReserveShip(cCountry& country, const cJednostkaMorska& templ, float price) {
  cModel* game = gModel();
  if (!game || templ.ownerId != country.id || !game->roomFor(eMadeKind::Ship) ||
      !pay(country, price, templ.name.c_str()))
    return false;
  auto ship = std::make_unique<cJednostkaMorska>(templ);
  ship->id = handOutId(game->nextShipId);
  ship->inReserve = true;
  // The copy takes over the template's pointers, so the links to a fleet and a passenger are
  // cleared: a ship in the reserve has neither.
  ship->fleet = nullptr;
  ship->carriedUnit = nullptr;
  logLine(L"Purchase: %s bought %s (ID %i) for %.2f PP", country.name, ship->name, ship->id,
          static_cast<double>(price));
  return game->takeIn(game->navalReserve, std::move(ship)) != nullptr;
}

// Raises the maximum and also gives one point to spend now. The higher maximum makes the next
// point dearer.
bool buyStrategicMovePoint(cCountry& country, float price) {
  if (!pay(country, price, L"SMP")) return false;
  ++country.strategicMovePointsMax;
  country.addStrategicMovePoints(1);
  return true;
}

bool buySeaTransportPoints(cCountry& country, float price) {
  if (!pay(country, price, L"STP")) return false;
  country.addSeaTransportPoints(10);
  return true;
}

// amphibiousPointsInUse holds the maximum despite its name, so it grows together with the points
// available.
bool buyAmphibiousPoint(cCountry& country, float price) {
  if (!pay(country, price, L"AIP")) return false;
  ++country.amphibiousPointsInUse;
  country.addAmphibiousPoints(1);
  return true;
}

}  // namespace vh
