#pragma once
// Buying with production points: the price table of new units and operational points, the
// templates of new units, and the purchases themselves. The purchase dialog and the computer
// opponent buy through these operations; each checks the price against the country's PP at
// the moment of paying.
#include <array>
#include <memory>

namespace vh {

class cCountry;
class cJednostka;
class cJednostkaMorska;

constexpr int kSpecialNavalKinds = 11;

// The item numbers of the purchase list: land types 0-6, air types 20-22 (7-9), ship types
// 40-43 (10-13), the three kinds of points (14-16) and the special ship kinds 0-10 (17-27).
enum ePurchaseItem : int {
  PI_FIRST_LAND = 0,
  PI_FIRST_AIR = 7,
  PI_FIRST_SHIP = 10,
  PI_STRATEGIC_MOVE_POINT = 14,
  PI_SEA_TRANSPORT_POINTS = 15,
  PI_AMPHIBIOUS_POINT = 16,
  PI_FIRST_SPECIAL_SHIP = 17,
  PI_COUNT = 28,
};

struct sPurchasePrices {
  std::array<std::array<float, 5>, 7> land{};  // [type][level - 1]
  std::array<std::array<float, 5>, 3> air{};   // [type - 20][level - 1]
  std::array<float, 4> ship{};                 // [type - 40]
  std::array<float, kSpecialNavalKinds> special{};
  float strategicMovePoint = 0.0f;
  float seaTransportPoints = 0.0f;  // ten points
  float amphibiousPoint = 0.0f;
  // The price of an item at a level (1..5, used by land and air items); 0 for no such item.
  float of(int item, int level) const;
};

// Every price from the country's rule constants and its present point maxima.
sPurchasePrices computePurchasePrices(const cCountry& country);

// The base ship type (40-43) of a special kind 0..10; -1 for another value.
int specialKindBaseType(int kind);
// UnitsBuildTime of the base type times the kind's CostMod, truncated.
int navalPurchaseBuildTime(const cCountry& country, int kind);
// The technology level that limits the levels of a land or air type (tanks for armour,
// artillery for other land types, aircraft for air types); 0 for other types.
int purchaseLevelLimit(const cCountry& country, int type);

// A new land (0-6) or air (20-22) unit of the country at the level, waiting in the reserve for
// its build time; null for another type.
std::unique_ptr<cJednostka> makeUnitTemplate(const cCountry& country, int type, int level);
// A new ship of type 40-43, or of a special kind 0..10 (its base type) when kind is not
// NK_NONE; null for anything else.
std::unique_ptr<cJednostkaMorska> makeShipTemplate(const cCountry& country, int type, int kind);

// The purchases: each pays price from the country's PP, and only when the PP still suffice
// at that moment (false, nothing changed, otherwise). A bought unit is a copy of the template
// with the next ID of its counter, appended to the game's reserve pool.
bool buyReserveUnit(cCountry& country, const cJednostka& templ, float price);
bool buyReserveShip(cCountry& country, const cJednostkaMorska& templ, float price);
bool buyStrategicMovePoint(cCountry& country, float price);
bool buySeaTransportPoints(cCountry& country, float price);  // ten points
bool buyAmphibiousPoint(cCountry& country, float price);

}  // namespace vh
