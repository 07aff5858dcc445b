#pragma once
// What the map asks of the rest of the game: countries by ID, alliances and wars, and which
// live map holds a hex. One place, so the map's rules read the game the same way everywhere.
#include <string>
#include <string_view>

namespace vh {

class cCountry;
class cMap;
class cUnit;
struct sHex;

cCountry* countryById(int id);             // null for 0 and for an ID no country has
int countryIdOf(const cCountry* country);  // 0 for null
int countryCount();                        // 0 without a game
// cCountry::isAlliedWith of country a with b; false when a names no country.
bool countryAlliedWith(int a, int b);
// cRelationsMatrix::isAtWar(a, b); false without a game or for an ID outside the matrix.
bool countriesAtWar(int a, int b);

// The country's display name; "" for an ID no country has.
std::wstring countryDisplayName(int id);
// Mulberry/SupplyGeneratedByMulberry of the country's rule constants.
float mulberrySupplyRange(int countryId);

// The running game's map; null without a game.
cMap* liveMap();
// The hex of the running game's map; null outside the map or without a game.
sHex* liveHex(int column, int row);
// The land or air unit is still in the running game's lists: a kept pointer is checked before
// each use where strikes and battles may have removed its unit.
bool landOrAirUnitInGame(const cUnit* unit);

bool unitIsOnMap(const cUnit* unit);
// Takes a land or air unit off its hex and out of the game (a siege's surrender).
void removeUnitFromGame(cUnit* unit);
int unitOwnerId(const cUnit* unit);

// The live map whose hex array holds the hex; null for a hex record of its own.
cMap* mapOfHex(const sHex* hex);
void registerMap(cMap* map);
void unregisterMap(cMap* map);

}  // namespace vh
